// The base form: pictures for disabled buttons, fonts of the English interface, language
// packs over the class chain in the three interface languages, and pictures of the option
// form as a user sees it.
#include "framework/NVForm.h"

#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "controls/NvCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/FormPicture.h"

namespace nv::testing {
namespace {

// kT is the transparent colour only because BlockPicture leaves the whole border ring in it, the
// bottom-left pixel included; kLight fills the block and kDark is the centre of the second case.
constexpr TColor kT = static_cast<TColor>(0xFF00FF);  // transparent (the bottom-left pixel)
constexpr TColor kLight = static_cast<TColor>(0xC0C0C0);
constexpr TColor kDark = static_cast<TColor>(0x202020);

// A 5 x 5 picture: a light 3 x 3 block on the transparent colour, its centre as given.
TBitmap BlockPicture(TColor centre) {
  // The border ring of width one keeps kT, so every outer pixel of the 3 x 3 block touches the
  // transparent colour, while the centre (2,2) touches only block pixels.
  TBitmap p(5, 5, pf24bit);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) p.SetPixel(x, y, kT);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x) p.SetPixel(x, y, kLight);
  p.SetPixel(2, 2, centre);
  return p;
}

// The disabled half as letters: F button face, S shadow, H highlight.
std::string DisabledHalf(const TBitmap& p) {
  std::string rows;
  for (int y = 0; y < p.Height(); ++y) {
    // Starts at Width() / 2, so on the 10-wide result of AddDisabledPicture it reads columns 5 to
    // 9, the added disabled picture, as one text row per pixel row, such as "FSSSF\n".
    for (int x = p.Width() / 2; x < p.Width(); ++x) {
      TColor c = p.Pixel(x, y);
      // Colours are compared after ColorToRGB because the button colours are system colours. A
      // pixel that matches none of the three becomes '?', so a stray colour shows up in the
      // compared string.
      rows += c == ColorToRGB(clBtnShadow)      ? 'S'
              : c == ColorToRGB(clBtnHighlight) ? 'H'
              : c == ColorToRGB(clBtnFace)      ? 'F'
                                                : '?';
    }
    rows += '\n';
  }
  return rows;
}

