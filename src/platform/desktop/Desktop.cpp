#include "platform/desktop/Desktop.h"

#include <QApplication>
#include <QEventLoop>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>
#include <cstdlib>

#include "platform/desktop/QtDesigner.h"
#include "platform/desktop/QtDialogs.h"
#include "platform/desktop/QtInput.h"
#include "platform/desktop/QtPeers.h"
#include "platform/desktop/QtText.h"
#include "platform/ui/FormPicture.h"
#include "platform/ui/Forms.h"

namespace nv::desktop {

namespace {

// Qt keeps the arguments it was started with for the whole run.
int argc = 1;
char programName[] = "baton";
char* argv[] = {programName, nullptr};

// The classic three-dimensional scheme our colours are drawn in.
void ClassicLook(QApplication& app) {
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette palette = app.palette();
  palette.setColor(QPalette::Window, QtColor(clBtnFace));
  palette.setColor(QPalette::Button, QtColor(clBtnFace));
  palette.setColor(QPalette::Base, QtColor(clWindow));
  palette.setColor(QPalette::Highlight, QtColor(clHighlight));
  palette.setColor(QPalette::HighlightedText, QtColor(clHighlightText));
  palette.setColor(QPalette::ToolTipBase, QtColor(clInfoBk));
  app.setPalette(palette);
}

// Runs the event loop, asking the condition between events.
void LoopWhile(const std::function<bool()>& keepRunning) {
  QEventLoop loop;
  QTimer check;
  check.setInterval(10);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (!keepRunning()) loop.quit();
  });
  if (!keepRunning()) return;
  check.start();
  loop.exec();
}

// A modal form runs until it has a modal result or hides; the windows below it wait.
void RunModalLoop(TForm& form) {
  SyncPending();
  LoopWhile([&form] { return form.ModalResult() == mrNone && form.Visible(); });
}

void DeliverPosted() {
  if (Application()->PendingMessages() > 0) Guarded([] { Application()->ProcessMessages(); });
  SyncPending();
}

}  // namespace

bool StartDesktop(std::string& error) {
  if (qApp) return true;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("QT_QPA_PLATFORM")) {
    error = "no display to open windows on (DISPLAY is not set)";
    return false;
  }
  UseFontsConf("");  // before Qt starts fontconfig
  auto* app = new QApplication(argc, argv);
  app->setQuitOnLastWindowClosed(false);  // our forms decide when the run ends
  ClassicLook(*app);
  InstallPeers();
  InstallInputFilter();
  InstallDialogs();
  Application()->SetDefaultModalDriver(RunModalLoop);
  // a long job that lets messages through keeps the windows answering (a Cancel button)
  Application()->SetEventPump([] { QCoreApplication::processEvents(); });
  auto* pump = new QTimer(app);
  QObject::connect(pump, &QTimer::timeout, pump, DeliverPosted);
  pump->start(10);
  auto* designers = new QTimer(app);
  QObject::connect(designers, &QTimer::timeout, designers, [] {
    // a watcher raises no dialogs: what it cannot show now it shows on a later turn
    try {
      WatchDesigners();
    } catch (const std::exception&) {
    }
  });
  designers->start(100);
  return true;
}

void RunWhile(const std::function<bool()>& keepRunning) {
  LoopWhile(keepRunning);
}

bool AnyFormShowing() {
  for (TForm* form : Screen()->Forms())
    if (form->Visible()) return true;
  return false;
}

}  // namespace nv::desktop

const char* NvDesktopStart() {
  static std::string error;
  return nv::desktop::StartDesktop(error) ? nullptr : error.c_str();
}

void NvDesktopRunWhileFormsShow() {
  nv::desktop::RunWhile(nv::desktop::AnyFormShowing);
}
