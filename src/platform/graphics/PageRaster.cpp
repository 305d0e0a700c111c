/*
 * Replays a page's records onto any TPaintTarget, and through TPageRasterizer onto Cairo contexts.
 * Draw clips to the destination rectangle, stretches page twips over it, wraps the context in a
 * TCairoTarget that points back at the rasterizer, and calls ReplayPage, which hands each record
 * to the TReplay visitor. A metafile picture first asks the target for a kept copy; a TCairoTarget
 * asks the rasterizer, which keeps up to four pixel copies and four recordings and drops the
 * oldest. DrawPageToBits, DrawPage and RenderPage wrap caller memory or a fresh buffer in an RGB24
 * image surface and draw into it.
 */
#include "platform/graphics/PageRaster.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

#include "platform/graphics/Metafile.h"

namespace nv {

namespace {

// A width of zero or less means one device pixel. DeviceToUserDistance turns a 1-pixel x distance
// into user units, so at a matrix of 0.05 pixel per unit w becomes 20. fabs keeps it positive
// under a mirrored matrix. The dash lengths are user units, so dashes scale with the page.
void SetPen(TPaintTarget& target, const TPagePen& pen) {
  double w = pen.Width, dy = 0;
  if (w <= 0) {
    w = 1;
    target.DeviceToUserDistance(w, dy);
    w = std::fabs(w);
  }
  target.SetLineWidth(w);
  static const double kDash[] = {90, 45};
  static const double kDot[] = {15, 30};
  static const double kDashDot[] = {90, 30, 15, 30};
  static const double kDashDotDot[] = {90, 30, 15, 30, 15, 30};
  switch (pen.Style) {
    case psDash:
      target.SetDash(kDash, 2);
      break;
    case psDot:
      target.SetDash(kDot, 2);
      break;
    case psDashDot:
      target.SetDash(kDashDot, 4);
      break;
    case psDashDotDot:
      target.SetDash(kDashDotDot, 6);
      break;
    default:
      target.SetDash(nullptr, 0);
  }
  target.SetColor(pen.Color);
}

// One-pixel rulings fall on pixel centres so they come out sharp at screen resolution.
void HairlinePoint(const TPaintTarget& target, double& x, double& y) {
  target.UserToDevice(x, y);
  // Puts the point at the centre of the pixel it falls in, counting points up to 0.02 below a
  // pixel edge as in the next pixel: device 9.99 becomes 10.5, and 9.97 becomes 9.5.
  x = std::floor(x + 0.02) + 0.5;
  y = std::floor(y + 0.02) + 0.5;
  target.DeviceToUser(x, y);
}

// Visitor over the record variant that holds only references. Every record draws with whatever
// state the target has, except for the Save/Restore pairs it opens itself. A Clip record's Save
// stays open until its EndClip.
struct TReplay {
  const TPage& page;
  TPaintTarget& target;
  TTextPainter& painter;

