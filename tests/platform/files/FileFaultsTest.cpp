/*
 * Plants failures in the file layer and checks that each reaches the caller as a failed result
 * with the planted errno. FailNth plans that the nth call of one kind of operation from then on
 * fails; plans and call counts belong to no object, so the fixture resets them around each test.
 * The sweeps first run an action cleanly to count its calls, then repeat it once for each counted
 * call with that one failing. Actions that change the directory need it rebuilt between such runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "platform/files/Path.h"
#include "platform/files/RawFile.h"
#include "platform/files/TextReader.h"
#include "platform/files/UpdateFile.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/TempDir.h"

namespace {

class FileFaultsTest : public testing::Test {
 protected:
  // The four bytes written here, three letters and a line feed, are what the cases below rely on
  // when they expect a read or a size of 4.
  void SetUp() override {
    FileFaults::Reset();
    ASSERT_TRUE(WriteBytes(dir / "a.dat", "abc\n"));
  }
  // A plan that never fired would otherwise outlive its test and fail a call in the next one.
  void TearDown() override { FileFaults::Reset(); }
  TempDir dir;
};

TEST_F(FileFaultsTest, TheNthCallFailsOnceWithTheGivenErrno) {
  // The plan is used up when it fires: flushes 1 and 2 succeed, 3 fails, and 4 and 5 succeed
  // again.
  FileFaults::FailNth(FileOp::Flush, 3, ENOSPC);
  std::vector<bool> results;
  for (int i = 0; i < 5; ++i) {
    errno = 0;
    results.push_back(SyncFile(dir / "a.dat"));
    if (!results.back()) {
      EXPECT_EQ(errno, ENOSPC);
    }
  }
  // The failed call is counted too, so five attempts give a count of 5, and flushing adds nothing
  // to the count of renames.
  EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true}));
  EXPECT_EQ(FileFaults::Calls(FileOp::Flush), 5);
  EXPECT_EQ(FileFaults::Calls(FileOp::Rename), 0);
}

TEST_F(FileFaultsTest, CountsFromThePlanAndResetForgetsPlans) {
  // These two flushes come before any plan. If the plans counted from the start of the test, the
  // two set next would already be past and never fire.
  ASSERT_TRUE(SyncFile(dir / "a.dat"));
  ASSERT_TRUE(SyncFile(dir / "a.dat"));
  // Two plans for the same operation stand side by side, both numbered from here: the next flush
  // gets EIO and the one after it EROFS.
  FileFaults::FailNth(FileOp::Flush, 1, EIO);
  FileFaults::FailNth(FileOp::Flush, 2, EROFS);
  EXPECT_FALSE(SyncFile(dir / "a.dat"));
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(SyncFile(dir / "a.dat"));
  EXPECT_EQ(errno, EROFS);

  FileFaults::FailNth(FileOp::Flush, 1, EIO);
  FileFaults::Reset();
  EXPECT_EQ(FileFaults::Calls(FileOp::Flush), 0);
  EXPECT_TRUE(SyncFile(dir / "a.dat"));
}

// Every operation of the layer must pass through the seam, or a fault sweep would miss it.
TEST_F(FileFaultsTest, EveryOperationCanBeMadeToFail) {
  // The first call of kind op is made to fail, and run must then report failure. The same run may
  // stand under several kinds, as TryResolvePath does under Stat and List, because it passes
  // through the seam more than once.
  struct Case {
    const char* name;
    FileOp op;
    std::function<bool()> run;  // true when the operation succeeded
  };
  const std::string a = dir / "a.dat";
  const std::vector<Case> cases = {
      {"RawFile::Open", FileOp::Open,
       [&] { return RawFile::Open(a, RawFile::Mode::Read).IsOpen(); }},
      {"TextReader", FileOp::Open, [&] { return TextReader(a).IsOpen(); }},
      {"UpdateFile", FileOp::Open, [&] { return UpdateFile(a).IsOpen(); }},
      {"RawFile::Read", FileOp::Read,
       [&] {
         char b[4];
         return RawFile::Open(a, RawFile::Mode::Read).Read(b, 4) == 4;
       }},
      {"RawFile::WriteAll", FileOp::Write,
       [&] { return RawFile::Open(dir / "w", RawFile::Mode::Append).WriteAll("x", 1); }},
      {"UpdateFile::WriteAt", FileOp::Write, [&] { return UpdateFile(a).WriteAt(0, "a", 1); }},
      {"RawFile::Sync", FileOp::Flush,
       [&] { return RawFile::Open(a, RawFile::Mode::Read).Sync(); }},
      {"SyncDirectory", FileOp::Flush, [&] { return SyncDirectory(a); }},
      {"SyncFile's open", FileOp::Open, [&] { return SyncFile(a); }},
      {"SyncFile's close", FileOp::Close, [&] { return SyncFile(a); }},
      {"SyncDirectory's close", FileOp::Close, [&] { return SyncDirectory(a); }},
      {"TryResolvePath's look-up of a directory", FileOp::Stat,
       [&] { return TryResolvePath(a).has_value(); }},
      {"FileIdAt", FileOp::Stat, [&] { return FileIdAt(a).has_value(); }},
      {"FileSizeAt", FileOp::Stat, [&] { return FileSizeAt(a) == 4; }},
      {"TryResolvePath's search of the last name", FileOp::List,
       [&] { return TryResolvePath(a).has_value(); }},
      {"RawFile::Open's resolution", FileOp::List,
       [&] { return RawFile::Open(a, RawFile::Mode::Read).IsOpen(); }},
      {"DirectoryNames", FileOp::List, [&] { return DirectoryNames(dir.Path()).has_value(); }},
      {"RawFile::Close", FileOp::Close,
       [&] { return RawFile::Open(a, RawFile::Mode::Read).Close(); }},
      {"UpdateFile::Close", FileOp::Close, [&] { return UpdateFile(a).Close(); }},
      {"RenameNoReplace", FileOp::Rename,
       [&] { return RenameNoReplace(a, dir / "b.dat") && RenameNoReplace(dir / "b.dat", a); }},
      {"Unlink", FileOp::Unlink, [&] { return WriteBytes(dir / "u", "") && Unlink(dir / "u"); }},
  };
  // Every run is made twice, first cleanly and then with the fault, so it must leave behind what
  // the second run and the later cases need. That is why the rename case moves a.dat to b.dat and
  // back, and the Unlink case writes its own file first.
  for (const Case& c : cases) {
    FileFaults::Reset();
    // Without this clean run, a case that fails for some reason of its own would look like a fault
    // that was noticed.
    ASSERT_TRUE(c.run()) << c.name << " works without a fault";
    FileFaults::Reset();
    // A used-up quota is not an error to expect in a temporary directory, so finding EDQUOT
    // afterwards shows that the planted errno came through unchanged.
    FileFaults::FailNth(c.op, 1, EDQUOT);
    errno = 0;
    EXPECT_FALSE(c.run()) << c.name;
    EXPECT_EQ(errno, EDQUOT) << c.name;
  }
}

// Every name and its bytes, directories as "/".
std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> contents;
  // The names are listed by std::filesystem and not by DirectoryNames, so the listing neither
  // depends on the code being tested nor uses up a plan. The map sorts them, so two snapshots
  // compare equal whatever order the directory gives.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    contents[name] = entry.is_directory() ? "/" : dir.Take(name);
  }
  return contents;
}

// A look-up that fails is never an answer that the name is free: each operation that would
// create, replace, rename or delete on that answer fails instead, the directory as it was.
TEST_F(FileFaultsTest, AFailedLookUpNeverPassesForAFreeName) {
  struct Case {
    const char* name;
    std::function<bool()> run;  // true when the operation succeeded
  };
  // Only a search that ignores case leads from this spelling to a.dat, so a failed search must not
  // be taken to mean that the file is missing.
  const std::string spelledOtherwise = dir / "A.DAT";  // a.dat is there
  const std::vector<Case> cases = {
      {"RawFile::Open CreateNew",
       [&] { return RawFile::Open(dir / "new.dat", RawFile::Mode::CreateNew).IsOpen(); }},
      {"RawFile::Open Append, another spelling",
       [&] { return RawFile::Open(spelledOtherwise, RawFile::Mode::Append).IsOpen(); }},
      {"RenameNoReplace", [&] { return RenameNoReplace(spelledOtherwise, dir / "b.dat"); }},
      {"LinkNoReplace", [&] { return LinkNoReplace(spelledOtherwise, dir / "b.dat"); }},
      {"RenameReplacing", [&] { return RenameReplacing(spelledOtherwise, dir / "b.dat"); }},
      {"Unlink", [&] { return Unlink(spelledOtherwise); }},
      {"UnlinkEveryCase", [&] { return UnlinkEveryCase(dir / "a.DAT"); }},
  };
  for (const Case& c : cases) {
    for (const FileOp op : {FileOp::Stat, FileOp::List}) {
      // This clean run really renames, creates or deletes, so a.dat may be gone afterwards. The
      // directory is therefore made anew before each faulted run. A case that makes no call of
      // this kind gives a count of 0 and the loop below is skipped.
      const CallCounts counts =
          CountCalls([&] { ASSERT_TRUE(c.run()) << c.name << " works without a fault"; });
      for (int nth = 1; nth <= CallsOf(counts, op); ++nth) {
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directory(dir.Path());
        ASSERT_TRUE(WriteBytes(dir / "a.dat", "abc\n"));
        const auto before = Contents(dir);
        errno = 0;
        const int made =
            RunWithFault(op, nth, EIO, [&] { EXPECT_FALSE(c.run()) << c.name << " #" << nth; });
        // Fewer than nth calls would mean that the planned one was never reached and the run
        // proved nothing.
        EXPECT_GE(made, nth) << c.name;
        EXPECT_EQ(errno, EIO) << c.name << " #" << nth;
        EXPECT_EQ(Contents(dir), before) << c.name << " #" << nth;
      }
      // The count for the next operation or case starts with a clean run, which needs a.dat in
      // place again.
      std::filesystem::remove_all(dir.Path());
      std::filesystem::create_directory(dir.Path());
      ASSERT_TRUE(WriteBytes(dir / "a.dat", "abc\n"));
    }
  }
}

// A name that cannot be looked up is taken as there, so that nothing is made under it.
TEST_F(FileFaultsTest, FileExistsAnswersYesWhenItCannotTell) {
  for (const FileOp op : {FileOp::Stat, FileOp::List}) {
    const CallCounts counts = CountCalls([&] { EXPECT_FALSE(FileExists(dir / "gone.dat")); });
    // With no call to fail, the loop below would not run and the test would pass without checking
    // anything.
    ASSERT_GE(CallsOf(counts, op), 1);
    for (int nth = 1; nth <= CallsOf(counts, op); ++nth) {
      RunWithFault(op, nth, EACCES, [&] { EXPECT_TRUE(FileExists(dir / "gone.dat")) << nth; });
    }
  }
}

// An unreadable directory is not an empty one.
TEST_F(FileFaultsTest, DirectoryNamesTellsAFailedReadFromAnEmptyDirectory) {
  ASSERT_EQ(mkdir((dir / "empty").c_str(), 0777), 0);
  // An optional holding an empty vector means that the directory was read and has no names;
  // nullopt means that it could not be read.
  EXPECT_EQ(DirectoryNames(dir / "empty"), std::vector<std::string>{});
  // The fault falls on the last List call of a clean listing, the latest point at which a failure
  // could pass for the end of the names. The counting is an argument, so it is finished before the
  // plan is set and cannot use it up.
  FileFaults::FailNth(FileOp::List,
                      CallsOf(CountCalls([&] { DirectoryNames(dir / "empty"); }), FileOp::List),
                      EACCES);
  errno = 0;
  EXPECT_EQ(DirectoryNames(dir / "empty"), std::nullopt);
  EXPECT_EQ(errno, EACCES);
  // The plan is spent by now, so this failure is a real one, and errno is cleared because it still
  // holds EACCES.
  errno = 0;
  EXPECT_EQ(DirectoryNames(dir / "missing"), std::nullopt);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
