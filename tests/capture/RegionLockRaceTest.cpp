// Many programs on one region's lock at the same moment, each a real process: of those that
// find a stale lock together exactly one may believe it holds the region, and a program
// reading the lock while others take and release it never finds half a line.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "capture/RegionLock.h"
#include "tests/support/TempDir.h"

namespace {

// 50 programs started together, 50 times over: half a second, two or three under a sanitizer.
constexpr int kRounds = 50;
constexpr int kRacers = 50;

// Above any pid_max, so no process can run under it while the rounds fork their racers.
constexpr const char* kNoProcess = "2147483646";

// A pipe whose ends are closed once; a child closes the ends it does not use at once, or the
// other side would never see the end of the pipe.
class Pipe {
 public:
  Pipe() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool Made() const { return fds_[0] >= 0; }
  int Read() const { return fds_[0]; }
  int Write() const { return fds_[1]; }
  void CloseRead() { CloseEnd(fds_[0]); }
  void CloseWrite() { CloseEnd(fds_[1]); }

 private:
  static void CloseEnd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fds_[2];
};

// Blocks until every writer of the pipe has closed it: the barrier all children start on.
void WaitForEnd(int fd) {
  char byte;
  for (;;) {
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) return;
  }
}

// Whether every writer of the pipe has closed it, without waiting.
bool Ended(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return ::poll(&entry, 1, 0) == 1;
}

// What one child tells its parent; small enough for one atomic write to a pipe.
struct Report {
  pid_t pid = 0;
  int result = -1;         // a racer's RegionLock::Result
  int good = 0;            // a reader's reads of a whole line; a taker's takes
  int bad = 0;             // a reader's reads of half a line; a taker's failed takes and releases
  char firstBad[48] = {};  // the first half line a reader read
};

void Send(int fd, const Report& report) {
  ssize_t n;
  do {
    n = ::write(fd, &report, sizeof report);
  } while (n < 0 && errno == EINTR);
}

// The reports of the children; fewer when one died before it could send its own.
std::vector<Report> Receive(int fd, int children) {
  std::vector<Report> reports;
  Report report;
  while (static_cast<int>(reports.size()) < children) {
    const ssize_t n = ::read(fd, &report, sizeof report);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof report)) break;
    reports.push_back(report);
  }
  return reports;
}

// Forks a child that runs body and ends; its pid, or -1.
template <typename Body>
pid_t Spawn(Body body) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  body();
  ::_exit(0);
}

void WaitAll(const std::vector<pid_t>& children) {
  for (const pid_t child : children) ::waitpid(child, nullptr, 0);
}

// A lock of this host and this boot whose process is gone.
std::string StaleLockLine() {
  LockOwner owner = ThisProgram();
  owner.pid = kNoProcess;
  return FormatLockLine(owner);
}

// Every racer starts at once on a stale lock of this host and this boot and keeps what it
// took until all have told: only one of them can have replaced the stale line.
TEST(RegionLockRaceTest, OfManyTakingOneStaleLockAtOnceExactlyOneHoldsIt) {
  TempDir dir;
  const std::string path = dir / "BONARIX.LCK";
  const std::string stale = StaleLockLine();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(WriteBytes(path, stale));
    Pipe start, release, reports;
    ASSERT_TRUE(start.Made() && release.Made() && reports.Made());
    std::vector<pid_t> racers;
    for (int i = 0; i < kRacers; ++i) {
      const pid_t racer = Spawn([&] {
        start.CloseWrite();
        release.CloseWrite();
        reports.CloseRead();
        WaitForEnd(start.Read());
        RegionLock lock;
        Report report;
        report.pid = ::getpid();
        report.result = static_cast<int>(lock.Take(path));
        Send(reports.Write(), report);
        WaitForEnd(release.Read());
      });
      ASSERT_GT(racer, 0) << "fork";
      racers.push_back(racer);
    }
    start.CloseWrite();
    reports.CloseWrite();
    const std::vector<Report> told = Receive(reports.Read(), kRacers);
    release.CloseWrite();
    WaitAll(racers);

    ASSERT_EQ(told.size(), static_cast<size_t>(kRacers));
    std::vector<pid_t> holders;
    for (const Report& report : told) {
      if (report.result == static_cast<int>(RegionLock::Result::Taken)) {
        holders.push_back(report.pid);
      } else {
        EXPECT_EQ(report.result, static_cast<int>(RegionLock::Result::InUse)) << report.pid;
      }
    }
    ASSERT_EQ(holders.size(), 1u);
    const LockOwner owner = ParseLockLine(ReadBytes(path).value_or(""));
    EXPECT_EQ(owner.pid, std::to_string(holders.front())) << "the holder's line is the lock";
    EXPECT_EQ(dir.Listing(), "BONARIX.LCK ") << "no temporary file stays behind";
    std::remove(path.c_str());
  }
}

