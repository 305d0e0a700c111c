/*
 * Exercises the form-text layer: parsing texts into TFormObject values and writing them back,
 * creating forms from the stored texts of their class chain, writing only the differences from an
 * inherited state and reading them onto a fresh instance, and reporting damaged or oversized texts
 * with file name, line and column. Each test runs under code page 936, so wide #codes become the
 * same bytes SysText gives for the text, and the fixture resets the code page afterwards. A failed
 * read is expected to leave the target form untouched.
 */
#include "platform/rtti/FormText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestClasses.h"
#include "platform/core/CodePage.h"

namespace nv::test {
namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, which the
// caller's emptiness check turns into a failure.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FormText : public ::testing::Test {
 protected:
  void SetUp() override { SetSystemCodePage(936); }
  // Sets the code page back to 0 so that 936 does not carry over into other tests.
  void TearDown() override { SetSystemCodePage(0); }
};

TEST_F(FormText, StringsQuotedRunsCodesAndJoins) {
  struct Case {
    const char* name;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"empty", "''", ""},
      {"doubled quote", "'it''s'", "it's"},
      {"control codes", "'a'#13#10'b'", "a\r\nb"},
      {"hex code", "#$41'B'", "AB"},
      {"joined by plus", "'ab' +\n  'cd' + #33", "abcd!"},
      {"wide codes become ANSI", "#23435#20307", SysText("宋体")},
      {"wide with quoted run", "'x'#30830#23450", "x" + SysText("确定")},
      {"ANSI bytes stay", "'" + SysText("确定") + "'", SysText("确定")},
  };
  for (const Case& c : cases) {
    // Each literal is parsed as the only property value of a one-object text, so Value.Text holds
    // the decoded bytes.
    TFormObject obj = ParseFormText("object a: TWidget\n  Caption = " + c.text + "\nend\n");
    ASSERT_EQ(obj.Properties.size(), 1u) << c.name;
    EXPECT_EQ(obj.Properties[0].Value.Text, c.bytes) << c.name;
    // Written back, the bytes read the same.
    TFormObject again =
        ParseFormText("object a: TWidget\n  Caption = " + FormStringLiteral(c.bytes) + "\nend\n");
    // FormStringLiteral must produce text that decodes to the same bytes, including quotes,
    // control codes and double-byte characters.
    EXPECT_EQ(again.Properties[0].Value.Text, c.bytes) << c.name;
  }
  // Printable runs are quoted, with a doubled quote for each quote character, while control bytes
  // leave the quotes as #codes: it's followed by CR LF becomes 'it''s'#13#10.
  EXPECT_EQ(FormStringLiteral("it's\r\n"), "'it''s'#13#10");
}

TEST_F(FormText, ValuesOfEveryKindParseAndWriteBack) {
  const char* text =
      "object frmTest: TTestForm\n"
      "  Left = -8\n"
      "  Ratio = 1.5E2\n"
      "  Color = $00AFFFFF\n"
      "  Anchors = [akLeft, akTop]\n"
      "  Empty = []\n"
      "  Ref = frmMain.dsData\n"
      "  Items.Strings = (\n"
      "    'a'\n"
      "    'b')\n"
      "  Columns = <\n"
      "    item\n"
      "      Caption = 'x'\n"
      "    end>\n"
      "  Picture.Data = {\n"
      "    0A1BFF}\n"
      "end\n";
  TFormObject obj = ParseFormText(text);
  // Empty = [] is property 4 and is counted though not checked; the nine properties keep their
  // order in the text.
  ASSERT_EQ(obj.Properties.size(), 9u);
  EXPECT_EQ(obj.Properties[0].Value.Integer, -8);
  EXPECT_EQ(obj.Properties[1].Value.Float, 150.0);
  EXPECT_EQ(obj.Properties[2].Value.Integer, 0xAFFFFF);
  EXPECT_EQ(obj.Properties[3].Value.Names, (std::vector<std::string>{"akLeft", "akTop"}));
  EXPECT_EQ(obj.Properties[5].Value.Text, "frmMain.dsData");
  EXPECT_EQ(obj.Properties[6].Name, "Items.Strings");
  EXPECT_EQ(obj.Properties[7].Value.Items.size(), 1u);
  // Picture.Data takes pairs of hex digits as raw bytes, so 0A1BFF is the three bytes 0x0A, 0x1B
  // and 0xFF.
  EXPECT_EQ(obj.Properties[8].Value.Text, std::string("\x0A\x1B\xFF", 3));
  std::string written = FormObjectToText(obj);
  // The writer normalises values (1.5E2 comes out as 150.0), so the written text is checked to be
  // stable under a second parse and write rather than equal to the input.
  EXPECT_EQ(FormObjectToText(ParseFormText(written)), written);
  EXPECT_NE(written.find("  Ratio = 150.0\n"), std::string::npos) << written;
}

