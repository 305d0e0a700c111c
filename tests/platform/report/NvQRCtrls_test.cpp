// The suite's printables: data texts with text types and code items, and bar codes.
#include "platform/report/NvQRCtrls.h"

#include <gtest/gtest.h>

#include "ReportTestUtil.h"
#include "platform/core/CodePage.h"
#include "platform/graphics/Page.h"
#include "platform/rtti/FormText.h"

namespace nv::test {
namespace {

// Each test gets a fresh form named frmReportTest that owns the report and a single detail band
// 120 layout pixels high. Printables are added to that detail band, so they print once for each
// record of the data set that Run supplies.
class NvCtrlsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterReportClasses();
    form = std::make_unique<TfrmReportTest>(nullptr);
    form->SetName("frmReportTest");
    // The report is created with the form as its owner. Only the form is held by a unique_ptr; rep
    // and detail are plain pointers into it.
    rep = new TQuickRep(form.get());
    rep->SetName("QuickRep1");
    detail = AddBand(*form, "Detail", rbDetail, 120);
  }
  // Each call replaces the data set and points the report at the new one before Prepare, so a test
  // can run several times on the same layout. Only the dump of the first page (index 0) is
  // returned.
  std::string Run(const std::vector<std::string>& codes) {
    data = VoucherLines(codes);
    rep->SetDataSet(data.get());
    rep->Prepare();
    return rep->Pages().Dump(0);
  }
  std::unique_ptr<TfrmReportTest> form;
  std::unique_ptr<TClientDataSet> data;
  TQuickRep* rep = nullptr;
  TQRBand* detail = nullptr;
};

// Items are "code=text" entries. Each record's TD001 is looked up among the codes: "2" prints 工艺
// and "1" prints 工单, while "N" has no entry and keeps its raw value. The vector holds them in
// record order.
TEST_F(NvCtrlsFixture, CodeItemsPrintTheirTextAndAValueWithoutAnItemPrintsUnchanged) {
  auto* kind = AddPrintable<TNVQRDBText>(*form, *detail, "txtTD004", 0, 0);
  kind->DataField = "TD001";
  kind->Items()->Add(SysText("1=工单"));
  kind->Items()->Add(SysText("2=工艺"));
  std::vector<std::string> printed;
  // The handler receives the text after the item lookup has been applied. Collecting it shows what
  // each record actually prints.
  kind->OnPrint = [&](TObject*, std::string& v) { printed.push_back(v); };
  Run({"2", "1", "N"});
  EXPECT_EQ(printed, (std::vector<std::string>{SysText("工艺"), SysText("工单"), "N"}));
}

// Counts the changed event and checks that both TextType and ValueMap survive writing the form to
// text and reading it into a second form.
TEST_F(NvCtrlsFixture, ChangingTheTextTypeAndReadingALayoutRaiseTheChangedEvent) {
  auto* field = AddPrintable<TNVQRDBText>(*form, *detail, "txtTD003", 0, 0);
  int changes = 0;
  field->OnTextTypeChange = [&](TObject*) { ++changes; };
  field->SetTextType(1);
  // Setting the value the field already has must not raise the event again, so the count stays at
  // 1.
  field->SetTextType(1);  // no change
  EXPECT_EQ(changes, 1);
  // ValueMap is kept as an opaque string here. The test only requires that the read-back copy
  // holds exactly the same bytes.
  field->ValueMap = std::string("1\x03") + "Yes||2\x03No";
  std::string text = WriteComponentText(*form);
  EXPECT_NE(text.find("TextType = 1"), std::string::npos) << text;
  // A separate form is read from the text, so the values checked below can only have come from the
  // written layout.
  TfrmReportTest copy(nullptr);
  ReadComponentText(copy, text);
  // The component is found by its name, and the dynamic_cast proves that the stored class came
  // back as TNVQRDBText.
  auto* read = dynamic_cast<TNVQRDBText*>(copy.FindComponent("txtTD003"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->TextType(), 1);
  EXPECT_EQ(read->ValueMap, field->ValueMap);
}

// Kinds 7 and 22 take digit pairs and 12 single digits; the layout answers the replacement.
TEST_F(NvCtrlsFixture, InvalidCharactersAreReplacedByWhatTheHandlerAnswers) {
  auto* bar = AddPrintable<TNvQRDBBarcode>(*form, *detail, "bcTD002", 0, 0, 200, 60);
  // The handler gets the barcode itself as sender and answers by the current BarcodeKind. Each
  // invalid character is replaced by the whole answer: the "-" in "12-34" becomes "00", giving
  // "120034". In "ab-1" each letter becomes a space while "-" is kept. Code 128 accepts "QC-01"
  // unchanged.
  bar->OnInvalidChar = [bar](TObject* sender, std::string& r) {
    EXPECT_EQ(sender, bar);
    int k = bar->BarcodeKind;
    r = k == 7 || k == 22 ? "00" : k == 12 ? "0" : " ";
  };
  struct Case {
    TNvBarcodeKind kind;
    const char* text;
    const char* encoded;
  } cases[] = {
      {bkInterleaved2of5, "12-34", "120034"}, {bkEAN13, "12A4", "1204"},
      {bkCode128C, "2026/12", "20260012"},    {bkCode39, "ab-1", "  -1"},
      {bkCode128, "QC-01", "QC-01"},
  };
  // One control is reused for every kind. SCOPED_TRACE tags any failure with the input text of the
  // case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bar->BarcodeKind = c.kind;
    EXPECT_EQ(bar->EncodableText(c.text), c.encoded);
  }
}

// The box spans 10 to 210 layout pixels across. Every bar must become a TPageShape inside that
// box, and the value must still print as text below the bars.
TEST_F(NvCtrlsFixture, BarsAreDrawnAsRectanglesWithTheTextBelowAndAnUnencodableValueKeepsItsText) {
  auto* bar = AddPrintable<TNvQRDBBarcode>(*form, *detail, "bcTD001", 10, 10, 200, 60);
  bar->DataField = "TD001";
  bar->BarcodeKind = bkEAN13;
  std::string dump = Run({"123456789012"});
  EXPECT_TRUE(bar->EncodeError().empty()) << bar->EncodeError();
  // Twelve EAN-13 digits produce more than 20 bars. An empty EncodeError confirms that the value
  // was accepted.
  EXPECT_GT(bar->Bars().size(), 20u);
  EXPECT_NE(dump.find("\"123456789012\""), std::string::npos) << dump;
  std::size_t rects = 0;
  for (const auto& r : rep->Pages().Page(0).Records())
    if (std::holds_alternative<TPageShape>(r)) {
      const auto& shape = std::get<TPageShape>(r);
      // 150 and 3150 are the box's left edge (10 pixels) and right edge (210 pixels) at 15 twips
      // each, both offset by the 567 of the margin.
      EXPECT_GE(shape.Bounds.Left, 567 + 150);  // inside the printable's box, after the margin
      EXPECT_LE(shape.Bounds.Right, 567 + 3150);
      ++rects;
    }
  // The layout has no other shapes, so the number of shapes must equal the number of bars: one
  // rectangle per bar.
  EXPECT_EQ(rects, bar->Bars().size());

  // Seventeen digits cannot be encoded as EAN-13. The control reports an error and keeps no bars,
  // yet the dump still contains the digits as text.
  dump = Run({"12345678901234567"});  // too long for EAN-13
  EXPECT_FALSE(bar->EncodeError().empty());
  EXPECT_TRUE(bar->Bars().empty());
  EXPECT_NE(dump.find("\"12345678901234567\""), std::string::npos) << dump;
}

}  // namespace
}  // namespace nv::test
