// Delivering the line-clearance vouchers of the demo installation: rendering in the progress
// window, page pictures and PDF files as other programs read them, the picture writer's
// failures, and printing through the file printer and a real CUPS queue with print counts.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "VoucherFixture.h"
#include "delivery/DeliveryFixture.h"
#include "platform/core/Deliveries.h"
#include "platform/graphics/Printers.h"
#include "platform/os/FileUtils.h"
#include "platform/report/QRProgress.h"
#include "platform/ui/FormPicture.h"
#include "runtime/LibStrs.h"
#include "voucher/format/VRConvPicF.h"

namespace nv::testing {
namespace {

namespace fs = std::filesystem;

const std::string kThree =
    " AND (TD001='QC01' AND TD002 IN ('20240301001','20240302001','20240305001'))";
const std::string kTwelve = " AND (TD001='QC01' OR (TD001='QC02' AND TD002<='20240305001'))";
const std::vector<std::pair<std::string, std::string>> kThreeKeys{
    {"QC01", "20240301001"}, {"QC01", "20240302001"}, {"QC01", "20240305001"}};

// The share of pixels of the picture that differ by more than a 16-bit colour's rounding from
// the pixels of the same place of another picture of the given size.
double Mismatch(const TBitmap& picture, int width, int height,
                const std::function<TColor(int x, int y)>& other) {
  long differing = 0, compared = 0;
  for (int y = 0; y < picture.Height() && y < height; ++y) {
    for (int x = 0; x < picture.Width() && x < width; ++x) {
      const TColor a = picture.Pixel(x, y), b = other(x, y);
      int d = 0;
      for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
      ++compared;
      if (d > 8) ++differing;
    }
  }
  return compared == 0 ? 1.0 : double(differing) / compared;
}

// The same for the region of a rendered sheet starting at (left, top).
double Mismatch(const TBitmap& picture, const TRasterImage& sheet, int left, int top) {
  return Mismatch(picture, sheet.Width - left, sheet.Height - top, [&](int x, int y) {
    const std::uint8_t* p =
        sheet.Bits.data() + std::size_t(top + y) * sheet.Stride + 4 * (left + x);
    return TColor(p[2] | (p[1] << 8) | (p[0] << 16));  // stored blue, green, red
  });
}

// Runs the action once the delivery's loop lets pending messages through: what a user's
// click on a progress dialog does while the pages are written.
void WhenMessagesRun(TForm& window, std::function<void()> action) {
  constexpr unsigned kTestAction = 0x0400 + 77;
  window.SetMessageHandler(kTestAction, [action](TMessage&) { action(); });
  Application()->PostMessage(window.Handle(), kTestAction, 0, 0);
}

// One line of what pdfinfo tells of a PDF file.
std::string PdfInfo(const std::string& pdf, const std::string& key) {
  const std::string out = RunCommand("pdfinfo '" + pdf + "'").out;
  const std::size_t at = out.find("\n" + key + ":");
  return at == std::string::npos ? "?" : Trim(GetToken(out.substr(at + key.size() + 2), "\n", 1));
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
T* Shown() {
  for (TForm* form : Screen()->Forms())
    if (auto* found = dynamic_cast<T*>(form); found != nullptr && found->Visible()) return found;
  return nullptr;
}

class DeliverySuite : public VoucherSuite {};

TEST_F(DeliverySuite, PagePicturesAreNumberedToTheDigitsOfThePageCount) {
  struct Case {
    const std::string& condition;
    std::vector<std::string> names;
  } cases[] = {{kThree, {"V1.bmp", "V2.bmp", "V3.bmp"}},
               {kTwelve,
                {"V01.bmp", "V02.bmp", "V03.bmp", "V04.bmp", "V05.bmp", "V06.bmp", "V07.bmp",
                 "V08.bmp", "V09.bmp", "V10.bmp", "V11.bmp", "V12.bmp"}}};
  for (const Case& c : cases) {
    auto* form = Rendered(c.condition);
    EXPECT_EQ(form->RenderedPages, int(c.names.size()));
    const std::string folder = TempFolder("pages");
    ClearDeliveries();
    EXPECT_TRUE(form->SavePagesAsPictures(folder + "V", TfrmVRBaseFmt::kPictureBMP));
    EXPECT_EQ(FilesIn(folder), c.names);
    ASSERT_EQ(Deliveries().size(), c.names.size()) << "each file is listed for the shell";
    EXPECT_EQ(DeliveryText(Deliveries().back()), "wrote " + folder + c.names.back());
    EXPECT_TRUE(form->Enabled());
    EXPECT_EQ(Shown<TfrmVRConvPic>(), nullptr) << "the progress dialog is gone";
    form->Free();
  }
}

// A conversion writes each sheet's pages as soon as the sheet is finished and drops its
// drawing; the files, their names and the deliveries are those of the page export after a
// whole rendering. Cancelling the rendering leaves no file.
TEST_F(DeliverySuite, ConversionWritesEachSheetAsItIsFinishedAndNamesPagesAsThePageExport) {
  auto* kept = Rendered(kTwelve);
  const std::string expectedFolder = TempFolder("kept");
  ASSERT_TRUE(kept->SavePagesAsPictures(expectedFolder + "V", TfrmVRBaseFmt::kPictureBMP));
  kept->Free();

  auto* form = NewFormat();
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(kTwelve)), 1);
  TQRPrinter& printer = *form->QuickRep1->QRPrinter();
  std::vector<std::size_t> previousSheet;  // records left of the sheet before, as each ends
  const int listener = printer.AddPageListener([&](int sheet) {
    if (sheet > 1) previousSheet.push_back(printer.Page(sheet - 1).Records().size());
  });
  const std::string folder = TempFolder("streamed");
  ClearDeliveries();
  EXPECT_TRUE(form->ConvertPages(folder + "V", TfrmVRBaseFmt::kPictureBMP));
  printer.RemovePageListener(listener);
  EXPECT_EQ(previousSheet, std::vector<std::size_t>(5, 0)) << "each sheet dropped once written";
  const std::vector<std::string> names = FilesIn(expectedFolder);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(FilesIn(folder), names);
  for (const std::string& name : names)
    EXPECT_TRUE(FileBytes(folder + name) == FileBytes(expectedFolder + name)) << name;
  ASSERT_EQ(Deliveries().size(), names.size());
  EXPECT_EQ(DeliveryText(Deliveries().front()), "wrote " + folder + "V01.bmp");
  EXPECT_EQ(Shown<TfrmVRConvPic>(), nullptr);
  EXPECT_TRUE(form->Enabled());

