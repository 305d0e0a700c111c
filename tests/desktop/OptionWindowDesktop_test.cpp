// A clerk in the real windows of the option window: types the document type, chooses a
// number from the lookup window, previews, pages forward, exports a page, closes the preview
// and prints. What the clerk did is checked on our objects and in the database.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "DesktopFixture.h"
#include "platform/report/QRSetup.h"
#include "preview/VRPreviewF.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv::testing {
namespace {

// Returns the first preview form that is both visible and backed by a real window, or nullptr. The
// steps use it both as a readiness condition and to reach the preview.
TfrmVRPreview* ShownPreview() {
  for (TForm* form : Screen()->Forms())
    if (auto* preview = dynamic_cast<TfrmVRPreview*>(form);
        preview && preview->Visible() && desktop::WidgetOf(*preview))
      return preview;
  return nullptr;
}

// On a null widget the ASSERT leaves only Click: the failure is recorded, and the calling step
// continues.
void Click(QWidget* w) {
  ASSERT_TRUE(w);
  QTest::mouseClick(w, Qt::LeftButton);
}

// Clicks the widget first, as a person would, then sends the text as key presses, read as UTF-8.
void TypeInto(QWidget* w, const char* text) {
  Click(w);
  QTest::keyClicks(w, QString::fromUtf8(text));
}

// Pictures below the folder.
int PicturesIn(const std::string& folder) {
  // With the error_code overload, a missing folder counts as zero instead of throwing, so the
  // count before the export works even when nothing was ever exported.
  std::error_code ec;
  int n = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
    n += entry.path().extension() == ".bmp";
  return n;
}

class OptionWindowDesktop : public DesktopSuite {};

TEST_F(OptionWindowDesktop, AClerkLooksUpPreviewsExportsAndPrints) {
  auto* form = NewOption<TfrmQCPR31>();
  // The file printer is the last name. SetUp pointed it at printed_, so printing writes no real
  // job.
  form->SetPrinterIndex(static_cast<int>(QRPrinterNames().size()) - 1);  // the file printer
  // Empties the journal so the final Lookup check sees only what this test caused.
  HeadlessInteraction().Reset();
  form->Show();
  std::vector<std::string> numbers =
      Select("SELECT TD002 FROM GMPTD WHERE TD001='QC01' ORDER BY TD002");
  ASSERT_GE(numbers.size(), 3u);
  std::vector<int> before;
  // Print counts before the run. A count that does not parse as a number becomes -1.
  for (const std::string& n : numbers) before.push_back(StrToIntDef(PrintCount("QC01", n), -1));
  std::string chosen;
  // the clerk's export folder
  const std::string exported = ClientPath() + "C_DATA/DS";
  // Counted first, so pictures left by earlier runs do not satisfy the export check.
  const int exportedBefore = PicturesIn(exported);

  TUser user;
  // Waits for both the edit's widget and an active window, so the typing lands in a shown window.
  user.When([&] { return desktop::WidgetOf(*form->edtTD001) && QApplication::activeWindow(); },
            [&] {
              QWidget* edit = Shown(form->edtTD001);
              TypeInto(edit, "QC01");
              QTest::keyClick(edit, Qt::Key_Tab);
              EXPECT_EQ(form->edtTD001->Text(), "QC01");
              EXPECT_EQ(static_cast<QLineEdit*>(edit)->text(), "QC01");
              // The pale yellow background (0xFF, 0xFF, 0xAF) is how the edit shows that the field
              // is required.
              EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xAF))
                  << "a required field";
              // Tab moved our focus on, and Qt's with it
              EXPECT_FALSE(form->edtTD001->Focused());
              desktop::SyncPending();
              EXPECT_EQ(QApplication::focusWidget(), desktop::WidgetOf(*form->ActiveControl()));
            },
            "type the document type")
      .When([] { return true; },
            [&] {
              QWidget* begin = Shown(form->splTD002->edBegin);
              Click(begin);
              // The lookup's modal loop runs inside this step. The next step's condition is polled
              // from within that loop.
              QTest::keyClick(begin, Qt::Key_F2);  // the lookup window opens modally
            },
            "open the number lookup")
      .When([] { return ModalChild<QTableWidget>("Rows") != nullptr; },
            [&] {
              auto* rows = ModalChild<QTableWidget>("Rows");
              auto* filter = ModalChild<QLineEdit>("Filter");
              // Before any filtering, the lookup lists every number the query returned.
              EXPECT_EQ(rows->rowCount(), static_cast<int>(numbers.size()));
              // typing filters the rows: only the second voucher's number is left
              QTest::keyClicks(filter, QString::fromStdString(numbers[1]));
              int shown = 0, row = -1;
              // Counts the rows still visible and remembers the last one, which is the only one if
              // the filter worked.
              for (int r = 0; r < rows->rowCount(); ++r)
                if (!rows->isRowHidden(r)) ++shown, row = r;
              EXPECT_EQ(shown, 1);
              ASSERT_GE(row, 0);
              chosen = rows->item(row, 0)->text().toStdString();
              QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                                rows->visualItemRect(rows->item(row, 0)).center());
              // Saved for people to look at. Nothing checks the picture.
              QApplication::activeModalWidget()->grab().save(QC_BINARY_DIR "/desktop_lookup.png");
              Click(ModalChild<QDialogButtonBox>("")->button(QDialogButtonBox::Ok));
            },
            "choose a lookup row")
      .When([] { return !QApplication::activeModalWidget(); },
            [&] {
              // Compared after trimming, so padding in the edit's text does not matter.
              EXPECT_EQ(Trim(form->splTD002->edBegin->Text()), chosen);
              // all vouchers, printed or not: the last item of the combo's list on its page
              auto* tabs = Shown(form->pgOption)->findChild<QTabBar*>();
              TTabSheet* page = nullptr;
              // Walks up from the combo through its parents to the tab sheet that holds it, so its
              // tab can be clicked.
              for (TControl* c = form->cboTD021; c && !page; c = c->Parent())
                page = dynamic_cast<TTabSheet*>(c);
              ASSERT_TRUE(tabs && page);
              QTest::mouseClick(tabs, Qt::LeftButton, {},
                                tabs->tabRect(page->PageIndex()).center());
              EXPECT_EQ(form->pgOption->ActivePage(), page);
              auto* combo = static_cast<QComboBox*>(Shown(form->cboTD021));
              Click(combo);  // opens its list
              // End moves to the last entry of the open list and Return takes it. Index 2 is that
              // last, third item.
              QTest::keyClick(combo->view(), Qt::Key_End);
              QTest::keyClick(combo->view(), Qt::Key_Return);
              EXPECT_EQ(form->cboTD021->ItemIndex(), 2);
            },
            "choose all vouchers")
      .When([] { return true; }, [&] { Click(Shown(form->btnPreview)); },  // runs modally
            "preview")
      .When([] { return ShownPreview() != nullptr; },
            [&] {
              TfrmVRPreview* preview = ShownPreview();
              EXPECT_EQ(preview->QRPreview->Zoom(), 100);
              EXPECT_EQ(preview->QRPreview->PageNumber(), 1);
              // At least two pages, so Next has a page 2 to go to.
              EXPECT_GE(preview->QRPreview->PageCount(), 2);
              Click(Shown(preview->btnNextPage));
              EXPECT_EQ(preview->QRPreview->PageNumber(), 2);
              EXPECT_EQ(Trim(preview->edtPageNo->Text()), "2");
              desktop::WidgetOf(*preview)->grab().save(QC_BINARY_DIR "/desktop_preview.png");
              // The export menu is a popup, not a modal window, so the next step waits on
              // activePopupWidget.
              static_cast<QToolButton*>(Shown(preview->btnSaveBMP))->showMenu();
            },
            "page forward, open the export menu")
      .When([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
            [&] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              // If several actions mention .BMP, the last one stays active.
              for (QAction* action : menu->actions())
                if (action->text().contains(".BMP")) menu->setActiveAction(action);
              ASSERT_TRUE(menu->activeAction());
              QTest::keyClick(menu, Qt::Key_Return);
            },
            "export the pages as pictures")
      .When([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
            [&] {
              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
              QAbstractButton* no = nullptr;
              for (QAbstractButton* b : box->buttons())
                if (b->text() == "&No") no = b;
              Click(no);  // do not open the files
            },
            "decline opening the exported files")
      .When([] { return !QApplication::activeModalWidget() || ShownPreview(); },
            [&] { Click(Shown(ShownPreview()->btnExit)); }, "close the preview")
      .When([] { return !ShownPreview() && !QApplication::activeModalWidget(); },
            [&] { Click(Shown(form->btnOk)); }, "print");
  EXPECT_EQ(user.Run(), "");

  // Counted recursively, so pictures written into subfolders count too.
  EXPECT_GT(PicturesIn(exported), exportedBefore) << "the exported pages";
  ASSERT_FALSE(chosen.empty());
  // printed once: vouchers from the chosen number on that the other conditions select; the
  // preview counted nothing
  int printed = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    const int raised = StrToIntDef(PrintCount("QC01", numbers[i]), -1) - before[i];
    if (numbers[i] < chosen)
      EXPECT_EQ(raised, 0) << "before the chosen number";
    else
      EXPECT_TRUE(raised == 0 || raised == 1) << raised;
    printed += raised;
  }
  // The print must have counted at least one voucher.
  EXPECT_GT(printed, 0);
  // The lookup's request must appear in the headless service's journal, which was emptied before
  // the clerk started.
  EXPECT_NE(HeadlessInteraction().JournalText().find("Lookup"), std::string::npos)
      << HeadlessInteraction().JournalText();
}

}  // namespace
}  // namespace nv::testing
