/*
 * Reads, plays and writes a subset of enhanced metafile records. FromBytes runs TParser, which
 * checks the header and then walks the records in order, validating each size, offset and object
 * handle and decoding the kept types into TEmfRecord values; other types are dropped. Play gives
 * those records to TPlayer, which keeps a device-context state and an object table indexed by
 * handle, and draws through a TPaintTarget with Cairo matrices. Texts and Dump walk the same
 * records, and TEmfWriter builds a file record by record, adding the header only in Bytes.
 */
#include "platform/graphics/Metafile.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/core/CodePage.h"
#include "platform/graphics/PageFonts.h"
#include "platform/graphics/PaintTarget.h"

namespace nv {

namespace {

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::size_t kHeaderSize = 88;
// Embedded bitmaps are limited to 16384 pixels a side and 32 Mi pixels in total, so a decoded
// bitmap of 32-bit pixels takes at most 128 MiB.
constexpr int kMaxBitmapSide = 16384;
constexpr std::uint64_t kMaxBitmapPixels = 32u * 1024u * 1024u;

// Prints a value as a dollar sign and eight hex digits, for the signature message.
std::string Hex(std::uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%08X", value);
  return buf;
}

// Little-endian reads inside one record whose size has been checked.
struct TReader {
  const unsigned char* data;
  std::size_t size;
  std::uint32_t U32(std::size_t at) const {
    std::uint32_t v;
    std::memcpy(&v, data + at, 4);
    return v;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  std::int16_t I16(std::size_t at) const {
    std::int16_t v;
    std::memcpy(&v, data + at, 2);
    return v;
  }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(I16(at)); }
};

// Parses one file, naming the record in every complaint.
class TParser {
 public:
  // file_ points into the caller's buffer without copying it, so the bytes must outlive the
  // parser.
  TParser(std::string_view bytes)
      : file_{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()} {}

  // The message names index_, type_ and offset_, which Records sets before each record is checked
  // or decoded.
  void Fail(const std::string& what) const {
    throw EInvalidMetafile("EMF: record " + std::to_string(index_) + " (" + EmfRecordName(type_) +
                           ") at offset " + std::to_string(offset_) + ": " + what);
  }
  // Compares with rec_.size, which Records clamps to the bytes actually present in the file, so a
  // passing Need means the bytes exist.
  void Need(std::size_t bytes) const {
    if (rec_.size < bytes) {
      Fail("size " + std::to_string(rec_.size) + ", at least " + std::to_string(bytes) +
           " expected");
    }
  }
  // A block of the record given by offset and length fields must lie inside the record.
  void Inside(std::uint64_t off, std::uint64_t len, const std::string& what) const {
    // 64-bit arguments, and a comparison against rec_.size - off, mean that offset and length
    // fields taken from 32-bit values cannot wrap.
    if (off > rec_.size || len > rec_.size - off) {
      Fail(what + " of " + std::to_string(len) + " bytes at offset " + std::to_string(off) +
           " runs past the record (" + std::to_string(rec_.size) + " bytes)");
    }
  }
  // Stock handles carry the kStockObject bit and pass only where allowStock is set, which is for
  // selection. Handle 0 and anything at or above the header's count fail, so the player and Texts
  // can index tables of handles_ entries with any handle that gets through.
  void Handle(std::uint32_t handle, bool allowStock) const {
    if (allowStock && (handle & kStockObject)) return;
    if (handle == 0 || handle >= static_cast<std::uint32_t>(handles_)) {
      Fail("object " + std::to_string(handle) + " is outside the handle table (" +
           std::to_string(handles_) + " handles)");
    }
  }

  // Reads the fixed 88-byte header at fixed offsets: the frame in 0.01 mm at 24 to 36, the handle
  // count at 56, the reference device in pixels at 72 and in millimetres at 80.
  void Header(TPageRect& frame, TEmfPoint& device, TEmfPoint& mm, TEmfPoint& um, int& handles) {
    if (file_.size < kHeaderSize) {
      throw EInvalidMetafile("EMF: " + std::to_string(file_.size) +
                             " bytes is too short for a header (at least 88 bytes expected)");
    }
    if (file_.U32(0) != EMR_HEADER) {
      throw EInvalidMetafile("EMF: the first record is of type " + std::to_string(file_.U32(0)) +
                             ", the header (type 1) expected");
    }
    if (file_.U32(40) != kSignature) {
      throw EInvalidMetafile("EMF: signature " + Hex(file_.U32(40)) + ", " + Hex(kSignature) +
                             " expected");
    }
    frame = {file_.I32(24), file_.I32(28), file_.I32(32), file_.I32(36)};
    handles = file_.U16(56);
    // Zero handles would leave no valid object handle at all, since every handle must be at least
    // 1 and below the count.
    if (handles == 0) throw EInvalidMetafile("EMF: the header names no handle table (0 handles)");
    handles_ = handles;
    device = {file_.I32(72), file_.I32(76)};
    mm = {file_.I32(80), file_.I32(84)};
    constexpr std::int32_t kMaxSize = 1000000;
    // The cap of 1000000 keeps mm times 1000 within int32 (at most 1e9) for the micrometre
    // fallback on the next line.
    bool invalid = device.X <= 0 || device.Y <= 0 || mm.X <= 0 || mm.Y <= 0 ||
                   device.X > kMaxSize || device.Y > kMaxSize || mm.X > kMaxSize || mm.Y > kMaxSize;
    // The micrometre extension, where present, gives the device size more precisely.
    um = invalid ? TEmfPoint{} : TEmfPoint{mm.X * 1000, mm.Y * 1000};
    // The extension is used only when the header record's own size field (offset 4) and the file
    // both reach 108 bytes and both values are positive; otherwise um stays millimetres times
    // 1000.
    if (file_.U32(4) >= 108 && file_.size >= 108 && file_.I32(100) > 0 && file_.I32(104) > 0) {
      um = {file_.I32(100), file_.I32(104)};
    }
    if (invalid) {
      throw EInvalidMetafile("EMF: reference device " + std::to_string(device.X) + " x " +
                             std::to_string(device.Y) + " pixels, " + std::to_string(mm.X) + " x " +
                             std::to_string(mm.Y) + " mm: expected 1 to 1000000 of each");
    }
    // 0.01 mm: a frame of up to ten kilometres a side keeps every width within range.
    constexpr std::int32_t kMaxFrame = 1000000000;
    for (std::int32_t v : {frame.Left, frame.Top, frame.Right, frame.Bottom}) {
      if (v < -kMaxFrame || v > kMaxFrame) {
        throw EInvalidMetafile("EMF: frame " + std::to_string(frame.Left) + "," +
                               std::to_string(frame.Top) + "-" + std::to_string(frame.Right) + "," +
                               std::to_string(frame.Bottom) +
                               " (0.01 mm): coordinates beyond 10 km");
      }
    }
  }

  // Walks records by their size fields until EMR_EOF, which must be present; bytes after it are
  // ignored. Record 0 must be the header, and Decode checks it but keeps nothing from it.
  std::vector<TEmfRecord> Records() {
    std::vector<TEmfRecord> records;
    std::size_t at = 0;
    for (index_ = 0;; ++index_) {
      offset_ = at;
      // The type and size fields alone need 8 bytes.
      if (at + 8 > file_.size) {
        throw EInvalidMetafile("EMF: no end-of-file record after " + std::to_string(index_) +
                               " records");
      }
      type_ = file_.U32(at);
      std::uint32_t size = file_.U32(at + 4);
      // rec_ is clamped before the size checks, so a Fail raised for this record never reads past
      // the file.
      rec_ = {file_.data + at, std::min<std::size_t>(size, file_.size - at)};
      // A size that is a multiple of 4 and at least 8 keeps the walk moving forward and aligned; a
      // size of 0 would otherwise repeat the same record forever.
      if (size < 8 || size % 4 != 0) {
        Fail("size " + std::to_string(size) + " is not a multiple of 4 of at least 8");
      }
      if (size > file_.size - at) {
        Fail("size " + std::to_string(size) + " runs past the end of the file (" +
             std::to_string(file_.size) + " bytes)");
      }
      if (index_ == 0 && type_ != EMR_HEADER) Fail("the header must come first");
      if (type_ == EMR_EOF) break;
      if (std::optional<TEmfRecord> r = Decode()) records.push_back(std::move(*r));
      at += size;
    }
    return records;
  }

