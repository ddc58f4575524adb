/*
 * Checks the lock file that lets one program at a time work in a region. The first tests cover its
 * single line of text, written by FormatLockLine and read by ParseLockLine; the others follow
 * RegionLock objects through taking, refusing, taking over, abandoning and releasing a lock at one
 * path. Two RegionLock objects in this process stand for two programs, and the bytes at the path
 * show who holds the lock.
 */
#include "capture/RegionLock.h"

#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

// The id of a process that has ended (and been waited for), so that nothing runs under it.
std::string EndedProcess() {
  // Until it is waited for, an ended child stays in the process table and its id still counts as
  // existing. The child leaves by _exit so that it runs none of the exit handlers it inherited
  // from the test program.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return std::to_string(child);
}

// Fields in file order: user, host, process id, start time.
std::string LockOf(const std::string& host, const std::string& pid) {
  return "ana " + host + " " + pid + " 2026-12-22T09:14:03+01:00\r\n";
}

TEST(LockLineTest, ReadsTheFourFieldsAndMarksWhatIsMissing) {
  struct Case {
    const char* bytes;
    const char* user;
    const char* host;
    const char* pid;
    const char* start;
    bool complete;
  };
  // Either line end is accepted, and further fields or lines are ignored. A missing field reads as
  // "?". Four fields are not enough for a complete line: "pid" and "2026" are kept as read, yet
  // complete is false.
  const std::vector<Case> cases = {
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00\r\n", "ana", "lab-3", "4242",
       "2026-12-22T09:14:03+01:00", true},
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00\n", "ana", "lab-3", "4242",
       "2026-12-22T09:14:03+01:00", true},
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00 later fields\r\nsecond line", "ana", "lab-3",
       "4242", "2026-12-22T09:14:03+01:00", true},
      {"ana lab-3\r\n", "ana", "lab-3", "?", "?", false},
      {"ana lab-3 pid 2026\r\n", "ana", "lab-3", "pid", "2026", false},
      {"", "?", "?", "?", "?", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const LockOwner owner = ParseLockLine(c.bytes);
    EXPECT_EQ(owner.user, c.user);
    EXPECT_EQ(owner.host, c.host);
    EXPECT_EQ(owner.pid, c.pid);
    EXPECT_EQ(owner.start, c.start);
    EXPECT_EQ(owner.complete, c.complete);
  }
}

TEST(LockLineTest, ThisProgramWritesOneLineOfFourFields) {
  const std::string line = FormatLockLine(ThisProgram());
  // The match covers the whole text, so a second line or a blank inside the user or host name
  // would fail it. The time carries its offset from UTC as hours and minutes.
  EXPECT_TRUE(std::regex_match(
      line, std::regex("[^ ]+ [^ ]+ " + std::to_string(getpid()) +
                       " \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\r\n")))
      << line;
  EXPECT_TRUE(ParseLockLine(line).complete);
}

class RegionLockTest : public testing::Test {
protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }

  // Must stay before path, which is built from it; members are initialised in the order of their
  // declaration.
  TempDir dir;
  std::string path = dir / "BONARIX.LCK";
  std::string host = ThisProgram().host;
};

TEST_F(RegionLockTest, OneHolderAtATimeAndTheFileGoesOnlyOnRelease) {
  RegionLock first;
  ASSERT_EQ(first.Take(path), RegionLock::Result::Taken);
  const std::string line = *ReadBytes(path);
  // Reading the line and formatting it again gives the same bytes, so the file holds nothing
  // beyond the four fields.
  EXPECT_EQ(line, FormatLockLine(ParseLockLine(line)));
  EXPECT_EQ(ParseLockLine(line).pid, std::to_string(getpid()));

  RegionLock second;
  // Both objects carry this process's id, so a lock held within the same process has to be refused
  // too.
  EXPECT_EQ(second.Take(dir / "bonarix.lck"), RegionLock::Result::InUse) << "in any case";
  EXPECT_EQ(second.Owner().pid, std::to_string(getpid()));
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(first.Check(), RegionLock::Holding::Ours);

  EXPECT_TRUE(first.Release());
  EXPECT_FALSE(ReadBytes(path).has_value());
  // The object refused above can take the lock once the file is gone.
  EXPECT_EQ(second.Take(path), RegionLock::Result::Taken);
}

