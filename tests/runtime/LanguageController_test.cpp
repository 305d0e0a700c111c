/*
 * Each test writes a language pack, an XML file under the client's MultiLanguage/<language>/
 * folder, then builds the sample form, points a controller at it, activates it and reads the pack
 * into the form's components. The checks show which property assignments land and which are
 * skipped without touching the others. Other cases cover message lookup with a default, how the
 * UICodePage in BatonC.ini picks the language folder, the controller's open and close events and
 * errors, activation deferred while loading, and the name-based property helpers.
 */
#include "runtime/LanguageController.h"

#include <gtest/gtest.h>

#include "RuntimeFixture.h"
#include "SampleForm.h"
#include "platform/core/CodePage.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/wwdbcomb.h"
#include "runtime/LibVCLs.h"

namespace nv {
namespace {

using sample::TfrmSample;

// The fixture's helpers write straight into ClientPath(), so every pack and code page file a test
// makes lands where the controller and GetMessage look.
class LanguagePack : public testing::SuiteMachine {
 protected:
  void SetUp() override {
    SuiteMachine::SetUp();
    Install();
  }
  // A pack written in GB with its encoding declared, as the suite installs them.
  std::string Pack(const std::string& language, const std::string& name,
                   const std::string& utf8Body, const std::string& encoding = "GB2312") {
    const std::string file = ClientPath() + "MultiLanguage/" + language + "/" + name + ".Lng";
    const std::string text = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + utf8Body;
    // Only a UTF-8 pack keeps its bytes as written; any other declared encoding is still converted
    // with the GB code page.
    testing::WriteFile(file, encoding == "UTF-8" ? text : Utf8ToAnsi(text, kCodePageGB));
    return file;
  }
  // Replaces the whole BatonC.ini with a single [CodePage] section, which is what picks the
  // language folder below: 936 gives CHS, 437 gives ENG, and 1252 or 950 give no folder.
  void CodePage(const std::string& ui) {
    testing::WriteFile(ClientPath() + "BatonC.ini", "[CodePage]\nUICodePage=" + ui + "\n");
  }
  // Turns a UTF-8 literal into system text, the form the reader stores in properties, so
  // expectations compare like with like.
  static std::string S(std::string_view utf8) { return SysText(utf8); }
};

// The pnlHost element checks exclusion, and lblInner checks that components an excluded one owns
// are still read.
constexpr const char* kSamplePack = R"(<TfrmSample Caption="清场记录打印" Hint="选择条件">
  <btnOk Caption="确定" Hint="开始打印"/>
  <cboKind Items_2="已审核" Items_0="全部"/>
  <lvList Columns_1.Caption="批号" Columns_0.Width="80" Font.Name="宋体" Font.Charset="GB2312_CHARSET"
          Color="clRed" Caption="列表"/>
  <pnlHost Caption="不应出现"/>
  <lblInner Caption="内部"/>
</TfrmSample>)";

TEST_F(LanguagePack, RelabelsASampleForm) {
  Pack("CHS", "TfrmSample", kSamplePack);
  TfrmSample form(nullptr);
  TNvLangController controller(&form);
  // Spaces and upper case are given on purpose: pnlHost is still excluded, so the name is matched
  // trimmed and without regard to case.
  controller.ExcludeControls()->Add(" PNLHOST ");
  controller.SetLangPackageName("TfrmSample");
  // Naming the pack only fixes the file path, in backslash form, and does not open it.
  EXPECT_EQ(controller.FileName(), ClientPath() + "MultiLanguage\\CHS\\TfrmSample.Lng");
  EXPECT_FALSE(controller.Active());
  controller.SetActive(true);
  ASSERT_TRUE(controller.Active());
  controller.GetLangReader().ReadComponent(form);

  EXPECT_EQ(form.Caption, S("清场记录打印"));
  EXPECT_EQ(form.Hint, S("选择条件"));
  EXPECT_EQ(form.btnOk->Caption, S("确定"));
  EXPECT_EQ(form.btnOk->Hint, S("开始打印"));
  // Items_N replaces line N alone, so the untranslated line at index 1 stays between the two new
  // ones.
  EXPECT_EQ(form.cboKind->ItemsList()->Text(), S("全部\r\nB\r\n已审核\r\n"));
  EXPECT_EQ(form.lvList->Columns->ItemAs<sample::TListColumn>(1).Caption, S("批号"));
  EXPECT_EQ(form.lvList->Columns->ItemAs<sample::TListColumn>(0).Width, 80);
  EXPECT_EQ(form.lvList->FontObject()->Name(), S("宋体"));
  EXPECT_EQ(form.lvList->FontObject()->Charset(), GB2312_CHARSET);
  EXPECT_EQ(form.lvList->Color, clRed);
  EXPECT_EQ(form.lvList->Caption, S("列表"));
  EXPECT_EQ(form.pnlHost->Caption, "host") << "excluded";
  EXPECT_EQ(form.lblInner->Caption, S("内部")) << "what an excluded component owns is still read";
}

// Every assignment on an element that cannot apply is skipped, and the element's other assignments
// still take effect.
TEST_F(LanguagePack, AssignmentsThatDoNotFitAreSkipped) {
  Pack("CHS", "TfrmSample", R"(<TfrmSample>
  <btnOk Items_5="五" Items_99999999="huge" Color="clNoSuchColour" Nothing="x" Caption="好" Font.Nothing="x"/>
  <lvList Columns_9.Caption="越界" Rows_1.Caption="无" Columns_x.Caption="坏" Items.Caption="x"
          Hint="提示"/>
</TfrmSample>)");
  TfrmSample form(nullptr);
  form.btnOk->ItemsList()->SetText("a\nb\n");
  form.lvList->Caption = "kept";
  TNvLangController controller(&form);
  controller.SetLangPackageName("TfrmSample");
  controller.SetActive(true);
  controller.GetLangReader().ReadComponent(form);
  // Items_5 on a two-line list pads with three empty lines before the new one, giving six lines,
  // while Items_99999999 adds nothing.
  EXPECT_EQ(form.btnOk->ItemsList()->Text(), "a\r\nb\r\n\r\n\r\n\r\n" + S("五") + "\r\n");
  // An unknown colour name leaves the default colour in place.
  EXPECT_EQ(form.btnOk->Color, clWindow);
  EXPECT_EQ(form.btnOk->Caption, S("好"));
  // lvList has no Items to follow, so Items.Caption is dropped rather than falling back to
  // lvList's own Caption.
  EXPECT_EQ(form.lvList->Caption, "kept") << "a path that cannot be followed changes nothing";
  EXPECT_EQ(form.lvList->Hint, S("提示"));
}

TEST_F(LanguagePack, ListViewItemsAndTreeNodesByIndex) {
  Pack("CHS", "TfrmSample", R"(<TfrmSample>
  <lvRows Columns_1.Caption="批号" Items_1.Caption="设备" Items_9.Caption="越界" Items_0.Width="9"/>
  <tvSteps Items_2.Text="审核" Items_0.Caption="不是节点的属性" Items_7.Text="越界"/>
</TfrmSample>)");
  TfrmSample form(nullptr);
  auto* rows = new TListView(&form);
  rows->SetName("lvRows");
  rows->Columns()->Add()->SetCaption("No");
  rows->Columns()->Add()->SetCaption("Lot");
  for (const char* caption : {"a", "b"}) rows->Items()->Add()->SetCaption(caption);
  auto* steps = new TTreeView(&form);
  steps->SetName("tvSteps");
  // Tree A with child B, then root C: counted depth first, A is 0, B is 1 and C is 2, so Items_2
  // renames C.
  steps->Items()->AddChild(steps->Items()->Add(nullptr, "A"), "B");
  steps->Items()->Add(nullptr, "C");
  TNvLangController controller(&form);
  controller.SetLangPackageName("TfrmSample");
  controller.SetActive(true);
  controller.GetLangReader().ReadComponent(form);
  EXPECT_EQ(rows->Columns()->Items(1)->Caption(), S("批号"));
  EXPECT_EQ(rows->Items()->Item(1)->Caption(), S("设备"));
  EXPECT_EQ(rows->Items()->Item(0)->Caption(), "a");
  // Items_0.Width names no property of a row and Items_9 lies past the two rows, so both are
  // skipped.
  EXPECT_EQ(rows->Items()->Count(), 2) << "an index beyond the rows adds none";
  EXPECT_EQ(steps->Items()->Item(0)->Text(), "A");
  EXPECT_EQ(steps->Items()->Item(2)->Text(), S("审核")) << "nodes count depth first";
  EXPECT_EQ(steps->Items()->Count(), 3);
}

// Relabelling the selected item of a combo box must not lose the user's choice.
TEST_F(LanguagePack, ComboBoxesKeepTheSelectedItemThroughTheirPack) {
  Pack("CHS", "TfrmSample", R"(<TfrmSample>
  <cboPlain Items_0="全部" Items_1="已审核"/>
  <cboData Items_0="全部" Items_1="已审核"/>
</TfrmSample>)");
  TfrmSample form(nullptr);
  auto* plain = new TComboBox(&form);
  plain->SetName("cboPlain");
  auto* data = new TwwDBComboBox(&form);
  data->SetName("cboData");
  // A plain and a data-aware combo box get the same setup, a drop-down list with the second item
  // selected.
  for (TComboBox* combo : {plain, static_cast<TComboBox*>(data)}) {
    combo->SetStyle(csDropDownList);
    combo->Items()->SetText("All\nAudited\n");
    combo->SetItemIndex(1);
  }
  TNvLangController controller(&form);
  controller.SetLangPackageName("TfrmSample");
  controller.SetActive(true);
  controller.GetLangReader().ReadComponent(form);
  for (TComboBox* combo : {plain, static_cast<TComboBox*>(data)}) {
    SCOPED_TRACE(combo->Name());
    // After the items are relabelled, the index is unchanged and the shown text is the new label.
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), S("已审核"));
  }
}

