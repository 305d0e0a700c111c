// The format designer in real windows: the clerk starts it from the option window, selects a
// field on the layout, drags it (the designer snaps it to its grid), undoes and redoes the
// move with Ctrl+Z / Ctrl+Y, and edits a value in the inspector.
#include <QApplication>
#include <QTableWidget>
#include <QTest>

#include "DesktopFixture.h"
#include "platform/designer/DreamDesigner.h"
#include "platform/desktop/QtDesigner.h"
#include "voucher/format/VRFormatF.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv::testing {
namespace {

TfrmVRFormat* DesignForm() {
  for (TForm* form : Screen()->Forms())
    if (auto* format = dynamic_cast<TfrmVRFormat*>(form);
        format && format->DreamDesigner1 && format->DreamDesigner1->Active())
      return format;
  return nullptr;
}

class DesignerDesktop : public DesktopSuite {};

TEST_F(DesignerDesktop, AFieldIsSelectedMovedUndoneRedoneAndEdited) {
  auto* option = NewOption<TfrmQCPR31>();
  option->Show();
  QWidget* type = Shown(option->edtTD001);  // designing needs the document type
  QTest::mouseClick(type, Qt::LeftButton);
  QTest::keyClicks(type, "QC01");
  QTest::keyClick(type, Qt::Key_Tab);
  QTest::mouseClick(Shown(option->btnDesign), Qt::LeftButton);
  TfrmVRFormat* format = DesignForm();
  ASSERT_TRUE(format);
  TDreamDesigner& designer = *format->DreamDesigner1;
  ASSERT_TRUE(WaitUntil([&] { return desktop::DesignerView(designer) != nullptr; }));
  QWidget* view = desktop::DesignerView(designer);
  ASSERT_TRUE(view);
  auto* surface = view->findChild<QWidget*>("Surface");
  ASSERT_TRUE(surface);
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));

  TQRLabel* field = format->lblVoucherName;
  const int left = field->Left, top = field->Top;
  QPoint at = desktop::DesignPosition(*field);
  QTest::mouseClick(surface, Qt::LeftButton, {}, at);
  ASSERT_EQ(designer.Selection(), std::vector<TComponent*>{field});
  EXPECT_EQ(designer.InspectedComponent(), field);

  // a drag of 21 by 13 pixels: moved, and on the grid when the designer snaps
  QTest::mousePress(surface, Qt::LeftButton, {}, at);
  QTest::mouseMove(surface, at + QPoint(21, 13));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, at + QPoint(21, 13));
  const int movedLeft = field->Left, movedTop = field->Top;
  EXPECT_NE(movedLeft, left);
  EXPECT_NE(movedTop, top);
  if (designer.SnapToGrid()) {
    EXPECT_EQ(movedLeft % designer.GridSize(), 0);
  }

  QTest::keyClick(surface, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->Left, left);
  EXPECT_EQ(field->Top, top);
  QTest::keyClick(surface, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(field->Left, movedLeft);
  EXPECT_EQ(field->Top, movedTop);

  // the inspector shows the field; a width typed there is the field's
  ASSERT_TRUE(
      WaitUntil([&] { return view->findChild<QTableWidget*>("Inspector")->rowCount() > 0; }));
  auto* inspector = view->findChild<QTableWidget*>("Inspector");
  view->grab().save(QC_BINARY_DIR "/desktop_designer.png");
  int widthRow = -1;
  for (int r = 0; r < inspector->rowCount(); ++r)
    if (inspector->item(r, 0)->text() == "Width") widthRow = r;
  ASSERT_GE(widthRow, 0);
  inspector->setCurrentCell(widthRow, 1);
  inspector->editItem(inspector->item(widthRow, 1));
  QWidget* editor = QApplication::focusWidget();
  ASSERT_TRUE(editor && inspector->isAncestorOf(editor));
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "123");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the view commits the edit after the key
  EXPECT_EQ(field->Width, 123);

  option->EndDesign();
  EXPECT_TRUE(option->Enabled()) << "the option window is back";
}

}  // namespace
}  // namespace nv::testing
