/*
 * Writes a one-page PDF 1.4 file whose page shows the drawn bitmaps. BeginDoc writes the header
 * and the info object and opens the content stream. Each DrawBitmap adds placing operators to
 * content_ and keeps the bitmap with its image dictionary. EndDoc appends the remaining objects,
 * builds the cross-reference table from offsets_, and writes the text pieces with each image's
 * converted RGB pixels between them. Every object must be appended in the order NextObject numbers
 * it, since offsets_ is indexed by that order.
 */
#include "preview/libPDF.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nv {

namespace {

// Every emitted line ends with CR LF; kStreamFraming counts two bytes for each of its three line
// ends.
constexpr std::string_view kEol = "\r\n";
constexpr int kStandardFontCount = 14;
// Written in this order as /F1 to /F14, each as its own font object in EndDoc.
constexpr std::array<std::string_view, kStandardFontCount> kStandardFonts = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Symbol",      "ZapfDingbats"};
// "stream", "endstream" and "endobj" with their line ends: what the content stream object
// holds besides the drawing operators after the remembered size.
constexpr std::size_t kStreamFraming = 27;

void Line(std::string& buffer, std::string_view text) {
  buffer += text;
  buffer += kEol;
}

std::string Num(std::int64_t value) {
  return std::to_string(value);
}

// Local time as fourteen digits, year to second, after the "D:" prefix of /CreationDate; 16 bytes
// hold them and the terminator.
std::string CreationDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
  return text;
}

// A row of 32-bit pixels (blue, green, red, unused) as RGB bytes.
void Rgb32RowPlain(const std::uint8_t* row, std::uint8_t* to, int w) {
  // Source byte 2 is red and byte 0 blue, so they swap places; the fourth byte is dropped.
  for (int x = 0; x < w; ++x, row += 4, to += 3) {
    to[0] = row[2];
    to[1] = row[1];
    to[2] = row[0];
  }
}

#if defined(__x86_64__)
// Four pixels a step with one byte shuffle; each store writes four bytes past the pixels,
// which the next step overwrites, so it stops while two pixels remain.
__attribute__((target("ssse3"))) void Rgb32RowSsse3(const std::uint8_t* row, std::uint8_t* to,
                                                    int w) {
  // Index -1 makes the shuffle write zero, so the last four stored bytes are zeros that the next
  // step or the plain tail replaces.
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int x = 0;
  // The condition keeps the 16-byte store inside the row: for w = 10 steps run at x = 0 and 4,
  // then the plain loop converts pixels 8 and 9; for w = 5 no step runs.
  for (; x + 6 <= w; x += 4, row += 16, to += 12) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(pixels, order));
  }
  // Converts the remaining w - x pixels with row and to already advanced: two to five when any
  // step ran.
  Rgb32RowPlain(row, to, w - x);
}
#endif

// The conversion is most of a page export's work beside writing the file.
void Rgb32Row(const std::uint8_t* row, std::uint8_t* to, int w) {
#if defined(__x86_64__)
  // Asked once, on the first call; later calls reuse the answer.
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) return Rgb32RowSsse3(row, to, w);
#endif
  Rgb32RowPlain(row, to, w);
}

// RGB bytes (in the low three bytes) of every 15- or 16-bit pixel, its 5 and 6 bits widened
// as TBitmap::Pixel does: the page export's own format, so looked up rather than computed.
using TRgb16Table = std::array<std::uint32_t, 65536>;

std::uint32_t Widened(unsigned r5, unsigned g, bool sixBitGreen, unsigned b5) {
  // Widens by repeating the top bits in the low ones, so 0 stays 0 and 31 becomes 255 (248 | 7);
  // 16 becomes 132.
  const unsigned r = (r5 << 3) | (r5 >> 2);
  const unsigned gw = sixBitGreen ? (g << 2) | (g >> 4) : (g << 3) | (g >> 2);
  const unsigned b = (b5 << 3) | (b5 >> 2);
  // Red in the low byte, then green, then blue, so the value's first three bytes on a
  // little-endian processor are R, G, B.
  return r | gw << 8 | b << 16;
}