TEST_F(LanguagePack, NamesThatWouldBreakTheSelectionSelectNothing) {
  const auto document = XmlFromText("<root><a Msg=\"A\"/><b Msg=\"B\"/></root>");
  ASSERT_EQ(document->ParseErrorCode(), 0);
  std::string value;
  EXPECT_TRUE(document->SelectAttribute("b", "Msg", value));
  EXPECT_EQ(value, "B");
  // Each key carries path, predicate, wildcard, namespace or quote syntax, or is empty, and must
  // match nothing rather than some other element.
  for (const char* key :
       {"a|//b", "a']", "*", "a/b", "a b", "a[1]", "", "x:a", "//b", "a\"", "b or 1=1"})
    EXPECT_EQ(document->SelectElement(key), nullptr) << key;
}

TEST_F(LanguagePack, GetMessageWithAndWithoutThePack) {
  const char* kDefault = "No data to print!";
  EXPECT_EQ(GetMessage(dtClient, "TfrmBaseGene", "sNoData", kDefault), kDefault) << "no pack";
  Pack("CHS", "TfrmBaseGene",
       R"(<TfrmBaseGene><sNoData Msg="没有可打印的资料!"/><sCount Msg="共 %d 笔"/>)"
       R"(<sBad Msg="%s %d"/><sNoMsg Text="x"/></TfrmBaseGene>)");
  EXPECT_EQ(GetMessage(dtClient, "TfrmBaseGene", "sNoData", kDefault), S("没有可打印的资料!"));
  // An element without a Msg attribute counts as missing and gives the default.
  EXPECT_EQ(GetMessage(dtClient, "TfrmBaseGene", "sNoMsg", kDefault), kDefault);
  EXPECT_EQ(GetMessage(dtClient, "TfrmBaseGene", "sMissing", kDefault), kDefault);
  EXPECT_EQ(GetMessage(dtClient, "TfrmBaseGene", "sNoData']|//*[@Msg", kDefault), kDefault);
  EXPECT_EQ(GetMessageFmt(dtClient, "TfrmBaseGene", "sCount", "%d rows", {3}), S("共 3 笔"));
  // "%s %d" does not fit a single integer, so the default is formatted instead: 3 into "%d rows"
  // gives "3 rows".
  EXPECT_EQ(GetMessageFmt(dtClient, "TfrmBaseGene", "sBad", "%d rows", {3}), "3 rows")
      << "a pack text that does not fit its arguments falls back to the default";

  Pack("ENG", "TfrmBaseGene", R"(<TfrmBaseGene><sNoData Msg="Nothing to print."/></TfrmBaseGene>)",
       "UTF-8");
  CodePage("437");
  EXPECT_EQ(GetLangFolder(dtClient), ClientPath() + "MultiLanguage\\ENG\\");
  EXPECT_EQ(GetMessage(dtClient, "TfrmBaseGene", "sNoData", kDefault), "Nothing to print.");
  CodePage("1252");
  // With no folder for 1252, a pack in another language is not used, and the default comes back.
  EXPECT_EQ(GetLangFolder(dtClient), "");
  EXPECT_EQ(GetMessage(dtClient, "TfrmBaseGene", "sNoData", kDefault), kDefault);
  CodePage("950");
  EXPECT_EQ(GetLangFolder(dtClient), "") << "no CHT folder";
  // The b tag is never closed, and GetMessage returns the default instead of raising the parse
  // error.
  testing::WriteFile(ClientPath() + "MultiLanguage/CHS/Broken.Lng", "<a><b Msg='x'></a>");
  CodePage("936");
  EXPECT_EQ(GetMessage(dtClient, "Broken", "b", kDefault), kDefault);
}

