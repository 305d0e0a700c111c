#pragma once
// What page and metafile replays draw on: the few drawing operations they use, in the manner
// of a Cairo context (a current matrix from user space to the device, a path built in user
// space, painting with the state at the time it paints). Cairo contexts (screen, pictures,
// the reference PDF) and our own PDF pages implement it, so one replay serves every output.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/graphics/Page.h"

namespace nv {

class TTextPainter;
class TPageRasterizer;

// Pixels 0x00RRGGBB, rows top-down. Kept is a Cairo surface over the same pixels made once by
// their owner (a metafile's bitmap), or null.
struct TPaintPixels {
  const std::uint32_t* Pixels = nullptr;
  int Width = 0;
  int Height = 0;
  cairo_surface_t* Kept = nullptr;
};

class TPaintTarget {
 public:
  virtual ~TPaintTarget() = default;

  virtual void Save() = 0;
  virtual void Restore() = 0;

  virtual cairo_matrix_t Matrix() const = 0;
  virtual void SetMatrix(const cairo_matrix_t& matrix) = 0;
  void Translate(double x, double y);
  void Scale(double sx, double sy);
  void IdentityMatrix();
  void UserToDevice(double& x, double& y) const;
  void DeviceToUser(double& x, double& y) const;
  void UserToDeviceDistance(double& dx, double& dy) const;
  void DeviceToUserDistance(double& dx, double& dy) const;

  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void ClosePath() = 0;
  virtual void Rectangle(double x, double y, double width, double height) = 0;
  // The unit circle around the origin of user space, as a closed path.
  virtual void UnitCircle() = 0;
  virtual void NewPath() = 0;

  virtual void SetColor(TPageColor color) = 0;
  virtual void SetLineWidth(double width) = 0;  // user space
  virtual void SetDash(const double* dashes, int count) = 0;
  virtual cairo_line_cap_t LineCap() const = 0;
  virtual void SetLineCap(cairo_line_cap_t cap) = 0;

  virtual void Stroke() = 0;
  virtual void Fill(bool preserve = false) = 0;
  virtual void Clip() = 0;

  // One line of text with the top-left corner of its line at (x, y); user space in points.
  virtual void Text(TTextPainter& painter, const TPageFont& font, std::string_view utf8, double x,
                    double y) = 0;
  // Pixels with their top-left corner at (x, y) of user space, a pixel a unit, within the
  // clip. Sharp keeps enlarged pixels square.
  virtual void Pixels(const TPaintPixels& pixels, double x, double y, bool sharp) = 0;
  // A metafile picture laid on from a copy the target keeps, so it is drawn once for many
  // pages; false when the target wants it replayed here.
  virtual bool KeptPicture(const std::shared_ptr<const TPageImage>& image,
                           const TPageRect& bounds) = 0;
};

// A Cairo context as a target. With a rasterizer, metafile pictures are laid on from the
// copies it keeps (pixels on raster targets, recordings on vector ones).
class TCairoTarget final : public TPaintTarget {
 public:
  explicit TCairoTarget(cairo_t* cr, TPageRasterizer* rasterizer = nullptr)
      : cr_(cr), rasterizer_(rasterizer) {}

  void Save() override { cairo_save(cr_); }
  void Restore() override { cairo_restore(cr_); }
  cairo_matrix_t Matrix() const override;
  void SetMatrix(const cairo_matrix_t& matrix) override { cairo_set_matrix(cr_, &matrix); }
  void MoveTo(double x, double y) override { cairo_move_to(cr_, x, y); }
  void LineTo(double x, double y) override { cairo_line_to(cr_, x, y); }
  void ClosePath() override { cairo_close_path(cr_); }
  void Rectangle(double x, double y, double width, double height) override {
    cairo_rectangle(cr_, x, y, width, height);
  }
  void UnitCircle() override;
  void NewPath() override { cairo_new_path(cr_); }
  void SetColor(TPageColor color) override;
  void SetLineWidth(double width) override { cairo_set_line_width(cr_, width); }
  void SetDash(const double* dashes, int count) override { cairo_set_dash(cr_, dashes, count, 0); }
  cairo_line_cap_t LineCap() const override { return cairo_get_line_cap(cr_); }
  void SetLineCap(cairo_line_cap_t cap) override { cairo_set_line_cap(cr_, cap); }
  void Stroke() override { cairo_stroke(cr_); }
  void Fill(bool preserve) override;
  void Clip() override { cairo_clip(cr_); }
  void Text(TTextPainter& painter, const TPageFont& font, std::string_view utf8, double x,
            double y) override;
  void Pixels(const TPaintPixels& pixels, double x, double y, bool sharp) override;
  bool KeptPicture(const std::shared_ptr<const TPageImage>& image,
                   const TPageRect& bounds) override;

 private:
  cairo_t* cr_;
  TPageRasterizer* rasterizer_;
};

}  // namespace nv
