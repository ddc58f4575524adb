#include "platform/files/ReplaceWhole.h"

#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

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
// a failed flush of the directory comes after the rename, so the new bytes stand.
TEST_F(ReplaceWholeTest, EveryFailureIsReportedAndLeavesTheOldFile) {
  struct Case {
    FileOp op;
    int nth;
    const char* expected;
  };
  const Case cases[] = {
      {FileOp::Open, 1, "old"},   {FileOp::Write, 1, "old"}, {FileOp::Flush, 1, "old"},
      {FileOp::Close, 1, "old"},  {FileOp::Rename, 1, "old"}, {FileOp::Flush, 2, "new"},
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

}  // namespace
