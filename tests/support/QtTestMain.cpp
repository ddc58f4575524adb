// The main of every widget test: a QApplication on the offscreen platform, and the test seam's
// failures reported to the test framework, so an unexpected message box or dialog fails the
// test instead of waiting for a person.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <cstdlib>

#include "platform/ui/UiScript.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  UiScript::SetFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
  UiScript::SetRequireScript(true);
  const int status = RUN_ALL_TESTS();
  // Windows destroyed from their own handlers are deleted later; let that happen here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return status;
}
