#pragma once
// The picture writer's view of the caller's bitmap: the description checked against its own
// bounds, then the pixels copied out as red, green, blue bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "NVBmpToFile.h"

namespace nv::bmptofile {

constexpr int kMaxSide = 65500;
constexpr int kDefaultDpi = 96;

struct TRgbPicture {
  int Width = 0;
  int Height = 0;
  int Dpi = kDefaultDpi;
  std::vector<std::uint8_t> Rgb;  // Width * 3 bytes a row, rows top-down

  const std::uint8_t* Row(int y) const { return Rgb.data() + std::size_t(y) * Width * 3; }
};

// Why a description is refused, "" when it is usable.
std::string CheckBitmap(const NVBitmap& bitmap);
// The pixels of a usable description; nothing when CheckBitmap refuses it.
std::optional<TRgbPicture> ReadBitmap(const NVBitmap& bitmap);

}  // namespace nv::bmptofile
