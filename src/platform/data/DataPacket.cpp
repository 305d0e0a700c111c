/*
 * Encodes and decodes provider data packets: a header of four magic bytes, a version byte, a
 * column count and each column's name, type and size, then a 32-bit row count and the cells row by
 * row. Each cell is a one-byte tag followed by nothing (null), a 32-bit length and the text bytes,
 * or eight little-endian bytes for an integer or a float's bit pattern. DataPacketWriter appends
 * cells as they come and patches the row count in Finish. TPacketRows checks a whole packet once,
 * keeps each row's start offset, and later decodes cells on demand by skipping from that offset;
 * DecodeDataPacket uses it to decode every row at once.
 */
#include "platform/data/DataPacket.h"

#include <cstring>

#include "platform/core/CodePage.h"
#include "platform/data/WireProtocol.h"

namespace nv {

namespace {
constexpr char kPacketMagic[4] = {'N', 'V', 'D', 'P'};
constexpr std::uint8_t kPacketVersion = 1;
enum CellTag : std::uint8_t { kNull = 0, kText = 1, kInteger = 2, kFloat = 3 };

void PutU32At(std::string& s, std::size_t at, std::uint32_t v) {
  // Overwrites four bytes already in the string, low byte first; used to fill a length or count
  // reserved before its value was known.
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Little-endian, appended in one step: a packet is millions of cells.
template <int N>
void AppendLittleEndian(std::string& s, std::uint64_t v) {
  // Bytes are built in a local buffer so each value costs one append instead of N push_backs.
  char bytes[N];
  for (int i = 0; i < N; ++i) bytes[i] = static_cast<char>(v >> (8 * i));
  s.append(bytes, N);
}
}  // namespace

DataPacketWriter::DataPacketWriter(const std::vector<TFieldDesc>& fields) {
  if (fields.size() > kMaxPacketColumns) throw EWireError("more than 1024 columns");
  wire::Writer w;
  w.Bytes().append(kPacketMagic, 4);
  w.U8(kPacketVersion);
  w.U16(static_cast<std::uint16_t>(fields.size()));
  for (const TFieldDesc& f : fields) {
    w.Text(f.name);
    w.U8(static_cast<std::uint8_t>(f.type));
    w.U32(f.size);
  }
  // Remembers where the row count sits and writes 0 there; Finish overwrites it with the number of
  // EndRow calls, so the header can be written before any row is known.
  rowCountAt_ = w.Bytes().size();
  w.U32(0);
  bytes_ = w.Take();
}

void DataPacketWriter::Null() {
  bytes_.push_back(static_cast<char>(kNull));
}

void DataPacketWriter::Text(std::string_view text) {
  bytes_.push_back(static_cast<char>(kText));
  AppendLittleEndian<4>(bytes_, static_cast<std::uint32_t>(text.size()));
  bytes_.append(text);
}

void DataPacketWriter::TextFromUtf8(std::string_view utf8, int codePage) {
  bytes_.push_back(static_cast<char>(kText));
  // Four bytes are reserved for the length because the converted text's size is only known
  // afterwards; if conversion appends 5 bytes, size minus lengthAt minus 4 gives 5.
  const std::size_t lengthAt = bytes_.size();
  bytes_.append(4, '\0');
  AppendUtf8AsAnsi(bytes_, utf8, codePage);
  PutU32At(bytes_, lengthAt, static_cast<std::uint32_t>(bytes_.size() - lengthAt - 4));
}

void DataPacketWriter::Integer(std::int64_t value) {
  bytes_.push_back(static_cast<char>(kInteger));
  AppendLittleEndian<8>(bytes_, static_cast<std::uint64_t>(value));
}

void DataPacketWriter::Float(double value) {
  std::uint64_t bits = 0;
  // The double's bit pattern is copied unchanged, so every value, NaN included, comes back as
  // written.
  std::memcpy(&bits, &value, sizeof bits);
  bytes_.push_back(static_cast<char>(kFloat));
  AppendLittleEndian<8>(bytes_, bits);
}

std::string DataPacketWriter::Finish() {
  PutU32At(bytes_, rowCountAt_, rows_);
  // The buffer is moved out, which leaves the writer spent.
  return std::move(bytes_);
}

std::string EncodeDataPacket(const DataPacket& packet) {
  DataPacketWriter w(packet.fields);
  for (const auto& row : packet.rows) {
    // Checked here because the writer itself only counts rows and would write a packet whose cells
    // do not line up with the header.
    if (row.size() != packet.fields.size()) throw EWireError("row width differs from the columns");
    for (const Variant& cell : row) {
      // Booleans and small integers travel as integers and dates as floats, so after decoding they
      // come back as integer and double variants; every other variant type is written as its text.
      switch (cell.Type()) {
        case VarType::Empty:
        case VarType::Null:
          w.Null();
          break;
        case VarType::SmallInt:
        case VarType::Integer:
        case VarType::Boolean:
          w.Integer(cell.AsInteger());
          break;
        case VarType::Double:
        case VarType::Date:
          w.Float(cell.AsDouble());
          break;
        default:
          w.Text(cell.AsString());
      }
    }
    w.EndRow();
  }
  return w.Finish();
}

namespace {
// The header: magic, version, columns; leaves the reader at the row count.
std::vector<TFieldDesc> ReadHeader(wire::Reader& r, std::string_view bytes) {
  // The magic is compared at the start of the bytes, then the U32 read steps the reader past those
  // same four bytes.
  if (r.Left() < 4 || bytes.substr(0, 4) != std::string_view(kPacketMagic, 4)) {
    throw EWireError("bad data packet magic");
  }
  r.U32();
  std::uint8_t version = r.U8();
  if (version != kPacketVersion)
    throw EWireError("unsupported data packet version " + IntToStr(version));
  std::uint16_t columns = r.U16();
  if (columns > kMaxPacketColumns) throw EWireError("more than 1024 columns");
  std::vector<TFieldDesc> fields;
  for (int i = 0; i < columns; ++i) {
    TFieldDesc f;
    f.name = r.Text();
    std::uint8_t type = r.U8();
    // Type codes from 0 up to ftBoolean are accepted; anything larger is rejected before the cast.
    if (type > static_cast<std::uint8_t>(TFieldType::ftBoolean)) {
      throw EWireError("unknown field type " + IntToStr(type));
    }
    f.type = static_cast<TFieldType>(type);
    f.size = r.U32();
    fields.push_back(std::move(f));
  }
  return fields;
}

Variant ReadCell(wire::Reader& r) {
  switch (r.U8()) {
    case kNull:
      return Variant::Null();
    case kText:
      return Variant(r.TextView());
    case kInteger: {
      std::int64_t v = r.I64();
      // Integers that fit in 32 bits become int variants; wider ones, such as 3000000000, become
      // doubles.
      if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
      return Variant(static_cast<double>(v));
    }
    case kFloat:
      return Variant(r.F64());
    default:
      throw EWireError("unknown cell tag");
  }
}

void SkipCell(wire::Reader& r) {
  switch (r.U8()) {
    case kNull:
      return;
    case kText:
      r.TextView();
      return;
    case kInteger:
    case kFloat:
      r.Skip(8);
      return;
    default:
      throw EWireError("unknown cell tag");
  }
}
}  // namespace

TPacketRows::TPacketRows(std::string bytes) : bytes_(std::move(bytes)) {
  wire::Reader r(bytes_);
  fields_ = ReadHeader(r, bytes_);
  std::size_t columns = fields_.size();
  std::uint32_t rows = r.U32();
  if (columns == 0 && rows != 0) throw EWireError("rows without columns");
  // Every cell takes at least its tag byte, so 1000 rows of 3 columns need at least 3000 bytes
  // left; the 64-bit product keeps a huge count from wrapping and stops the reserve below from
  // allocating for a count the packet cannot hold.
  if (static_cast<std::uint64_t>(rows) * columns > r.Left()) {
    throw EWireError("row count exceeds the packet");
  }
  rowStarts_.reserve(rows);
  for (std::uint32_t i = 0; i < rows; ++i) {
    // The offset of a row is the bytes consumed so far: the whole size minus what is left to read.
    rowStarts_.push_back(bytes_.size() - r.Left());
    for (std::size_t c = 0; c < columns; ++c) SkipCell(r);
  }
  // Bytes after the last row make the packet invalid.
  r.ExpectEnd("data packet");
}

Variant TPacketRows::Cell(std::size_t row, std::size_t column) const {
  // Reaching column c means skipping the c cells before it, so reading one cell costs time in
  // proportion to its column; CellStarts and CellAt avoid repeating that for cells of the same
  // row.
  wire::Reader r(std::string_view(bytes_).substr(rowStarts_.at(row)));
  for (std::size_t c = 0; c < column; ++c) SkipCell(r);
  return ReadCell(r);
}

void TPacketRows::ReadRow(std::size_t row, std::vector<Variant>& cells) const {
  wire::Reader r(std::string_view(bytes_).substr(rowStarts_.at(row)));
  cells.clear();
  cells.reserve(fields_.size());
  for (std::size_t c = 0; c < fields_.size(); ++c) cells.push_back(ReadCell(r));
}

void TPacketRows::CellStarts(std::size_t row, std::vector<std::size_t>& starts) const {
  std::string_view all(bytes_);
  wire::Reader r(all.substr(rowStarts_.at(row)));
  starts.clear();
  for (std::size_t c = 0; c < fields_.size(); ++c) {
    starts.push_back(all.size() - r.Left());
    SkipCell(r);
  }
}

Variant TPacketRows::CellAt(std::size_t start) const {
  wire::Reader r(std::string_view(bytes_).substr(start));
  return ReadCell(r);
}

DataPacket DecodeDataPacket(std::string_view bytes) {
  TPacketRows rows{std::string(bytes)};
  DataPacket p;
  p.fields = rows.Fields();
  p.rows.resize(rows.RowCount());
  for (std::size_t i = 0; i < rows.RowCount(); ++i) rows.ReadRow(i, p.rows[i]);
  return p;
}

}  // namespace nv