TEST_F(FormText, CreatingAFormReadsItsClassChainBaseFirst) {
  // Create reads the stored texts of TfrmChild's class chain base class first, so later texts
  // override earlier ones and components named in any of them end up in the form's fields.
  std::unique_ptr<TfrmChild> form(Create<TfrmChild>(nullptr));
  EXPECT_EQ(form->Name(), "frmChild");
  EXPECT_EQ(form->Tag(), 2);
  ASSERT_NE(form->btnOk, nullptr);
  ASSERT_NE(form->pnlMain, nullptr);
  ASSERT_NE(form->lblExtra, nullptr);
  EXPECT_EQ(form->btnOk->GetParentComponent(), form->pnlMain);
  EXPECT_EQ(form->edtCode->GetParentComponent(), form.get());
  EXPECT_EQ(form->btnOk->Caption(), "OK\r\nnow");  // the child's text overrides the base's
  EXPECT_EQ(form->pnlMain->Caption(), SysText("基本"));
  EXPECT_EQ(form->pnlMain->Font()->Name(), SysText("宋体"));
  EXPECT_EQ(form->pnlMain->Font()->Charset(), GB2312_CHARSET);
  EXPECT_EQ(form->btnOk->Anchors, (TAnchors{akLeft, akBottom}));
  EXPECT_EQ(form->btnOk->Color, ToColor(0xAFFFFF));
  EXPECT_EQ(form->btnOk->Style, sp_UserChoice);
  EXPECT_EQ(form->edtCode->FocusControl(), form->btnOk);
  EXPECT_EQ(form->edtCode->Items()->CommaText(), "one,two");
  ASSERT_EQ(form->edtCode->Columns()->Count(), 2);
  EXPECT_EQ(form->edtCode->Columns()->ItemAs<TColumn>(0).Width, 80);
  EXPECT_EQ(form->edtCode->Columns()->ItemAs<TColumn>(1).Width, 50);
  EXPECT_FALSE(form->lblExtra->Visible);
  // Once creation finishes, components no longer carry the loading state.
  EXPECT_FALSE(form->btnOk->ComponentState().Contains(csLoading));

  // Handlers named in the texts are the form's published methods.
  form->btnOk->OnClick(form->btnOk);
  form->lblExtra->OnClick(form->lblExtra);
  Word key = 65;
  form->edtCode->OnKeyDown(form->edtCode, key, {});
  // Each handler records itself in calls, and btnOkClick adds its sender's name, so the list
  // follows the order of the three calls above.
  EXPECT_EQ(form->calls,
            (std::vector<std::string>{"btnOkClick:btnOk", "lblExtraClick", "edtKeyDown"}));
  EXPECT_EQ(GetMethodProp(*form->btnOk, "OnClick").Name, "btnOkClick");
  // A handler read from text is a method pointer whose Name is the published method and whose Data
  // is the form that owns it.
  EXPECT_EQ(GetMethodProp(*form->btnOk, "OnClick").Data, form.get());
}

TEST_F(FormText, AFreshFormHasNoDifferences) {
  std::unique_ptr<TfrmChild> form(Create<TfrmChild>(nullptr));
  // With nothing changed since creation, the diff is only the root's inherited header and its end.
  EXPECT_EQ(WriteComponentDiff(*form), "inherited frmChild: TfrmChild\nend\n");
}