 private:
  // Reads a count at countAt and that many points from pointsAt, each as two int16 (4 bytes) or
  // two int32 (8 bytes). The count is 64-bit, so count*8 cannot overflow; e.g. 3 small points need
  // 12 bytes after pointsAt.
  std::vector<TEmfPoint> Points(std::size_t countAt, std::size_t pointsAt, bool small) {
    // Both callers put the count 4 bytes before the points, so Need(pointsAt) also covers the
    // count field.
    Need(pointsAt);
    std::uint64_t count = rec_.U32(countAt);
    std::uint64_t bytes = count * (small ? 4 : 8);
    if (bytes > rec_.size - pointsAt) {
      Fail(std::to_string(count) + " points need " + std::to_string(bytes) +
           " bytes, the record has " + std::to_string(rec_.size - pointsAt));
    }
    std::vector<TEmfPoint> points(count);
    for (std::size_t i = 0; i < count; ++i) {
      if (small) {
        points[i] = {rec_.I16(pointsAt + i * 4), rec_.I16(pointsAt + i * 4 + 2)};
      } else {
        points[i] = {rec_.I32(pointsAt + i * 8), rec_.I32(pointsAt + i * 8 + 4)};
      }
    }
    return points;
  }

  // Decodes a device-independent bitmap in the current record into top-down pixels of the form
  // 0xRRGGBB. The header and bits are located by offset and size pairs from the record, and each
  // pair is checked with Inside before use.
  std::shared_ptr<const TEmfBitmap> Dib(std::uint32_t offBmi, std::uint32_t cbBmi,
                                        std::uint32_t offBits, std::uint32_t cbBits) {
    Inside(offBmi, cbBmi, "bitmap header");
    Inside(offBits, cbBits, "bitmap bits");
    // Both the block size and the header's own size field must be at least 40, so every field read
    // below, up to offset 36, lies inside the block.
    if (cbBmi < 40 || rec_.U32(offBmi) < 40) {
      Fail("bitmap header of " + std::to_string(cbBmi) + " bytes, at least 40 expected");
    }
    std::int32_t width = rec_.I32(offBmi + 4);
    std::int32_t height = rec_.I32(offBmi + 8);
    int bits = rec_.U16(offBmi + 14);
    std::uint32_t compression = rec_.U32(offBmi + 16);
    std::uint32_t used = rec_.U32(offBmi + 32);
    bool bottomUp = height > 0;
    std::int64_t rows = bottomUp ? height : -static_cast<std::int64_t>(height);
    if (width <= 0 || rows <= 0 || width > kMaxBitmapSide || rows > kMaxBitmapSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows) > kMaxBitmapPixels) {
      Fail("bitmap " + std::to_string(width) + " x " + std::to_string(height) +
           ": expected 1 to 16384 pixels a side");
    }
    // Compression 3 is accepted only at 16 and 32 bits; those pixels go through the same decoding
    // below as uncompressed ones.
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) ||
        !(compression == 0 || (compression == 3 && bits >= 16))) {
      Fail("bitmap of " + std::to_string(bits) + " bits a pixel, compression " +
           std::to_string(compression) + ": only uncompressed 1, 4, 8, 16, 24 and 32 bits read");
    }
    // Rows are padded to whole 32-bit words; e.g. width 3 at 24 bits gives (72+31)/32 = 3 words,
    // so 12 bytes a row.
    std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    if (stride * rows > cbBits) {
      Fail("bitmap bits of " + std::to_string(cbBits) + " bytes, " + std::to_string(stride * rows) +
           " expected");
    }
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
      // used 0 means 2^bits entries. A table of more than 256 entries, or one that runs past
      // cbBmi, fails. The palette is then sized to 2^bits, with black for entries not given, so
      // any index found in the bits is in range.
      std::uint64_t entries = used ? used : (1u << bits);
      std::uint32_t headerSize = rec_.U32(offBmi);
      // headerSize is checked against cbBmi first, so cbBmi - headerSize cannot wrap.
      if (entries > 256 || headerSize > cbBmi || entries * 4 > cbBmi - headerSize) {
        Fail("bitmap palette of " + std::to_string(entries) + " colours does not fit its " +
             std::to_string(cbBmi) + "-byte header");
      }
      palette.resize(1u << bits, 0);
      for (std::uint64_t i = 0; i < entries && i < palette.size(); ++i) {
        // Each entry is blue, green, red and a reserved byte; read little-endian and masked, it
        // becomes 0xRRGGBB.
        palette[i] = rec_.U32(offBmi + headerSize + i * 4) & 0xFFFFFF;
      }
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * rows);
    for (std::int64_t y = 0; y < rows; ++y) {
      // Rows of a bottom-up bitmap are taken from the end, so output row 0 is always the top of
      // the image.
      const unsigned char* row = rec_.data + offBits + (bottomUp ? rows - 1 - y : y) * stride;
      std::uint32_t* out = pixels.data() + y * width;
      for (std::int32_t x = 0; x < width; ++x) {
        switch (bits) {
          case 1:
            // The most significant bit is the leftmost pixel; e.g. x 10 reads byte 1, bit 7 - 2 =
            // 5.
            out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
            break;
          case 4:
            // The high nibble holds the even (left) pixel.
            out[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15];
            break;
          case 8:
            out[x] = palette[row[x]];
            break;
          case 16: {
            unsigned v = row[x * 2] | (row[x * 2 + 1] << 8);
            // Reads 5-5-5 pixels. Each 5-bit value is widened as v<<3 | v>>2, so 31 gives 248|7 =
            // 255 and 16 gives 128|4 = 132.
            unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            out[x] = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
            break;
          }
          case 24:
            out[x] = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
            break;
          default:
            // For 32 bits the fourth byte is dropped; blue, green, red in little-endian order
            // gives 0xRRGGBB, the layout Cairo's RGB24 uses.
            out[x] = row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16);
        }
      }
    }
    return std::make_shared<TEmfBitmap>(width, static_cast<int>(rows), std::move(pixels));
  }

  // Extracts the text-output fields. The reference point is at 36 and 40, the character count at
  // 44, the string offset at 48, the options at 52 and the rectangle at 56 to 68; they land in
  // A[0..1], A[3..6] and A[2]. ANSI text is kept as raw bytes, and the player converts it with the
  // selected font's code page.
  void Text(TEmfRecord& r, bool wide) {
    Need(76);
    r.A[0] = rec_.I32(36);
    r.A[1] = rec_.I32(40);
    r.A[2] = static_cast<std::int32_t>(rec_.U32(52));
    for (int i = 0; i < 4; ++i) r.A[3 + i] = rec_.I32(56 + 4 * i);
    std::uint64_t chars = rec_.U32(44);
    std::uint32_t off = rec_.U32(48);
    std::uint64_t bytes = chars * (wide ? 2 : 1);
    if (off > rec_.size || bytes > rec_.size - off) {
      Fail("text of " + std::to_string(chars) + " characters at offset " + std::to_string(off) +
           " runs past the record (" + std::to_string(rec_.size) + " bytes)");
    }
    if (wide) {
      std::u16string text(chars, u'\0');
      for (std::size_t i = 0; i < chars; ++i)
        text[i] = static_cast<char16_t>(rec_.U16(off + 2 * i));
      r.Text = WideToUtf8(text);
    } else {
      r.Text.assign(reinterpret_cast<const char*>(rec_.data + off), chars);
    }
  }

  // Turns the current record into a TEmfRecord, filling A, Points, Counts, Font, Text or Bitmap by
  // type. Header and unknown types give nullopt, so the record list holds only records that the
  // player, Texts or Dump act on.
  std::optional<TEmfRecord> Decode() {
    TEmfRecord r;
    r.Type = type_;
    // Reads n int32 values from offset 8, just after the type and size, into A[0..n-1].
    auto ints = [&](int n) {
      Need(8 + 4 * n);
      for (int i = 0; i < n; ++i) r.A[i] = rec_.I32(8 + 4 * i);
    };
    switch (type_) {
      case EMR_HEADER:
        if (index_ != 0) Fail("a second header");
        Need(kHeaderSize);
        return std::nullopt;
      case EMR_SETWINDOWEXTEX:
      case EMR_SETWINDOWORGEX:
      case EMR_SETVIEWPORTEXTEX:
      case EMR_SETVIEWPORTORGEX:
      case EMR_MOVETOEX:
      case EMR_LINETO:
        ints(2);
        break;
      case EMR_SETMAPMODE:
      case EMR_SETBKMODE:
      case EMR_SETTEXTALIGN:
      case EMR_SETTEXTCOLOR:
      case EMR_SETBKCOLOR:
      case EMR_RESTOREDC:
        ints(1);
        break;
      case EMR_SAVEDC:
        break;
      case EMR_RECTANGLE:
      case EMR_ELLIPSE:
      case EMR_INTERSECTCLIPRECT:
        ints(4);
        break;
      case EMR_SELECTOBJECT:
        ints(1);
        Handle(static_cast<std::uint32_t>(r.A[0]), true);
        break;
      case EMR_DELETEOBJECT:
        ints(1);
        Handle(static_cast<std::uint32_t>(r.A[0]), false);
        break;
      case EMR_CREATEPEN:
        ints(5);  // handle, style, width x, width y, colour
        Handle(static_cast<std::uint32_t>(r.A[0]), false);
        // Width y is skipped and the colour moved to A[3], so pens from both record types reach
        // Step as handle, style, width and colour.
        r.A[3] = r.A[4];
        break;
      case EMR_EXTCREATEPEN:
        // For the extended pen, the handle is at 8, the style at 28, the width at 32 and the
        // colour at 40.
        Need(52);
        r.A[0] = rec_.I32(8);
        Handle(static_cast<std::uint32_t>(r.A[0]), false);
        r.A[1] = rec_.I32(28);
        r.A[2] = rec_.I32(32);
        r.A[3] = rec_.I32(40);
        break;
      case EMR_CREATEBRUSHINDIRECT:
        ints(4);
        Handle(static_cast<std::uint32_t>(r.A[0]), false);
        break;
      case EMR_EXTCREATEFONTINDIRECTW: {
        // The logical font follows the handle: height at 12, weight at 28, italic, underline,
        // strike-out and charset bytes at 32 to 35, and a 32-unit UTF-16 face at 40. Need(104)
        // covers the face's end at 40 + 64, and the face stops at its first null.
        Need(104);
        r.A[0] = rec_.I32(8);
        Handle(static_cast<std::uint32_t>(r.A[0]), false);
        r.Font.Height = rec_.I32(12);
        r.Font.Weight = rec_.I32(28);
        r.Font.Italic = rec_.data[32] != 0;
        r.Font.Underline = rec_.data[33] != 0;
        r.Font.StrikeOut = rec_.data[34] != 0;
        r.Font.Charset = rec_.data[35];
        std::u16string face;
        for (int i = 0; i < 32; ++i) {
          char16_t c = static_cast<char16_t>(rec_.U16(40 + 2 * i));
          if (!c) break;
          face.push_back(c);
        }
        r.Font.Face = WideToUtf8(face);
        break;
      }
      case EMR_EXTTEXTOUTA:
      case EMR_EXTTEXTOUTW:
        Text(r, type_ == EMR_EXTTEXTOUTW);
        break;
      case EMR_POLYGON:
      case EMR_POLYLINE:
        r.Points = Points(24, 28, false);
        break;
      case EMR_POLYGON16:
      case EMR_POLYLINE16:
        r.Points = Points(24, 28, true);
        break;
      case EMR_POLYPOLYLINE16:
      case EMR_POLYPOLYGON16: {
        Need(32);
        std::uint64_t polys = rec_.U32(24);
        std::uint64_t total = rec_.U32(28);
        // 64-bit arithmetic keeps the sum from overflowing while checking that the count array and
        // all points fit after offset 32.
        if (polys * 4 + total * 4 > rec_.size - 32) {
          Fail(std::to_string(polys) + " polygons of " + std::to_string(total) +
               " points run past the record (" + std::to_string(rec_.size) + " bytes)");
        }
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < polys; ++i) {
          r.Counts.push_back(rec_.U32(32 + 4 * i));
          sum += r.Counts.back();
        }
        // Requiring the counts to add up to the total keeps every sub-path the player walks inside
        // Points.
        if (sum != total) {
          Fail("polygon point counts add up to " + std::to_string(sum) + ", the record says " +
               std::to_string(total));
        }
        std::size_t at = 32 + polys * 4;
        for (std::size_t i = 0; i < total; ++i) {
          r.Points.push_back({rec_.I16(at + i * 4), rec_.I16(at + i * 4 + 2)});
        }
        break;
      }
      case EMR_STRETCHDIBITS: {
        Need(80);
        // For STRETCHDIBITS, the destination x and y are at 24 and 28 and its size at 72 and 76;
        // the source rectangle is at 32 to 44, the raster operation at 68 and the bitmap pairs at
        // 48 to 60.
        r.A[0] = rec_.I32(24);  // x, y, cx, cy of the destination
        r.A[1] = rec_.I32(28);
        r.A[2] = rec_.I32(72);
        r.A[3] = rec_.I32(76);
        for (int i = 0; i < 4; ++i) r.A[4 + i] = rec_.I32(32 + 4 * i);  // source
        r.A[8] = rec_.I32(68);                                          // raster operation
        r.Bitmap = Dib(rec_.U32(48), rec_.U32(52), rec_.U32(56), rec_.U32(60));
        break;
      }
      case EMR_BITBLT: {
        Need(100);
        // For BITBLT, the destination x, y, width and height are at 24 to 36, the raster operation
        // at 40 and the source origin at 44 and 48. The source size is the destination size. A
        // record with no bitmap header keeps Bitmap empty, so the player can still fill for
        // pattern operations.
        for (int i = 0; i < 4; ++i) r.A[i] = rec_.I32(24 + 4 * i);
        r.A[4] = rec_.I32(44);
        r.A[5] = rec_.I32(48);
        r.A[6] = r.A[2];
        r.A[7] = r.A[3];
        r.A[8] = rec_.I32(40);
        if (rec_.U32(88) != 0) {
          r.Bitmap = Dib(rec_.U32(84), rec_.U32(88), rec_.U32(92), rec_.U32(96));
        }
        break;
      }
      default:
        return std::nullopt;  // a record captions and rulings do not need
    }
    return r;
  }

  TReader file_;
  // The record being checked, reset by Records for each step of the walk.
  TReader rec_{nullptr, 0};
  std::size_t index_ = 0;
  std::size_t offset_ = 0;
  std::uint32_t type_ = 0;
  // Stays 1 until Header runs, so Handle rejects every non-stock handle before then.
  int handles_ = 1;
};

}  // namespace

