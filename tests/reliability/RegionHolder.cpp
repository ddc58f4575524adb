// A second program for the two-process tests: the capture form on the sample copy whose folder
// is its first argument, with as many saves as its second argument says, driven by a Worker.
// It prints "ready" once the saves are made, then waits: a line "exit" ends the run with Exit
// and Yes and prints "done"; the end of its input ends the process as it stands (its parent
// may as well kill it, as a crash would).
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/files/ExecutablePath.h"
#include "platform/ui/UiScript.h"
#include "tests/reliability/Worker.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SAMPLE-FOLDER SAVES\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  UiScript::SetFailureHandler(
      [](const std::string& what) { std::fprintf(stderr, "%s\n", what.c_str()); });
  UiScript::SetRequireScript(true);
  std::filesystem::current_path(argv[1]);
  SetExecutablePathForTests(std::string(argv[1]) + "/bonarix");

  Worker worker;
  worker.Start();
  for (int i = std::atoi(argv[2]); i > 0; --i) worker.Save();
  std::cout << (worker.SawFailure() ? "trouble" : "ready") << std::endl;
  std::string line;
  if (!std::getline(std::cin, line) || line != "exit") return 0;
  worker.Exit();
  std::cout << (worker.FormOpen() || worker.SawFailure() ? "trouble" : "done") << std::endl;
  return 0;
}
