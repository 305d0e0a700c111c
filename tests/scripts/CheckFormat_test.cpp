// The format check CI runs: it fails on a file clang-format would change and names it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// status stays -1 unless the script exits normally; out holds stdout and stderr together.
struct TRun {
  int status = -1;
  std::string out;
};

// Runs the format script on a folder through popen with stderr merged, reads the pipe until it is
// empty, then decodes the exit code.
TRun CheckFormat(const fs::path& folder) {
  const std::string command =
      std::string(QC_SOURCE_DIR) + "/scripts/check-format " + folder.string() + " 2>&1";
  TRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) run.out.append(buffer, n);
  // The pipe is released before the explicit pclose, so the deleter does not close it a second
  // time.
  const int raw = pclose(pipe.release());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(CheckFormat, FailsOnAFileClangFormatWouldChangeAndNamesIt) {
  // The process id keeps the folders of runs going on at once apart.
  const fs::path folder = fs::path(testing::TempDir()) / ("format_" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "Clean.cpp") << "int answer = 42;\n";
  {
    const TRun run = CheckFormat(folder);
    EXPECT_EQ(run.status, 0) << run.out;
  }
  // A badly formatted file must fail the check with exit code 1 and be the only file named.
  std::ofstream(folder / "Sloppy.h") << "int   answer=42 ;\n";
  const TRun run = CheckFormat(folder);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("Sloppy.h"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Clean.cpp"), std::string::npos) << run.out;
  fs::remove_all(folder);
}

}  // namespace