TEmfBitmap::TEmfBitmap(int width, int height, std::vector<std::uint32_t> pixels)
    : Width(width), Height(height), Pixels(std::move(pixels)) {}

TEmfBitmap::~TEmfBitmap() {
  if (surface_) cairo_surface_destroy(surface_);
}

// Created on first use and cached. The surface points into Pixels without copying, so Pixels must
// stay unchanged for the object's life; the destructor releases it.
cairo_surface_t* TEmfBitmap::Surface() const {
  if (!surface_) {
    surface_ = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(Pixels.data())),
        CAIRO_FORMAT_RGB24, Width, Height, Width * 4);
  }
  return surface_;
}

// Linear search of a fixed table; unknown types print as "type N", which keeps parse errors
// readable for any record.
std::string EmfRecordName(std::uint32_t type) {
  static const std::pair<std::uint32_t, const char*> kNames[] = {
      {EMR_HEADER, "HEADER"},
      {EMR_POLYGON, "POLYGON"},
      {EMR_POLYLINE, "POLYLINE"},
      {EMR_SETWINDOWEXTEX, "SETWINDOWEXTEX"},
      {EMR_SETWINDOWORGEX, "SETWINDOWORGEX"},
      {EMR_SETVIEWPORTEXTEX, "SETVIEWPORTEXTEX"},
      {EMR_SETVIEWPORTORGEX, "SETVIEWPORTORGEX"},
      {EMR_EOF, "EOF"},
      {EMR_SETMAPMODE, "SETMAPMODE"},
      {EMR_SETBKMODE, "SETBKMODE"},
      {EMR_SETTEXTALIGN, "SETTEXTALIGN"},
      {EMR_SETTEXTCOLOR, "SETTEXTCOLOR"},
      {EMR_SETBKCOLOR, "SETBKCOLOR"},
      {EMR_MOVETOEX, "MOVETOEX"},
      {EMR_INTERSECTCLIPRECT, "INTERSECTCLIPRECT"},
      {EMR_SAVEDC, "SAVEDC"},
      {EMR_RESTOREDC, "RESTOREDC"},
      {EMR_SELECTOBJECT, "SELECTOBJECT"},
      {EMR_CREATEPEN, "CREATEPEN"},
      {EMR_CREATEBRUSHINDIRECT, "CREATEBRUSHINDIRECT"},
      {EMR_DELETEOBJECT, "DELETEOBJECT"},
      {EMR_ELLIPSE, "ELLIPSE"},
      {EMR_RECTANGLE, "RECTANGLE"},
      {EMR_LINETO, "LINETO"},
      {EMR_BITBLT, "BITBLT"},
      {EMR_STRETCHDIBITS, "STRETCHDIBITS"},
      {EMR_EXTCREATEFONTINDIRECTW, "EXTCREATEFONTINDIRECTW"},
      {EMR_EXTTEXTOUTA, "EXTTEXTOUTA"},
      {EMR_EXTTEXTOUTW, "EXTTEXTOUTW"},
      {EMR_POLYGON16, "POLYGON16"},
      {EMR_POLYLINE16, "POLYLINE16"},
      {EMR_POLYPOLYLINE16, "POLYPOLYLINE16"},
      {EMR_POLYPOLYGON16, "POLYPOLYGON16"},
      {EMR_EXTCREATEPEN, "EXTCREATEPEN"},
  };
  for (const auto& [t, name] : kNames) {
    if (t == type) return name;
  }
  return "type " + std::to_string(type);
}

