// The picture writer's entry point (include/NVBmpToFile.h). Nothing raised inside crosses the
// C boundary: every failure is a result code, and a file is either complete or absent.
#include "NVBmpToFile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "BitmapReader.h"
#include "PictureWriters.h"
#include "platform/os/FileUtils.h"

namespace {

bool WriteFile(const std::string& fileName, const std::string& bytes) {
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0) written = false;
  if (!written) std::remove(fileName.c_str());
  return written;
}

int Write(const NVBitmap& bitmap, int kind, char* name, int nameSize) {
  const char* extension = kind == NVBMP_KIND_JPG ? ".jpg" : ".gif";
  std::size_t length = strnlen(name, std::size_t(nameSize));
  if (length == std::size_t(nameSize)) return NVBMP_ERR_ARGUMENT;
  if (length + std::strlen(extension) + 1 > std::size_t(nameSize)) return NVBMP_ERR_NAME;
  auto picture = nv::bmptofile::ReadBitmap(bitmap);
  if (!picture) return NVBMP_ERR_BITMAP;
  std::string fileName = std::string(name, length) + extension;
  std::string bytes = kind == NVBMP_KIND_JPG ? nv::bmptofile::EncodeJpeg(*picture)
                                             : nv::bmptofile::EncodeGif(*picture);
  if (!WriteFile(nv::NativePath(fileName), bytes)) return NVBMP_ERR_WRITE;
  std::memcpy(name, fileName.c_str(), fileName.size() + 1);
  return NVBMP_OK;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int BMPToFile(const NVBitmap* bitmap, int kind,
                                                                char* name, int nameSize) {
  if (bitmap == nullptr || name == nullptr || nameSize < 1) return NVBMP_ERR_ARGUMENT;
  if (kind != NVBMP_KIND_JPG && kind != NVBMP_KIND_GIF) return NVBMP_ERR_KIND;
  try {
    return Write(*bitmap, kind, name, nameSize);
  } catch (...) {
    // An encoder that gave up (or no memory for the picture): no file was written.
    return NVBMP_ERR_WRITE;
  }
}