// The table of one 16-bit layout: 5-6-5 with a six-bit green, else 5-5-5.
template <bool kSixBitGreen>
const TRgb16Table& RgbTable() {
  // Built once per layout on first use and kept for the program's life: 65536 four-byte entries on
  // the heap.
  static const auto table = [] {
    constexpr unsigned kRedShift = kSixBitGreen ? 11 : 10;
    constexpr unsigned kGreenMask = kSixBitGreen ? 63 : 31;
    auto t = std::make_unique<TRgb16Table>();
    for (unsigned v = 0; v < 65536; ++v)
      (*t)[v] = Widened((v >> kRedShift) & 31, (v >> 5) & kGreenMask, kSixBitGreen, v & 31);
    return t;
  }();
  return *table;
}

// Each pixel stores four bytes, the fourth overwritten by the next pixel; the last stores three.
void Rgb16Row(const std::uint8_t* row, std::uint8_t* to, int w, const TRgb16Table& table) {
  // Guards the last-pixel read below, which would otherwise read from an empty row.
  if (w <= 0) return;
  for (int x = 0; x + 1 < w; ++x, row += 2, to += 3) {
    // Each pixel is read low byte first.
    const std::uint32_t rgb = table[row[0] | (row[1] << 8)];
    std::memcpy(to, &rgb, 4);
  }
  const std::uint32_t last = table[row[0] | (row[1] << 8)];
  std::memcpy(to, &last, 3);
}

// Row y of the bitmap as 24-bit RGB.
void RgbRow(const TBitmap& bitmap, int y, std::uint8_t* to) {
  const int w = bitmap.Width();
  const std::uint8_t* row = bitmap.ScanLine(y);
  const TPixelFormat format = bitmap.PixelFormat();
  // pfDevice is converted as 32-bit pixels.
  if (format == pf32bit || format == pfDevice) {
    Rgb32Row(row, to, w);
    return;
  }
  if (format == pf24bit) {
    for (int x = 0; x < w; ++x, row += 3, to += 3) {
      to[0] = row[2];
      to[1] = row[1];
      to[2] = row[0];
    }
    return;
  }
  if (format == pf15bit || format == pf16bit) {
    Rgb16Row(row, to, w, format == pf16bit ? RgbTable<true>() : RgbTable<false>());
    return;
  }
  // Any other format, such as a palette one, goes through TBitmap::Pixel one pixel at a time.
  for (int x = 0; x < w; ++x, to += 3) {
    const TColor c = bitmap.Pixel(x, y);
    to[0] = GetRValue(c);
    to[1] = GetGValue(c);
    to[2] = GetBValue(c);
  }
}

// The bitmap as 24-bit RGB, rows top to bottom, no row padding, converted a few rows at a
// time straight into the file: a page's pixels are never held twice, and the rows in
// between stay in the processor's cache.
void WriteRgb(std::ofstream& file, const TBitmap& bitmap) {
  constexpr std::size_t kChunkBytes = 128 * 1024;
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(bitmap.Width());
  // A zero-width bitmap writes nothing, matching its /Length 0.
  if (rowBytes == 0) return;
  // Rows per chunk fill about 128 KiB, at least one: a 1000-pixel row is 3000 bytes, so 43 rows
  // per write.
  const int rowsPerChunk = static_cast<int>(std::max<std::size_t>(1, kChunkBytes / rowBytes));
  std::vector<std::uint8_t> chunk(rowBytes * static_cast<std::size_t>(rowsPerChunk));
  for (int y = 0; y < bitmap.Height();) {
    const int rows = std::min(rowsPerChunk, bitmap.Height() - y);
    for (int i = 0; i < rows; ++i, ++y) RgbRow(bitmap, y, chunk.data() + i * rowBytes);
    file.write(reinterpret_cast<const char*>(chunk.data()),
               static_cast<std::streamsize>(rows * rowBytes));
  }
}

}  // namespace

// Only the four escaped bytes change; line feeds and non-ASCII bytes pass through as they are.
std::string PdfLiteralText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '(':
        out += "\\(";
        break;
      case ')':
        out += "\\)";
        break;
      // A bare carriage return inside a string would be read back as a line feed.
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

TPrintPDF::TPrintPDF() = default;
TPrintPDF::~TPrintPDF() = default;

