// The module stands apart from the suite: its sources include only their own units and the
// outside contracts under include/ (the suite's libraries are reached by loading them).
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(Layering, ModuleSourcesIncludeNothingFromTheSuite) {
  const fs::path root = QC_SOURCE_DIR;
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  std::vector<std::string> strays;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      const std::string name = m[1];
      const bool found = fs::exists(root / "src" / name) || fs::exists(root / "include" / name) ||
                         fs::exists(entry.path().parent_path() / name);
      if (!found) strays.push_back(fs::relative(entry.path(), root).string() + ": " + name);
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_EQ(strays, std::vector<std::string>{});
}

}  // namespace