TEST(DisabledPicture, OutlineAndDarkPixelsAreEmbossed) {
  struct Case {
    const char* name;
    TColor centre;
    const char* disabled;
  } cases[] = {
      // pixels beside the transparent colour are marked; a light inner pixel is not
      {"light centre", kLight, "FFFFF\nFSSSF\nFSHSH\nFSSSH\nFFHHH\n"},
      {"dark centre", kDark, "FFFFF\nFSSSF\nFSSSH\nFSSSH\nFFHHH\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected rows read this way: the ring pixels of the block are S, and each S gives an H
    // one step right and down unless that pixel is S itself. So the light centre becomes H below
    // (1,1), and the dark centre is S and pushes its H onto (3,3), which is already S.
    TBitmap picture = BlockPicture(c.centre);
    // numGlyphs is in and out: the call turns 1 into 2 and widens the picture in place from 5 to
    // 10.
    int numGlyphs = 1;
    ASSERT_TRUE(AddDisabledPicture(picture, numGlyphs));
    EXPECT_EQ(numGlyphs, 2);
    ASSERT_EQ(picture.Width(), 10);
    EXPECT_EQ(DisabledHalf(picture), c.disabled);
    // A fresh copy is needed because picture was widened in place; columns 0 to 4 must still hold
    // the original pixels.
    TBitmap original = BlockPicture(c.centre);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(picture.Pixel(x, y), original.Pixel(x, y));
  }
  // A picture that already counts two glyphs is refused: the call returns false and the width
  // stays 5.
  TBitmap two = BlockPicture(kLight);
  int numGlyphs = 2;
  EXPECT_FALSE(AddDisabledPicture(two, numGlyphs)) << "two pictures stay as they are";
  EXPECT_EQ(two.Width(), 5);
}

// A TNVForm with one control of each kind checked: a speed button with one 5 x 5 glyph, a bit
// button whose 10-wide glyph already counts two, and a lookup edit set to one glyph.
class TfrmButtons : public TNVForm {
  NV_CLASS(TfrmButtons, TNVForm)
 public:
  explicit TfrmButtons(TComponent* owner) : TNVForm(owner) {
    one = new TSpeedButton(this);
    one->SetName("one");
    TBitmap p = BlockPicture(kLight);
    one->Glyph()->Bitmap().Assign(p);
    two = new TBitBtn(this);
    two->SetName("two");
    TBitmap q(10, 5, pf24bit);
    two->Glyph()->Bitmap().Assign(q);
    two->SetNumGlyphs(2);
    lookup = new TNvBtnDBEdit(this);
    lookup->SetName("lookup");
    lookup->Glyph()->Bitmap().Assign(p);
    lookup->SetNumGlyphs(1);
  }
  TSpeedButton* one;
  TBitBtn* two;
  TNvBtnDBEdit* lookup;
};
NV_PUBLISH(TfrmButtons) {}

using BaseForm = DemoSuite;

// Made with nv::Create rather than NewForm, so the fixture's TearDown does not know the form and
// the test frees it itself. Caption, client width and KeyPreview come from the base form, since
// TfrmButtons sets none of them.
TEST_F(BaseForm, CreatingTheFormGivesOnePictureButtonsADisabledPicture) {
  auto* form = nv::Create<TfrmButtons>(nullptr);
  EXPECT_EQ(form->one->NumGlyphs(), 2);
  EXPECT_EQ(form->one->Glyph()->Width(), 10);
  EXPECT_EQ(form->two->NumGlyphs(), 2);
  EXPECT_EQ(form->two->Glyph()->Width(), 10);
  EXPECT_EQ(form->lookup->NumGlyphs(), 2) << "the button of a labelled lookup edit";
  EXPECT_EQ(form->Caption(), "NVForm");
  EXPECT_EQ(form->ClientWidthProp(), 400);
  EXPECT_TRUE(form->KeyPreview());
  form->Free();
}

TEST_F(BaseForm, CodePageMessagesCarryTheFormsCaption) {
  auto* form = nv::Create<TfrmButtons>(nullptr);
  // An empty text shows no dialog: the call returns mrNone and the journal stays empty.
  EXPECT_EQ(form->ShowCodeMessage("", mtError, {mbOK}), mrNone) << "nothing to show";
  EXPECT_TRUE(HeadlessInteraction().Journal().empty());
  // Queues the answer the headless user gives to the next dialog, so ShowCodeMessage returns mrNo
  // and its request is journal entry 0.
  HeadlessInteraction().Answer(mrNo);
  EXPECT_EQ(form->ShowCodeMessage(SysText("确实要删除此方案吗？"), mtConfirmation, {mbYes, mbNo}),
            mrNo);
  const TDialogRequest& r = HeadlessInteraction().Journal().at(0).Request;
  EXPECT_EQ(r.Caption, "NVForm");
  EXPECT_EQ(U(r.Text), "确实要删除此方案吗？      ") << "a Chinese text ends in six blanks";
  form->Free();
}

// Both cases keep GB2312_CHARSET and only the face changes. ClientConfig is rewritten before
// NewForm in each case because the form made after it is the one that shows the setting; TearDown
// frees both forms.
TEST_F(BaseForm, TheEnglishInterfaceSetsTahomaOnEveryControl) {
  struct Case {
    const char* codePage;
    const char* font;
    TFontCharset charset;
  } cases[] = {{"936", "宋体", GB2312_CHARSET}, {"437", "Tahoma", GB2312_CHARSET}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    ClientConfig(c.codePage);
    TfrmQCPTest* form = NewForm();
    for (TControl* control :
         {static_cast<TControl*>(form->edtTD001), static_cast<TControl*>(form->btnOk),
          static_cast<TControl*>(form->lblToday)}) {
      EXPECT_EQ(U(control->Font()->Name()), c.font) << control->Name();
      EXPECT_EQ(control->Font()->Charset(), c.charset) << control->Name();
    }
  }
}

// XML attribute text: the accelerator mark is an entity.
std::string Xml(std::string text) {
  // Each ampersand becomes &amp; and the next search starts five bytes on, past the inserted
  // entity, so its own ampersand is not replaced again: "取消(&C)" becomes "取消(&amp;C)".
  for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 5))
    text.replace(at, 1, "&amp;");
  return text;
}

