// Page breaks from heights alone: each table lists bands (layout pixels) and the pages,
// halves and columns they land on. The drivers here do what the report does around the
// paginator (headers after a break, the row loop of voucher pages); no fonts are involved.
#include "platform/report/QRPaginator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nv::test {
namespace {

// Tables are written in layout pixels and multiplied by this factor, because the paginator works
// in twips. Where divides back to pixels for the log.
constexpr int kPx = 15;  // twips

// Width, height and one margin used on all four sides are given in pixels and stored in twips.
TQRPaperLayout Paper(int width, int height, int margin = 0) {
  TQRPaperLayout paper;
  paper.SheetWidth = width * kPx;
  paper.SheetHeight = height * kPx;
  paper.LeftMargin = paper.RightMargin = paper.TopMargin = paper.BottomMargin = margin * kPx;
  return paper;
}

// Formats a placement as page, then "L" when it is in the lower half, then the name, then "/cN"
// for columns after the first (index plus 1), then "@top" in pixels. For example, page 2, lower
// half, top 1650 twips gives "2L:c@110".
std::string Where(const char* name, const TQRPlacement& at) {
  std::string where = std::to_string(at.Page) + (at.LowerHalf ? "L" : "") + ":" + name;
  if (at.Column > 0) where += "/c" + std::to_string(at.Column + 1);
  return where + "@" + std::to_string(at.Box.Top / kPx);
}

void Append(std::string& log, const std::string& entry) {
  log += (log.empty() ? "" : " ") + entry;
}

// Detail rows of voucher pages. A row refuses when the page already has Capacity rows (what
// the voucher layout's before-print does with its row count); Refuses: on every page.
struct TRow {
  const char* Name;
  int Design = 30;
  int Measured = 30;  // more than Design: a stretched row
  bool Refuses = false;
};

// Plays the voucher report's row loop. Each outer pass starts a page, logging "|" when StartPage
// reports a new sheet, then places rows until the paginator stops. next only advances on Placed or
// PassedOver, so a row that met NoRoom or Refused is tried again first on the following page.
std::string RunRows(const TQRPaperLayout& paper, const std::vector<TRow>& rows, int capacity = 99) {
  TQRPaginator paginator;
  paginator.Reset(paper);
  std::string log;
  for (std::size_t next = 0; next < rows.size();) {
    if (paginator.StartPage(0)) Append(log, "|");
    int onPage = 0;
    for (bool more = true; more && next < rows.size();) {
      const TRow& row = rows[next];
      TQRPlacement at;
      // The paginator calls this to decide whether the row prints. nullopt refuses the row, either
      // because it refuses everywhere or because capacity rows are already on the page. Otherwise
      // the measured height is returned in twips.
      auto decide = [&]() -> std::optional<int> {
        if (row.Refuses || onPage == capacity) return std::nullopt;
        return row.Measured * kPx;
      };
      // The second argument says whether rows are already on the page. The cases show that this
      // separates a refusal that starts a new page from one on an empty page, which is passed
      // over.
      switch (paginator.PlaceRow(row.Design * kPx, onPage > 0, decide, at)) {
        case TQRRow::Placed:
          Append(log, Where(row.Name, at));
          ++onPage, ++next;
          break;
        case TQRRow::PassedOver:
          Append(log, std::string(row.Name) + "-");
          ++next;
          break;
        case TQRRow::NoRoom:
        case TQRRow::Refused:
          more = false;
          break;
      }
    }
  }
  return log;
}

TEST(QRPaginator, VoucherRows) {
  // Sheet 200 high with a 10 margin gives halves of 100. Upper rows start at 10 and 40; a third at
  // 70 would end at 100, past 90, so it goes to the lower half at 110. After d the sheet is full
  // and "|" starts sheet 3.
  TQRPaperLayout half = Paper(300, 200, 10);  // halves of 100: rows from 10 to 90
  half.HalfSheets = true;
  TQRPaperLayout whole = Paper(300, 100);
  struct Case {
    const char* name;
    TQRPaperLayout paper;
    std::vector<TRow> rows;
    int capacity;
    const char* log;
  } cases[] = {
      {"half sheets: upper then lower half, each within its margins",
       half,
       {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}},
       99,
       "| 1:a@10 1:b@40 2L:c@110 2L:d@140 | 3:e@10 3:f@40"},
      {"a row fits by its design height; the last row may reach the bottom exactly",
       whole,
       {{"a"}, {"b"}, {"c"}, {"d", 10, 10}, {"e"}},
       99,
       "| 1:a@0 1:b@30 1:c@60 1:d@90 | 2:e@0"},
      {"a stretched row takes its measured height and may run past the bottom",
       whole,
       {{"a", 30, 50}, {"b", 30, 45}, {"c"}},
       99,
       "| 1:a@0 1:b@50 | 2:c@0"},
      {"the first row of a page is placed whatever its height",
       whole,
       {{"a", 150, 150}, {"b"}},
       99,
       "| 1:a@0 | 2:b@0"},
      {"a row refused after rows heads the next page",
       whole,
       {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}},
       2,
       "| 1:a@0 1:b@30 | 2:c@0 2:d@30 | 3:e@0"},
      {"a refused row heads the next page; refused on an empty page it is passed over",
       whole,
       {{"a", 30, 30, true}, {"b"}, {"c", 30, 30, true}, {"d"}},
       99,
       "| a- 1:b@0 | c- 2:d@0"},
  };
  // Trace by case: d is 10 high at 90 and ends at 100 exactly. After a stretched a of 50, b starts
  // at 50 and ends at 95, so c would end at 125 and opens page 2. With capacity 2 every third row
  // is refused and heads a page. A row refused on an empty page is logged "name-" and skipped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunRows(c.paper, c.rows, c.capacity), c.log);
  }
}

