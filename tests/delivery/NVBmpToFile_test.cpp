// The picture writer as the format form uses it: a 16-bit page bitmap to a JPG or GIF file
// that other programs open, a GIF palette that keeps small Chinese text legible, and every
// refusal as a result code with no file left behind.
#include "NVBmpToFile.h"

#include <gif_lib.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "BitmapReader.h"
#include "DeliveryFixture.h"
#include "PictureWriters.h"

namespace nv::testing {
namespace {

constexpr int kDpi = 200;

// The static is built once and shared by the tests. identify reports it as 1654 x 1102.
const TBitmap& Voucher() {
  static const TBitmap bitmap = VoucherPicture(kDpi);
  return bitmap;
}

TEST(NVBmpToFile, WritesPicturesOtherProgramsOpen) {
  // dlerror gives the loader's reason when the writer could not be loaded.
  ASSERT_NE(PictureWriter(), nullptr) << ::dlerror();
  struct {
    int kind;
    const char* extension;
    const char* identified;  // identify's "%m %wx%h %x"
    const char* file;
  } cases[] = {
      {NVBMP_KIND_JPG, ".jpg", "JPEG 1654x1102 200", "JPEG image data, JFIF standard"},
      {NVBMP_KIND_GIF, ".gif", "GIF 1654x1102 ", "GIF image data, version 87a, 1654 x 1102"},
  };
  std::string folder = TempFolder("pictures");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    // The name is passed without an extension, and the next check shows the writer appends the one
    // for its kind.
    std::string name = folder + "QCPR31_20240301103015_01";
    ASSERT_EQ(WritePicture(Voucher(), kDpi, c.kind, name), NVBMP_OK);
    EXPECT_EQ(name, folder + "QCPR31_20240301103015_01" + c.extension);
    TCommandRun identify = RunCommand("identify -format '%m %wx%h %x' '" + name + "'");
    EXPECT_EQ(identify.status, 0) << identify.out;
    // Only a prefix is compared. For a GIF the expected text stops at the space before the
    // resolution, so that value is not checked.
    EXPECT_EQ(identify.out.substr(0, std::strlen(c.identified)), c.identified) << identify.out;
    TCommandRun file = RunCommand("file -b '" + name + "'");
    EXPECT_NE(file.out.find(c.file), std::string::npos) << file.out;
  }
  std::filesystem::remove_all(folder);
}

// The GIF of a page with more colours than a palette holds: paper and ink keep their exact
// colours, the smoothed edges of 9-point characters keep their greys, so the strokes read as
// in the page itself.
TEST(NVBmpToFile, GifPaletteKeepsSmallChineseTextLegible) {
  const TBitmap& page = Voucher();
  NVBitmap description = Describe(page, kDpi);
  // ReadBitmap turns the description into 24-bit rows that serve as the reference, with p[0] as
  // red.
  auto picture = bmptofile::ReadBitmap(description);
  ASSERT_TRUE(picture);
  std::string folder = TempFolder("gif");
  std::string name = folder + "page";
  ASSERT_EQ(WritePicture(page, kDpi, NVBMP_KIND_GIF, name), NVBMP_OK);

  int error = 0;
  GifFileType* gif = DGifOpenFileName(name.c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  const ColorMapObject* map = gif->SColorMap;
  // The raster is read as one full-page frame, indexed y * width + x.
  const GifByteType* indices = gif->SavedImages[0].RasterBits;
  // These are the BT.601 luma weights, giving 0 to 255.
  auto luminance = [](int r, int g, int b) { return (299 * r + 587 * g + 114 * b) / 1000; };
  int inkPixels = 0, worst = 0;
  double total = 0;
  int width = picture->Width, height = picture->Height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = picture->Row(y) + 3 * x;
      const GifColorType& q = map->Colors[indices[std::size_t(y) * width + x]];
      int before = luminance(p[0], p[1], p[2]), after = luminance(q.Red, q.Green, q.Blue);
      inkPixels += before < 128;
      worst = std::max(worst, std::abs(before - after));
      total += std::abs(before - after);
      // Pure white must map to a palette entry that is exactly white.
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
        ASSERT_EQ(q.Red + q.Green + q.Blue, 3 * 255) << "paper at " << x << "," << y;
      }
    }
  }
  DGifCloseFile(gif, &error);
  // No pixel moves far enough to turn ink into paper or paper into ink.
  EXPECT_GT(inkPixels, 20000);
  // A pixel at luminance 100 may come back anywhere from 76 to 124. Over 1654 x 1102 pixels, the
  // mean bound allows a total error under about 911,000.
  EXPECT_LE(worst, 24);
  EXPECT_LT(total / (width * height), 0.5);
  std::filesystem::remove_all(folder);
}