TEST_F(FormText, DifferencesWrittenAndReadBackOntoAFreshInstance) {
  std::unique_ptr<TfrmChild> form(Create<TfrmChild>(nullptr));
  // The quote inside this caption must come out doubled in the diff.
  form->btnOk->SetCaption(SysText("确定") + "'!");
  form->btnOk->Font()->SetStyle({fsBold});
  // Clearing an inherited handler is itself a difference and is written as OnClick = nil.
  form->btnOk->OnClick = nullptr;
  form->edtCode->Items()->Add("three");
  form->edtCode->Columns()->ItemAs<TColumn>(1).Caption = "Name";
  form->edtCode->SetFocusControl(form->lblExtra);
  form->edtCode->OnEnter = TNotifyEvent(form.get(), &TTestForm::DateFieldEnter);
  form->lblExtra->Ratio = 0.25;
  form->lblExtra->OnClick = [](TObject*) {};  // anonymous: cannot be stored, not written
  auto* added = new TWidget(form.get());
  added->SetName("ExLbl1");
  added->SetParentComponent(form->pnlMain);
  added->SetCaption("new");
  added->Accel = '\t';
  added->Width = 7;

  std::string diff = WriteComponentDiff(*form);
  // Changed components appear under their parents, with btnOk and the new ExLbl1 inside pnlMain.
  // Columns is written with both items though only the second changed, Items.Strings is written as
  // the whole list, and the tab in Accel becomes #9.
  EXPECT_EQ(diff,
            "inherited frmChild: TfrmChild\n"
            "  inherited pnlMain: TWidget\n"
            "    inherited btnOk: TWidget\n"
            "      Caption = '" +
                SysText("确定") +
                "''!'\n"
                "      Font.Style = [fsBold]\n"
                "      OnClick = nil\n"
                "    end\n"
                "    object ExLbl1: TWidget\n"
                "      Accel = #9\n"
                "      Caption = 'new'\n"
                "      Width = 7\n"
                "    end\n"
                "  end\n"
                "  inherited edtCode: TWidget\n"
                "    Columns = <\n"
                "      item\n"
                "        Caption = 'Code'\n"
                "        Width = 80\n"
                "      end\n"
                "      item\n"
                "        Caption = 'Name'\n"
                "      end>\n"
                "    FocusControl = lblExtra\n"
                "    Items.Strings = (\n"
                "      'one'\n"
                "      'two'\n"
                "      'three')\n"
                "    OnEnter = DateFieldEnter\n"
                "  end\n"
                "  inherited lblExtra: TWidget\n"
                "    Ratio = 0.25\n"
                "  end\n"
                "end\n");

  std::unique_ptr<TfrmChild> copy(Create<TfrmChild>(nullptr));
  // The third argument is the name that error messages are prefixed with, as the damaged-text test
  // shows.
  ReadComponentText(*copy, diff, "stored layout");
  // Reading the diff onto a fresh instance must reproduce every difference, so writing again gives
  // the same diff.
  EXPECT_EQ(WriteComponentDiff(*copy), diff);
  // OnClick = nil in the diff clears the handler that the base text had set.
  EXPECT_FALSE(copy->btnOk->OnClick);
  EXPECT_EQ(copy->FindComponent("ExLbl1")->GetParentComponent(), copy->pnlMain);
  // The method named in the diff is bound to the copy, so the call is recorded with edtCode as its
  // sender.
  copy->edtCode->OnEnter(copy->edtCode);
  EXPECT_EQ(copy->calls, (std::vector<std::string>{"DateFieldEnter:edtCode"}));
}

TEST_F(FormText, FullTextOfAFormBuiltInCodeReadsBackTheSame) {
  TTestForm form(nullptr);
  form.SetName("frmTest");
  auto* ok = new TWidget(&form);
  ok->SetName("btnOk");
  ok->SetCaption("OK");
  ok->OnClick = TNotifyEvent(&form, &TTestForm::btnOkClick);
  auto* plain = new TComponent(&form);
  plain->SetName("cdsData");
  // The writer emits this design position as Left = 8 and Top = 16.
  plain->SetDesignPosition(8, 16);
  std::string text = WriteComponentText(form);
  EXPECT_EQ(text,
            "object frmTest: TTestForm\n"
            "  object btnOk: TWidget\n"
            "    Caption = 'OK'\n"
            "    OnClick = btnOkClick\n"
            "  end\n"
            "  object cdsData: TComponent\n"
            "    Left = 8\n"
            "    Top = 16\n"
            "  end\n"
            "end\n");
  // Registering TComponent lets the reader create cdsData from its class name; an unregistered
  // class fails with a class-not-found error.
  RegisterClass(TComponent::StaticClassInfo());
  TTestForm back(nullptr);
  ReadComponentText(back, text);
  EXPECT_EQ(WriteComponentText(back), text);
  EXPECT_EQ(back.FindComponent("cdsData")->DesignTop(), 16);
}