  const int cancel = printer.AddPageListener([&](int sheet) {
    if (auto* progress = Shown<TQRProgressForm>(); progress != nullptr && sheet == 3)
      progress->CancelButton->Click();
  });
  const std::string cancelled = TempFolder("cancelled");
  EXPECT_FALSE(form->ConvertPages(cancelled + "V", TfrmVRBaseFmt::kPictureBMP));
  printer.RemovePageListener(cancel);
  EXPECT_TRUE(FilesIn(cancelled).empty());
  form->Free();
}

// Half-page vouchers: pictures 1 and 2 are the upper and lower halves of sheet 1, picture 3
// the upper half of sheet 2; without margins the picture starts at the margins' corner.
TEST_F(DeliverySuite, HalfPagePicturesAreTheHalvesOfTheirSheet) {
  auto* form = Rendered(kThree);
  ASSERT_EQ(form->QuickRep1->PageCount(), 2);
  const TRasterImage sheets[] = {form->QuickRep1->QRPrinter()->RenderPage(1, 96),
                                 form->QuickRep1->QRPrinter()->RenderPage(2, 96)};
  ASSERT_EQ(sheets[0].Width, 816);
  ASSERT_EQ(sheets[0].Height, 1056);
  const int margin = 38;  // 10 mm at 96 dots an inch
  struct Case {
    int page;
    bool keepMargins;
    int sheet, left, top, width, height;
  } cases[] = {{1, true, 1, 0, 0, 816, 528},
               {2, true, 1, 0, 528, 816, 528},
               {3, true, 2, 0, 0, 816, 528},
               {1, false, 1, margin, margin, 816, 528 - margin},
               {2, false, 1, margin, 528, 816, 528}};
  const std::string folder = TempFolder("halves");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << " margins " << c.keepMargins);
    form->KeepLeftMargin = form->KeepTopMargin = c.keepMargins;
    std::string name = folder + "P" + std::to_string(c.page) + (c.keepMargins ? "" : "cut");
    ASSERT_TRUE(form->SavePageAsPicture(name, TfrmVRBaseFmt::kPictureBMP, c.page));
    EXPECT_EQ(ExtractFileExt(name), ".bmp");
    TBitmap picture;
    picture.LoadFromFile(name);
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
    EXPECT_LT(Mismatch(picture, sheets[c.sheet - 1], c.left, c.top), 0.001);
  }
  // the two halves differ: each shows its own voucher
  TBitmap upper, lower;
  upper.LoadFromFile(folder + "P1.bmp");
  lower.LoadFromFile(folder + "P2.bmp");
  EXPECT_GT(Mismatch(upper, sheets[0], 0, 528), 0.001);

  std::string beyond = folder + "P5";
  EXPECT_FALSE(form->SavePageAsPicture(beyond, TfrmVRBaseFmt::kPictureBMP, 5))
      << "sheet 3 was not rendered";
  EXPECT_FALSE(fs::exists(beyond + ".bmp"));
}

