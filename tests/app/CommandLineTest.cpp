// The program's and bonarix-make-workfolder's command lines, run as installed: --help and
// --version answer on standard output before anything is touched (no display is opened, no work
// folder chosen or made, no file written), and any other argument is a short usage error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "packaging/VersionNotice.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// prefix/bin/bonarix beside prefix/share/bonarix/sample, as the package lays them out (the
// layout in which a first start makes ~/Bonarix), an empty home and an empty directory to run in.
class InstalledCommands {
 public:
  InstalledCommands() {
    fs::create_directories(Bin());
    fs::create_directories(root_.File("usr/share/bonarix"));
    fs::copy(std::string(BONARIX_TEST_DATA) + "/../sample", root_.File("usr/share/bonarix/sample"),
             fs::copy_options::recursive);
    // A link where the build lies on the same disk, else a copy: the program finds its place from
    // the path it was started by.
    std::error_code notLinked;
    fs::create_hard_link(BONARIX_PROGRAM, Bin() + "/bonarix", notLinked);
    if (notLinked) fs::copy_file(BONARIX_PROGRAM, Bin() + "/bonarix");
    fs::copy_file(BONARIX_MAKE_WORKFOLDER, Bin() + "/bonarix-make-workfolder");
    fs::create_directory(Home());
    fs::create_directory(Here());
  }

  std::string Bin() const { return root_.File("usr/bin"); }
  std::string Home() const { return root_.File("home"); }
  std::string Here() const { return root_.File("here"); }

  struct Answer {
    int status = -1;
    std::string out;
    std::string err;
  };

  /// Runs the installed command with arguments (shell words) in Here(), with no display and
  /// HOME at Home(); its output goes to files outside both, or standard output to standardOutput.
  Answer Run(const std::string& command, const std::string& arguments,
             const std::string& standardOutput = std::string()) const {
    const std::string out = standardOutput.empty() ? output_.File("out") : standardOutput;
    const std::string line = "cd '" + Here() +
                             "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" +
                             Home() + "' '" + Bin() + "/" + command + "' " + arguments + " >'" +
                             out + "' 2>'" + output_.File("err") + "'";
    Answer answer;
    const int raw = std::system(line.c_str());
    answer.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    answer.out = output_.Take("out");
    answer.err = output_.Take("err");
    return answer;
  }

  /// Every entry under the layout's root, so that anything made anywhere in it shows.
  std::vector<std::string> Everything() const {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root_.Path()))
      paths.push_back(entry.path().string());
    return paths;
  }

 private:
  TempDir root_;
  TempDir output_;
};

struct CommandCase {
  const char* command;
  const char* arguments;
  int status;
  std::string outStart;  // the start of standard output ("" when nothing is printed there)
  std::string err;       // all of standard error
};

TEST(CommandLineTest, HelpAndVersionAnswerWithoutADisplayAndTouchNothing) {
  const std::string programVersion = std::string("bonarix " BONARIX_VERSION "\n") + kVersionNotice;
  const std::string scriptVersion =
      std::string("bonarix-make-workfolder " BONARIX_VERSION "\n") + kVersionNotice;
  const std::string tryProgram = "Try 'bonarix --help'.\n";
  const std::string tryScript = "Try 'bonarix-make-workfolder --help'.\n";
  const std::vector<CommandCase> cases = {
      {"bonarix", "--help", 0, "Usage: bonarix [--help | --version]\n", ""},
      {"bonarix", "-h", 0, "Usage: bonarix [--help | --version]\n", ""},
      {"bonarix", "--version", 0, programVersion, ""},
      {"bonarix", "--bogus", 2, "", "bonarix: unknown option '--bogus'\n" + tryProgram},
      {"bonarix", "PACBASE.DAT", 2, "",
       "bonarix: unexpected argument 'PACBASE.DAT'\n" + tryProgram},
      {"bonarix", "--version --help", 2, "",
       "bonarix: unexpected argument '--help'\n" + tryProgram},
      {"bonarix", "-", 2, "", "bonarix: unexpected argument '-'\n" + tryProgram},
      {"bonarix-make-workfolder", "--help", 0, "Usage: bonarix-make-workfolder [--program FILE] ",
       ""},
      {"bonarix-make-workfolder", "-h", 0, "Usage: bonarix-make-workfolder [--program FILE] ", ""},
      {"bonarix-make-workfolder", "--version", 0, scriptVersion, ""},
      {"bonarix-make-workfolder", "--bogus", 2, "",
       "bonarix-make-workfolder: unknown option --bogus\n" + tryScript},
      {"bonarix-make-workfolder", "", 2, "",
       "bonarix-make-workfolder: expects [OPTIONS] DIR\n" + tryScript},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.arguments);
    const InstalledCommands installed;
    const std::vector<std::string> before = installed.Everything();
    const InstalledCommands::Answer answer = installed.Run(c.command, c.arguments);
    EXPECT_EQ(answer.status, c.status) << answer.err;
    if (c.outStart.empty()) {
      EXPECT_EQ(answer.out, "");
    } else {
      EXPECT_EQ(answer.out.substr(0, c.outStart.size()), c.outStart) << answer.out;
    }
    EXPECT_EQ(answer.err, c.err);
    EXPECT_EQ(installed.Everything(), before) << "a file was made or removed";
  }
}

// help2man reads the texts through a pipe; an answer that cannot be written must not pass for one.
TEST(CommandLineTest, AnAnswerThatCannotBeWrittenFails) {
  const InstalledCommands installed;
  for (const char* question : {"--help", "--version"}) {
    SCOPED_TRACE(question);
    const InstalledCommands::Answer answer = installed.Run("bonarix", question, "/dev/full");
    EXPECT_EQ(answer.status, 2);
    EXPECT_EQ(answer.err, "bonarix: cannot write to standard output\n");
  }
}

}  // namespace
