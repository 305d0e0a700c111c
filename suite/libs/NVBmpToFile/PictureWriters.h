#pragma once
// The two file kinds of the picture writer, encoded in memory so that a failed encoding never
// leaves half a file behind.
#include <cstdint>
#include <string>
#include <vector>

#include "BitmapReader.h"

namespace nv::bmptofile {

// JPG (JFIF, the picture's resolution as its density). Raises std::runtime_error with the
// encoder's message.
std::string EncodeJpeg(const TRgbPicture& picture);

// At most 256 colours taken from the picture itself: every colour when there are no more,
// otherwise the colours of the boxes a variance-driven median cut leaves, so that the greys of
// smoothed text edges get entries of their own and small CJK characters keep their strokes.
struct TPalette {
  std::vector<std::uint32_t> Colors;  // 0x00RRGGBB
  std::vector<std::uint8_t> Indices;  // one per pixel, rows top-down
};
TPalette BuildPalette(const TRgbPicture& picture);

// GIF89a with the palette above, not dithered. Raises std::runtime_error with giflib's message.
std::string EncodeGif(const TRgbPicture& picture);

}  // namespace nv::bmptofile