// Every kind of page picture opens in other programs; the PDF of a half-page voucher keeps
// the picture's proportions: its page is the picture's size and the picture fills it.
TEST_F(DeliverySuite, PictureFilesOpenInOtherPrograms) {
  auto* form = Rendered(kThree);
  const std::string folder = TempFolder("kinds");
  struct Case {
    int kind;
    const char* extension;
    const char* command;
    const char* shows;
  } cases[] = {{TfrmVRBaseFmt::kPictureBMP, ".bmp", "identify -format '%m %wx%h'", "BMP3 816x528"},
               {TfrmVRBaseFmt::kPictureJPG, ".jpg", "identify -format '%m %wx%h'", "JPEG 816x528"},
               {TfrmVRBaseFmt::kPictureGIF, ".gif", "identify -format '%m %wx%h'", "GIF 816x528"},
               {TfrmVRBaseFmt::kPicturePDF, ".pdf", "file -b", "PDF document, version 1.4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    std::string name = folder + "QC01_1";
    ASSERT_TRUE(form->SavePageAsPicture(name, c.kind, 1)) << HeadlessInteraction().JournalText();
    EXPECT_EQ(name, folder + "QC01_1" + c.extension) << "the writer's extension is kept";
    TCommandRun run = RunCommand(std::string(c.command) + " '" + name + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind(c.shows, 0), 0u) << run.out;
  }
  const std::string pdf = folder + "QC01_1.pdf";
  TCommandRun check = RunCommand("qpdf --check '" + pdf + "'");
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(PdfInfo(pdf, "Page size"), "816 x 528 pts");
  // at 72 dots an inch a unit is a pixel: the page comes back as the picture it was made of
  // (pdftocairo draws an image 1:1 pixel for pixel, where pdftoppm smooths it)
  const std::string png = QC_BINARY_DIR "/tests/voucher/half_page_voucher";
  ASSERT_EQ(RunCommand("pdftocairo -r 72 -singlefile -png '" + pdf + "' '" + png + "'").status, 0);
  ASSERT_EQ(RunCommand("convert '" + png + ".png' 'BMP3:" + folder + "back.bmp'").status, 0);
  TBitmap picture, back;
  picture.LoadFromFile(folder + "QC01_1.bmp");
  back.LoadFromFile(folder + "back.bmp");
  ASSERT_EQ(back.Width(), 816);
  ASSERT_EQ(back.Height(), 528);
  EXPECT_LT(Mismatch(back, picture.Width(), picture.Height(),
                     [&](int x, int y) { return picture.Pixel(x, y); }),
            0.001);
}

TEST_F(DeliverySuite, PictureWriterFailuresAreShownAndNothingIsWritten) {
  auto* form = Rendered(kThree);
  const std::string client = TempFolder("client");
  fs::create_directories(client + "C_NVBIN");
  const std::string library = client + "C_NVBIN/NVBmpToFile.so";
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string name;
    int result;
    std::string dialog;  // "" none
  } cases[] = {{"missing", [] {}, "P", -1, "mtError \"Can't found DLL file " + library + "\""},
               {"damaged", [&] { std::ofstream(library) << "not a library"; }, "P", ENOEXEC,
                "mtError \"Load DLL Error 8\""},
               {"no export",
                [&] {
                  fs::copy_file(QC_BINARY_DIR "/suite/libs/bin/NVDownLoad.so", library,
                                fs::copy_options::overwrite_existing);
                },
                "P", -1, ""},
               {"name too long", [] {}, std::string(251, 'n'), -1, ""}};
  form->ClientDir = client;
  TBitmap bitmap(8, 8, pf16bit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    HeadlessInteraction().Reset();
    std::string name = client + c.name;
    EXPECT_EQ(form->BmpToFile(bitmap, TfrmVRBaseFmt::kPictureGIF, name), c.result);
    EXPECT_EQ(name, client + c.name);
    const auto& journal = HeadlessInteraction().Journal();
    if (c.dialog.empty()) {
      EXPECT_TRUE(journal.empty()) << HeadlessInteraction().JournalText();
    } else {
      ASSERT_EQ(journal.size(), 1u);
      EXPECT_EQ(journal[0].Request.Fields.at("DlgType").AsString() + " \"" +
                    TrimRight(journal[0].Request.Text) + "\"",
                c.dialog);
    }
  }
  std::string page = client + "page";
  EXPECT_FALSE(form->SavePageAsPicture(page, TfrmVRBaseFmt::kPictureJPG, 1));
  EXPECT_FALSE(fs::exists(page + ".jpg"));
}

