/*
 * Shows the program's dialog requests as Qt windows and turns what the user did into dialog
 * answers. DialogWindows maps each request kind to one function. That function builds a window
 * from the request's caption, text and named fields, runs it modally, and packs the result as a
 * modal result plus named answer fields. InstallDialogs sets TDesktopInteraction as the
 * interaction service. The service sends a request to the headless journal instead when scripted
 * answers are pending or no window handles the kind; otherwise it records each shown dialog's
 * answer there.
 */
#include "platform/desktop/QtDialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <map>

#include "platform/core/SysUtils.h"
#include "platform/desktop/QtText.h"
#include "platform/graphics/Printers.h"
#include "platform/ui/Dialogs.h"

namespace nv::desktop {

namespace {

// Kinds the work-center manager adds to the service.
constexpr const char* dkLookup = "Lookup";
constexpr const char* dkDatePicker = "DatePicker";
constexpr const char* dkPhrase = "Phrase";

// The window that has focus becomes each dialog's parent; nullptr when the application has no
// active window, and the dialog is then top-level.
QWidget* ActiveWindow() {
  return QApplication::activeWindow();
}

// Copies a Variant array's items from its low bound to its high bound, so arrays that do not start
// at 0 keep their order; a value that is not an array gives an empty vector.
std::vector<Variant> Elements(const Variant& v) {
  std::vector<Variant> out;
  if (v.IsArray())
    for (int i = v.LowBound(); i <= v.HighBound(); ++i) out.push_back(v[i]);
  return out;
}

// A missing field reads as an empty string, which callers treat as "not given": no filter, no
// initial file, no start date.
QString FieldText(const TDialogRequest& request, const std::string& name) {
  auto it = request.Fields.find(name);
  return it == request.Fields.end() ? QString() : UiText(VarToStr(it->second));
}

// The buttons of message dialogs and boxes: the system's texts and what each gives.
struct TButtonText {
  const char* name;
  const char* text;
  TModalResult result;
  QMessageBox::ButtonRole role;
};
// Rows are looked up by name, so both the mb and the ID spelling of a button are accepted; the two
// rows of one button differ only in the result they give back, and mbHelp gives mrNone.
const TButtonText kButtons[] = {
    {"mbYes", "&Yes", mrYes, QMessageBox::YesRole},
    {"mbNo", "&No", mrNo, QMessageBox::NoRole},
    {"mbOK", "OK", mrOk, QMessageBox::AcceptRole},
    {"mbCancel", "Cancel", mrCancel, QMessageBox::RejectRole},
    {"mbAbort", "&Abort", mrAbort, QMessageBox::RejectRole},
    {"mbRetry", "&Retry", mrRetry, QMessageBox::AcceptRole},
    {"mbIgnore", "&Ignore", mrIgnore, QMessageBox::AcceptRole},
    {"mbAll", "&All", mrAll, QMessageBox::YesRole},
    {"mbNoToAll", "N&o to All", mrNoToAll, QMessageBox::NoRole},
    {"mbYesToAll", "Yes to &All", mrYesToAll, QMessageBox::YesRole},
    {"mbHelp", "&Help", mrNone, QMessageBox::HelpRole},
    {"IDOK", "OK", IDOK, QMessageBox::AcceptRole},
    {"IDCANCEL", "Cancel", IDCANCEL, QMessageBox::RejectRole},
    {"IDABORT", "&Abort", IDABORT, QMessageBox::RejectRole},
    {"IDRETRY", "&Retry", IDRETRY, QMessageBox::AcceptRole},
    {"IDIGNORE", "&Ignore", IDIGNORE, QMessageBox::AcceptRole},
    {"IDYES", "&Yes", IDYES, QMessageBox::YesRole},
    {"IDNO", "&No", IDNO, QMessageBox::NoRole},
};

// A named dialog type such as mtWarning wins. Otherwise the icon bits of the Flags field are
// compared with the MB_ICON constants, and any other value, or no Flags at all, gives no icon.
QMessageBox::Icon MessageIcon(const TDialogRequest& request) {
  QString type = FieldText(request, "DlgType");
  if (type == u"mtWarning") return QMessageBox::Warning;
  if (type == u"mtError") return QMessageBox::Critical;
  if (type == u"mtInformation") return QMessageBox::Information;
  if (type == u"mtConfirmation") return QMessageBox::Question;
  auto flags = request.Fields.find("Flags");
  int icon = flags == request.Fields.end() ? 0 : flags->second.AsInteger() & 0xF0;
  if (icon == MB_ICONERROR) return QMessageBox::Critical;
  if (icon == MB_ICONQUESTION) return QMessageBox::Question;
  if (icon == MB_ICONWARNING) return QMessageBox::Warning;
  if (icon == MB_ICONINFORMATION) return QMessageBox::Information;
  return QMessageBox::NoIcon;
}

// Buttons are added in the request's order, each name matched against every row of kButtons; an
// unknown name adds nothing. The button whose result equals DefaultResult becomes the default, and
// a Cancel button is the one Escape presses.
TDialogAnswer MessageDialog(const TDialogRequest& request) {
  QMessageBox box(MessageIcon(request), UiText(request.Caption), UiText(request.Text),
                  QMessageBox::NoButton, ActiveWindow());
  std::map<QAbstractButton*, TModalResult> results;
  for (const std::string& name : request.Buttons) {
    for (const TButtonText& b : kButtons) {
      if (name != b.name) continue;
      QPushButton* button = box.addButton(QString::fromUtf8(b.text), b.role);
      results[button] = b.result;
      if (b.result == request.DefaultResult) box.setDefaultButton(button);
      if (b.result == mrCancel || b.result == IDCANCEL) box.setEscapeButton(button);
    }
  }
  // With no known button the box still gets an OK, which answers DefaultResult rather than mrOk.
  if (results.empty()) results[box.addButton(QMessageBox::Ok)] = request.DefaultResult;
  box.exec();
  // Closing the box without one of our buttons leaves clickedButton null or unmapped, and that is
  // read as mrCancel.
  auto it = results.find(box.clickedButton());
  return {it == results.end() ? mrCancel : it->second, {}};
}

// The Value field seeds the edit. Only OK returns the edited text as Value, passed through
// SystemText; Cancel returns no fields.
TDialogAnswer InputDialog(const TDialogRequest& request) {
  QInputDialog dialog(ActiveWindow());
  dialog.setWindowTitle(UiText(request.Caption));
  dialog.setLabelText(UiText(request.Text));
  dialog.setTextValue(FieldText(request, "Value"));
  if (dialog.exec() != QDialog::Accepted) return {mrCancel, {}};
  return {mrOk, {{"Value", Variant(SystemText(dialog.textValue()))}}};
}

// "Text files|*.txt;*.log|All|*.*" as Qt writes it: "Text files (*.txt *.log);;All (*.*)".
QStringList NameFilters(const QString& filter) {
  // Parts come in name/pattern pairs, and a trailing name without a pattern is dropped because the
  // loop needs i + 1 to exist. For example, "A|*.a|B" splits into 3 parts and gives only "A
  // (*.a)".
  QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + " (" + QString(parts[i + 1]).replace(u';', u' ') + ")";
  return filters;
}

// Qt's own dialog is used, not the native one. For dkSaveFile it opens in save mode and accepts
// any name; otherwise it opens in open mode, where the file must exist.
TDialogAnswer FileDialog(const TDialogRequest& request) {
  QFileDialog dialog(ActiveWindow(), UiText(request.Caption), FieldText(request, "InitialDir"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  bool saving = request.Kind == dkSaveFile;
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QStringList filters = NameFilters(FieldText(request, "Filter"));
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1 as in the request; an absent index means the first filter, and one
    // outside 1..count keeps Qt's default choice.
    int index =
        request.Fields.count("FilterIndex") ? request.Fields.at("FilterIndex").AsInteger() : 1;
    if (index >= 1 && index <= filters.size()) dialog.selectNameFilter(filters[index - 1]);
  }
  dialog.setDefaultSuffix(FieldText(request, "DefaultExt"));
  if (QString file = FieldText(request, "FileName"); !file.isEmpty()) dialog.selectFile(file);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {mrCancel, {}};
  // The chosen filter's position is reported 1-based. With no filters, indexOf gives -1, so
  // FilterIndex comes back as 0.
  return {mrOk,
          {{"FileName", Variant(SystemText(dialog.selectedFiles().first()))},
           {"FilterIndex",
            Variant(static_cast<int>(filters.indexOf(dialog.selectedNameFilter()) + 1))}}};
}

// A dialog with OK and Cancel below its content.
class TChoiceDialog : public QDialog {
 public:
  // The content goes first in the vertical layout and the OK/Cancel box last. The layout reparents
  // the content to the dialog, so the widgets callers create with new live exactly as long as the
  // dialog, and can still be read after exec.
  TChoiceDialog(const QString& caption, QWidget* content) : QDialog(ActiveWindow()) {
    setWindowTitle(caption);
    layout = new QVBoxLayout(this);
    layout->addWidget(content);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  // Public so callers can insert widgets above the content (index 0) or between the content and
  // the buttons (index 1).
  QVBoxLayout* layout;
  QDialogButtonBox* buttons;
};

// The printers the program offers, else the machine's: CUPS queues, then the file printer.
QStringList PrinterNames(const TDialogRequest& request) {
  QStringList names;
  if (auto it = request.Fields.find("Printers"); it != request.Fields.end())
    for (const Variant& v : Elements(it->second)) names << UiText(VarToStr(v));
  if (names.isEmpty())
    for (const TPrinterInfo& p : PrinterList()) names << QString::fromStdString(p.Name);
  return names;
}

TDialogAnswer PrinterDialog(const TDialogRequest& request) {
  auto* list = new QListWidget;
  list->setObjectName("Printers");
  list->addItems(PrinterNames(request));
  // PrinterIndex -1, or no PrinterIndex, means the default printer; the row shown is then
  // DefaultPrinterIndex of the machine's list.
  int index =
      request.Fields.count("PrinterIndex") ? request.Fields.at("PrinterIndex").AsInteger() : -1;
  int shown = index >= 0 ? index : DefaultPrinterIndex(PrinterList());
  // Clamped to the last row so an index past the list still selects something; with an empty list
  // this gives -1, which leaves no row current.
  list->setCurrentRow(std::min(shown, list->count() - 1));
  TChoiceDialog dialog(
      request.Caption.empty() ? QStringLiteral("Print Setup") : UiText(request.Caption), list);
  QSpinBox* copies = nullptr;
  // The Copies spin box, ranging 1 to 999, appears only when the request carries Copies. It sits
  // between the list and the buttons, and only then is Copies answered.
  if (auto it = request.Fields.find("Copies"); it != request.Fields.end()) {
    copies = new QSpinBox;
    copies->setObjectName("Copies");
    copies->setRange(1, 999);
    copies->setValue(it->second.AsInteger());
    dialog.layout->insertWidget(1, copies);
  }
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted) return {mrCancel, {}};
  // the default printer stays "the default" (-1) unless the user chose another
  int chosen = list->currentRow() == shown ? index : list->currentRow();
  TDialogAnswer answer{mrOk, {{"PrinterIndex", Variant(chosen)}}};
  if (copies) answer.Fields["Copies"] = Variant(copies->value());
  return answer;
}

// A lookup window: the definition's captions over the rows; typing filters them.
TDialogAnswer LookupDialog(const TDialogRequest& request) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* filter = new QLineEdit;
  filter->setObjectName("Filter");
  filter->setPlaceholderText(QStringLiteral("Filter"));
  auto* table = new QTableWidget;
  table->setObjectName("Rows");
  layout->addWidget(filter);
  layout->addWidget(table);
  QStringList captions;
  // Each row is an array of cells; a row shorter than the captions leaves its remaining cells
  // without items.
  for (const Variant& v : Elements(request.Fields.at("Captions"))) captions << UiText(VarToStr(v));
  std::vector<Variant> rows = Elements(request.Fields.at("Rows"));
  table->setColumnCount(static_cast<int>(captions.size()));
  table->setHorizontalHeaderLabels(captions);
  table->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<Variant> cells = Elements(rows[r]);
    for (std::size_t c = 0; c < cells.size(); ++c)
      table->setItem(static_cast<int>(r), static_cast<int>(c),
                     new QTableWidgetItem(UiText(VarToStr(cells[c]))));
  }
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  bool multiple = request.Fields.count("Multiple") && request.Fields.at("Multiple").AsBoolean();
  table->setSelectionMode(multiple ? QAbstractItemView::MultiSelection
                                   : QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  // Hides every row in which no cell contains the typed text, ignoring case; an empty text shows
  // all rows again, and cells without an item never match.
  QObject::connect(filter, &QLineEdit::textChanged, table, [table](const QString& text) {
    for (int r = 0; r < table->rowCount(); ++r) {
      bool match = text.isEmpty();
      for (int c = 0; c < table->columnCount() && !match; ++c)
        match = table->item(r, c) && table->item(r, c)->text().contains(text, Qt::CaseInsensitive);
      table->setRowHidden(r, !match);
    }
  });
  TChoiceDialog dialog(UiText(request.Caption), content);
  dialog.resize(560, 400);
  if (!multiple)
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted) return {mrCancel, {}};
  std::vector<Variant> chosen;
  // Selected rows the filter hid are left out. The rest are sorted by row number so the answer
  // does not depend on the order selectedRows yields them in.
  for (const QModelIndex& index : table->selectionModel()->selectedRows())
    if (!table->isRowHidden(index.row())) chosen.push_back(Variant(index.row()));
  std::sort(chosen.begin(), chosen.end(),
            [](const Variant& a, const Variant& b) { return a.AsInteger() < b.AsInteger(); });
  // Accepting with nothing chosen counts as Cancel; Chosen holds 0-based row numbers.
  if (chosen.empty()) return {mrCancel, {}};
  return {mrOk, {{"Chosen", Variant::ArrayOf(std::move(chosen))}}};
}

// The Republic's year on the calendar's year button (Qt here has no such calendar system; the
// year's spin editor still counts Gregorian years).
void ShowMinguoYear(QCalendarWidget& calendar) {
  // The year button is found by Qt's internal object name; when no such child exists, the calendar
  // simply keeps showing Gregorian years.
  auto* button = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
  if (button) button->setText(QString::number(calendar.yearShown() - 1911));
}

// The date picker; with Minguo the years show as the Republic's (Gregorian - 1911). The
// answer is the Gregorian yyyymmdd either way.
TDialogAnswer DateDialog(const TDialogRequest& request) {
  auto* calendar = new QCalendarWidget;
  calendar->setObjectName("Calendar");
  bool minguo = request.Fields.count("Minguo") && request.Fields.at("Minguo").AsBoolean();
  // Date is parsed as yyyyMMdd; a missing or unparseable value leaves the calendar on its own
  // default selection.
  QDate start = QDate::fromString(FieldText(request, "Date"), QStringLiteral("yyyyMMdd"));
  if (start.isValid()) calendar->setSelectedDate(start);
  if (minguo) {
    ShowMinguoYear(*calendar);
    // the calendar writes the Gregorian year back whenever the page turns
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
                     [calendar] { ShowMinguoYear(*calendar); });
  }
  // The label above the calendar follows the selected date rather than the page shown, in the
  // Republic's form when minguo is set.
  auto* year = new QLabel;
  year->setObjectName("Year");
  auto showYear = [year, calendar, minguo] {
    int y = calendar->selectedDate().year();
    year->setText(minguo ? QString::fromUtf8("民國 %1 年").arg(y - 1911) : QString::number(y));
  };
  showYear();
  QObject::connect(calendar, &QCalendarWidget::selectionChanged, year, showYear);
  TChoiceDialog dialog(UiText(request.Caption), calendar);
  dialog.layout->insertWidget(0, year);
  // activated comes from Enter or a double-click on a date, and accepts the dialog directly.
  QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted) return {mrCancel, {}};
  return {mrOk, {{"Date", Variant(calendar->selectedDate().toString("yyyyMMdd").toStdString())}}};
}

