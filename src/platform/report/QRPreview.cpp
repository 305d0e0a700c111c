/*
 * Shows one sheet of the attached printer object. The listener registered in SetQRPrinter keeps
 * pageNumber_ in step with generations. The zoom sets the sheet's pixel size as twips / 15 × zoom
 * / 100. PictureContent builds the client area from the work space, a shadow and the page rendered
 * at 96 × zoom / 100 dots an inch. The scroll position is clamped against that size each time the
 * picture is drawn.
 */
#include "platform/report/QRPreview.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Page.h"

namespace nv {

namespace {
// The room a vertical scroll bar takes beside a sheet taller than the control.
constexpr int kScrollBarWidth = 16;
// The shadow to the right of and below the sheet, and the work space around it.
constexpr int kShadow = 3;
constexpr std::uint32_t kWorkSpace = 0xFF808080;
constexpr std::uint32_t kShadowColor = 0xFF404040;
}  // namespace

NV_PUBLISH(TQRPreview) {
  b.Prop("Zoom", &TQRPreview::Zoom, &TQRPreview::SetZoom).Default(100);
  b.Prop("OnPageAvailable", &TQRPreview::OnPageAvailable, &TQRPreview::OnPageAvailable);
}

TQRPreview::TQRPreview(TComponent* owner) : TWinControl(owner) {
  width_ = 320;
  height_ = 240;
}

TQRPreview::~TQRPreview() {
  SetQRPrinter(nullptr);
}

void TQRPreview::SetQRPrinter(TQRPrinter* printer) {
  if (printer == printer_) return;
  if (printer_) printer_->RemovePageListener(listener_);
  printer_ = printer;
  // Registers as a listener that keeps pages, so the printer's KeepsPages is true and a report
  // print keeps its sheets instead of streaming them. Listener ids start at 1, so 0 stands for no
  // listener.
  listener_ = printer ? printer->AddPageListener([this](int page) { PageArrived(page); }, true) : 0;
  SetPageNumber(1);
}

void TQRPreview::PageArrived(int pageNumber) {
  if (pageNumber == 0) {  // a new generation: the old sheets are gone
    pageNumber_ = 0;
    return;
  }
  // The first sheet of a generation becomes the page shown; later sheets leave the page number
  // alone.
  if (pageNumber_ == 0) pageNumber_ = 1;
  OnPageAvailable(this, pageNumber);
}

void TQRPreview::SetPageNumber(int page) {
  int count = PageCount();
  pageNumber_ = count == 0 ? 0 : std::clamp(page, 1, count);
}

void TQRPreview::SetZoom(int percent) {
  zoom_ = std::clamp(percent, 1, 1000);
}

int TQRPreview::SheetWidthTwips() const {
  return pageNumber_ ? printer_->Page(pageNumber_).Width() : 0;
}

int TQRPreview::SheetHeightTwips() const {
  return pageNumber_ ? printer_->Page(pageNumber_).Height() : 0;
}

// A sheet at zoom 100 is its size at 96 dots an inch: twips / 15 pixels.
void TQRPreview::ZoomToFit(int viewportWidth, int viewportHeight) {
  if (!pageNumber_) return;
  // Example: a sheet 12240 twips wide in a 600-pixel viewport gives 600 × 1500 / 12240 = 73.5,
  // floored to 73 so the sheet does not exceed the viewport.
  double byWidth = viewportWidth * 1500.0 / SheetWidthTwips();
  double byHeight = viewportHeight * 1500.0 / SheetHeightTwips();
  SetZoom(static_cast<int>(std::floor(std::min(byWidth, byHeight))));
}

void TQRPreview::ZoomToWidth(int viewportWidth) {
  if (!pageNumber_) return;
  SetZoom(static_cast<int>(std::floor(viewportWidth * 1500.0 / SheetWidthTwips())));
}

void TQRPreview::ZoomToFit() {
  ZoomToFit(ClientWidth() - 2 * kMargin, ClientHeight() - 2 * kMargin);
}

void TQRPreview::ZoomToWidth() {
  // The width fit keeps kScrollBarWidth free beside the sheet; the whole-sheet fit does not.
  ZoomToWidth(ClientWidth() - 2 * kMargin - kScrollBarWidth);
}

int TQRPreview::ContentWidth() const {
  // Rounded to whole pixels, then kMargin is added on both sides; with no page this gives just the
  // margins.
  return static_cast<int>(std::lround(SheetWidthTwips() / 15.0 * zoom_ / 100.0)) + 2 * kMargin;
}

int TQRPreview::ContentHeight() const {
  return static_cast<int>(std::lround(SheetHeightTwips() / 15.0 * zoom_ / 100.0)) + 2 * kMargin;
}

void TQRPreview::ScrollTo(int x, int y) {
  scrollX_ = std::clamp(x, 0, std::max(0, ContentWidth() - ClientWidth()));
  scrollY_ = std::clamp(y, 0, std::max(0, ContentHeight() - ClientHeight()));
}

TRawImage TQRPreview::PictureContent() {
  TRawImage out;
  out.Width = std::max(0, ClientWidth());
  out.Height = std::max(0, ClientHeight());
  out.Argb.assign(static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height),
                  kWorkSpace);
  TRasterImage page = CurrentPageImage();
  if (page.Width == 0) return out;
  // Re-clamps the stored position, as the zoom or the client size may have changed since it was
  // set.
  ScrollTo(scrollX_, scrollY_);
  // A sheet narrower than the control stands in its middle, as on the desktop.
  int left =
      page.Width + 2 * kMargin < out.Width ? (out.Width - page.Width) / 2 : kMargin - scrollX_;
  int top = kMargin - scrollY_;
  // Drops pixels outside the client area, so the parts of the sheet that are scrolled off or lie
  // beyond the edges are clipped.
  auto put = [&](int x, int y, std::uint32_t argb) {
    if (x >= 0 && y >= 0 && x < out.Width && y < out.Height)
      out.Argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.Width) +
               static_cast<std::size_t>(x)] = argb;
  };
  // The shadow is drawn first, offset by kShadow; the sheet drawn over it leaves a kShadow-wide
  // strip visible to the right and below.
  for (int y = kShadow; y < page.Height + kShadow; ++y)
    for (int x = kShadow; x < page.Width + kShadow; ++x) put(left + x, top + y, kShadowColor);
  for (int y = 0; y < page.Height; ++y)
    for (int x = 0; x < page.Width; ++x) put(left + x, top + y, 0xFF000000 | page.Pixel(x, y));
  return out;
}

TRasterImage TQRPreview::CurrentPageImage() {
  if (!pageNumber_) return {};
  return printer_->RenderPage(pageNumber_, 96.0 * zoom_ / 100.0);
}

void TQRPreview::SaveCurrentPage(const std::string& pngPath) {
  if (!pageNumber_) throw EQuickReportError("The preview shows no page to save");
  CurrentPageImage().SavePng(pngPath);
}

}  // namespace nv