TEST_F(LanguagePack, ControllerStates) {
  TfrmSample form(nullptr);
  TNvLangController controller(&form);
  std::vector<std::string> events;
  controller.BeforeOpen = [&](TObject*) { events.push_back("BeforeOpen"); };
  controller.AfterOpen = [&](TObject*) { events.push_back("AfterOpen"); };
  controller.BeforeClose = [&](TObject*) { events.push_back("BeforeClose"); };
  controller.AfterClose = [&](TObject*) { events.push_back("AfterClose"); };
  controller.BeforeLoadComponent = [&](TComponent* c, TXmlNode) {
    events.push_back("Before " + c->Name());
  };

  // With no pack name set there is no file, and activation throws.
  try {
    controller.SetActive(true);
    FAIL();
  } catch (const LanguageControllerError& error) {
    EXPECT_STREQ(error.what(), "Cannot Find File !");
  }
  try {
    controller.GetLangReader();
    FAIL();
  } catch (const LanguageControllerError& error) {
    EXPECT_STREQ(error.what(), "No active LanguageController!");
  }
  const std::string broken = ClientPath() + "MultiLanguage/CHS/TfrmBroken.Lng";
  // The btnOk element is left open, so the error names the file, the line and column the parser
  // stopped at, and its message.
  testing::WriteFile(broken, "<TfrmBroken>\n  <btnOk Caption=\"x\">\n</TfrmBroken>");
  controller.SetLangPackageName("TfrmBroken");
  try {
    controller.SetActive(true);
    FAIL();
  } catch (const LanguageControllerError& error) {
    EXPECT_EQ(std::string(error.what()),
              ClientPath() +
                  "MultiLanguage\\CHS\\TfrmBroken.Lng, line 3, column 14: "
                  "Premature end of data in tag TfrmBroken line 1");
  }
  EXPECT_FALSE(controller.Active());

  Pack("CHS", "TfrmSample", kSamplePack);
  events.clear();
  controller.SetLangPackageName("TfrmSample");
  controller.SetActive(true);
  // Activating an active controller again fires no second pair of open events.
  controller.SetActive(true);
  // Reading one button fires BeforeLoadComponent once, with that button's name.
  controller.GetLangReader().ReadComponent(*form.btnOk);
  controller.SetLangPackageName("TfrmSample");
  EXPECT_TRUE(controller.Active()) << "the same name changes nothing";
  // A different name closes the open pack, firing the close events in order.
  controller.SetLangPackageName("TfrmOther");
  EXPECT_FALSE(controller.Active()) << "a new pack closes the old";
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "Before btnOk",
                                              "BeforeClose", "AfterClose"}));
}

