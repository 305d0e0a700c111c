// The printer object and the preview control: pages kept as display lists, status and
// cancelling, sheets arriving at the preview, zoom and page number, drawing a page anywhere.
#include "platform/report/QRPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "ReportTestUtil.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Page.h"
#include "platform/report/QRPreview.h"

namespace nv::test {
namespace {

// Letter pages without margins, one detail row of 500 layout pixels a page.
class PrinterFixture : public ::testing::Test {
 protected:
  // Five records, each printing the detail band once, make the five pages that the tests below
  // expect.
  void SetUp() override {
    RegisterReportClasses();
    form = std::make_unique<TfrmReportTest>(nullptr);
    rep = new TQuickRep(form.get());
    rep->SetName("QuickRep1");
    TQRPage* page = rep->Page();
    // Zero margins make the page image match the paper, which keeps the pixel positions below easy
    // to compute.
    page->LeftMargin = page->RightMargin = page->TopMargin = page->BottomMargin = 0;
    TQRBand* detail = AddBand(*form, "Detail", rbDetail, 600);
    // An opaque silver band marks where the detail band lies in a rendered page, against the white
    // paper.
    detail->SetTransparent(false);
    detail->SetColor(clSilver);
    auto* code = AddPrintable<TQRDBText>(*form, *detail, "txtTD001", 10, 10);
    code->DataField = "TD001";
    data = VoucherLines({"a", "b", "c", "d", "e"});
    rep->SetDataSet(data.get());
  }
  std::unique_ptr<TfrmReportTest> form;
  std::unique_ptr<TClientDataSet> data;
  TQuickRep* rep = nullptr;
};

// Listeners are called during generation and are told page numbers. The recorded sequence starts
// at 0 and ends at 5, six calls for five pages, and the last call still sees mpBusy. Once the
// listener is removed by its id, a second Prepare adds no entries. Asking for a page beyond the
// count throws and names the valid range.
TEST_F(PrinterFixture, StatusPagesAndListenersFollowGeneration) {
  TQRPrinter* printer = rep->QRPrinter();
  EXPECT_EQ(printer->Status(), mpReady);
  std::vector<int> arrived;
  std::vector<TQRPrinterStatus> during;
  int id = printer->AddPageListener([&](int page) {
    arrived.push_back(page);
    during.push_back(printer->Status());
  });
  rep->Prepare();
  EXPECT_EQ(printer->Status(), mpFinished);
  EXPECT_FALSE(printer->Cancelled());
  EXPECT_EQ(printer->PageCount(), 5);
  EXPECT_EQ(arrived, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(during.back(), mpBusy);
  printer->RemovePageListener(id);
  rep->Prepare();
  EXPECT_EQ(arrived.size(), 6u);
  try {
    printer->Page(6);
    FAIL() << "no error";
  } catch (const EQuickReportError& e) {
    EXPECT_STREQ(e.what(), "Page 6 is not rendered; pages 1 to 5 are");
  }
}

TEST_F(PrinterFixture, CancelStopsGenerationAfterThePageBeingMade) {
  // The page counter reaching 2 triggers Cancel on the printer. Generation ends with status
  // mpFinished, the cancelled flag set and three pages.
  rep->OnProgress = [this](int page, bool&) {
    if (page == 2) rep->QRPrinter()->Cancel();
  };
  rep->Prepare();
  EXPECT_TRUE(rep->QRPrinter()->Cancelled());
  EXPECT_EQ(rep->QRPrinter()->Status(), mpFinished);
  EXPECT_EQ(rep->PageCount(), 3);  // the page begun when cancelling stays
}

// Red fill, then page 1 is drawn into the 85 by 110 rectangle, the letter proportion of 8.5 by 11.
// The page is 1056 pixels high, so the band's 600 scale to about 62 and the band ends near y 112:
// y 100 is silver, and y 130 shows white paper. At 200 dpi the image is 8.5 × 200 by 11 × 200
// pixels.
TEST_F(PrinterFixture, APageIsDrawnIntoAnyRectangleOfABitmapAtAnyResolution) {
  rep->Prepare();
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(200, 200);
  bitmap.Canvas().Brush().SetColor(clRed);
  bitmap.Canvas().FillRect(Rect(0, 0, 200, 200));
  rep->QRPrinter()->DrawPage(1, bitmap, Rect(50, 50, 135, 160));
  EXPECT_EQ(bitmap.Pixel(10, 10), clRed);      // outside the rectangle
  EXPECT_EQ(bitmap.Pixel(100, 130), clWhite);  // paper below the silver band
  EXPECT_EQ(bitmap.Pixel(100, 100), clSilver);
  TRasterImage at200 = rep->QRPrinter()->RenderPage(1, 200);
  EXPECT_EQ(at200.Width, 1700);  // 8.5 inches
  EXPECT_EQ(at200.Height, 2200);
}

TEST_F(PrinterFixture, PreviewFollowsArrivingPagesKeepsItsPageInRangeAndFitsItsZoom) {
  TQRPreview preview(nullptr);
  std::vector<int> available;
  preview.OnPageAvailable = [&](TQRPreview*, int page) { available.push_back(page); };
  // The preview is attached inside OnPreview, so the pages made by Preview reach it and raise
  // OnPageAvailable for pages 1 to 5.
  rep->OnPreview = [&](TQuickRep* sender) { preview.SetQRPrinter(sender->QRPrinter()); };
  rep->Preview();
  EXPECT_EQ(available, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(preview.PageNumber(), 1);
  struct Case {
    int asked, shown;
  } pages[] = {{3, 3}, {0, 1}, {-2, 1}, {9, 5}};
  // Page numbers are clamped to the available range: 0 and -2 show page 1, and 9 shows page 5.
  for (auto [asked, shown] : pages) {
    preview.SetPageNumber(asked);
    EXPECT_EQ(preview.PageNumber(), shown) << asked;
  }
  // At zoom 100 the page is 816 by 1056 pixels. Width 408 gives 50. ZoomToFit takes the smaller
  // factor: width allows 100 and height 528/1056 allows 50. At 25 the image is 816/4 by 1056/4,
  // which is 204 by 264.
  preview.ZoomToWidth(408);  // half of 816 pixels
  EXPECT_EQ(preview.Zoom(), 50);
  preview.ZoomToFit(816, 528);  // the height limits: 1056 pixels at 100
  EXPECT_EQ(preview.Zoom(), 50);
  preview.SetZoom(25);
  std::string png = (std::filesystem::temp_directory_path() / "qr_preview_page.png").string();
  preview.SaveCurrentPage(png);
  TRasterImage image = preview.CurrentPageImage();
  EXPECT_EQ(image.Width, 204);
  EXPECT_EQ(image.Height, 264);
  EXPECT_TRUE(std::filesystem::exists(png));
  // Detaching the printer leaves the preview with no page, so PageNumber becomes 0.
  preview.SetQRPrinter(nullptr);
  EXPECT_EQ(preview.PageNumber(), 0);
}

TEST_F(PrinterFixture, TheReportPrintsOnTheFilePrinterWithItsTitleAndPages) {
  // The folder is removed first, so any file found afterwards was written by this print.
  auto folder = std::filesystem::temp_directory_path() / "qr_printer_test";
  std::filesystem::remove_all(folder);
  SetFilePrinterFolder(folder.string());
  rep->ReportTitle = "Vouchers";
  // The last entry of PrinterList is selected. The result must name kFilePrinterName, so that
  // entry is the file printer.
  rep->PrinterSettings()->PrinterIndex = static_cast<int>(PrinterList().size()) - 1;
  TPrintResult result = rep->Print();
  EXPECT_EQ(result.Printer, kFilePrinterName);
  EXPECT_EQ(result.Pages, 5);
  EXPECT_TRUE(std::filesystem::exists(result.File)) << result.File;
  EXPECT_NE(result.File.find("Vouchers"), std::string::npos);
}

// Runs pdftotext on the file through a pipe and returns its standard output with the layout kept.
// If the pipe cannot be opened, the text stays empty.
std::string PdfText(const std::string& file) {
  std::string command = "pdftotext -layout '" + file + "' -";
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, n);
  if (pipe) ::pclose(pipe);
  return text;
}

// Without a preview the sheets go out as they are finished and their drawings are not kept;
// with one they stay to be paged through. The file holds every sheet either way.
TEST_F(PrinterFixture, PrintingWithoutAPreviewKeepsNoDrawingOfThePrintedSheets) {
  auto folder = std::filesystem::temp_directory_path() / "qr_printer_stream_test";
  std::filesystem::remove_all(folder);
  SetFilePrinterFolder(folder.string());
  rep->PrinterSettings()->PrinterIndex = static_cast<int>(PrinterList().size()) - 1;
  for (bool previewed : {false, true}) {
    SCOPED_TRACE(previewed);
    TQRPreview preview(nullptr);
    if (previewed) preview.SetQRPrinter(rep->QRPrinter());
    TPrintResult result = rep->Print();
    EXPECT_EQ(result.Pages, 5);
    EXPECT_EQ(rep->QRPrinter()->PageCount(), 5);
    std::string text = PdfText(result.File);
    // pdftotext ends each page with a form feed, so five form feeds mean five sheets in the file.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 5) << text;
    for (const char* code : {"a", "b", "c", "d", "e"})
      EXPECT_NE(text.find(code), std::string::npos) << code << " in " << text;
    // A page's records are empty exactly when no preview was attached, which shows that the
    // drawings were only kept for the preview.
    for (int page = 1; page <= 5; ++page)
      EXPECT_EQ(rep->QRPrinter()->Page(page).Records().empty(), !previewed) << page;
  }
}

// A generation cancelled while its sheets were being printed leaves no file behind.
TEST_F(PrinterFixture, ACancelledPrintLeavesNoFile) {
  auto folder = std::filesystem::temp_directory_path() / "qr_printer_cancel_test";
  std::filesystem::remove_all(folder);
  SetFilePrinterFolder(folder.string());
  rep->PrinterSettings()->PrinterIndex = static_cast<int>(PrinterList().size()) - 1;
  // Cancelling at page 2 happens while sheets are already on their way to the file printer.
  rep->OnProgress = [&](int page, bool&) {
    if (page == 2) rep->QRPrinter()->Cancel();
  };
  EXPECT_TRUE(rep->Print().Cancelled);
  // Not even the folder exists, so nothing from the cancelled print remains on disk.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace nv::test