// Which lock found at the path is taken without asking: only one of this host whose process
// has ended; for this very process, one that no RegionLock holds any more.
TEST_F(RegionLockTest, OnlyALockOfAnEndedProcessOnThisHostIsStale) {
  struct Case {
    const char* name;
    std::string bytes;
    RegionLock::Result result;
  };
  // The parent process serves as one that surely still runs. The other host's lock names an ended
  // id as well, but an id says nothing about processes on another machine, so it stays in use. A
  // line without a readable host and id cannot be judged and is refused too.
  const std::vector<Case> cases = {
      {"ended process here", LockOf(host, EndedProcess()), RegionLock::Result::Taken},
      {"running process here", LockOf(host, std::to_string(getppid())), RegionLock::Result::InUse},
      {"another host", LockOf("other-host", EndedProcess()), RegionLock::Result::InUse},
      {"unreadable line", "garbage\r\n", RegionLock::Result::InUse},
      {"empty file", "", RegionLock::Result::InUse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    RegionLock lock;
    EXPECT_EQ(lock.Take(path), c.result);
    if (c.result == RegionLock::Result::InUse) {
      // A refused Take leaves the other holder's file byte for byte as it was.
      EXPECT_EQ(ReadBytes(path), c.bytes);
    }
    lock.Release();
    // Release does not remove a lock this object never got, so the file is deleted here before the
    // next case.
    std::remove(path.c_str());
  }

  RegionLock gone;
  ASSERT_EQ(gone.Take(path), RegionLock::Result::Taken);
  // The file left behind names this process, which is still running, so the id alone would say
  // that it is in use. Next gets it because no object holds it any more.
  gone.Abandon();
  EXPECT_TRUE(ReadBytes(path).has_value()) << "an ended run keeps its lock file";
  RegionLock next;
  EXPECT_EQ(next.Take(path), RegionLock::Result::Taken);
}

TEST_F(RegionLockTest, TakeOverReplacesTheOtherLockAndTheOtherThenFindsItTaken) {
  RegionLock first;
  ASSERT_EQ(first.Take(path), RegionLock::Result::Taken);
  RegionLock second;
  ASSERT_EQ(second.Take(path), RegionLock::Result::InUse);
  ASSERT_EQ(second.TakeOver(path), RegionLock::Result::Taken);

  EXPECT_EQ(first.Check(), RegionLock::Holding::TakenOver);
  // Having nothing left to remove counts as success: the first lock was lost to the second, not
  // kept by a failed unlink.
  EXPECT_TRUE(first.Release());
  EXPECT_TRUE(ReadBytes(path).has_value()) << "the first never removes the second's lock";
  EXPECT_EQ(second.Check(), RegionLock::Holding::Ours);
}

// A lock that cannot be made whole is never taken and leaves no file behind; one that cannot
// be removed is said so.
TEST_F(RegionLockTest, FailuresToCreateOrRemoveAreReportedAndNeverTaken) {
  for (const FileOp op : {FileOp::Open, FileOp::Write, FileOp::Close}) {
    SCOPED_TRACE(static_cast<int>(op));
    FileFaults::Reset();
    FileFaults::FailNth(op, 1, ENOSPC);
    RegionLock lock;
    EXPECT_EQ(lock.Take(path), RegionLock::Result::Failed);
    // The error of the failing step must still be in errno after the unfinished file has been
    // removed, since the caller reads it there.
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(ReadBytes(path).has_value());
  }
  FileFaults::Reset();
  RegionLock lock;
  ASSERT_EQ(lock.Take(path), RegionLock::Result::Taken);
  FileFaults::FailNth(FileOp::Unlink, 1, EROFS);
  EXPECT_FALSE(lock.Release());
  // The object lets go even though its file could not be removed.
  EXPECT_FALSE(lock.Held());
  EXPECT_TRUE(ReadBytes(path).has_value());
  FileFaults::Reset();
  // The lock file left by the failed release above is still there, so Take has to read it to learn
  // its owner. An unreadable lock is a failure, neither free nor in use.
  FileFaults::FailNth(FileOp::Read, 1, EIO);
  RegionLock reader;
  EXPECT_EQ(reader.Take(path), RegionLock::Result::Failed) << "a lock that cannot be read";
}

}  // namespace
