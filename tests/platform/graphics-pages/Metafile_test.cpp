/*
 * Exercises the metafile reader on bytes made with TEmfWriter. The Caption background is written,
 * read back as a record dump and as text, then played onto a white cairo raster whose pixels are
 * checked. Further plays check that window and viewport extents and a stretched destination scale
 * the drawing, and that a dashed pen is drawn solid when the outline is too long to dash.
 * DamageCases mutates the good Caption bytes, or builds one raw record behind a blank header, and
 * each result must be refused with its exact message. TryLoadFromFile reports errors instead of
 * throwing, and unknown records are skipped.
 */
#include "platform/graphics/Metafile.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/graphics/PageFonts.h"
#include "platform/graphics/PageRaster.h"

namespace nv {
namespace {

// A negative height as written; the reader dumps the GB2312 charset as 134.
TEmfFont Song(int height = -16) {
  TEmfFont font;
  font.Height = height;
  font.Charset = GB2312_CHARSET;
  font.Face = "宋体";
  return font;
}

// A background as captions and rulings use it: every kind of record the reader draws.
std::string Caption() {
  // A 200 x 100 frame at 960 pixels per 254 mm dumps as 5292 x 2646 hundredths of a millimetre;
  // for example, 200 * 25400 / 960 is about 5291.7.
  TEmfWriter emf(200, 100);
  std::uint32_t pen = emf.CreatePen(PS_SOLID, 2, 0x0000FF);
  std::uint32_t brush = emf.CreateBrush(BS_SOLID, 0x00FF00);
  // Three created objects give a handle table of 4 in the dump, since index 0 is not handed out.
  std::uint32_t font = emf.CreateFont(Song());
  emf.SelectObject(pen);
  emf.SelectObject(brush);
  emf.Rectangle(10, 10, 60, 40);
  // The stock flag sets the high bit over BLACK_PEN's 7, and the dump prints that value signed as
  // -2147483641.
  emf.SelectObject(kStockObject | BLACK_PEN);
  emf.MoveTo(0, 50);
  emf.LineTo(199, 50);
  // Every coordinate fits in 16 bits, so the writer emits POLYLINE16.
  emf.Polyline({{0, 60}, {100, 60}, {100, 99}});
  // An x of 70000 does not fit in 16 bits, so this shape is stored as a 32-bit POLYGON.
  emf.Polygon({{150, 10}, {190, 10}, {190, 40}, {70000, 40}});
  emf.SaveDC();
  emf.SetTextColor(0xFF0000);
  emf.SetBkMode(TRANSPARENT);
  // TA_BASELINE dumps as 24; the text is drawn with its baseline at y 80.
  emf.SetTextAlign(TA_BASELINE);
  emf.SelectObject(font);
  emf.TextOutW(110, 80, "页次");
  emf.TextOutA(150, 80, "\xD2\xB3");  // 页 in GB code page 936
  emf.RestoreDC(-1);
  // A 2 x 2 bitmap stretched to 20 x 20 at 70,10; the dump shows the copy raster op 13369376.
  emf.StretchDIBits(70, 10, 20, 20, 2, 2, {0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF});
  emf.DeleteObject(pen);
  return emf.Bytes();
}

TEST(MetafileRoundTrip, WrittenRecordsReadBack) {
  auto emf = TMetafile::FromBytes(Caption());
  EXPECT_EQ(emf->Dump(),
            "emf frame 0,0-5292,2646 device 960x960 mm 254x254 handles 4\n"
            "CREATEPEN 1 0 2 255\n"
            "CREATEBRUSHINDIRECT 2 0 65280 0\n"
            "EXTCREATEFONTINDIRECTW 3 \"宋体\" height -16 weight 400 charset 134\n"
            "SELECTOBJECT 1\n"
            "SELECTOBJECT 2\n"
            "RECTANGLE 10 10 60 40\n"
            "SELECTOBJECT -2147483641\n"
            "MOVETOEX 0 50\n"
            "LINETO 199 50\n"
            "POLYLINE16 0,60 100,60 100,99\n"
            "POLYGON 150,10 190,10 190,40 70000,40\n"
            "SAVEDC\n"
            "SETTEXTCOLOR 16711680\n"
            "SETBKMODE 1\n"
            "SETTEXTALIGN 24\n"
            "SELECTOBJECT 3\n"
            "EXTTEXTOUTW 110 80 0 \"页次\"\n"
            "EXTTEXTOUTA 150 80 0 \"页\" (ansi)\n"
            "RESTOREDC -1\n"
            "STRETCHDIBITS 70 10 20 20 0 0 2 2 13369376 bitmap 2x2\n"
            "DELETEOBJECT 1\n");
  std::vector<TMetafile::TText> texts = emf->Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].Utf8, "页");  // the ANSI text read in the font's GB code page
}

