/*
 * Publishes what the test form's text and the designer need by name: the form text itself, the
 * component fields, the handler methods, and the SQL builder's MaxComponentNum with its default of
 * 0. The handlers append to one log shared by every instance, which the designer tests read back
 * after running messages. RegisterVoucherTestClasses is called from each fixture's SetUp and
 * registers each class only once.
 */
#include "VoucherTestForm.h"

NV_FORM_TEXT_DECLARE(VoucherTest)

namespace nv::test {

NV_PUBLISH(TTestSQLBuilder) {
  // With a default of 0, an untouched builder adds nothing to the layout difference, while a value
  // of 2 shows up in the kept lines.
  b.Prop("MaxComponentNum", &TTestSQLBuilder::MaxComponentNum, &TTestSQLBuilder::MaxComponentNum)
      .Default(0);
}

NV_PUBLISH(TfrmVoucherTest) {
  b.FormText(NV_FORM_TEXT(VoucherTest));
  b.Field("QuickRep1", &TfrmVoucherTest::QuickRep1);
  b.Field("TitleBand", &TfrmVoucherTest::TitleBand);
  b.Field("DetailBand", &TfrmVoucherTest::DetailBand);
  b.Field("lblTitle", &TfrmVoucherTest::lblTitle);
  b.Field("txtTD001", &TfrmVoucherTest::txtTD001);
  b.Field("DreamDesigner1", &TfrmVoucherTest::DreamDesigner1);
  b.Field("PopupMenu1", &TfrmVoucherTest::PopupMenu1);
  b.Field("SQLReBuilder", &TfrmVoucherTest::SQLReBuilder);
  b.Method("FormKeyDown", &TfrmVoucherTest::FormKeyDown);
  b.Method("DreamDesigner1ActiveChanged", &TfrmVoucherTest::DreamDesigner1ActiveChanged);
  b.Method("DreamDesigner1LoadChanges", &TfrmVoucherTest::DreamDesigner1LoadChanges);
  b.Method("DreamDesigner1SaveChanges", &TfrmVoucherTest::DreamDesigner1SaveChanges);
  b.Method("DreamDesigner1DeleteComponent", &TfrmVoucherTest::DreamDesigner1DeleteComponent);
  b.Method("DreamDesigner1ShowProperty", &TfrmVoucherTest::DreamDesigner1ShowProperty);
  b.Method("DreamDesigner1DragOver", &TfrmVoucherTest::DreamDesigner1DragOver);
  b.Method("DreamDesigner1DragDrop", &TfrmVoucherTest::DreamDesigner1DragDrop);
  b.Method("nuSaveClick", &TfrmVoucherTest::nuSaveClick);
}

// A function-local static, so every form instance and every test writes to the same vector until a
// fixture clears it.
std::vector<std::string>& TfrmVoucherTest::Log() {
  static std::vector<std::string> log;
  return log;
}

// Key presses on the form reach the designer's hot key check, which is how Ctrl+F12 toggles it.
void TfrmVoucherTest::FormKeyDown(TObject*, Word& key, TShiftState shift) {
  DreamDesigner1->HandleHotKey(key, shift);
}

void TfrmVoucherTest::DreamDesigner1ActiveChanged(TObject*) {
  Log().push_back(DreamDesigner1->Active() ? "active" : "inactive");
}

void TfrmVoucherTest::DreamDesigner1LoadChanges(TObject*, bool& handled) {
  // FormatName is read when the notification is delivered, not when it was posted.
  Log().push_back("load " + FormatName);
  handled = true;
}

void TfrmVoucherTest::DreamDesigner1SaveChanges(TObject*, bool& handled) {
  // The entry is logged before the refusal throws, so a refused save still appears as "save".
  Log().push_back("save");
  if (refuseSave) throw Exception("save refused");
  handled = true;
}

void RegisterVoucherTestClasses() {
  RegisterDesignerClasses();
  RegisterReportClasses();
  // Each class is registered only if no class of that name is known yet, since every test's SetUp
  // calls this again.
  for (const TClassInfo* info :
       {&TTestSQLBuilder::StaticClassInfo(), &TfrmVoucherTest::StaticClassInfo()})
    if (!GetClass(info->ClassName())) RegisterClass(*info);
}

}  // namespace nv::test
