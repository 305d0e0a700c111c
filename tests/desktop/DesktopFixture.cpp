#include "DesktopFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/graphics/Printers.h"
#include "platform/report/QRSetup.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv::testing {

NV_PUBLISH(TfrmVoucherHost) {}

namespace {

pid_t display = 0;

// Xvfb on a display number it picks itself (it writes the number to the pipe when ready).
void StartVirtualDisplay() {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  display = ::fork();
  if (display == 0) {
    ::close(fds[0]);
    // the display goes when the test program does, however it ends, and keeps off its output
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // nothing else of the test's stays open in the display: a pipe it kept (the test runner's
    // output) would make the runner wait for a display that outlived its test
    ::dup2(fds[1], 3);
    ::close_range(4, ~0U, 0);
    std::string fd = "3";
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-nolisten", "unix", nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start (is the xvfb package installed?)";
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

}  // namespace

void DesktopSuite::SetUpTestSuite() {
  VoucherSuite::SetUpTestSuite();
  if (!display) StartVirtualDisplay();
  std::string error;
  ASSERT_TRUE(desktop::StartDesktop(error)) << error;
}

void DesktopSuite::TearDownTestSuite() {
  VoucherSuite::TearDownTestSuite();
}

void DesktopSuite::SetUp() {
  VoucherSuite::SetUp();
  RegisterVoucherOptionClasses();
  printed_ = (std::filesystem::temp_directory_path() / ("qc_desktop_" + std::to_string(getpid())))
                 .string();
  std::filesystem::create_directories(printed_);
  SetFilePrinterFolder(printed_);
}

void DesktopSuite::TearDown() {
  Application()->ProcessMessages();
  const std::vector<TForm*>& open = Screen()->Forms();
  for (TForm* form : options_)
    if (std::find(open.begin(), open.end(), form) != open.end()) form->Free();
  options_.clear();
  Application()->ProcessMessages();
  std::filesystem::remove_all(printed_);
  SetFilePrinterFolder("");
  VoucherSuite::TearDown();
}

}  // namespace nv::testing

// The display goes with the test program.
namespace {
struct TDisplayStopper {
  ~TDisplayStopper() {
    if (nv::testing::display > 0) {
      ::kill(nv::testing::display, SIGTERM);
      ::waitpid(nv::testing::display, nullptr, 0);
    }
  }
} stopper;
}  // namespace
