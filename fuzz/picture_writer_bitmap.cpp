// The picture writer reads a bitmap description the caller fills in across the library
// boundary: any field values must be refused or read within BitsSize (which tells the truth
// about the memory), and a picture that reads encodes as JPG and GIF.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BitmapReader.h"
#include "PictureWriters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kFields = 5 * sizeof(std::int32_t);
  if (size < kFields) return 0;
  std::int32_t fields[5];
  std::memcpy(fields, data, kFields);
  NVBitmap bitmap{sizeof(NVBitmap), fields[0], fields[1],      fields[2],
                  fields[3],        fields[4], data + kFields, size - kFields};
  auto picture = nv::bmptofile::ReadBitmap(bitmap);
  if (picture.has_value() != nv::bmptofile::CheckBitmap(bitmap).empty()) __builtin_trap();
  if (!picture) return 0;
  if (picture->Rgb.size() != std::size_t(picture->Width) * picture->Height * 3) __builtin_trap();
  if (std::size_t(picture->Width) * picture->Height <= 256) {
    nv::bmptofile::EncodeJpeg(*picture);
    nv::bmptofile::TPalette palette = nv::bmptofile::BuildPalette(*picture);
    if (palette.Colors.empty() || palette.Colors.size() > 256) __builtin_trap();
    for (std::uint8_t index : palette.Indices)
      if (index >= palette.Colors.size()) __builtin_trap();
    nv::bmptofile::EncodeGif(*picture);
  }
  return 0;
}
