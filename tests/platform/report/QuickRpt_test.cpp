/*
 * Runs whole reports on a form with page header, title, detail, page footer and summary bands over
 * a voucher data set. Each band's AfterPrint appends "page:name" to log, the detail band adds its
 * TD001 value, and a trailing "-" marks a band that did not print, so an expected log states both
 * the order of bands and where pages break. The tests cover page options and empty data, refusals,
 * cancelling and bands too tall for a page. They also cover printed values, field lookup after the
 * data set changes, a golden display list, the form-text round trip, columns and groups. Run swaps
 * in a new data set and prepares again.
 */
#include "platform/report/QuickRpt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "ReportTestUtil.h"
#include "platform/graphics/Page.h"
#include "platform/rtti/FormText.h"

namespace nv::test {
namespace {

// A page of 200 layout pixels without margins: page header 20, title 20, page footer 20,
// detail rows 30. Page 1 holds four rows (40 to 160), later pages five (20 to 170).
class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterReportClasses();
    form = std::make_unique<TfrmReportTest>(nullptr);
    form->SetName("frmReportTest");
    auto* rep = new TQuickRep(form.get());
    rep->SetName("QuickRep1");
    TQRPage* page = rep->Page();
    // The paper is given in millimetres, so pixel sizes are converted with PxToMm.
    page->PaperWidth = PxToMm(300);
    page->PaperLength = PxToMm(200);
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    header = AddBand(*form, "PageHeader", rbPageHeader, 20);
    title = AddBand(*form, "Title", rbTitle, 20);
    detail = AddBand(*form, "Detail", rbDetail, 30);
    footer = AddBand(*form, "PageFooter", rbPageFooter, 20);
    summary = AddBand(*form, "Summary", rbSummary, 20);
    // Only bands that exist at this point get the logging handler. Bands added later in a test
    // (child, group, column header) need their own.
    for (TQRCustomBand* band : rep->Bands()) {
      band->AfterPrint = [this](TQRCustomBand* b, bool printed) {
        std::string where = std::to_string(form->QuickRep1->PageNumber()) + ":" + b->Name();
        // The detail band reads TD001 when AfterPrint fires, so the log shows which record the
        // band printed for.
        if (b == detail) where += "(" + data->FieldByName("TD001").AsString() + ")";
        log += (log.empty() ? "" : " ") + where + (printed ? "" : "-");
      };
    }
  }

  void Run(const std::vector<std::string>& codes) {
    data = VoucherLines(codes);
    form->QuickRep1->SetDataSet(data.get());
    form->QuickRep1->Prepare();
  }

  std::unique_ptr<TfrmReportTest> form;
  std::unique_ptr<TClientDataSet> data;
  TQRBand* header = nullptr;
  TQRBand* title = nullptr;
  TQRBand* detail = nullptr;
  TQRBand* footer = nullptr;
  TQRBand* summary = nullptr;
  std::string log;
};

TEST_F(ReportFixture, BandsPrintInTheOrderTheirTypesMeanAndBreakWhenTheDetailAreaIsFull) {
  Run({"a", "b", "c", "d", "e", "f", "g"});
  // Page 1 has header and title from 0 to 40 and the footer's room from 180. Rows a to d sit at
  // 40, 70, 100 and 130. e would end at 190, so page 2 starts with its header and rows from 20.
  // The summary prints before the last page footer.
  EXPECT_EQ(log,
            "1:PageHeader 1:Title 1:Detail(a) 1:Detail(b) 1:Detail(c) 1:Detail(d) 1:PageFooter "
            "2:PageHeader 2:Detail(e) 2:Detail(f) 2:Detail(g) 2:Summary 2:PageFooter");
  EXPECT_EQ(form->QuickRep1->PageCount(), 2);
}

