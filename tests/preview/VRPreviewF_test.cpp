// The preview window: zoom and page rules, export names and ranges, the questions it asks,
// what it hands back to its owner, and a line-clearance voucher looked at through it.
#include "preview/VRPreviewF.h"

#include <filesystem>
#include <fstream>
#include <tuple>

#include "../voucher/VoucherFixture.h"
#include "platform/core/DateUtils.h"
#include "platform/graphics/Printers.h"
#include "platform/os/FileUtils.h"
#include "platform/os/ShellApi.h"
#include "platform/ui/FormPicture.h"
#include "platform/ui/Input.h"

namespace nv::testing {

NV_PUBLISH(TfrmVoucherHost) {}

namespace {

// An owner that writes a one-byte file for each page it is asked for and notes every call.
class TFakeOwner : public TComponent, public IVRPreviewOwner {
 public:
  explicit TFakeOwner(TComponent* owner) : TComponent(owner) {
    converter = new TCodeConverter(this);
  }
  void SetPrintMode(int mode) override { printMode = mode; }
  std::string PreviewUserId() const override { return userId; }
  std::string PreviewProgramCode() const override { return "QCPR31"; }
  int PreviewRenderedPages() const override { return renderedPages; }
  bool SavePageAsPicture(std::string& fileName, int kind, int page) override {
    saved.emplace_back(fileName, kind, page);
    fileName += kind == 3 ? ".pdf" : kind == 0 ? ".bmp" : kind == 1 ? ".jpg" : ".gif";
    std::ofstream(NativePath(fileName)) << "x";
    return true;
  }
  bool SendVoucher(int kind, int pictureKind, const std::string& target) override {
    sent.emplace_back(kind, pictureKind, target);
    return true;
  }
  TCodeConverter& PreviewConverter() override { return *converter; }

  TCodeConverter* converter = nullptr;
  int printMode = 0;
  std::string userId = "DS";
  int renderedPages = 0;
  std::vector<std::tuple<std::string, int, int>> saved;
  std::vector<std::tuple<int, int, std::string>> sent;
};

// The sheets of a report as its printer object receives them; Letter, no content.
void RenderBlankSheets(TQuickRep& report, int sheets) {
  TQRPrinter& printer = *report.QRPrinter();
  printer.BeginGeneration();
  for (int i = 1; i <= sheets; ++i) {
    printer.Pages().NewPage(report.Page()->WidthTwips(), report.Page()->HeightTwips());
    printer.SheetDone(i);
  }
  printer.EndGeneration(false);
}

class PreviewSuite : public VoucherSuite {
 protected:
  void SetUp() override {
    VoucherSuite::SetUp();
    RegisterPreviewClasses();
    ClearShellJournal();
  }
  void TearDown() override {
    SetClockForTesting(-1);
    if (window != nullptr) window->Free();
    window = nullptr;
    owner.reset();
    VoucherSuite::TearDown();
  }

  // The window as the format form opens it: report and pages handed over, zoom 100, page 1.
  TfrmVRPreview* Open(TComponent& windowOwner, TQuickRep& report) {
    window = nv::Create<TfrmVRPreview>(&windowOwner);
    window->Report = &report;
    window->QRPreview->SetQRPrinter(report.QRPrinter());
    window->SetZoomPercent(100);
    window->GoToPage(1);
    return window;
  }
  TfrmVRPreview* OpenFake(int sheets, TQRPageStyle style = qrFullPage, int rendered = -1) {
    owner = std::make_unique<TFakeOwner>(nullptr);
    auto* report = new TQuickRep(owner.get());
    report->PageStyle = style;
    RenderBlankSheets(*report, sheets);
    owner->renderedPages = rendered >= 0 ? rendered : sheets;
    return Open(*owner, *report);
  }
  std::string UserFolder() const { return ClientPath() + "C_DATA/DS/"; }
  // The message dialogs shown, as the user reads them (the converter widens them).
  static std::vector<std::string> Messages() {
    std::vector<std::string> lines;
    for (const std::string& line : Dialogs()) lines.push_back(TrimRight(line));
    return lines;
  }

