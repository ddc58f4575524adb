// The program takes no arguments: everything it needs is in the profile beside it, or, for the
// installed program, in the user's work folder. --help and --version are answered before the
// work folder is chosen and before Qt starts, so asking (a user, help2man at build time) opens
// no window and touches no file, with a display or without one.
#include <iostream>
#include <string_view>

#include "app/TBonarixApp.h"
#include "app/WorkFolder.h"
#include "packaging/VersionNotice.h"
#include "platform/files/ExecutablePath.h"

namespace {

constexpr const char* kUsage =
    "Usage: bonarix [--help | --version]\n"
    "\n"
    "Opens the form \"Capture fish data\", on which an archaeozoological laboratory records\n"
    "fish-bone identifications, one bag at a time, into a region's database. The program takes\n"
    "no other arguments: what it needs is in its profile BONARIX.RUV. A copy of the program in\n"
    "a work folder (made by bonarix-make-workfolder) reads the profile beside itself; the\n"
    "installed program runs in the user's work folder ~/Bonarix, which its first start makes\n"
    "from the sample regions.\n"
    "\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Any other argument is a usage error: exit status 2.\n";

constexpr int kRunTheForm = -1;

int UsageError(const std::string_view what, const std::string_view argument) {
  std::cerr << "bonarix: " << what << " '" << argument << "'\nTry 'bonarix --help'.\n";
  return 2;
}

int Print(const char* first, const char* second = "") {
  std::cout << first << second << std::flush;
  if (std::cout) return 0;
  std::cerr << "bonarix: cannot write to standard output\n";
  return 2;
}

// The exit status for a command line that asks for a text or is wrong; kRunTheForm for none.
int AnswerArguments(int argc, char** argv) {
  if (argc <= 1) return kRunTheForm;
  const std::string_view word = argv[1];
  const bool help = word == "--help" || word == "-h";
  if (!help && word != "--version") {
    return UsageError(word.size() > 1 && word[0] == '-' ? "unknown option" : "unexpected argument",
                      word);
  }
  if (argc > 2) return UsageError("unexpected argument", argv[2]);
  return help ? Print(kUsage) : Print("bonarix " BONARIX_VERSION "\n", kVersionNotice);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = AnswerArguments(argc, argv); status != kRunTheForm) return status;
  StartPlace place = PrepareStartPlace(ExecutablePath(), HomeDirectory());
  EnterStartPlace(place);
  TBonarixApp app(place);
  return app.Run();
}
