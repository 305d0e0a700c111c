#pragma once
// The option window in real windows on a virtual display: the display the test program
// starts, the front-end over it, and a user who acts in the windows as they come up.
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VoucherFixture.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/QtPeers.h"

namespace nv::testing {

// Steps a person takes, each once its window is there. They run from a timer, so a step that
// opens a modal window blocks only itself: the next ones act inside that window's loop.
class TUser {
 public:
  TUser& When(std::function<bool()> ready, std::function<void()> act, std::string what) {
    steps_.push_back({std::move(ready), std::move(act), std::move(what)});
    return *this;
  }
  // Runs the steps; the description of the first one still waiting when time ran out, or "".
  std::string Run(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [this] {
      if (next_ >= steps_.size() || acting_ || !steps_[next_].ready()) return;
      acting_ = true;
      // a fresh timer: the step may block in a modal loop while this one polls on
      QTimer::singleShot(0, [this] {
        acting_ = false;
        // what the step waits for may have gone again in between (a popup closing): wait anew
        if (!steps_[next_].ready()) return;
        const std::function<void()> act = steps_[next_].act;
        ++next_;
        act();
      });
    });
    poll.start(20);
    desktop::RunWhile(
        [&] { return next_ < steps_.size() && std::chrono::steady_clock::now() < deadline; });
    // the last step may still run a window of its own: wait until it is done
    desktop::RunWhile([&] {
      return QApplication::activeModalWidget() && std::chrono::steady_clock::now() < deadline;
    });
    return next_ < steps_.size() ? steps_[next_].what : std::string();
  }

 private:
  struct TStep {
    std::function<bool()> ready;
    std::function<void()> act;
    std::string what;
  };
  std::vector<TStep> steps_;
  std::size_t next_ = 0;
  bool acting_ = false;
};

// Runs the event loop until the condition holds; false when it did not within the time.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  desktop::RunWhile([&] { return !condition() && std::chrono::steady_clock::now() < deadline; });
  return condition();
}

// The widget that shows the control; fails the test when there is none.
inline QWidget* Shown(TControl* control) {
  QWidget* w = control ? desktop::WidgetOf(*control) : nullptr;
  EXPECT_TRUE(w && w->isVisible())
      << (control ? control->Name() : "(no control)") << " shows no window";
  return w;
}

// The real window on the left, the headless picture on the right, for people to compare.
QImage SideBySide(const QImage& real, const QImage& headless);

template <class W>
W* ModalChild(const char* name) {
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal->findChild<W*>(QString::fromUtf8(name)) : nullptr;
}

// A modal window left up with nobody to answer it (a question the test did not expect) would
// hold the test program for ever: after a while it is closed and the test fails, naming it.
class TUnansweredWindows {
 public:
  explicit TUnansweredWindows(std::chrono::seconds patience = std::chrono::seconds(30));

 private:
  void Check();
  QTimer timer_;
  std::chrono::seconds patience_;
  QPointer<QWidget> seen_;
  std::chrono::steady_clock::time_point since_;
};

class DesktopSuite : public VoucherSuite {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

 protected:
  void SetUp() override;
  void TearDown() override;
  // The option window as the controller makes it; it prints to the file printer.
  template <class T>
  T* NewOption() {
    auto* form = nv::Create<T>(nullptr);
    options_.push_back(form);
    form->SetShellServices(NewManager());
    form->SetModulePath(QC_BINARY_DIR "/src/module/QCPR31C.so");
    EXPECT_TRUE(form->Initialize(StartParams())) << U(form->TextLog());
    return form;
  }
  std::vector<TForm*> options_;
  std::string printed_;
  std::unique_ptr<TUnansweredWindows> unanswered_;
};

}  // namespace nv::testing