TEST_F(ReportFixture, PageOptionsAndEmptyData) {
  struct Case {
    const char* name;
    TQROptions options;
    bool printIfEmpty;
    std::vector<std::string> codes;
    const char* log;
    int pages;
  } cases[] = {
      {"no first-page header, no last-page footer",
       {},
       true,
       {"a", "b", "c", "d", "e"},
       "1:Title 1:Detail(a) 1:Detail(b) 1:Detail(c) 1:Detail(d) 1:Detail(e) 1:PageFooter "
       "2:PageHeader 2:Summary",
       2},
      {"summary fits above the footer's place",
       {},
       true,
       {"a", "b", "c", "d"},
       "1:Title 1:Detail(a) 1:Detail(b) 1:Detail(c) 1:Detail(d) 1:Summary",
       1},
      {"empty data printed",
       {FirstPageHeader, LastPageFooter},
       true,
       {},
       "1:PageHeader 1:Title 1:Summary 1:PageFooter",
       1},
      {"empty data not printed", {FirstPageHeader, LastPageFooter}, false, {}, "", 0},
  };
  // Worked cases: with no options, page 1 gets no header, so five rows fill 20 to 170. The summary
  // would end at 190, past 180, and moves to page 2, whose header prints, while the last page's
  // footer does not. With four rows the summary fits at 140 to 160 on page 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same form is reused across cases, so the log is cleared and Options and PrintIfEmpty are
    // set again before each run.
    log.clear();
    form->QuickRep1->Options = c.options;
    form->QuickRep1->PrintIfEmpty = c.printIfEmpty;
    Run(c.codes);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(form->QuickRep1->PageCount(), c.pages);
  }
}

TEST_F(ReportFixture, RefusedBandsTakeNoSpaceAndTheirChildrenStayOut) {
  auto* child = new TQRChildBand(form.get());
  child->SetName("DetailChild");
  child->SetParentComponent(form->QuickRep1);
  child->SetParentBand(detail);
  child->SetHeight(10);
  // The child's entry carries no page prefix, so in the log it follows the detail entry of the
  // record it printed with.
  child->AfterPrint = [this](TQRCustomBand*, bool) { log += " child"; };
  detail->BeforePrint = [this](TQRCustomBand*, bool& print) {
    // Refusing record b logs "Detail(b)-" and leaves out its child band. The refused footer is
    // logged as "PageFooter-".
    print = data->FieldByName("TD001").AsString() != "b";
  };
  footer->BeforePrint = [](TQRCustomBand*, bool& print) { print = false; };
  Run({"a", "b", "c"});
  EXPECT_EQ(log,
            "1:PageHeader 1:Title 1:Detail(a) child 1:Detail(b)- 1:Detail(c) child 1:Summary "
            "1:PageFooter-");
}

TEST_F(ReportFixture, ReportBeforePrintMayRefuseTheWholeReport) {
  // Refusing the report itself produces no pages and fires no band events.
  form->QuickRep1->BeforePrint = [](TQuickRep*, bool& print) { print = false; };
  Run({"a"});
  EXPECT_EQ(form->QuickRep1->PageCount(), 0);
  EXPECT_EQ(log, "");
}

TEST_F(ReportFixture, ProgressMayCancelGeneration) {
  std::vector<int> pages;
  // Cancelling in the first progress call records page 1 only and stops with two pages.
  form->QuickRep1->OnProgress = [&](int page, bool& cancel) {
    pages.push_back(page);
    cancel = true;
  };
  Run({"a", "b", "c", "d", "e", "f", "g"});
  EXPECT_TRUE(form->QuickRep1->Cancelled());
  EXPECT_EQ(pages, std::vector<int>{1});
  EXPECT_EQ(form->QuickRep1->PageCount(), 2);  // the page begun when cancelling stays
}

// Each row taller than a page gets a page of its own (cut at the bottom), then the summary.
TEST_F(ReportFixture, ABandTallerThanThePageIsPlacedOnceRatherThanLooping) {
  // A detail band of 500 cannot fit the 200 page. Each row therefore opens a page of its own after
  // the one holding only header, title and footer, and the summary needs a fourth page.
  detail->SetHeight(500);
  Run({"a", "b"});
  EXPECT_EQ(log,
            "1:PageHeader 1:Title 1:PageFooter 2:PageHeader 2:Detail(a) 2:PageFooter "
            "3:PageHeader 3:Detail(b) 3:PageFooter 4:PageHeader 4:Summary 4:PageFooter");
}

