/*
 * Encodes and decodes the wire protocol in little-endian order. A frame header is 16 bytes: the
 * magic, a version byte, a kind byte, two zero reserved bytes, then a u32 sequence and a u32
 * payload length. Writer appends scalars, length-prefixed texts and variants; a variant is a u16
 * type tag followed by its value, and an array is its dimension count, each dimension's low bound
 * and element count, then its elements row by row. Reader mirrors Writer and checks every count
 * against the bytes left. Calls, results, errors, opens and handshakes are each built from these
 * pieces.
 */
#include "platform/data/WireProtocol.h"

#include <cstring>
#include <limits>

namespace nv::wire {

namespace {
constexpr char kMagic[4] = {'N', 'V', 'W', 'F'};

std::uint32_t LoadU32(const char* p) {
  std::uint32_t v = 0;
  // Bytes 01 02 00 00 load as 0x0201 = 513: the highest-addressed byte is shifted in first.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}
}  // namespace

FrameHeader DecodeHeader(std::string_view header, std::uint32_t maxFrameBytes) {
  if (header.size() != kHeaderSize) throw EWireError("frame header is not 16 bytes");
  if (std::memcmp(header.data(), kMagic, 4) != 0) throw EWireError("bad frame magic");
  auto version = static_cast<std::uint8_t>(header[4]);
  if (version != kVersion) {
    throw EWireError("unsupported protocol version " + IntToStr(version));
  }
  auto kind = static_cast<std::uint8_t>(header[5]);
  // Only the seven FrameKind values pass, so the cast below always names a declared kind.
  if (kind < 1 || kind > 7) throw EWireError("unknown frame kind " + IntToStr(kind));
  if (header[6] != 0 || header[7] != 0) throw EWireError("reserved header bytes are not zero");
  FrameHeader h;
  h.kind = static_cast<FrameKind>(kind);
  h.sequence = LoadU32(header.data() + 8);
  h.length = LoadU32(header.data() + 12);
  // The length is checked here, before ReadFrame reads or allocates anything for the payload.
  if (h.length > maxFrameBytes) {
    throw EWireError("frame of " + IntToStr(h.length) + " bytes exceeds the limit of " +
                     IntToStr(maxFrameBytes));
  }
  return h;
}

std::string EncodeFrame(FrameKind kind, std::uint32_t sequence, std::string_view payload) {
  // The frame's length field is a u32, so a larger payload cannot be described.
  if (payload.size() > 0xFFFFFFFFu) throw EWireError("payload too large for one frame");
  Writer w;
  w.Bytes().append(kMagic, 4);
  w.U8(kVersion);
  w.U8(static_cast<std::uint8_t>(kind));
  // The two reserved bytes, which DecodeHeader requires to be zero.
  w.U16(0);
  w.U32(sequence);
  w.U32(static_cast<std::uint32_t>(payload.size()));
  w.Bytes().append(payload);
  return w.Take();
}

void Writer::U16(std::uint16_t v) {
  // Low byte first: 0x1234 is written as 34 12.
  U8(static_cast<std::uint8_t>(v));
  U8(static_cast<std::uint8_t>(v >> 8));
}

void Writer::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Writer::I64(std::int64_t v) {
  auto u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) U8(static_cast<std::uint8_t>(u >> (8 * i)));
}

void Writer::F64(double v) {
  std::int64_t bits = 0;
  // The double's exact 64-bit pattern is sent as an I64, and Reader::F64 copies it back unchanged.
  std::memcpy(&bits, &v, sizeof bits);
  I64(bits);
}

void Writer::Text(std::string_view text) {
  if (text.size() > 0xFFFFFFFFu) throw EWireError("text too long for the wire");
  // A text is a u32 byte count followed by the bytes: "ab" becomes 02 00 00 00 61 62.
  U32(static_cast<std::uint32_t>(text.size()));
  bytes_.append(text);
}

void Writer::Var(const Variant& value, int depth) {
  // depth counts nested arrays. Reader::Var applies the same limit, so anything written here can
  // be read back.
  if (depth > kMaxArrayDepth) throw EWireError("arrays nested too deep");
  VarType t = value.Type();
  U16(static_cast<std::uint16_t>(t));
  switch (t) {
    case VarType::Empty:
    case VarType::Null:
      return;
    case VarType::SmallInt:
      // Only the low 16 bits are sent; the reader sign-extends them again.
      U16(static_cast<std::uint16_t>(value.AsInteger()));
      return;
    case VarType::Integer:
      I32(value.AsInteger());
      return;
    case VarType::Double:
    // Dates travel as their double value; only the type tag tells them apart from Double.
    case VarType::Date:
      F64(value.AsDouble());
      return;
    case VarType::Boolean:
      U8(value.AsBoolean() ? 1 : 0);
      return;
    case VarType::String:
      Text(value.AsString());
      return;
    case VarType::OleStr: {
      std::u16string w = value.AsWideString();
      // The count is in UTF-16 code units, each written as two bytes.
      U32(static_cast<std::uint32_t>(w.size()));
      for (char16_t c : w) U16(static_cast<std::uint16_t>(c));
      return;
    }
    case VarType::Array: {
      int dims = value.DimCount();
      U8(static_cast<std::uint8_t>(dims));
      // Walked by offset from the low bound: a high bound of INT_MAX must not step past it.
      int count[2] = {0, 0};
      for (int d = 1; d <= dims; ++d) {
        I32(value.LowBound(d));
        count[d - 1] =
            static_cast<int>(static_cast<std::int64_t>(value.HighBound(d)) - value.LowBound(d) + 1);
        U32(static_cast<std::uint32_t>(count[d - 1]));
      }
      if (dims == 1) {
        for (int i = 0; i < count[0]; ++i) Var(value[value.LowBound(1) + i], depth + 1);
        return;
      }
      for (int r = 0; r < count[0]; ++r) {
        for (int c = 0; c < count[1]; ++c) {
          // Row-major order: every column of the first row comes before the second row, matching
          // Reader::Array.
          Var(value.At(value.LowBound(1) + r, value.LowBound(2) + c), depth + 1);
        }
      }
      return;
    }
    case VarType::Dispatch:
      // An object reference cannot be marshalled by value, so the call fails before anything is
      // sent.
      throw EWireError("an automation object cannot be sent");
  }
  throw EWireError("variant type " + IntToStr(static_cast<int>(t)) + " cannot be sent");
}

void Reader::EndsEarly() {
  throw EWireError("payload ends early");
}

double Reader::F64() {
  std::int64_t bits = I64();
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

Variant Reader::Var(int depth) {
  // Checked on entry, so an element at depth 16 is allowed and one at depth 17 is rejected.
  if (depth > kMaxArrayDepth) throw EWireError("arrays nested too deep");
  auto t = static_cast<VarType>(U16());
  switch (t) {
    case VarType::Empty:
      return {};
    case VarType::Null:
      return Variant::Null();
    case VarType::SmallInt:
      // The cast sign-extends: 0xFFFF reads back as -1.
      return Variant(static_cast<std::int16_t>(U16()));
    case VarType::Integer:
      return Variant(static_cast<int>(I32()));
    case VarType::Double:
      return Variant(F64());
    case VarType::Date:
      return Variant::FromDate(F64());
    case VarType::Boolean: {
      std::uint8_t b = U8();
      // Any byte other than 0 or 1 is rejected, so each Boolean has exactly one encoding.
      if (b > 1) throw EWireError("Boolean byte is neither 0 nor 1");
      return Variant(b == 1);
    }
    case VarType::String:
      return Variant(Text());
    case VarType::OleStr: {
      std::uint32_t n = U32();
      // Each character takes two bytes, so the count is checked before the string is allocated.
      if (n > Left() / 2) throw EWireError("payload ends early");
      std::u16string w(n, u'\0');
      for (auto& c : w) c = static_cast<char16_t>(U16());
      return Variant(std::move(w));
    }
    case VarType::Array:
      return Array(depth);
    default:
      throw EWireError("unknown variant type " + IntToStr(static_cast<int>(t)));
  }
}

Variant Reader::Array(int depth) {
  std::uint8_t dims = U8();
  if (dims != 1 && dims != 2) throw EWireError("array of " + IntToStr(dims) + " dimensions");
  VarArrayBound b[2];
  std::uint64_t total = 1;
  std::uint64_t dimensionSum = 0;
  for (int d = 0; d < dims; ++d) {
    b[d].lowBound = I32();
    std::uint32_t count = U32();
    // The count must fit in an int for the Variant array; the product of two such counts also fits
    // in the 64-bit total.
    if (count > 0x7FFFFFFFu) throw EWireError("array element count out of range");
    b[d].elementCount = static_cast<int>(count);
    total *= count;
    dimensionSum += count;
    // As a Variant array takes them: one past the high bound is an int, and so is the high bound.
    std::int64_t end = static_cast<std::int64_t>(b[d].lowBound) + count;
    // For example, low bound INT_MAX with one element gives end INT_MAX+1, and low bound INT_MIN
    // with no elements would need a high bound of INT_MIN-1; both are rejected.
    if (end > std::numeric_limits<int>::max() || end <= std::numeric_limits<int>::min()) {
      throw EWireError("array bounds out of range");
    }
  }
  // Every element takes at least its two type bytes.
  if (total > Left() / 2) throw EWireError("array element count exceeds the payload");
  // An empty array takes no bytes for its elements, yet whoever walks its rows walks them all.
  if (total == 0) {
    // The budget starts at the payload size and never grows, so empty arrays cost the sum of their
    // counts. A 0 x 1,000,000 array in a 100-byte payload is rejected.
    if (dimensionSum > emptyDimensionsLeft_)
      throw EWireError("empty array dimensions exceed the payload");
    emptyDimensionsLeft_ -= dimensionSum;
  }
  if (dims == 1) {
    Variant v = Variant::Array(b[0].lowBound, b[0].elementCount);
    for (int i = 0; i < b[0].elementCount; ++i) v[b[0].lowBound + i] = Var(depth + 1);
    return v;
  }
  Variant v = Variant::Array2D(b[0], b[1]);
  // An empty two-dimensional array has no element bytes to read.
  if (total == 0) return v;
  for (int r = 0; r < b[0].elementCount; ++r) {
    for (int c = 0; c < b[1].elementCount; ++c) {
      v.At(b[0].lowBound + r, b[1].lowBound + c) = Var(depth + 1);
    }
  }
  return v;
}

void Reader::ExpectEnd(const char* what) const {
  if (!AtEnd())
    throw EWireError(std::string(what) + " has " + IntToStr(Left()) + " bytes left over");
}

std::string EncodeCall(const CallMessage& call) {
  // Encoding applies the same limits as DecodeCall, so a bad call fails here rather than at the
  // server.
  if (call.member.empty() || call.member.size() > kMaxMemberBytes) {
    throw EWireError("member name must have 1 to 255 bytes");
  }
  if (call.args.size() > kMaxArguments) throw EWireError("more than 64 arguments");
  Writer w;
  w.Text(call.member);
  w.U8(static_cast<std::uint8_t>(call.kind));
  // This cannot truncate, because the argument count was just limited to 64.
  w.U16(static_cast<std::uint16_t>(call.args.size()));
  for (const Variant& a : call.args) w.Var(a);
  return w.Take();
}

CallMessage DecodeCall(std::string_view payload) {
  Reader r(payload);
  CallMessage call;
  call.member = r.Text();
  if (call.member.empty() || call.member.size() > kMaxMemberBytes) {
    throw EWireError("member name must have 1 to 255 bytes");
  }
  std::uint8_t kind = r.U8();
  // Only the invoke kinds 0 to 2 are accepted.
  if (kind > 2) throw EWireError("unknown invoke kind " + IntToStr(kind));
  call.kind = static_cast<InvokeKind>(kind);
  std::uint16_t count = r.U16();
  if (count > kMaxArguments) throw EWireError("more than 64 arguments");
  // Reserving is safe because count is already at most 64.
  call.args.reserve(count);
  for (int i = 0; i < count; ++i) call.args.push_back(r.Var());
  r.ExpectEnd("call");
  return call;
}

// The result is followed by the arguments, so values the server changed in them travel back.
std::string EncodeResult(const Variant& result, std::span<const Variant> args) {
  if (args.size() > kMaxArguments) throw EWireError("more than 64 arguments");
  Writer w;
  w.Var(result);
  w.U16(static_cast<std::uint16_t>(args.size()));
  for (const Variant& a : args) w.Var(a);
  return w.Take();
}

std::string EncodeResult(const Variant& result, const std::vector<Variant>& args) {
  // Forwards to the span overload, so both overloads write the same bytes.
  return EncodeResult(result, std::span<const Variant>(args));
}

ResultMessage DecodeResult(std::string_view payload) {
  Reader r(payload);
  ResultMessage m;
  m.result = r.Var();
  std::uint16_t count = r.U16();
  if (count > kMaxArguments) throw EWireError("more than 64 arguments");
  // Each argument must be a complete variant, and ExpectEnd then rejects any trailing bytes.
  for (int i = 0; i < count; ++i) m.args.push_back(r.Var());
  r.ExpectEnd("result");
  return m;
}

std::string EncodeError(std::string_view className, std::string_view message) {
  Writer w;
  // An error is two texts: the server's exception class name, then its message.
  w.Text(className);
  w.Text(message);
  return w.Take();
}

ErrorMessage DecodeError(std::string_view payload) {
  Reader r(payload);
  ErrorMessage m;
  m.className = r.Text();
  m.message = r.Text();
  r.ExpectEnd("error");
  return m;
}

std::string EncodeOpen(std::string_view serverName) {
  Writer w;
  // The name is sent as one variant; DecodeOpen accepts it only if its type is String.
  w.Var(Variant(serverName));
  return w.Take();
}

namespace {
std::string DecodeOneText(std::string_view payload, const char* what, const char* notText) {
  Reader r(payload);
  Variant text = r.Var();
  // Trailing bytes are rejected before the type is checked.
  r.ExpectEnd(what);
  if (text.Type() != VarType::String) throw EWireError(notText);
  return text.AsString();
}
}  // namespace

std::string DecodeOpen(std::string_view payload) {
  return DecodeOneText(payload, "open", "open names no server");
}

std::string EncodeHandshake(std::string_view bytes) {
  // A handshake uses the same layout as an open: one String variant.
  return EncodeOpen(bytes);
}

std::string DecodeHandshake(std::string_view payload) {
  std::string bytes = DecodeOneText(payload, "handshake", "handshake carries no text");
  // More than 64 bytes is rejected, so a peer cannot make the handshake carry a large text.
  if (bytes.size() > 64) throw EWireError("handshake text of " + IntToStr(bytes.size()) + " bytes");
  return bytes;
}

}  // namespace nv::wire
