#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "capture/CopyToEndOfData.h"
#include "platform/files/FileFaults.h"
#include "tests/platform/files/OddFiles.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/TempDir.h"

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
  EXPECT_EQ(CopyToEndOfData(dir / "base.dat", dir / "delme.dat"), 0);
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), GetParam().copied);
  EXPECT_EQ(ReadBytes(dir / "base.dat"), GetParam().source) << "the source is only read";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyToEndOfDataTest,
    testing::Values(CopyCase{"CtrlZWithTrailingBytes",
                             "l1\r\nl2\r\n\x1a"
                             "junk\r\n\x1a",
                             "l1\r\nl2\r\n"},
                    CopyCase{"TenThousandBytesInThreeReads", Pattern(10000), Pattern(10000)},
                    CopyCase{"EmptyFile", "", ""},
                    CopyCase{"CtrlZFirstByte",
                             "\x1a"
                             "all of it junk",
                             ""},
                    CopyCase{"CtrlZOpensTheSecondRead",
                             Pattern(4096) + "\x1a"
                                             "x",
                             Pattern(4096)},
                    CopyCase{"CtrlZEndsTheFirstRead", Pattern(4095) + "\x1a" + Pattern(10),
                             Pattern(4095)},
                    CopyCase{"ManyReads", Pattern(200001), Pattern(200001)},
                    CopyCase{"CtrlZAfterSixteenReads",
                             Pattern(65536) + "\x1a"
                                              "x",
                             Pattern(65536)},
                    CopyCase{"NulAndCrBytesAreCopiedAsTheyStand", std::string("a\0\r\r\nb", 6),
                             std::string("a\0\r\r\nb", 6)}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CopyToEndOfDataFailures, MissingSourceLeavesAnEmptyDestination) {
  TempDir dir;
  EXPECT_EQ(CopyToEndOfData(dir / "bag.dat", dir / "delme.bag"), -1);
  EXPECT_EQ(ReadBytes(dir / "delme.bag"), "");
}

// The working names are cleared before a copy is made (MoveAside): whatever stands there now is
// another program's, or planted, and the copy neither writes through it nor replaces it.
TEST(CopyToEndOfDataFailures, ANameTakenSinceItWasClearedIsLeftAsItIsAndFails) {
  const struct {
    const char* name;
    const char* planted;  // a file's bytes, or "->name" for a link to outside/name
  } cases[] = {
      {"another program's copy", "its entries\r\n"},
      {"a link to a user's file outside", "->notes.txt"},
      {"a link to a missing file outside", "->missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir outside;
    ASSERT_TRUE(WriteBytes(outside / "notes.txt", "the user's own"));
    ASSERT_TRUE(WriteBytes(dir / "BASE.DAT", "entry\r\n"));
    const std::string planted = c.planted;
    if (planted.rfind("->", 0) == 0) {
      ASSERT_EQ(::symlink((outside / planted.substr(2)).c_str(), (dir / "delme.dat").c_str()), 0);
    } else {
      ASSERT_TRUE(WriteBytes(dir / "delme.dat", planted));
    }
    EXPECT_EQ(CopyToEndOfData(dir / "BASE.DAT", dir / "delme.dat"), -1);
    EXPECT_EQ(ReadBytes(outside / "notes.txt"), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(outside / "missing"));
    if (planted.rfind("->", 0) == 0) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir / "delme.dat"));
    } else {
      EXPECT_EQ(ReadBytes(dir / "delme.dat"), planted);
    }
  }
}