void TPrintPDF::SetScreenResolution(int dotsPerInchX, int dotsPerInchY) {
  // On a value below 1 the previous resolution stays.
  if (dotsPerInchX < 1 || dotsPerInchY < 1)
    throw EInvalidGraphicOperation("TPrintPDF: screen resolution " + Num(dotsPerInchX) + " x " +
                                   Num(dotsPerInchY) + " dots per inch is not positive");
  dpiX_ = dotsPerInchX;
  dpiY_ = dotsPerInchY;
}

// offsets_ receives the total after the append, which is where the next object starts: the
// header's entry is object 1's offset, object n's entry is object n+1's, and the catalog's is the
// start of "xref".
void TPrintPDF::AppendObject(const std::string& object) {
  output_ += object;
  total_ += object.size();
  offsets_.push_back(total_);
}

// Numbers run from 1 after BeginDoc; the number handed out must belong to the object appended
// next, or the xref table no longer lines up.
int TPrintPDF::NextObject(std::string& buffer) {
  ++objectCount_;
  Line(buffer, Num(objectCount_) + " 0 obj");
  return objectCount_;
}

void TPrintPDF::RequireOpen(const char* operation) const {
  if (!open_)
    throw Exception(std::string("TPrintPDF.") + operation +
                    ": no document is open (BeginDoc first)");
}

void TPrintPDF::BeginDoc() {
  // The writer produces one page, so the page count is 1.
  pageNumber_ = 1;
  objectCount_ = 0;
  total_ = 0;
  output_.clear();
  pieces_.clear();
  object_.clear();
  content_.clear();
  images_.clear();
  offsets_.clear();
  contentObjects_.clear();
  fontObjects_.clear();
  open_ = true;

  std::string header;
  Line(header, "%PDF-1.4");
  AppendObject(header);

  std::string info;
  // Object 1 is the info dictionary, which the trailer names as /Info 1 0 R.
  NextObject(info);
  Line(info, "<<");
  // PdfLiteralText keeps parentheses or backslashes in the texts from ending the string early;
  // /ModDate is written empty.
  Line(info, "/Producer (" + PdfLiteralText(producer_) + ")");
  Line(info, "/Author (" + PdfLiteralText(author_) + ")");
  Line(info, "/CreationDate (D:" + CreationDate() + ")");
  Line(info, "/Creator (" + PdfLiteralText(creator_) + ")");
  Line(info, "/Keywords (" + PdfLiteralText(keywords_) + ")");
  Line(info, "/Subject (" + PdfLiteralText(subject_) + ")");
  Line(info, "/Title (" + PdfLiteralText(title_) + ")");
  Line(info, "/ModDate ()");
  Line(info, ">>");
  Line(info, "endobj");
  AppendObject(info);

  // The page's content stream; its length goes into the object after it.
  contentObjects_.push_back(NextObject(object_));
  Line(object_, "<< /Length " + Num(objectCount_ + 1) + " 0 R");
  Line(object_, " >>");
  // Remembered so EndDoc can subtract the dictionary lines from object_'s size.
  streamMark_ = object_.size();
  Line(object_, "stream");
}

void TPrintPDF::DrawBitmap(int x, int y, const TBitmap& bitmap) {
  RequireOpen("DrawBitmap");
  TBitmap copy;
  copy.Assign(bitmap);
  // Both overloads end in the rvalue one, which keeps the bitmap until EndDoc.
  DrawBitmap(x, y, std::move(copy));
}