  std::unique_ptr<TFakeOwner> owner;
  TfrmVRPreview* window = nullptr;
};

// The rules for what a user types and where an export goes, one row each.
TEST_F(PreviewSuite, TypedZoomAndPageAndExportRangesFollowTheRules) {
  enum TStep { kZoom, kPage, kExport };
  struct Case {
    const char* what;
    int sheets;
    TQRPageStyle style;
    int rendered;
    int startPage;
    TStep step;
    const char* typed;  // the box's text, or for an export the minutes of the clock
    int zoom;           // expected afterwards
    int zoomEntry;
    int page;
    std::vector<std::pair<std::string, int>> saved;  // name below the user folder, voucher
  } cases[] = {
      {"zoom above the list", 5, qrFullPage, -1, 1, kZoom, "500", 200, 0, 1, {}},
      {"zoom below the list", 5, qrFullPage, -1, 1, kZoom, "5", 20, 5, 1, {}},
      {"zoom not a number", 5, qrFullPage, -1, 1, kZoom, "abc", 100, 2, 1, {}},
      {"zoom between entries", 5, qrFullPage, -1, 1, kZoom, "120", 120, -1, 1, {}},
      {"page 0", 5, qrFullPage, -1, 3, kPage, "0", 100, 2, 1, {}},
      {"page above the count", 5, qrFullPage, -1, 3, kPage, "9", 100, 2, 5, {}},
      {"page not a number", 5, qrFullPage, -1, 3, kPage, "x", 100, 2, 3, {}},
      {"voucher 12 as BMP",
       12,
       qrFullPage,
       -1,
       12,
       kExport,
       "",
       100,
       2,
       12,
       {{"QCPR31_20040307140309012", 12}}},
      {"half page, capped",
       3,
       qrHalfPage,
       5,
       3,
       kExport,
       "",
       100,
       2,
       3,
       {{"QCPR31_20040307140309005", 5}}},
      {"half page, both halves",
       3,
       qrHalfPage,
       5,
       2,
       kExport,
       "",
       100,
       2,
       2,
       {{"QCPR31_20040307140309003", 3}, {"QCPR31_20040307140309004", 4}}},
  };
  SetClockForTesting(EncodeDate(2004, 3, 7) + EncodeTime(14, 3, 9, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenFake(c.sheets, c.style, c.rendered);
    window->GoToPage(c.startPage);
    if (c.step == kExport) {
      HeadlessInteraction().Answer(mrNo);
      ClickControl(*window->btnSaveBMP);  // the menu pops up
      window->pmBMP->Click();
    } else {
      TWinControl& box = c.step == kZoom ? static_cast<TWinControl&>(*window->cboZoom)
                                         : static_cast<TWinControl&>(*window->edtPageNo);
      EnterText(box, c.typed);
      PressKey(box, VK_RETURN);  // moves on, which applies the text
      EXPECT_NE(window->ActiveControl(), &box);
    }
    EXPECT_EQ(window->QRPreview->Zoom(), c.zoom);
    EXPECT_EQ(window->cboZoom->ItemIndex(), c.zoomEntry);
    EXPECT_EQ(window->cboZoom->Text(), IntToStr(c.zoom));
    EXPECT_EQ(window->QRPreview->PageNumber(), c.page);
    EXPECT_EQ(window->edtPageNo->Text(), IntToStr(c.page));
    std::vector<std::tuple<std::string, int, int>> saved;
    for (const auto& [name, voucher] : c.saved) saved.emplace_back(UserFolder() + name, 0, voucher);
    EXPECT_EQ(owner->saved, saved);
    window->Free();
    window = nullptr;
  }
}

TEST_F(PreviewSuite, PagingButtonsStatusPanelsAndPaperInformation) {
  OpenFake(3);
  EXPECT_EQ(window->StatusBar->Panels()->Items(0)->Text(), "1 / 3");
  EXPECT_EQ(U(window->StatusBar->Panels()->Items(1)->Text()),
            " 纸张格式 : Letter ( 279.4 x 215.9 / MM ) ");
  auto enabled = [this] {
    std::string flags;
    for (TToolButton* b :
         {window->btnFirstPage, window->btnPreviousPage, window->btnNextPage, window->btnLastPage})
      flags += b->Enabled() ? '1' : '0';
    return flags;
  };
  EXPECT_EQ(enabled(), "0011");
  ClickControl(*window->btnNextPage);
  EXPECT_EQ(enabled(), "1111");
  EXPECT_EQ(window->StatusBar->Panels()->Items(0)->Text(), "2 / 3");
  ClickControl(*window->btnLastPage);
  EXPECT_EQ(enabled(), "1100");
  EXPECT_EQ(window->edtPageNo->Text(), "3");
  ClickControl(*window->btnPreviousPage);
  ClickControl(*window->btnFirstPage);
  EXPECT_EQ(window->QRPreview->PageNumber(), 1);

  // Whole page and page width fit the control; the list shows the zoom when it has it.
  ClickControl(*window->btnZoomToWidth);
  const int byWidth = window->QRPreview->Zoom();
  EXPECT_GT(byWidth, 100);
  ClickControl(*window->btnZoomToPage);
  EXPECT_LT(window->QRPreview->Zoom(), byWidth);
  EXPECT_EQ(window->cboZoom->Text(), IntToStr(window->QRPreview->Zoom()));
  ChooseItem(*window->cboZoom, "50");
  EXPECT_EQ(window->QRPreview->Zoom(), 50);

  // Ctrl+F11 in the zoom box hides and shows the export button; the buttons after it move.
  const int exitLeft = window->btnExit->Left();
  window->cboZoom->SetFocus();
  PressKey(*window->cboZoom, VK_F11, {ssCtrl});
  EXPECT_FALSE(window->btnSaveBMP->Visible());
  EXPECT_LT(window->btnExit->Left(), exitLeft);
  PressKey(*window->cboZoom, VK_F11, {ssCtrl});
  EXPECT_TRUE(window->btnSaveBMP->Visible());

  // Pages gone (a new rendering started): nothing to page through.
  window->Report->QRPrinter()->BeginGeneration();
  window->UpdatePageState();
  EXPECT_EQ(enabled(), "0000");
  EXPECT_EQ(window->StatusBar->Panels()->Items(0)->Text(), "");
  window->GoToPage(2);
  EXPECT_EQ(window->edtPageNo->Text(), "0");
}

// E-mail, fax and print go to the owner with the kinds the owner's delivery expects.
TEST_F(PreviewSuite, SendAndPrintRequestsGoToTheOwner) {
  OpenFake(2);
  for (const char* server : {"Fax A(10.0.0.1)", "Fax B(127.0.0.1)"}) {
    auto* entry = new TMenuItem(owner.get());
    entry->SetCaption(server);
    entry->OnClick = TNotifyEvent(window, &TfrmVRPreview::FaxMenuItemClick);
    window->PopupMenuSendFax->Items()->Add(entry);
  }
  ClickControl(*window->btnEmail);
  ClickControl(*window->btnFax);
  window->PopupMenuSendFax->Items()->Items(1)->Click();
  using Sent = std::tuple<int, int, std::string>;
  EXPECT_EQ(owner->sent,
            (std::vector<Sent>{{1, 2, ""}, {2, 1, "Fax A(10.0.0.1)"}, {2, 1, "Fax B(127.0.0.1)"}}));

  // Print: print mode 1 first, then the printer set-up; cancelling it prints nothing.
  HeadlessInteraction().Answer(mrCancel);
  ClickControl(*window->btnPrint);
  EXPECT_EQ(owner->printMode, 1);
  ASSERT_EQ(HeadlessInteraction().Journal().size(), 1u);
  EXPECT_EQ(HeadlessInteraction().Journal()[0].Request.Kind, "PrinterSetup");
  EXPECT_EQ(window->Report->QRPrinter()->PageCount(), 2) << "not rendered again";
}

// The open question names the base name; Yes opens each file written, in voucher order,
// with the shell's verb; a pack of the suite's texts supplies the question.
TEST_F(PreviewSuite, ExportAsksToOpenTheFilesAndReportsAFolderItCannotMake) {
  Pack("CHS", "TdmSingle", R"(<TdmSingle><sOpenDoc Msg="已转出 %s，打开吗？"/></TdmSingle>)");
  SetClockForTesting(EncodeDate(2004, 3, 7) + EncodeTime(14, 3, 9, 0));
  OpenFake(2, qrHalfPage, 4);
  HeadlessInteraction().Answer(mrYes);
  window->pmGIFClick(nullptr);
  const std::string base = UserFolder() + "QCPR31_20040307140309";
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"mtConfirmation 已转出 " + U(base) + "，打开吗？"}));
  std::vector<std::string> opened;
  for (const TShellRequest& r : ShellJournal()) opened.push_back(r.verb + " " + r.file);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"OPEN " + base + "001.gif", "OPEN " + base + "002.gif"}));

  // A user folder whose parent is missing is not made; the owner is asked for nothing.
  HeadlessInteraction().Reset();
  owner->saved.clear();
  owner->userId = "QA\\DS";
  window->pmPDFClick(nullptr);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"mtError 创建目录失败：" + U(ClientPath()) +
                                                  "C_DATA/QA/DS"}));
  EXPECT_TRUE(owner->saved.empty());
  EXPECT_FALSE(std::filesystem::exists(ClientPath() + "C_DATA/QA"));
}