TEST_F(FormText, DamagedTextsNameTheProblemAndItsPlace) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"unknown_property", "line 3, column 5: TWidget has no property Captoin"},
      {"unknown_sub_property", "line 3, column 5: TFont has no property Nme"},
      {"unknown_item_property", "line 5, column 9: TColumn has no property Wdth"},
      {"unknown_class", "line 2, column 3: class TNoSuchButton not found"},
      {"unterminated_string", "line 2, column 10: unterminated string"},
      {"missing_end", "line 4, column 1: expected a property name or 'end', found end of text"},
      {"trailing_text", "line 6, column 1: expected end of text, found 'end'"},
      {"bad_character", "line 3, column 19: unexpected character '?'"},
      {"bad_enum",
       "line 3, column 5: 'sp_Bogus' is not a value of TSelectStyle (property Style of TWidget)"},
      {"bad_set_member",
       "line 3, column 5: 'akMiddle' is not a member of set of TAnchorKind (property Anchors of "
       "TWidget)"},
      {"unknown_handler", "line 3, column 5: TTestForm has no published method btnNoneClick"},
      {"wrong_handler",
       "line 3, column 5: method edtKeyDown does not fit property OnClick of TWidget "
       "(TNotifyEvent)"},
      {"missing_inherited", "line 2, column 3: inherited component btnNone not found in TTestForm"},
      {"unknown_reference",
       "line 3, column 20: component edtNone not found for property FocusControl of TWidget"},
      {"wrong_value_kind",
       "line 3, column 5: property Width of TWidget expects an integer, found a string"},
      {"out_of_range",
       "line 3, column 5: Value 300 is out of range for property Level of TWidget (Byte)"},
      {"integer_overflow", "line 3, column 13: integer out of range: 99999999999999999999"},
      {"char_code_range", "line 3, column 18: character code out of range"},
      {"dangling_plus", "line 4, column 3: expected a string after '+', found 'end'"},
      {"odd_binary", "line 3, column 21: binary data has an odd number of digits"},
      {"wrong_defined_value", "line 3, column 5: expected a list of strings, found binary data"},
      {"duplicate_name", "line 4, column 3: A component named btnOk already exists"},
      {"wrong_root",
       "line 1, column 1: the text describes a TWidget, not an ancestor of TTestForm"},
  };
  for (const Case& c : cases) {
    std::string name = std::string(c.file) + ".form";
    // Each case file under tests/platform/rtti/broken holds one damaged text, read into a fresh
    // TTestForm.
    std::string text = ReadFile(std::string(QC_SOURCE_DIR) + "/tests/platform/rtti/broken/" + name);
    ASSERT_FALSE(text.empty()) << name;
    TTestForm form(nullptr);
    try {
      ReadComponentText(form, text, name);
      ADD_FAILURE() << name << " was read";
    } catch (const EFormTextError& e) {
      // Messages are prefixed with the name passed to ReadComponentText and give line and column,
      // both counted from 1.
      EXPECT_EQ(e.what(), name + ": " + c.message);
    }
  }
}

// A dotted name is walked once for the property layer and the form text alike: a path
// that breaks reads the same, the form text adding only its place.
TEST_F(FormText, BrokenPathsReadAsThePropertyLayerWordsThem) {
  for (const char* path : {"Font.Nme", "Caption.Name", "FocusControl.Name", "Nothing.Name"}) {
    SCOPED_TRACE(path);
    TWidget widget(nullptr);
    std::string expected = "walked";
    try {
      // If the property layer accepts the path, expected stays "walked", which no reader message
      // can match.
      GetPropRef(widget, path);
    } catch (const EPropertyError& e) {
      expected = e.what();
    }
    TTestForm form(nullptr);
    const std::string text =
        std::string("object frmTest: TTestForm\n  object btnOk: TWidget\n    ") + path +
        " = 'x'\n  end\nend\n";
    try {
      ReadComponentText(form, text);
      ADD_FAILURE() << "read";
    } catch (const EFormTextError& e) {
      EXPECT_EQ(e.what(), "line 3, column 5: " + expected);
    }
  }
}

TEST_F(FormText, NestingAndSizeAreBounded) {
  std::string deep;
  // Seventy objects each open a level and none is closed; the 64-level limit trips before the
  // missing ends are reached.
  for (int i = 0; i < 70; ++i) deep += "object a" + std::to_string(i) + ": TWidget\n";
  try {
    ParseFormText(deep);
    FAIL();
  } catch (const EFormTextError& e) {
    EXPECT_STREQ(e.what(), "line 66, column 1: nesting deeper than 64");
  }
  TFormTextLimits small;
  // A MaxTextSize of 8 is smaller than this 21-byte text, which must then be rejected.
  small.MaxTextSize = 8;
  EXPECT_THROW(ParseFormText("object a: TWidget end", {}, small), EFormTextError);
}

TEST_F(FormText, ASyntaxErrorChangesNothing) {
  TTestForm form(nullptr);
  EXPECT_THROW(ReadComponentText(form, "object f: TTestForm\n  Tag = 5\n  object b: TWidget\n"),
               EFormTextError);
  // Tag = 5 comes before the missing ends yet is not applied, and b is not created: the text is
  // rejected as a whole.
  EXPECT_EQ(form.Tag(), 0);
  EXPECT_EQ(form.ComponentCount(), 0);
}

}  // namespace
}  // namespace nv::test
