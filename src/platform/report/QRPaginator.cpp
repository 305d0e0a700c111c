/*
 * Turns band heights into boxes on pages. Reset takes the paper, StartPage opens each page or half
 * sheet with its detail area, and Take hands out boxes by moving cursor_ down that area. Every
 * column starts at columnsTop_, and NextColumn returns the cursor there while columnsBottom_ keeps
 * the lowest point reached. Breaks are only reported through the callback; the caller's StartPage
 * or NextColumn then moves the cursor.
 */
#include "platform/report/QRPaginator.h"

#include <algorithm>

namespace nv {

void TQRPaginator::Reset(const TQRPaperLayout& paper) {
  *this = TQRPaginator{};
  paper_ = paper;
}

bool TQRPaginator::StartPage(int footerHeight) {
  ++page_;
  column_ = 0;
  int pageHeight = paper_.HalfSheets ? paper_.SheetHeight / 2 : paper_.SheetHeight;
  // In half-sheet style even pages are lower halves. Example: sheet 16000 twips, margins 720,
  // footers 300; page 2 has sheetTop 8000, top 8720 and bottom 8000 + 8000 - 720 - 300 = 14980.
  bool lower = paper_.HalfSheets && page_ % 2 == 0;
  int sheetTop = lower ? pageHeight : 0;
  top_ = sheetTop + paper_.TopMargin;
  cursor_ = top_;
  bottom_ = sheetTop + pageHeight - paper_.BottomMargin - footerHeight;
  footerCursor_ = bottom_;
  columnsTop_ = columnsBottom_ = cursor_;
  return !lower;
}

void TQRPaginator::StartColumns() {
  columnsTop_ = columnsBottom_ = cursor_;
}

void TQRPaginator::NextColumn() {
  columnsBottom_ = std::max(columnsBottom_, cursor_);
  ++column_;
  cursor_ = columnsTop_;
}

int TQRPaginator::ColumnWidth() const {
  int columns = std::max(1, paper_.Columns);
  int width = paper_.SheetWidth - paper_.LeftMargin - paper_.RightMargin;
  // Example: 10000 twips across, 3 columns, 500 between: (10000 - 1000) / 3 = 3000 each, and
  // column 2 starts 2 × 3500 in from the left margin.
  return std::max(0, (width - (columns - 1) * paper_.ColumnSpace) / columns);
}

TQRPlacement TQRPaginator::Take(bool inColumns, int height) {
  int left = paper_.LeftMargin;
  int width = paper_.SheetWidth - paper_.LeftMargin - paper_.RightMargin;
  if (inColumns) {
    width = ColumnWidth();
    left += column_ * (width + paper_.ColumnSpace);
  }
  int top = cursor_;
  cursor_ += height;
  return {page_, inColumns ? column_ : 0, paper_.HalfSheets && page_ % 2 == 0,
          TQRBox{left, top, left + width, top + height}};
}

std::optional<TQRBreak> TQRPaginator::BreakFor(TQRBandFlow flow, int height) const {
  if (!flow.MayBreak || Fits(height) || Fresh()) return std::nullopt;
  if (flow.InColumns && column_ + 1 < paper_.Columns && cursor_ > columnsTop_)
    return TQRBreak::Column;
  return TQRBreak::Page;
}

TQRPlacement TQRPaginator::Place(TQRBandFlow flow, int designHeight, const TMeasure& measure,
                                 const TBreakTo& breakTo) {
  // A page-wide band after columns goes below the longest of them.
  if (!flow.InColumns && column_ > 0) cursor_ = std::max(cursor_, columnsBottom_);
  auto moved = BreakFor(flow, std::max(0, designHeight));
  if (moved) breakTo(*moved);
  int height = measure();
  // A band that has already moved is not tested again at its measured height: it is placed and cut
  // rather than breaking twice.
  if (!moved)
    if (auto late = BreakFor(flow, height)) breakTo(*late);
  return Take(flow.InColumns, height);
}

TQRPlacement TQRPaginator::PlaceFooter(int height) {
  int cursor = cursor_;
  cursor_ = footerCursor_;
  TQRPlacement placed = Take(false, height);
  footerCursor_ = cursor_;
  cursor_ = cursor;
  return placed;
}

TQRRow TQRPaginator::PlaceRow(int designHeight, bool pageHasRows, const TDecide& decide,
                              TQRPlacement& placed) {
  if (pageHasRows && !Fits(std::max(0, designHeight))) return TQRRow::NoRoom;
  // With rows already placed, a row without room for its design height gets NoRoom before its
  // before-print runs; on a page without rows it is tried whatever its height.
  std::optional<int> height = decide();
  if (!height) return pageHasRows ? TQRRow::Refused : TQRRow::PassedOver;
  placed = Take(false, *height);
  return TQRRow::Placed;
}

bool TQRPaginator::SheetDone(bool lastPage) const {
  return !paper_.HalfSheets || page_ % 2 == 0 || lastPage;
}

}  // namespace nv
