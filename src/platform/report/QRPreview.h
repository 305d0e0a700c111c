#pragma once
// The preview control: shows one rendered sheet of an attached printer object at a zoom.
// It follows the printer while pages arrive (OnPageAvailable), keeps the page number within
// the pages there are, fits the zoom to a viewport (its own client area unless told), keeps
// its scroll position over a sheet larger than itself, and draws the current page for a
// front-end, a form picture or a PNG file.
#include <string>

#include "platform/graphics/PageRaster.h"
#include "platform/report/QRPrinter.h"
#include "platform/rtti/Classes.h"
#include "platform/rtti/TypInfo.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormPicture.h"

namespace nv {

class TQRPreview;
NV_EVENT_TYPE(TQRPageAvailableEvent, TQRPreview* /*Sender*/, int /*PageNum*/);

class TQRPreview : public TWinControl, public IPictureContent {
  NV_CLASS(TQRPreview, TWinControl)
 public:
  explicit TQRPreview(TComponent* owner);
  ~TQRPreview() override;

  // The printer whose pages are shown; the control does not own it.
  TQRPrinter* QRPrinter() const { return printer_; }
  void SetQRPrinter(TQRPrinter* printer);
  int PageCount() const { return printer_ ? printer_->PageCount() : 0; }

  // 1 to PageCount (0 while there are no pages); values outside are pulled in.
  int PageNumber() const { return pageNumber_; }
  void SetPageNumber(int page);
  // Percent: 100 shows a sheet at 96 dots an inch.
  int Zoom() const { return zoom_; }
  void SetZoom(int percent);
  // The largest zoom at which the whole sheet / the sheet's width fits the viewport (pixels).
  void ZoomToFit(int viewportWidth, int viewportHeight);
  void ZoomToWidth(int viewportWidth);
  // The same for the control's client area less the room its scroll bars and the margin
  // around the sheet take.
  void ZoomToFit();
  void ZoomToWidth();

  // Scroll bar positions in pixels: the part of the sheet (with its margin) at the control's
  // top-left corner; kept within what there is to scroll.
  int HorzScrollPos() const { return scrollX_; }
  int VertScrollPos() const { return scrollY_; }
  void ScrollTo(int x, int y);
  // Pixels between the sheet and the control's edges.
  static constexpr int kMargin = 10;

  // Raised for each sheet that becomes available while the printer generates.
  TQRPageAvailableEvent OnPageAvailable;

  // The current page at the zoom; an empty picture when there is none.
  TRasterImage CurrentPageImage();
  void SaveCurrentPage(const std::string& pngPath);
  // The control's client area as it shows: the sheet on the work-space colour, scrolled.
  TRawImage PictureContent() override;

 private:
  void PageArrived(int pageNumber);
  int SheetWidthTwips() const;
  int SheetHeightTwips() const;
  // The sheet with its margins at the zoom, pixels.
  int ContentWidth() const;
  int ContentHeight() const;

  TQRPrinter* printer_ = nullptr;
  int listener_ = 0;
  int pageNumber_ = 0;
  int zoom_ = 100;
  int scrollX_ = 0;
  int scrollY_ = 0;
};

}  // namespace nv