TEST_F(ReportFixture, PrintEventsRewriteValuesAndFieldsComeFromTheCurrentRecord) {
  auto* code = AddPrintable<TQRDBText>(*form, *detail, "txtTD001", 10, 5);
  code->DataField = "TD001";
  // OnPrint rewrites the value before it is drawn, so "#" must appear in front of every code.
  code->OnPrint = [](TObject*, std::string& v) { v = "#" + v; };
  auto* page = AddPrintable<TQRExpr>(*form, *footer, "exprPage", 10, 2);
  page->Expression = "'Page '+PAGENUMBER";
  // The row that moves to page 2 fixes its texts there, not on the page it left.
  auto* rowPage = AddPrintable<TQRExpr>(*form, *detail, "exprRowPage", 150, 5);
  rowPage->Expression = "TD001+PAGENUMBER";
  // Four rows fit on page 1 and v moves to page 2. Its PAGENUMBER is taken there, giving "v2",
  // while w gives "w1".
  Run({"x", "y", "z", "w", "v"});
  std::string dump = form->QuickRep1->Pages().Dump(0) + form->QuickRep1->Pages().Dump(1);
  for (const char* text :
       {"\"#x\"", "\"#w\"", "\"#v\"", "\"Page 1\"", "\"Page 2\"", "\"w1\"", "\"v2\""})
    EXPECT_NE(dump.find(text), std::string::npos) << text << " in\n" << dump;
}

// Texts keep the fields they found; a data set reopened with other columns, a data set in
// place of the old one, or another DataField must still print the current field.
TEST_F(ReportFixture, FieldsFoundOnceFollowTheDataSetsColumnsAndTheDataField) {
  auto* code = AddPrintable<TQRDBText>(*form, *detail, "txtTD001", 10, 5);
  code->DataField = "TD001";
  auto* expr = AddPrintable<TQRExpr>(*form, *detail, "exprTD003", 150, 5);
  expr->Expression = "ClientDataSet1.TD003";
  // Collects the TPageText records of page 0 in their recorded order, each followed by a space, so
  // the two printables of the single row read as "code value ".
  auto texts = [this] {
    std::string out;
    for (const TPageRecord& r : form->QuickRep1->Pages().Page(0).Records())
      if (const auto* t = std::get_if<TPageText>(&r)) out += t->Text + " ";
    return out;
  };
  Run({"x"});
  EXPECT_EQ(texts(), "x 10 ");

  // The reopened set lists TD003 before TD001. Texts are still printed by field name: TD001 is "y"
  // and TD003 is "z3".
  DataPacket reordered;
  reordered.fields = {{"TD003", TFieldType::ftString, 20}, {"TD001", TFieldType::ftString, 20}};
  reordered.rows.push_back({Variant("z3"), Variant("y")});
  data->Close();
  data->OpenFromPacket(std::move(reordered));
  form->QuickRep1->Prepare();
  EXPECT_EQ(texts(), "y z3 ");

  // A new data set takes the old one's place. The expression still names ClientDataSet1 and prints
  // that set's TD003 of 10.
  Run({"w"});  // a new data set, perhaps where the old one was
  EXPECT_EQ(texts(), "w 10 ");
  // Changing DataField makes the text print TD003 too, so both show 10.
  code->DataField = "TD003";
  form->QuickRep1->Prepare();
  EXPECT_EQ(texts(), "10 10 ");
}

TEST_F(ReportFixture, AMissingFieldIsNamedWithItsPrintable) {
  auto* code = AddPrintable<TQRDBText>(*form, *detail, "txtTD099", 10, 5);
  code->DataField = "TD099";
  try {
    // A DataField missing from the data set makes Prepare throw. The message names the printable,
    // the field and the data set.
    Run({"x"});
    FAIL() << "no error";
  } catch (const EQuickReportError& e) {
    EXPECT_STREQ(e.what(), "txtTD099: field 'TD099' not found in ClientDataSet1");
  }
}

