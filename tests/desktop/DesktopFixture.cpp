#include "DesktopFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDialog>
#include <QMessageBox>
#include <QPainter>
#include <filesystem>

#include "platform/graphics/Printers.h"
#include "platform/report/QRSetup.h"
#include "platform/ui/Dialogs.h"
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

QImage SideBySide(const QImage& real, const QImage& headless) {
  QImage both(real.width() + headless.width() + 8, std::max(real.height(), headless.height()),
              QImage::Format_RGB32);
  both.fill(Qt::white);
  QPainter p(&both);
  p.drawImage(0, 0, real);
  p.drawImage(real.width() + 8, 0, headless);
  return both;
}

TUnansweredWindows::TUnansweredWindows(std::chrono::seconds patience) : patience_(patience) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
  timer_.start(500);
}

void TUnansweredWindows::Check() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != seen_) {
    seen_ = modal;
    since_ = std::chrono::steady_clock::now();
    return;
  }
  if (!modal || std::chrono::steady_clock::now() - since_ < patience_) return;
  auto* box = qobject_cast<QMessageBox*>(modal);
  ADD_FAILURE() << "a window nobody answered: \"" << modal->windowTitle().toStdString() << "\" "
                << (box ? box->text().toStdString() : std::string());
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->reject();
  else
    modal->close();
  seen_ = nullptr;
}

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
  unanswered_ = std::make_unique<TUnansweredWindows>();
}

namespace {

// Nobody sits at the windows while a test's forms go: a question their closing asks (save the
// layout of a design a failed test left running?) is declined, so the test neither waits on a
// window nor changes the demo the next tests use.
class TDecliningUser : public IInteractionService {
 public:
  TDialogAnswer Ask(const TDialogRequest& request) override {
    const auto& buttons = request.Buttons;
    const bool no = std::find(buttons.begin(), buttons.end(), "mbNo") != buttons.end();
    TDialogAnswer answer{no ? mrNo : mrCancel, {}};
    HeadlessInteraction().Record(request, answer);
    return answer;
  }
};

}  // namespace

void DesktopSuite::TearDown() {
  TDecliningUser declining;
  IInteractionService& desktop = Interaction();
  SetInteractionService(&declining);
  Application()->ProcessMessages();
  const std::vector<TForm*>& open = Screen()->Forms();
  for (TForm* form : options_)
    if (std::find(open.begin(), open.end(), form) != open.end()) form->Free();
  options_.clear();
  Application()->ProcessMessages();
  SetInteractionService(&desktop);
  unanswered_.reset();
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