// Answers the 0-based Index of the current phrase; accepting with no current row counts as Cancel.
TDialogAnswer PhraseDialog(const TDialogRequest& request) {
  auto* list = new QListWidget;
  list->setObjectName("Phrases");
  for (const Variant& v : Elements(request.Fields.at("Phrases")))
    list->addItem(UiText(VarToStr(v)));
  TChoiceDialog dialog(UiText(request.Caption), list);
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return {mrCancel, {}};
  return {mrOk, {{"Index", Variant(list->currentRow())}}};
}

using TDialogWindow = std::function<TDialogAnswer(const TDialogRequest&)>;

// Built once on first use. The two message kinds, the two file kinds and the two printer kinds
// each share one window function.
const std::map<std::string, TDialogWindow>& DialogWindows() {
  static const std::map<std::string, TDialogWindow> windows = {
      {dkMessageDlg, MessageDialog}, {dkMessageBox, MessageDialog}, {dkInputQuery, InputDialog},
      {dkOpenFile, FileDialog},      {dkSaveFile, FileDialog},      {dkPrinterSetup, PrinterDialog},
      {dkPrint, PrinterDialog},      {dkLookup, LookupDialog},      {dkDatePicker, DateDialog},
      {dkPhrase, PhraseDialog}};
  return windows;
}

// The journal returned by HeadlessInteraction both replays scripted answers and records real ones,
// so every dialog reaches it whether or not a window was shown.
class TDesktopInteraction : public IInteractionService {
 public:
  TDialogAnswer Ask(const TDialogRequest& request) override {
    THeadlessInteraction& journal = HeadlessInteraction();
    auto window = DialogWindows().find(request.Kind);
    // answers a caller scripted come first; kinds without a window take their default
    if (journal.PendingAnswers() > 0 || window == DialogWindows().end())
      return journal.Ask(request);
    TDialogAnswer answer = window->second(request);
    journal.Record(request, answer);
    return answer;
  }
  // Records that do not come through Ask go straight to the journal.
  void Record(const TDialogRequest& request, const TDialogAnswer& answer) override {
    HeadlessInteraction().Record(request, answer);
  }
};

}  // namespace

// A function-local static keeps the pointer given to SetInteractionService valid for the program's
// life; calling again installs the same object.
void InstallDialogs() {
  static TDesktopInteraction service;
  SetInteractionService(&service);
}

}  // namespace nv::desktop