// Header runs first because it sets the handle count that Records uses to check every object
// handle.
std::shared_ptr<const TMetafile> TMetafile::FromBytes(std::string_view bytes) {
  std::shared_ptr<TMetafile> emf(new TMetafile);
  TParser parser(bytes);
  parser.Header(emf->frame_, emf->devicePixels_, emf->deviceMm_, emf->deviceUm_, emf->handles_);
  emf->records_ = parser.Records();
  return emf;
}

// An open failure throws EFOpenError; parse errors are rethrown with the path appended.
std::shared_ptr<const TMetafile> TMetafile::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFOpenError("EMF: cannot open \"" + path + "\"");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    return FromBytes(bytes);
  } catch (const EInvalidMetafile& e) {
    throw EInvalidMetafile(std::string(e.what()) + " (\"" + path + "\")");
  }
}

// Turns any Exception from loading into a null result; the message is stored only when error is
// not null.
std::shared_ptr<const TMetafile> TMetafile::TryLoadFromFile(const std::string& path,
                                                            std::string* error) {
  try {
    return LoadFromFile(path);
  } catch (const Exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

namespace {

// Width 0 or less means a cosmetic pen, which Stroke draws one device pixel wide.
struct TPen {
  std::uint32_t Style = PS_SOLID;
  int Width = 0;
  TPageColor Color = 0;
};
struct TBrush {
  std::uint32_t Style = BS_SOLID;
  TPageColor Color = 0xFFFFFF;
};

// One slot of the object table; Kind says which member counts. None marks empty or deleted slots,
// and selecting one changes nothing.
struct TObject {
  enum { None, Pen, Brush, Font } Kind = None;
  TPen P;
  TBrush B;
  TEmfFont F;
};

// Stock indices up to BLACK_BRUSH are solid gray brushes from white to black, taken in order from
// kGrays. Every stock font from 10 to DEFAULT_GUI_FONT maps to the same 12-unit font, and any
// other index gives None.
TObject StockObject(std::uint32_t index) {
  TObject o;
  static const TPageColor kGrays[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  if (index <= BLACK_BRUSH) {
    o.Kind = TObject::Brush;
    o.B.Color = kGrays[index];
  } else if (index == NULL_BRUSH) {
    o.Kind = TObject::Brush;
    o.B.Style = BS_NULL;
  } else if (index == WHITE_PEN || index == BLACK_PEN || index == NULL_PEN) {
    o.Kind = TObject::Pen;
    o.P.Color = index == WHITE_PEN ? 0xFFFFFF : 0;
    o.P.Style = index == NULL_PEN ? PS_NULL : PS_SOLID;
  } else if (index >= 10 && index <= DEFAULT_GUI_FONT) {
    o.Kind = TObject::Font;
    o.F.Height = -12;
    o.F.Face = "MS Sans Serif";
  }
  return o;
}

// The drawing state of one device context. SAVEDC pushes a whole copy and RESTOREDC brings one
// back.
struct TDcState {
  std::uint32_t MapMode = MM_TEXT;
  double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
  double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
  TPen Pen;
  TBrush Brush;
  TEmfFont Font;
  TPageColor TextColor = 0;
  TPageColor BkColor = 0xFFFFFF;
  std::uint32_t BkMode = OPAQUE;
  std::uint32_t TextAlign = 0;
  double CurX = 0, CurY = 0;
};

// Weight 600 or more counts as bold, and the face is converted to ANSI for the page font.
TPageFont PageFontOf(const TEmfFont& f, double size, TPageColor color) {
  TPageFont font;
  font.Name = Utf8ToAnsi(f.Face);
  font.Size = size;
  font.Style = static_cast<std::uint8_t>((f.Weight >= 600 ? FontStyleBit(fsBold) : 0) |
                                         (f.Italic ? FontStyleBit(fsItalic) : 0) |
                                         (f.Underline ? FontStyleBit(fsUnderline) : 0) |
                                         (f.StrikeOut ? FontStyleBit(fsStrikeOut) : 0));
  font.Color = color;
  font.Charset = f.Charset;
  return font;
}

// The character height of a logical font, in logical units.
double EmSize(const TEmfFont& f) {
  if (f.Height < 0) return -static_cast<double>(f.Height);
  if (f.Height > 0) return f.Height * 0.875;  // cell height less a usual internal leading
  return 12;
}

// Wide text is already UTF-8 after parsing; ANSI text is converted with the code page of the
// font's charset.
std::string TextUtf8Of(const TEmfRecord& r, const TEmfFont& font) {
  return r.Type == EMR_EXTTEXTOUTW ? r.Text : AnsiToUtf8(r.Text, CodePageOfCharset(font.Charset));
}

// Plays the records once onto a target. Drawing records call Apply first, because mapping records
// only change dc_ and the matrix is rebuilt from it.
class TPlayer {
 public:
  TPlayer(const TMetafile& emf, TPaintTarget& target, TTextPainter& painter, double x, double y,
          double w, double h)
      : emf_(emf), cr_(target), painter_(painter), objects_(emf.HandleCount()) {
    // The target's matrix at the start, composed last in Apply so the picture keeps whatever
    // placement the target already had.
    base_ = target.Matrix();
    // Frame (0.01 mm) in reference-device pixels, stretched over the destination.
    double pxX = double(emf.DevicePixels().X) / emf.DeviceMicrometers().X * 10;
    double pxY = double(emf.DevicePixels().Y) / emf.DeviceMicrometers().Y * 10;
    const TPageRect& f = emf.Frame();
    double fw = f.Width() * pxX, fh = f.Height() * pxY;
    // An empty or inverted frame falls back to the reference device size, which keeps the
    // divisions below away from zero.
    if (fw <= 0) fw = emf.DevicePixels().X;
    if (fh <= 0) fh = emf.DevicePixels().Y;
    // Scales the frame's pixel size to w by h and moves the frame's left-top corner to (x, y).
    cairo_matrix_init(&dest_, w / fw, 0, 0, h / fh, x - f.Left * pxX * (w / fw),
                      y - f.Top * pxY * (h / fh));
  }

  // The outer Save and Restore bracket the whole picture. depth counts SAVEDC records still open
  // at the end, and they are unwound so the target's save stack comes back balanced.
  void Run() {
    cr_.Save();
    int depth = 0;
    const auto& records = emf_.Records();
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Looks two records ahead for a MOVETOEX and LINETO pair; the LINETO case uses this to put
      // off stroking.
      segmentFollows_ = i + 2 < records.size() && records[i + 1].Type == EMR_MOVETOEX &&
                        records[i + 2].Type == EMR_LINETO;
      Step(records[i], depth);
    }
    while (depth-- > 0) cr_.Restore();
    cr_.Restore();
  }

 private:
  // Builds the logical-to-device matrix from dc_ and composes logical, then dest_, then base_, so
  // points pass through the record mapping, then the frame fit, then the target's own matrix.
  void Apply() {
    const TDcState& s = dc_;
    cairo_matrix_t logical;
    if (s.MapMode == MM_ISOTROPIC || s.MapMode == MM_ANISOTROPIC) {
      // A zero window extent gives scale 1, avoiding a division by zero.
      double sx = s.WinExtX ? s.VpExtX / s.WinExtX : 1, sy = s.WinExtY ? s.VpExtY / s.WinExtY : 1;
      if (s.MapMode == MM_ISOTROPIC) {
        // Isotropic mode uses the smaller magnitude on both axes and keeps each sign; e.g. sx 2
        // and sy -3 become 2 and -2.
        double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
      }
      cairo_matrix_init(&logical, sx, 0, 0, sy, s.VpOrgX - s.WinOrgX * sx,
                        s.VpOrgY - s.WinOrgY * sy);
    } else {
      // MM_TEXT; metric and English modes: logical units scaled by the reference device.
      double unitMm = 0;
      switch (s.MapMode) {
        case 2:
          unitMm = 0.1;
          break;  // MM_LOMETRIC
        case 3:
          unitMm = 0.01;
          break;  // MM_HIMETRIC
        case 4:
          unitMm = 0.254;
          break;  // MM_LOENGLISH
        case 5:
          unitMm = 0.0254;
          break;  // MM_HIENGLISH
        case 6:
          unitMm = 25.4 / 1440;
          break;  // MM_TWIPS
      }
      double sx = 1, sy = 1;
      if (unitMm > 0) {
        sx = unitMm * 1000 * emf_.DevicePixels().X / emf_.DeviceMicrometers().X;
        // y is negated because these modes count y upward. For example, in MM_HIMETRIC with 1920
        // pixels over 508000 µm, sx = 10*1920/508000 = 0.0378.
        sy = -unitMm * 1000 * emf_.DevicePixels().Y / emf_.DeviceMicrometers().Y;
      }
      cairo_matrix_init(&logical, sx, 0, 0, sy, s.VpOrgX - s.WinOrgX * sx,
                        s.VpOrgY - s.WinOrgY * sy);
    }
    cairo_matrix_t m;
    cairo_matrix_multiply(&m, &logical, &dest_);
    cairo_matrix_multiply(&m, &m, &base_);
    cr_.SetMatrix(m);
  }

  // Always resets pathLength_, so the next path's dash check starts from zero. A null pen drops
  // the path without drawing it.
  void Stroke() {
    const double length = pathLength_;
    pathLength_ = 0;
    if (dc_.Pen.Style == PS_NULL) {
      cr_.NewPath();
      return;
    }
    double w = dc_.Pen.Width, dy = 0;
    if (w <= 0) {  // a cosmetic pen: one device pixel at any size
      w = 1;
      // Converts one device pixel along x into user units for the current matrix.
      cr_.DeviceToUserDistance(w, dy);
      w = std::fabs(w);
    }
    cr_.SetLineWidth(w);
    static const double kDash[] = {6, 3};
    static const double kDot[] = {1, 2};
    const double* pattern = dc_.Pen.Style == PS_DASH  ? kDash
                            : dc_.Pen.Style == PS_DOT ? kDot
                                                      : nullptr;
    // A dashed outline of more dashes than any page shows (a forged shape kilometres round)
    // would keep the painter busy for minutes: it is drawn solid, as it would look.
    constexpr double kMaxDashes = 100000;
    // For example, a dashed path 1000000 units long with the 6+3 pattern would make 111111 dashes,
    // over the limit, so it is stroked solid.
    if (pattern != nullptr && length / (pattern[0] + pattern[1]) > kMaxDashes) pattern = nullptr;
    cr_.SetDash(pattern, pattern != nullptr ? 2 : 0);
    cr_.SetColor(dc_.Pen.Color);
    cr_.Stroke();
  }

  void FillAndStroke() {
    if (dc_.Brush.Style != BS_NULL) {
      cr_.SetColor(dc_.Brush.Color);
      cr_.Fill(true);
    }
    Stroke();
  }

  // Lines of thin pens fall on pixel centres, as the screen draws them: sharp rulings.
  void Point(double x, double y, bool move, bool snap) {
    // Snapping applies only to pens of width 1 or less. The 0.02 tolerance turns device x 10.99
    // into floor(11.01)+0.5 = 11.5, while 10.5 stays 10.5.
    if (snap && dc_.Pen.Width <= 1) {
      cr_.UserToDevice(x, y);
      // The frame is kept in 0.01 mm, so a point may land a hair short of its pixel.
      x = std::floor(x + 0.02) + 0.5;
      y = std::floor(y + 0.02) + 0.5;
      cr_.DeviceToUser(x, y);
    }
    if (move) {
      cr_.MoveTo(x, y);
    } else {
      cr_.LineTo(x, y);
    }
  }

  // Open paths are snapped to pixel centres and closed ones are not. Edge lengths, including the
  // closing edge, feed the dash limit in Stroke.
  void Path(const std::vector<TEmfPoint>& points, std::size_t from, std::size_t count, bool close) {
    if (count == 0) return;
    Point(points[from].X, points[from].Y, true, !close);
    for (std::size_t i = from + 1; i < from + count; ++i) {
      Point(points[i].X, points[i].Y, false, !close);
      AddLength(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
    }
    if (close) {
      cr_.ClosePath();
      AddLength(points[from + count - 1].X, points[from + count - 1].Y, points[from].X,
                points[from].Y);
    }
  }

  void AddLength(double x0, double y0, double x1, double y1) {
    pathLength_ += std::hypot(x1 - x0, y1 - y0);
  }

  // The stock bit picks the fixed stock objects; other handles index the table. A slot of kind
  // None leaves dc_ as it was.
  void Select(std::uint32_t handle) {
    TObject o = handle & kStockObject ? StockObject(handle & ~kStockObject) : objects_[handle];
    if (o.Kind == TObject::Pen) dc_.Pen = o.P;
    if (o.Kind == TObject::Brush) dc_.Brush = o.B;
    if (o.Kind == TObject::Font) dc_.Font = o.F;
  }

  void Text(const TEmfRecord& r) {
    std::string utf8 = TextUtf8Of(r, dc_.Font);
    double size = EmSize(dc_.Font);
    TPageFont font = PageFontOf(dc_.Font, size, dc_.TextColor);
    bool updateCp = dc_.TextAlign & TA_UPDATECP;
    // With TA_UPDATECP, text starts at the current position instead of the record's point, and the
    // position moves on after drawing.
    double lx = updateCp ? dc_.CurX : r.A[0], ly = updateCp ? dc_.CurY : r.A[1];
    const std::uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4;
    cr_.Save();
    // The options rectangle is in logical units under the current mapping. The Save above keeps
    // its clip to this text only.
    if (r.A[2] & (ETO_OPAQUE | ETO_CLIPPED)) {
      cr_.Rectangle(r.A[3], r.A[4], double(r.A[5]) - r.A[3], double(r.A[6]) - r.A[4]);
      if (r.A[2] & ETO_OPAQUE) {
        cr_.SetColor(dc_.BkColor);
        cr_.Fill(true);
      }
      if (r.A[2] & ETO_CLIPPED) cr_.Clip();
      cr_.NewPath();
    }
    // Text stands upright whichever way the mapping turns the axes.
    double dx = lx, dy = ly, sx = 1, sy = 0, tx = 0, ty = 1;
    cr_.UserToDevice(dx, dy);
    cr_.UserToDeviceDistance(sx, sy);
    cr_.UserToDeviceDistance(tx, ty);
    double scaleX = std::hypot(sx, sy), scaleY = std::hypot(tx, ty);
    // The matrix is reset to device space at the reference point, scaled by the lengths of the
    // mapped axes. Glyphs therefore come out unmirrored even when y is flipped, since hypot is
    // never negative.
    cr_.IdentityMatrix();
    cr_.Translate(dx, dy);
    cr_.Scale(scaleX, scaleY);
    TTextExtent extent = painter_.Measure(font, utf8);
    double x = 0, y = 0;
    // Masking with TA_CENTER keeps both horizontal bits, so the result is left, right or centre;
    // TA_BASELINE plays the same part for the vertical bits below.
    std::uint32_t h = dc_.TextAlign & TA_CENTER;
    if (h == TA_CENTER) {
      x = -extent.Width / 2;
    } else if (h == TA_RIGHT) {
      x = -extent.Width;
    }
    std::uint32_t v = dc_.TextAlign & TA_BASELINE;
    if (v == TA_BASELINE) {
      // Moves the text box up so the reference point sits on the baseline or the bottom; top
      // alignment leaves it at 0.
      y = -extent.Ascent;
    } else if (v == TA_BOTTOM) {
      y = -extent.Height;
    }
    // In opaque background mode the text box is filled, unless ETO_OPAQUE has already painted the
    // rectangle.
    if (dc_.BkMode == OPAQUE && !(r.A[2] & ETO_OPAQUE)) {
      cr_.SetColor(dc_.BkColor);
      cr_.Rectangle(x, y, extent.Width, extent.Height);
      cr_.Fill();
    }
    cr_.SetColor(dc_.TextColor);
    cr_.Text(painter_, font, utf8, x, y);
    cr_.Restore();
    // The advance is measured in device units and divided by scaleX to get back to logical units;
    // right alignment moves the position left.
    if (updateCp) dc_.CurX += (h == TA_RIGHT ? -extent.Width : extent.Width) / scaleX;
  }

  // Without a bitmap, only PATCOPY, BLACKNESS and WHITENESS fill the destination, and other raster
  // operations draw nothing. With a bitmap, drawing is clipped to the destination and the source
  // size is stretched onto it.
  void Bitmap(const TEmfRecord& r) {
    const std::int32_t PATCOPY = 0xF00021, BLACKNESS = 0x42, WHITENESS = 0xFF0062;
    cr_.Save();
    cr_.Rectangle(r.A[0], r.A[1], r.A[2], r.A[3]);
    if (!r.Bitmap) {
      if (r.A[8] == PATCOPY || r.A[8] == BLACKNESS || r.A[8] == WHITENESS) {
        cr_.SetColor(r.A[8] == PATCOPY ? dc_.Brush.Color : r.A[8] == BLACKNESS ? 0 : 0xFFFFFF);
        cr_.Fill();
      }
      cr_.Restore();
      return;
    }
    cr_.Clip();
    const TEmfBitmap& bmp = *r.Bitmap;
    // A zero source size means the whole bitmap.
    double srcW = r.A[6] ? r.A[6] : bmp.Width, srcH = r.A[7] ? r.A[7] : bmp.Height;
    // The source rectangle counts rows from the bottom of a bottom-up bitmap; ours are
    // turned top-down, and the source of captions and rulings is the whole bitmap.
    cr_.Translate(r.A[0], r.A[1]);
    cr_.Scale(r.A[2] / srcW, r.A[3] / srcH);
    // Enlarged bitmaps keep their pixels square, as the screen stretches them.
    double ux = 1, uy = 0;
    cr_.UserToDeviceDistance(ux, uy);
    // The last argument is true when one bitmap pixel spans more than one device pixel.
    cr_.Pixels({bmp.Pixels.data(), bmp.Width, bmp.Height, bmp.Surface()}, -r.A[4], -r.A[5],
               std::hypot(ux, uy) > 1);
    cr_.Restore();
  }

  void Step(const TEmfRecord& r, int& depth) {
    switch (r.Type) {
      case EMR_SETMAPMODE:
        dc_.MapMode = static_cast<std::uint32_t>(r.A[0]);
        break;
      case EMR_SETWINDOWEXTEX:
        dc_.WinExtX = r.A[0];
        dc_.WinExtY = r.A[1];
        break;
      case EMR_SETWINDOWORGEX:
        dc_.WinOrgX = r.A[0];
        dc_.WinOrgY = r.A[1];
        break;
      case EMR_SETVIEWPORTEXTEX:
        dc_.VpExtX = r.A[0];
        dc_.VpExtY = r.A[1];
        break;
      case EMR_SETVIEWPORTORGEX:
        dc_.VpOrgX = r.A[0];
        dc_.VpOrgY = r.A[1];
        break;
      case EMR_SETBKMODE:
        dc_.BkMode = static_cast<std::uint32_t>(r.A[0]);
        break;
      case EMR_SETTEXTALIGN:
        dc_.TextAlign = static_cast<std::uint32_t>(r.A[0]);
        break;
      case EMR_SETTEXTCOLOR:
        dc_.TextColor = r.A[0] & 0xFFFFFF;
        break;
      case EMR_SETBKCOLOR:
        dc_.BkColor = r.A[0] & 0xFFFFFF;
        break;
      case EMR_MOVETOEX:
        dc_.CurX = r.A[0];
        dc_.CurY = r.A[1];
        break;
      case EMR_SAVEDC:
        saved_.push_back(dc_);
        cr_.Save();
        ++depth;
        break;
      case EMR_RESTOREDC: {
        // Relative (negative) restores only; a wrong depth restores nothing.
        int back = -r.A[0];
        // For example, A[0] of -1 gives back 1 and restores the last saved state; absolute
        // (positive) values give back 0 or less and are ignored.
        if (back >= 1 && back <= static_cast<int>(saved_.size())) {
          for (int i = 0; i < back; ++i) {
            dc_ = saved_.back();
            saved_.pop_back();
            cr_.Restore();
            --depth;
          }
        }
        break;
      }
      case EMR_CREATEPEN:
      case EMR_EXTCREATEPEN: {
        // The parser has already checked the handle against the table size. The object is replaced
        // whole, and the style's & 0xF keeps the line style while dropping any higher flag bits.
        TObject& o = objects_[r.A[0]];
        o = TObject{};
        o.Kind = TObject::Pen;
        o.P = {static_cast<std::uint32_t>(r.A[1]) & 0xF, r.A[2], r.A[3] & 0xFFFFFF};
        break;
      }
      case EMR_CREATEBRUSHINDIRECT: {
        TObject& o = objects_[r.A[0]];
        o = TObject{};
        o.Kind = TObject::Brush;
        // Every brush style other than BS_NULL is drawn as a solid colour.
        o.B = {static_cast<std::uint32_t>(r.A[1]) == BS_NULL ? BS_NULL : BS_SOLID,
               r.A[2] & 0xFFFFFF};
        break;
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        TObject& o = objects_[r.A[0]];
        o = TObject{};
        o.Kind = TObject::Font;
        o.F = r.Font;
        break;
      }
      case EMR_SELECTOBJECT:
        Select(static_cast<std::uint32_t>(r.A[0]));
        break;
      case EMR_DELETEOBJECT:
        objects_[r.A[0]] = TObject{};
        break;
      case EMR_INTERSECTCLIPRECT:
        Apply();
        cr_.Rectangle(r.A[0], r.A[1], double(r.A[2]) - r.A[0], double(r.A[3]) - r.A[1]);
        cr_.Clip();
        break;
      case EMR_LINETO:
        Apply();
        // Both ends are snapped, so runs of rulings line up on the same pixel centres.
        Point(dc_.CurX, dc_.CurY, true, true);
        Point(r.A[0], r.A[1], false, true);
        AddLength(dc_.CurX, dc_.CurY, r.A[0], r.A[1]);
        // Rulings are runs of separate segments in one pen: stroked together.
        if (!segmentFollows_) Stroke();
        dc_.CurX = r.A[0];
        dc_.CurY = r.A[1];
        break;
      case EMR_RECTANGLE:
      case EMR_ELLIPSE:
        Apply();
        // An ellipse is no longer round than its bounding rectangle.
        pathLength_ +=
            2 * (std::fabs(double(r.A[2]) - r.A[0]) + std::fabs(double(r.A[3]) - r.A[1]));
        if (r.Type == EMR_RECTANGLE) {
          cr_.Rectangle(r.A[0], r.A[1], double(r.A[2]) - r.A[0], double(r.A[3]) - r.A[1]);
        } else {
          cr_.Save();
          cr_.Translate((double(r.A[0]) + r.A[2]) / 2.0, (double(r.A[1]) + r.A[3]) / 2.0);
          double rx = (double(r.A[2]) - r.A[0]) / 2.0, ry = (double(r.A[3]) - r.A[1]) / 2.0;
          // A zero radius adds no curve, so FillAndStroke finds an empty path.
          if (rx != 0 && ry != 0) {
            cr_.Scale(rx, ry);
            cr_.UnitCircle();
          }
          cr_.Restore();
        }
        FillAndStroke();
        break;
      case EMR_POLYLINE:
      case EMR_POLYLINE16:
        Apply();
        Path(r.Points, 0, r.Points.size(), false);
        Stroke();
        break;
      case EMR_POLYGON:
      case EMR_POLYGON16:
        Apply();
        Path(r.Points, 0, r.Points.size(), true);
        FillAndStroke();
        break;
      case EMR_POLYPOLYLINE16:
      case EMR_POLYPOLYGON16: {
        Apply();
        std::size_t at = 0;
        for (std::uint32_t n : r.Counts) {
          // Each sub-path is added in turn and all of them are filled or stroked together.
          Path(r.Points, at, n, r.Type == EMR_POLYPOLYGON16);
          at += n;
        }
        if (r.Type == EMR_POLYPOLYGON16) {
          FillAndStroke();
        } else {
          Stroke();
        }
        break;
      }
      case EMR_EXTTEXTOUTA:
      case EMR_EXTTEXTOUTW:
        Apply();
        Text(r);
        break;
      case EMR_STRETCHDIBITS:
      case EMR_BITBLT:
        Apply();
        Bitmap(r);
        break;
    }
  }

  const TMetafile& emf_;
  TPaintTarget& cr_;
  TTextPainter& painter_;
  bool segmentFollows_ = false;  // the next records move and draw a line in the same pen
  double pathLength_ = 0;        // of the path being built, in logical units
  std::vector<TObject> objects_;
  cairo_matrix_t base_;
  cairo_matrix_t dest_;
  TDcState dc_;
  std::vector<TDcState> saved_;
};

}  // namespace

void TMetafile::Play(TPaintTarget& target, TTextPainter& painter, double x, double y, double width,
                     double height) const {
  TPlayer(*this, target, painter, x, y, width, height).Run();
}

void TMetafile::Play(cairo_t* cr, TTextPainter& painter, double x, double y, double width,
                     double height) const {
  TCairoTarget target(cr);
  Play(target, painter, x, y, width, height);
}

// Replays font creation and selection without drawing, starting from the stock system font. Fonts
// with an empty face are not selected. Every text is reported at size 9 in black.
std::vector<TMetafile::TText> TMetafile::Texts() const {
  std::vector<TText> texts;
  std::vector<TEmfFont> fonts(handles_);
  TEmfFont font = StockObject(SYSTEM_FONT).F;
  for (const TEmfRecord& r : records_) {
    if (r.Type == EMR_EXTCREATEFONTINDIRECTW) fonts[r.A[0]] = r.Font;
    if (r.Type == EMR_SELECTOBJECT) {
      auto h = static_cast<std::uint32_t>(r.A[0]);
      if (h & kStockObject) {
        TObject o = StockObject(h & ~kStockObject);
        if (o.Kind == TObject::Font) font = o.F;
      } else if (!fonts[h].Face.empty()) {
        font = fonts[h];
      }
    }
    if (r.Type == EMR_EXTTEXTOUTA || r.Type == EMR_EXTTEXTOUTW) {
      texts.push_back({PageFontOf(font, 9, 0), TextUtf8Of(r, font)});
    }
  }
  return texts;
}

// n is how many A values to print for each type. Point records print their points instead, and the
// remaining two-value records (extents, origins, MOVETOEX, LINETO) print two. ANSI text is shown
// through the default code page.
std::string TMetafile::Dump() const {
  std::ostringstream out;
  out << "emf frame " << frame_.Left << "," << frame_.Top << "-" << frame_.Right << ","
      << frame_.Bottom << " device " << devicePixels_.X << "x" << devicePixels_.Y << " mm "
      << deviceMm_.X << "x" << deviceMm_.Y << " handles " << handles_ << "\n";
  for (const TEmfRecord& r : records_) {
    out << EmfRecordName(r.Type);
    int n = 0;
    switch (r.Type) {
      case EMR_SAVEDC:
        n = 0;
        break;
      case EMR_SETMAPMODE:
      case EMR_SETBKMODE:
      case EMR_SETTEXTALIGN:
      case EMR_RESTOREDC:
      case EMR_SELECTOBJECT:
      case EMR_DELETEOBJECT:
        n = 1;
        break;
      case EMR_SETTEXTCOLOR:
      case EMR_SETBKCOLOR:
        n = 1;
        break;
      case EMR_EXTTEXTOUTA:
      case EMR_EXTTEXTOUTW:
        n = 3;
        break;
      case EMR_CREATEPEN:
      case EMR_EXTCREATEPEN:
      case EMR_CREATEBRUSHINDIRECT:
        n = 4;
        break;
      case EMR_RECTANGLE:
      case EMR_ELLIPSE:
      case EMR_INTERSECTCLIPRECT:
        n = 4;
        break;
      case EMR_STRETCHDIBITS:
      case EMR_BITBLT:
        n = 9;
        break;
      case EMR_EXTCREATEFONTINDIRECTW:
        n = 1;
        break;
      default:
        n = r.Points.empty() ? 2 : 0;
    }
    for (int i = 0; i < n; ++i) out << " " << r.A[i];
    if (r.Type == EMR_EXTCREATEFONTINDIRECTW) {
      out << " \"" << r.Font.Face << "\" height " << r.Font.Height << " weight " << r.Font.Weight
          << " charset " << r.Font.Charset;
    }
    if (r.Type == EMR_EXTTEXTOUTW) out << " \"" << r.Text << "\"";
    if (r.Type == EMR_EXTTEXTOUTA) out << " \"" << AnsiToUtf8(r.Text) << "\" (ansi)";
    for (std::uint32_t c : r.Counts) out << " [" << c << "]";
    for (const TEmfPoint& p : r.Points) out << " " << p.X << "," << p.Y;
    if (r.Bitmap) out << " bitmap " << r.Bitmap->Width << "x" << r.Bitmap->Height;
    out << "\n";
  }
  return out.str();
}

// ----- writer -----

namespace {

void Put32(std::string& s, std::uint32_t v) {
  char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  s.append(b, 4);
}
void PutI(std::string& s, std::int32_t v) {
  Put32(s, static_cast<std::uint32_t>(v));
}
void Put16(std::string& s, std::uint16_t v) {
  char b[2] = {char(v), char(v >> 8)};
  s.append(b, 2);
}
// Records must be whole multiples of 4 bytes, as the reader requires.
void Pad4(std::string& s) {
  while (s.size() % 4) s.push_back('\0');
}

}  // namespace

// The size in pixels bounds every primitive record, and with dpi it sets the header's frame and
// reference device.
TEmfWriter::TEmfWriter(int widthPixels, int heightPixels, int dpi)
    : width_(widthPixels), height_(heightPixels), dpi_(dpi) {
  if (widthPixels <= 0 || heightPixels <= 0 || dpi <= 0) {
    throw EInvalidMetafile("EMF writer: a positive size and resolution expected");
  }
}

// The size field is written as a placeholder and then overwritten after padding; e.g. a 5-byte
// body gives 13 bytes, padded to 16, so the size is 16.
void TEmfWriter::Record(std::uint32_t type, const std::string& body) {
  std::string r;
  Put32(r, type);
  Put32(r, static_cast<std::uint32_t>(8 + body.size()));
  r += body;
  Pad4(r);
  // The size field counts the padding too.
  std::uint32_t size = static_cast<std::uint32_t>(r.size());
  std::memcpy(&r[4], &size, 4);
  records_ += r;
  ++recordCount_;
}

// Handles count up from nextHandle_ and are never reused. The body is handle, style, width x,
// width y (0) and colour, the five ints the parser reads.
std::uint32_t TEmfWriter::CreatePen(std::uint32_t style, int width, TPageColor color) {
  std::uint32_t h = nextHandle_++;
  std::string b;
  Put32(b, h);
  Put32(b, style);
  PutI(b, width);
  PutI(b, 0);
  PutI(b, color);
  Record(EMR_CREATEPEN, b);
  return h;
}

// The body is handle, style, colour and a zero hatch.
std::uint32_t TEmfWriter::CreateBrush(std::uint32_t style, TPageColor color) {
  std::uint32_t h = nextHandle_++;
  std::string b;
  Put32(b, h);
  Put32(b, style);
  PutI(b, color);
  Put32(b, 0);
  Record(EMR_CREATEBRUSHINDIRECT, b);
  return h;
}

// The record is 8 + 4 + 20 + 4 + 4 + 64 = 104 bytes, the size the parser requires. The face is cut
// to 31 UTF-16 units and always null-terminated.
std::uint32_t TEmfWriter::CreateFont(const TEmfFont& font) {
  std::uint32_t h = nextHandle_++;
  std::string b;
  Put32(b, h);
  PutI(b, font.Height);
  PutI(b, 0);  // width
  PutI(b, 0);  // escapement
  PutI(b, 0);  // orientation
  PutI(b, font.Weight);
  b.push_back(font.Italic ? 1 : 0);
  b.push_back(font.Underline ? 1 : 0);
  b.push_back(font.StrikeOut ? 1 : 0);
  b.push_back(static_cast<char>(font.Charset));
  b.append(4, '\0');  // precisions, quality, pitch and family
  std::u16string face = Utf8ToWide(font.Face);
  face.resize(32, u'\0');
  face[31] = u'\0';
  for (char16_t c : face) Put16(b, c);
  Record(EMR_EXTCREATEFONTINDIRECTW, b);
  return h;
}

void TEmfWriter::SelectObject(std::uint32_t handle) {
  std::string b;
  Put32(b, handle);
  Record(EMR_SELECTOBJECT, b);
}

void TEmfWriter::DeleteObject(std::uint32_t handle) {
  std::string b;
  Put32(b, handle);
  Record(EMR_DELETEOBJECT, b);
}

namespace {
std::string Ints(std::initializer_list<std::int32_t> values) {
  std::string b;
  for (std::int32_t v : values) PutI(b, v);
  return b;
}
}  // namespace

void TEmfWriter::SetMapMode(std::uint32_t mode) {
  Record(EMR_SETMAPMODE, Ints({std::int32_t(mode)}));
}
void TEmfWriter::SetWindowOrg(int x, int y) {
  Record(EMR_SETWINDOWORGEX, Ints({x, y}));
}
void TEmfWriter::SetWindowExt(int cx, int cy) {
  Record(EMR_SETWINDOWEXTEX, Ints({cx, cy}));
}
void TEmfWriter::SetViewportOrg(int x, int y) {
  Record(EMR_SETVIEWPORTORGEX, Ints({x, y}));
}
void TEmfWriter::SetViewportExt(int cx, int cy) {
  Record(EMR_SETVIEWPORTEXTEX, Ints({cx, cy}));
}
void TEmfWriter::SetTextColor(TPageColor color) {
  Record(EMR_SETTEXTCOLOR, Ints({color}));
}
void TEmfWriter::SetBkColor(TPageColor color) {
  Record(EMR_SETBKCOLOR, Ints({color}));
}
void TEmfWriter::SetBkMode(std::uint32_t mode) {
  Record(EMR_SETBKMODE, Ints({std::int32_t(mode)}));
}
void TEmfWriter::SetTextAlign(std::uint32_t align) {
  Record(EMR_SETTEXTALIGN, Ints({std::int32_t(align)}));
}
void TEmfWriter::SaveDC() {
  Record(EMR_SAVEDC, {});
}
void TEmfWriter::RestoreDC(int relative) {
  Record(EMR_RESTOREDC, Ints({relative}));
}
void TEmfWriter::MoveTo(int x, int y) {
  Record(EMR_MOVETOEX, Ints({x, y}));
}
void TEmfWriter::LineTo(int x, int y) {
  Record(EMR_LINETO, Ints({x, y}));
}
void TEmfWriter::Rectangle(int l, int t, int r, int b) {
  Record(EMR_RECTANGLE, Ints({l, t, r, b}));
}
void TEmfWriter::Ellipse(int l, int t, int r, int b) {
  Record(EMR_ELLIPSE, Ints({l, t, r, b}));
}

// Uses the 16-bit form when every coordinate fits in int16 and the 32-bit form otherwise; an empty
// list takes the 16-bit form with count 0. The bounds are always the whole picture, and the count
// and points land at 24 and 28, where the parser reads them.
void TEmfWriter::Poly(std::uint32_t type16, std::uint32_t type32,
                      const std::vector<TEmfPoint>& points) {
  bool small = std::all_of(points.begin(), points.end(), [](const TEmfPoint& p) {
    return p.X >= -32768 && p.X <= 32767 && p.Y >= -32768 && p.Y <= 32767;
  });
  std::string b = Ints({0, 0, width_ - 1, height_ - 1});
  Put32(b, static_cast<std::uint32_t>(points.size()));
  for (const TEmfPoint& p : points) {
    if (small) {
      Put16(b, static_cast<std::uint16_t>(p.X));
      Put16(b, static_cast<std::uint16_t>(p.Y));
    } else {
      PutI(b, p.X);
      PutI(b, p.Y);
    }
  }
  Record(small ? type16 : type32, b);
}

void TEmfWriter::Polyline(const std::vector<TEmfPoint>& points) {
  Poly(EMR_POLYLINE16, EMR_POLYLINE, points);
}
void TEmfWriter::Polygon(const std::vector<TEmfPoint>& points) {
  Poly(EMR_POLYGON16, EMR_POLYGON, points);
}

// The fixed part is 8 header, 16 bounds, 4 mode and 8 scale bytes, then the point, count, offset
// and options, then a 16-byte rectangle and a 4-byte spacing offset, which together make 76 bytes.
// A rectangle of 0,0,-1,-1 with options 0 is ignored by the player.
void TEmfWriter::TextOut(std::uint32_t type, int x, int y, const std::string& chars,
                         std::uint32_t count) {
  std::string b = Ints({0, 0, width_ - 1, height_ - 1});
  Put32(b, 1);  // GM_COMPATIBLE
  float scale = 1;
  std::uint32_t bits;
  std::memcpy(&bits, &scale, 4);
  Put32(b, bits);
  Put32(b, bits);
  PutI(b, x);
  PutI(b, y);
  Put32(b, count);
  Put32(b, 76);  // the string follows the fixed part
  Put32(b, 0);   // options
  b += Ints({0, 0, -1, -1});
  Put32(b, 0);  // no spacing array
  b += chars;
  Record(type, b);
}

// The count is in UTF-16 code units, so a character outside the Basic Multilingual Plane counts as
// two.
void TEmfWriter::TextOutW(int x, int y, std::string_view utf8) {
  std::u16string text = Utf8ToWide(utf8);
  std::string chars;
  for (char16_t c : text) Put16(chars, c);
  TextOut(EMR_EXTTEXTOUTW, x, y, chars, static_cast<std::uint32_t>(text.size()));
}

void TEmfWriter::TextOutA(int x, int y, std::string_view ansi) {
  TextOut(EMR_EXTTEXTOUTA, x, y, std::string(ansi), static_cast<std::uint32_t>(ansi.size()));
}

// Takes top-down 0xRRGGBB pixels and writes a bottom-up 24-bit bitmap. The fixed part is 80 bytes,
// the 40-byte bitmap header sits at 80 and the bits at 120, matching the offsets written below.
void TEmfWriter::StretchDIBits(int x, int y, int width, int height, int bitmapWidth,
                               int bitmapHeight, const std::vector<std::uint32_t>& pixels) {
  if (bitmapWidth <= 0 || bitmapHeight <= 0 ||
      pixels.size() != static_cast<std::size_t>(bitmapWidth) * bitmapHeight) {
    throw EInvalidMetafile("EMF writer: " + std::to_string(pixels.size()) + " pixels given for " +
                           std::to_string(bitmapWidth) + " x " + std::to_string(bitmapHeight));
  }
  // For example, width 3 gives (72+31)/32 = 3 words, so a row takes 12 bytes: 9 of pixels and 3 of
  // padding.
  std::uint32_t stride = ((bitmapWidth * 24 + 31) / 32) * 4;
  std::uint32_t cbBits = stride * bitmapHeight;
  std::string b =
      Ints({x, y, x + width - 1, y + height - 1, x, y, 0, 0, bitmapWidth, bitmapHeight});
  Put32(b, 80);        // offBmiSrc
  Put32(b, 40);        // cbBmiSrc
  Put32(b, 120);       // offBitsSrc
  Put32(b, cbBits);    // cbBitsSrc
  Put32(b, 0);         // DIB_RGB_COLORS
  Put32(b, 0xCC0020);  // SRCCOPY
  PutI(b, width);
  PutI(b, height);
  b += Ints({40, bitmapWidth, bitmapHeight});  // bottom-up
  Put16(b, 1);
  Put16(b, 24);
  b += Ints({0, std::int32_t(cbBits), 0, 0, 0, 0});
  for (int row = bitmapHeight - 1; row >= 0; --row) {
    std::size_t start = b.size();
    for (int col = 0; col < bitmapWidth; ++col) {
      std::uint32_t p = pixels[static_cast<std::size_t>(row) * bitmapWidth + col];
      b.push_back(char(p));
      b.push_back(char(p >> 8));
      b.push_back(char(p >> 16));
    }
    b.append(stride - (b.size() - start), '\0');
  }
  Record(EMR_STRETCHDIBITS, b);
}

// Builds the 108-byte header with the micrometre extension, followed by the records and a 20-byte
// EOF record. The record count adds 2 for the header and EOF, and the handle count is nextHandle_.
// The frame is in 0.01 mm; e.g. width 960 at 96 dpi gives 960*2540/96 = 25400.
std::string TEmfWriter::Bytes() const {
  std::string eof = Ints({EMR_EOF, 20, 0, 16, 20});
  const std::uint32_t headerSize = 108;
  std::uint32_t total = headerSize + static_cast<std::uint32_t>(records_.size() + eof.size());
  // The reference device is ten inches square at the writer's resolution, so its pixels and
  // millimetres give the resolution exactly.
  std::int32_t devicePixels = dpi_ * 10;
  std::string h;
  Put32(h, EMR_HEADER);
  Put32(h, headerSize);
  h += Ints({0, 0, width_ - 1, height_ - 1});
  h += Ints({0, 0, static_cast<std::int32_t>(std::lround(width_ * 2540.0 / dpi_)),
             static_cast<std::int32_t>(std::lround(height_ * 2540.0 / dpi_))});
  Put32(h, kSignature);
  Put32(h, 0x10000);
  Put32(h, total);
  Put32(h, recordCount_ + 2);
  Put16(h, static_cast<std::uint16_t>(nextHandle_));
  Put16(h, 0);
  h += Ints({0, 0, 0, devicePixels, devicePixels, 254, 254, 0, 0, 0, 254000, 254000});
  return h + records_ + eof;
}

// The file is opened before the bytes are built. A failure at opening or at writing is reported as
// EFOpenError through the stream's state.
void TEmfWriter::SaveToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string bytes = Bytes();
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw EFOpenError("EMF: cannot write \"" + path + "\"");
}

}  // namespace nv