  void operator()(const TPageText& t) const {
    if (t.Text.empty()) return;
    const TPageFont& font = page.FontOf(t);
    std::string utf8 = TextUtf8(page, t);
    double x = t.Bounds.Left;
    if (t.Alignment != TPageAlignment::Left) {
      // The painter measures in points, and kTwipsPerPoint turns that into twips. Example: a
      // 50-point text (1000 twips) centred in a 3000-twip box starts 1000 twips in. When the text
      // is wider than the box, room is negative and the text starts left of the box.
      double width = painter.Measure(font, utf8).Width * kTwipsPerPoint;
      double room = t.Bounds.Width() - width;
      x += t.Alignment == TPageAlignment::Center ? room / 2 : room;
    }
    target.Save();
    if (t.ClipToBox) {
      target.Rectangle(t.Bounds.Left, t.Bounds.Top, t.Bounds.Width(), t.Bounds.Height());
      target.Clip();
    }
    // Moves the line's top-left corner to the origin and makes one user unit a point, as
    // TTextPainter::Draw requires. Restore undoes this and the clip.
    target.Translate(x, t.Bounds.Top);
    target.Scale(kTwipsPerPoint, kTwipsPerPoint);
    target.SetColor(font.Color);
    target.Text(painter, font, utf8, 0, 0);
    target.Restore();
  }
  void operator()(const TPageLine& l) const {
    if (l.Pen.Style == psClear) return;
    double x1 = l.X1, y1 = l.Y1, x2 = l.X2, y2 = l.Y2;
    // A zero-width pen is a hairline, so both ends are snapped to pixel centres. SetPen comes
    // after the path because it reads the current matrix to size a one-pixel line, and the stroke
    // uses the pen at stroke time.
    if (l.Pen.Width == 0) {
      HairlinePoint(target, x1, y1);
      HairlinePoint(target, x2, y2);
    }
    target.MoveTo(x1, y1);
    target.LineTo(x2, y2);
    SetPen(target, l.Pen);
    target.Stroke();
  }
  void operator()(const TPageShape& s) const {
    const TPageRect& b = s.Bounds;
    auto path = [&] {
      if (s.Kind == TPageRecordKind::Ellipse) {
        // A zero axis is skipped: scaling by zero would leave a matrix that cannot be inverted.
        if (b.Width() == 0 || b.Height() == 0) return;
        // The path is kept in device space, so restoring the matrix keeps the ellipse but strokes
        // it with the unscaled pen rather than one stretched by the radii.
        target.Save();
        target.Translate(b.Left + b.Width() / 2.0, b.Top + b.Height() / 2.0);
        target.Scale(b.Width() / 2.0, b.Height() / 2.0);
        target.UnitCircle();
        target.Restore();
      } else {
        target.Rectangle(b.Left, b.Top, b.Width(), b.Height());
      }
    };
    // Fill consumes the path, so the outline is built again for the stroke.
    if (s.Brush.Style == bsSolid) {
      path();
      target.SetColor(s.Brush.Color);
      target.Fill();
    }
    if (s.Pen.Style != psClear) {
      // Only rectangles get hairline snapping; ellipse outlines are stroked where they fall.
      if (s.Kind == TPageRecordKind::Rectangle && s.Pen.Width == 0) {
        double x1 = b.Left, y1 = b.Top, x2 = b.Right, y2 = b.Bottom;
        HairlinePoint(target, x1, y1);
        HairlinePoint(target, x2, y2);
        target.Rectangle(x1, y1, x2 - x1, y2 - y1);
      } else {
        path();
      }
      SetPen(target, s.Pen);
      target.Stroke();
    }
  }
  void operator()(const TPagePicture& p) const {
    const TPageImage& image = *p.Image;
    const TPageRect& b = p.Bounds;
    if (const TMetafile* emf = image.Metafile()) {
      // KeptPicture draws the picture from a copy the target holds and returns true; otherwise the
      // metafile replays here, fitted into the box.
      if (!target.KeptPicture(p.Image, b)) {
        emf->Play(target, painter, b.Left, b.Top, b.Width(), b.Height());
      }
      return;
    }
    target.Save();
    target.Rectangle(b.Left, b.Top, b.Width(), b.Height());
    target.Clip();
    target.Translate(b.Left, b.Top);
    // One image pixel spans box width / image width user units, so the bitmap stretches over its
    // box, and the clip trims any bleed from the filter.
    target.Scale(double(b.Width()) / image.Width(), double(b.Height()) / image.Height());
    // Bar codes stay sharp when enlarged.
    target.Pixels({image.Pixels().data(), image.Width(), image.Height(), nullptr}, 0, 0, true);
    target.Restore();
  }
  void operator()(const TPageClip& c) const {
    // Each Clip opens a Save that the matching EndClip closes, so nested clips intersect and end
    // in reverse order.
    if (c.Kind == TPageRecordKind::EndClip) {
      target.Restore();
      return;
    }
    target.Save();
    target.Rectangle(c.Bounds.Left, c.Bounds.Top, c.Bounds.Width(), c.Bounds.Height());
    target.Clip();
  }
};

// Pixels beyond the picture's box that its lines may touch.
constexpr int kPictureMargin = 2;
// Larger copies (a sheet-sized picture at printer resolution) are drawn each time instead.
constexpr double kMaxPicturePixels = 8e6;
// Copies of each kind kept at once. The fifth evicts the oldest, and a lookup does not change the
// order.
constexpr std::size_t kMaxPictureCopies = 4;

}  // namespace

// The copies own their surfaces; the images are only weakly referenced, so a copy does not keep
// its picture alive.
TPageRasterizer::~TPageRasterizer() {
  for (TPictureCopy& copy : pictures_) cairo_surface_destroy(copy.Surface);
  for (TPictureCopy& copy : recordings_) cairo_surface_destroy(copy.Surface);
}

// Returns null unless the context draws into an image surface with an axis-aligned, positive
// scale. The key is the image, the scale, the box size in twips and where within a pixel the box's
// device corner falls. Copies that match in all of these look exactly like drawing in place once
// they are shifted by whole pixels.
cairo_surface_t* TPageRasterizer::PictureSurface(cairo_t* cr,
                                                 const std::shared_ptr<const TPageImage>& image,
                                                 const TPageRect& bounds, int& deviceLeft,
                                                 int& deviceTop) {
  if (cairo_surface_get_type(cairo_get_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) return nullptr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return nullptr;
  double x = bounds.Left, y = bounds.Top;
  cairo_user_to_device(cr, &x, &y);
  // A 4000 by 2000 twip box at 0.1 pixel per twip needs 405 by 205 pixels: the box plus a 2-pixel
  // margin on each side and one more pixel for the fraction.
  double pixelsWide = m.xx * bounds.Width() + 2 * kPictureMargin + 1;
  double pixelsHigh = m.yy * bounds.Height() + 2 * kPictureMargin + 1;
  if (pixelsWide * pixelsHigh > kMaxPicturePixels) return nullptr;
  double cornerX = std::floor(x), cornerY = std::floor(y);
  // Example: device corner 123.4 gives corner 123 and fraction 0.4. The copy draws the box corner
  // at 2.4 and is laid at device 121, which puts the corner back at 123.4.
  double fracX = x - cornerX, fracY = y - cornerY;
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  for (TPictureCopy& copy : pictures_) {
    // An image whose last owner is gone locks to null and so matches nothing. Box sizes are
    // integers and compare exactly.
    if (copy.Image.lock() == image && near(copy.Xx, m.xx) && near(copy.Yy, m.yy) &&
        near(copy.FracX, fracX) && near(copy.FracY, fracY) && copy.Width == bounds.Width() &&
        copy.Height == bounds.Height()) {
      deviceLeft = static_cast<int>(cornerX) - kPictureMargin;
      deviceTop = static_cast<int>(cornerY) - kPictureMargin;
      return copy.Surface;
    }
  }
  // Drawn where it would stand, shifted by whole pixels, so rulings snap as they would.
  int width = static_cast<int>(std::ceil(pixelsWide)),
      height = static_cast<int>(std::ceil(pixelsHigh));
  // ARGB32 starts fully transparent, so only what the metafile draws covers the page.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* off = cairo_create(surface);
  cairo_matrix_t shifted = m;
  shifted.x0 += kPictureMargin - cornerX;
  shifted.y0 += kPictureMargin - cornerY;
  cairo_set_matrix(off, &shifted);
  // The page context strokes with the cap that Draw set, and the copy must stroke the same way.
  cairo_set_line_cap(off, cairo_get_line_cap(cr));
  image->Metafile()->Play(off, painter_, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  cairo_destroy(off);
  // Flushed so that Cairo sees the finished pixels when the surface is used as a source.
  cairo_surface_flush(surface);
  if (pictures_.size() == kMaxPictureCopies) {
    cairo_surface_destroy(pictures_.front().Surface);
    pictures_.erase(pictures_.begin());
  }
  pictures_.push_back({image, m.xx, m.yy, fracX, fracY, bounds.Width(), bounds.Height(), surface});
  deviceLeft = static_cast<int>(cornerX) - kPictureMargin;
  deviceTop = static_cast<int>(cornerY) - kPictureMargin;
  return surface;
}

// Vector targets only. No fraction is kept in the key because a vector copy is placed at any
// offset without resampling.
cairo_surface_t* TPageRasterizer::PictureRecording(cairo_t* cr,
                                                   const std::shared_ptr<const TPageImage>& image,
                                                   const TPageRect& bounds) {
  cairo_surface_type_t target = cairo_surface_get_type(cairo_get_target(cr));
  if (target != CAIRO_SURFACE_TYPE_PDF && target != CAIRO_SURFACE_TYPE_PS) return nullptr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return nullptr;
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  for (TPictureCopy& copy : recordings_) {
    if (copy.Image.lock() == image && near(copy.Xx, m.xx) && near(copy.Yy, m.yy) &&
        copy.Width == bounds.Width() && copy.Height == bounds.Height()) {
      return copy.Surface;
    }
  }
  // Recorded in the target's units with the box's corner at the origin, so the one recording
  // serves every page: the document holds the picture once and each page refers to it.
  cairo_rectangle_t extents{-kPictureMargin, -kPictureMargin,
                            m.xx * bounds.Width() + 2 * kPictureMargin,
                            m.yy * bounds.Height() + 2 * kPictureMargin};
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cairo_t* rec = cairo_create(surface);
  // Scale first, then translate in twips, so the box corner lands at the device origin and the
  // recording is in the target's device units.
  cairo_scale(rec, m.xx, m.yy);
  cairo_translate(rec, -bounds.Left, -bounds.Top);
  cairo_set_line_cap(rec, cairo_get_line_cap(cr));
  image->Metafile()->Play(rec, painter_, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  cairo_destroy(rec);
  if (recordings_.size() == kMaxPictureCopies) {
    cairo_surface_destroy(recordings_.front().Surface);
    recordings_.erase(recordings_.begin());
  }
  recordings_.push_back({image, m.xx, m.yy, 0, 0, bounds.Width(), bounds.Height(), surface});
  return surface;
}

// The page is stretched on each axis on its own, so a rectangle of another shape distorts it.
// Square caps are set for every stroke of the page, and Save/Restore leaves the caller's context
// unchanged.
void TPageRasterizer::Draw(const TPage& page, cairo_t* cr, double x, double y, double width,
                           double height, bool paper) {
  cairo_save(cr);
  if (paper) {
    cairo_rectangle(cr, x, y, width, height);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  }
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, width / page.Width(), height / page.Height());
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  TCairoTarget target(cr, this);
  ReplayPage(page, target, painter_);
  cairo_restore(cr);
}

void ReplayPage(const TPage& page, TPaintTarget& target, TTextPainter& painter) {
  TReplay replay{page, target, painter};
  // Counts the Clip records whose Save is still open; those left open when the records end are
  // restored after the loop, so the target's state stack comes back balanced.
  int depth = 0;
  for (const auto& record : page.Records()) {
    TPageRecordKind kind = HeaderOf(record).Kind;
    if (kind == TPageRecordKind::Clip) ++depth;
    if (kind == TPageRecordKind::EndClip && depth-- == 0) continue;
    std::visit(replay, record);
  }
  while (depth-- > 0) target.Restore();
}

// No bounds check: x and y must lie within the image. The four bytes are read in native order,
// which on a little-endian machine turns blue, green, red, unused into 0x00RRGGBB once the top
// byte is masked off.
std::uint32_t TRasterImage::Pixel(int x, int y) const {
  std::uint32_t v;
  std::memcpy(&v, Bits.data() + static_cast<std::size_t>(y) * Stride + x * 4, 4);
  return v & 0xFFFFFF;
}

void TRasterImage::SavePng(const std::string& path) const {
  // The surface only wraps Bits; it is destroyed before any error is thrown.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(Bits.data()), CAIRO_FORMAT_RGB24, Width, Height, Stride);
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw EFOpenError("page picture: cannot write \"" + path +
                      "\": " + cairo_status_to_string(status));
  }
}

void DrawPageToBits(TPageRasterizer& rasterizer, const TPage& page, std::uint8_t* bits, int width,
                    int height, int stride, const TPageRect& dest) {
  // Cairo needs at least this many bytes per row: 100 pixels need 400.
  if (stride < cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)) {
    throw EPageError("page picture: a stride of " + std::to_string(stride) + " bytes is too " +
                     "short for " + std::to_string(width) + " pixels of 32 bits");
  }
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_RGB24, width, height, stride);
  cairo_t* cr = cairo_create(surface);
  // Draw fills dest white and clips to it, so pixels outside dest stay as they were.
  rasterizer.Draw(page, cr, dest.Left, dest.Top, dest.Width(), dest.Height());
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

void DrawPage(TPageRasterizer& rasterizer, const TPage& page, TBitmap& bitmap, const TRect& dest) {
  if (bitmap.Empty()) return;
  TPixelFormat format = bitmap.PixelFormat();
  // pfDevice is treated as 32 bits a pixel and drawn in place.
  bool wide = format == pf32bit || format == pfDevice;
  if (!wide) bitmap.SetPixelFormat(pf32bit);
  DrawPageToBits(rasterizer, page, bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(),
                 {dest.Left, dest.Top, dest.Right, dest.Bottom});
  if (!wide) bitmap.SetPixelFormat(format);
}

TRasterImage RenderPage(TPageRasterizer& rasterizer, const TPage& page, double dpi) {
  TRasterImage image;
  // Rounded pixels from twips: an 11906-twip-wide page at 96 dpi is 11906 × 96 / 1440 = 793.7, so
  // 794 pixels.
  image.Width = static_cast<int>(std::lround(page.Width() * dpi / kTwipsPerInch));
  image.Height = static_cast<int>(std::lround(page.Height() * dpi / kTwipsPerInch));
  image.Stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.Width);
  image.Bits.assign(static_cast<std::size_t>(image.Stride) * image.Height, 0);
  DrawPageToBits(rasterizer, page, image.Bits.data(), image.Width, image.Height, image.Stride,
                 {0, 0, image.Width, image.Height});
  return image;
}

}  // namespace nv
