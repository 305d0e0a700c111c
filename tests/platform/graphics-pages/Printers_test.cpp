/*
 * Exercises printing of laid-out pages through two printers: the built-in file printer, which
 * writes a PDF into a folder set for each test, and a CUPS queue reached through the spooler.
 * Pages come from a helper that builds an A5-landscape voucher. Each test picks a printer by its
 * position in PrinterList, passes page pointers and a TPrintJob to PrintPages, then checks the
 * TPrintResult. The written PDF is inspected with command-line PDF tools (pdfinfo, pdftotext,
 * pdffonts, pdftoppm). The fixture points the file printer at a fresh folder before each test and
 * clears that setting afterwards, so SetFilePrinterFolder runs before any PrintPages call.
 */
#include "platform/graphics/Printers.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "PageTestUtil.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PageFonts.h"

namespace nv {
namespace {

namespace fs = std::filesystem;
using test::FileBytes;
using test::LayoutBox;
using test::Output;
using test::SongFont;

// Builds a 210 x 148 mm page with a centred title, a voucher-number line ending in number followed
// by extra, and a rule; extra lets a test append raw bytes to that line.
TPage VoucherPage(int number, std::string extra = "") {
  TPage page(MmToTwips(210), MmToTwips(148));
  page.AddText(LayoutBox(300, 20, 200, 24), SongFont(16), SysText("清场记录单"),
               TPageAlignment::Center);
  page.AddText(LayoutBox(62, 67, 200, 15), SongFont(9),
               SysText("清场单号: 2026000120") + std::to_string(number) + extra);
  page.AddLine(0, 1200, 10000, 1200, {});
  return page;
}

// Returns the position of the first printer flagged as the file printer, or -1 when none is
// listed; tests pass the result straight to PrintPages.
int FilePrinterIndex() {
  std::vector<TPrinterInfo> printers = PrinterList();
  for (std::size_t i = 0; i < printers.size(); ++i) {
    if (printers[i].IsFilePrinter) return static_cast<int>(i);
  }
  return -1;
}

class FilePrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test name, so separate runs and separate tests
    // do not share files; remove_all makes the folder start absent, which the missing-glyph test
    // relies on when it checks that a cancelled job created nothing.
    folder_ = fs::temp_directory_path() /
              ("nv_file_printer_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    SetFilePrinterFolder(folder_.string());
  }
  void TearDown() override {
    // Clears the folder setting, then deletes whatever the test wrote.
    SetFilePrinterFolder("");
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(FilePrinter, ListsLastAndWritesSearchableTextWithEmbeddedFonts) {
  std::vector<TPrinterInfo> printers = PrinterList();
  ASSERT_FALSE(printers.empty());
  // The file printer is expected last in the list, and some default index must be found once the
  // list is non-empty.
  EXPECT_EQ(printers.back().Name, kFilePrinterName);
  EXPECT_GE(DefaultPrinterIndex(printers), 0);

  TPage first = VoucherPage(1), second = VoucherPage(2);
  TPrintJob job;
  job.Title = SysText("清场记录单");
  TPrintResult result = PrintPages(FilePrinterIndex(), {&first, &second}, job);
  EXPECT_EQ(result.Printer, kFilePrinterName);
  // Output files are named after the job title plus a counter: the first job gives "-1.pdf", and a
  // repeat of the same title, checked at the end, gives "-2.pdf".
  EXPECT_EQ(result.File, (folder_ / "清场记录单-1.pdf").string());
  ASSERT_TRUE(fs::exists(result.File));
  std::string info = Output("pdfinfo '" + result.File + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // 148 mm is 8390.55 twips; the expected height matches rounding that to 8391 twips, and 8391 /
  // 20 = 419.55 pt, just as 210 mm is 11905.5 twips, and 11906 / 20 = 595.3 pt.
  EXPECT_NE(info.find("Page size:       595.3 x 419.55 pts"), std::string::npos) << info;
  std::string text = Output("pdftotext -layout '" + result.File + "' -");
  EXPECT_NE(text.find("清场记录单"), std::string::npos) << text;
  EXPECT_NE(text.find("清场单号: 20260001202"), std::string::npos) << text;
  // every font embedded, as a subset, with a map back to the characters
  std::string fonts = Output("pdffonts '" + result.File + "'");
  // A subset font's name carries a tag ending in '+'; any " no " in pdffonts' yes/no columns would
  // mean one of those properties is missing.
  EXPECT_NE(fonts.find("+UMingCN"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find(" no "), std::string::npos) << fonts;

  // a second job of the same title gets a file of its own
  EXPECT_EQ(PrintPages(FilePrinterIndex(), {&first}, job).File,
            (folder_ / "清场记录单-2.pdf").string());
}

// A background is written once per document, however many pages show it; its caption stays
// text a reader finds on every page.
TEST_F(FilePrinter, ABackgroundIsWrittenOncePerDocument) {
  // A 200 x 40 metafile with a caption and three horizontal rules, at y = 10, 20 and 30, serves as
  // the shared background picture.
  TEmfWriter emf(200, 40);
  emf.SelectObject(emf.CreateFont({-12, 400, false, false, false, GB2312_CHARSET, "宋体"}));
  emf.SetBkMode(TRANSPARENT);
  emf.TextOutW(2, 2, "审核状态:");
  for (int y = 10; y < 40; y += 10) {
    emf.MoveTo(0, y);
    emf.LineTo(199, y);
  }
  auto background = TPageImage::FromMetafile(TMetafile::FromBytes(emf.Bytes()), "bg");
  // Prints the given number of voucher pages, each showing the same background image twice, under
  // a title unique to the page count so the two calls below write separate files; returns the path
  // and the file's bytes.
  auto bytesFor = [&](int pages) {
    std::vector<TPage> sheets;
    for (int i = 0; i < pages; ++i) {
      sheets.push_back(VoucherPage(i));
      sheets.back().AddPicture(LayoutBox(10, 100, 200, 40), background);
      sheets.back().AddPicture(LayoutBox(10, 300, 200, 40), background);
    }
    std::vector<const TPage*> list;
    for (const TPage& p : sheets) list.push_back(&p);
    TPrintJob job;
    job.Title = "pages" + std::to_string(pages);
    std::string file = PrintPages(FilePrinterIndex(), list, job).File;
    return std::pair{file, FileBytes(file)};
  };
  // Counts "/Subtype /Form" in the raw PDF, that is, the form objects written into the file.
  auto forms = [](const std::string& pdf) {
    int n = 0;
    for (std::size_t at = 0; (at = pdf.find("/Subtype /Form", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  auto [oneFile, one] = bytesFor(1);
  auto [manyFile, many] = bytesFor(6);
  EXPECT_GT(forms(one), 0);
  // One page shows the picture twice and six pages show it twelve times, yet the form count must
  // not grow with the page count.
  EXPECT_EQ(forms(many), forms(one));
  std::string text = Output("pdftotext '" + manyFile + "' -");
  std::size_t captions = 0;
  for (std::size_t at = 0; (at = text.find("审核状态", at)) != std::string::npos; ++at) ++captions;
  // Six pages with two copies each give 12 captions, each one still extractable as text.
  EXPECT_EQ(captions, 12u) << text;
}

TEST_F(FilePrinter, APageWithAMissingGlyphIsNotPrintedSilently) {
  // The second page's number line gets two raw bytes appended; the expected message below is what
  // the printer must report for them on page 2, naming the font the text asked for.
  TPage good = VoucherPage(1), bad = VoucherPage(2, "\xF8\xA1");
  TPrintJob job;
  job.Title = "missing";
  const std::string message =
      "page 2: text \"清场单号: 20260001202\uE234\" (font 宋体): no installed font draws U+E234";
  try {
    PrintPages(FilePrinterIndex(), {&good, &bad}, job);
    ADD_FAILURE() << "printed without a word";
  } catch (const EMissingGlyph& e) {
    EXPECT_EQ(std::string(e.what()), "printer \"PDF file\": " + message);
  }
  std::vector<std::string> seen;
  // The handler receives the collected messages and its return value decides: false cancels the
  // job, true prints anyway.
  job.OnMissingGlyphs = [&](const std::vector<std::string>& messages) {
    seen = messages;
    return false;
  };
  TPrintResult cancelled = PrintPages(FilePrinterIndex(), {&good, &bad}, job);
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_EQ(seen, std::vector<std::string>{message});
  // The fixture removed the folder in SetUp, so its absence shows the cancelled job wrote nothing.
  EXPECT_FALSE(fs::exists(folder_));
  job.OnMissingGlyphs = [](const std::vector<std::string>&) { return true; };
  EXPECT_TRUE(fs::exists(PrintPages(FilePrinterIndex(), {&good, &bad}, job).File));
}

TEST_F(FilePrinter, AnIndexOutsideTheListIsRefused) {
  TPage page = VoucherPage(1);
  int count = static_cast<int>(PrinterList().size());
  try {
    // count is one past the last valid index, the smallest value that must be refused.
    PrintPages(count, {&page}, {});
    ADD_FAILURE();
  } catch (const EPrinterError& e) {
    EXPECT_EQ(std::string(e.what()), "printer index " + std::to_string(count) +
                                         " is out of range (" + std::to_string(count) +
                                         " printers)");
  }
}

// Through the real spooler: the cups-pdf queue that scripts/services.d/cups sets up.
TEST(CupsPrinter, PrintsThroughTheSpoolerIntoAPdf) {
  const std::string queue = "NV-PDF";
  // Index of the queue named queue, or -1 when it is not listed.
  auto find = [&] {
    std::vector<TPrinterInfo> printers = PrinterList();
    for (std::size_t i = 0; i < printers.size(); ++i) {
      if (printers[i].Name == queue) return static_cast<int>(i);
    }
    return -1;
  };
  int index = find();
  if (index < 0) {
    // Runs the setup script once when the queue is absent, then looks again.
    std::system((std::string(QC_SOURCE_DIR) + "/scripts/services.d/cups").c_str());
    index = find();
  }
  if (index < 0) {
    // In CI a missing queue is a failure; elsewhere the test is skipped.
    if (std::getenv("CI")) FAIL() << "CUPS queue " << queue << " is missing in CI";
    GTEST_SKIP() << "CUPS queue " << queue << " is missing: cupsd could not start here "
                 << "(scripts/services.d/cups sets it up)";
  }
  TPage page = VoucherPage(7);
  TPrintJob job;
  job.Title = "nv-cups-test";
  TPrintResult result = PrintPages(index, {&page}, job);
  ASSERT_GT(result.CupsJob, 0);
  const passwd* user = getpwuid(geteuid());
  // The output folder is named after the effective user, or ANONYMOUS when getpwuid finds no
  // entry.
  fs::path out = fs::path("/var/spool/cups-pdf") / (user ? user->pw_name : "ANONYMOUS");
  std::string suffix = "job_" + std::to_string(result.CupsJob) + ".pdf";
  fs::path found;
  // Polls up to 300 times at 100 ms, about 30 s, for a file whose name ends in "job_<id>.pdf"; a
  // folder that does not exist yet only sets ec, so the loop keeps waiting.
  for (int i = 0; i < 300 && found.empty(); ++i) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out, ec)) {
      std::string name = entry.path().filename().string();
      if (name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        found = entry.path();
      }
    }
    if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(found.empty()) << "no " << suffix << " in " << out;
  // The file appears before the backend has finished writing it.
  std::string info;
  // Sleeps first, then retries pdfinfo until it reports a page count, again for up to about 30 s.
  for (int i = 0; i < 300 && info.find("Pages:") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    info = Output("pdfinfo '" + found.string() + "' 2>/dev/null");
  }
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  // The spooler's PostScript step turns text into outlines, so look at the page instead.
  std::string picture = (fs::temp_directory_path() / "nv_cups_job").string();
  // Renders the page at 72 dpi in grey into a binary PGM: the text "P5", width, height and maximum
  // value, then one byte per pixel.
  Output("pdftoppm -r 72 -gray -singlefile '" + found.string() + "' " + picture);
  std::ifstream in(picture + ".pgm", std::ios::binary);
  std::string magic;
  int width = 0, height = 0, depth = 0;
  in >> magic >> width >> height >> depth;
  // Skips the single whitespace byte that ends the header, so the first pixel byte is not lost.
  in.get();
  std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(magic, "P5");
  int dark = 0;
  // Any byte under 160 counts as dark; more than 20 dark pixels rule out a blank page.
  for (char p : pixels) dark += static_cast<unsigned char>(p) < 160;
  EXPECT_GT(dark, 20) << "the printed page came out blank";
  fs::remove(picture + ".pgm");
  fs::remove(found);
}

}  // namespace
}  // namespace nv
