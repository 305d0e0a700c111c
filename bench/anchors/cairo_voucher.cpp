// Anchor: the one-voucher Letter page drawn straight with Cairo and Pango, without display
// lists, into a 96 dpi raster and into one PDF of many pages. Prints pages per second of each.
//   cairo_voucher [pages]        the figures
//   cairo_voucher --describe N   the drawing operations of N pages, for the other anchors
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "../BenchMeasures.h"
#include "../VoucherSample.h"

using namespace nv;

namespace {

constexpr int kSheetWidth = 816, kSheetHeight = 1056;  // layout pixels of a Letter sheet

// One operation a line, tab-separated, pages ended by "P".
class TDescriber : public sample::TVoucherSink {
 public:
  void Lines(const std::vector<demo::TBackgroundLine>& lines, int top, int gray,
             bool rulings) override {
    for (const demo::TBackgroundLine& l : lines) {
      if (l.Ruling != rulings) continue;
      std::printf("L\t%d\t%d\t%d\t%d\t%d\n", sample::kMargin + l.X1, top + l.Y1,
                  sample::kMargin + l.X2, top + l.Y2, gray);
    }
  }
  void Text(double x, double y, double pixels, const std::string& utf8, TAlign align, double width,
            double clipWidth) override {
    static const char* kAlign[] = {"left", "center", "right"};
    std::printf("T\t%g\t%g\t%g\t%s\t%g\t%g\t%s\n", x, y, pixels, kAlign[align], width, clipWidth,
                utf8.c_str());
  }
};

double Raster(sample::TStraightVoucher& straight, int count) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, kSheetHeight);
  auto start = bench::Now();
  for (int i = 0; i < count; ++i) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    straight.Draw(cr, 0, i, 1, 1);
    cairo_destroy(cr);
  }
  cairo_surface_flush(surface);
  double seconds = bench::Seconds(start);
  cairo_surface_destroy(surface);
  return seconds;
}

double Pdf(sample::TStraightVoucher& straight, int count) {
  std::string file = (std::filesystem::temp_directory_path() /
                      ("nv_anchor_" + std::to_string(::getpid()) + ".pdf"))
                         .string();
  auto start = bench::Now();
  cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 612, 792);
  for (int i = 0; i < count; ++i) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 72.0 / 96, 72.0 / 96);
    straight.Draw(cr, 0, i, 1, 1);
    cairo_show_page(cr);
    cairo_destroy(cr);
  }
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  double seconds = bench::Seconds(start);
  std::filesystem::remove(file);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--describe") == 0) {
    TDescriber describer;
    for (int i = 0, n = std::atoi(argv[2]); i < n; ++i) {
      sample::DescribeVoucher(describer, 0, i, 1, 1);
      std::printf("P\n");
    }
    return 0;
  }
  int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (count <= 0) count = 2000;
  sample::TStraightVoucher straight;
  Raster(straight, 10);  // load the fonts before timing
  std::printf("straight raster 96 dpi     %.0f pages/s\n", count / Raster(straight, count));
  std::printf("straight Cairo PDF         %.0f pages/s\n", count / Pdf(straight, count));
  return 0;
}
