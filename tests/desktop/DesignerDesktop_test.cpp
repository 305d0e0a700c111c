// The format designer in real windows: the clerk starts it from the option window, selects a
// field on the layout, drags it (the designer snaps it to its grid), undoes and redoes the
// move with Ctrl+Z / Ctrl+Y, opens the designer's pop-up menu, edits a value in the inspector,
// drags a field of the field list onto a band, and ends the run with the stop key or by
// closing the view.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "DesktopFixture.h"
#include "platform/designer/DesignerPicture.h"
#include "platform/designer/DreamDesigner.h"
#include "platform/desktop/QtDesigner.h"
#include "platform/report/VRSQLBuilder.h"
#include "platform/ui/Menus.h"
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

// A design run started from the option window's button, its view active.
class DesignerDesktop : public DesktopSuite {
 protected:
  void StartDesign() {
    option_ = NewOption<TfrmQCPR31>();
    option_->Show();
    QWidget* type = Shown(option_->edtTD001);  // designing needs the document type
    QTest::mouseClick(type, Qt::LeftButton);
    QTest::keyClicks(type, "QC01");
    QTest::keyClick(type, Qt::Key_Tab);
    QTest::mouseClick(Shown(option_->btnDesign), Qt::LeftButton);
    format_ = DesignForm();
    ASSERT_TRUE(format_);
    TDreamDesigner& designer = *format_->DreamDesigner1;
    ASSERT_TRUE(WaitUntil([&] { return desktop::DesignerView(designer) != nullptr; }));
    view_ = desktop::DesignerView(designer);
    surface_ = view_->findChild<QWidget*>("Surface");
    ASSERT_TRUE(surface_);
    view_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view_));
  }
  // Ends the run as the clerk does, declining to save: the form asks, the run and its view
  // end, the option window is back. The format form goes with the run.
  void EndDesign(const std::function<void()>& gesture) {
    const TDreamDesigner* designer = format_->DreamDesigner1;
    HeadlessInteraction().Reset();
    HeadlessInteraction().Answer(mrNo);
    gesture();
    EXPECT_EQ(HeadlessInteraction().PendingAnswers(), 0) << "the form asked to save";
    EXPECT_TRUE(WaitUntil([&] { return !desktop::DesignerView(*designer); }));
    EXPECT_TRUE(option_->Enabled()) << "the option window is back";
    format_ = nullptr;
  }
  TfrmQCPR31* option_ = nullptr;
  TfrmVRFormat* format_ = nullptr;
  QWidget* view_ = nullptr;
  QWidget* surface_ = nullptr;
};

// Drags the row of the view's field list onto the surface at the point, as the mouse would
// (the list's own drag data, the surface's drag-enter, -move and drop); whether it was taken.
bool DropField(QListWidget& fields, QWidget& surface, int row, QPoint at) {
  std::unique_ptr<QMimeData> data(fields.model()->mimeData({fields.model()->index(row, 0)}));
  if (!data) return false;
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(&surface, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(&surface, &move);
  QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
  QApplication::sendEvent(&surface, &drop);
  return drop.isAccepted();
}

TEST_F(DesignerDesktop, AFieldIsSelectedMovedUndoneRedoneAndEdited) {
  ASSERT_NO_FATAL_FAILURE(StartDesign());
  TDreamDesigner& designer = *format_->DreamDesigner1;

  TQRLabel* field = format_->lblVoucherName;
  const int left = field->Left, top = field->Top;
  QPoint at = desktop::DesignPosition(*field);
  QTest::mouseClick(surface_, Qt::LeftButton, {}, at);
  ASSERT_EQ(designer.Selection(), std::vector<TComponent*>{field});
  EXPECT_EQ(designer.InspectedComponent(), field);

  // a right click opens the designer's pop-up menu, after its OnPopup
  TPopupMenu& popup = *designer.PopupMenu();
  const int popups = popup.PopupCount();
  qsizetype shownItems = 0;
  QTimer::singleShot(0, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      shownItems = menu->actions().size();
      menu->close();
    }
  });
  QTest::mouseClick(surface_, Qt::RightButton, {}, at);
  EXPECT_EQ(popup.PopupCount(), popups + 1);
  int visibleItems = 0;
  for (int i = 0; i < popup.Items()->Count(); ++i)
    visibleItems += popup.Items()->Items(i)->Visible();
  EXPECT_EQ(shownItems, visibleItems);

  // a drag of 21 by 13 pixels: moved, and on the grid when the designer snaps
  QTest::mousePress(surface_, Qt::LeftButton, {}, at);
  QTest::mouseMove(surface_, at + QPoint(21, 13));
  QTest::mouseRelease(surface_, Qt::LeftButton, {}, at + QPoint(21, 13));
  const int movedLeft = field->Left, movedTop = field->Top;
  EXPECT_NE(movedLeft, left);
  EXPECT_NE(movedTop, top);
  if (designer.SnapToGrid()) {
    EXPECT_EQ(movedLeft % designer.GridSize(), 0);
  }

  QTest::keyClick(surface_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->Left, left);
  EXPECT_EQ(field->Top, top);
  QTest::keyClick(surface_, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(field->Left, movedLeft);
  EXPECT_EQ(field->Top, movedTop);

  // the inspector shows the field; a width typed there is the field's
  ASSERT_TRUE(
      WaitUntil([&] { return view_->findChild<QTableWidget*>("Inspector")->rowCount() > 0; }));
  auto* inspector = view_->findChild<QTableWidget*>("Inspector");
  view_->grab().save(QC_BINARY_DIR "/desktop_designer.png");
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
  // the designer's stop key in the view
  EndDesign([&] { QTest::keyClick(surface_, Qt::Key_F12, Qt::ControlModifier); });
}

