#pragma once
// Replays rendered pages onto Cairo: into any rectangle of a pixel store at any resolution
// (the preview, picture export), and onto PDF surfaces (printers). The sheet is stretched
// over the rectangle, as the picture export stretch-draws it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Page.h"
#include "platform/graphics/PageFonts.h"
#include "platform/graphics/PaintTarget.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace nv {

class TPageRasterizer {
 public:
  TPageRasterizer() = default;
  ~TPageRasterizer();
  TPageRasterizer(const TPageRasterizer&) = delete;
  TPageRasterizer& operator=(const TPageRasterizer&) = delete;

  // Draws the page stretched over (x, y, width, height) of cairo user space; paper fills the
  // rectangle white first.
  void Draw(const TPage& page, cairo_t* cr, double x, double y, double width, double height,
            bool paper = true);
  TTextPainter& Painter() { return painter_; }

  // A metafile picture drawn once at a device scale and offset within a pixel, as pixels with
  // transparency, to be laid on every page that places it so: a voucher's background is not
  // replayed for each voucher. Null where the picture is drawn as it stands (vector targets,
  // turned or very large pictures).
  cairo_surface_t* PictureSurface(cairo_t* cr, const std::shared_ptr<const TPageImage>& image,
                                  const TPageRect& bounds, int& deviceLeft, int& deviceTop);
  // The same picture recorded once for a vector target (PDF, PostScript), to be laid on each
  // page so the document holds it once. Null for other targets.
  cairo_surface_t* PictureRecording(cairo_t* cr, const std::shared_ptr<const TPageImage>& image,
                                    const TPageRect& bounds);

 private:
  struct TPictureCopy {
    std::weak_ptr<const TPageImage> Image;
    double Xx, Yy, FracX, FracY;  // device scale and offset within a pixel
    int Width, Height;            // of the box, twips
    cairo_surface_t* Surface;
  };
  TTextPainter painter_;
  std::vector<TPictureCopy> pictures_;
  std::vector<TPictureCopy> recordings_;
};

// Draws the records of a page in the target's user space, which is the page's twips.
void ReplayPage(const TPage& page, TPaintTarget& target, TTextPainter& painter);

// A pixel store as the class library's 32-bit bitmaps keep it: blue, green, red, unused, rows
// top-down, Stride bytes a row (cairo's RGB24).
struct TRasterImage {
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  std::vector<std::uint8_t> Bits;
  std::uint32_t Pixel(int x, int y) const;  // 0x00RRGGBB
  void SavePng(const std::string& path) const;
};

// Draws the page into dest (pixels) of a 32-bit store, e.g. TBitmap::Bits() of a pf32bit
// bitmap; pixels outside dest are left alone.
void DrawPageToBits(TPageRasterizer& rasterizer, const TPage& page, std::uint8_t* bits, int width,
                    int height, int stride, const TPageRect& dest);
// Draws the page into a rectangle of a bitmap; bitmaps of fewer than 32 bits a pixel are
// drawn at 32 bits and turned back to their format.
void DrawPage(TPageRasterizer& rasterizer, const TPage& page, TBitmap& bitmap, const TRect& dest);
// The whole page at a resolution, e.g. 96 dots an inch for the screen.
TRasterImage RenderPage(TPageRasterizer& rasterizer, const TPage& page, double dpi);

}  // namespace nv
