#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "capture/RegionLock.h"
#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"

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

// A lock line of four fields, as every program wrote before the boot id, or of five.
std::string LockOf(const std::string& host, const std::string& pid, const std::string& boot = "") {
  const std::string fifth = boot.empty() ? "" : " " + boot;
  return "ana " + host + " " + pid + " 2026-12-22T09:14:03+01:00" + fifth + "\r\n";
}

// This host's boot id as the system tells it; empty where it does not.
std::string BootIdHere() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string boot;
  std::getline(in, boot);
  return boot;
}

constexpr const char* kOtherBoot = "0f5e0a3c-8b1d-4c2e-9a47-6d3b2e1f0c9a";
// Above any pid_max: no process runs under it, whatever else runs beside the test.
constexpr const char* kNoProcess = "2147483646";

TEST(LockLineTest, ReadsTheFourFieldsAndMarksWhatIsMissing) {
  struct Case {
    const char* bytes;
    const char* user;
    const char* host;
    const char* pid;
    const char* start;
    const char* boot;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00\r\n", "ana", "lab-3", "4242",
       "2026-12-22T09:14:03+01:00", "", true},
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00\n", "ana", "lab-3", "4242",
       "2026-12-22T09:14:03+01:00", "", true},
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00 0f5e0a3c-8b1d-4c2e-9a47-6d3b2e1f0c9a\r\n", "ana",
       "lab-3", "4242", "2026-12-22T09:14:03+01:00", "0f5e0a3c-8b1d-4c2e-9a47-6d3b2e1f0c9a", true},
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00 0f5e0a3c-8b1d-4c2e-9a47-6d3b2e1f0c9a more\r\n",
       "ana", "lab-3", "4242", "2026-12-22T09:14:03+01:00", "0f5e0a3c-8b1d-4c2e-9a47-6d3b2e1f0c9a",
       true},
      // A fifth field that is no boot id (a later version's) is no boot id either.
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00 later fields\r\nsecond line", "ana", "lab-3",
       "4242", "2026-12-22T09:14:03+01:00", "", true},
      {"ana lab-3 4242 2026-12-22T09:14:03+01:00 0f5e0a3c-8b1d-4c2e-9a47-6d3b2e1f0c9\r\n", "ana",
       "lab-3", "4242", "2026-12-22T09:14:03+01:00", "", true},
      {"ana lab-3\r\n", "ana", "lab-3", "?", "?", "", false},
      {"ana lab-3 pid 2026\r\n", "ana", "lab-3", "pid", "2026", "", false},
      {"", "?", "?", "?", "?", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const LockOwner owner = ParseLockLine(c.bytes);
    EXPECT_EQ(owner.user, c.user);
    EXPECT_EQ(owner.host, c.host);
    EXPECT_EQ(owner.pid, c.pid);
    EXPECT_EQ(owner.start, c.start);
    EXPECT_EQ(owner.boot, c.boot);
    EXPECT_EQ(owner.complete, c.complete);
  }
}

