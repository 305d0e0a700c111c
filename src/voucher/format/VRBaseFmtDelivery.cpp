// Delivery of a format form's report: rendering in a progress window, printing, page
// pictures and PDF files, and sending pages by e-mail and fax with the send log.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "NVBmpToFile.h"
#include "framework/BaseGene.h"
#include "platform/com/ComObj.h"
#include "platform/core/DateUtils.h"
#include "platform/core/Deliveries.h"
#include "platform/core/Format.h"
#include "platform/graphics/Graphics.h"
#include "platform/os/FileUtils.h"
#include "platform/os/Modules.h"
#include "platform/report/QRProgress.h"
#include "preview/libPDF.h"
#include "runtime/LibStrs.h"
#include "voucher/format/VRBaseFmtF.h"
#include "voucher/format/VRConvPicF.h"
#include "voucher/format/VREmailSubjectF.h"
#include "voucher/format/VRSendOutF.h"

namespace nv {

namespace {

// Pictures use this resolution when PictureDPI is below 1; SendByFax sets PictureDPI to kFaxDPI
// for its run and restores this value.
constexpr int kScreenDPI = 96;
constexpr int kFaxDPI = 200;
constexpr double kMillimetresPerInch = 25.4;
constexpr std::size_t kMaxPictureName = 250;
// A longer temporary path is replaced by a folder under the client directory.
constexpr std::size_t kMaxTempFolder = 255;
constexpr const char* kPictureWriter = "NVBmpToFile.dll";
constexpr const char* kPictureWriterExport = "BMPToFile";
constexpr const char* kMailProgID = "Outlook.Application";
constexpr const char* kFaxProgID = "DEVIDA.APP";
constexpr const char* kLocalFaxServer = "127.0.0.1";
constexpr int kOutboxFolder = 6;  // the mail system's default folder for new mail

// Runs the action when the scope ends, however it ends.
class TFinally {
 public:
  explicit TFinally(std::function<void()> action) : action_(std::move(action)) {}
  // Runs during stack unwinding too, so the action must not throw.
  ~TFinally() { action_(); }
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

 private:
  std::function<void()> action_;
};

void DeleteFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) DeleteFile(file);
}

// Counted(3, 12) gives "3/12".
std::string Counted(int done, int total) {
  return Format("%d/%d", {Variant(done), Variant(total)});
}

// The progress range of a dialog: first..last, at least one step.
void SetProgressRange(TProgressBar& bar, int first, int last) {
  // A last below first still gives a one-step range: 0 rendered pages gives 1..1.
  bar.SetMin(first);
  bar.SetMax(std::max(first, last));
}

// A page list item by item: page,table;column;condition;
struct TPageList {
  std::vector<int> pages;
  std::vector<std::string> conditions;
  std::string table;  // of the last item: the layouts give one table and column a recipient
  std::string column;
};

// Reads items until no page remains, so "3,$$GMPTD;TD021;TD001='A';" gives page 3 with condition
// TD001='A'. A page text that is not an integer becomes page 0, which SavePageAsPicture rejects.
TPageList ParsePageList(std::string rest) {
  TPageList list;
  for (;;) {
    std::string page = Trim(CutToken(rest, ","));
    if (page.empty()) break;
    list.table = CutToken(rest, ";");
    list.column = CutToken(rest, ";");
    list.conditions.push_back(CutToken(rest, ";"));
    list.pages.push_back(StrToIntDef(page, 0));
  }
  return list;
}

}  // namespace

// Creates a dialog owned by this form and translates it when a converter is set.
template <class T>
T* TfrmVRBaseFmt::NewDeliveryDialog() {
  T* dialog = nv::Create<T>(this);
  if (NvConverter != nullptr) NvConverter->DoTranslate(*dialog, "", true);
  return dialog;
}

// ---- Rendering and printing -------------------------------------------------------------

bool TfrmVRBaseFmt::PrepareReport() {
  // Disables every other task window while the report renders. The restore runs even when Preview
  // throws, clears progress_ before freeing the window, and brings the earlier foreground window
  // back.
  const HWND active = GetForegroundWindow();
  TTaskWindowList disabled = DisableTaskWindows(nullptr);
  TQRProgressForm* progress = nullptr;
  {
    TFinally restore([&] {
      EnableTaskWindows(disabled);
      progress_ = nullptr;
      if (progress != nullptr) progress->Free();
      SetForegroundWindow(active);
    });
    progress = nv::Create<TQRProgressForm>(this);
    progress_ = progress;
    progress->Show();
    QuickRep1->Preview();  // QuickRep1Preview hands the printer to the progress window
    progress->Hide();
  }
  // Rendering counts as done only when the printer finished and was not cancelled.
  const TQRPrinter& printer = *QuickRep1->QRPrinter();
  return printer.Status() == mpFinished && !printer.Cancelled();
}