// Rendering shows the progress window and disables the shown windows of the task; its Cancel
// stops the rendering, and afterwards every window is as it was.
TEST_F(DeliverySuite, RenderingRunsInAProgressWindowThatCancels) {
  TfrmVoucherHost* host = Host();
  host->Show();
  auto* form = NewFormat();
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(kTwelve)), 1);
  bool hostEnabled = true;
  bool progressShown = false;
  const int listener = form->QuickRep1->QRPrinter()->AddPageListener([&](int sheet) {
    if (sheet != 1) return;
    hostEnabled = host->Enabled();
    if (auto* progress = Shown<TQRProgressForm>()) {
      progressShown = true;
      progress->CancelButton->Click();
    }
  });
  EXPECT_FALSE(form->PrepareReport()) << "cancelled";
  EXPECT_TRUE(progressShown);
  EXPECT_FALSE(hostEnabled);
  EXPECT_TRUE(host->Enabled());
  EXPECT_EQ(form->QuickRep1->PageCount(), 1);
  form->QuickRep1->QRPrinter()->RemovePageListener(listener);

  EXPECT_TRUE(form->PrepareReport());
  EXPECT_EQ(form->RenderedPages, 12);
  EXPECT_EQ(form->QuickRep1->PageCount(), 6);
  for (TForm* f : Screen()->Forms()) EXPECT_EQ(dynamic_cast<TQRProgressForm*>(f), nullptr);
}

// Cancel in the picture dialog: the page export keeps what it wrote so far, the attachments
// of a send are removed.
TEST_F(DeliverySuite, CancellingThePictureDialogStopsAfterThePageBeingWritten) {
  auto* form = Rendered(kThree);
  const std::string folder = TempFolder("cancel");
  auto cancel = [] {
    if (auto* dialog = Shown<TfrmVRConvPic>()) dialog->btnCancel->Click();
  };
  WhenMessagesRun(*Host(), cancel);
  EXPECT_TRUE(form->SavePagesAsPictures(folder + "V", TfrmVRBaseFmt::kPictureBMP));
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"V1.bmp"});
  EXPECT_TRUE(form->CancelRequested);

  std::vector<std::string> files;
  WhenMessagesRun(*Host(), cancel);
  EXPECT_FALSE(
      form->MakeAttachments("1,,,;2,,,;", folder + "A", TfrmVRBaseFmt::kPictureBMP, files));
  EXPECT_TRUE(files.empty());
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"V1.bmp"});
  EXPECT_TRUE(form->Enabled());
}