void TPrintPDF::DrawBitmap(int x, int y, TBitmap&& bitmap) {
  RequireOpen("DrawBitmap");
  const std::int64_t bw = bitmap.Width();
  const std::int64_t bh = bitmap.Height();
  std::int64_t w = bw;
  std::int64_t h = bh;
  // A bitmap made at the page's size is the page: drawing it any larger loses its edges.
  if (bw != pageWidth_ || bh != pageHeight_) {
    // Exact rational forms of W x PageWidth / (8 x dpiX) and H x PageHeight / (10.625 x dpiY),
    // truncated toward zero.
    w = bw * pageWidth_ / (8 * std::int64_t{dpiX_});
    // For a 768 x 1020 bitmap at 96 dpi on a 612 x 792 page: 768 x 612 / 768 = 612 wide and 1020 x
    // 792 x 8 / 8160 = 792 high, so it fills the page.
    h = bh * pageHeight_ * 8 / (85 * std::int64_t{dpiY_});
  }
  // Image names start at /Im1 and follow draw order; EndDoc numbers the image objects in the same
  // order, right after the resources object.
  const std::size_t n = images_.size() + 1;
  Line(content_, "q");
  // cm scales the unit image square to w x h and moves it; the PDF origin is bottom left, so the
  // top edge y maps to pageHeight - y - h.
  Line(content_, Num(w) + " 0 0 " + Num(h) + " " + Num(x) + " " + Num(pageHeight_ - y - h) + " cm");
  Line(content_, "/Im" + Num(static_cast<std::int64_t>(n)) + " Do");
  Line(content_, "Q");

  ImageBody image;
  std::string& body = image.head;
  Line(body, "<< /Type /XObject");
  Line(body, "/Subtype /Image");
  Line(body, "/Width " + Num(bw));
  Line(body, "/Height " + Num(bh));
  Line(body, "/ColorSpace /DeviceRGB");
  Line(body, "/BitsPerComponent 8");
  // Three bytes per pixel with no row padding, exactly what WriteRgb produces.
  Line(body, "/Length " + Num(bw * 3 * bh));
  Line(body, "/Name /Im" + Num(static_cast<std::int64_t>(n)));
  Line(body, ">>");
  Line(body, "stream");
  // Kept so EndDoc can add the pixel bytes to total_ without holding them as text.
  image.size = static_cast<std::size_t>(bw * 3 * bh);
  image.bitmap = std::move(bitmap);
  images_.push_back(std::move(image));
}

