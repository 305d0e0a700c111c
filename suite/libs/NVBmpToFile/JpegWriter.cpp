// JPG files of the picture writer through libjpeg, whose errors jump back out of the encoder;
// the encoding therefore runs in a frame that holds no C++ objects.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

#include "PictureWriters.h"

namespace nv::bmptofile {

namespace {
// Page pictures carry text: a high quality and full colour resolution keep strokes and red
// stamps sharp at a modest size.
constexpr int kQuality = 90;

struct TJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOut(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->jump, 1);
}

bool Compress(const TRgbPicture& picture, unsigned char** out, unsigned long* size,
              TJpegError* error) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&error->manager);
  error->manager.error_exit = JumpOut;
  if (setjmp(error->jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(picture.Width);
  info.image_height = static_cast<JDIMENSION>(picture.Height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kQuality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  info.write_JFIF_header = TRUE;
  info.density_unit = 1;  // dots per inch
  info.X_density = static_cast<UINT16>(picture.Dpi);
  info.Y_density = static_cast<UINT16>(picture.Dpi);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.Row(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}
}  // namespace

std::string EncodeJpeg(const TRgbPicture& picture) {
  unsigned char* out = nullptr;
  unsigned long size = 0;
  TJpegError error{};
  bool done = Compress(picture, &out, &size, &error);
  std::string bytes;
  if (done && out != nullptr) bytes.assign(reinterpret_cast<const char*>(out), size);
  std::free(out);
  if (!done) throw std::runtime_error(std::string("JPG encoder: ") + error.message);
  return bytes;
}

}  // namespace nv::bmptofile
