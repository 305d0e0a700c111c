#include "platform/graphics/PdfDocument.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "PageTestUtil.h"
#include "platform/core/CodePage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Printers.h"
#include "suite/demo/VoucherBackground.h"

namespace nv {
namespace {

namespace fs = std::filesystem;
using test::FileBytes;
using test::LayoutBox;
using test::Output;
using test::SongFont;

TPageFont MingFont(double size) {
  TPageFont font;
  font.Name = Utf8ToAnsi("新細明體", 950);
  font.Size = size;
  font.Charset = CHINESEBIG5_CHARSET;
  return font;
}

TPageFont Bold(TPageFont font) {
  font.Style = FontStyleBit(fsBold);
  return font;
}

// A bar code as the engine hands one over: black and white bars of one pixel row.
std::shared_ptr<const TPageImage> BarCode(int seed) {
  const int width = 95, height = 1;
  std::vector<std::uint32_t> pixels(width * height);
  for (int x = 0; x < width; ++x) pixels[x] = ((x * 7 + seed) % 5 < 2) ? 0 : 0xFFFFFF;
  return TPageImage::FromPixels(width, height, std::move(pixels), "bars");
}

const std::shared_ptr<const TPageImage>& Background() {
  static auto background = TPageImage::FromMetafile(
      TMetafile::FromBytes(demo::LineClearanceBackground(demo::TCaptionScript::Traditional)),
      "QCPR31.emf");
  return background;
}

// A voucher page: GB and Big5 texts (bold ones emboldened, as the Ming faces have no bold
// cut), a Latin text in a CFF face, rulings of several pens, a filled box, a circle, a bar
// code and the background.
TPage Voucher(int number) {
  TPage page(MmToTwips(215.9), MmToTwips(139.7));
  page.AddPicture(
      LayoutBox(38, 38, demo::kLineClearanceBackgroundWidth, demo::kLineClearanceBackgroundHeight),
      Background());
  page.AddText(LayoutBox(110, 4, 596, 24), Bold(SongFont(16)), SysText("江南制药股份有限公司"),
               TPageAlignment::Center);
  page.AddText(LayoutBox(100, 20, 200, 15), MingFont(9),
               Utf8ToAnsi("清場單號: 2026000120", 950) + std::to_string(number));
  page.AddText(LayoutBox(400, 20, 200, 15), Bold(MingFont(12)), Utf8ToAnsi("審核狀態", 950),
               TPageAlignment::Right);
  page.AddText(LayoutBox(100, 380, 60, 15), SongFont(9), SysText("备注：本记录一式两份，剪切"),
               TPageAlignment::Left, true);
  TPageFont nimbus{"Nimbus Sans", 10};  // a face with CFF outlines
  page.AddText(LayoutBox(100, 470, 200, 15), nimbus, "Lot AV-" + std::to_string(number));
  page.AddLine(LayoutBox(42, 375, 0, 0).Left, LayoutBox(42, 375, 0, 0).Top,
               LayoutBox(750, 375, 0, 0).Left, LayoutBox(750, 375, 0, 0).Top, {0, 15, psSolid});
  page.AddLine(LayoutBox(42, 400, 0, 0).Left, LayoutBox(42, 400, 0, 0).Top,
               LayoutBox(750, 400, 0, 0).Left, LayoutBox(750, 400, 0, 0).Top,
               {0x0000FF, 0, psDash});
  page.AddLine(LayoutBox(42, 410, 0, 0).Left, LayoutBox(42, 410, 0, 0).Top,
               LayoutBox(750, 410, 0, 0).Left, LayoutBox(750, 410, 0, 0).Top, {0, 30, psDashDot});
  page.AddRectangle(LayoutBox(600, 420, 120, 40), {0x00AA00, 0, psSolid}, {0xE0E0FF, bsSolid});
  page.AddEllipse(LayoutBox(520, 420, 40, 40), {0, 15, psSolid}, {});
  page.AddPicture(LayoutBox(100, 420, 190, 40), BarCode(number));
  return page;
}

class PdfDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nv_pdf_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<TPage>& pages,
                    TPdfEngine engine = TPdfEngine::Own) {
    std::string path = (dir_ / (name + ".pdf")).string();
    TPdfPageWriter writer(path, "清场记录单", engine);
    for (const TPage& page : pages) writer.AddPage(page);
    EXPECT_EQ(writer.Engine(), engine);
    writer.Close();
    return path;
  }
  // The page as a grey picture at 100 dpi.
  std::string Picture(const std::string& pdf, const std::string& name) {
    std::string base = (dir_ / name).string();
    Output("pdftoppm -r 100 -gray -singlefile '" + pdf + "' '" + base + "'");
    return FileBytes(base + ".pgm");
  }
  fs::path dir_;
};