void TPrintPDF::EndDoc() {
  RequireOpen("EndDoc");
  // Cleared first, so the document is closed even if a later step throws.
  open_ = false;
  const int imageCount = static_cast<int>(images_.size());
  output_.reserve(output_.size() + object_.size() + content_.size() + 8192);

  object_ += content_;
  Line(object_, "endstream");
  Line(object_, "endobj");
  AppendObject(object_);
  // Equals content_.size(), the operators between "stream" and "endstream".
  const std::size_t contentLength = object_.size() - streamMark_ - kStreamFraming;

  std::string obj;
  // Object 3, the indirect length named in the content stream's dictionary.
  NextObject(obj);
  Line(obj, Num(static_cast<std::int64_t>(contentLength)));
  Line(obj, "endobj");
  AppendObject(obj);

  obj.clear();
  const int outlines = NextObject(obj);
  Line(obj, "<< /Type /Outlines");
  Line(obj, "/Count 0");
  Line(obj, ">>");
  Line(obj, "endobj");
  AppendObject(obj);

  for (int i = 0; i < kStandardFontCount; ++i) {
    obj.clear();
    fontObjects_.push_back(NextObject(obj));
    Line(obj, "<< /Type /Font");
    Line(obj, "/Subtype /Type1");
    Line(obj, "/Name /F" + Num(i + 1));
    Line(obj, "/BaseFont /" + std::string(kStandardFonts[static_cast<std::size_t>(i)]));
    Line(obj, "/Encoding /WinAnsiEncoding");
    Line(obj, ">>");
    Line(obj, "endobj");
    AppendObject(obj);
  }

  obj.clear();
  const int pages = NextObject(obj);
  Line(obj, "<< /Type /Pages");
  Line(obj, "/Kids [");
  // Kids skip past the pages, resources and image objects: with pages object P and n images, page
  // k is object P + 1 + n + k, the order the page loop below follows.
  for (int k = 1; k <= pageNumber_; ++k) Line(obj, Num(pages + k + imageCount + 1) + " 0 R");
  Line(obj, "]");
  Line(obj, "/Count " + Num(pageNumber_));
  Line(obj, ">>");
  Line(obj, "endobj");
  AppendObject(obj);

  obj.clear();
  const int resources = NextObject(obj);
  Line(obj, "<< /ProcSet [ /PDF /Text /ImageC]");
  Line(obj, "/XObject << ");
  for (int i = 1; i <= imageCount; ++i)
    Line(obj, "/Im" + Num(i) + " " + Num(resources + i) + " 0 R");
  Line(obj, ">>");
  Line(obj, "/Font << ");
  for (int i = 0; i < kStandardFontCount; ++i)
    Line(obj, "/F" + Num(i + 1) + " " + Num(fontObjects_[static_cast<std::size_t>(i)]) + " 0 R ");
  Line(obj, ">>");
  Line(obj, ">>");
  Line(obj, "endobj");
  AppendObject(obj);

  // Each image's dictionary closes a piece, and WriteRgb writes its pixels after that piece, so
  // total_ is advanced by hand with the pixel size.
  for (auto& image : images_) {
    std::string head;
    NextObject(head);
    output_ += head;
    output_ += image.head;
    pieces_.push_back(std::move(output_));
    output_.clear();
    output_.reserve(8192);
    std::string tail;
    // The line end before "endstream" lies outside the /Length count.
    Line(tail, std::string(kEol) + "endstream");
    Line(tail, "endobj");
    output_ += tail;
    total_ += head.size() + image.head.size() + image.size + tail.size();
    offsets_.push_back(total_);
  }

  for (int k = 1; k <= pageNumber_; ++k) {
    obj.clear();
    NextObject(obj);
    Line(obj, "<< /Type /Page");
    Line(obj, "/Parent " + Num(pages) + " 0 R");
    Line(obj, "/MediaBox [ 0 0 " + Num(pageWidth_) + " " + Num(pageHeight_) + "]");
    Line(obj, "/Contents " + Num(contentObjects_[static_cast<std::size_t>(k - 1)]) + " 0 R");
    Line(obj, "/Resources " + Num(resources) + " 0 R");
    Line(obj, ">>");
    Line(obj, "endobj");
    AppendObject(obj);
  }

  obj.clear();
  const int catalog = NextObject(obj);
  Line(obj, "<< /Type /Catalog");
  Line(obj, "/Pages " + Num(pages) + " 0 R");
  Line(obj, "/Outlines " + Num(outlines) + " 0 R");
  Line(obj, ">>");
  Line(obj, "endobj");
  AppendObject(obj);

  // offsets_ now also ends with this value, the entry after the catalog, which the loop below
  // leaves out.
  const std::size_t xref = total_;
  const int size = catalog + 1;
  Line(output_, "xref");
  Line(output_, "0 " + Num(size));
  // Object 0 heads the free list with generation 65535.
  Line(output_, "0000000000 65535 f");
  for (int i = 0; i < catalog; ++i) {
    char entry[32];
    // Ten-digit offsets with generation 0; offsets_[i] is where object i + 1 starts.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n", offsets_[static_cast<std::size_t>(i)]);
    Line(output_, entry);
  }
  Line(output_, "trailer");
  Line(output_, "<< /Size " + Num(size));
  Line(output_, "/Root " + Num(catalog) + " 0 R");
  Line(output_, "/Info 1 0 R");
  Line(output_, ">>");
  Line(output_, "startxref");
  Line(output_, Num(static_cast<std::int64_t>(xref)));
  Line(output_, "%%EOF");
  object_.clear();
  content_.clear();
  pieces_.push_back(std::move(output_));
  output_.clear();
  // Moving the bitmaps and pieces into locals leaves the writer empty; they are released when
  // EndDoc returns or throws.
  std::vector<ImageBody> images = std::move(images_);
  std::vector<std::string> pieces = std::move(pieces_);
  images_.clear();
  pieces_.clear();

  std::ofstream file(fileName_, std::ios::binary | std::ios::trunc);
  if (!file) throw EFOpenError("Cannot create file \"" + fileName_ + "\": " + std::strerror(errno));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    file.write(pieces[i].data(), static_cast<std::streamsize>(pieces[i].size()));
    // pieces has one more entry than images: the last piece, holding the xref and trailer, has no
    // pixels after it.
    if (i < images.size()) WriteRgb(file, images[i].bitmap);
  }
  file.close();
  // close flushes, so a failed write or flush shows here; the partial file is then removed.
  if (!file) {
    std::remove(fileName_.c_str());
    throw EOSError("Cannot write file \"" + fileName_ + "\"");
  }
}

}  // namespace nv
