// voucher_background: the line-clearance voucher's background for whoever redraws it.
//   voucher_background formtext           the standard layout's property lines, to stdout
//   voucher_background emf chs|cht FILE   the metafile
//   voucher_background png chs|cht FILE [DPI]   the metafile drawn, to look at
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/graphics/Metafile.h"
#include "platform/graphics/PageRaster.h"
#include "suite/demo/VoucherBackground.h"

using namespace nv;
using namespace nv::demo;

namespace {

// Exit status 2 marks a wrong command line, apart from 1 for a failed write in main and 0 for
// success.
int Usage() {
  std::fprintf(stderr,
               "usage: voucher_background formtext\n"
               "       voucher_background emf chs|cht FILE\n"
               "       voucher_background png chs|cht FILE [DPI]\n");
  return 2;
}

// The page has the background's layout size in twips and the metafile is stretched over all of it,
// so the DPI alone sets the PNG's pixel size.
void SavePng(const std::string& emf, const std::string& file, double dpi) {
  TPage page(kLineClearanceBackgroundWidth * kTwipsPerLayoutPixel,
             kLineClearanceBackgroundHeight * kTwipsPerLayoutPixel);
  page.AddPicture({0, 0, page.Width(), page.Height()},
                  TPageImage::FromMetafile(TMetafile::FromBytes(emf), file));
  TPageRasterizer rasterizer;
  RenderPage(rasterizer, page, dpi).SavePng(file);
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "formtext" && argc == 2) {
    std::fputs(LineClearanceBackgroundFormText().c_str(), stdout);
    return 0;
  }
  // From here argc is 4 or 5, and an emf command with a fifth argument reaches the else branch
  // below and gets the usage text.
  if ((command != "emf" && command != "png") || argc < 4 || argc > 5) return Usage();
  std::string script = argv[2];
  if (script != "chs" && script != "cht") return Usage();
  std::string emf = LineClearanceBackground(script == "chs" ? TCaptionScript::Simplified
                                                            : TCaptionScript::Traditional);
  try {
    if (command == "emf" && argc == 4) {
      std::ofstream out(argv[3], std::ios::binary);
      // A failed open or write shows as a failed stream and ends in status 1 through the catch
      // below.
      if (!(out << emf)) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } else if (command == "png") {
      // Without a DPI argument the picture is drawn at 96 DPI.
      SavePng(emf, argv[3], argc == 5 ? std::atof(argv[4]) : 96);
    } else {
      return Usage();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "voucher_background: %s\n", e.what());
    return 1;
  }
  return 0;
}