TEST_F(LanguagePack, ActiveWhileLoadingWaitsForLoaded) {
  Pack("CHS", "TfrmSample", kSamplePack);
  TfrmSample form(nullptr);
  TNvLangController controller(&form);
  controller.SetLoading(true);
  // Properties are set by name while loading, as a form stream would set them.
  SetPropValue(controller, "LangPackageName", "TfrmSample");
  SetPropValue(controller, "Active", "True");
  EXPECT_FALSE(controller.Active());
  controller.SetLoading(false);
  // Active set during loading only takes effect in Loaded.
  controller.Loaded();
  EXPECT_TRUE(controller.Active());
  EXPECT_EQ(GetPropValue(controller, "DesignType"), "dtClient");
}

TEST(LibVCLs, PropertyHelpersByName) {
  sample::TSampleControl control(nullptr);
  control.Caption = "A";
  control.ItemIndex = 1;
  // Property names are matched without regard to case.
  EXPECT_TRUE(CheckPropertyExist(&control, "caption"));
  EXPECT_FALSE(CheckPropertyExist(&control, "Nothing"));
  EXPECT_FALSE(CheckPropertyExist(nullptr, "Caption"));
  EXPECT_FALSE(CheckPropertyExist(&control, ""));
  EXPECT_EQ(GetStringProperty(&control, "Caption"), "A");
  // Text is read only from string properties; a non-string property, like a null object, gives an
  // empty string.
  EXPECT_EQ(GetStringProperty(&control, "ItemIndex"), "") << "not a text property";
  EXPECT_EQ(GetStringProperty(nullptr, "Caption"), "");
  SetStringProperty(&control, "Caption", "B");
  // Unknown names and a null object are ignored quietly.
  SetStringProperty(&control, "Nothing", "B");
  SetStringProperty(nullptr, "Caption", "B");
  EXPECT_EQ(control.Caption, "B");
  EXPECT_EQ(GetOrdinalProperty(&control, "ItemIndex"), 1);
  EXPECT_EQ(GetOrdinalProperty(&control, "Style"), 0);
  EXPECT_EQ(GetOrdinalProperty(&control, "Caption"), 0);
  SetOrdinalProperty(&control, "Style", 2);
  EXPECT_EQ(control.Style, sample::csDropDownList);
  // A value outside the enumeration's range is refused and the old style stays.
  SetOrdinalProperty(&control, "Style", 99);
  EXPECT_EQ(control.Style, sample::csDropDownList) << "out of the type's range";

  TNvLangController controller(nullptr);
  int opened = 0;
  controller.AfterOpen = [&](TObject*) { ++opened; };
  const TMethod handler = GetObjectMethod(controller, "AfterOpen");
  EXPECT_TRUE(handler.Assigned());
  EXPECT_FALSE(GetObjectMethod(controller, "Nothing").Assigned());
  // The handler is copied to an event of the same signature, so calling BeforeOpen runs the
  // AfterOpen lambda.
  SetObjectMethod(controller, "BeforeOpen", handler);
  controller.BeforeOpen(&controller);
  EXPECT_EQ(opened, 1);
  SetObjectMethod(controller, "BeforeLoadComponent", handler);
  EXPECT_FALSE(controller.BeforeLoadComponent) << "a handler of another signature is refused";
}

}  // namespace
}  // namespace nv
