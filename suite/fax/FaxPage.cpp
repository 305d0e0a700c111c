/*
 * Turns a BMP, JPG or GIF file into a one-bit fax page in two steps. ReadPagePicture reads the
 * whole file, picks a decoder from its first bytes and returns an 8-bit grey picture, raising
 * EFaxError with the file name through Refuse on any problem; each decoder checks the size with
 * CheckSize. MakeFaxPage then scales pictures wider than a fax line down by box averaging, centres
 * narrower ones, and sets a bit for every pixel darker than kBlackBelow. JPEG errors leave libjpeg
 * by longjmp into Decompress, which is why that function holds no C++ objects.
 */
#include "FaxPage.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "FaxConfig.h"
#include "platform/graphics/Graphics.h"
#include "platform/os/FileUtils.h"

namespace nv::fax {

namespace {
// Fax lines are coarse: the light grey edges of thin strokes count as ink, or 9-point
// characters lose strokes (王 would read 土).
constexpr int kBlackBelow = 192;

// The weights are 299, 587 and 114 per thousand, with 500 added to round; pure red (255,0,0) gives
// (76245+500)/1000 = 76, which counts as ink.
std::uint8_t Luminance(int r, int g, int b) {
  return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

[[noreturn]] void Refuse(const std::string& fileName, const std::string& why) {
  throw EFaxError("Cannot fax \"" + fileName + "\": " + why);
}

// Zero, negative and oversized sides are all refused, which also keeps the later division by the
// width from seeing zero.
void CheckSize(const std::string& fileName, long width, long height) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide)
    Refuse(fileName, "a page of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels is no page picture");
}

TGrayPicture ReadBmp(const std::string& fileName, const std::string& bytes) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromBytes(bytes.data(), bytes.size());
  } catch (const std::exception& e) {
    Refuse(fileName, e.what());
  }
  CheckSize(fileName, bitmap.Width(), bitmap.Height());
  TGrayPicture picture{bitmap.Width(), bitmap.Height(), {}};
  picture.Gray.reserve(std::size_t(picture.Width) * picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      TColor c = bitmap.Pixel(x, y);
      picture.Gray.push_back(Luminance(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return picture;
}

// manager must stay the first member: libjpeg only holds a pointer to it, and JumpOut casts that
// pointer back to the whole struct to reach jump and message.
struct TJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Called for fatal errors; the library formats its message into the buffer before control jumps
// back to the setjmp in Decompress.
[[noreturn]] void JumpOut(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

// A warning means a damaged picture (a truncated file decodes as grey): no page is faxed from it.
void WarningIsError(j_common_ptr info, int level) {
  // libjpeg reports warnings with level -1 and trace messages with higher levels, so only warnings
  // abort the decode.
  if (level < 0) JumpOut(info);
}

// Decodes in a frame without C++ objects, since libjpeg's errors jump back here. The size is
// checked before the pixels get room.
bool Decompress(const std::string& bytes, TGrayPicture* picture, TJpegError* error) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&error->manager);
  error->manager.error_exit = JumpOut;
  error->manager.emit_message = WarningIsError;
  // A longjmp from JumpOut lands here with a nonzero value; the decompressor is destroyed and the
  // caller reads the message.
  if (setjmp(error->jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Asking for grayscale makes libjpeg do the colour conversion, so each output row is exactly
  // Width bytes and goes straight into Gray.
  info.out_color_space = JCS_GRAYSCALE;
  picture->Width = static_cast<int>(info.image_width);
  picture->Height = static_cast<int>(info.image_height);
  // An oversized picture returns true with its size set and no pixels, so the CheckSize in
  // ReadJpeg refuses it by its dimensions.
  if (picture->Width > kMaxPictureSide || picture->Height > kMaxPictureSide) {
    jpeg_destroy_decompress(&info);
    return true;
  }
  picture->Gray.resize(std::size_t(picture->Width) * picture->Height);
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture->Gray.data() + std::size_t(info.output_scanline) * picture->Width;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

TGrayPicture ReadJpeg(const std::string& fileName, const std::string& bytes) {
  TGrayPicture picture;
  TJpegError error{};
  if (!Decompress(bytes, &picture, &error)) Refuse(fileName, error.message);
  CheckSize(fileName, picture.Width, picture.Height);
  return picture;
}

struct TGifReader {
  const std::string& bytes;
  std::size_t offset = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<TGifReader*>(gif->UserData);
  // Copies at most what remains, and a short count tells giflib that the data ran out.
  std::size_t n = std::min(std::size_t(length), reader->bytes.size() - reader->offset);
  std::memcpy(buffer, reader->bytes.data() + reader->offset, n);
  reader->offset += n;
  return static_cast<int>(n);
}

// The first image of the file on a white screen.
TGrayPicture ReadGif(const std::string& fileName, const std::string& bytes) {
  TGifReader reader{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(
      DGifOpen(&reader, ReadGifBytes, &error), [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  auto failure = [&](int code) {
    return std::string(GifErrorString(code) ? GifErrorString(code) : "damaged");
  };
  // The screen size is checked before DGifSlurp decodes every image.
  if (!gif) Refuse(fileName, failure(error));
  CheckSize(fileName, gif->SWidth, gif->SHeight);
  if (DGifSlurp(gif.get()) != GIF_OK) Refuse(fileName, failure(gif->Error));
  if (gif->ImageCount < 1) Refuse(fileName, "the GIF file holds no picture");
  const SavedImage& image = gif->SavedImages[0];
  // The image's own colour table wins over the global one.
  const ColorMapObject* map =
      image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
  if (map == nullptr) Refuse(fileName, "the GIF file has no colour table");
  TGrayPicture picture{gif->SWidth, gif->SHeight, {}};
  // Pixels that the first image does not cover stay white (255).
  picture.Gray.assign(std::size_t(picture.Width) * picture.Height, 255);
  const GifImageDesc& d = image.ImageDesc;
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x) {
      int px = d.Left + x, py = d.Top + y;
      // Parts of the image beyond the logical screen, and indexes past the colour table, are
      // skipped.
      if (px >= picture.Width || py >= picture.Height) continue;
      int index = image.RasterBits[std::size_t(y) * d.Width + x];
      if (index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      picture.Gray[std::size_t(py) * picture.Width + px] = Luminance(c.Red, c.Green, c.Blue);
    }
  return picture;
}

bool StartsWith(const std::string& bytes, std::string_view magic) {
  return bytes.compare(0, magic.size(), magic) == 0;
}

// The mean grey of the source pixels a fax pixel covers.
TGrayPicture ScaledToFaxWidth(const TGrayPicture& source) {
  TGrayPicture scaled;
  scaled.Width = kFaxWidth;
  // The height keeps the aspect ratio and is at least 1; a 3456 x 4000 source gives 2000 rows, and
  // each fax pixel averages a 2 x 2 block.
  scaled.Height = std::max(1, int(std::int64_t(source.Height) * kFaxWidth / source.Width));
  scaled.Gray.resize(std::size_t(scaled.Width) * scaled.Height);
  for (int y = 0; y < scaled.Height; ++y) {
    int y0 = int(std::int64_t(y) * source.Height / scaled.Height);
    // max keeps each box at least one source pixel wide and high, so the mean never divides by
    // zero.
    int y1 = std::max(y0 + 1, int(std::int64_t(y + 1) * source.Height / scaled.Height));
    for (int x = 0; x < scaled.Width; ++x) {
      int x0 = int(std::int64_t(x) * source.Width / scaled.Width);
      int x1 = std::max(x0 + 1, int(std::int64_t(x + 1) * source.Width / scaled.Width));
      unsigned sum = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) sum += source.Gray[std::size_t(sy) * source.Width + sx];
      scaled.Gray[std::size_t(y) * scaled.Width + x] =
          static_cast<std::uint8_t>(sum / unsigned((y1 - y0) * (x1 - x0)));
    }
  }
  return scaled;
}
}  // namespace

TGrayPicture ReadPagePicture(const std::string& fileName) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes))
    Refuse(fileName, FileExists(fileName) ? "the file cannot be read" : "the file does not exist");
  // The leading bytes decide the reader, whatever the file's extension says.
  if (StartsWith(bytes, "BM")) return ReadBmp(fileName, bytes);
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return ReadJpeg(fileName, bytes);
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ReadGif(fileName, bytes);
  // A PDF gets its own message, telling the caller to add page pictures instead.
  if (StartsWith(bytes, "%PDF"))
    Refuse(fileName, "PDF files are not faxed; add the page pictures (BMP, JPG or GIF)");
  Refuse(fileName, "not a BMP, JPG or GIF page picture");
}

TFaxPage MakeFaxPage(const TGrayPicture& picture) {
  // Scaling gives exactly kFaxWidth, so the recursive call takes the centring path once.
  if (picture.Width > kFaxWidth) return MakeFaxPage(ScaledToFaxWidth(picture));
  TFaxPage page;
  page.Width = kFaxWidth;
  page.Height = picture.Height;
  page.Bits.assign(std::size_t(page.RowBytes()) * page.Height, 0);
  // A picture 1000 pixels wide starts at left = 364, so its first pixel sets the mask 0x80 >> 4 in
  // byte 45 of a 216-byte row.
  int left = (kFaxWidth - picture.Width) / 2;
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* gray = picture.Gray.data() + std::size_t(y) * picture.Width;
    std::uint8_t* row = page.Bits.data() + std::size_t(y) * page.RowBytes();
    for (int x = 0; x < picture.Width; ++x)
      if (gray[x] < kBlackBelow) row[(left + x) / 8] |= std::uint8_t(0x80 >> ((left + x) % 8));
  }
  return page;
}

}  // namespace nv::fax
