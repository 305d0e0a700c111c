// The interaction service's windows and the report's progress window, clicked through as a
// person would: the progress window's Cancel stops the report, the date picker counts
// Gregorian or Minguo years, the phrase list, the file dialogs, and printer set-up offering
// the CUPS queues and the file printer.
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "DesktopFixture.h"
#include "platform/desktop/QtText.h"
#include "platform/graphics/Printers.h"
#include "platform/report/QRProgress.h"
#include "platform/report/QRSetup.h"
#include "suite/demo/Statement.h"
#include "voucher/format/QCPR31FmtF.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv::testing {
namespace {

// Tests whose first step asks the interaction service. The service's window then blocks inside
// that step while TUser's poll timer keeps running, so the later steps can act in the window.
class DialogsDesktop : public DesktopSuite {
 protected:
  // The program asks the service as its first step; the user's steps act in the window.
  static TUser& Asking(TUser& user, const TDialogRequest& request, TDialogAnswer& answer) {
    // The ask step is always ready, so it runs on the first poll. answer is written only when Ask
    // returns, after the window has closed. request and answer are captured by reference, so they
    // must stay alive until user.Run() returns.
    return user.When([] { return true; }, [&] { answer = Interaction().Ask(request); }, "ask");
  }
  static void ClickOk() {
    // ASSERT_TRUE returns only from ClickOk, not from the step that called it, so the step goes on
    // after a failure here.
    auto* buttons = ModalChild<QDialogButtonBox>("");
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }
};

TEST_F(DialogsDesktop, TheProgressWindowsCancelStopsTheReportBetweenSheets) {
  auto* format = NewFormat();
  ASSERT_EQ(format->OpenData(demo::LineClearanceStatement()), 1);
  ASSERT_TRUE(format->PrepareReport());
  TQRPrinter& printer = *format->QuickRep1->QRPrinter();
  // The sheet count of an uncancelled run, compared at the end against the run the click stops.
  const int allSheets = printer.PageCount();
  // With at least three sheets, a Cancel after sheet 1 leaves sheets that a stopped run must lack.
  ASSERT_GE(allSheets, 3) << "a report long enough to stop in the middle";

  // the clerk clicks Cancel once the first sheet is out: the click is one of Qt's events,
  // which the report lets through between sheets
  int clicks = 0;
  // The listener is called once for each sheet, but only the first sheet triggers the click.
  const int listener = printer.AddPageListener([&](int sheet) {
    if (sheet != 1) return;
    // Everything is captured by reference. The listener is removed before the test's locals go, so
    // no later sheet can reach them.
    QTimer::singleShot(0, [&] {
      // Every visible progress form gets a click, and each click is counted. So clicks == 1 also
      // checks that exactly one progress window was up.
      for (TForm* form : Screen()->Forms())
        if (auto* progress = dynamic_cast<TQRProgressForm*>(form); progress && progress->Visible())
          QTest::mouseClick(Shown(progress->CancelButton), Qt::LeftButton), ++clicks;
    });
  });
  // The second run is the one the click cancels, and a cancelled PrepareReport returns false.
  EXPECT_FALSE(format->PrepareReport());
  printer.RemovePageListener(listener);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(printer.Cancelled());
  EXPECT_LT(printer.PageCount(), allSheets);
}

TEST_F(DialogsDesktop, TheDatePickerCountsGregorianOrMinguoYears) {
  struct TCase {
    bool minguo;
    const char* yearShown;
  };
  // Gregorian year 2024 is Minguo year 113 (2024 − 1911). The calendar's year button must show
  // whichever one the request asks for.
  for (const TCase& c : {TCase{false, "2024"}, TCase{true, "113"}}) {
    SCOPED_TRACE(c.minguo ? "Minguo" : "Gregorian");
    TDialogRequest request;
    request.Kind = "DatePicker";
    request.Buttons = {"mbOK", "mbCancel"};
    // Dates travel as yyyymmdd text: 20240315 is 15 March 2024.
    request.Fields = {{"Date", Variant("20240315")}, {"Minguo", Variant(c.minguo)}};
    TDialogAnswer answer;
    TUser user;
    Asking(user, request, answer)
        .When([] { return ModalChild<QCalendarWidget>("Calendar") != nullptr; },
              [&] {
                auto* calendar = ModalChild<QCalendarWidget>("Calendar");
                EXPECT_EQ(calendar->findChild<QToolButton*>("qt_calendar_yearbutton")->text(),
                          c.yearShown);
                // five days on with the arrow key, Enter takes the day
                QWidget* days = calendar->findChild<QWidget*>("qt_calendar_calendarview");
                // Each Right press moves one day: 15 + 5 = 20, still in March, so the year label
                // keeps its year.
                for (int i = 0; i < 5; ++i) QTest::keyClick(days, Qt::Key_Right);
                EXPECT_TRUE(ModalChild<QLabel>("Year")->text().contains(c.yearShown));
                QTest::keyClick(days, Qt::Key_Return);
              },
              "pick the 20th");
    EXPECT_EQ(user.Run(), "");
    EXPECT_EQ(answer.ModalResult, mrOk);
    // Only the display follows Minguo. The answer holds 20240320 in both cases.
    EXPECT_EQ(VarToStr(answer.Field("Date")), "20240320") << "Gregorian either way";
  }
}

TEST_F(DialogsDesktop, APhraseIsChosenFromTheList) {
  TDialogRequest request;
  request.Kind = "Phrase";
  request.Buttons = {"mbOK", "mbCancel"};
  // Three phrases, so the second one, 不合格, has index 1.
  request.Fields = {
      {"Phrases", Variant::ArrayOf({Variant(SysText("合格")), Variant(SysText("不合格")),
                                    Variant(SysText("待复检"))})}};
  TDialogAnswer answer;
  TUser user;
  Asking(user, request, answer)
      .When([] { return ModalChild<QListWidget>("Phrases") != nullptr; },
            [&] {
              auto* list = ModalChild<QListWidget>("Phrases");
              ASSERT_EQ(list->count(), 3);
              EXPECT_EQ(list->item(1)->text(), QString::fromUtf8("不合格"));
              QRect row = list->visualItemRect(list->item(1));
              // a double click: the first click, then the second
              QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
              QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
            },
            "double-click the second phrase");
  EXPECT_EQ(user.Run(), "");
  EXPECT_EQ(answer.ModalResult, mrOk);
  // Index is zero-based, matching list->item(1). The double-click alone answers with mrOk, without
  // a press on OK.
  EXPECT_EQ(answer.Field("Index").AsInteger(), 1);
}

TEST_F(DialogsDesktop, TheFileDialogsSaveUnderATypedNameAndOpenAnExistingFile) {
  // printed_ is this process's temp folder. SetUp creates it and TearDown removes it, so both
  // files here go with the test.
  const std::string folder = printed_;
  // The open dialog below must find a real file under the typed name.
  std::ofstream(folder + "/existing.txt") << "x";
  // the user types a name and presses Enter
  auto typeName = [](const char* name) {
    // typeName runs inside a step, while the file dialog is the active modal widget. Its ASSERTs
    // end only the lambda.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(edit);
    edit->clear();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
  };
  auto fileDialogShows = [] {
    return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr;
  };

  TSaveDialog save(nullptr);
  save.Filter = "Text files|*.txt|All files|*.*";
  save.DefaultExt = "txt";
  save.InitialDir = folder;
  bool saved = false;
  TUser saving;
  saving.When([] { return true; }, [&] { saved = save.Execute(); }, "save")
      .When(
          fileDialogShows,
          [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            EXPECT_EQ(dialog->nameFilters(),
                      QStringList({"Text files (*.txt)", "All files (*.*)"}));
            typeName("voucher");
          },
          "type a new name");
  EXPECT_EQ(saving.Run(), "");
  EXPECT_TRUE(saved);
  // Only "voucher" was typed, and DefaultExt supplied the .txt.
  EXPECT_EQ(std::filesystem::path(save.FileName), std::filesystem::path(folder) / "voucher.txt");
  // The first filter stayed selected, and it reads as 1, so FilterIndex counts from one.
  EXPECT_EQ(save.FilterIndex, 1);

  TOpenDialog open(nullptr);
  open.InitialDir = folder;
  bool opened = false;
  TUser opening;
  // Same pattern as saving: Execute blocks in the modal dialog, and the second step types inside
  // it.
  opening.When([] { return true; }, [&] { opened = open.Execute(); }, "open")
      .When(
          fileDialogShows, [&] { typeName("existing.txt"); }, "type the file's name");
  EXPECT_EQ(opening.Run(), "");
  EXPECT_TRUE(opened);
  EXPECT_EQ(std::filesystem::path(open.FileName), std::filesystem::path(folder) / "existing.txt");
}

TEST_F(DialogsDesktop, PrinterSetUpOffersTheCupsQueuesAndTheFilePrinter) {
  auto* option = NewOption<TfrmQCPR31>();
  // The test starts from index 0, so choosing the last entry must visibly change PrinterIndex.
  option->SetPrinterIndex(0);  // another than the one chosen
  option->Show();
  const std::vector<std::string> names = QRPrinterNames();
  const std::vector<TPrinterInfo> printers = PrinterList();
  // The dialog's list and PrinterList are expected to match one for one, with the file printer
  // last.
  ASSERT_EQ(names.size(), printers.size());
  ASSERT_TRUE(printers.back().IsFilePrinter);
  TUser user;
  user.When([&] { return desktop::WidgetOf(*option->btnPrintSetup) != nullptr; },
            [&] { QTest::mouseClick(Shown(option->btnPrintSetup), Qt::LeftButton); },
            "open printer set-up")
      .When([] { return ModalChild<QListWidget>("Printers") != nullptr; },
            [&] {
              auto* list = ModalChild<QListWidget>("Printers");
              QStringList shown;
              for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
              QStringList expected;
              for (const std::string& name : names) expected << desktop::UiText(name);
              EXPECT_EQ(shown, expected) << "the CUPS queues, then the file printer";
              // This clicks the last row, the file printer, and then OK.
              QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                list->visualItemRect(list->item(list->count() - 1)).center());
              ClickOk();
            },
            "choose the file printer");
  EXPECT_EQ(user.Run(), "");
  // The index is zero-based: with two CUPS queues plus the file printer there are 3 entries, and
  // the file printer is index 2.
  EXPECT_EQ(option->PrinterIndex(), static_cast<int>(printers.size()) - 1);
}

}  // namespace
}  // namespace nv::testing
