/*
 * Turns a caller's NVBitmap description into a TRgbPicture. CheckBitmap checks the size, depth,
 * stride and buffer length against each other. ReadBitmap runs that check first, then converts
 * each row through ReadRow into 8-bit red, green, blue triples.
 */
#include "BitmapReader.h"

#include <cstring>

namespace nv::bmptofile {

namespace {
// 5- and 6-bit channels repeat their high bits into the low ones, so white stays white.
std::uint8_t Expand5(unsigned v) {
  // Example: 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
  return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}
std::uint8_t Expand6(unsigned v) {
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

std::size_t RowBytes(const NVBitmap& b) {
  // A 15-bit pixel still takes two bytes, so it counts as 16. Example: width 3 at 24 bits gives
  // (72 + 7) / 8 = 9 bytes, the row without its padding.
  return (std::size_t(b.Width) * std::size_t(b.BitsPerPixel == 15 ? 16 : b.BitsPerPixel) + 7) / 8;
}

void ReadRow(const NVBitmap& b, const std::uint8_t* src, std::uint8_t* rgb) {
  for (int x = 0; x < b.Width; ++x, rgb += 3) {
    switch (b.BitsPerPixel) {
      case 15:
      case 16: {
        // Each pixel is a little-endian 16-bit word. The 16-bit layout is 5-6-5, and the 15-bit
        // one is 5-5-5 with its top bit ignored.
        unsigned w = src[2 * x] | (unsigned(src[2 * x + 1]) << 8);
        if (b.BitsPerPixel == 16) {
          rgb[0] = Expand5(w >> 11);
          rgb[1] = Expand6((w >> 5) & 0x3F);
        } else {
          rgb[0] = Expand5((w >> 10) & 0x1F);
          rgb[1] = Expand5((w >> 5) & 0x1F);
        }
        rgb[2] = Expand5(w & 0x1F);
        break;
      }
      default: {
        // 24- and 32-bit pixels store blue, green, red in that order. A 32-bit pixel's fourth byte
        // is skipped.
        const std::uint8_t* p = src + std::size_t(x) * (b.BitsPerPixel / 8);
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
      }
    }
  }
}
}  // namespace

std::string CheckBitmap(const NVBitmap& b) {
  if (b.StructSize != static_cast<int>(sizeof(NVBitmap)))
    return "StructSize " + std::to_string(b.StructSize) + ", expected " +
           std::to_string(sizeof(NVBitmap));
  if (b.Width < 1 || b.Width > kMaxSide || b.Height < 1 || b.Height > kMaxSide)
    return "size " + std::to_string(b.Width) + " x " + std::to_string(b.Height) + ", expected 1.." +
           std::to_string(kMaxSide) + " each";
  if (b.BitsPerPixel != 15 && b.BitsPerPixel != 16 && b.BitsPerPixel != 24 && b.BitsPerPixel != 32)
    return "BitsPerPixel " + std::to_string(b.BitsPerPixel) + ", expected 15, 16, 24 or 32";
  if (b.Stride < 0 || std::size_t(b.Stride) < RowBytes(b))
    return "Stride " + std::to_string(b.Stride) + ", a row needs " + std::to_string(RowBytes(b));
  if (b.Bits == nullptr) return "no pixels";
  // The last row needs only its pixel bytes, not a full stride. Example: stride 12, height 2 and
  // 9-byte rows need 12 + 9 = 21 bytes.
  std::size_t needed = std::size_t(b.Stride) * std::size_t(b.Height - 1) + RowBytes(b);
  if (b.BitsSize < needed)
    return "BitsSize " + std::to_string(b.BitsSize) + ", the rows need " + std::to_string(needed);
  if (b.Dpi < 0 || b.Dpi > 65535) return "Dpi " + std::to_string(b.Dpi) + ", expected 0..65535";
  return {};
}

std::optional<TRgbPicture> ReadBitmap(const NVBitmap& b) {
  if (!CheckBitmap(b).empty()) return std::nullopt;
  TRgbPicture picture;
  picture.Width = b.Width;
  picture.Height = b.Height;
  picture.Dpi = b.Dpi == 0 ? kDefaultDpi : b.Dpi;
  picture.Rgb.resize(std::size_t(b.Width) * b.Height * 3);
  for (int y = 0; y < b.Height; ++y)
    ReadRow(b, b.Bits + std::size_t(y) * b.Stride,
            picture.Rgb.data() + std::size_t(y) * b.Width * 3);
  return picture;
}

}  // namespace nv::bmptofile
