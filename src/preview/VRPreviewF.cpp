/*
 * Runs the voucher preview window. NV_PUBLISH binds the form text's components and handlers by
 * name, and FormCreate then fills the paper and unit memos, sets 100% zoom, goes to the first
 * page, fills the screen and shows the paper. The zoom box, page box and page buttons all end in
 * SetZoomPercent, GoToPage or UpdatePageState, which keep the combo, the page box, the status
 * counter and the buttons in step with QRPreview. Print, export and send go through the owning
 * form found by PreviewOwner. Export writes the current sheet's vouchers to a per-user folder and
 * offers to open them.
 */
#include "preview/VRPreviewF.h"

#include <algorithm>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/DateUtils.h"
#include "platform/core/SysUtils.h"
#include "platform/os/FileUtils.h"
#include "platform/os/ShellApi.h"
#include "platform/report/QRSetup.h"
#include "runtime/BatonINI.h"
#include "runtime/LangCommon.h"
#include "runtime/LibStrs.h"

NV_FORM_TEXT_DECLARE(VRPreviewF)

namespace nv {

namespace {
// The export's messages are the suite's shared ones, kept with its data module's texts.
constexpr char kPackSection[] = "TdmSingle";
}  // namespace

// Each string is the name the form text uses for a component or handler, so a rename has to be
// made both here and in the form text.
NV_PUBLISH(TfrmVRPreview) {
  b.FormText(NV_FORM_TEXT(VRPreviewF));
  b.Field("ToolBar1", &TfrmVRPreview::ToolBar1);
  b.Field("btnZoomToPage", &TfrmVRPreview::btnZoomToPage);
  b.Field("btnZoomToWidth", &TfrmVRPreview::btnZoomToWidth);
  b.Field("lblScale", &TfrmVRPreview::lblScale);
  b.Field("cboZoom", &TfrmVRPreview::cboZoom);
  b.Field("btnPrint", &TfrmVRPreview::btnPrint);
  b.Field("btnFirstPage", &TfrmVRPreview::btnFirstPage);
  b.Field("btnPreviousPage", &TfrmVRPreview::btnPreviousPage);
  b.Field("lblPageNo", &TfrmVRPreview::lblPageNo);
  b.Field("edtPageNo", &TfrmVRPreview::edtPageNo);
  b.Field("btnNextPage", &TfrmVRPreview::btnNextPage);
  b.Field("btnLastPage", &TfrmVRPreview::btnLastPage);
  b.Field("btnSaveBMP", &TfrmVRPreview::btnSaveBMP);
  b.Field("btnExit", &TfrmVRPreview::btnExit);
  b.Field("btnEmail", &TfrmVRPreview::btnEmail);
  b.Field("btnFax", &TfrmVRPreview::btnFax);
  b.Field("QRPreview", &TfrmVRPreview::QRPreview);
  b.Field("StatusBar", &TfrmVRPreview::StatusBar);
  b.Field("pmuSaveBMP", &TfrmVRPreview::pmuSaveBMP);
  b.Field("pmBMP", &TfrmVRPreview::pmBMP);
  b.Field("pmGIF", &TfrmVRPreview::pmGIF);
  b.Field("pmJPG", &TfrmVRPreview::pmJPG);
  b.Field("pmPDF", &TfrmVRPreview::pmPDF);
  b.Field("PopupMenuSendFax", &TfrmVRPreview::PopupMenuSendFax);
  b.Field("moPaperSize", &TfrmVRPreview::moPaperSize);
  b.Field("moUnits", &TfrmVRPreview::moUnits);
  b.Field("dlgSave", &TfrmVRPreview::dlgSave);
  b.Field("Images", &TfrmVRPreview::Images);
  b.Method("FormCreate", &TfrmVRPreview::FormCreate);
  b.Method("FormClose", &TfrmVRPreview::FormClose);
  b.Method("FormDestroy", &TfrmVRPreview::FormDestroy);
  b.Method("btnZoomToPageClick", &TfrmVRPreview::btnZoomToPageClick);
  b.Method("btnZoomToWidthClick", &TfrmVRPreview::btnZoomToWidthClick);
  b.Method("cboZoomClick", &TfrmVRPreview::cboZoomClick);
  b.Method("cboZoomExit", &TfrmVRPreview::cboZoomExit);
  b.Method("cboZoomKeyPress", &TfrmVRPreview::cboZoomKeyPress);
  b.Method("cboZoomKeyDown", &TfrmVRPreview::cboZoomKeyDown);
  b.Method("edtPageNoExit", &TfrmVRPreview::edtPageNoExit);
  b.Method("edtPageNoKeyPress", &TfrmVRPreview::edtPageNoKeyPress);
  b.Method("btnFirstPageClick", &TfrmVRPreview::btnFirstPageClick);
  b.Method("btnPreviousPageClick", &TfrmVRPreview::btnPreviousPageClick);
  b.Method("btnNextPageClick", &TfrmVRPreview::btnNextPageClick);
  b.Method("btnLastPageClick", &TfrmVRPreview::btnLastPageClick);
  b.Method("QRPreviewPageAvailable", &TfrmVRPreview::QRPreviewPageAvailable);
  b.Method("btnPrintClick", &TfrmVRPreview::btnPrintClick);
  b.Method("btnExitClick", &TfrmVRPreview::btnExitClick);
  b.Method("btnEmailClick", &TfrmVRPreview::btnEmailClick);
  b.Method("btnFaxClick", &TfrmVRPreview::btnFaxClick);
  b.Method("FaxMenuItemClick", &TfrmVRPreview::FaxMenuItemClick);
  b.Method("pmBMPClick", &TfrmVRPreview::pmBMPClick);
  b.Method("pmJPGClick", &TfrmVRPreview::pmJPGClick);
  b.Method("pmGIFClick", &TfrmVRPreview::pmGIFClick);
  b.Method("pmPDFClick", &TfrmVRPreview::pmPDFClick);
}

TfrmVRPreview::TfrmVRPreview(TComponent* owner) : TNVForm(owner) {}

TfrmVRPreview::~TfrmVRPreview() = default;

// Gives null when there is no owner or the owner does not implement IVRPreviewOwner; print,
// e-mail, fax and ExportPages check for that and then do nothing.
IVRPreviewOwner* TfrmVRPreview::PreviewOwner() const {
  return dynamic_cast<IVRPreviewOwner*>(Owner());
}

// ---------------------------------------------------------------------------------------
// Zoom and paging

void TfrmVRPreview::SelectZoomEntry(int percent) {
  // The box keeps the number: a list entry is selected when one has that text.
  cboZoom->SetText(IntToStr(percent));
}

// The box text is set even when the zoom is unchanged, so it always shows the number that was
// applied. Scrolling to 0,0 comes before the new zoom, so the preview opens at its top-left
// corner.
void TfrmVRPreview::SetZoomPercent(int percent) {
  SelectZoomEntry(percent);
  if (percent == QRPreview->Zoom()) return;
  QRPreview->ScrollTo(0, 0);
  QRPreview->SetZoom(percent);
}

// With 5 pages, 9 becomes 5 and 0 or a negative number becomes 1. With no printer or no pages,
// UpdatePageState is skipped, so the buttons and counter keep their previous state.
void TfrmVRPreview::GoToPage(int page) {
  int count = QRPreview->PageCount();
  if (QRPreview->QRPrinter() == nullptr || count == 0) {
    edtPageNo->SetText("0");
    return;
  }
  QRPreview->SetPageNumber(std::clamp(page, 1, count));
  UpdatePageState();
}

// Status panel 0 shows "page / count", e.g. "3 / 7". On page 1 First and Previous are disabled,
// and on the last page Next and Last are. The page handlers rely on this to keep their ±1 within
// range.
void TfrmVRPreview::UpdatePageState() {
  QRPreview->ScrollTo(0, 0);
  int count = QRPreview->PageCount();
  TStatusPanel* counter = StatusBar->Panels()->Items(0);
  if (count < 1) {
    for (TToolButton* b : {btnFirstPage, btnPreviousPage, btnNextPage, btnLastPage})
      b->SetEnabled(false);
    counter->SetText("");
    return;
  }
  int page = QRPreview->PageNumber();
  counter->SetText(IntToStr(page) + " / " + IntToStr(count));
  edtPageNo->SetText(IntToStr(page));
  SelectZoomEntry(QRPreview->Zoom());
  btnFirstPage->SetEnabled(page > 1);
  btnPreviousPage->SetEnabled(page > 1);
  btnNextPage->SetEnabled(page < count);
  btnLastPage->SetEnabled(page < count);
}

// A set Report wins. Otherwise the first TQuickRep among the owner's components, in their order,
// is used. Without an owner the result is Report, which is then null.
TQuickRep* TfrmVRPreview::OwnerReport() const {
  if (Report != nullptr || Owner() == nullptr) return Report;
  for (TComponent* c : Owner()->Components())
    if (auto* report = dynamic_cast<TQuickRep*>(c)) return report;
  return nullptr;
}

// The memos act as lookup tables: the paper size and unit enum values index their lines, and an
// index outside the lines yields an empty name. The text is appended to whatever panel 1 already
// holds.
void TfrmVRPreview::ShowPaperInfo() {
  TQuickRep* report = OwnerReport();
  if (report == nullptr) return;
  const TQRPage& page = *report->Page();
  auto line = [](const TMemo& memo, int index) {
    return index >= 0 && index < memo.Lines()->Count() ? memo.Lines()->Get(index) : "";
  };
  TStatusPanel* panel = StatusBar->Panels()->Items(1);
  panel->SetText(panel->Text() + line(*moPaperSize, static_cast<int>(page.PaperSize())) + " ( " +
                 FloatToStr(page.Value(1)) + " x " + FloatToStr(page.Value(3)) + " / " +
                 line(*moUnits, static_cast<int>(page.Units)) + " ) ");
}

// Pending messages are handled first, so the fit is measured against the preview as it stands
// after them. The box then shows the zoom the fit produced.
void TfrmVRPreview::btnZoomToPageClick(TObject* sender) {
  Application()->ProcessMessages();
  QRPreview->ZoomToFit();
  SelectZoomEntry(QRPreview->Zoom());
}

void TfrmVRPreview::btnZoomToWidthClick(TObject* sender) {
  Application()->ProcessMessages();
  QRPreview->ZoomToWidth();
  SelectZoomEntry(QRPreview->Zoom());
}

// Text that is not a whole number falls back to 100%.
void TfrmVRPreview::cboZoomClick(TObject* sender) {
  SetZoomPercent(StrToIntDef(Trim(cboZoom->Text()), 100));
}

// Clamps to the list's range, taking the first entry as the largest and the last as the smallest.
// An entry that is not a number counts as 200 or 20. With entries 200 … 20, typing 500 gives 200
// and typing 5 gives 20.
void TfrmVRPreview::cboZoomExit(TObject* sender) {
  TStrings& items = *cboZoom->Items();
  int percent = 100;
  if (TryStrToInt(Trim(cboZoom->Text()), percent) && items.Count() > 0)
    percent = std::clamp(percent, StrToIntDef(items.Get(items.Count() - 1), 20),
                         StrToIntDef(items.Get(0), 200));
  SetZoomPercent(percent);
}

// Zeroing the key keeps the box from handling Enter itself. Focus moves on to the next tab stop,
// and leaving the box runs its Exit handler, which applies the value.
void TfrmVRPreview::MoveOnWithEnter(TWinControl& control, char& key) {
  if (key != '\r') return;
  key = 0;
  SelectNext(&control, true, true);
}

void TfrmVRPreview::cboZoomKeyPress(TObject* sender, char& key) {
  MoveOnWithEnter(*cboZoom, key);
}

// Ctrl+F11 shows or hides the picture-save button.
void TfrmVRPreview::cboZoomKeyDown(TObject* sender, Word& key, TShiftState shift) {
  if (key == VK_F11 && shift.Contains(ssCtrl)) btnSaveBMP->SetVisible(!btnSaveBMP->Visible());
}

// Text that is not a number keeps the current page. GoToPage pulls any other number into range.
void TfrmVRPreview::edtPageNoExit(TObject* sender) {
  GoToPage(StrToIntDef(Trim(edtPageNo->Text()), QRPreview->PageNumber()));
}

void TfrmVRPreview::edtPageNoKeyPress(TObject* sender, char& key) {
  MoveOnWithEnter(*edtPageNo, key);
}

void TfrmVRPreview::btnFirstPageClick(TObject* sender) {
  QRPreview->SetPageNumber(1);
  UpdatePageState();
}

void TfrmVRPreview::btnPreviousPageClick(TObject* sender) {
  QRPreview->SetPageNumber(QRPreview->PageNumber() - 1);
  UpdatePageState();
}

void TfrmVRPreview::btnNextPageClick(TObject* sender) {
  QRPreview->SetPageNumber(QRPreview->PageNumber() + 1);
  UpdatePageState();
}

void TfrmVRPreview::btnLastPageClick(TObject* sender) {
  QRPreview->SetPageNumber(QRPreview->PageCount());
  UpdatePageState();
}

// Each page the preview reports refreshes the counter and the button states, so the total stays
// current.
void TfrmVRPreview::QRPreviewPageAvailable(TQRPreview* sender, int pageNum) {
  UpdatePageState();
}

void TfrmVRPreview::SaveCurrentPagePicture(const std::string& pngPath) {
  QRPreview->SaveCurrentPage(pngPath);
}

// ---------------------------------------------------------------------------------------
// Life of the window

void TfrmVRPreview::FormCreate(TObject* sender) {
  // The memos are filled before ShowPaperInfo reads them, and zoom is set before GoToPage, whose
  // UpdatePageState selects the zoom entry again.
  TNVForm::FormCreate(sender);
  for (const std::string& name : PaperSizeNames()) moPaperSize->Lines()->Add(name);
  for (const std::string& name : UnitNames()) moUnits->Lines()->Add(name);
  SetZoomPercent(100);
  GoToPage(0);
  SetWindowState(wsMaximized);
  // Headless there is no desktop to maximise on: take the screen's size.
  SetBounds(0, 0, Screen()->Width(), Screen()->Height());
  ShowPaperInfo();
  btnSaveBMP->SetVisible(true);
  // Runs after the save button is made visible, so the tool bar lays out the final set of buttons.
  ToolBar1->ArrangeButtons();
}

void TfrmVRPreview::FormClose(TObject* sender, TCloseAction& action) {
  // The window frees itself on close, and FormDestroy then detaches the printer.
  action = caFree;
}

void TfrmVRPreview::FormDestroy(TObject* sender) {
  ReleasePrinter();
}

void TfrmVRPreview::ReleasePrinter() {
  // Both checks let this run while components may already be gone.
  if (QRPreview != nullptr && QRPreview->QRPrinter() != nullptr) QRPreview->SetQRPrinter(nullptr);
}

void TfrmVRPreview::btnExitClick(TObject* sender) {
  Close();
}

// ---------------------------------------------------------------------------------------
// Print, export, send

void TfrmVRPreview::btnPrintClick(TObject* sender) {
  if (Report == nullptr) return;
  // Mode 1 is set before the setup dialog, so it stays set even when the dialog is cancelled.
  if (IVRPreviewOwner* owner = PreviewOwner()) owner->SetPrintMode(1);
  SetForegroundWindow(Handle());
  // The printer index goes into the setup dialog and is written back only when the dialog is
  // confirmed. A report with a non-zero Tag keeps that choice but is not printed here.
  int printerIndex = Report->PrinterSettings()->PrinterIndex;
  if (!ExecutePrinterSetup(printerIndex)) return;
  Report->PrinterSettings()->PrinterIndex = printerIndex;
  if (Report->Tag() != 0) return;
  // Printing renders the report again, so the page is remembered and restored, and GoToPage clamps
  // it if the page count changed.
  const int page = QRPreview->PageNumber();
  try {
    // Printing renders again in print mode, so each voucher's print count rises once.
    Report->Print();
  } catch (const std::exception&) {
    // a printer that fails leaves the preview as it was, without a message
  }
  GoToPage(page);
}

std::string TfrmVRPreview::PackText(std::string_view key, std::string_view defaultText) const {
  // Without a language controller, client texts are looked up.
  TDesignType type = LangController != nullptr ? LangController->DesignType() : dtClient;
  return GetMessage(type, kPackSection, key, SysText(defaultText));
}

std::string TfrmVRPreview::ExportFolder() const {
  std::string client = TBatonIniC().ClientPath();
  // An empty path becomes "\", so the folder ends up as "\C_DATA\<user>".
  if (client.empty() || !IsPathDelimiterChar(client.back())) client += '\\';
  // as the file system names it: the owner writes the pictures under the names given
  return NativePath(client + "C_DATA\\" + PreviewOwner()->PreviewUserId());
}

std::vector<int> TfrmVRPreview::ExportedVouchers() const {
  int page = QRPreview->PageNumber();
  bool halfPage = Report != nullptr && Report->PageStyle == qrHalfPage;
  // In half-page style, sheet 3 shows vouchers 5 and 6; with only 5 pages rendered, just 5 is
  // exported. If the rendered count is below first, the list is empty.
  int first = halfPage ? 2 * page - 1 : page;
  int last = std::min(halfPage ? 2 * page : page, PreviewOwner()->PreviewRenderedPages());
  std::vector<int> vouchers;
  for (int v = first; v <= last; ++v) vouchers.push_back(v);
  return vouchers;
}

void TfrmVRPreview::ExportPages(int kind) {
  IVRPreviewOwner* owner = PreviewOwner();
  if (owner == nullptr) return;
  TCodeConverter& converter = owner->PreviewConverter();
  std::string folder = ExportFolder();
  // When the folder is missing and cannot be created, the error is shown through the owner's
  // converter and nothing is written.
  if (!DirectoryExists(folder) && !CreateDir(folder)) {
    std::string text = PackText("sCreateDirError", "创建目录失败：") + folder;
    converter.NvCodeMessageDlg(VarToStr(converter.ConvertUIString(Variant(text))), mtError, {mbOK});
    return;
  }
  // All files of one export share this base name of program code plus a timestamp to the second,
  // followed by each voucher number.
  std::string base = IncludeTrailingPathDelimiter(folder) + owner->PreviewProgramCode() + "_" +
                     FormatDateTime("yyyymmddhhnnss", Now());
  std::vector<std::string> files;
  for (int voucher : ExportedVouchers()) {
    std::string name = base + ZeroATfirst(voucher, 3);
    // SavePageAsPicture appends the extension it wrote to name, so files keeps the full file names
    // that are opened later.
    owner->SavePageAsPicture(name, kind, voucher);
    files.push_back(name);
  }
  TDesignType type = LangController != nullptr ? LangController->DesignType() : dtClient;
  std::string question = GetMessageFmt(
      type, kPackSection, "sOpenDoc", SysText("转出文件为：%s\r\r是否打开文件？"), {Variant(base)});
  if (converter.NvCodeMessageDlg(VarToStr(converter.ConvertUIString(Variant(question))),
                                 mtConfirmation, {mbYes, mbNo}) != mrYes)
    return;
  for (const std::string& file : files) ShellExecute("OPEN", file, "", "", SW_SHOWNORMAL);
}

void TfrmVRPreview::pmBMPClick(TObject* sender) {
  ExportPages(pkBMP);
}

void TfrmVRPreview::pmJPGClick(TObject* sender) {
  ExportPages(pkJPG);
}

void TfrmVRPreview::pmGIFClick(TObject* sender) {
  ExportPages(pkGIF);
}

void TfrmVRPreview::pmPDFClick(TObject* sender) {
  ExportPages(pkPDF);
}

void TfrmVRPreview::btnEmailClick(TObject* sender) {
  // E-mail sends a GIF with no fax target.
  if (IVRPreviewOwner* owner = PreviewOwner()) owner->SendVoucher(skEmail, pkGIF, "");
}

void TfrmVRPreview::btnFaxClick(TObject* sender) {
  TMenuItem* entries = PopupMenuSendFax->Items();
  // The button uses the first fax menu entry's caption, or an empty target when the menu has no
  // entries.
  std::string target = entries->Count() > 0 ? entries->Items(0)->Caption() : "";
  if (IVRPreviewOwner* owner = PreviewOwner()) owner->SendVoucher(skFax, pkJPG, target);
}

void TfrmVRPreview::FaxMenuItemClick(TObject* sender) {
  auto* entry = dynamic_cast<TMenuItem*>(sender);
  // Only menu items carry a caption to send to, so any other sender is ignored.
  if (entry == nullptr) return;
  if (IVRPreviewOwner* owner = PreviewOwner()) owner->SendVoucher(skFax, pkJPG, entry->Caption());
}

void RegisterPreviewClasses() {
  // Report classes are registered first. The preview class is added only when lookup by name
  // fails, so repeated calls register it once.
  RegisterReportClasses();
  if (!GetClass(TfrmVRPreview::StaticClassInfo().ClassName()))
    RegisterClass(TfrmVRPreview::StaticClassInfo());
}

}  // namespace nv
