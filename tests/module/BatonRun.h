#pragma once
// Runs the host shell of this build as a person does, on a demo installation made once per
// test process, and collects what it printed and its exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace nv::testing {

struct TRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo installation the option form reaches its server and manager through, made once.
inline const std::string& DemoRegistry() {
  static const std::string registry = [] {
    std::string pattern = ::testing::TempDir() + "qc_baton_XXXXXX";
    std::string root = std::string(::mkdtemp(pattern.data())) + "/";
    std::string make = QC_BINARY_DIR "/suite/appserver/tallyd demo " + root + " >/dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0);
    return root + "registry.reg";
  }();
  return registry;
}

// Runs baton on the module of this build, on the demo installation; or, started in a folder,
// without naming a module or a registry file (baton finds what that folder offers).
inline TRun RunBaton(const std::string& args, const std::string& input = {},
                     const std::string& startedIn = {}) {
  std::string dir = ::testing::TempDir();
  // ctest runs test cases side by side: each process keeps its own files
  std::string tag = std::to_string(getpid());
  std::string errFile = dir + "baton_err_" + tag + ".txt";
  std::string inFile = dir + "baton_in_" + tag + ".txt";
  std::ofstream(inFile) << input;
  std::string command = startedIn.empty()
                            ? "BATON_REGISTRY=" + DemoRegistry() +
                                  " " QC_BINARY_DIR "/suite/shell/baton --module " QC_BINARY_DIR
                                  "/src/module/QCPR31C.so "
                            : "cd '" + startedIn + "' && BATON_REGISTRY=" + dir +
                                  "no_registry.reg " QC_BINARY_DIR "/suite/shell/baton ";
  command += args + " <" + inFile + " 2>" + errFile;
  TRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) run.out.append(buffer, n);
  int raw = pclose(pipe.release());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = ReadFile(errFile);
  return run;
}

// What a command prints on its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

}  // namespace nv::testing
