/*
 * Checks the designer as a format form's text sets it up: its settings and handler bindings, a
 * write-back equal to the checked-in form file, and an empty layout difference for an untouched
 * form. Load notifications are posted, arrive once when pending messages run and never reach a
 * freed form. Ctrl+F12 starts and stops the designer, saving before it stops, and a save that
 * throws keeps it active. The fixture runs pending messages and clears the shared log before each
 * test, so only the test's own notifications are logged. A dump of the designer classes must equal
 * a checked-in text.
 */
#include "platform/designer/DreamDesigner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "VoucherTestForm.h"
#include "platform/designer/Saveloadform.h"
#include "platform/rtti/FormText.h"
#include "platform/ui/Input.h"

namespace nv::test {
namespace {

using TLog = std::vector<std::string>;

// The path is taken relative to QC_SOURCE_DIR and read in binary mode, so line endings are
// compared exactly as stored.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(QC_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TFormFree {
  void operator()(TForm* form) const { form->Free(); }
};
using TFormPtr = std::unique_ptr<TfrmVoucherTest, TFormFree>;

class DesignerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVoucherTestClasses();
    Application()->ProcessMessages();
    Log().clear();
  }
  static TFormPtr NewForm() { return TFormPtr(nv::Create<TfrmVoucherTest>(nullptr)); }
  static TLog& Log() { return TfrmVoucherTest::Log(); }
};

TEST_F(DesignerFixture, FormTextHoldingTheDesignerReadsAndWritesBack) {
  TFormPtr form = NewForm();
  TDreamDesigner& designer = *form->DreamDesigner1;
  // Neither delete nor insert is allowed by default.
  EXPECT_EQ(designer.AllowedActions(),
            (TDesignerActions{daSelect, daMove, daResize, daShow, daEdit}));
  // the bit values stored layouts and the format forms count on
  EXPECT_EQ(TDesignerActions{daDelete}.Bits(), 2u);
  EXPECT_EQ(TDesignerActions{daInsert}.Bits(), 4u);
  EXPECT_EQ(designer.PopupMenu(), form->PopupMenu1);
  EXPECT_EQ(designer.StartKey(), TextToShortCut("Ctrl+F12"));
  EXPECT_EQ(designer.StopKey(), TextToShortCut("Ctrl+F12"));
  EXPECT_EQ(designer.OnLoadChanges.MethodName(), "DreamDesigner1LoadChanges");
  EXPECT_EQ(designer.OnDragOver.MethodName(), "DreamDesigner1DragOver");

  EXPECT_EQ(WriteComponentText(*form),
            ReadSource("tests/platform/designer/forms/VoucherTest.form"));
  // A form just made from its own form text differs from its class in nothing, so only the header
  // and end lines remain.
  EXPECT_EQ(LayoutDifference(*form), "inherited frmVoucherTest: TfrmVoucherTest\nend\n");
}

TEST_F(DesignerFixture, LoadNotificationArrivesOnceWhenPendingMessagesRun) {
  TFormPtr form = NewForm();
  // FormatName is set after the form is made yet shows in the log, so the handler reads it only
  // when the posted notification is delivered.
  form->FormatName = "A";
  EXPECT_EQ(Log(), TLog{});
  // a stored layout read onto the form later touches the designer again
  ReadComponentText(*form,
                    "inherited frmVoucherTest: TfrmVoucherTest\n"
                    "  inherited DreamDesigner1: TDreamDesigner\n"
                    "    SnapToGrid = False\n"
                    "  end\n"
                    "end\n");
  // Two message runs and a second read of the designer's settings still give a single
  // notification.
  Application()->ProcessMessages();
  Application()->ProcessMessages();
  EXPECT_EQ(Log(), TLog{"load A"});
}

TEST_F(DesignerFixture, NoLoadNotificationReachesAFreedForm) {
  // The form is freed at once; if its queued notification still ran, the log would show an extra
  // entry.
  nv::Create<TfrmVoucherTest>(nullptr)->Free();
  TFormPtr form = NewForm();
  form->FormatName = "B";
  LayoutDifference(*form);  // creates and frees a fresh instance of the class
  Application()->ProcessMessages();
  EXPECT_EQ(Log(), TLog{"load B"});
}

TEST_F(DesignerFixture, HotKeyStartsAndStopsTheDesignerSavingBeforeItStops) {
  TFormPtr form = NewForm();
  // Creating the form queued a load notification; running and clearing it leaves only the hot
  // key's effects in the log.
  Application()->ProcessMessages();
  Log().clear();
  PressKey(*form, VK_F12, TShiftState{ssCtrl});
  EXPECT_TRUE(form->DreamDesigner1->Active());
  PressKey(*form, VK_F12, TShiftState{ssCtrl});
  EXPECT_FALSE(form->DreamDesigner1->Active());
  // The save comes before the stop, between the two activity changes.
  EXPECT_EQ(Log(), (TLog{"active", "save", "inactive"}));

  // Without Ctrl, or with Shift added, the key is neither handled nor cleared.
  for (TShiftState shift : {TShiftState{}, TShiftState{ssCtrl, ssShift}}) {
    Word key = VK_F12;
    EXPECT_FALSE(form->DreamDesigner1->HandleHotKey(key, shift));
    EXPECT_EQ(key, VK_F12);
  }
}

TEST_F(DesignerFixture, ARefusedSaveKeepsTheDesignerActive) {
  TFormPtr form = NewForm();
  TDreamDesigner& designer = *form->DreamDesigner1;
  designer.SetActive(true);
  form->refuseSave = true;
  Word key = VK_F12;
  EXPECT_THROW(designer.HandleHotKey(key, TShiftState{ssCtrl}), Exception);
  // The key is consumed, set to 0, even though the save threw.
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(designer.Active());
  EXPECT_EQ(Log(), (TLog{"active", "save"}));
}

TEST_F(DesignerFixture, SaveChangesRaisesTheSaveNotificationOnly) {
  TFormPtr form = NewForm();
  TDreamDesigner& designer = *form->DreamDesigner1;
  designer.SetActive(true);
  // Menu item 0 calls nuSaveClick, which calls SaveChanges; this gives the first "save" entry.
  form->PopupMenu1->Items()->Items(0)->Click();  // the save command of the menu
  EXPECT_TRUE(designer.SaveChanges());
  EXPECT_TRUE(designer.Active());
  // without store-changes stopping stores nothing; without a handler nobody took it
  designer.SetStoreChanges(false);
  designer.SetActive(false);
  designer.OnSaveChanges = {};
  EXPECT_FALSE(designer.SaveChanges());
  EXPECT_EQ(Log(), (TLog{"active", "save", "save", "inactive"}));
}

// A setting or event that disappears from the designer shows up here at once.
TEST(DesignerClassReference, MatchesTheCheckedInText) {
  std::string dump = DumpClasses(DesignerClasses());
  std::string expected = ReadSource("tests/platform/designer/classes.txt");
  if (dump != expected) {
    // The new dump is written into the build folder so it can be copied over the checked-in text.
    std::string fresh = std::string(QC_BINARY_DIR) + "/designer_classes.txt";
    std::ofstream(fresh, std::ios::binary) << dump;
    FAIL() << "class reference changed; if on purpose, copy " << fresh << " to "
           << "tests/platform/designer/classes.txt";
  }
}

}  // namespace
}  // namespace nv::test
