#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "platform/ui/TDecoratedFrame.h"
#include "platform/ui/UiScript.h"

namespace {

// Windows destroyed from their own handlers are deleted once control is back in a loop; at
// the end of a run there may be no loop left to do it.
void DeleteDestroyedWidgets() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Takes the script's running steps, then ends a run they left open.
void RunScriptSteps(TDecoratedFrame& frame) {
  for (const std::function<void()>& step : UiScript::TakeRunningSteps()) {
    if (!frame.IsWindow()) break;
    step();
  }
  if (!frame.IsWindow()) return;
  UiScript::Fail("the main window \"" + frame.GetTitle() +
                 "\" was left open at the end of the script");
  frame.Destroy();
}

}  // namespace

TApplication::TApplication(const char* name) : Name(name ? name : "") {}

TApplication::~TApplication() {
  MainWindow.reset();
  DeleteDestroyedWidgets();
  OwnApp.reset();
}

void TApplication::InitMainWindow() {}

void TApplication::SetMainWindow(TDecoratedFrame* frame) { MainWindow.reset(frame); }

int TApplication::Run() {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(Name.c_str()), nullptr};
    OwnApp = std::make_unique<QApplication>(argc, argv);
  }
  // The run ends when the main window goes, not when the last visible window closes (a chooser
  // closing before the main window is shown must not end it).
  QApplication::setQuitOnLastWindowClosed(false);
  InitMainWindow();
  if (!MainWindow) return 1;
  if (!MainWindow->Create()) {
    DeleteDestroyedWidgets();
    return 0;
  }
  QEventLoop loop;
  QObject::connect(MainWindow->GetWidget(), &QObject::destroyed, &loop, &QEventLoop::quit);
  MainWindow->Show();
  if (UiScript::Headless()) {
    TDecoratedFrame* frame = MainWindow.get();
    QTimer::singleShot(0, &loop, [frame] { RunScriptSteps(*frame); });
  }
  loop.exec();
  DeleteDestroyedWidgets();
  return 0;
}
