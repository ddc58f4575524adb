/*
 * Checks that PutInPlace turns a finished working copy into the real file while the old real file
 * becomes its one backup, and that DeleteWorkingCopy removes a copy and clears its path. Tests on
 * the fixture write known bytes into a fresh directory, run the step plainly or with one file call
 * made to fail, then read the bytes back by name. Injected faults are held outside the fixture
 * object, so it resets them before and after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "capture/PutInPlace.h"
#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/TempDir.h"

namespace {

// The three contents all differ, so the bytes read back under a name tell which generation ended
// up there.
const std::string kOld = "entries before this run\r\n";
const std::string kNew = "entries before this run\r\nand one more\r\n";
const std::string kOlder = "the generation before\r\n";

class PutInPlaceTest : public testing::Test {
 protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }

  // A failed ASSERT in here leaves only this helper; the calling test runs on with whatever files
  // were made.
  void MakeFiles(bool withBackup) {
    ASSERT_TRUE(WriteBytes(dir / "PACBASE.DAT", kOld));
    ASSERT_TRUE(WriteBytes(dir / "delme.dat", kNew));
    if (withBackup) {
      ASSERT_TRUE(WriteBytes(dir / "PACBASE.OLD", kOlder));
    }
  }
  WorkingCopyPlace Place() const {
    return {dir / "delme.dat", dir / "PACBASE.DAT", dir / "PACBASE.OLD"};
  }
  int FilesInDir() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      (void)entry;
      ++n;
    }
    return n;
  }

  TempDir dir;
};

TEST_F(PutInPlaceTest, CopyBecomesTheRealFileAndTheRealFileTheBackup) {
  for (bool withBackup : {true, false}) {
    MakeFiles(withBackup);
    EXPECT_TRUE(PutInPlace(Place())) << withBackup;
    EXPECT_EQ(ReadBytes(dir / "PACBASE.DAT"), kNew);
    EXPECT_EQ(ReadBytes(dir / "PACBASE.OLD"), kOld) << "one generation of backup";
    EXPECT_FALSE(FileExists(dir / "delme.dat"));
    // Without this the first pass's backup would still be there, and the second pass would not
    // test a missing one.
    ASSERT_TRUE(Unlink(dir / "PACBASE.OLD"));
    ASSERT_TRUE(Unlink(dir / "PACBASE.DAT"));
  }
}

TEST_F(PutInPlaceTest, RealFilesInAnotherCaseAreReplacedNotDoubled) {
  ASSERT_TRUE(WriteBytes(dir / "pacbase.dat", kOld));
  ASSERT_TRUE(WriteBytes(dir / "PacBase.Old", kOlder));
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", kNew));
  EXPECT_TRUE(PutInPlace(Place()));
  EXPECT_EQ(ReadBytes(dir / "PACBASE.DAT"), kNew);
  EXPECT_EQ(ReadBytes(dir / "PACBASE.OLD"), kOld);
  // A count of 3 would mean that an old spelling, such as pacbase.dat, survived beside its
  // replacement.
  EXPECT_EQ(FilesInDir(), 2) << "no second spelling of either file is left behind";
}

TEST_F(PutInPlaceTest, MissingRealFileIsReportedButTheCopyStillTakesItsName) {
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", kNew));
  // False does not mean that nothing moved: here the copy has already taken the real name.
  EXPECT_FALSE(PutInPlace(Place()));
  EXPECT_EQ(ReadBytes(dir / "PACBASE.DAT"), kNew);
}

TEST_F(PutInPlaceTest, UndeletableBackupHoldsEverythingWhereItWas) {
  MakeFiles(false);
  // A directory with a file in it can be neither unlinked nor replaced by a renamed file, so the
  // backup step fails without an injected fault.
  ASSERT_EQ(mkdir((dir / "PACBASE.OLD").c_str(), 0777), 0);
  ASSERT_TRUE(WriteBytes(dir / "PACBASE.OLD/keep", "x"));
  EXPECT_FALSE(PutInPlace(Place()));
  EXPECT_EQ(ReadBytes(dir / "PACBASE.DAT"), kOld);
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), kNew);
}

// Whatever single step fails, the real file holds its old bytes or exactly the new ones, the
// new bytes are never lost, and the failure is reported.
TEST_F(PutInPlaceTest, EveryFaultPointKeepsTheDataAndIsReported) {
  MakeFiles(true);
  bool faultFree = false;
  const CallCounts calls = CountCalls([&] { faultFree = PutInPlace(Place()); });
  ASSERT_TRUE(faultFree);
  EXPECT_EQ(CallsOf(calls, FileOp::Flush), 2) << "the copy before its rename, the directory after";
  EXPECT_EQ(CallsOf(calls, FileOp::Unlink), 1);
  EXPECT_EQ(CallsOf(calls, FileOp::Rename), 2);

  const int tried = ForEachCall(calls, [&](const SweptCall& call) {
    for (const char* name : {"PACBASE.DAT", "PACBASE.OLD", "delme.dat"}) {
      std::filesystem::remove(dir / name);
    }
    MakeFiles(true);
    // Starts as true so that a run which never sets it fails the check below.
    bool placed = true;
    RunWithFault(kFaultKinds[call.kind].op, call.nth, EIO, [&] { placed = PutInPlace(Place()); });
    const auto current = ReadBytes(dir / "PACBASE.DAT");
    EXPECT_FALSE(placed) << call.where;
    // A missing file reads as no value and matches neither content, so a fault between the two
    // renames must still leave a PACBASE.DAT.
    ASSERT_TRUE(current == kOld || current == kNew) << call.where;
    if (current == kOld) {
      EXPECT_EQ(ReadBytes(dir / "delme.dat"), kNew) << call.where << ": the copy is kept";
    }
  });
  // The clean run made at least 2 flushes, 1 unlink and 2 renames, so a sweep of fewer than 5
  // calls skipped some.
  EXPECT_GE(tried, 5);
}

TEST(DeleteWorkingCopyTest, DeletesAndEmptiesThePath) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "delme.bag", "x"));
  std::string path = dir / "delme.bag";
  DeleteWorkingCopy(path);
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(FileExists(dir / "delme.bag"));

  // A file already gone still gets its path emptied, and an empty path is accepted, so a second
  // call does no harm.
  std::string missing = dir / "delme.dat";
  DeleteWorkingCopy(missing);
  EXPECT_TRUE(missing.empty());
  std::string empty;
  DeleteWorkingCopy(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
