// The grouped voucher layout: each voucher numbers its own pages, notes and sign-off lines
// on the last page unless asked for every page, masked totals on all but the last page.
#include "VoucherFixture.h"
#include "platform/data/DataPacket.h"

namespace nv::testing {
namespace {

// Each test builds its form through FormWith, which fills the form's data set from a packet and
// records one "key page/total" entry each time the group band prints.
class GroupedLayout : public VoucherSuite {
 protected:
  // Records of the given voucher keys into the format form's own data set.
  TfrmVRFormat* FormWith(const std::vector<std::string>& keys) {
    auto* form = NewFormat<TfrmVRFormat>();
    DataPacket packet;
    packet.fields = {{"TD001", TFieldType::ftString, 20}, {"TD003", TFieldType::ftInteger, 0}};
    int n = 0;
    // TD003 numbers the rows 1..n in the order given. Repeating a key makes one voucher span
    // several records.
    for (const std::string& key : keys) packet.rows.push_back({Variant(key), Variant(++n)});
    form->ClientDataSet1->OpenFromPacket(std::move(packet));
    // Grouping on TD001 means each change of key between consecutive records starts a new voucher.
    form->QRGroup->Expression = "ClientDataSet1.TD001";
    // FormWith may run more than once in a test, so entries from an earlier form are dropped here.
    pages_.clear();
    // The form's own handler runs first, so the page captions read afterwards are the ones it has
    // just set for this page.
    form->QRGroup->BeforePrint = [this, form](TQRCustomBand* band, bool& print) {
      form->QRGroupBeforePrint(band, print);
      pages_.push_back(form->CurrentKey + form->lblPageNo->Caption + "/" +
                       form->lblTotalPage->Caption);
    };
    return form;
  }
  std::vector<std::string> pages_;  // per voucher page: key, page number / total
};

TEST_F(GroupedLayout, EachVoucherNumbersItsOwnPages) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    const char* pages;
  } cases[] = {
      {"seven records, three rows a page", {"A", "A", "A", "A", "A", "A", "A"}, "A1/3 A2/3 A3/3"},
      {"two vouchers", {"A", "A", "B", "B", "B", "B"}, "A1/1 B1/2 B2/2"},
      {"a key that comes again is a voucher of its own", {"A", "B", "A"}, "A1/1 B1/1 A1/1"},
  };
  // With three rows a page, seven A records make ceil(7/3) = 3 pages. In the second case A's 2
  // rows make 1 page and B's 4 rows make 2. The third case shows that keys are grouped by
  // consecutive runs, not by value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* form = FormWith(c.keys);
    form->QuickRep1->Prepare();
    std::string pages;
    for (const std::string& p : pages_) pages += (pages.empty() ? "" : " ") + p;
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(form->RowsPerPage, 3);
    form->Free();
  }
}

TEST_F(GroupedLayout, ZeroHeightBandsGiveOneRowAPage) {
  auto* form = FormWith({"A", "A"});
  // With a zero detail height the form still counts one row a page, and GroupSizes still holds
  // both records under key A.
  form->QRDetailBand->SetHeight(0);
  form->QuickRep1->Prepare();
  EXPECT_EQ(form->RowsPerPage, 1);
  EXPECT_EQ(form->GroupSizes()->Values("A"), "2");
}

TEST_F(GroupedLayout, NotesAndSignInsOnTheLastPageUnlessEveryPage) {
  for (bool everyPage : {false, true}) {
    // Four records at three a page make two pages. The footer child band prints once per page, and
    // only the last page always enables the sign-in line.
    auto* form = FormWith({"A", "A", "A", "A"});
    form->SignInEveryPage = everyPage;
    std::vector<bool> shown;
    form->GroupFooterChildBand->BeforePrint = [&](TQRCustomBand*, bool&) {
      shown.push_back(form->lblSignIn1->Enabled());
    };
    form->QuickRep1->Prepare();
    EXPECT_EQ(shown, (std::vector<bool>{everyPage, true})) << everyPage;
    form->Free();
  }
}

TEST_F(GroupedLayout, MaskedTotalsShowOnlyOnAVouchersLastPage) {
  auto* form = FormWith({"A"});
  const struct {
    const char* page;
    const char* total;
    bool everyPage;
    const char* printed;
  } cases[] = {{"1", "2", false, "***********"}, {"2", "2", false, "88"}, {"1", "2", true, "88"}};
  for (const auto& c : cases) {
    form->lblPageNo->Caption = c.page;
    form->lblTotalPage->Caption = c.total;
    form->TotalsEveryPage = c.everyPage;
    std::string value = "88";
    form->OnAsteriskPrint(nullptr, value);
    EXPECT_EQ(value, c.printed);
  }
}

}  // namespace
}  // namespace nv::testing
