#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "capture/MoveAside.h"
#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"

namespace {

std::set<std::string> Names(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.insert(entry.path().filename().string());
  return names;
}

class MoveAsideTest : public testing::Test {
 protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }

  TempDir dir;
};

bool MovedOne(const std::string& path) { return MoveAside({path}).AllCleared(); }

TEST_F(MoveAsideTest, NothingThereIsNothingToDo) {
  const MovedAside moved = MoveAside({dir / "delme.dat", dir / "delme.bag"});
  EXPECT_TRUE(moved.AllCleared());
  EXPECT_EQ(moved.number, 0);
  EXPECT_TRUE(Names(dir).empty());
  EXPECT_EQ(FileFaults::Calls(FileOp::Rename), 0);
}

// Each leftover takes the first free number; earlier recovery files keep their bytes, and a
// name taken in another case counts as taken.
TEST_F(MoveAsideTest, LeftoversTakeTheNextFreeNumberAndNeverOverwriteOneAnother) {
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "first run\r\n"));
  ASSERT_TRUE(MovedOne(dir / "delme.dat"));
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "second run\r\n"));
  ASSERT_TRUE(WriteBytes(dir / "DELME.DAT.2", "copied from a lab machine\r\n"));
  ASSERT_TRUE(MovedOne(dir / "delme.dat"));
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "third run\r\n"));
  ASSERT_TRUE(MovedOne(dir / "delme.dat"));

  EXPECT_EQ(Names(dir),
            (std::set<std::string>{"delme.dat.1", "DELME.DAT.2", "delme.dat.3", "delme.dat.4"}));
  EXPECT_EQ(ReadBytes(dir / "delme.dat.1"), "first run\r\n");
  EXPECT_EQ(ReadBytes(dir / "DELME.DAT.2"), "copied from a lab machine\r\n");
  EXPECT_EQ(ReadBytes(dir / "delme.dat.3"), "second run\r\n");
  EXPECT_EQ(ReadBytes(dir / "delme.dat.4"), "third run\r\n");
}

TEST_F(MoveAsideTest, LeftoverInAnotherCaseIsFoundAndMoved) {
  ASSERT_TRUE(WriteBytes(dir / "DELME.BAG", "bags\r\n"));
  ASSERT_TRUE(MovedOne(dir / "delme.bag"));
  EXPECT_EQ(Names(dir), std::set<std::string>{"delme.bag.1"});
  EXPECT_EQ(ReadBytes(dir / "delme.bag.1"), "bags\r\n");
}

// The two copies of one run keep one number, past every number either has used, and past a
// copy whose entries were added back (its .done name); one that cannot be moved does not keep
// the other from moving.
TEST_F(MoveAsideTest, ThePairTakesOneNumberFreeForBothAndPastCopiesMarkedDone) {
  for (const char* name : {"delme.dat", "delme.bag", "delme.dat.1.done", "DELME.BAG.2"})
    ASSERT_TRUE(WriteBytes(dir / name, name));
  const MovedAside moved = MoveAside({dir / "delme.dat", dir / "delme.bag"});
  EXPECT_TRUE(moved.AllCleared());
  EXPECT_EQ(moved.number, 3);
  EXPECT_EQ(ReadBytes(dir / "delme.dat.3"), "delme.dat");
  EXPECT_EQ(ReadBytes(dir / "delme.bag.3"), "delme.bag");

  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "kept"));
  ASSERT_TRUE(WriteBytes(dir / "delme.bag", "moved"));
  FileFaults::FailNth(FileOp::Rename, 1, EIO);
  const MovedAside half = MoveAside({dir / "delme.dat", dir / "delme.bag"});
  EXPECT_EQ(half.cleared, (std::vector<bool>{false, true}));
  EXPECT_FALSE(half.AllCleared());
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), "kept");
  EXPECT_EQ(ReadBytes(dir / "delme.bag.4"), "moved");
}

// A name taken between the look and the rename is skipped; any other failure leaves the
// leftover where it was, with its bytes.
TEST_F(MoveAsideTest, FailedRenameKeepsTheLeftoverUnlessTheNameWasJustTaken) {
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "entries\r\n"));
  FileFaults::FailNth(FileOp::Rename, 1, EEXIST);
  ASSERT_TRUE(MovedOne(dir / "delme.dat"));
  EXPECT_EQ(Names(dir), std::set<std::string>{"delme.dat.2"});

  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "more entries\r\n"));
  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Rename, 1, EIO);
  EXPECT_FALSE(MovedOne(dir / "delme.dat"));
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), "more entries\r\n");
  EXPECT_EQ(Names(dir), (std::set<std::string>{"delme.dat", "delme.dat.2"}));
}

// A link, or a FIFO, planted under a working copy's name is moved aside as it stands: the
// name is cleared for the new copy and what the link leads to is neither moved nor touched.
TEST_F(MoveAsideTest, WhatIsPlantedUnderTheNameIsMovedAsItStands) {
  TempDir outside;
  ASSERT_TRUE(WriteBytes(outside / "notes.txt", "the user's own"));
  ASSERT_EQ(::symlink((outside / "notes.txt").c_str(), (dir / "delme.dat").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "missing").c_str(), (dir / "delme.bag").c_str()), 0);
  const MovedAside moved = MoveAside({dir / "delme.dat", dir / "delme.bag"});
  EXPECT_TRUE(moved.AllCleared());
  EXPECT_EQ(Names(dir), (std::set<std::string>{"delme.dat.1", "delme.bag.1"}));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "delme.dat.1"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "delme.bag.1"));
  EXPECT_EQ(ReadBytes(outside / "notes.txt"), "the user's own");
  EXPECT_EQ(Names(outside), std::set<std::string>{"notes.txt"});

  ASSERT_EQ(::mkfifo((dir / "delme.dat").c_str(), 0666), 0);
  EXPECT_TRUE(MovedOne(dir / "delme.dat"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "delme.dat.2"));
}

}  // namespace
