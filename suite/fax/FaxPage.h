#pragma once
// Page pictures turned into fax pages: black and white, the width of a fax line (1728 dots at
// 200 dots an inch, 8.64 inches: an A4 page fits with room to spare).
#include <cstdint>
#include <string>
#include <vector>

namespace nv::fax {

constexpr int kFaxWidth = 1728;
constexpr int kFaxDpi = 200;
constexpr int kMaxPictureSide = 16384;

// 1 bit a pixel, 1 = black, rows top-down, the leftmost pixel in the highest bit.
struct TFaxPage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Bits;
  int RowBytes() const { return (Width + 7) / 8; }
  bool Black(int x, int y) const {
    return (Bits[std::size_t(y) * RowBytes() + std::size_t(x / 8)] >> (7 - x % 8)) & 1;
  }
};

// An 8-bit grey picture (0 black, 255 white), rows top-down.
struct TGrayPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Gray;
};

// Reads a BMP, JPG or GIF page picture, known by its content. Raises EFaxError naming the
// file: missing, unreadable, damaged, a PDF file, or another kind.
TGrayPicture ReadPagePicture(const std::string& fileName);
// Narrower pictures are centred on a fax line, wider ones scaled down to it; all but light
// grey becomes black.
TFaxPage MakeFaxPage(const TGrayPicture& picture);

}  // namespace nv::fax