void TfrmVRBaseFmt::PreviewVoucher() {
  // A cancelled or failed rendering shows no preview.
  if (!PrepareReport()) return;
  auto* preview = nv::Create<TfrmVRPreview>(this);
  std::vector<TMenuItem*> faxServers;
  // Deletes the fax server menu items only after the modal preview closes, since its popup menu
  // holds them until then.
  TFinally release([&] {
    for (TMenuItem* item : faxServers) delete item;
    preview->Free();
  });
  preview->Report = QuickRep1;
  preview->QRPreview->SetQRPrinter(QuickRep1->QRPrinter());
  preview->SetZoomPercent(100);
  preview->GoToPage(1);
  SetForegroundWindow(preview->Handle());
  ShowSendButtons(*preview, faxServers);
  if (NvConverter != nullptr) NvConverter->DoTranslate(*preview, "", true);
  QuickRep1->ReportTitle = ConvertUI(QuickRep1->ReportTitle);
  preview->ShowModal();
}

void TfrmVRBaseFmt::ShowSendButtons(TfrmVRPreview& preview, std::vector<TMenuItem*>& faxServers) {
  // Bit 1 of SendOptions offers e-mail and bit 2 fax; zero or a negative value offers neither.
  const bool email = SendOptions > 0 && (SendOptions & 1) != 0;
  const bool fax = SendOptions > 0 && (SendOptions & 2) != 0;
  preview.btnEmail->SetVisible(email);
  preview.btnEmail->SetEnabled(email);
  preview.btnFax->SetVisible(fax);
  preview.btnFax->SetEnabled(fax);
  if (fax) {
    try {
      // Each fax server the fax program reports becomes a menu item captioned with its name and,
      // in parentheses, the server text that SendVoucher reads back from a target.
      const Variant program = CreateOleObject(kFaxProgID);
      program.Call("RefreshFaxServerInfo");
      const int count = program.Call("FaxServerCount").AsInteger();
      for (int i = 0; i < count; ++i) {
        auto* item = nv::Create<TMenuItem>(this);
        faxServers.push_back(item);
        // GetFaxServerInfo fills elements 1 and 2 by reference; element 0 selects the server.
        std::vector<Variant> info{Variant(i), Variant(std::string()), Variant(std::string())};
        program.CallRef("GetFaxServerInfo", info);
        item->SetCaption(ConvertUI(VarToStr(info[1])) + "(" + VarToStr(info[2]) + ")");
        item->OnClick = TNotifyEvent(&preview, &TfrmVRPreview::FaxMenuItemClick);
        preview.PopupMenuSendFax->Items()->Add(item);
      }
    } catch (const std::exception&) {
      // without the fax program neither way of sending is offered
      preview.btnEmail->SetEnabled(false);
      preview.btnFax->SetEnabled(false);
    }
  }
  // Rearranges the toolbar after buttons were hidden or shown.
  preview.ToolBar1->ArrangeButtons();
}

TPrintResult TfrmVRBaseFmt::PrintVoucher() {
  QuickRep1->ReportTitle = ConvertUI(QuickRep1->ReportTitle);
  // While set, print counts raised during printing are collected and sent together once the print
  // ends.
  collectPrintCounts_ = true;
  TPrintResult result;
  try {
    result = QuickRep1->Print();
  } catch (...) {
    // The vouchers rendered before the failure keep their raised counts; the print is
    // reported as failed whatever sending them does.
    collectPrintCounts_ = false;
    try {
      SendCollectedPrintCounts();
    } catch (const std::exception&) {
    }
    throw;
  }
  collectPrintCounts_ = false;
  SendCollectedPrintCounts();
  // the printer knows sheets; how many vouchers they hold is the layout's to say
  if (!result.Cancelled) SetLastDeliveryVouchers(PrintedVouchers());
  return result;
}

// ---- Page pictures ----------------------------------------------------------------------