// Readers read the lock over and over while takers take and release it: every read finds no
// file or one whole line, never the file of a lock whose line is not written yet.
TEST(RegionLockRaceTest, AReaderNeverSeesHalfALine) {
  constexpr int kTakers = 4;
  constexpr int kReaders = 3;
  constexpr int kTakesEach = 100;
  TempDir dir;
  const std::string path = dir / "BONARIX.LCK";
  Pipe start, stop, takerReports, readerReports;
  ASSERT_TRUE(start.Made() && stop.Made() && takerReports.Made() && readerReports.Made());
  const auto closeUnused = [&] {
    start.CloseWrite();
    stop.CloseWrite();
    takerReports.CloseRead();
    readerReports.CloseRead();
  };
  std::vector<pid_t> children;
  for (int i = 0; i < kReaders; ++i) {
    children.push_back(Spawn([&] {
      closeUnused();
      WaitForEnd(start.Read());
      Report report;
      while (!Ended(stop.Read())) {
        const std::optional<std::string> bytes = ReadBytes(path);
        if (!bytes) continue;
        const bool whole = ParseLockLine(*bytes).complete && bytes->size() >= 2 &&
                           bytes->find("\r\n") == bytes->size() - 2;
        if (whole) {
          ++report.good;
        } else if (report.bad++ == 0) {
          std::snprintf(report.firstBad, sizeof report.firstBad, "%s", bytes->c_str());
        }
      }
      Send(readerReports.Write(), report);
    }));
  }
  for (int i = 0; i < kTakers; ++i) {
    children.push_back(Spawn([&] {
      closeUnused();
      WaitForEnd(start.Read());
      Report report;
      for (int take = 0; take < kTakesEach; ++take) {
        RegionLock lock;
        const RegionLock::Result result = lock.Take(path);
        if (result == RegionLock::Result::Failed) ++report.bad;
        if (result == RegionLock::Result::Taken) ++report.good;
        if (lock.Held() && !lock.Release()) ++report.bad;
      }
      Send(takerReports.Write(), report);
    }));
  }
  for (const pid_t child : children) ASSERT_GT(child, 0) << "fork";
  start.CloseWrite();
  takerReports.CloseWrite();
  readerReports.CloseWrite();
  const std::vector<Report> takers = Receive(takerReports.Read(), kTakers);
  stop.CloseWrite();
  const std::vector<Report> readers = Receive(readerReports.Read(), kReaders);
  WaitAll(children);

  ASSERT_EQ(takers.size(), static_cast<size_t>(kTakers));
  ASSERT_EQ(readers.size(), static_cast<size_t>(kReaders));
  int taken = 0;
  for (const Report& taker : takers) {
    EXPECT_EQ(taker.bad, 0) << "takes or releases that failed";
    taken += taker.good;
  }
  EXPECT_GT(taken, 0);
  int wholeLines = 0;
  for (const Report& reader : readers) {
    EXPECT_EQ(reader.bad, 0) << "reads of half a line, the first: \"" << reader.firstBad << "\"";
    wholeLines += reader.good;
  }
  EXPECT_GT(wholeLines, 0) << "the readers never met a lock, so they proved nothing";
  EXPECT_EQ(dir.Listing(), "") << "every lock released, no temporary file left";
}

}  // namespace