// Bands of a report with records: "H" heads every page (no break of its own), "C" heads
// every column, "T" spans the page, "d…" records flow in the columns.
struct TBand {
  // The first letter of Name selects the role that RunBands gives the band. Design is the height
  // used to decide a break, and Measured is the height returned once the band is measured.
  const char* Name;
  int Design;
  int Measured;
};

// Lays out bands the way the report does. Rows ("d") and column headers ("C") flow in columns when
// the paper has more than one. Headers ("H" and "C") are placed without a break of their own. When
// a band does not fit, the paginator calls breakTo, which places the next column's header or the
// footer plus the next page's headers, and then carries on with that band.
std::string RunBands(const TQRPaperLayout& paper, const std::vector<TBand>& bands, int footer = 0) {
  TQRPaginator paginator;
  paginator.Reset(paper);
  std::string log;
  TQRPaginator::TBreakTo breakTo;
  // The measured height is passed as a lambda, so the paginator can break on the design height
  // before it asks for the measured one.
  auto place = [&](const TBand& band) {
    bool record = band.Name[0] == 'd' || band.Name[0] == 'C';
    bool header = band.Name[0] == 'H' || band.Name[0] == 'C';
    TQRBandFlow flow{record && paper.Columns > 1, !header};
    Append(log, Where(band.Name,
                      paginator.Place(
                          flow, band.Design * kPx, [&] { return band.Measured * kPx; }, breakTo)));
  };
  // StartPage reserves the footer's room at the bottom. The page header goes first, then columns
  // start below it, each headed by "C" on multi-column paper.
  auto startPage = [&] {
    paginator.StartPage(footer * kPx);
    place({"H", 20, 20});
    paginator.StartColumns();
    if (paper.Columns > 1) place({"C", 10, 10});
  };
  // A column break only moves to the next column and repeats its header. A page break prints the
  // footer at the reserved bottom, if there is one, and calls startPage, which places the new
  // page's headers.
  breakTo = [&](TQRBreak where) {
    if (where == TQRBreak::Column) {
      paginator.NextColumn();
      place({"C", 10, 10});
      return;
    }
    if (footer) Append(log, Where("F", paginator.PlaceFooter(footer * kPx)));
    startPage();
  };
  startPage();
  for (const TBand& band : bands) place(band);
  return log;
}