// The display list of a small layout, checked in; the failure prints the new text.
TEST_F(ReportFixture, RenderedLayoutMatchesTheGoldenDump) {
  form->QuickRep1->Page()->LeftMargin = PxToMm(10);
  title->SetTransparent(false);
  title->SetColor(clSilver);
  title->Frame()->DrawBottom = true;
  auto* caption = AddPrintable<TQRLabel>(*form, *title, "lblTitle", 0, 2, 280);
  caption->Caption = "Line clearance";
  caption->Alignment = qr::taCenter;
  caption->Font()->SetName("Arial");
  caption->Font()->SetStyle(TFontStyles{fsBold});
  auto* code = AddPrintable<TQRDBText>(*form, *detail, "txtTD001", 4, 6, 80);
  code->DataField = "TD001";
  auto* sum = AddPrintable<TQRExpr>(*form, *detail, "exprSum", 100, 6, 80);
  sum->Expression = "ClientDataSet1.TD002+ClientDataSet1.TD003";
  sum->Alignment = qr::taRightJustify;
  auto* rule = AddPrintable<TQRShape>(*form, *detail, "shpRule", 0, 28, 280, 2);
  rule->Shape = qrsHorLine;
  auto* box = AddPrintable<TQRShape>(*form, *summary, "shpBox", 0, 0, 280, 20);
  box->Brush()->Style = qr::bsClear;
  Run({"A-01", "B-02"});
  ASSERT_EQ(form->QuickRep1->PageCount(), 1);
  std::string dump = form->QuickRep1->Pages().Dump(0);
  // The expected dump is read from the source tree and must match exactly. If the file is missing,
  // golden stays empty and the comparison fails with the new dump.
  std::ifstream in(std::string(QC_SOURCE_DIR) + "/tests/platform/report/data/layout.dump");
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(dump, golden.str()) << "new dump:\n" << dump;
}

// Writes the form as text, reads it into a fresh form, and requires writing the copy to reproduce
// the same text. It also checks the six bands with the child last, its link to the detail band and
// its label, and that event handlers come back bound to the form's methods by name.
TEST_F(ReportFixture, LayoutRoundTripsThroughFormText) {
  auto* child = new TQRChildBand(form.get());
  child->SetName("DetailChild");
  child->SetParentComponent(form->QuickRep1);
  child->SetParentBand(detail);
  auto* label = AddPrintable<TQRLabel>(*form, *child, "lblNote", 3, 4);
  label->Caption = "Note";
  label->Font()->SetCharset(TFontCharset(134));
  // Handlers are stored by method name, so the copy calls its own form's LabelPrint and
  // DetailBeforePrint.
  SetMethodProp(*label, "OnPrint", MethodByName(*form, "LabelPrint"));
  SetMethodProp(*detail, "BeforePrint", MethodByName(*form, "DetailBeforePrint"));
  form->QuickRep1->PageStyle = qrHalfPage;
  form->QuickRep1->Page()->Orientation = poLandscape;
  form->QuickRep1->ReportTitle = "Vouchers";
  std::string text = WriteComponentText(*form);

  TfrmReportTest copy(nullptr);
  ReadComponentText(copy, text);
  EXPECT_EQ(WriteComponentText(copy), text);
  ASSERT_NE(copy.QuickRep1, nullptr);
  // The layout has five bands from SetUp plus the child, which comes last at index 5. Index 2 is
  // the detail band, the third band created.
  ASSERT_EQ(copy.QuickRep1->Bands().size(), 6u);
  auto* readChild = dynamic_cast<TQRChildBand*>(copy.QuickRep1->Bands()[5]);
  ASSERT_NE(readChild, nullptr);
  EXPECT_EQ(readChild->ParentBand(), copy.QuickRep1->Bands()[2]);
  EXPECT_EQ(copy.QuickRep1->Bands()[2]->ChildBand(), readChild);
  ASSERT_EQ(readChild->Printables().size(), 1u);
  EXPECT_EQ(readChild->Printables()[0]->Name(), "lblNote");
  // print starts false, so true afterwards means the read-back handler ran and set it. copy.calls
  // records which method was called and for which band.
  bool print = false;
  copy.QuickRep1->Bands()[2]->BeforePrint(copy.QuickRep1->Bands()[2], print);
  EXPECT_TRUE(print);
  EXPECT_EQ(copy.calls, std::vector<std::string>{"DetailBeforePrint:Detail"});
  EXPECT_NE(text.find("object lblNote: TQRLabel"), std::string::npos) << text;
}

}  // namespace
}  // namespace nv::test