// The preview shows the send buttons the option form allows, the fax program's servers in
// the fax menu, and without the fax program offers no way of sending; previewing raises no
// print count, and the window and its menu entries are gone afterwards.
TEST_F(DeliverySuite, PreviewOffersTheSendButtonsTheOptionsAllow) {
  struct Case {
    int sendOptions;
    bool faxProgram;
    bool emailShown, emailEnabled, faxShown, faxEnabled;
    std::vector<std::string> faxServers;
  } cases[] = {
      {0, true, false, false, false, false, {}},
      {1, true, true, true, false, false, {}},
      {3,
       true,
       true,
       true,
       true,
       true,
       {SysText("本地传真") + "(127.0.0.1)", SysText("分厂传真") + "(10.0.0.2)"}},
      {3, false, true, false, true, false, {}},
  };
  std::vector<int> before;
  for (const auto& [type, number] : kThreeKeys)
    before.push_back(StrToIntDef(PrintCount(type, number), -9));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sendOptions << (c.faxProgram ? "" : " no fax program"));
    auto* form = NewFormat();
    ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(kThree)), 1);
    form->SendOptions = c.sendOptions;
    const std::size_t components = form->Components().size();
    if (!c.faxProgram) RegisterComServer("DEVIDA.APP", ClientPath() + "missing/NVFax.so");
    bool shown = false;
    Application()->PushModalDriver([&](TForm& window) {
      auto& preview = dynamic_cast<TfrmVRPreview&>(window);
      shown = true;
      EXPECT_EQ(preview.QRPreview->PageCount(), 2);
      EXPECT_EQ(preview.QRPreview->PageNumber(), 1);
      EXPECT_EQ(preview.QRPreview->Zoom(), 100);
      EXPECT_EQ(preview.btnEmail->Visible(), c.emailShown);
      EXPECT_EQ(preview.btnEmail->Enabled(), c.emailEnabled);
      EXPECT_EQ(preview.btnFax->Visible(), c.faxShown);
      EXPECT_EQ(preview.btnFax->Enabled(), c.faxEnabled);
      std::vector<std::string> servers;
      for (int i = 0; i < preview.PopupMenuSendFax->Items()->Count(); ++i)
        servers.push_back(preview.PopupMenuSendFax->Items()->Items(i)->Caption());
      EXPECT_EQ(servers, c.faxServers);
      if (c.faxEnabled)  // for people to look at
        SaveFormPicture(preview, QC_BINARY_DIR "/tests/voucher/preview_with_send_buttons.png");
    });
    form->PreviewVoucher();
    if (!c.faxProgram) UnregisterComClass("DEVIDA.APP");
    EXPECT_TRUE(shown);
    EXPECT_EQ(form->Components().size(), components) << "menu entries and window are freed";
    form->Free();
  }
  for (std::size_t i = 0; i < kThreeKeys.size(); ++i)
    EXPECT_EQ(StrToIntDef(PrintCount(kThreeKeys[i].first, kThreeKeys[i].second), -1), before[i]);
}

int PrinterIndexOf(const std::string& name) {
  const std::vector<TPrinterInfo> printers = PrinterList();
  for (std::size_t i = 0; i < printers.size(); ++i)
    if (printers[i].Name == name) return int(i);
  return -1;
}

// The queue scripts/services.d/cups sets up, started here when it is missing.
int CupsQueue() {
  const std::string queue = "NV-PDF";
  if (PrinterIndexOf(queue) < 0) RunCommand("bash '" QC_SOURCE_DIR "/scripts/services.d/cups'");
  return PrinterIndexOf(queue);
}

