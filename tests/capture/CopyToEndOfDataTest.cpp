/*
 * Tests a copy that stops at the first Ctrl-Z and gives 0 or -1. A parameterised table checks the
 * bytes copied around the boundaries of the 4096-byte reads; separate tests cover missing files,
 * path lookup and a read error. The last one counts the file calls of a good copy, then repeats it
 * with those calls failing in turn.
 */
#include "capture/CopyToEndOfData.h"

#include "platform/files/FileFaults.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// 4096 is not a multiple of 10, so the second block starts with 6, not 0, and a block repeated or
// left out shows in the bytes.
std::string Pattern(size_t n) {
  std::string bytes;
  for (size_t i = 0; i < n; ++i) {
    bytes += static_cast<char>('0' + i % 10);
  }
  return bytes;
}

struct CopyCase {
  const char* name;
  std::string source;
  std::string copied;
};

class CopyToEndOfDataTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyToEndOfDataTest, CopiesUpToTheFirstCtrlZ) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "base.dat", GetParam().source));
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", "stale bytes of an earlier copy"));
  EXPECT_EQ(CopyToEndOfData(dir / "base.dat", dir / "delme.dat"), 0);
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), GetParam().copied);
  EXPECT_EQ(ReadBytes(dir / "base.dat"), GetParam().source) << "the source is only read";
}

// The literals are split after \x1a because a hex escape takes in every hex digit that follows:
// joined to "all" it would read as \x1aa. The NUL case passes its length, 6, since the string
// would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyToEndOfDataTest,
    testing::Values(
        CopyCase{"CtrlZWithTrailingBytes", "l1\r\nl2\r\n\x1a" "junk\r\n\x1a", "l1\r\nl2\r\n"},
        CopyCase{"TenThousandBytesInThreeReads", Pattern(10000), Pattern(10000)},
        CopyCase{"EmptyFile", "", ""},
        CopyCase{"CtrlZFirstByte", "\x1a" "all of it junk", ""},
        CopyCase{"CtrlZOpensTheSecondRead", Pattern(4096) + "\x1a" "x", Pattern(4096)},
        CopyCase{"CtrlZEndsTheFirstRead", Pattern(4095) + "\x1a" + Pattern(10), Pattern(4095)},
        CopyCase{"ManyReads", Pattern(200001), Pattern(200001)},
        CopyCase{"CtrlZAfterSixteenReads", Pattern(65536) + "\x1a" "x", Pattern(65536)},
        CopyCase{"NulAndCrBytesAreCopiedAsTheyStand", std::string("a\0\r\r\nb", 6),
                 std::string("a\0\r\r\nb", 6)}),
    [](const auto& info) { return std::string(info.param.name); });

// The old copy is gone even though the call fails, so the result must be checked before the
// destination is used.
TEST(CopyToEndOfDataFailures, MissingSourceLeavesAnEmptyDestination) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "delme.bag", "old copy"));
  EXPECT_EQ(CopyToEndOfData(dir / "bag.dat", dir / "delme.bag"), -1);
  EXPECT_EQ(ReadBytes(dir / "delme.bag"), "");
}

TEST(CopyToEndOfDataFailures, DestinationThatCannotBeMadeFails) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "base.dat", "x"));
  EXPECT_EQ(CopyToEndOfData(dir / "base.dat", dir / "no-such-dir/delme.dat"), -1);
}

TEST(CopyToEndOfDataFailures, FindsTheSourceInAnotherCase) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "PACBASE.DAT", "entry\r\n"));
  EXPECT_EQ(CopyToEndOfData(dir.Path() + "\\PACbase.dat", dir / "delme.dat"), 0);
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), "entry\r\n");
}

TEST(CopyToEndOfDataFailures, ReadErrorKeepsWhatWasReadBeforeIt) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "base.dat", Pattern(10000)));
  FileFaults::Reset();
  // Two full reads come first, 2 x 4096 = 8192 bytes, and these must reach the destination
  // although the result is -1.
  FileFaults::FailNth(FileOp::Read, 3, EIO);
  EXPECT_EQ(CopyToEndOfData(dir / "base.dat", dir / "delme.dat"), -1);
  FileFaults::Reset();
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), Pattern(8192));
}

// Every failing step of the copy must give -1: a truncated working copy reported as good could
// later replace the real database file.
TEST(CopyToEndOfDataFailures, EveryInjectedFaultGivesMinusOne) {
  TempDir dir;
  // 24 reads take 98304 bytes; the 25th holds the last 1696 digits and the Ctrl-Z, and no read
  // follows it.
  const std::string source = Pattern(100000) + "\x1a" "tail";
  ASSERT_TRUE(WriteBytes(dir / "base.dat", source));
  const auto copy = [&] { return CopyToEndOfData(dir / "base.dat", dir / "delme.dat"); };
  int faultFree = -1;
  const CallCounts calls = CountCalls([&] { faultFree = copy(); });
  ASSERT_EQ(faultFree, 0);
  EXPECT_EQ(CallsOf(calls, FileOp::Open), 2) << "both files are opened";
  EXPECT_EQ(CallsOf(calls, FileOp::Read), 25) << "reads of 4096 bytes, the last one holding the Ctrl-Z";
  EXPECT_GE(CallsOf(calls, FileOp::Write), 2);
  EXPECT_EQ(CallsOf(calls, FileOp::Close), 1) << "only the destination's close is examined";

  const int tried = ForEachCall(calls, [&](const SweptCall& call) {
    int result = 0;
    RunWithFault(kFaultKinds[call.kind].op, call.nth, ENOSPC, [&] { result = copy(); });
    EXPECT_EQ(result, -1) << call.where;
  });
  // The floor is the sum of the counts above, 2 + 25 + 2 + 1, so a sweep that ran few or no faults
  // fails.
  EXPECT_GE(tried, 30);
}

}  // namespace