std::uint32_t At(const TRasterImage& image, int x, int y) {
  return image.Pixel(x, y);
}

// The image starts white, because every byte is 0xFF, and the metafile is played stretched across
// the whole image.
TRasterImage Play(const std::string& bytes, int width, int height) {
  auto emf = TMetafile::FromBytes(bytes);
  TRasterImage image;
  image.Width = width;
  image.Height = height;
  image.Stride = width * 4;
  image.Bits.assign(image.Stride * height, 0xFF);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      image.Bits.data(), CAIRO_FORMAT_RGB24, width, height, image.Stride);
  cairo_t* cr = cairo_create(surface);
  TTextPainter painter;
  emf->Play(cr, painter, 0, 0, width, height);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return image;
}

// The masked pixel is compared as a number against half of each masked channel, so the highest
// masked byte decides. With mask 0xFF0000, a pixel counts when its red byte is below 0x80.
int DarkPixels(const TRasterImage& image, int left, int top, int right, int bottom,
               std::uint32_t mask) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += (At(image, x, y) & mask) < (mask & 0x808080);
  }
  return n;
}

TEST(MetafilePlay, ShapesTextAndBitmapsLandWhereTheRecordsSay) {
  TRasterImage image = Play(Caption(), 200, 100);
  EXPECT_EQ(At(image, 35, 25), 0x00FF00u);              // the brush fills the rectangle
  EXPECT_EQ(At(image, 10, 25), 0xFF0000u);              // framed by the 2-unit red pen (BGR 0000FF)
  EXPECT_EQ(At(image, 100, 50) & 0xFFFFFF, 0x000000u);  // the stock black pen's line
  EXPECT_EQ(At(image, 100, 80), 0x000000u);             // the polyline's vertical leg
  EXPECT_EQ(At(image, 75, 15), 0xFF0000u);  // the bitmap's top-left pixel, enlarged square
  EXPECT_EQ(At(image, 85, 25), 0xFFFFFFu);  // its bottom-right pixel
  // Blue text (BGR FF0000) on the baseline at y 80: the red channel drops, blue stays.
  EXPECT_GT(DarkPixels(image, 110, 64, 142, 82, 0xFF0000), 20);
  EXPECT_EQ(DarkPixels(image, 110, 84, 142, 99, 0xFF0000), 0);
}

TEST(MetafilePlay, WindowAndViewportScaleTheDrawing) {
  TEmfWriter emf(100, 100);
  emf.SetMapMode(MM_ANISOTROPIC);
  emf.SetWindowOrg(1000, 1000);
  emf.SetWindowExt(1000, 1000);
  emf.SetViewportExt(50, 100);
  emf.SelectObject(kStockObject | BLACK_BRUSH);
  emf.SelectObject(kStockObject | NULL_PEN);
  emf.Rectangle(1000, 1000, 1500, 1500);  // the left quarter-width, upper half
  // Logical 1000..1500 is window offset 0..500. x is scaled by 50/1000 to 0..25 and y by 100/1000
  // to 0..50, so (24,49) is black while (26,10) and (10,51) stay white.
  TRasterImage image = Play(emf.Bytes(), 100, 100);
  EXPECT_EQ(At(image, 10, 10), 0x000000u);
  EXPECT_EQ(At(image, 24, 49), 0x000000u);
  EXPECT_EQ(At(image, 26, 10), 0xFFFFFFu);
  EXPECT_EQ(At(image, 10, 51), 0xFFFFFFu);
}

TEST(MetafilePlay, AStretchedPlayFillsTheDestination) {
  TEmfWriter emf(10, 10);
  emf.SelectObject(kStockObject | BLACK_BRUSH);
  emf.Rectangle(5, 5, 10, 10);
  // The 10 x 10 frame played into 100 x 40 scales x by 10 and y by 4, so the rectangle 5..10 lands
  // at 50..100 by 20..40.
  TRasterImage image = Play(emf.Bytes(), 100, 40);
  EXPECT_EQ(At(image, 52, 22), 0x000000u);
  EXPECT_EQ(At(image, 98, 38), 0x000000u);
  EXPECT_EQ(At(image, 48, 18), 0xFFFFFFu);
}