namespace nv::test {
namespace {

// Two columns 140 pixels wide with 20 between: the column header heads each column, rows
// fill the first column (50 to 175) before the second, the summary goes below the lower one.
TEST_F(ReportFixture, RecordBandsFillTheColumnsTopToBottomThenLeftToRight) {
  // Columns are 140 wide with 20 between, so the second starts at 160. Header and title take 0 to
  // 40 and the column header 40 to 50. Rows a to e sit at 50 to 150 and end at 175; f would end at
  // 200, past the footer's 180, so it opens column 2 under its own header. The summary of 5 goes
  // at 175 below the longer column.
  TQuickRep& rep = *form->QuickRep1;
  rep.Page()->Columns = 2;
  rep.Page()->ColumnSpace = PxToMm(20);
  TQRBand* columnHeader = AddBand(*form, "ColumnHeader", rbColumnHeader, 10);
  // The column header reuses the page header's logging handler, so its prints appear in log.
  columnHeader->AfterPrint = header->AfterPrint;
  detail->SetHeight(25);
  summary->SetHeight(5);
  auto* code = AddPrintable<TQRExpr>(*form, *detail, "exprCode", 0, 0);
  // COLUMNNUMBER is 1-based here: rows in the first column print "a1" to "e1", and f prints "f2".
  code->Expression = "TD001+COLUMNNUMBER";
  AddPrintable<TQRLabel>(*form, *summary, "lblEnd", 0, 0)->Caption = "end";
  Run({"a", "b", "c", "d", "e", "f"});
  EXPECT_EQ(log,
            "1:PageHeader 1:Title 1:ColumnHeader 1:Detail(a) 1:Detail(b) 1:Detail(c) 1:Detail(d) "
            "1:Detail(e) 1:ColumnHeader 1:Detail(f) 1:Summary 1:PageFooter");
  std::map<std::string, std::pair<int, int>> at;  // text: left, top in layout pixels
  // Bounds are in twips and are divided by kTwipsPerLayoutPx to compare in layout pixels.
  for (const auto& record : rep.Pages().Page(0).Records())
    if (const auto* text = std::get_if<TPageText>(&record))
      at[text->Text] = {text->Bounds.Left / kTwipsPerLayoutPx,
                        text->Bounds.Top / kTwipsPerLayoutPx};
  EXPECT_EQ(at["a1"], std::make_pair(0, 50));
  EXPECT_EQ(at["e1"], std::make_pair(0, 150));
  EXPECT_EQ(at["f2"], std::make_pair(160, 50));
  EXPECT_EQ(at["end"], std::make_pair(0, 175));
}

TEST_F(ReportFixture, GroupHeadersWhenTheKeyChangesAndFootersWithTheGroupsLastRecord) {
  auto* group = new TQRGroup(form.get());
  group->SetName("Group");
  group->SetParentComponent(form->QuickRep1);
  group->SetHeight(5);
  // The group header prints whenever TD001 differs from the previous record. The footer prints
  // after the last record of each group, so with a, a, b there are two headers and two footers.
  group->Expression = "TD001";
  TQRBand* groupFooter = AddBand(*form, "GroupFooter", rbGroupFooter, 5);
  group->SetFooterBand(groupFooter);
  // Group entries have no page prefix and show TD001 as it is when the band prints, so the footer
  // entry names the group it closes.
  auto note = [this](TQRCustomBand* b, bool) {
    log += " " + b->Name() + "(" + data->FieldByName("TD001").AsString() + ")";
  };
  group->AfterPrint = note;
  groupFooter->AfterPrint = note;
  Run({"a", "a", "b"});
  EXPECT_EQ(log,
            "1:PageHeader 1:Title Group(a) 1:Detail(a) 1:Detail(a) GroupFooter(a) Group(b) "
            "1:Detail(b) GroupFooter(b) 1:Summary 1:PageFooter");
}

}  // namespace
}  // namespace nv::test