// The packs of the base and of the report: the report's pack is applied last.
void InstallPacks(const std::string& language) {
  struct Texts {
    std::string ok, cancel, page, label, option, view;
  };
  // Only the texts passed through Xml below, the print and cancel captions, carry an accelerator
  // mark that needs escaping.
  Texts t = language == "ENG" ? Texts{"Print",         "Cancel",          "Basic options",
                                      "Document type", "condition texts", "View"}
            : language == "CHT"
                ? Texts{"列印(&P)", "取消(&C)", "基本選項", "單據性質", "選擇條件文字", "檢視"}
                : Texts{"打印(&P)", "取消(&C)", "基本条件", "单据种类", "条件文字", "查看"};
  // The base pack labels btnOk "OK", but the report's pack, written next, labels it again, and the
  // expected captions show the report's text winning.
  DemoSuite::Pack(language, "TfrmBaseGene",
                  "<TfrmBaseGene>\n  <btnOk Caption=\"OK\"/>\n  <ToolButton1 Caption=\"" + t.view +
                      "\"/>\n  <btnCancel Caption=\"" + Xml(t.cancel) +
                      "\"/>\n  <tsOption1 Caption=\"" + t.page + "\"/>\n  <sOption Msg=\"" +
                      t.option + "\"/>\n</TfrmBaseGene>\n");
  DemoSuite::Pack(language, "TfrmQCPTest",
                  "<TfrmQCPTest>\n  <btnOk Caption=\"" + Xml(t.ok) +
                      "\"/>\n  <lblTD001 Caption=\"" + t.label + "\"/>\n</TfrmQCPTest>\n");
}

// Every text the English user sees on the option form.
void InstallEnglishPacks() {
  DemoSuite::Pack("ENG", "TfrmBaseGene", R"xml(<TfrmBaseGene>
  <lblCondition Caption=" Schemes"/>
  <btnInsert Caption="&amp;Save"/>
  <btnOpen Caption="&amp;Open"/>
  <btnDelete Caption="&amp;Del"/>
  <tsOption1 Caption="Basic options"/>
  <ToolButton1 Caption="View"/>
  <tsOption2 Caption="System options"/>
  <lblToday Caption="Print date"/>
  <btnOk Caption="OK"/>
  <btnCancel Caption="Cancel"/>
  <sProjectName Msg="Scheme"/>
  <sCreateTime Msg="Created"/>
</TfrmBaseGene>
)xml");
  DemoSuite::Pack("ENG", "TfrmQCPTest", R"xml(<TfrmQCPTest>
  <btnOk Caption="Print"/>
  <lblTD001 Caption="Doc. type"/>
  <splTD003 Caption="Document date" BeginWords_0="From" BeginWords_1="From" FinalWords_0="To"
            FinalWords_1="To"/>
  <cboTD017 Items_0="All" Items_1="Audited" Items_2="Not audited"/>
  <chkTD018 Caption="Production permit issued"/>
</TfrmQCPTest>
)xml");
}

