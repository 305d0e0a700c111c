// The demo design session through the host shell (data/demo/design-session.baton).
#include <filesystem>

#include "tests/module/BatonRun.h"

namespace nv::testing {
namespace {

// The design session of the demo script: a new format with two fields moved and a label
// added prints that way, and designing it again shows the same layout.
TEST(DesignSession, ASavedFormatPrintsAsDesignedAndReloadsTheSame) {
  const std::string folder = ::testing::TempDir() + "baton_designed_" + std::to_string(getpid());
  ::setenv("NV_FILE_PRINTER_DIR", folder.c_str(), 1);
  ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  TRun run = RunBaton("run " QC_SOURCE_DIR "/data/demo/design-session.baton");
  ::unsetenv("NV_FILE_PRINTER_DIR");
  ::unsetenv("CUPS_SERVER");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const char* shown : {"lblCompany.Font.Size = 16\n", "txtTD001.Left = 232\n",
                            "txtTD002.Top = 80\n", "ExLbl0.Caption = 新建标签\n"})
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
  // the undone font change stays undone after the reload
  const std::size_t reloaded = run.out.find("txtTD001.Left");
  EXPECT_EQ(run.out.find("lblCompany.Font.Size = 16", reloaded), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("另存格式档成功"), std::string::npos) << run.out;

  const std::string marker = " on PDF file: ";
  const std::size_t at = run.out.find(marker);
  ASSERT_NE(at, std::string::npos) << run.out;
  const std::string pdf =
      run.out.substr(at + marker.size(), run.out.find('\n', at) - at - marker.size());
  // the printed page as a picture, and the label and the moved number where the layout put
  // them (the standard layout has the number at 74 points, the label did not exist)
  const std::string png = QC_BINARY_DIR "/design_session_page";
  ASSERT_EQ(std::system(
                ("pdftoppm -png -r 72 -f 1 -l 1 -singlefile '" + pdf + "' '" + png + "'").c_str()),
            0);
  const std::string words = CommandOutput("pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
  auto xMinOf = [&](const std::string& word) {
    const std::size_t w = words.find(">" + word + "<");
    if (w == std::string::npos) return -1.0;
    const std::size_t x = words.rfind("xMin=\"", w);
    return std::stod(words.substr(x + 6));
  };
  EXPECT_GT(xMinOf("新建标签"), 300.0) << words;
  EXPECT_GT(xMinOf("20240301001"), 150.0) << words;
}

}  // namespace
}  // namespace nv::testing
