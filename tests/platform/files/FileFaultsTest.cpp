/*
 * Tests the switch that makes file operations fail on purpose. FailNth plans a failure for one
 * kind of operation, calls of that kind through the file layer count toward it, and Reset drops
 * both plans and counts. This state lies outside the test objects, so the fixture resets it before
 * and after each test.
 */
#include "platform/files/FileFaults.h"

#include "platform/files/FileOps.h"
#include "platform/files/RawFile.h"
#include "platform/files/TextReader.h"
#include "platform/files/UpdateFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

namespace {

class FileFaultsTest : public testing::Test {
protected:
  void SetUp() override {
    // The reset comes before the write, so that a plan left behind cannot break the preparation of
    // a.dat.
    FileFaults::Reset();
    ASSERT_TRUE(WriteBytes(dir / "a.dat", "abc\n"));
  }
  void TearDown() override { FileFaults::Reset(); }
  TempDir dir;
};

TEST_F(FileFaultsTest, TheNthCallFailsOnceWithTheGivenErrno) {
  FileFaults::FailNth(FileOp::Flush, 3, ENOSPC);
  std::vector<bool> results;
  for (int i = 0; i < 5; ++i) {
    errno = 0;
    results.push_back(SyncFile(dir / "a.dat"));
    if (!results.back()) {
      EXPECT_EQ(errno, ENOSPC);
    }
  }
  EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true}));
  // The failed third call counts as well, giving 5, and the rename counter still at 0 shows that
  // the kinds are counted apart.
  EXPECT_EQ(FileFaults::Calls(FileOp::Flush), 5);
  EXPECT_EQ(FileFaults::Calls(FileOp::Rename), 0);
}

TEST_F(FileFaultsTest, CountsFromThePlanAndResetForgetsPlans) {
  ASSERT_TRUE(SyncFile(dir / "a.dat"));
  ASSERT_TRUE(SyncFile(dir / "a.dat"));
  // The two flushes above do not count: the plan counts from here, so the very next flush is
  // number 1. The second plan is added without disturbing the first.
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
  struct Case {
    const char* name;
    FileOp op;
    std::function<bool()> run;  // true when the operation succeeded
  };
  const std::string a = dir / "a.dat";
  // Each run is called twice, so it has to leave its files ready for another go: the rename moves
  // a.dat back, and the unlink creates its file anew.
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
      {"RawFile::Close", FileOp::Close,
       [&] { return RawFile::Open(a, RawFile::Mode::Read).Close(); }},
      {"UpdateFile::Close", FileOp::Close, [&] { return UpdateFile(a).Close(); }},
      {"RenameNoReplace", FileOp::Rename,
       [&] { return RenameNoReplace(a, dir / "b.dat") && RenameNoReplace(dir / "b.dat", a); }},
      {"Unlink", FileOp::Unlink,
       [&] { return WriteBytes(dir / "u", "") && Unlink(dir / "u"); }},
  };
  for (const Case& c : cases) {
    FileFaults::Reset();
    // The clean run shows that the later failure comes from the plan and not from the case itself.
    ASSERT_TRUE(c.run()) << c.name << " works without a fault";
    FileFaults::Reset();
    FileFaults::FailNth(c.op, 1, EDQUOT);
    errno = 0;
    EXPECT_FALSE(c.run()) << c.name;
    EXPECT_EQ(errno, EDQUOT) << c.name;
  }
}

}  // namespace