TEST_F(BaseForm, LanguagePacksRelabelTheFormInEachInterfaceLanguage) {
  struct Case {
    const char* codePage;
    const char* language;  // "" installs no packs
    // The code page the texts are decoded with; the English case reads under 936 because its texts
    // are plain ASCII.
    int shownIn;
    std::vector<std::string> labels;  // btnOk, btnCancel, tsOption1, lblTD001, sOption
  } cases[] = {
      {"936", "", 936, {"确定", "取消", "基本选项", "单据性质", "选择条件文字"}},
      {"936", "CHS", 936, {"打印(&P)", "取消(&C)", "基本条件", "单据种类", "条件文字"}},
      {"950", "CHT", 950, {"列印(&P)", "取消(&C)", "基本選項", "單據性質", "選擇條件文字"}},
      {"437", "ENG", 936, {"Print", "Cancel", "Basic options", "Document type", "condition texts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + " " + c.language);
    ClientConfig(c.codePage);
    // An empty language installs nothing, so the first case shows the form's built-in texts.
    if (*c.language) InstallPacks(c.language);
    TfrmQCPTest* form = StartedForm();
    form->Show();
    // sOption is a message text rather than a control, so it is read with LangText from the
    // TfrmBaseGene pack, with the Chinese text as default.
    std::string option = form->LangText("TfrmBaseGene", "sOption", SysText("选择条件文字"));
    // The message text is converted from GB to Big5 for the CHT case, so that it decodes under 950
    // like the captions the form shows.
    if (c.shownIn == 950) option = form->NvConverter->GBToBig5(option);
    std::vector<std::string> labels = {
        U(form->btnOk->Caption(), c.shownIn), U(form->btnCancel->Caption(), c.shownIn),
        U(form->tsOption1->Caption(), c.shownIn), U(form->lblTD001->Caption(), c.shownIn),
        U(option, c.shownIn)};
    EXPECT_EQ(labels, c.labels);
    // Removing the packs after each case means no pack of one case is on disk for the next one.
    std::filesystem::remove_all(ClientPath() + "MultiLanguage");
  }
}

// The pack's root element speaks for the window itself: its caption and hint.
TEST_F(BaseForm, PackRootAttributesReachTheWindow) {
  // TfrmButtons derives directly from TNVForm, so only the TNVForm pack reaches it. The option
  // form gets both packs, and the expected hint shows the TfrmBaseGene pack prevailing.
  Pack("CHS", "TNVForm", "<TNVForm Caption=\"基础窗口\" Hint=\"基类提示\"/>");
  Pack("CHS", "TfrmBaseGene", "<TfrmBaseGene Hint=\"选择打印条件\"/>");
  auto* dialog = nv::Create<TfrmButtons>(nullptr);
  dialog->Show();
  EXPECT_EQ(U(dialog->Caption()), "基础窗口");
  EXPECT_EQ(U(dialog->Hint()), "基类提示");
  dialog->Free();
  TfrmQCPTest* form = StartedForm();
  form->Show();
  EXPECT_EQ(U(form->Hint()), "选择打印条件") << "the option form's own pack, over its base's";
}

TEST_F(BaseForm, DerivedPacksLeaveTheBaseFormsPackOut) {
  // Only this TNVForm pack names btnCancel, so "基类" shows the pack was applied and "取消" shows it
  // was left out.
  Pack("CHS", "TNVForm", "<TNVForm><btnCancel Caption=\"基类\"/></TNVForm>");
  TfrmQCPTest* form = StartedForm();
  struct Case {
    const char* name;
    bool derivedOnly;
    bool withAncestors;
    const char* cancel;
  } cases[] = {{"the whole chain", false, true, "基类"},
               {"without the base form", true, true, "取消"},
               {"the form's own class", false, false, "取消"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset in each case so that the caption one case reaches does not carry into the next.
    form->btnCancel->SetCaption(SysText("取消"));
    if (c.derivedOnly)
      form->ApplyDerivedLanguagePacks(*form, c.withAncestors);
    else
      form->ApplyLanguagePacks(*form, c.withAncestors);
    EXPECT_EQ(U(form->btnCancel->Caption()), c.cancel);
  }
}

TEST_F(BaseForm, PicturesOfTheOptionFormInTheThreeLanguages) {
  struct Case {
    const char* codePage;
    const char* language;
    const char* file;
  } cases[] = {{"936", "CHS", "framework_option_chs.png"},
               {"950", "CHT", "framework_option_cht.png"},
               {"437", "ENG", "framework_option_eng.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each language writes its own MultiLanguage folder, so packs from earlier cases stay on disk
    // without touching this one; TearDown clears them at the end.
    ClientConfig(c.codePage);
    if (std::string(c.language) == "ENG")
      InstallEnglishPacks();
    else
      InstallPacks(c.language);
    TfrmQCPTest* form = StartedForm();
    form->Show();
    form->edtTD001->SetText("QC09");
    form->cboTD017->SetItemIndex(1);
    // Written into the build directory. The size check only confirms that a picture of some
    // substance was saved.
    std::string file = std::string(QC_BINARY_DIR) + "/" + c.file;
    SaveFormPicture(*form, file);
    EXPECT_TRUE(std::filesystem::file_size(file) > 1000);
    form->pgOption->SelectTab(form->tsOption2);
    // substr drops the four characters of ".png", so framework_option_chs.png gives
    // framework_option_chs_system.png.
    SaveFormPicture(*form, file.substr(0, file.size() - 4) + "_system.png");
    EXPECT_LE(form->lblToday->Left() + form->lblToday->Width(), form->edPrintDate->Left())
        << "the print date's caption stays clear of its edit";
    if (std::string(c.language) == "CHT")
      EXPECT_EQ(form->lblToday->Font()->Charset(), CHINESEBIG5_CHARSET)
          << "the system page's Big5 texts are shown as Big5";
    // The remaining checks rely on the full English packs that InstallEnglishPacks writes.
    if (std::string(c.language) != "ENG") continue;
    // Every text of the English window comes from its packs, in the English face.
    EXPECT_EQ(form->lstCondition->Columns()->Items(0)->Caption(), "Scheme");
    EXPECT_EQ(form->lstCondition->Columns()->Items(1)->Caption(), "Created");
    EXPECT_EQ(form->splTD003->lblBegin->Caption(), "From");
    EXPECT_EQ(form->splTD003->lblFinal->Caption(), "To");
    EXPECT_EQ(form->lblToday->Font()->Name(), "Tahoma");
  }
}

}  // namespace
}  // namespace nv::testing
