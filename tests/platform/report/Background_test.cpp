// Background pictures with their print flag, pictures kept in the form text, paper sizes.
#include <gtest/gtest.h>

#include "ReportTestUtil.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Page.h"
#include "platform/rtti/FormText.h"

namespace nv::test {
namespace {

// A 200 x 100 metafile holding one horizontal line across its middle.
std::string SmallEmf() {
  TEmfWriter emf(200, 100);
  emf.MoveTo(0, 50);
  emf.LineTo(200, 50);
  return emf.Bytes();
}

class BackgroundFixture : public ::testing::Test {
 protected:
  // The report's name matches the member the round-trip test reads back. Half-page style puts two
  // voucher pages on each sheet, and one detail band of height 30 is added.
  void SetUp() override {
    RegisterReportClasses();
    form = std::make_unique<TfrmReportTest>(nullptr);
    form->SetName("frmReportTest");
    rep = new TQuickRep(form.get());
    rep->SetName("QuickRep1");
    rep->PageStyle = qrHalfPage;
    AddBand(*form, "Detail", rbDetail, 30);
  }
  // Counts the picture records on a prepared page; each background copy shows up as one.
  int Pictures(int page) {
    int n = 0;
    for (const auto& r : rep->Pages().Page(page).Records())
      n += std::holds_alternative<TPagePicture>(r);
    return n;
  }
  std::unique_ptr<TfrmReportTest> form;
  TQuickRep* rep = nullptr;
};

TEST_F(BackgroundFixture, TheBackgroundPrintsAtTheMarginsOfEveryVoucherPageWhenItsFlagIsOn) {
  rep->Background()->LoadFromBytes(SmallEmf());
  ASSERT_TRUE(rep->Background()->Error().empty()) << rep->Background()->Error();
  auto data = VoucherLines({"a", "b"});
  rep->SetDataSet(data.get());
  auto* detail = rep->Bands()[0];
  auto* seq = AddPrintable<TQRDBText>(*form, *detail, "txtTD001", 0, 0);
  seq->DataField = "TD001";
  auto* group = new TQRGroup(form.get());
  group->SetParentComponent(rep);
  group->Expression = "TD001";
  rep->SetPageStartBand(group);  // a voucher a record
  rep->SetPageDetailBand(detail);
  rep->Prepare();
  ASSERT_EQ(rep->PageCount(), 1);  // two voucher pages on one sheet
  ASSERT_EQ(Pictures(0), 2);
  std::vector<TRect> places;
  for (const auto& r : rep->Pages().Page(0).Records())
    if (const auto* p = std::get_if<TPagePicture>(&r)) places.push_back(p->Bounds);
  // Each copy sits 10 mm in from the sheet's left edge and from the top of its half. Its 3000 x
  // 1500 twip size equals 200 x 100 pixels at 15 twips a pixel.
  int m = MillimetresToTwips(10);
  int half = rep->Page()->HeightTwips() / 2;
  EXPECT_EQ(places, (std::vector<TRect>{{m, m, m + 3000, m + 1500},
                                        {m, half + m, m + 3000, half + m + 1500}}));

  // Clearing the flag and preparing again removes both copies.
  rep->PrintBackground = false;
  rep->Prepare();
  EXPECT_EQ(Pictures(0), 0);
}

TEST_F(BackgroundFixture, ADamagedPictureKeepsItsBytesDrawsNothingAndSaysWhy) {
  std::string bytes = SmallEmf();
  // Cutting to 60 bytes leaves less than the 88-byte header the error names.
  bytes.resize(60);
  rep->Background()->LoadFromBytes(bytes);
  EXPECT_EQ(rep->Background()->Image(), nullptr);
  EXPECT_EQ(rep->Background()->Error(),
            "EMF: 60 bytes is too short for a header (at least 88 bytes expected)");
  rep->Prepare();
  EXPECT_EQ(Pictures(0), 0);
  // The damaged bytes are kept as loaded, so they are not lost.
  EXPECT_EQ(rep->Background()->Bytes(), bytes);
}

TEST_F(BackgroundFixture, PicturesAndPageSettingsRoundTripThroughFormText) {
  rep->Background()->LoadFromBytes(SmallEmf());
  rep->PrintBackground = false;
  rep->Page()->SetPaperSize(qr::A4);
  rep->PrinterSettings()->PrinterIndex = 2;
  auto* image = AddPrintable<TQRImage>(*form, *rep->Bands()[0], "imgLogo", 0, 0);
  image->Picture()->LoadFromBytes(SmallEmf());
  auto* memo = AddPrintable<TQRMemo>(*form, *rep->Bands()[0], "moNote", 0, 0);
  memo->Lines()->Add("one");
  memo->Lines()->Add("two");
  std::string text = WriteComponentText(*form);
  TfrmReportTest copy(nullptr);
  ReadComponentText(copy, text);
  // Writing the copy again must give identical text, so each written property is read back
  // unchanged.
  EXPECT_EQ(WriteComponentText(copy), text);
  ASSERT_NE(copy.QuickRep1, nullptr);
  EXPECT_EQ(copy.QuickRep1->Background()->Bytes(), SmallEmf());
  EXPECT_NE(copy.QuickRep1->Background()->Image(), nullptr);
  EXPECT_FALSE(copy.QuickRep1->PrintBackground);
  EXPECT_EQ(copy.QuickRep1->Page()->PaperSize(), qr::A4);
  EXPECT_EQ(copy.QuickRep1->PrinterSettings()->PrinterIndex, 2);
  // PageStyle is checked in the written text itself.
  EXPECT_NE(text.find("PageStyle = qrHalfPage"), std::string::npos) << text;
}

// The 200 x 100 pixel picture in a 50 x 40 box: at its own size it shows only what falls
// inside the box; stretched it fills the box and needs no clip.
TEST_F(BackgroundFixture, AnImageLargerThanItsBoxIsClippedToTheBox) {
  // A box 10 px from the left and 50 x 40 px in size spans 150, 0 to 900, 600 in twips at 15 twips
  // a pixel, once the margins below are zero.
  auto* image = AddPrintable<TQRImage>(*form, *rep->Bands()[0], "imgLogo", 10, 0, 50, 40);
  image->Picture()->LoadFromBytes(SmallEmf());
  rep->PageStyle = qrNone;
  rep->Page()->LeftMargin = rep->Page()->TopMargin = 0;
  // Centred, the 3000 x 1500 picture is placed around the box centre (525, 300): 525 - 1500 = -975
  // and 300 - 750 = -450. Stretched, it takes the box itself and needs no clip.
  struct Case {
    const char* name;
    bool stretch;
    bool center;
    std::vector<std::string> kinds;
    TRect picture;
  } cases[] = {
      {"own size", false, false, {"clip", "picture", "end"}, {150, 0, 3150, 1500}},
      {"centred", false, true, {"clip", "picture", "end"}, {-975, -450, 2025, 1050}},
      {"stretched", true, false, {"picture"}, {150, 0, 900, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    image->Stretch = c.stretch;
    image->Center = c.center;
    rep->Prepare();
    std::vector<std::string> kinds;
    TRect picture{};
    for (const auto& r : rep->Pages().Page(0).Records()) {
      if (const auto* p = std::get_if<TPagePicture>(&r)) {
        kinds.emplace_back("picture");
        picture = p->Bounds;
      } else if (const auto* clip = std::get_if<TPageClip>(&r)) {
        // A TPageClip either opens a clip (Kind Clip) or ends one; each opening clip must equal
        // the box.
        bool begins = clip->Kind == TPageRecordKind::Clip;
        kinds.emplace_back(begins ? "clip" : "end");
        if (begins) EXPECT_EQ(clip->Bounds, (TRect{150, 0, 900, 600}));
      }
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(picture, c.picture);
  }
}

TEST(PaperSizes, NamesInTheirOrderAndSizesSetWidthAndLength) {
  const auto& names = PaperSizeNames();
  // 28 names, from Default at 0 to Custom at 27.
  ASSERT_EQ(names.size(), 28u);
  EXPECT_EQ(names[0], "Default");
  EXPECT_EQ(names[9], "A4");
  EXPECT_EQ(names[16], "qr10X14");
  EXPECT_EQ(names[27], "Custom");
  EXPECT_EQ(UnitNames(),
            (std::vector<std::string>{"MM", "Inches", "Pixels", "Characters", "Native"}));
  TQRPage page;
  page.SetPaperSize(qr::A4);
  EXPECT_DOUBLE_EQ(page.PaperWidth, 210);
  EXPECT_DOUBLE_EQ(page.PaperLength, 297);
  page.PaperWidth = 100;
  page.SetPaperSize(qr::Custom);  // keeps the figures
  EXPECT_DOUBLE_EQ(page.PaperWidth, 100);
  page.Units = qr::Inches;
  EXPECT_NEAR(page.Value(1), 297 / 25.4, 1e-9);  // length
  EXPECT_NEAR(page.Value(3), 100 / 25.4, 1e-9);  // width
  // An index with no meaning gives 0.
  EXPECT_EQ(page.Value(7), 0);
}

}  // namespace
}  // namespace nv::test