bool TfrmVRBaseFmt::SavePageAsPicture(std::string& fileName, int kind, int page) {
  try {
    // Converts millimetres to pixels at the picture resolution: 210 mm at 96 dpi is 210 / 25.4 *
    // 96 = 793.7, rounded to 794.
    const int dpi = PictureDPI < 1 ? kScreenDPI : PictureDPI;
    auto pixels = [dpi](double mm) {
      return static_cast<int>(std::lround(mm / kMillimetresPerInch * dpi));
    };
    const TQRPage& paper = *QuickRep1->Page();
    const bool landscape = paper.Orientation == poLandscape;
    // Cuts off a margin unless KeepLeftMargin or KeepTopMargin keeps it.
    const int cutX = KeepLeftMargin ? 0 : pixels(paper.LeftMargin);
    const int cutY = KeepTopMargin ? 0 : pixels(paper.TopMargin);
    // Landscape swaps paper width and length.
    const int width = pixels(landscape ? paper.PaperLength : paper.PaperWidth);
    const int length = pixels(landscape ? paper.PaperWidth : paper.PaperLength);

    // A half-page voucher is one half of its printed sheet: odd pages the upper half
    // (without the cut top margin), even pages the lower.
    int sheet = page;
    int height = length;
    int offset = -cutY;
    if (QuickRep1->PageStyle == qrHalfPage) {
      // With 297 mm at 96 dpi, length is 1123 and a 10 mm top margin cuts 38. Page 3 draws sheet 2
      // below its cut margin, 561 - 38 = 523 pixels high, and page 4 draws its lower 561 pixels.
      sheet = (page + 1) / 2;
      height = length / 2;
      if (page % 2 == 1)
        height -= cutY;
      else
        offset = -height;
    }
    TQRPrinter& printer = *QuickRep1->QRPrinter();
    // Pages beyond the rendered sheets, and sizes that round to nothing, give false.
    if (sheet < 1 || sheet > printer.PageCount() || height < 1 || width < 1) return false;

    // The white fill shows wherever the page draws nothing.
    TBitmap bitmap(width, height, pf16bit);
    bitmap.Canvas().Brush().SetColor(clWhite);
    bitmap.Canvas().FillRect(Rect(0, 0, width, height));
    // Draws the whole sheet shifted up and left by the cut margins, and by half a sheet for even
    // half pages, so only the wanted part lands on the bitmap.
    printer.DrawPage(sheet, bitmap, Rect(-cutX, offset, width - cutX, offset + length));

    switch (kind) {
      case kPictureBMP:
        // Appends the extension to the caller's name so the caller learns the final file name.
        fileName += ".bmp";
        bitmap.SaveToFile(fileName);
        return FileExists(fileName);
      case kPicturePDF: {
        fileName += ".pdf";
        TPrintPDF pdf;
        pdf.SetTITLE("");
        pdf.SetCompress(true);
        // Sizes the PDF page to the bitmap's pixel dimensions.
        pdf.SetPageWidth(bitmap.Width());
        pdf.SetPageHeight(bitmap.Height());
        pdf.SetFileName(fileName);
        pdf.BeginDoc();
        pdf.DrawBitmap(0, 0, std::move(bitmap));  // the page is written; its bitmap goes with it
        pdf.EndDoc();
        return FileExists(fileName);
      }
      case kPictureJPG:
      case kPictureGIF:
        // JPG and GIF go through the external picture writer, which may rewrite the name.
        return BmpToFile(bitmap, kind, fileName) == NVBMP_OK;
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;
  }
}

int TfrmVRBaseFmt::BmpToFile(const TBitmap& bitmap, int kind, std::string& fileName) {
  // Looks for the writer library under the client folder's C_NVBIN; names longer than
  // kMaxPictureName are refused before it is loaded.
  const std::string library = LibraryFileFor(ClientDir + "C_NVBIN\\" + kPictureWriter);
  if (fileName.size() > kMaxPictureName) return -1;
  if (!FileExists(library)) {
    ShowCodeMessage("Can't found DLL file " + library, mtError, {mbOK});
    return -1;
  }
  errno = 0;
  HMODULE module = LoadLibrary(library);
  if (module == nullptr) {
    // a file that is no loadable library leaves no system code of its own
    const int code = errno != 0 ? errno : ENOEXEC;
    ShowCodeMessage(Format("Load DLL Error %d", {Variant(code)}), mtError, {mbOK});
    return code;
  }
  // Unloads the library whenever the function returns, after the writer ran.
  TFinally unload([module] { FreeLibrary(module); });
  auto write = reinterpret_cast<decltype(&BMPToFile)>(GetProcAddress(module, kPictureWriterExport));
  if (write == nullptr) return -1;
  // Passes the name in a zero-filled fixed buffer, cut to leave room for the ending zero. The
  // writer may rewrite it, and the text up to the first zero is read back into fileName.
  char name[NVBMP_NAME_SIZE] = {};
  fileName.copy(name, sizeof name - 1);
  // Reports pf15bit as 15 rather than what BitsPerPixel gives, and the pixel data size as stride
  // times height.
  const NVBitmap description{
      sizeof(NVBitmap), bitmap.Width(),
      bitmap.Height(),  bitmap.PixelFormat() == pf15bit ? 15 : bitmap.BitsPerPixel(),
      bitmap.Stride(),  PictureDPI < 1 ? kScreenDPI : PictureDPI,
      bitmap.Bits(),    static_cast<std::size_t>(bitmap.Stride()) * bitmap.Height()};
  const int result = write(&description, kind, name, sizeof name);
  fileName = std::string(name, ::strnlen(name, sizeof name));
  return result;
}

bool TfrmVRBaseFmt::SavePagesAsPictures(const std::string& baseName, int kind) {
  return WritePictures(
      baseName, [&](std::string& name, int page) { return SavePageAsPicture(name, kind, page); });
}

bool TfrmVRBaseFmt::WritePictures(const std::string& baseName,
                                  const std::function<bool(std::string&, int)>& writePage) {
  // Disables the form and resets the cancel flag before the dialog shows; the restore frees the
  // dialog and gives back the earlier enabled state however the loop ends.
  const bool wasEnabled = Enabled();
  SetEnabled(false);
  CancelRequested = false;
  auto* dialog = NewDeliveryDialog<TfrmVRConvPic>();
  TFinally restore([&] {
    dialog->Free();
    SetEnabled(wasEnabled);
  });
  SetProgressRange(*dialog->ProgressBar, 1, RenderedPages);
  dialog->Show();
  // Zero-pads page numbers to the digits of the page count, so 12 pages give names ending 01..12.
  const int digits = static_cast<int>(IntToStr(RenderedPages).size());
  bool result = false;
  for (int i = 1; i <= RenderedPages; ++i) {
    dialog->ProgressBar->SetPosition(i);
    dialog->lblState->SetCaption(Counted(i, RenderedPages));
    std::string name = baseName + PadL(IntToStr(i), {digits, '0'});
    // Stops at the first failing page and returns false. A cancel after a written page returns
    // true with the pages written so far, and zero rendered pages return false.
    result = writePage(name, i);
    if (!result) break;
    RecordDelivery({TDelivery::Written, name, "", 1, 0});
    // Processing messages lets the dialog's cancel button set CancelRequested.
    Application()->ProcessMessages();
    if (CancelRequested) break;
  }
  return result;
}

namespace {

// A page written while the page count, and so the width of the numbers, is not yet known.
std::string ProvisionalName(const std::string& baseName, int page) {
  return baseName + IntToStr(page) + "~";
}

}  // namespace

// Each finished sheet's voucher pages are written at once under provisional names and the
// sheet's drawing dropped; once the count is known they take the names SavePagesAsPictures
// gives, page by page in its progress dialog. What the user sees, and the files and the
// deliveries that result, are those of rendering every page first and then writing them.
bool TfrmVRBaseFmt::ConvertPages(const std::string& baseName, int kind) {
  std::vector<std::string> written;  // provisional files, page by page
  bool writeFailed = false;
  TQRPrinter& printer = *QuickRep1->QRPrinter();
  printer.SetSheetConsumer([&](int) {
    // the voucher pages begun so far are those of the finished sheets
    for (int page = static_cast<int>(written.size()) + 1; page <= RenderedPages && !writeFailed;
         ++page) {
      std::string name = ProvisionalName(baseName, page);
      // after a failure the rendering still runs to its end: the names' widths need the count
      writeFailed = !SavePageAsPicture(name, kind, page);
      // written only grows page by page, so its size plus one is the next page to write, and page
      // p sits at index p - 1.
      if (!writeFailed) written.push_back(name);
    }
  });
  std::size_t renamed = 0;
  // Clears the consumer and deletes each provisional file not yet renamed, also when rendering
  // fails or the loop stops early.
  TFinally cleanUp([&] {
    printer.SetSheetConsumer(nullptr);
    for (std::size_t i = renamed; i < written.size(); ++i) DeleteFile(written[i]);
  });
  if (!PrepareReport()) return false;
  return WritePictures(baseName, [&](std::string& name, int page) {
    // Draws the pages the consumer did not reach now, unless a provisional write already failed.
    if (static_cast<std::size_t>(page) > written.size())
      return !writeFailed && SavePageAsPicture(name, kind, page);
    const std::string& file = written[static_cast<std::size_t>(page) - 1];
    const std::string stem = ProvisionalName(baseName, page);
    // the picture writer may have completed the name with its extension
    name += file.compare(0, stem.size(), stem) == 0 ? file.substr(stem.size()) : std::string();
    if (std::rename(file.c_str(), name.c_str()) != 0) return false;
    // renamed counts pages renamed so far, so the cleanup starts at the first one that was not.
    renamed = static_cast<std::size_t>(page);
    return true;
  });
}

// ---- Sending ------------------------------------------------------------------------------

std::string TfrmVRBaseFmt::MakeSendFileBase() {
  // Builds the base from the temp folder, the program code, a timestamp to the second and "_";
  // MakeAttachments appends page numbers.
  std::string folder = GetTempPath();
  // An empty or over-long temp path falls back to C_DATA\C_TEMP under the client folder, created
  // when missing; if it cannot be made, this throws.
  if (folder.empty() || folder.size() > kMaxTempFolder) {
    folder = ClientDir + "C_DATA\\" + "C_TEMP\\";
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
      throw Exception("Can not create directory :" + folder);
  }
  return folder + ProgramCode + "_" + FormatDateTime("yyyymmddhhnnss", Now()) + "_";
}

// Writes one picture per page of a recipient's page list and raises a page's print count when its
// table, column and condition are all given. On a failed page or a cancel, every file written is
// deleted and false returned, so files holds names only on success.
bool TfrmVRBaseFmt::MakeAttachments(const std::string& pageList, const std::string& baseName,
                                    int kind, std::vector<std::string>& files) {
  files.clear();
  const TPageList list = ParsePageList(pageList);
  const int count = static_cast<int>(list.pages.size());
  const bool wasEnabled = Enabled();
  SetEnabled(false);
  CancelRequested = false;
  auto* dialog = NewDeliveryDialog<TfrmVRConvPic>();
  bool result = false;
  {
    TFinally restore([&] {
      dialog->Free();
      SetEnabled(wasEnabled);
    });
    SetProgressRange(*dialog->ProgressBar, 1, count);
    dialog->Show();
    for (int i = 0; i < count; ++i) {
      dialog->ProgressBar->SetPosition(i + 1);
      dialog->lblState->SetCaption(Counted(i + 1, count));
      // Appends the unpadded page number, e.g. base plus "3"; SavePageAsPicture or the writer adds
      // the extension.
      std::string name = baseName + IntToStr(list.pages[i]);
      result = SavePageAsPicture(name, kind, list.pages[i]);
      if (!Trim(list.table).empty() && !Trim(list.column).empty() &&
          !Trim(list.conditions[i]).empty())
        IncreasePrintCount(Variant::ArrayOf(
            {Variant(list.table), Variant(list.column), Variant(list.conditions[i])}));
      if (!result) break;
      files.push_back(name);
      Application()->ProcessMessages();
      if (CancelRequested) {
        result = false;
        break;
      }
    }
  }
  if (!result) {
    DeleteFiles(files);
    files.clear();
  }
  return result;
}

bool TfrmVRBaseFmt::SendVoucher(int kind, int pictureKind, const std::string& target) {
  SendError = false;
  PrintMode = 2;
  const TQRPrinter& printer = *QuickRep1->QRPrinter();
  // Renders only when no finished rendering exists; without one, or with no recipients, nothing is
  // sent and false is returned.
  if (printer.Status() != mpFinished && !PrepareReport()) return false;
  if (printer.Status() != mpFinished || Recipients()->Count() == 0) return false;
  if (kind == kSendEmail) {
    SendByEmail(pictureKind);
  } else if (kind == kSendFax) {
    // Takes the fax server from between the first "(" and the next ")" of the target: "Main(host)"
    // gives "host".
    SendByFax(pictureKind, GetToken(GetToken(target, "(", 2), ")", 1));
  }
  return true;
}

std::string TfrmVRBaseFmt::AskMailSubject() {
  auto* dialog = NewDeliveryDialog<TfrmEmailSubject>();
  TFinally release([dialog] { dialog->Free(); });
  const std::string programName = OptionForm() != nullptr ? OptionForm()->ProgramName() : "";
  dialog->SetSubject(ConvertUI("Ornix-ERP " + programName));
  // A cancelled dialog gives an empty subject, and the mail is still sent.
  std::string subject = dialog->ShowModal() == mrOk ? dialog->Subject() : std::string();
  // the mail system reads texts in the system code page, the dialog shows the interface's
  if (NvConverter != nullptr) {
    const std::string& system = NvConverter->SysCodePage();
    // Only these two pairings convert; other code pages or interface kinds keep the subject as
    // typed.
    if (system == "950" && UIKind == 1)
      subject = VarToStr(NvConverter->StrTransCode(2, Variant(subject)));
    else if (system == "936" && UIKind == 2)
      subject = VarToStr(NvConverter->StrTransCode(1, Variant(subject)));
  }
  return subject;
}

void TfrmVRBaseFmt::SendByEmail(int pictureKind) {
  Variant outlook;
  try {
    // Failing to create the mail program's object logs one error and sends nothing.
    outlook = CreateOleObject(kMailProgID);
  } catch (const std::exception&) {
    SendError = true;
    WriteSendLog("Email|Create Outlook error!");
    return;
  }
  std::string name;
  try {
    const Variant mapi = outlook.Call("GetNamespace", {Variant("MAPI")});
    // One file base and one subject serve every recipient; each recipient's pictures are written
    // anew and deleted after their mail.
    const std::string base = MakeSendFileBase();
    const std::string subject = AskMailSubject();
    for (int i = 0; i < Recipients()->Count(); ++i) {
      name = Recipients()->Names(i);
      // A recipient's value is "e-mail|fax|page list": the address is taken, then the fax number
      // dropped, leaving the page list.
      std::string rest = Recipients()->ValueFromIndex(i);
      const std::string address = Trim(CutToken(rest, "|"));
      if (address.empty()) {
        SendError = true;
        WriteSendLog(name + "|Not assign e-Mail address!");
      } else {
        CutToken(rest, "|");  // the fax number
        std::vector<std::string> files;
        if (!MakeAttachments(rest, base, pictureKind, files)) {
          SendError = true;
          WriteSendLog(name + "|Generate attach file error!");
          // A failed attachment ends the whole send, so later recipients are not tried.
          return;
        }
        // the pictures are temporary, also when the mail fails
        TFinally remove([&files] { DeleteFiles(files); });
        Variant mail =
            mapi.Call("GetDefaultFolder", {Variant(kOutboxFolder)}).Get("Items").Call("Add");
        mail.Set("To", Variant(address));
        mail.Set("Subject", Variant(subject));
        const Variant attachments = mail.Get("Attachments");
        for (const std::string& file : files) attachments.Call("Add", {Variant(file)});
        mail.Call("Send");
        RecordDelivery({TDelivery::Mailed, address, "", static_cast<int>(files.size()), 0});
      }
      if (!SendError) WriteSendLog(name + "|Send e-Mail Complete !");
    }
  } catch (const std::exception&) {
    SendError = true;
    // name holds the recipient being handled when the error occurred.
    WriteSendLog(name + "|Send e-Mail error!");
  }
}

void TfrmVRBaseFmt::SendByFax(int pictureKind, const std::string& server) {
  if (Recipients()->Count() == 0) return;
  CancelRequested = false;
  // Draws fax pictures at 200 dpi; the restore sets the screen resolution back.
  PictureDPI = kFaxDPI;
  const bool wasEnabled = Enabled();
  TfrmVRSendOut* dialog = nullptr;
  TFinally restore([&] {
    if (dialog != nullptr) dialog->Free();
    SetEnabled(wasEnabled);
    PictureDPI = kScreenDPI;
  });
  const std::string base = MakeSendFileBase();
  SetEnabled(false);
  dialog = NewDeliveryDialog<TfrmVRSendOut>();
  // The bar steps once per file over all recipients, within a 1..RenderedPages range.
  SetProgressRange(*dialog->ProgressBar1, 1, RenderedPages);
  dialog->ProgressBar1->SetPosition(0);
  dialog->Show();
  // Passes the local fax server as an empty server text.
  const std::string faxServer = Trim(server) == kLocalFaxServer ? "" : Trim(server);
  const int recipients = Recipients()->Count();
  std::string name;
  try {
    for (int i = 0; i < recipients; ++i) {
      name = Recipients()->Names(i);
      // Creates a new fax program object and job for each recipient.
      const Variant fax = CreateOleObject(kFaxProgID);
      const Variant job = fax.Call("SendFax");
      std::string rest = Recipients()->ValueFromIndex(i);
      // The value is "e-mail|fax|page list": the address is dropped and the number taken.
      CutToken(rest, "|");  // the e-mail address
      const std::string number = Trim(CutToken(rest, "|"));
      if (number.empty()) {
        SendError = true;
        WriteSendLog(name + "|Not assign fax number!");
      } else {
        dialog->txtReceiver->SetCaption(name);
        dialog->txtReceiveCnt->SetCaption(Counted(i + 1, recipients));
        std::vector<std::string> files;
        if (!MakeAttachments(rest, base, pictureKind, files)) {
          SendError = true;
          WriteSendLog(name + "|Generate attach file error!");
          return;
        }
        bool cancelled = false;
        {
          // Deletes the files when this block ends, before the server is disconnected.
          TFinally remove([&files] { DeleteFiles(files); });
          if (job.Call("ConnectFaxServer", {Variant(faxServer)}).AsBoolean()) {
            for (std::size_t j = 0; j < files.size() && !cancelled; ++j) {
              dialog->ProgressBar1->StepBy(1);
              dialog->txtPageCnt->SetCaption(
                  Counted(static_cast<int>(j) + 1, static_cast<int>(files.size())));
              job.Call("AddFaxFile", {Variant(files[j])});
              Application()->ProcessMessages();
              // A cancel stops adding files and skips this recipient's send; after disconnecting,
              // the whole run ends.
              cancelled = CancelRequested;
            }
            if (!cancelled) {
              job.Call("SendFax",
                       {Variant(number), Variant(name), Variant(UserId), Variant(std::string())});
              RecordDelivery({TDelivery::Faxed, number, "", static_cast<int>(files.size()), 0});
            }
          } else {
            // nothing left for this recipient: the log must not call it complete
            SendError = true;
            WriteSendLog(name + "|Send Fax error!");
          }
        }
        job.Call("DisconnectFaxServer");
        if (cancelled) return;
      }
      if (!SendError) WriteSendLog(name + "|Send Fax Complete !");
    }
  } catch (const std::exception&) {
    SendError = true;
    WriteSendLog(name + "|Send Fax error!");
  }
}

// The values are quoted as SQL literals, so a recipient named O'Brien is logged.
void TfrmVRBaseFmt::WriteSendLog(const std::string& text) {
  // Inserts one send-log row. Company, user and group come from the option form and owner when
  // present, else from this form. The text is "name|message": name fills TA002 and message TA004,
  // and TA003 holds N after an error, Y otherwise.
  TfrmBaseGene* option = OptionForm();
  IVRFormatOwner* owner = FormatOwner();
  const TDateTime now = Now();
  // Date() as type 1 with no separator is yyyymmdd, e.g. 20240305, which fills both date columns.
  const std::string today = DateToString(Date(), 1, "");
  const std::vector<std::string> values{option != nullptr ? option->CompanyCode() : CompanyCode,
                                        option != nullptr ? option->UserID() : UserId,
                                        owner != nullptr ? owner->UserGroup() : std::string(),
                                        today,
                                        "1",
                                        ProgramCode,
                                        GetToken(text, "|", 1),
                                        SendError ? "N" : "Y",
                                        GetToken(text, "|", 2),
                                        FormatDateTime("hh:nn:ss", now),
                                        today};
  std::string sql =
      "INSERT INTO $$ADMTA (COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,TA001,TA002,TA003,TA004,"
      "TA005,TA006) VALUES(";
  for (std::size_t i = 0; i < values.size(); ++i) sql += (i ? "," : "") + QuotedStr(values[i]);
  sql += ")";
  try {
    RunSQL(sql);
  } catch (const std::exception&) {
    // the log is not checked: a failing insert does not stop the send
  }
}

}  // namespace nv