TEST(NVBmpToFile, RefusesWhatItCannotWriteAndLeavesNoFile) {
  std::vector<std::uint8_t> pixels(64 * 4, 0xFF);
  // The layout here is 8 x 8 at 32 bits, with a stride of 32 bytes per row and 64 * 4 = 256 bytes.
  const NVBitmap good{sizeof(NVBitmap), 8, 8, 32, 32, 96, pixels.data(), pixels.size()};
  std::string folder = TempFolder("refused");
  // "kind 3" keeps the good bitmap, so CheckBitmap gives no reason. In "no room for the
  // extension", 250 characters plus ".gif" make 254, leaving no space for the terminator within
  // 254. In "name fills its buffer", nameSize equals the name's length.
  struct {
    const char* name;
    NVBitmap bitmap;
    int kind;
    std::string fileName;
    int nameSize;
    int result;
    const char* reason;  // CheckBitmap's, for a refused layout
  } cases[] = {
      {"kind 3", good, 3, folder + "a", 256, NVBMP_ERR_KIND, ""},
      {"another layout",
       {24, 8, 8, 32, 32, 96, pixels.data(), pixels.size()},
       1,
       folder + "a",
       256,
       NVBMP_ERR_BITMAP,
       "StructSize 24, expected 40"},
      {"no width",
       {sizeof(NVBitmap), 0, 8, 32, 32, 96, pixels.data(), pixels.size()},
       1,
       folder + "a",
       256,
       NVBMP_ERR_BITMAP,
       "size 0 x 8, expected 1..65500 each"},
      {"8 bits",
       {sizeof(NVBitmap), 8, 8, 8, 8, 96, pixels.data(), pixels.size()},
       2,
       folder + "a",
       256,
       NVBMP_ERR_BITMAP,
       "BitsPerPixel 8, expected 15, 16, 24 or 32"},
      {"short rows",
       {sizeof(NVBitmap), 8, 8, 32, 31, 96, pixels.data(), pixels.size()},
       2,
       folder + "a",
       256,
       NVBMP_ERR_BITMAP,
       "Stride 31, a row needs 32"},
      {"too few bytes",
       {sizeof(NVBitmap), 8, 8, 32, 32, 96, pixels.data(), 255},
       1,
       folder + "a",
       256,
       NVBMP_ERR_BITMAP,
       "BitsSize 255, the rows need 256"},
      {"no pixels",
       {sizeof(NVBitmap), 8, 8, 32, 32, 96, nullptr, 256},
       1,
       folder + "a",
       256,
       NVBMP_ERR_BITMAP,
       "no pixels"},
      {"no room for the extension", good, 2, folder + std::string(250 - folder.size(), 'n'), 254,
       NVBMP_ERR_NAME, ""},
      {"name fills its buffer", good, 1, folder + "abcd", int(folder.size()) + 4,
       NVBMP_ERR_ARGUMENT, ""},
      {"missing folder", good, 1, folder + "gone/a", 256, NVBMP_ERR_WRITE, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bmptofile::CheckBitmap(c.bitmap), c.reason);
    // The buffer is zeroed and the copy leaves its last byte untouched, so the name is always
    // terminated. The size passed to the writer may be smaller.
    char buffer[NVBMP_NAME_SIZE + 8] = {};
    std::memcpy(buffer, c.fileName.data(), std::min(c.fileName.size(), sizeof buffer - 1));
    std::string before(buffer);
    EXPECT_EQ(PictureWriter()(&c.bitmap, c.kind, buffer, c.nameSize), c.result);
    // A refused call must leave the name unchanged, with no extension appended.
    EXPECT_EQ(std::string(buffer), before);
  }
  EXPECT_EQ(PictureWriter()(nullptr, 1, nullptr, 256), NVBMP_ERR_ARGUMENT);
  // The folder must be empty: no case, including the missing subfolder, leaves a file behind.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

// Every pixel format of the platform's bitmaps reads as the same colours.
TEST(NVBmpToFile, ReadsEveryPixelFormatAlike) {
  TBitmap source(5, 3, pf24bit);
  const TColor colors[] = {clWhite, clBlack, clRed, RGB(0x40, 0x80, 0xC0), clNavy};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) source.SetPixel(x, y, colors[(x + y) % 5]);
  for (TPixelFormat format : {pf15bit, pf16bit, pf24bit, pf32bit}) {
    TBitmap bitmap;
    bitmap.Assign(source);
    // Fewer bits per pixel can change colours, so the expected value is read back from the
    // converted bitmap rather than from colors[].
    bitmap.SetPixelFormat(format);
    SCOPED_TRACE(bitmap.BitsPerPixel());
    // A resolution of 0 comes back as 96.
    auto picture = bmptofile::ReadBitmap(Describe(bitmap, 0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Dpi, 96);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        TColor expected = bitmap.Pixel(x, y);
        const std::uint8_t* p = picture->Row(y) + 3 * x;
        EXPECT_EQ(RGB(p[0], p[1], p[2]), expected) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace nv::testing
