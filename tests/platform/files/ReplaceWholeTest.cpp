#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files/FileFaults.h"
#include "platform/files/ReplaceWhole.h"
#include "tests/platform/files/OddFiles.h"
#include "tests/support/TempDir.h"

namespace {

class ReplaceWholeTest : public testing::Test {
 protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }

  // The names in the directory other than path's own: a temporary file left behind.
  int Others() const {
    int others = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      if (entry.path().filename() != "BONARIX.RUV") ++others;
    }
    return others;
  }

  TempDir dir;
  const std::string path = dir / "BONARIX.RUV";
};

TEST_F(ReplaceWholeTest, ReplacesOrCreatesTheFileKeepingItsMode) {
  ASSERT_TRUE(ReplaceWhole(path, "first\r\n"));
  EXPECT_EQ(ReadBytes(path), "first\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceWhole(path, "second\r\n"));
  EXPECT_EQ(ReadBytes(path), "second\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Others(), 0);
}

// Every step that can fail before the rename leaves the old file whole and no temporary file;
// a failed flush of the directory (its open, fsync or close) comes after the rename, so the new
// bytes stand. A look-up of the path that fails is no sign that the file is missing.
TEST_F(ReplaceWholeTest, EveryFailureIsReportedAndLeavesTheOldFile) {
  struct Case {
    FileOp op;
    int nth;
    const char* expected;
  };
  const Case cases[] = {
      {FileOp::Open, 1, "old"},  {FileOp::Write, 1, "old"},  {FileOp::Flush, 1, "old"},
      {FileOp::Close, 1, "old"}, {FileOp::Rename, 1, "old"}, {FileOp::Flush, 2, "new"},
      {FileOp::Stat, 1, "old"},  {FileOp::List, 1, "old"},   {FileOp::Open, 2, "new"},
      {FileOp::Close, 2, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op) * 10 + c.nth);
    ASSERT_TRUE(WriteBytes(path, "old"));
    FileFaults::Reset();
    FileFaults::FailNth(c.op, c.nth, ENOSPC);
    errno = 0;
    EXPECT_FALSE(ReplaceWhole(path, "new"));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(ReadBytes(path), c.expected);
    EXPECT_EQ(Others(), 0);
  }
}

// A name ReplaceWhole would take for its temporary file, planted in the shared folder by
// another program or user: never opened, so never written through, and left as it was.
struct Planted {
  const char* name;
  bool (*plant)(const std::string& at, const TempDir& outside, std::optional<HeldFifo>& fifo);
};

const Planted kPlanted[] = {
    {"a link to a file outside the folder",
     [](const std::string& at, const TempDir& outside, std::optional<HeldFifo>&) {
       return ::symlink((outside / "theirs").c_str(), at.c_str()) == 0;
     }},
    {"a link to a missing file outside the folder",
     [](const std::string& at, const TempDir& outside, std::optional<HeldFifo>&) {
       return ::symlink((outside / "missing").c_str(), at.c_str()) == 0;
     }},
    {"another program's file", [](const std::string& at, const TempDir&,
                                  std::optional<HeldFifo>&) { return WriteBytes(at, "mine"); }},
    {"a FIFO",
     [](const std::string& at, const TempDir&, std::optional<HeldFifo>& fifo) {
       fifo.emplace(at);
       return fifo->Made();
     }},
};

TEST_F(ReplaceWholeTest, ANameTakenBesideTheFileIsNeverWrittenThrough) {
  // The temporary file's first name, and the name of every earlier version's.
  const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
  for (const bool targetExists : {true, false}) {
    for (const Planted& planted : kPlanted) {
      SCOPED_TRACE(std::string(planted.name) +
                   (targetExists ? ", over a file" : ", no file there"));
      TempDir outside;
      ASSERT_TRUE(WriteBytes(outside / "theirs", "theirs"));
      ASSERT_EQ(::chmod((outside / "theirs").c_str(), 0644), 0);
      std::remove(path.c_str());
      if (targetExists) {
        ASSERT_TRUE(WriteBytes(path, "old"));
      }
      std::optional<HeldFifo> fifo;
      ASSERT_TRUE(planted.plant(temp, outside, fifo));
      struct stat before {};
      ASSERT_EQ(::lstat(temp.c_str(), &before), 0);

      ASSERT_TRUE(ReplaceWhole(path, "new"));
      EXPECT_EQ(ReadBytes(path), "new");
      EXPECT_EQ(ReadBytes(outside / "theirs"), "theirs");
      EXPECT_EQ(ModeOf(outside / "theirs"), 0644u);
      EXPECT_FALSE(std::filesystem::exists(outside / "missing"));
      struct stat after {};
      ASSERT_EQ(::lstat(temp.c_str(), &after), 0) << "what was planted is not ours to remove";
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(Others(), 1) << "no temporary file of ours is left";
      std::remove(temp.c_str());
    }
  }
}

// A FIFO, or a directory, where the file should be is left standing. (No device here: a
// regression run as root would replace the system's own.)
TEST_F(ReplaceWholeTest, WhatIsNotARegularFileIsNeverReplaced) {
  for (const OddKind kind : {OddKind::Fifo, OddKind::Directory}) {
    SCOPED_TRACE(NameOf(kind));
    std::filesystem::remove_all(path);
    std::optional<HeldFifo> fifo;
    ASSERT_TRUE(PutOdd(kind, path, fifo));
    errno = 0;
    EXPECT_FALSE(ReplaceWhole(path, "new"));
    EXPECT_EQ(errno, OpenErrorOf(kind));
    EXPECT_EQ(kind == OddKind::Fifo, std::filesystem::is_fifo(path));
    EXPECT_EQ(kind == OddKind::Directory, std::filesystem::is_directory(path));
    EXPECT_EQ(Others(), 0);
  }
}

// The replacement takes the old file's mode, whatever the umask; a new file takes the umask's.
TEST_F(ReplaceWholeTest, KeepsTheModeOfTheFileItReplacesWhateverTheUmask) {
  const struct {
    unsigned oldMode;  // 0: no file there
    mode_t umask;
    unsigned expected;
  } cases[] = {
      {0640, 000, 0640}, {0640, 077, 0640}, {0664, 077, 0664},
      {0600, 000, 0600}, {0, 077, 0600},    {0, 002, 0664},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldMode) + " under umask " + std::to_string(c.umask));
    std::remove(path.c_str());
    if (c.oldMode != 0) {
      ASSERT_TRUE(WriteBytes(path, "old"));
      ASSERT_EQ(::chmod(path.c_str(), c.oldMode), 0);
    }
    const ScopedUmask mask(c.umask);
    ASSERT_TRUE(ReplaceWhole(path, "new"));
    EXPECT_EQ(ModeOf(path), c.expected);
    EXPECT_EQ(ReadBytes(path), "new");
  }
}

// Another user's file keeps its group, so the lab's group can still reach it; with no file
// there, a set-group-id folder gives its own group as the system does.
TEST_F(ReplaceWholeTest, KeepsTheGroupOfTheFileItReplaces) {
  const std::optional<gid_t> other = OtherGroup();
  if (!other) GTEST_SKIP() << "this user is in no other group";
  ASSERT_TRUE(WriteBytes(path, "old"));
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), *other), 0);
  ASSERT_TRUE(ReplaceWhole(path, "new"));
  EXPECT_EQ(GroupOf(path), *other);
  EXPECT_EQ(ModeOf(path), 0664u);

  ASSERT_EQ(::mkdir((dir / "shared").c_str(), 0775), 0);
  ASSERT_EQ(::chown((dir / "shared").c_str(), static_cast<uid_t>(-1), *other), 0);
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 02775), 0);
  ASSERT_TRUE(ReplaceWhole(dir / "shared/BONARIX.RUV", "new"));
  EXPECT_EQ(GroupOf(dir / "shared/BONARIX.RUV"), *other);
}

}  // namespace
