#pragma once
// Small pages the page tests share.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/CodePage.h"
#include "platform/graphics/Page.h"

namespace nv::test {

inline TPageFont SongFont(double size = 12) {
  TPageFont font;
  font.Name = SysText("宋体");
  font.Size = size;
  font.Charset = GB2312_CHARSET;
  return font;
}

inline TPageFont ArialFont(double size = 10) {
  TPageFont font;
  font.Name = "Arial";
  font.Size = size;
  font.Charset = ANSI_CHARSET;
  return font;
}

// A box of a layout given in screen pixels (left, top, width, height).
inline TPageRect LayoutBox(int left, int top, int width, int height) {
  return {left * kTwipsPerLayoutPixel, top * kTwipsPerLayoutPixel,
          (left + width) * kTwipsPerLayoutPixel, (top + height) * kTwipsPerLayoutPixel};
}

// What a command prints on its standard output.
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// A file's bytes; empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace nv::test