// Against Cairo's PDF of the same page: the same text comes out, the page looks the same.
TEST_F(PdfDocumentTest, MatchesTheCairoReference) {
  std::vector<TPage> pages{Voucher(1)};
  std::string own = Write("own", pages), cairo = Write("cairo", pages, TPdfEngine::Cairo);

  std::string text = Output("pdftotext -layout '" + own + "' -");
  EXPECT_EQ(text, Output("pdftotext -layout '" + cairo + "' -"));
  for (const char* expected :
       {"江南制药股份有限公司", "清場單號: 20260001201", "審核狀態", "清場單號:", "備註"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  }

  std::string a = Picture(own, "own"), b = Picture(cairo, "cairo");
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 100000u);
  std::size_t far = 0, near = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
    far += d > 96;
    near += d > 16;
  }
  // Only the edges of emboldened glyphs differ: Cairo thickens their outlines, we stroke them
  // as wide.
  EXPECT_LT(far, a.size() / 400) << far << " of " << a.size() << " pixels differ much";
  EXPECT_LT(near, a.size() / 100) << near << " of " << a.size() << " pixels differ";
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Fonts and the background are written once per document: a page adds only its own objects
// (the page, its contents and its bar code).
TEST_F(PdfDocumentTest, FontsAndTheBackgroundAreWrittenOncePerDocument) {
  auto objectsFor = [&](int count) {
    std::vector<TPage> pages;
    for (int i = 0; i < count; ++i) pages.push_back(Voucher(i));
    std::string pdf = FileBytes(Write("pages" + std::to_string(count), pages));
    EXPECT_EQ(Count(pdf, "/Subtype /Form"), 1);
    EXPECT_EQ(Count(pdf, "/FontFile2") + Count(pdf, "/FontFile3"), Count(pdf, "/Subtype /Type0"));
    return Count(pdf, " 0 obj\n");
  };
  int one = objectsFor(1), two = objectsFor(2), five = objectsFor(5);
  EXPECT_EQ(two - one, 3);
  EXPECT_EQ(five - two, 3 * 3);

  // One font a face, bold or not: AR PL UMing CN and TW (two faces of one collection file),
  // the bold texts' WenQuanYi Zen Hei and Nimbus Sans.
  std::string fivePages = (dir_ / "pages5.pdf").string();
  std::string fonts = Output("pdffonts '" + fivePages + "'");
  EXPECT_EQ(Count(FileBytes(fivePages), "/Subtype /Type0"), 4) << fonts;
  for (const char* face : {"+UMingCN", "+UMingTW", "+WenQuanYiZenHei", "+NimbusSans-Regular"}) {
    EXPECT_EQ(Count(fonts, face), 1) << fonts;
  }
  EXPECT_NE(Output("pdfinfo '" + fivePages + "'").find("Pages:           5"), std::string::npos);
  EXPECT_NE(
      Output("qpdf --check '" + fivePages + "' 2>&1").find("No syntax or stream encoding errors"),
      std::string::npos);
}

// A page our writer would not draw as the screen does goes to Cairo, decided on the first
// page for the whole document.
TEST_F(PdfDocumentTest, APageWithACharacterWithoutAGlyphIsDrawnByCairo) {
  TPage missing = Voucher(1);
  missing.AddText(LayoutBox(100, 440, 200, 15), SongFont(9), SysText("缺字") + "\xF8\xA1");
  EXPECT_FALSE(TPdfDocument::CanWrite(missing));
  EXPECT_TRUE(TPdfDocument::CanWrite(Voucher(1)));
  std::string path = (dir_ / "missing.pdf").string();
  TPdfPageWriter writer(path, "missing");
  writer.AddPage(missing);
  writer.AddPage(Voucher(2));
  EXPECT_EQ(writer.Engine(), TPdfEngine::Cairo);
  writer.Close();
  EXPECT_NE(Output("pdfinfo '" + path + "'").find("Pages:           2"), std::string::npos);
}

TEST_F(PdfDocumentTest, AFileThatCannotBeWrittenIsReported) {
  std::string path = (dir_ / "no such folder" / "x.pdf").string();
  try {
    TPdfDocument document(path, "x");
    ADD_FAILURE() << "opened " << path;
  } catch (const EPrinterError& e) {
    EXPECT_EQ(std::string(e.what()),
              "PDF: cannot write \"" + path + "\": No such file or directory");
  }
}

}  // namespace
}  // namespace nv