// A forged outline kilometres round would take minutes to dash: it is drawn solid instead.
TEST(MetafilePlay, DashedPensDashUnlessTheOutlineIsTooLongToShow) {
  // The lambda counts rows 20 to 79 of the left edge, columns 8 to 11, that hold any dark pixel; a
  // solid edge gives all 60.
  auto darkRowsOfLeftEdge = [](int bottom) {
    TEmfWriter emf(100, 100);
    emf.SelectObject(emf.CreatePen(PS_DASH, 1, 0x000000));
    emf.SelectObject(kStockObject | NULL_BRUSH);
    emf.Rectangle(10, 10, 90, bottom);
    TRasterImage image = Play(emf.Bytes(), 100, 100);
    int rows = 0;
    for (int y = 20; y < 80; ++y) rows += DarkPixels(image, 8, y, 12, y + 1, 0xFFFFFF) > 0;
    return rows;
  };
  // A dashed edge leaves gaps, so fewer than 50 of the 60 rows are dark; with a bottom of
  // 2000000000 the edge is drawn solid and every row is dark.
  EXPECT_LT(darkRowsOfLeftEdge(90), 50);
  EXPECT_EQ(darkRowsOfLeftEdge(2000000000), 60);
}

// ----- damaged files: one fixture per failure mode, each with its message -----