TEST(LockLineTest, ThisProgramWritesOneLineOfItsFieldsAndThisBoot) {
  const std::string line = FormatLockLine(ThisProgram());
  const std::string boot = BootIdHere();
  EXPECT_TRUE(std::regex_match(
      line, std::regex("[^ ]+ [^ ]+ " + std::to_string(getpid()) +
                       " \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d" +
                       (boot.empty() ? "" : " " + boot) + "\r\n")))
      << line;
  EXPECT_TRUE(ParseLockLine(line).complete);
  EXPECT_EQ(FormatLockLine(ParseLockLine(line)), line);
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

// Whatever the umask of the user who takes the region, the lab's other users can read who
// holds it, and take it over once it is stale.
// The same when a stale lock is taken over: one made 0600 under a umask of 077 is replaced by a
// lock the others can read.
TEST_F(RegionLockTest, TheLockIsReadableByTheRegionsOtherUsers) {
  for (const bool stale : {false, true}) {
    SCOPED_TRACE(stale ? "a stale lock taken over" : "a new lock");
    if (stale) {
      ASSERT_TRUE(WriteBytes(path, LockOf(host, EndedProcess())));
      ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    }
    const mode_t old = umask(077);
    RegionLock lock;
    const RegionLock::Result result = lock.Take(path);
    umask(old);
    ASSERT_EQ(result, RegionLock::Result::Taken);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_TRUE(lock.Release());
  }
}

// Which lock found at the path is taken without asking: only one of this host and this boot
// whose process has ended; for this very process, one that no RegionLock holds any more. A
// lock of another boot (this host before a restart, or another machine of the same name) is
// asked about, since its process ids say nothing here. A line without a boot id is judged by
// its process alone.
TEST_F(RegionLockTest, OnlyALockOfAnEndedProcessOnThisHostIsStale) {
  struct Case {
    const char* name;
    std::string bytes;
    RegionLock::Result result;
    bool needsBoot = false;  // meaningful only where the system tells this boot's id
  };
  const std::string boot = BootIdHere();
  const std::string running = std::to_string(getppid());
  const std::vector<Case> cases = {
      {"ended process here", LockOf(host, EndedProcess()), RegionLock::Result::Taken},
      {"running process here", LockOf(host, running), RegionLock::Result::InUse},
      {"another host", LockOf("other-host", EndedProcess()), RegionLock::Result::InUse},
      {"unreadable line", "garbage\r\n", RegionLock::Result::InUse},
      {"empty file", "", RegionLock::Result::InUse},
      {"ended process of this boot", LockOf(host, kNoProcess, boot), RegionLock::Result::Taken,
       true},
      {"running process of this boot", LockOf(host, running, boot), RegionLock::Result::InUse,
       true},
      {"a pid running now, of another boot", LockOf(host, running, kOtherBoot),
       RegionLock::Result::InUse, true},
      {"an ended pid of another boot", LockOf(host, kNoProcess, kOtherBoot),
       RegionLock::Result::InUse, true},
      {"another host's other boot", LockOf("other-host", running, kOtherBoot),
       RegionLock::Result::InUse, true},
      {"a fifth field that is no boot id", LockOf(host, running, "rebooted"),
       RegionLock::Result::InUse},
      {"another boot, but not a whole line", "ana " + host + " pid 2026 " + kOtherBoot + "\r\n",
       RegionLock::Result::InUse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsBoot && boot.empty()) continue;
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    RegionLock lock;
    EXPECT_EQ(lock.Take(path), c.result);
    if (c.result == RegionLock::Result::InUse) {
      EXPECT_EQ(ReadBytes(path), c.bytes);
    }
    lock.Release();
    std::remove(path.c_str());
  }

  RegionLock gone;
  ASSERT_EQ(gone.Take(path), RegionLock::Result::Taken);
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

// TakeOver replaces only the lock the user was shown: one that another program put in its
// place since is InUse with that program's line, and is replaced only once it was shown in turn.
TEST_F(RegionLockTest, TakeOverReplacesOnlyTheLockTheUserWasShown) {
  enum class Since { Kept, Rewritten, ReplacedByNewFile, Removed };
  struct Case {
    const char* name;
    Since since;
    RegionLock::Result result;
  };
  const std::vector<Case> cases = {
      {"still the lock shown", Since::Kept, RegionLock::Result::Taken},
      {"another's line written into it", Since::Rewritten, RegionLock::Result::InUse},
      {"another's lock in its place", Since::ReplacedByNewFile, RegionLock::Result::InUse},
      {"gone since", Since::Removed, RegionLock::Result::Taken},
  };
  const std::string shown = LockOf("other-host", "4242");
  const std::string another = LockOf("third-host", "777", kOtherBoot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteBytes(path, shown));
    RegionLock lock;
    ASSERT_EQ(lock.Take(path), RegionLock::Result::InUse);
    switch (c.since) {
      case Since::Kept:
        break;
      case Since::Rewritten:
        ASSERT_TRUE(WriteBytes(path, another));
        break;
      case Since::ReplacedByNewFile:
        ASSERT_TRUE(WriteBytes(dir / "next", another));
        ASSERT_EQ(std::rename((dir / "next").c_str(), path.c_str()), 0);
        break;
      case Since::Removed:
        ASSERT_EQ(std::remove(path.c_str()), 0);
        break;
    }

    ASSERT_EQ(lock.TakeOver(path), c.result);
    if (c.result == RegionLock::Result::InUse) {
      EXPECT_EQ(lock.Owner().host, "third-host");
      EXPECT_EQ(ReadBytes(path), another) << "the newer lock stays";
      EXPECT_FALSE(lock.Held());
      ASSERT_EQ(lock.TakeOver(path), RegionLock::Result::Taken) << "once it was shown";
    }
    EXPECT_EQ(ParseLockLine(ReadBytes(path).value_or("")).pid, std::to_string(getpid()));
    EXPECT_EQ(lock.Check(), RegionLock::Holding::Ours);
    EXPECT_TRUE(lock.Release());
    EXPECT_EQ(dir.Listing(), "");
  }
}

// The replacement of a stale lock failing at any one call of it is never half made: the lock
// then holds the stale line still, or nothing (the new line was in place, but not surely on
// disk, so this program took it away again), and nothing else stays beside it.
TEST_F(RegionLockTest, AStaleLockWhoseReplacementFailsIsLeftWholeOrGone) {
  const std::string stale = LockOf(host, kNoProcess, BootIdHere());
  const std::vector<FileOp> ops = {FileOp::Open,  FileOp::Read,   FileOp::Write, FileOp::Flush,
                                   FileOp::Close, FileOp::Rename, FileOp::Unlink};
  ASSERT_TRUE(WriteBytes(path, stale));
  std::vector<int> calls;
  {
    RegionLock lock;
    ASSERT_EQ(lock.Take(path), RegionLock::Result::Taken);
    for (const FileOp op : ops) calls.push_back(FileFaults::Calls(op));
    lock.Abandon();
  }
  for (size_t i = 0; i < ops.size(); ++i) {
    for (int nth = 1; nth <= calls[i]; ++nth) {
      SCOPED_TRACE("op " + std::to_string(static_cast<int>(ops[i])) + ", call " +
                   std::to_string(nth));
      ASSERT_TRUE(WriteBytes(path, stale));
      FileFaults::Reset();
      FileFaults::FailNth(ops[i], nth, EIO);
      RegionLock lock;
      EXPECT_EQ(lock.Take(path), RegionLock::Result::Failed);
      EXPECT_FALSE(lock.Held());
      const std::optional<std::string> now = ReadBytes(path);
      EXPECT_EQ(now.value_or(stale), stale);
      EXPECT_EQ(dir.Listing(), now ? "BONARIX.LCK " : "");
    }
  }
}

// A lock that cannot be made whole is never taken and leaves no file behind, the file its line
// was written to first neither; one that cannot be removed is said so.
TEST_F(RegionLockTest, FailuresToCreateOrRemoveAreReportedAndNeverTaken) {
  for (const FileOp op :
       {FileOp::Open, FileOp::Write, FileOp::Flush, FileOp::Close, FileOp::Rename}) {
    SCOPED_TRACE(static_cast<int>(op));
    FileFaults::Reset();
    FileFaults::FailNth(op, 1, ENOSPC);
    RegionLock lock;
    EXPECT_EQ(lock.Take(path), RegionLock::Result::Failed);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(ReadBytes(path).has_value());
    EXPECT_EQ(dir.Listing(), "");
  }
  FileFaults::Reset();
  RegionLock lock;
  ASSERT_EQ(lock.Take(path), RegionLock::Result::Taken);
  FileFaults::FailNth(FileOp::Unlink, 1, EROFS);
  EXPECT_FALSE(lock.Release());
  EXPECT_FALSE(lock.Held());
  EXPECT_TRUE(ReadBytes(path).has_value());
  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Read, 1, EIO);
  RegionLock reader;
  EXPECT_EQ(reader.Take(path), RegionLock::Result::Failed) << "a lock that cannot be read";
}

}  // namespace
