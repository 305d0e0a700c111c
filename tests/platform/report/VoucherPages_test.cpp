// Voucher pages: the half-page style with its four page bands, driven by handlers that do
// what the grouped voucher layout does (count rows, refuse the row that does not fit and step
// the data set back).
#include <gtest/gtest.h>

#include "ReportTestUtil.h"
#include "platform/graphics/Page.h"

namespace nv::test {
namespace {

// Each voucher page holds the start band (20), detail rows (32 each), the attach footer (72) and
// the end band, which is the footer's child (10); the handlers log what each page printed.
class VoucherPagesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterReportClasses();
    form = std::make_unique<TfrmReportTest>(nullptr);
    rep = new TQuickRep(form.get());
    rep->SetName("QuickRep1");
    rep->PageStyle = qrHalfPage;
    TQRPage* page = rep->Page();
    page->PaperWidth = PxToMm(400);
    // With qrHalfPage the 600-pixel sheet splits into two 300-pixel voucher pages; PxToMm keeps
    // the length exact in layout pixels.
    page->PaperLength = PxToMm(600);  // two voucher pages of 300
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    start = new TQRGroup(form.get());
    start->SetName("QRGroup");
    start->SetParentComponent(rep);
    start->SetHeight(20);
    start->Expression = "ClientDataSet1.TD001";
    detail = AddBand(*form, "QRDetailBand", rbDetail, 32);
    attach = AddBand(*form, "QRGroupFooter", rbGroupFooter, 72);
    start->SetFooterBand(attach);
    end = new TQRChildBand(form.get());
    end->SetName("GroupFooterChildBand");
    end->SetParentComponent(rep);
    end->SetParentBand(attach);
    end->SetHeight(10);
    rep->SetPageStartBand(start);
    rep->SetPageDetailBand(detail);
    rep->SetPageAttachDetailBand(attach);
    rep->SetPageEndBand(end);
    // The detail's only printable shows TD003, so right after a detail prints, the last record on
    // the sheet is that row's text.
    auto* seq = AddPrintable<TQRDBText>(*form, *detail, "txtTD001", 0, 0);
    seq->DataField = "TD003";

    start->BeforePrint = [this](TQRCustomBand*, bool&) {
      std::string key = data->FieldByName("TD001").AsString();
      // rowNo and pageNo restart only when TD001 changes; a repeated start band for the same key
      // is a continuation page, so rowNo keeps counting the voucher's rows across its pages.
      if (key != currentKey)
        rowNo = 0, pageNo = 1, currentKey = key;
      else
        ++pageNo;
      log += (log.empty() ? "" : " ") + key + std::to_string(pageNo) + ":";
    };
    detail->BeforePrint = [this](TQRCustomBand*, bool& print) {
      // As the expected logs show, each printed row takes one detail height off the attach band:
      // 72 becomes 40, then 8, then -24. A negative height means the last row did not fit, yet the
      // first two rows of a voucher print regardless.
      if (attach->Height() >= 0 || rowNo < 2) {
        ++rowNo;
        log += std::to_string(data->FieldByName("TD003").AsInteger() / 10);
        return;
      }
      // Refusing the row gives its height back to the attach band (-24 + 32 = 8) and steps the
      // data set back, so the refused record is read again as the first row of the next page.
      print = false;
      attach->SetHeight(attach->Height() + detail->Height());
      data->Prior();
    };
    attach->AfterPrint = [this](TQRCustomBand* b, bool) {
      log += "/" + std::to_string(b->Height());
    };
    end->AfterPrint = [this](TQRCustomBand*, bool) { log += "."; };
  }

  void Run(const std::vector<std::string>& codes) {
    data = VoucherLines(codes);
    rep->SetDataSet(data.get());
    rep->Prepare();
  }

  std::unique_ptr<TfrmReportTest> form;
  std::unique_ptr<TClientDataSet> data;
  TQuickRep* rep = nullptr;
  TQRGroup* start = nullptr;
  TQRBand* detail = nullptr;
  TQRBand* attach = nullptr;
  TQRChildBand* end = nullptr;
  std::string currentKey;
  int rowNo = 0;
  int pageNo = 0;
  std::string log;  // per voucher page: key, page number, rows (record numbers), attach height
};

TEST_F(VoucherPagesFixture, RowsUseUpTheAttachBandAndARefusedRowHeadsTheNextPage) {
  struct Case {
    const char* name;
    std::vector<std::string> codes;
    const char* log;
    int voucherPages;
    int sheets;
  } cases[] = {
      {"footer 72, detail 32: three rows a page, seven records three pages",
       {"A", "A", "A", "A", "A", "A", "A"},
       "A1:123/8. A2:456/8. A3:7/40.",
       3,
       2},
      {"a new voucher starts a new page",
       {"A", "A", "B", "B", "B", "B"},
       "A1:12/8. B1:345/8. B2:6/40.",
       3,
       2},
      {"exactly three rows end the voucher without a refusal",
       {"A", "A", "A", "B"},
       "A1:123/-24. B1:4/40.",
       2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture persists across cases; an empty currentKey makes the first key differ from it,
    // which resets rowNo and pageNo.
    log.clear();
    currentKey.clear();
    Run(c.codes);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(rep->QRPrinter()->VoucherPageCount(), c.voucherPages);
    EXPECT_EQ(rep->PageCount(), c.sheets);
    EXPECT_EQ(attach->Height(), 72);  // the design height is back after generation
  }
}

// The second voucher page of a sheet is its lower half; the first row of each page sits right
// under the start band.
TEST_F(VoucherPagesFixture, VoucherPagesAreTheUpperAndLowerHalvesOfASheet) {
  std::vector<int> tops;
  detail->AfterPrint = [&](TQRCustomBand*, bool printed) {
    if (!printed) return;
    const TPage& sheet = rep->Pages().Page(rep->PageCount() - 1);
    const auto& text = std::get<TPageText>(sheet.Records().back());
    tops.push_back(text.Bounds.Top / 15);
  };
  Run({"A", "B", "C"});
  // Bounds are in units of 15 per pixel: A lies under the start band at 20, B on the lower half at
  // 300 + 20, and C at 20 on the second sheet.
  EXPECT_EQ(tops, (std::vector<int>{20, 320, 20}));
  EXPECT_EQ(rep->PageCount(), 2);
}

TEST_F(VoucherPagesFixture, AHandlerThatRefusesEveryRowCannotHangGeneration) {
  // No row is ever accepted and the attach band is never grown; the expected log has each key once
  // with no rows, so generation moves on instead of retrying the refused record.
  detail->BeforePrint = [this](TQRCustomBand*, bool& print) {
    print = false;
    data->Prior();
  };
  Run({"A", "A", "B"});
  EXPECT_EQ(log, "A1:/72. B1:/72.");
}

}  // namespace
}  // namespace nv::test
