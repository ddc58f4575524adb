#include "capture/PutInPlace.h"

#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

const std::string kOld = "entries before this run\r\n";
const std::string kNew = "entries before this run\r\nand one more\r\n";
const std::string kOlder = "the generation before\r\n";

class PutInPlaceTest : public testing::Test {
protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }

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
  EXPECT_EQ(FilesInDir(), 2) << "no second spelling of either file is left behind";
}

TEST_F(PutInPlaceTest, MissingRealFileIsReportedButTheCopyStillTakesItsName) {
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", kNew));
  EXPECT_FALSE(PutInPlace(Place()));
  EXPECT_EQ(ReadBytes(dir / "PACBASE.DAT"), kNew);
}

TEST_F(PutInPlaceTest, UndeletableBackupHoldsEverythingWhereItWas) {
  MakeFiles(false);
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
  ASSERT_TRUE(PutInPlace(Place()));
  const FileOp ops[] = {FileOp::Flush, FileOp::Unlink, FileOp::Rename};
  int calls[3];
  for (int i = 0; i < 3; ++i) {
    calls[i] = FileFaults::Calls(ops[i]);
  }
  EXPECT_EQ(calls[0], 2) << "the copy before its rename, the directory after";
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls[2], 2);

  for (int i = 0; i < 3; ++i) {
    for (int nth = 1; nth <= calls[i]; ++nth) {
      for (const char* name : {"PACBASE.DAT", "PACBASE.OLD", "delme.dat"}) {
        std::filesystem::remove(dir / name);
      }
      MakeFiles(true);
      FileFaults::Reset();
      FileFaults::FailNth(ops[i], nth, EIO);
      const bool placed = PutInPlace(Place());
      FileFaults::Reset();
      const auto current = ReadBytes(dir / "PACBASE.DAT");
      const std::string where = "op " + std::to_string(i) + " call " + std::to_string(nth);
      EXPECT_FALSE(placed) << where;
      ASSERT_TRUE(current == kOld || current == kNew) << where;
      if (current == kOld) {
        EXPECT_EQ(ReadBytes(dir / "delme.dat"), kNew) << where << ": the copy is kept";
      }
    }
  }
}

TEST(DeleteWorkingCopyTest, DeletesAndEmptiesThePath) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "delme.bag", "x"));
  std::string path = dir / "delme.bag";
  DeleteWorkingCopy(path);
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(FileExists(dir / "delme.bag"));

  std::string missing = dir / "delme.dat";
  DeleteWorkingCopy(missing);
  EXPECT_TRUE(missing.empty());
  std::string empty;
  DeleteWorkingCopy(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