TEST_F(DesignerDesktop, AFieldOfTheFieldListIsDroppedOnABand) {
  ASSERT_NO_FATAL_FAILURE(StartDesign());
  TDreamDesigner& designer = *format_->DreamDesigner1;

  // a field of the field list dropped on the group band lands where it was dropped, showing
  // its column; once shown it may not be dropped again; Ctrl+Z takes it away
  // (a related table of the demo's items, as the relation wizard would add it)
  TVRSQLBuilder& builder = *format_->SQLReBuilder;
  builder.Enabled = true;
  TFieldProps itemName;
  itemName.FieldName = itemName.DisplayName = "MQ002";
  itemName.Caption = "Item name";
  builder.RelationTables().push_back({"GMPMQ", "RT0.MQ001=GMPTD.TD001", {itemName}});
  builder.RelationsChanged();
  auto* fields = view_->findChild<QListWidget*>("Fields");
  ASSERT_TRUE(fields);
  ASSERT_TRUE(WaitUntil([&] { return fields->count() == 1; }));
  EXPECT_EQ(fields->item(0)->text(), "Item name");
  TQRCustomBand* group = format_->QRGroup;
  // on the grid, so the place is the same whether the designer snaps or not
  const QPoint inBand(5 * designer.GridSize(), 3 * designer.GridSize());
  const QPoint dropAt = desktop::DesignRect(*group).topLeft() + inBand;
  const std::size_t before = group->Printables().size();
  ASSERT_TRUE(DropField(*fields, *surface_, 0, dropAt));
  ASSERT_EQ(group->Printables().size(), before + 1);
  ASSERT_EQ(designer.Selection().size(), 1u);
  auto* dropped = dynamic_cast<TQRDBText*>(designer.Selection().front());
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->ParentBand(), group);
  EXPECT_EQ(dropped->DataField, "RT0_MQ002");
  EXPECT_EQ(QPoint(dropped->Left, dropped->Top), inBand);
  EXPECT_EQ(desktop::DesignRect(*dropped).topLeft(), dropAt);
  surface_->repaint();
  const std::string headless = QC_BINARY_DIR "/desktop_designer_drop_headless.png";
  SaveDesignerPicture(designer, *format_->QuickRep1, headless);
  SideBySide(view_->grab().toImage(), QImage(QString::fromStdString(headless)))
      .save(QC_BINARY_DIR "/desktop_designer_drop.png");
  const std::string droppedName = dropped->Name();  // undo frees it
  EXPECT_FALSE(DropField(*fields, *surface_, 0, dropAt + QPoint(0, 4 * designer.GridSize())))
      << "shown already";
  EXPECT_EQ(group->Printables().size(), before + 1);
  // a band without room (this voucher's detail band) takes nothing
  EXPECT_EQ(format_->QRDetailBand->Height(), 0);
  EXPECT_TRUE(desktop::DesignRect(*format_->QRDetailBand).isEmpty());
  QTest::keyClick(surface_, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(group->Printables().size(), before);
  EXPECT_EQ(format_->FindComponent(droppedName), nullptr);
  EXPECT_TRUE(DropField(*fields, *surface_, 0, dropAt)) << "offered again after the undo";
  QTest::keyClick(surface_, Qt::Key_Z, Qt::ControlModifier);
  EndDesign([&] { view_->close(); });
}

}  // namespace
}  // namespace nv::testing
