/*
 * Checks how a redesigned voucher form's layout is kept. GetMyNeedProp filters the form text
 * difference down to layout lines, dropping the design session's state, and the kept lines rebuild
 * the same layout on a fresh form. SaveMyFormToFile and LoadMyFormFromFile carry that layout
 * through a file, which can be loaded twice onto one form. Damaged or mismatched files raise
 * EReadError with a message naming the file and leave the form's layout difference as it was. A
 * missing file raises EFOpenError both for reading and for creating.
 */
#include "platform/designer/Saveloadform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "VoucherTestForm.h"
#include "platform/os/TempFolder.h"

namespace nv::test {
namespace {

struct TFormFree {
  void operator()(TForm* form) const { form->Free(); }
};
using TFormPtr = std::unique_ptr<TfrmVoucherTest, TFormFree>;

TFormPtr NewForm() {
  return TFormPtr(nv::Create<TfrmVoucherTest>(nullptr));
}

// The label is owned by the form and placed on the detail band with fixed geometry, so the kept
// lines can be compared literally.
TQRLabel* AddLabel(TfrmVoucherTest& form, const std::string& name) {
  auto* label = new TQRLabel(&form);
  label->SetName(name);
  label->SetParentComponent(form.DetailBand);
  label->Left = 100;
  label->Top = 2;
  label->Width = 120;
  label->Height = 13;
  label->Caption = "\xD0\xC2\xBD\xA8 'x'";  // bytes of the ANSI code page, a quote
  return label;
}

// What a design session leaves: the layout the user made, and the session's own state.
void Redesign(TfrmVoucherTest& form) {
  // Of these changes, GetMyNeedProp keeps lblTitle's position, the added label, the band height
  // and MaxComponentNum; the window state, bounds, allowed actions, zoom and the menu item's
  // Enabled flag are dropped.
  form.lblTitle->Left = 40;
  form.lblTitle->Top = 12;
  AddLabel(form, "ExLbl1");
  form.DetailBand->SetHeight(32);
  form.SQLReBuilder->MaxComponentNum = 2;
  form.SetWindowState(wsMaximized);
  form.SetBounds(0, 0, 1024, 768);
  form.DreamDesigner1->SetAllowedActions(form.DreamDesigner1->AllowedActions() +
                                         TDesignerActions{daInsert});
  form.QuickRep1->SetZoom(100);
  form.PopupMenu1->Items()->Items(0)->SetEnabled(false);
}

// Every line, including the last, ends in a newline, matching the form text that LayoutDifference
// returns.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class LayoutFixture : public ::testing::Test {
 protected:
  void SetUp() override { RegisterVoucherTestClasses(); }
  // Runs whatever messages the test left queued before the next test starts.
  void TearDown() override { Application()->ProcessMessages(); }
  // Each test gets its own temporary folder for layout files.
  TTempFolder folder;
};

TEST_F(LayoutFixture, NeededLinesKeepTheLayoutAndDropTheDesignSession) {
  TFormPtr form = NewForm();
  Redesign(*form);
  TStringList lines;
  lines.SetText(LayoutDifference(*form));
  std::vector<std::string> kept = GetMyNeedProp(lines);
  // Inside the quoted caption the single quote is doubled, while the other caption bytes pass
  // through unchanged. The added label's properties come out in a fixed order, not in the order
  // they were set.
  EXPECT_EQ(Joined(kept),
            "inherited frmVoucherTest: TfrmVoucherTest\n"
            "  inherited QuickRep1: TQuickRep\n"
            "    inherited TitleBand: TQRBand\n"
            "      inherited lblTitle: TQRLabel\n"
            "        Left = 40\n"
            "        Top = 12\n"
            "      end\n"
            "    end\n"
            "    inherited DetailBand: TQRBand\n"
            "      Height = 32\n"
            "      object ExLbl1: TQRLabel\n"
            "        Height = 13\n"
            "        Left = 100\n"
            "        Top = 2\n"
            "        Width = 120\n"
            "        Caption = '\xD0\xC2\xBD\xA8 ''x'''\n"
            "      end\n"
            "    end\n"
            "  end\n"
            "  inherited SQLReBuilder: TTestSQLBuilder\n"
            "    MaxComponentNum = 2\n"
            "  end\n"
            "end\n");

  // the kept lines bring the layout onto a fresh form
  TFormPtr fresh = NewForm();
  ReadComponentText(*fresh, Joined(kept));
  lines.SetText(LayoutDifference(*fresh));
  // Reading the kept lines onto a fresh form and filtering again gives the same lines, so the kept
  // text is stable across a round trip.
  EXPECT_EQ(GetMyNeedProp(lines), kept);
}

// The file keeps what the central store keeps: the layout, not the design session.
TEST_F(LayoutFixture, LocalFileReadsBackExactly) {
  TFormPtr form = NewForm();
  Redesign(*form);
  // The file name follows a class name plus format pattern, but only the path given to save and
  // load matters here.
  std::string file = folder.Path() + "TfrmVoucherTest_A.dat";
  SaveMyFormToFile(*form, file);
  auto needed = [](const TComponent& f) {
    TStringList lines;
    lines.SetText(LayoutDifference(f));
    return GetMyNeedProp(lines);
  };

  TFormPtr live = NewForm();
  LoadMyFormFromFile(*live, file);
  EXPECT_EQ(needed(*live), needed(*form));
  EXPECT_EQ(live->lblTitle->Left, 40);
  EXPECT_EQ(live->DetailBand->Height(), 32);
  ASSERT_NE(live->FindComponent("ExLbl1"), nullptr);

  // again onto the same form, which has the added label by now
  LoadMyFormFromFile(*live, file);
  // A second load onto a form that already holds ExLbl1 must give the same lines, not a duplicate
  // label.
  EXPECT_EQ(needed(*live), needed(*form));
}

TEST_F(LayoutFixture, DamagedFilesFailClearlyAndLeaveTheFormAsItWas) {
  TFormPtr form = NewForm();
  Redesign(*form);
  std::string text = LayoutDifference(*form);
  // LayoutFileContent puts a header line before the form text; the cut-short case shows that the
  // text comes last in the file.
  std::string good = LayoutFileContent("TfrmVoucherTest", text);
  std::string file = folder.Path() + "layout.dat";
  auto flipped = good;
  // XOR with 0x20 changes one bit in a byte 20 from the end, which lies inside the form text, so
  // only the check sum can notice.
  flipped[good.size() - 20] ^= 0x20;
  struct Case {
    const char* name;
    std::string content;
    std::string message;
  } cases[] = {
      {"a form text", text, file + ": not a layout file"},
      {"no header line", "NVLAYOUT 1", file + ": not a layout file"},
      {"a later version", "NVLAYOUT 2" + good.substr(10),
       file + ": layout file version 2 is not supported"},
      {"a bad length", "NVLAYOUT 1 TfrmVoucherTest 12x 00000000\r\n",
       file + ": the header of the layout file is damaged"},
      {"another form's layout", LayoutFileContent("TfrmOther", text),
       file + ": the layout is for TfrmOther, not TfrmVoucherTest"},
      {"cut short", good.substr(0, good.size() - 10),
       file + ": the layout is damaged: " + std::to_string(text.size() - 10) +
           " bytes instead of " + std::to_string(text.size())},
      {"a byte changed", flipped, file + ": the layout is damaged: its check sum differs"},
      {"no form text",
       LayoutFileContent("TfrmVoucherTest",
                         "inherited frmVoucherTest: TfrmVoucherTest\n  Caption = \nend\n"),
       file + ": line 5, column 1: expected a property name or 'end', found end of text"},
      {"a property the class lacks",
       LayoutFileContent("TfrmVoucherTest",
                         "inherited frmVoucherTest: TfrmVoucherTest\n"
                         "  Caption = 'Changed'\n"
                         "  inherited QuickRep1: TQuickRep\n"
                         "    inherited TitleBand: TQRBand\n"
                         "      inherited lblTitle: TQRLabel\n"
                         "        Captoin = 'x'\n"
                         "      end\n"
                         "    end\n"
                         "  end\n"
                         "end\n"),
       file + ": line 7, column 9: TQRLabel has no property Captoin"},
      {"a component the form has as another class",
       LayoutFileContent("TfrmVoucherTest",
                         "inherited frmVoucherTest: TfrmVoucherTest\n"
                         "  inherited QuickRep1: TQuickRep\n"
                         "    inherited DetailBand: TQRBand\n"
                         "      object ExLbl1: TQRMemo\n"
                         "      end\n"
                         "    end\n"
                         "  end\n"
                         "end\n"),
       file + ": line 5, column 7: component ExLbl1 is a TQRLabel, not a TQRMemo"},
  };
  // The live form already has ExLbl1 as a TQRLabel, which the class-mismatch case runs into.
  TFormPtr live = NewForm();
  AddLabel(*live, "ExLbl1");
  std::string before = LayoutDifference(*live);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same file is overwritten for every case.
    folder.Write("layout.dat", c.content);
    try {
      LoadMyFormFromFile(*live, file);
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Loading is all or nothing: for example, the form Caption 'Changed' read before the unknown
    // property is not kept.
    EXPECT_EQ(LayoutDifference(*live), before);
  }

  std::string missing = folder.Path() + "none.dat";
  EXPECT_THROW(
      {
        try {
          LoadMyFormFromFile(*live, missing);
        } catch (const EFOpenError& e) {
          EXPECT_EQ(std::string(e.what()), "Cannot open layout file \"" + missing + "\"");
          // The rethrow lets EXPECT_THROW check the type after the message has been compared.
          throw;
        }
      },
      EFOpenError);
}

TEST_F(LayoutFixture, SavingIntoAMissingFolderFails) {
  TFormPtr form = NewForm();
  // The subfolder does not exist, so the file cannot be created.
  std::string file = folder.Path() + "no folder/A.dat";
  try {
    SaveMyFormToFile(*form, file);
    ADD_FAILURE() << "saved";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + file + "\"");
  }
}

}  // namespace
}  // namespace nv::test
