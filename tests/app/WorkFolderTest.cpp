// Where the program runs: beside its own copy, or, installed, in the user's ~/Bonarix made from
// the package's sample at the first start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/TBonarixApp.h"
#include "app/WorkFolder.h"
#include "platform/files/ExecutablePath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDecoratedFrame.h"
#include "platform/ui/UiScript.h"
#include "tests/platform/files/OddFiles.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// An installed program: prefix/bin/bonarix beside prefix/share/bonarix/sample (the project's
// sample), and a home directory.
class Installed {
 public:
  // No program file is made, only the directory for it. The sample's directory is created first
  // because fs::copy does not make missing parents; with the target already there, the sample's
  // contents go straight into it.
  Installed() {
    fs::create_directories(root.Path() + "/usr/bin");
    fs::create_directories(root.Path() + "/home");
    fs::create_directories(Sample());
    fs::copy(std::string(BONARIX_TEST_DATA) + "/../sample", Sample(), fs::copy_options::recursive);
  }
  std::string Program() const { return root.Path() + "/usr/bin/bonarix"; }
  std::string Sample() const { return root.Path() + "/usr/share/bonarix/sample"; }
  std::string Home() const { return root.Path() + "/home"; }
  std::string Folder() const { return Home() + "/Bonarix"; }
  std::string Root() const { return root.Path(); }

  TempDir root;
};

// Names only, without descending into subdirectories. They are sorted because directory_iterator
// gives no fixed order, so that callers can compare whole lists.
std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WorkFolderTest, FirstStartMakesTheFolderFromTheSampleAndLaterStartsUseIt) {
  Installed installed;
  const StartPlace first = PrepareStartPlace(installed.Program(), installed.Home());
  ASSERT_EQ(first.kind, StartPlace::Kind::HomeFolder) << first.message;
  EXPECT_TRUE(first.made);
  EXPECT_EQ(first.folder, installed.Folder());
  EXPECT_EQ(ReadBytes(installed.Folder() + "/BONARIX.RUV"),
            ReadBytes(installed.Sample() + "/BONARIX.RUV"));
  EXPECT_EQ(ReadBytes(installed.Folder() + "/pacific/PACBAG.DAT"),
            ReadBytes(installed.Sample() + "/pacific/PACBAG.DAT"));
  // The exact list also catches leftovers under any other name, such as a folder used while
  // copying.
  EXPECT_EQ(Entries(installed.Home()), std::vector<std::string>{"Bonarix"})
      << "a temporary folder was left";
  EXPECT_EQ(Entries(installed.Root() + "/usr/bin"), std::vector<std::string>{})
      << "written beside the program";

  // The lab's regions are edited in the folder; a later start keeps them.
  ASSERT_TRUE(
      WriteBytes(installed.Folder() + "/BONARIX.RUV", "[Regions]\r\nLAB=Lab,/srv/lab/\r\n"));
  // The trailing slash must not show in the result: "home/" still gives "home/Bonarix", not
  // "home//Bonarix".
  const StartPlace later = PrepareStartPlace(installed.Program(), installed.Home() + "/");
  EXPECT_EQ(later.kind, StartPlace::Kind::HomeFolder);
  EXPECT_FALSE(later.made);
  EXPECT_EQ(later.folder, installed.Folder());
  EXPECT_EQ(ReadBytes(installed.Folder() + "/BONARIX.RUV"), "[Regions]\r\nLAB=Lab,/srv/lab/\r\n");
}

// The folder is the user's own, made as the user's other folders and files are: the umask
// decides who else may read it (the package's modes do not), and the owner may always write.
TEST(WorkFolderTest, TheFolderIsMadeUnderTheUsersUmask) {
  // The expected modes are 0777 for folders and 0666 for files with the umask's bits removed:
  // umask 027 gives 0750 and 0640.
  const struct {
    mode_t umask;
    unsigned folder;  // the folder and its region folders
    unsigned file;    // the profile and a region's file
  } cases[] = {{022, 0755, 0644}, {077, 0700, 0600}, {002, 0775, 0664}, {027, 0750, 0640}};
  for (const auto& c : cases) {
    // The trace shows the umask in decimal, so 022 appears as 18 and 077 as 63.
    SCOPED_TRACE("umask " + std::to_string(c.umask));
    // A new layout for each case, since a folder made under the previous umask would simply be
    // used again. It is built before the mask is set, so the mask affects only the work folder.
    Installed installed;
    ::chmod((installed.Sample() + "/BONARIX.RUV").c_str(), 0444);
    // Declared outside the block so that the result outlives the mask, which covers the call
    // alone.
    StartPlace place;
    {
      const ScopedUmask mask(c.umask);
      place = PrepareStartPlace(installed.Program(), installed.Home());
    }
    ASSERT_EQ(place.kind, StartPlace::Kind::HomeFolder) << place.message;
    EXPECT_EQ(ModeOf(installed.Folder()), c.folder);
    EXPECT_EQ(ModeOf(installed.Folder() + "/pacific"), c.folder);
    // The sample's profile was made read-only (0444) above, so a copy that kept its mode would
    // fail here for every umask.
    EXPECT_EQ(ModeOf(installed.Folder() + "/BONARIX.RUV"), c.file);
    EXPECT_EQ(ModeOf(installed.Folder() + "/pacific/PACBAG.DAT"), c.file);
  }
}

