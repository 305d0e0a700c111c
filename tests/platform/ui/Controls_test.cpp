/*
 * Tests standard controls through property access by name, handler swapping, masked editing, combo
 * and radio selection, label sizing, menus and parent font inheritance. The fixture registers the
 * UI classes and creates an ownerless form in SetUp, then frees it in TearDown. Make creates each
 * control through the class registry by its class name rather than with new, so every test also
 * goes through that path. It then names the control and parents it to the form or to a given
 * container. Handlers are lambdas that count calls or log their order, checked after a user or
 * program action.
 */
#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "platform/rtti/FormText.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UiClasses.h"

namespace nv {
namespace {

struct ControlsTest : ::testing::Test {
  void SetUp() override {
    RegisterUiClasses();
    form = nv::Create<TForm>(nullptr);
  }
  void TearDown() override { form->Free(); }
  template <class T>
  T* Make(const char* name, TWinControl* parent = nullptr) {
    // The static_cast takes for granted that the registry creates a T for T's own class name.
    auto* c = static_cast<T*>(FindClass(T::StaticClassInfo().ClassName()).CreateComponent(form));
    c->SetName(name);
    c->SetParent(parent ? parent : form);
    return c;
  }
  TForm* form;
};

TEST_F(ControlsTest, PropertiesByNameAndPath) {
  auto* edt = Make<TEdit>("edtTD001");
  SetPropValue(*edt, "Font.Name", "Tahoma");
  SetPropValue(*edt, "Font.Charset", "GB2312_CHARSET");
  // "$AFFFFF" is read as hex and comes back as decimal 11534335. Font.Charset given by name reads
  // back as ordinal 134.
  SetPropValue(*edt, "Color", "$AFFFFF");
  SetPropValue(*edt, "Text", "A01");
  SetPropValue(*edt, "Enabled", "False");
  EXPECT_EQ(edt->Font()->Name(), "Tahoma");
  EXPECT_EQ(GetOrdProp(*edt, "Font.Charset"), 134);
  EXPECT_EQ(GetPropValue(*edt, "Color"), "11534335");  // unnamed colours are numbers
  EXPECT_EQ(edt->Color(), ToColor(0xAFFFFF));
  EXPECT_EQ(edt->Text(), "A01");
  EXPECT_FALSE(edt->Enabled());
  EXPECT_FALSE(edt->ParentFont()) << "a font set on the control leaves the parent's";

  // what the option form asks of controls by property name
  auto* btn = Make<TButton>("btnOk");
  auto* cbo = Make<TComboBox>("cboDateType");
  auto* chk = Make<TCheckBox>("chkAudit");
  auto* mo = Make<TMemo>("moUnits");
  struct Case {
    TControl* control;
    const char* prop;
    bool published;
  };
  // Each case asks whether the property is published on that class: a button publishes neither
  // Text nor Color, a check box does publish Color, and an edit publishes OnEnter but not ImeName.
  const Case cases[] = {{btn, "Text", false},   {btn, "Color", false}, {cbo, "ItemIndex", true},
                        {chk, "Checked", true}, {mo, "Lines", true},   {edt, "ImeName", false},
                        {edt, "OnEnter", true}, {chk, "Color", true}};
  for (const Case& c : cases)
    EXPECT_EQ(IsPublishedProp(*c.control, c.prop), c.published)
        << c.control->Name() << "." << c.prop;
}

TEST_F(ControlsTest, HandlersSavedReplacedAndRestoredByName) {
  auto* edt = Make<TEdit>("edPrintDate");
  int own = 0;
  edt->OnEnter = [&](TObject*) { ++own; };
  // The handler is captured as a TMethod before it is replaced. Focusing fires the replacement
  // once; after the saved one is restored, moving focus away and back fires the original once.
  TMethod saved = GetMethodProp(*edt, "OnEnter");
  int wired = 0;
  edt->OnEnter = [&](TObject*) { ++wired; };
  edt->SetFocus();
  SetMethodProp(*edt, "OnEnter", saved);
  form->SetFocus();
  edt->SetFocus();
  EXPECT_EQ(wired, 1);
  EXPECT_EQ(own, 1);
}

TEST_F(ControlsTest, MaskEditLaysTextUnderTheMask) {
  auto* ed = Make<TMaskEdit>("edPrintDate");
  struct Case {
    const char* name;
    const char* mask;
    const char* set;
    const char* text;
    const char* shown;
  };
  // A mask reads pattern;keep-literals;blank. With 1, Text keeps the literals and blanks. With 0,
  // Text holds only the entered characters while EditText lays them into the mask with the blank
  // character, so "20" shows as "20__/__".
  const Case cases[] = {
      {"date keeps literals", "99/99/9999;1; ", "03/07/2004", "03/07/2004", "03/07/2004"},
      {"blank date", "99/99/9999;1; ", "", "  /  /    ", "  /  /    "},
      {"year first", "9999-99-99;1; ", "2004-3", "2004-3 -  ", "2004-3 -  "},
      {"without literals", "9999/99;0;_", "200403", "200403", "2004/03"},
      {"without literals, partial", "9999/99;0;_", "20", "20", "20__/__"},
      {"letters refused in digits", "99/99;1; ", "ab/12", "  /12", "  /12"},
      {"upper case", ">LL;1;_", "ab", "AB", "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ed->SetEditMask(c.mask);
    ed->SetText(c.set);
    EXPECT_EQ(ed->Text(), c.text);
    EXPECT_EQ(ed->EditText(), c.shown);
  }
  // the blank text of a ";1" mask, found as the framework finds it
  ed->SetEditMask("99/99/9999;1; ");
  ed->SetText("12/31/2004");
  ed->SetEditMask("99/99/9999;0; ");
  ed->SetText("");
  ed->SetEditMask("99/99/9999;1; ");
  EXPECT_EQ(ed->Text(), "  /  /    ");
  EXPECT_EQ(ed->BlankText(), "  /  /    ");
}

TEST_F(ControlsTest, TypingIntoAMaskedDateSkipsLiterals) {
  auto* ed = Make<TMaskEdit>("edtDate");
  ed->SetEditMask("9999/99/99;1; ");
  // The letter x is refused and literals are skipped as typing passes them. Backspace then blanks
  // the last digit rather than shortening the text.
  EnterText(*ed, "2004x0307");
  EXPECT_EQ(ed->Text(), "2004/03/07");
  PressKey(*ed, VK_BACK);
  EXPECT_EQ(ed->Text(), "2004/03/0 ");
}

TEST_F(ControlsTest, ComboBoxStylesItemsAndEvents) {
  auto* cbo = Make<TComboBox>("cboSendStatus");
  cbo->Items()->SetText("已传送\r\n未传送\r\n全部\r\n");
  std::string log;
  cbo->OnChange = [&](TObject*) { log += "change;"; };
  cbo->OnDropDown = [&](TObject*) { log += "drop;"; };
  // A program's SetItemIndex raises no events, while the user's ChooseItem is expected to open the
  // list and then change.
  cbo->SetItemIndex(2);
  EXPECT_EQ(cbo->Text(), "全部");
  EXPECT_EQ(log, "") << "a program's choice raises nothing";
  ChooseItem(*cbo, "未传送");
  EXPECT_EQ(cbo->ItemIndex(), 1);
  EXPECT_EQ(log, "drop;change;");
  cbo->SetText("free text");
  EXPECT_EQ(cbo->ItemIndex(), -1);
  EXPECT_EQ(cbo->Text(), "free text");
  // In drop-down list style, text not among the items is refused and yields "", while text
  // matching an item selects it. Deleting the selected item resets ItemIndex to -1.
  cbo->SetStyle(csDropDownList);
  cbo->SetText("nope");
  EXPECT_EQ(cbo->Text(), "");
  cbo->SetText("全部");
  EXPECT_EQ(cbo->ItemIndex(), 2);
  cbo->Items()->Delete(2);
  EXPECT_EQ(cbo->ItemIndex(), -1);
}

TEST_F(ControlsTest, CheckBoxRadioButtonAndRadioGroup) {
  auto* chk = Make<TCheckBox>("chkPermit");
  int clicks = 0;
  chk->OnClick = [&](TObject*) { ++clicks; };
  // SetChecked(true) fires OnClick once; the simulated click then unchecks and fires it again.
  chk->SetChecked(true);
  ClickControl(*chk);
  EXPECT_FALSE(chk->Checked());
  EXPECT_EQ(clicks, 2) << "setting Checked clicks once, the user's click once";

  auto* rg = Make<TRadioGroup>("rgSendType");
  rg->Items()->SetText("打印\r\nFax/Email\r\n");
  rg->SetColumns(2);
  rg->SetItemIndex(0);
  int groupClicks = 0;
  rg->OnClick = [&](TObject*) { ++groupClicks; };
  ASSERT_EQ(rg->ButtonCount(), 2);
  EXPECT_TRUE(rg->Buttons(0)->Checked());
  // Choosing button 1 unchecks button 0 and fires the group's OnClick once.
  ChooseItem(*rg, 1);
  EXPECT_EQ(rg->ItemIndex(), 1);
  EXPECT_FALSE(rg->Buttons(0)->Checked());
  EXPECT_EQ(groupClicks, 1);
  EXPECT_EQ(rg->Buttons(1)->Parent(), rg) << "a button inside a radio group counts as the group";
  EXPECT_EQ(form->FindComponent(""), nullptr);
}

TEST_F(ControlsTest, LabelFocusControlAndAutoSize) {
  auto* edt = Make<TEdit>("edtTD001");
  auto* lbl = Make<TLabel>("lblTD001");
  lbl->Font()->SetHeight(-12);
  lbl->SetCaption(SysText("单别"));  // two double-byte characters
  // The test expects 24: the two double-byte characters at height -12 are 12 pixels each.
  EXPECT_EQ(lbl->Width(), 24);
  SetPropValue(*lbl, "FocusControl", "edtTD001");
  EXPECT_EQ(lbl->FocusControl(), edt);
  // Deleting the focus control clears the label's reference to it.
  delete edt;
  EXPECT_EQ(lbl->FocusControl(), nullptr);
}

// A label read from form text has the size of its caption at once, unless it keeps its own.
TEST_F(ControlsTest, LabelsReadFromFormTextSizeThemselves) {
  ReadComponentText(*form,
                    "object Form1: TForm\n"
                    "  object lblSized: TLabel\n    Width = 100\n    Height = 40\n"
                    "    Caption = '&Code'\n  end\n"
                    "  object lblFixed: TLabel\n    Width = 100\n    Height = 40\n"
                    "    AutoSize = False\n    Caption = '&Code'\n  end\n"
                    "end\n");
  auto& sized = dynamic_cast<TLabel&>(form->ComponentByName("lblSized"));
  auto& fixed = dynamic_cast<TLabel&>(form->ComponentByName("lblFixed"));
  // The ampersand marks a hotkey, so the auto-sized label measures "Code". AutoSize False keeps
  // the streamed 100 by 40.
  EXPECT_EQ(sized.Width(), TextWidthOf(*sized.Font(), "Code"));
  EXPECT_EQ(sized.Height(), TextHeightOf(*sized.Font()));
  EXPECT_EQ(fixed.Width(), 100);
  EXPECT_EQ(fixed.Height(), 40);
}

TEST_F(ControlsTest, MenusShortcutsAndChecks) {
  auto* menu = new TPopupMenu(form);
  auto* n7 = new TMenuItem(form);
  auto* n8 = new TMenuItem(form);
  n7->SetParentComponent(menu);
  n8->SetParentComponent(menu);
  for (TMenuItem* i : {n7, n8}) {
    i->SetRadioItem(true);
  }
  // Radio items under one parent exclude each other, so checking n8 unchecks n7.
  n7->SetChecked(true);
  n8->SetChecked(true);
  EXPECT_FALSE(n7->Checked());
  EXPECT_EQ(n7->GetParentComponent(), menu);
  int clicked = 0;
  n8->OnClick = [&](TObject*) { ++clicked; };
  n8->SetShortCutKey(TextToShortCut("Ctrl+S"));
  // Ctrl+S reads back as 0x4053, which is 0x4000 for Ctrl plus 0x53 for S. The menu matches the
  // shortcut while n8 is enabled and clicks it once; once disabled, it no longer matches.
  EXPECT_EQ(n8->ShortCutKey(), 0x4053);
  EXPECT_EQ(ShortCutToText(ShortCut(VK_F2, {ssShift})), "Shift+F2");
  EXPECT_TRUE(menu->IsShortCut('S', {ssCtrl}));
  n8->SetEnabled(false);
  EXPECT_FALSE(menu->IsShortCut('S', {ssCtrl}));
  EXPECT_EQ(clicked, 1);
  auto* pm = new TEdit(form);
  pm->SetParent(form);
  pm->SetPopupMenu(menu);
  // Deleting the popup menu clears the edit's reference to it.
  delete menu;
  EXPECT_EQ(pm->PopupMenu(), nullptr);
}

TEST_F(ControlsTest, FontFollowsTheParentUntilSetOnTheControl) {
  auto* pnl = Make<TPanel>("pnlCondition");
  auto* edt = Make<TEdit>("edtA", pnl);
  form->Font()->SetName("宋体");
  EXPECT_EQ(edt->Font()->Name(), "宋体");
  // Until its own font is touched, the edit follows the form through the panel. Once its height is
  // set, it keeps the earlier face while the panel follows on to Tahoma.
  edt->Font()->SetHeight(-20);
  form->Font()->SetName("Tahoma");
  EXPECT_EQ(edt->Font()->Name(), "宋体");
  EXPECT_EQ(pnl->Font()->Name(), "Tahoma");
}

}  // namespace
}  // namespace nv