std::uint32_t Get32(const std::string& s, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
void Set32(std::string& s, std::size_t at, std::uint32_t v) {
  std::memcpy(&s[at], &v, 4);
}

// Offset of the first record of a type.
std::size_t Find(const std::string& s, std::uint32_t type) {
  // Walks the records by the size field stored 4 bytes into each one.
  for (std::size_t at = 0; at + 8 <= s.size(); at += Get32(s, at + 4)) {
    if (Get32(s, at) == type) return at;
  }
  return std::string::npos;
}

// A metafile holding one raw record between header and end.
std::string WithRecord(std::uint32_t type, const std::string& body) {
  // The writer's output for an empty 10 x 10 frame has a 108-byte header, so the record is
  // inserted just before the end-of-file record.
  std::string s = TEmfWriter(10, 10).Bytes();
  std::string r(8, '\0');
  Set32(r, 0, type);
  Set32(r, 4, static_cast<std::uint32_t>(8 + body.size()));
  r += body;
  return s.insert(108, r);
}

struct DamageCase {
  const char* name;
  std::string bytes;
  std::string message;
};

std::vector<DamageCase> DamageCases() {
  const std::string good = Caption();
  std::vector<DamageCase> cases;
  // Each mutation works on a fresh copy of the good bytes.
  auto mutate = [&](const char* name, auto change, std::string message) {
    std::string s = good;
    change(s);
    cases.push_back({name, s, std::move(message)});
  };
  mutate(
      "too short", [](std::string& s) { s.resize(40); },
      "EMF: 40 bytes is too short for a header (at least 88 bytes expected)");
  mutate(
      "not a header first", [](std::string& s) { Set32(s, 0, 2); },
      "EMF: the first record is of type 2, the header (type 1) expected");
  mutate(
      "wrong signature", [](std::string& s) { Set32(s, 40, 0x12345678); },
      "EMF: signature $12345678, $464D4520 expected");
  // The handle count is the 16-bit field at offset 56.
  mutate(
      "no handle table", [](std::string& s) { s[56] = s[57] = 0; },
      "EMF: the header names no handle table (0 handles)");
  // Offset 80 is the reference device's width in millimetres.
  mutate(
      "no reference device", [](std::string& s) { Set32(s, 80, 0); },
      "EMF: reference device 960 x 960 pixels, 0 x 254 mm: expected 1 to 1000000 of each");
  // The end-of-file record is 20 bytes, so cutting 20 leaves the header plus 21 records, 22 in
  // all, with no end.
  mutate(
      "cut before the end", [](std::string& s) { s.resize(s.size() - 20); },
      "EMF: no end-of-file record after 22 records");
  std::size_t pen = Find(good, EMR_CREATEPEN);
  mutate(
      "odd record size", [&](std::string& s) { Set32(s, pen + 4, 29); },
      "EMF: record 1 (CREATEPEN) at offset 108: size 29 is not a multiple of 4 of at least 8");
  mutate(
      "record past the end", [&](std::string& s) { Set32(s, pen + 4, 100000); },
      "EMF: record 1 (CREATEPEN) at offset 108: size 100000 runs past the end of the file (" +
          std::to_string(good.size()) + " bytes)");
  std::size_t text = Find(good, EMR_EXTTEXTOUTW);
  // Offset 44 holds the character count. The text starts at record offset 76, and its two UTF-16
  // characters fill the record to 80 bytes.
  mutate(
      "text past the record", [&](std::string& s) { Set32(s, text + 44, 1000000); },
      "EMF: record 17 (EXTTEXTOUTW) at offset " + std::to_string(text) +
          ": text of 1000000 characters at offset 76 runs past the record (80 bytes)");
  std::size_t line = Find(good, EMR_POLYLINE16);
  // The point count follows the 16-byte bounds at offset 24; three 16-bit points take 12 bytes.
  mutate(
      "points past the record", [&](std::string& s) { Set32(s, line + 24, 1000000); },
      "EMF: record 10 (POLYLINE16) at offset " + std::to_string(line) +
          ": 1000000 points need 4000000 bytes, the record has 12");
  std::size_t select = Find(good, EMR_SELECTOBJECT);
  // Offset 8 holds the handle index; 9 lies past a 4-entry table.
  mutate(
      "object outside the table", [&](std::string& s) { Set32(s, select + 8, 9); },
      "EMF: record 4 (SELECTOBJECT) at offset " + std::to_string(select) +
          ": object 9 is outside the handle table (4 handles)");
  std::size_t dib = Find(good, EMR_STRETCHDIBITS);
  // The bitmap header starts 80 bytes into the record, and its width is 4 bytes in.
  mutate(
      "huge bitmap", [&](std::string& s) { Set32(s, dib + 80 + 4, 100000); },
      "EMF: record 20 (STRETCHDIBITS) at offset " + std::to_string(dib) +
          ": bitmap 100000 x 2: expected 1 to 16384 pixels a side");
  // Offset 60 holds the bits size. At 24 bits, each row of 2 pixels takes 6 bytes padded to 8, so
  // two rows need 16.
  mutate(
      "bitmap bits short", [&](std::string& s) { Set32(s, dib + 60, 8); },
      "EMF: record 20 (STRETCHDIBITS) at offset " + std::to_string(dib) +
          ": bitmap bits of 8 bytes, 16 expected");
  // Offset 48 holds the bitmap header's offset; 0xFFFFFFF0 is 4294967280.
  mutate(
      "bitmap header outside", [&](std::string& s) { Set32(s, dib + 48, 0xFFFFFFF0); },
      "EMF: record 20 (STRETCHDIBITS) at offset " + std::to_string(dib) +
          ": bitmap header of 40 bytes at offset 4294967280 runs past the record (136 "
          "bytes)");
  // The compression field lies 16 bytes into the bitmap header.
  mutate(
      "compressed bitmap", [&](std::string& s) { Set32(s, dib + 80 + 16, 1); },
      "EMF: record 20 (STRETCHDIBITS) at offset " + std::to_string(dib) +
          ": bitmap of 24 bits a pixel, compression 1: only uncompressed 1, 4, 8, 16, 24 "
          "and 32 bits read");
  // A 32-byte body makes a record of 40 bytes, while an EXTTEXTOUTW needs 76 to reach the start of
  // its text.
  cases.push_back({"record too small for its type",
                   WithRecord(EMR_EXTTEXTOUTW, std::string(32, '\0')),
                   "EMF: record 1 (EXTTEXTOUTW) at offset 108: size 40, at least 76 expected"});
  std::string polys(24, '\0');  // bounds, then 2 polygons of 3 points that count 2 and 2
  Set32(polys, 16, 2);
  Set32(polys, 20, 3);
  polys += std::string("\2\0\0\0\2\0\0\0", 8) + std::string(12, '\0');
  // The per-polygon counts add up to 2 + 2 = 4, but the record's total says 3.
  cases.push_back({"poly-polygon counts disagree", WithRecord(EMR_POLYPOLYGON16, polys),
                   "EMF: record 1 (POLYPOLYGON16) at offset 108: polygon point counts add up to "
                   "4, the record says 3"});
  return cases;
}

TEST(MetafileDamage, EveryFailureModeIsRefusedWithItsMessage) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    try {
      TMetafile::FromBytes(c.bytes);
      ADD_FAILURE() << "read without complaint";
    } catch (const EInvalidMetafile& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST(MetafileDamage, ADamagedBackgroundIsReportedAndSkipped) {
  std::string path =
      (std::filesystem::temp_directory_path() / "nv_damaged_background.emf").string();
  // A header of type 1 that claims 88 bytes, in a file only 8 bytes long.
  std::ofstream(path, std::ios::binary) << std::string("\1\0\0\0\x58\0\0\0", 8);
  std::string error;
  EXPECT_EQ(TMetafile::TryLoadFromFile(path, &error), nullptr);
  // The file path is appended in quotes after the reader's message.
  EXPECT_EQ(error, "EMF: 8 bytes is too short for a header (at least 88 bytes expected) (\"" +
                       path + "\")");
  EXPECT_EQ(TMetafile::TryLoadFromFile(path + ".missing", &error), nullptr);
  EXPECT_EQ(error, "EMF: cannot open \"" + path + ".missing\"");
  std::filesystem::remove(path);
}

TEST(MetafileRecords, UnknownRecordsAreReadOverNotDrawn) {
  std::string s = WithRecord(70, std::string(20, 'x'));  // a comment record
  EXPECT_TRUE(TMetafile::FromBytes(s)->Records().empty());
}

}  // namespace
}  // namespace nv
