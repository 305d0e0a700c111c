/*
 * These tests check that RegisterControlClasses makes the suite's controls known by class name.
 * They then check that stored properties can be set through the property system and that a form
 * text naming these controls reads into live controls. The text written back keeps the controls'
 * own captions but leaves out the labels and buttons they create themselves. Each test registers
 * the classes before using them.
 */
#include "controls/ControlClasses.h"

#include <gtest/gtest.h>

#include "controls/NvCtrls.h"
#include "controls/SelectPnl.h"
#include "platform/rtti/FormText.h"
#include "platform/ui/Forms.h"

namespace nv {
namespace {

TEST(ControlClasses, RegisteredByName) {
  RegisterControlClasses();
  // Registration runs twice, so a repeated call must leave every name findable.
  RegisterControlClasses();
  for (const char* name :
       {"TF2Button", "TGSpeedButton", "TSelectPanel", "TOruCheckBox", "TExtPageControl", "TDBLabel",
        "TNvRadioGroup", "TNvSpinEdit", "TNvDBEdit", "TNvBtnDBEdit", "TNvBtnDBCombo"})
    EXPECT_NE(GetClass(name), nullptr) << name;
}

TEST(ControlClasses, StoredPanelPropertiesSetByName) {
  RegisterControlClasses();
  TForm form(nullptr);
  // The panel has the form as owner and parent, and the test never deletes it itself.
  auto* panel = new TSelectPanel(&form);
  panel->SetParent(&form);
  // Values are passed as text. GlyphIndex set on the panel lands on btnBegin's glyph.
  SetPropValue(*panel, "ValueType", "vt_Date");
  SetPropValue(*panel, "Style", "sp_UserChoice");
  SetPropValue(*panel, "GlyphIndex", "9");
  EXPECT_EQ(panel->ValueType(), vt_Date);
  EXPECT_EQ(panel->Style(), sp_UserChoice);
  EXPECT_EQ(panel->btnBegin->GlyphIndex(), 9);
  // DateType was never set, so this read shows the property's default.
  EXPECT_EQ(GetPropValue(*panel, "DateType"), "dt_NoneCare");
}

// An option page as a form text names the suite's controls; their own label and button
// are not written back.
TEST(ControlClasses, FormTextWithTheSuitesControlsReadsAndWritesBack) {
  RegisterControlClasses();
  TForm form(nullptr);
  // Caption and ButtonHint on edtTD001 reach its own label and button, which are not objects of
  // this text.
  ReadComponentText(form, R"(object frmOpt: TForm
  object pgOption: TExtPageControl
    Width = 400
    Height = 200
    object tsOption1: TTabSheet
      Caption = 'Basic'
      object edtTD001: TNvBtnDBEdit
        Left = 60
        Top = 12
        Width = 90
        Height = 21
        Caption = 'Kind'
        DataField = 'TD001'
        ButtonHint = 'F2'
      end
      object rgSendType: TNvRadioGroup
        Top = 40
        Items.Strings = (
          'Print'
          'Fax/Email')
        ItemIndex = 1
      end
      object lblToday: TDBLabel
        Caption = 'Today'
        FocusControl = edtTD001
      end
    end
  end
end
)");
  auto* edit = dynamic_cast<TNvBtnDBEdit*>(form.FindComponent("edtTD001"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->EditLabel()->Caption(), "Kind");
  EXPECT_EQ(edit->EditLabel()->Parent(), edit->Parent());
  EXPECT_EQ(edit->Button()->Hint(), "F2");
  // 152 is the edit's Left 60 plus its Width 90 plus 2.
  EXPECT_EQ(edit->Button()->Left(), 152);
  EXPECT_EQ(dynamic_cast<TNvRadioGroup*>(form.FindComponent("rgSendType"))->ItemIndex(), 1);
  auto* today = dynamic_cast<TDBLabel*>(form.FindComponent("lblToday"));
  ASSERT_NE(today, nullptr);
  EXPECT_EQ(today->FocusControl(), edit);
  const std::string text = WriteComponentText(form);
  EXPECT_NE(text.find("Caption = 'Kind'"), std::string::npos) << text;
  // The edit's lookup button is a TF2Button, and its absence shows it is not written.
  EXPECT_EQ(text.find("TF2Button"), std::string::npos) << text;
  // The edit's label is also a TDBLabel. find equal to rfind means the class name occurs once, for
  // lblToday.
  EXPECT_EQ(text.find(": TDBLabel"), text.rfind(": TDBLabel")) << "only lblToday: " << text;
}

}  // namespace
}  // namespace nv