// Adapts a format form to the window until the format form's delivery does so itself.
class TFormatOwner : public TComponent, public IVRPreviewOwner {
 public:
  TFormatOwner(TComponent* owner, TfrmVRBaseFmt& form) : TComponent(owner), form_(form) {}
  void SetPrintMode(int mode) override { form_.PrintMode = mode; }
  std::string PreviewUserId() const override { return form_.UserId; }
  std::string PreviewProgramCode() const override { return form_.ProgramCode; }
  int PreviewRenderedPages() const override { return form_.RenderedPages; }
  bool SavePageAsPicture(std::string&, int, int) override { return false; }
  bool SendVoucher(int, int, const std::string&) override { return false; }
  TCodeConverter& PreviewConverter() override { return *form_.NvConverter; }

 private:
  TfrmVRBaseFmt& form_;
};

// Three line-clearance vouchers previewed (two sheets, half-page style), looked at, and
// printed from the window on the file printer: each print count rises once.
TEST_F(PreviewSuite, ShowsAndPrintsRenderedLineClearanceVouchers) {
  auto* form = NewFormat();
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(" AND (TD001='QC01')")), 1);
  std::vector<std::string> numbers;
  for (form->ClientDataSet1->First(); !form->ClientDataSet1->Eof() && numbers.size() < 3;
       form->ClientDataSet1->Next())
    numbers.push_back(form->ClientDataSet1->FieldByName("TD002").AsString());
  ASSERT_EQ(numbers.size(), 3u);
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(" AND (TD001='QC01' AND TD002 IN ('" +
                                                        numbers[0] + "','" + numbers[1] + "','" +
                                                        numbers[2] + "'))")),
            1);
  form->SetHeaderText(0, SysText("工单清场记录单"));
  std::vector<int> before;
  for (const std::string& n : numbers) before.push_back(StrToIntDef(PrintCount("QC01", n), -9));
  form->PrintMode = 0;
  form->QuickRep1->Prepare();
  ASSERT_EQ(form->RenderedPages, 3);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    EXPECT_EQ(StrToIntDef(PrintCount("QC01", numbers[i]), -1), before[i]) << "previewing";

  auto* adapter = new TFormatOwner(form, *form);
  Open(*adapter, *form->QuickRep1);
  window->ShowPaperInfo();  // the format form's own window finds its report when created
  EXPECT_EQ(window->StatusBar->Panels()->Items(0)->Text(), "1 / 2");
  ChooseItem(*window->cboZoom, "75");
  const std::string png = QC_BINARY_DIR "/tests/preview/preview_window.png";
  SaveFormPicture(*window, png);
  EXPECT_TRUE(std::filesystem::exists(png));
  // The sheet stands in the preview control: white paper below the tool bar.
  TRawImage picture = FormPictureImage(*window, {.WindowFrame = false});
  TPoint middle = window->QRPreview->FormOrigin();
  middle.X += window->QRPreview->Width() / 2;
  middle.Y += 60;
  EXPECT_EQ(picture.Argb[middle.Y * picture.Width + middle.X] & 0xFFFFFF, 0xFFFFFFu);

  const std::string spool = ClientPath() + "spool";
  SetFilePrinterFolder(spool);
  const int filePrinter = static_cast<int>(PrinterList().size()) - 1;
  TDialogAnswer chosen{mrOk, {{"PrinterIndex", Variant(filePrinter)}}};
  HeadlessInteraction().Expect("PrinterSetup", chosen);
  ClickControl(*window->btnNextPage);
  ClickControl(*window->btnPrint);
  EXPECT_EQ(form->PrintMode, 1);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    EXPECT_EQ(StrToIntDef(PrintCount("QC01", numbers[i]), -1), before[i] + 1) << numbers[i];
  EXPECT_EQ(window->QRPreview->PageCount(), 2);
  EXPECT_EQ(window->QRPreview->PageNumber(), 2) << "the sheet looked at stays";
  int printed = 0;
  for (const auto& file : std::filesystem::directory_iterator(spool))
    printed += file.path().extension() == ".pdf";
  EXPECT_EQ(printed, 1);
  SetFilePrinterFolder("");
}

}  // namespace
}  // namespace nv::testing