TEST(QRPaginator, RecordBands) {
  // Trace on one column: the header takes 0 to 20, da sits at 20 and db at 50. dc at 80 would end
  // at 110, past 100, so it breaks. With a footer of 20 the bottom is 80, so dc already fails
  // there and F prints at 80.
  TQRPaperLayout one = Paper(300, 100);  // header 20: records from 20 to 100
  TQRPaperLayout two = one;
  two.Columns = 2;
  // Printable width 300 minus the 20 gap, split between two columns, gives 140 each, so the second
  // column starts at 160.
  two.ColumnSpace = 20 * kPx;  // columns 140 wide: the second at 160
  struct Case {
    const char* name;
    TQRPaperLayout paper;
    std::vector<TBand> bands;
    int footer;
    const char* log;
  } cases[] = {
      {"a band that does not fit starts the next page under its header",
       one,
       {{"da", 30, 30}, {"db", 30, 30}, {"dc", 30, 30}},
       0,
       "1:H@0 1:da@20 1:db@50 2:H@0 2:dc@20"},
      {"footers keep their room at the bottom and print when the page ends",
       one,
       {{"da", 30, 30}, {"db", 30, 30}, {"dc", 30, 30}},
       20,
       "1:H@0 1:da@20 1:db@50 1:F@80 2:H@0 2:dc@20"},
      {"a band breaks by its design height before it is measured, then stays",
       one,
       {{"da", 30, 30}, {"db", 30, 30}, {"dc", 30, 90}},
       0,
       "1:H@0 1:da@20 1:db@50 2:H@0 2:dc@20"},
      {"a band stretched beyond the room left moves on after it is measured",
       one,
       {{"da", 30, 30}, {"db", 30, 60}},
       0,
       "1:H@0 1:da@20 2:H@0 2:db@20"},
      {"a band taller than an empty page is placed once and cut",
       one,
       {{"da", 30, 30}, {"db", 120, 120}, {"dc", 30, 30}},
       0,
       "1:H@0 1:da@20 2:H@0 2:db@20 3:H@0 3:dc@20"},
      {"records fill the columns top to bottom, then the page; each column has its header",
       two,
       {{"da", 30, 30}, {"db", 30, 30}, {"dc", 30, 30}, {"dd", 30, 30}, {"de", 30, 30}},
       0,
       "1:H@0 1:C@20 1:da@30 1:db@60 1:C/c2@20 1:dc/c2@30 1:dd/c2@60 2:H@0 2:C@20 2:de@30"},
      {"a page-wide band after columns goes below the longest column",
       two,
       {{"da", 30, 30}, {"db", 30, 30}, {"dc", 30, 30}, {"T", 10, 10}},
       0,
       "1:H@0 1:C@20 1:da@30 1:db@60 1:C/c2@20 1:dc/c2@30 1:T@90"},
  };
  // More traces: dc measured 90 still stays at 20 on page 2 because the break was decided on its
  // design height 30. db measured 60 at 50 would end at 110, so it moves on. A band 120 high
  // cannot fit an empty page either and is placed once at 20. With columns, dc would end at 120,
  // so it opens column 2 at 20. T follows the longer column's end at 90.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunBands(c.paper, c.bands, c.footer), c.log);
  }
}

// Paper 320 wide with margins of 10 leaves 300, so each column is (300 - 20) / 2 = 140. The wide
// band spans 10 to 310. The second column starts at 10 + 140 + 20 = 170 and ends at the right
// margin. Its top is 20 because the wide band took 10 to 20.
TEST(QRPaginator, ColumnsShareThePrintableWidth) {
  TQRPaperLayout paper = Paper(320, 100, 10);
  paper.Columns = 2;
  paper.ColumnSpace = 20 * kPx;
  TQRPaginator paginator;
  paginator.Reset(paper);
  paginator.StartPage(0);
  auto measure = [] { return 10 * kPx; };
  // Every band here fits, so any call asking for a break fails the test.
  auto noBreak = [](TQRBreak) { FAIL() << "no break expected"; };
  TQRBox wide = paginator.Place({false, true}, 10 * kPx, measure, noBreak).Box;
  paginator.StartColumns();
  paginator.Place({true, true}, 10 * kPx, measure, noBreak);
  paginator.NextColumn();
  TQRBox second = paginator.Place({true, true}, 10 * kPx, measure, noBreak).Box;
  EXPECT_EQ(wide.Left / kPx, 10);
  EXPECT_EQ(wide.Right / kPx, 310);
  EXPECT_EQ(second.Left / kPx, 10 + 140 + 20);
  EXPECT_EQ(second.Right / kPx, 310);
  EXPECT_EQ(second.Top / kPx, 20);
}

}  // namespace
}  // namespace nv::test
