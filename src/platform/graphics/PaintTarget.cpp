/*
 * Gives every paint target its matrix helpers on top of Matrix and SetMatrix alone, and implements
 * the target over a Cairo context by forwarding each call. The cairo_matrix_translate and
 * cairo_matrix_scale calls apply their step in user space before the existing matrix, as
 * cairo_translate and cairo_scale do. The conversions invert the matrix on each call. If the
 * matrix cannot be inverted, DeviceToUser and DeviceToUserDistance leave the values as they were.
 */
#include "platform/graphics/PaintTarget.h"

#include <cmath>

#include "platform/graphics/PageFonts.h"
#include "platform/graphics/PageRaster.h"

namespace nv {

void TPaintTarget::Translate(double x, double y) {
  cairo_matrix_t m = Matrix();
  cairo_matrix_translate(&m, x, y);
  SetMatrix(m);
}

void TPaintTarget::Scale(double sx, double sy) {
  cairo_matrix_t m = Matrix();
  cairo_matrix_scale(&m, sx, sy);
  SetMatrix(m);
}

void TPaintTarget::IdentityMatrix() {
  cairo_matrix_t m;
  cairo_matrix_init_identity(&m);
  SetMatrix(m);
}

void TPaintTarget::UserToDevice(double& x, double& y) const {
  cairo_matrix_t m = Matrix();
  cairo_matrix_transform_point(&m, &x, &y);
}

void TPaintTarget::DeviceToUser(double& x, double& y) const {
  cairo_matrix_t m = Matrix();
  if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) cairo_matrix_transform_point(&m, &x, &y);
}

void TPaintTarget::UserToDeviceDistance(double& dx, double& dy) const {
  cairo_matrix_t m = Matrix();
  cairo_matrix_transform_distance(&m, &dx, &dy);
}

void TPaintTarget::DeviceToUserDistance(double& dx, double& dy) const {
  cairo_matrix_t m = Matrix();
  if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS)
    cairo_matrix_transform_distance(&m, &dx, &dy);
}

cairo_matrix_t TCairoTarget::Matrix() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  return m;
}

void TCairoTarget::UnitCircle() {
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
}

// The low byte is red, the next green and the third blue, so 0x0000FF paints red.
void TCairoTarget::SetColor(TPageColor c) {
  cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       ((c >> 16) & 0xFF) / 255.0);
}

void TCairoTarget::Fill(bool preserve) {
  if (preserve) {
    cairo_fill_preserve(cr_);
  } else {
    cairo_fill(cr_);
  }
}

void TCairoTarget::Text(TTextPainter& painter, const TPageFont& font, std::string_view utf8,
                        double x, double y) {
  painter.Draw(cr_, font, utf8, x, y);
}

void TCairoTarget::Pixels(const TPaintPixels& pixels, double x, double y, bool sharp) {
  cairo_surface_t* surface = pixels.Kept;
  // Without a kept surface, the pixels are wrapped for this call only, with rows 4 × Width bytes
  // apart, and released after painting.
  if (!surface) {
    surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.Pixels)),
        CAIRO_FORMAT_RGB24, pixels.Width, pixels.Height, pixels.Width * 4);
  }
  cairo_set_source_surface(cr_, surface, x, y);
  cairo_pattern_set_filter(cairo_get_source(cr_), sharp ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr_);
  if (!pixels.Kept) cairo_surface_destroy(surface);
}

// A pixel copy is laid on at whole device pixels, while a recording is laid on at the device point
// of the box corner. Both copies are in device units, so the identity matrix is used while
// painting.
bool TCairoTarget::KeptPicture(const std::shared_ptr<const TPageImage>& image,
                               const TPageRect& bounds) {
  if (!rasterizer_) return false;
  int left = 0, top = 0;
  double x = bounds.Left, y = bounds.Top;
  cairo_surface_t* copy = rasterizer_->PictureSurface(cr_, image, bounds, left, top);
  if (copy) {
    x = left;
    y = top;
  } else {
    copy = rasterizer_->PictureRecording(cr_, image, bounds);
    if (!copy) return false;
    cairo_user_to_device(cr_, &x, &y);
  }
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_source_surface(cr_, copy, x, y);
  cairo_paint(cr_);
  cairo_restore(cr_);
  return true;
}

}  // namespace nv