// The copy is renamed over BASE.DAT or BAG.DAT at the end of the run: made with the source's
// mode, whatever the umask, the lab's other users keep their access. With no source there is
// nothing to keep, and the umask decides.
TEST(CopyToEndOfDataAccess, TheCopyTakesTheSourcesModeWhateverTheUmask) {
  const struct {
    unsigned sourceMode;  // 0: no source
    mode_t umask;
    unsigned expected;
  } cases[] = {
      {0664, 077, 0664}, {0664, 000, 0664}, {0640, 000, 0640}, {0600, 002, 0600}, {0, 077, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceMode) + " under umask " + std::to_string(c.umask));
    TempDir dir;
    if (c.sourceMode != 0) {
      ASSERT_TRUE(WriteBytes(dir / "BASE.DAT", "entry\r\n"));
      ASSERT_EQ(::chmod((dir / "BASE.DAT").c_str(), c.sourceMode), 0);
    }
    const ScopedUmask mask(c.umask);
    EXPECT_EQ(CopyToEndOfData(dir / "BASE.DAT", dir / "delme.dat"), c.sourceMode != 0 ? 0 : -1);
    EXPECT_EQ(ModeOf(dir / "delme.dat"), c.expected);
  }
}

TEST(CopyToEndOfDataAccess, TheCopyTakesTheSourcesGroup) {
  const std::optional<gid_t> other = OtherGroup();
  if (!other) GTEST_SKIP() << "this user is in no other group";
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "BAG.DAT", "bags\r\n"));
  ASSERT_EQ(::chown((dir / "BAG.DAT").c_str(), static_cast<uid_t>(-1), *other), 0);
  EXPECT_EQ(CopyToEndOfData(dir / "BAG.DAT", dir / "delme.bag"), 0);
  EXPECT_EQ(GroupOf(dir / "delme.bag"), *other);
}

// A FIFO or a device as BASE.DAT or BAG.DAT fails at once, before any read (the planned read
// failure would end a read that should not have been made, rather than the test waiting on the
// FIFO or the copy filling the disk from /dev/zero).
TEST(CopyToEndOfDataFailures, ASourceThatIsNotARegularFileFailsBeforeAnyRead) {
  for (const OddKind kind : kOddKinds) {
    SCOPED_TRACE(NameOf(kind));
    TempDir dir;
    std::optional<HeldFifo> fifo;
    ASSERT_TRUE(PutOdd(kind, dir / "BAG.DAT", fifo));
    FileFaults::Reset();
    FileFaults::FailNth(FileOp::Read, 1, EIO);
    EXPECT_EQ(CopyToEndOfData(dir / "BAG.DAT", dir / "delme.bag"), -1);
    EXPECT_EQ(FileFaults::Calls(FileOp::Read), 0);
    FileFaults::Reset();
    EXPECT_EQ(ReadBytes(dir / "delme.bag"), "");
  }
}

// A source whose reads yield more than its size (as those of /proc do) is copied no further
// than the size it had when it was opened.
TEST(CopyToEndOfDataFailures, TheCopyEndsAtTheSizeTheSourceHadWhenItWasOpened) {
  TempDir dir;
  EXPECT_EQ(CopyToEndOfData("/proc/self/status", dir / "delme.dat"), 0);
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), "");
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
  const std::string source = Pattern(100000) +
                             "\x1a"
                             "tail";
  ASSERT_TRUE(WriteBytes(dir / "base.dat", source));
  // Each copy is made new, as after MoveAside: the last one's is removed first.
  const auto copy = [&] {
    std::remove((dir / "delme.dat").c_str());
    return CopyToEndOfData(dir / "base.dat", dir / "delme.dat");
  };
  int faultFree = -1;
  const CallCounts calls = CountCalls([&] { faultFree = copy(); });
  ASSERT_EQ(faultFree, 0);
  EXPECT_EQ(CallsOf(calls, FileOp::Open), 2) << "both files are opened";
  EXPECT_EQ(CallsOf(calls, FileOp::Read), 25)
      << "reads of 4096 bytes, the last one holding the Ctrl-Z";
  EXPECT_GE(CallsOf(calls, FileOp::Write), 2);
  EXPECT_EQ(CallsOf(calls, FileOp::Close), 1) << "only the destination's close is examined";

  const int tried = ForEachCall(calls, [&](const SweptCall& call) {
    int result = 0;
    RunWithFault(kFaultKinds[call.kind].op, call.nth, ENOSPC, [&] { result = copy(); });
    EXPECT_EQ(result, -1) << call.where;
  });
  EXPECT_GE(tried, 30);
}

}  // namespace
