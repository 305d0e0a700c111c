/*
 * Keeps a report's sheets on a TQRCanvas and serves them by 1-based number for drawing, rendering
 * and printing. Generation calls BeginGeneration, then SheetDone for each finished sheet, then
 * EndGeneration. SheetDone tells the listeners and, when a sheet consumer is set, hands the sheet
 * over and drops its drawing. Measuring for handlers goes through a canvas fixed at 600 dots an
 * inch.
 */
#include "platform/report/QRPrinter.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Page.h"
#include "platform/report/QRSetup.h"

namespace nv {

int TQRPrinterCanvas::TextHeight(std::string_view) const {
  // Converts points to printer pixels regardless of the text: 9 pt at 600 dpi gives 9 × 600 / 72 =
  // 75.
  return static_cast<int>(std::lround(font_.Size() * dpi_ / 72.0));
}

int TQRPrinterCanvas::TextWidth(std::string_view ansiText) const {
  TQRFontSpec face;
  face.Name = font_.Name();
  face.Size = font_.Size();
  face.Charset = font_.Charset();
  // The canvas width is scaled by dpi / 1440, from twips to printer pixels.
  return static_cast<int>(std::lround(TQRCanvas::TextWidth(face, ansiText) * dpi_ / 1440.0));
}

std::vector<std::string> QRPrinterNames() {
  std::vector<std::string> names;
  // Kept in PrinterList order, so an index into this list is a PrinterIndex.
  for (const TPrinterInfo& printer : PrinterList()) names.push_back(printer.Name);
  return names;
}

TQRPrinter::TQRPrinter() : canvas_(600) {
  canvas_.Font()->SetName("Arial");
  canvas_.Font()->SetSize(9);
}

TQRPrinter::~TQRPrinter() = default;

const TPage& TQRPrinter::Page(int pageNumber) const {
  if (pageNumber < 1 || pageNumber > PageCount())
    throw EQuickReportError("Page " + std::to_string(pageNumber) + " is not rendered; pages 1 to " +
                            std::to_string(PageCount()) + " are");
  return pages_.Page(pageNumber - 1);
}

void TQRPrinter::DrawPage(int pageNumber, TBitmap& bitmap, const TRect& dest) {
  nv::DrawPage(rasterizer_, Page(pageNumber), bitmap, dest);
}

TRasterImage TQRPrinter::RenderPage(int pageNumber, double dpi) {
  return nv::RenderPage(rasterizer_, Page(pageNumber), dpi);
}

int TQRPrinter::AddPageListener(std::function<void(int)> listener, bool keepsPages) {
  listeners_.push_back({nextListener_, std::move(listener), keepsPages});
  return nextListener_++;
}

void TQRPrinter::RemovePageListener(int id) {
  // An unknown id removes nothing.
  std::erase_if(listeners_, [id](const TListener& l) { return l.Id == id; });
}

bool TQRPrinter::KeepsPages() const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [](const TListener& l) { return l.KeepsPages; });
}

TPrintJob TQRPrinter::JobFor(const std::string& title, const TPrintJob* job) const {
  TPrintJob settings = job ? *job : TPrintJob{};
  settings.Title = title;
  // Fewer than one copy is raised to 1; the title always replaces the job's own.
  settings.Copies = std::max(1, Copies);
  return settings;
}

TPrintResult TQRPrinter::Print(const std::string& title, const TPrintJob* job) {
  std::vector<const TPage*> pages;
  for (int i = 1; i <= PageCount(); ++i) pages.push_back(&Page(i));
  return PrintPages(PrinterIndex, pages, JobFor(title, job));
}

void TQRPrinter::BeginGeneration() {
  pages_.Clear();
  voucherPages_ = 0;
  cancelled_ = false;
  cancelRequested_ = false;
  status_ = mpBusy;
  // Iterates over a copy of the list, so a listener may add or remove listeners while it is being
  // called.
  for (const TListener& l : std::vector(listeners_)) l.Call(0);
}

void TQRPrinter::SheetDone(int pageNumber) {
  for (const TListener& l : std::vector(listeners_)) l.Call(pageNumber);
  if (consumer_) {
    consumer_(pageNumber);
    // Listeners see the sheet before the consumer takes it and its drawing is dropped.
    pages_.DropPage(pageNumber - 1);
  }
}

void TQRPrinter::EndGeneration(bool cancelled) {
  cancelled_ = cancelled;
  status_ = mpFinished;
}

}  // namespace nv