TEST(WorkFolderTest, ACopyWithItsProfileAndABuiltProgramRunBesideThemselves) {
  Installed installed;
  // A profile in the program's own directory decides the matter, even though the installed sample
  // is there as well.
  ASSERT_TRUE(WriteBytes(installed.Root() + "/usr/bin/BONARIX.RUV", "[Regions]\r\n"));
  EXPECT_EQ(PrepareStartPlace(installed.Program(), installed.Home()).kind,
            StartPlace::Kind::BesideProgram);
  // An empty directory stands for a build tree: it has neither a profile nor a sample beside it,
  // and the program still runs where it is.
  TempDir build;
  EXPECT_EQ(PrepareStartPlace(build / "bonarix", installed.Home()).kind,
            StartPlace::Kind::BesideProgram);
  EXPECT_FALSE(fs::exists(installed.Folder()));
}

TEST(WorkFolderTest, AFolderThatCannotBeUsedIsRefusedAndLeftAlone) {
  // Each prepare function spoils the layout in one way and returns the home directory to pass on.
  // The message is only a part of the expected text, because the full one may name a path that
  // differs from run to run.
  const struct {
    const char* name;
    std::string (*prepare)(const Installed&);  // returns the home directory to give
    const char* message;
  } cases[] = {
      {"a folder of the user's own named Bonarix",
       [](const Installed& i) {
         fs::create_directories(i.Folder());
         WriteBytes(i.Folder() + "/notes.txt", "mine");
         return i.Home();
       },
       "exists but holds no BONARIX.RUV, so it is not a work folder"},
      {"a file named Bonarix",
       [](const Installed& i) {
         WriteBytes(i.Folder(), "mine");
         return i.Home();
       },
       "exists but holds no BONARIX.RUV"},
      {"no home directory", [](const Installed&) { return std::string(); },
       "No home directory is known"},
      {"a home directory that cannot be written",
       [](const Installed& i) {
         ::chmod(i.Home().c_str(), 0555);
         return i.Home();
       },
       "cannot make a folder in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Modes do not stop root.
    if (geteuid() == 0 && std::string(c.name).find("cannot be written") != std::string::npos)
      continue;
    Installed installed;
    const std::string home = c.prepare(installed);
    // Taken after prepare and before the call, so it is true only for what the case itself put
    // there. symlink_status does not follow links, so even a dangling link would count as present.
    const bool mine = fs::exists(fs::symlink_status(installed.Folder()));
    const StartPlace place = PrepareStartPlace(installed.Program(), home);
    EXPECT_EQ(place.kind, StartPlace::Kind::Refused);
    EXPECT_NE(place.message.find(c.message), std::string::npos) << place.message;
    if (mine) {
      // When Bonarix is a plain file, a path below it cannot exist, and fs::exists answers false
      // instead of throwing.
      EXPECT_FALSE(fs::exists(installed.Folder() + "/BONARIX.RUV"));
    }
    ::chmod(installed.Home().c_str(), 0755);
    if (!home.empty()) {
      // The one entry allowed is the Bonarix that the case made itself; the home that cannot be
      // written should hold none.
      EXPECT_LE(Entries(installed.Home()).size(), 1u) << "a temporary folder was left";
    }
  }
}

// The whole first start: the notice, then the form on the sample region in the new folder.
TEST(WorkFolderTest, FirstStartShowsTheNoticeAndRunsInTheFolder) {
  Installed installed;
  // EnterStartPlace changes the current directory of the whole process, so the old one is kept to
  // be restored after Run.
  const std::string before = fs::current_path().string();
  StartPlace place = PrepareStartPlace(installed.Program(), installed.Home());
  ASSERT_TRUE(EnterStartPlace(place)) << place.message;
  // The folder is made canonical because the current directory comes back with symbolic links
  // resolved, while the temporary path may contain some.
  EXPECT_EQ(fs::current_path().string(), fs::canonical(installed.Folder()).string());
  // From here on, whatever is looked up beside the executable, such as the profile, is found in
  // the work folder and not in usr/bin.
  EXPECT_EQ(ExecutablePath(), installed.Folder() + "/bonarix");

  UiScript script;
  bool copiesInFolder = false;
  script.AnswerBox(MbResult::Ok);
  TBonarixApp app(place);
  script.WhenRunning([&] {
    // Looked at while the program runs, since closing may remove the working copies.
    copiesInFolder = fs::exists(installed.Folder() + "/pacific/delme.dat");
    app.GetMainWindow()->CloseWindow(0);
  });
  app.Run();
  // The directory and the executable path are both reset before the first ASSERT below, which
  // could otherwise leave the test early and pass them on to later tests.
  fs::current_path(before);
  SetExecutablePathForTests(std::string());
  // Just the notice: no entry was saved, so closing asked nothing.
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Caption, "Capture fish data");
  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with these two lines.
  EXPECT_EQ(script.Boxes()[0].Text.rfind("Your work folder is\n" + installed.Folder() + "\n", 0),
            0u)
      << script.Boxes()[0].Text;
  EXPECT_NE(script.Boxes()[0].Text.find(installed.Folder() + "/BONARIX.RUV"), std::string::npos);
  EXPECT_TRUE(copiesInFolder) << "the form did not open the sample region in the work folder";
  EXPECT_EQ(Entries(installed.Root() + "/usr/bin"), std::vector<std::string>{});
}

TEST(WorkFolderTest, ARefusedFolderIsReportedAndNoWindowOpens) {
  // Filled by hand, so no folder is touched and only the application's handling of a refusal is
  // tested. Run must return by itself with 1, where a normal exit gives 0; no callback is set to
  // close a window.
  StartPlace place;
  place.kind = StartPlace::Kind::Refused;
  place.message = "/home/ann/Bonarix exists but holds no BONARIX.RUV, so it is not a work folder.";
  UiScript script;
  script.AnswerBox(MbResult::Ok);
  TBonarixApp app(place);
  EXPECT_EQ(app.Run(), 1);
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, place.message);
}

}  // namespace
