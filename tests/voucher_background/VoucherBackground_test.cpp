// The line-clearance voucher's background: drawn, every caption stands whole left of its
// field; the standard layout's form text carries exactly what is drawn; the demo installation
// writes both pictures where a Chinese interface looks for them.
#include "suite/demo/VoucherBackground.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/graphics/Metafile.h"
#include "platform/graphics/PageRaster.h"
#include "platform/report/QuickRpt.h"
#include "platform/rtti/FormText.h"

namespace nv::demo {
namespace {

const TCaptionScript kScripts[] = {TCaptionScript::Simplified, TCaptionScript::Traditional};

// Any script other than Simplified is named "traditional", so failure messages use one of these
// two words.
std::string ScriptName(TCaptionScript script) {
  return script == TCaptionScript::Simplified ? "simplified" : "traditional";
}

// Reads the whole file as raw bytes; a missing file gives an empty string, which then shows up as
// a mismatch in the caller's comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Builds a page the size of the background, converted from layout pixels to twips, and stretches
// the metafile over all of it, so page coordinates map back to layout pixels when rendered.
TPage PictureOnly(const std::string& emf) {
  TPage page(kLineClearanceBackgroundWidth * kTwipsPerLayoutPixel,
             kLineClearanceBackgroundHeight * kTwipsPerLayoutPixel);
  page.AddPicture({0, 0, page.Width(), page.Height()},
                  TPageImage::FromMetafile(TMetafile::FromBytes(emf), "background"));
  return page;
}

// Text ink, not the grey rulings.
bool Ink(const TRasterImage& image, int x, int y) {
  // A pixel counts as ink only when each of its three low bytes is below 0x90. For example,
  // 0x808080 is ink, while 0xA0A0A0 is not, because each channel is too light.
  std::uint32_t p = image.Pixel(x, y);
  return (p & 0xFF) < 0x90 && ((p >> 8) & 0xFF) < 0x90 && ((p >> 16) & 0xFF) < 0x90;
}

// Where a caption may draw: from the frame line or the field before it on its line up to
// the start of its own field (the window reaches a character into the field, which must
// stay blank) or the next frame line.
struct TWindow {
  // Defaults cover the whole width with no frame line; WindowOf narrows them.
  int Left = 0;
  int Right = kLineClearanceBackgroundWidth;
  int FrameLine = -1;
};

// Two captions share a line when their tops differ by less than one caption height.
bool OnOneLine(const TBackgroundCaption& a, const TBackgroundCaption& b) {
  return std::abs(a.Top - b.Top) < kCaptionPixels;
}

// Only vertical, non-ruling lines whose span covers the caption's top matter. Those left of the
// field push FrameLine right, and those at or past it pull Right in. For example, with FieldLeft
// 200, a frame line at x 10, and another caption on the same line whose field starts at 120, the
// window runs from 120 to 200 plus one caption height.
TWindow WindowOf(const TBackgroundCaption& c) {
  TWindow w;
  w.Right = c.FieldLeft + kCaptionPixels;
  for (const TBackgroundLine& l : LineClearanceLines()) {
    if (l.Ruling || l.X1 != l.X2 || c.Top < std::min(l.Y1, l.Y2) || c.Top > std::max(l.Y1, l.Y2))
      continue;
    if (l.X1 < c.FieldLeft) w.FrameLine = std::max(w.FrameLine, l.X1);
    if (l.X1 >= c.FieldLeft) w.Right = std::min(w.Right, l.X1);
  }
  w.Left = w.FrameLine + 1;
  for (const TBackgroundCaption& other : LineClearanceCaptions()) {
    if (OnOneLine(c, other) && other.FieldLeft < c.FieldLeft)
      w.Left = std::max(w.Left, other.FieldLeft);
  }
  return w;
}

// Each script is checked for missing glyphs before rendering, so an unrenderable caption is
// reported apart from any layout failure.
TEST(VoucherBackground, EveryCaptionIsDrawnWholeLeftOfItsFieldAndClearOfTheFrame) {
  TPageRasterizer rasterizer;
  for (TCaptionScript script : kScripts) {
    TPage page = PictureOnly(LineClearanceBackground(script));
    EXPECT_TRUE(FindMissingGlyphs(page).empty()) << ScriptName(script);
    TRasterImage image = RenderPage(rasterizer, page, 96);
    for (const TBackgroundCaption& c : LineClearanceCaptions()) {
      TWindow w = WindowOf(c);
      // first starts at w.Right and last at -1, so last stays negative only when no ink pixel
      // falls in the window.
      int first = w.Right, last = -1;
      // The row range includes c.Top + kCaptionPixels, one row past a caption's height.
      for (int y = c.Top; y <= c.Top + kCaptionPixels; ++y) {
        for (int x = w.Left; x < w.Right; ++x) {
          if (!Ink(image, x, y)) continue;
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
      std::string where = ScriptName(script) + " " + c.Text(script);
      ASSERT_GE(last, 0) << where << ": nothing drawn";
      // The window reaches a caption height into the field, so ink found there means the text
      // overran the field's start.
      EXPECT_LT(last, c.FieldLeft) << where << ": reaches into its field";
      // The check is made against the frame line even when the window was narrowed by an earlier
      // field, so it only catches text touching the frame.
      EXPECT_GT(first, w.FrameLine + 1) << where << ": touches the frame";
    }
  }
}

// Returns the first Background.Data property's text, or an empty string when the object has none.
std::string BackgroundData(const TFormObject& object) {
  for (const TFormProperty& p : object.Properties) {
    if (p.Name == "Background.Data") return p.Value.Text;
  }
  return {};
}

TEST(VoucherBackground, TheStandardLayoutCarriesTheSimplifiedPicture) {
  const std::string simplified = LineClearanceBackground(TCaptionScript::Simplified);
  const std::string form = ReadFile(QC_SOURCE_DIR "/src/voucher/format/QCPR31FmtF.form");
  std::string data;
  // If several children are named QuickRep1, the last one found wins.
  for (const TFormObject& child : ParseFormText(form, "QCPR31FmtF.form").Children)
    if (child.Name == "QuickRep1") data = BackgroundData(child);
  ASSERT_EQ(data, simplified)
      << "the background changed: build voucher_background and paste the output of\n"
         "  voucher_background formtext\n"
         "over QuickRep1's Background.Data in src/voucher/format/QCPR31FmtF.form";

  // The fragment the generator prints reads back as these bytes at the head band's size.
  RegisterReportClasses();
  TQuickRep report(nullptr);
  ReadComponentText(report,
                    "object QuickRep1: TQuickRep\n" + LineClearanceBackgroundFormText() + "end\n");
  EXPECT_EQ(report.Background()->Bytes(), simplified);
  EXPECT_EQ(report.Background()->Error(), "");
  EXPECT_EQ(report.Background()->WidthTwips(),
            kLineClearanceBackgroundWidth * kTwipsPerLayoutPixel);
  EXPECT_EQ(report.Background()->HeightTwips(),
            kLineClearanceBackgroundHeight * kTwipsPerLayoutPixel);
}

TEST(VoucherBackground, TheDemoInstallationWritesBothPicturesIntoCData) {
  // The process id keeps concurrent runs apart, and removing the folder first clears leftovers
  // from an earlier run.
  std::string folder = ::testing::TempDir() + "demo_backgrounds_" + std::to_string(::getpid());
  std::filesystem::remove_all(folder);
  std::string command = QC_BINARY_DIR "/suite/appserver/tallyd demo " + folder + " >/dev/null";
  // A nonzero exit status stops the test before any file is inspected.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  struct TCase {
    TCaptionScript script;
    const char* file;
    const char* form;      // a caption of the form field
    const char* pageWord;  // the page caption
  };
  for (const TCase& c :
       {TCase{TCaptionScript::Simplified, "CHS_QCPR31H.emf", "清场单别:", "页次:"},
        TCase{TCaptionScript::Traditional, "CHT_QCPR31H.emf", "清場單別:", "頁次:"}}) {
    std::string path = folder + "/client/C_DATA/" + c.file;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    auto metafile = TMetafile::LoadFromFile(path);
    std::vector<std::string> texts;
    for (const TMetafile::TText& t : metafile->Texts()) texts.push_back(t.Utf8);
    std::vector<std::string> expected;
    for (const TBackgroundCaption& caption : LineClearanceCaptions())
      expected.push_back(caption.Text(c.script));
    // The metafile's texts must match the caption list in order, not only as a set.
    EXPECT_EQ(texts, expected) << c.file;
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.form), texts.end()) << c.file;
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.pageWord), texts.end()) << c.file;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "/"), texts.end()) << c.file;
  }
  // The folder is removed only when every ASSERT passed; an ASSERT failure returns early and
  // leaves it behind.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nv::demo
