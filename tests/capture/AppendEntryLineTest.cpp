/*
 * Checks that AppendEntryLine adds to the end of a file only when that file exists, and that a
 * failing open, write or close makes it return false with the failure's errno.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "capture/AppendEntryLine.h"
#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"

namespace {

// An entry as the form writes it.
const std::string kLine = "AB12-03     3    12    45     2   301  1234\r\n";

// A working copy that vanished must not come back holding only the new line.
TEST(AppendEntryLineTest, NeverCreatesTheFileAndAppendsAfterWhatIsThere) {
  TempDir dir;
  const std::string& line = kLine;
  EXPECT_FALSE(AppendEntryLine(dir / "delme.dat", line));
  EXPECT_FALSE(std::filesystem::exists(dir / "delme.dat"));
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", ""));
  EXPECT_TRUE(AppendEntryLine(dir / "delme.dat", line));
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), line);
  EXPECT_TRUE(AppendEntryLine(dir / "delme.dat", "second\r\n"));
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), line + "second\r\n");
}

TEST(AppendEntryLineTest, EveryFailureIsReported) {
  TempDir dir;
  EXPECT_FALSE(AppendEntryLine(dir / "no-dir/delme.dat", "x\r\n"));
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", ""));
  for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Close}) {
    FileFaults::Reset();
    FileFaults::FailNth(op, 1, ENOSPC);
    // Cleared so that the ENOSPC expected below can only come from this call.
    errno = 0;
    EXPECT_FALSE(AppendEntryLine(dir / "delme.dat", "x\r\n")) << static_cast<int>(op);
    EXPECT_EQ(errno, ENOSPC);
  }
  // The faults are set through static calls, not on an object of this test, so one left armed
  // could reach later tests.
  FileFaults::Reset();
}

}  // namespace
