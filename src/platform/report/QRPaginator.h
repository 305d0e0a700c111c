#pragma once
// Where bands go: the pages, half sheets and columns of a generation and where each band
// lands on them, worked out from heights alone. The paginator knows no components, canvas or
// fonts: the report gives it each band's flow and heights (measuring through a callback) and
// paints at the placements it returns, so page breaks can be checked without drawing.
#include <functional>
#include <optional>

#include "platform/report/QRCanvas.h"

namespace nv {

// The paper in twips.
struct TQRPaperLayout {
  int SheetWidth = 0;
  int SheetHeight = 0;
  int LeftMargin = 0;
  int RightMargin = 0;
  int TopMargin = 0;
  int BottomMargin = 0;
  int Columns = 1;
  int ColumnSpace = 0;
  // Two pages on one sheet, upper then lower, each with the margins.
  bool HalfSheets = false;
};

// How a band takes part in the flow.
struct TQRBandFlow {
  bool InColumns = false;  // a column wide, filling the columns top to bottom
  bool MayBreak = true;    // may start a new column or page when it does not fit
};

struct TQRPlacement {
  int Page = 0;    // from 1: the page (half sheet in half-sheet style)
  int Column = 0;  // from 0; 0 for a band that spans the page
  bool LowerHalf = false;
  TQRBox Box;  // twips on the sheet
};

enum class TQRBreak { Column, Page };

// What became of a detail row of a voucher page.
enum class TQRRow {
  Placed,
  NoRoom,      // the page is full: the row heads the next page
  Refused,     // refused after rows were placed: it heads the next page
  PassedOver,  // refused on a page without rows, it would be refused on every page
};

class TQRPaginator {
 public:
  // Makes room for a band (a new column or page) before it is placed. The report closes the
  // page (footers) and starts the next through StartPage or NextColumn, printing headers.
  using TBreakTo = std::function<void(TQRBreak)>;
  // The band's height in twips once its texts are fixed.
  using TMeasure = std::function<int()>;
  // Runs the row's before-print: its height in twips, or nothing when it is refused.
  using TDecide = std::function<std::optional<int>()>;

  void Reset(const TQRPaperLayout& paper);
  const TQRPaperLayout& Paper() const { return paper_; }

  // Starts the next page with its footers' height kept free at its bottom; true when it
  // begins a new sheet.
  bool StartPage(int footerHeight);
  // The columns begin at the cursor (below the headers and title).
  void StartColumns();
  void NextColumn();

  // Room for the design height first, so that the texts are fixed on the page and in the
  // column they print in; a band that stretches beyond the room left moves on after that.
  // A band that does not fit on a page with nothing on it yet is placed and cut rather than
  // breaking for ever.
  TQRPlacement Place(TQRBandFlow flow, int designHeight, const TMeasure& measure,
                     const TBreakTo& breakTo);
  // The next page footer, below the detail area.
  TQRPlacement PlaceFooter(int height);
  // A voucher page's detail row: with rows on the page it must fit its design height.
  TQRRow PlaceRow(int designHeight, bool pageHasRows, const TDecide& decide, TQRPlacement& placed);

  // Whether the sheet is complete when the current page ends.
  bool SheetDone(bool lastPage) const;
  int PageNumber() const { return page_; }
  int Column() const { return column_; }
  // The page's printable area: its top-left corner in twips.
  int AreaLeft() const { return paper_.LeftMargin; }
  int AreaTop() const { return top_; }

 private:
  bool Fits(int height) const { return cursor_ + height <= bottom_; }
  bool Fresh() const { return cursor_ == top_; }
  std::optional<TQRBreak> BreakFor(TQRBandFlow flow, int height) const;
  TQRPlacement Take(bool inColumns, int height);
  int ColumnWidth() const;

  TQRPaperLayout paper_;
  int page_ = 0;
  int column_ = 0;
  int top_ = 0;  // the detail area, between headers and footers
  int bottom_ = 0;
  int cursor_ = 0;
  int footerCursor_ = 0;
  int columnsTop_ = 0;     // where every column of the page begins
  int columnsBottom_ = 0;  // the lowest point the page's columns reached
};

}  // namespace nv
