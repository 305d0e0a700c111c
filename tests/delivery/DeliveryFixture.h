#pragma once
// What the delivery tests share: a voucher page drawn as the format form draws it for a
// picture (a 16-bit bitmap), the built picture writer, scratch folders and outside tools.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "NVBmpToFile.h"
#include "platform/core/CodePage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PageRaster.h"

namespace nv::testing {

inline std::string TempFolder(const std::string& prefix) {
  std::string pattern = ::testing::TempDir() + prefix + "-XXXXXX";
  std::string folder = ::mkdtemp(pattern.data());
  return folder + "/";
}

struct TCommandRun {
  int status = -1;
  std::string out;
};

inline TCommandRun RunCommand(const std::string& command) {
  TCommandRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) run.out.append(buffer, n);
  int raw = pclose(pipe.release());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

inline TPageFont SongFont(double size) {
  return {SysText("宋体"), size, 0, 0, GB2312_CHARSET};
}

// A half-sheet voucher (210 x 140 mm): title, small body texts, rulings, a colour band of
// more than 256 colours and a red seal, drawn at dpi into a 16-bit bitmap.
inline TBitmap VoucherPicture(int dpi) {
  TPage page(MmToTwips(210), MmToTwips(140));
  page.AddText({1500, 600, 10000, 1200}, SongFont(18), SysText("清场记录凭证"),
               TPageAlignment::Center);
  const char* lines[] = {"单据号码: QC01-20240301001  清场日期: 2024/03/01",
                         "品名: 阿莫西林胶囊 0.25g  批号: 240301  工序: 胶囊填充",
                         "清场内容: 设备、容器、工具已清洁消毒,现场无遗留物料。",
                         "检查人: 王晓明  复核人: 李静  QA: 张伟"};
  int top = 1500;
  for (const char* line : lines) {
    page.AddText({600, top, 11400, top + 300}, SongFont(9), SysText(line));
    page.AddLine(600, top + 330, 11400, top + 330, {0, 0, psSolid});
    top += 420;
  }
  for (int i = 0; i < 240; ++i) {  // a band of graded colours under the text block
    TPageColor color = (i & 0xFF) | ((255 - i) << 8) | ((i * 3 % 256) << 16);
    page.AddRectangle({600 + i * 45, 4000, 645 + i * 45, 4400}, {color, 0, psClear},
                      {color, bsSolid});
  }
  page.AddEllipse({9000, 5200, 11000, 7200}, {0x0000FF, 40, psSolid}, {0xFFFFFF, bsClear});
  TPageFont seal = SongFont(12);
  seal.Color = 0x0000FF;
  page.AddText({9000, 6000, 11000, 6400}, seal, SysText("质量保证部"), TPageAlignment::Center);
  TBitmap bitmap(int(210 / 25.4 * dpi + 0.5), int(140 / 25.4 * dpi + 0.5), pf16bit);
  TPageRasterizer rasterizer;
  DrawPage(rasterizer, page, bitmap, Rect(0, 0, bitmap.Width(), bitmap.Height()));
  return bitmap;
}

// The platform's 15-bit bitmaps keep 16-bit words too, so their layout is named by format.
inline NVBitmap Describe(const TBitmap& bitmap, int dpi) {
  int bits = bitmap.PixelFormat() == pf15bit ? 15 : bitmap.BitsPerPixel();
  return {sizeof(NVBitmap), bitmap.Width(),
          bitmap.Height(),  bits,
          bitmap.Stride(),  dpi,
          bitmap.Bits(),    std::size_t(bitmap.Stride()) * bitmap.Height()};
}

// The picture writer as the module loads it: the library in the client folder's C_NVBIN.
inline decltype(&BMPToFile) PictureWriter() {
  static void* library =
      ::dlopen(QC_BINARY_DIR "/suite/libs/bin/C_NVBIN/NVBmpToFile.so", RTLD_NOW | RTLD_LOCAL);
  return library != nullptr ? reinterpret_cast<decltype(&BMPToFile)>(::dlsym(library, "BMPToFile"))
                            : nullptr;
}

// Writes the picture through the library; name gets the extension the library appended.
inline int WritePicture(const TBitmap& bitmap, int dpi, int kind, std::string& name) {
  char buffer[NVBMP_NAME_SIZE] = {};
  name.copy(buffer, sizeof buffer - 1);
  NVBitmap description = Describe(bitmap, dpi);
  int result = PictureWriter()(&description, kind, buffer, sizeof buffer);
  name = buffer;
  return result;
}

}  // namespace nv::testing