std::string CupsOutput(int job) {
  const passwd* user = ::getpwuid(::geteuid());
  const fs::path folder = fs::path("/var/spool/cups-pdf") / (user ? user->pw_name : "ANONYMOUS");
  const std::string suffix = "job_" + std::to_string(job) + ".pdf";
  for (int attempt = 0; attempt < 300; ++attempt) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      // the spooler writes the file in place: it is there once it reads as a whole
      if (name.ends_with(suffix) &&
          RunCommand("pdfinfo '" + entry.path().string() + "'").status == 0)
        return entry.path().string();
    }
    ::usleep(100000);
  }
  return {};
}

// Printing raises each voucher's print count once, through either printer; rendering for a
// preview raises none.
TEST_F(DeliverySuite, PrintingRaisesPrintCountsOnceAndPreviewingNever) {
  const std::string files = TempFolder("printer");
  SetFilePrinterFolder(files);
  for (const std::string printer : {std::string(kFilePrinterName), std::string("NV-PDF")}) {
    SCOPED_TRACE(printer);
    const int index = printer == kFilePrinterName ? PrinterIndexOf(printer) : CupsQueue();
    if (index < 0) {
      if (std::getenv("CI")) ADD_FAILURE() << "no printer " << printer;
      continue;
    }
    std::vector<int> before;
    for (const auto& [type, number] : kThreeKeys)
      before.push_back(StrToIntDef(PrintCount(type, number), -9));

    Rendered(kThree, 0)->Free();
    for (std::size_t i = 0; i < kThreeKeys.size(); ++i)
      EXPECT_EQ(StrToIntDef(PrintCount(kThreeKeys[i].first, kThreeKeys[i].second), -1), before[i]);

    auto* form = NewFormat();
    form->PrintMode = 1;
    form->QuickRep1->ReportTitle = SysText("清场记录");
    form->QuickRep1->PrinterSettings()->PrinterIndex = index;
    ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(kThree)), 1);
    ClearDeliveries();
    const TPrintResult result = form->PrintVoucher();
    EXPECT_EQ(result.Printer, printer);
    EXPECT_EQ(result.Pages, 2);
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(Deliveries()[0].Vouchers, 3) << "three vouchers on two sheets";
    for (std::size_t i = 0; i < kThreeKeys.size(); ++i)
      EXPECT_EQ(StrToIntDef(PrintCount(kThreeKeys[i].first, kThreeKeys[i].second), -1),
                before[i] + 1);
    const std::string pdf = printer == kFilePrinterName ? result.File : CupsOutput(result.CupsJob);
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
    form->Free();
  }
}

// A print sends its vouchers' counts to the server when it is done; when the server cannot
// raise them the print fails, rather than pass for counted.
TEST_F(DeliverySuite, APrintWhoseCountsCannotBeRaisedFails) {
  SetFilePrinterFolder(TempFolder("printer"));
  std::vector<int> before;
  for (const auto& [type, number] : kThreeKeys)
    before.push_back(StrToIntDef(PrintCount(type, number), -9));
  auto* form = NewFormat();
  form->PrintMode = 1;
  form->QuickRep1->PrinterSettings()->PrinterIndex = PrinterIndexOf(kFilePrinterName);
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(kThree)), 1);
  const auto connect = [&](const std::string& database) {
    Host()->AppServer().Call("Connect",
                             {Variant::ArrayOf({Variant("QCPR31"), Variant("DS"), Variant("A01"),
                                                Variant(database), Variant("GMPTD")})});
  };
  // The server loses its company database once the records are read.
  EXPECT_THROW(connect("NOSUCH"), std::exception);
  EXPECT_THROW(form->PrintVoucher(), std::exception);
  connect(DatabaseName());
  for (std::size_t i = 0; i < kThreeKeys.size(); ++i)
    EXPECT_EQ(StrToIntDef(PrintCount(kThreeKeys[i].first, kThreeKeys[i].second), -1), before[i]);
  form->Free();
}

}  // namespace
}  // namespace nv::testing
