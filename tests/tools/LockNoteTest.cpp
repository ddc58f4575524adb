// The note bonarix-check gives of a region's lock: the line of four fields older programs write
// and the line with the host's boot id after them, and which of them it tells as left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "tools/LockNote.h"

namespace {

constexpr const char* kOtherBoot = "0f5e0a3c-8b1d-4c2e-9a47-6d3b2e1f0c9a";
constexpr const char* kHeld = "the region is held by \"ann\" on \"";
constexpr const char* kRestarted =
    "; it was taken on another boot of a host of this name (this one before a restart, or "
    "another machine so named): the program asks before taking it over";
constexpr const char* kGone =
    "; that process no longer runs on this host: the lock was left behind by a program that ended";

std::string ThisHost() {
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

std::string BootIdHere() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string boot;
  std::getline(in, boot);
  return boot;
}

std::string Line(const std::string& host, const std::string& pid, const std::string& boot) {
  const std::string fifth = boot.empty() ? "" : " " + boot;
  return "ann " + host + " " + pid + " 2026-12-22T09:14:03+01:00" + fifth + "\r\n";
}

TEST(LockNoteTest, AFifthFieldIsTheBootIdAndLeavesTheFourAlone) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* start;
    const char* boot;
    bool parsed;
  };
  const std::vector<Case> cases = {
      {"four fields", Line("lab-pc", "4242", ""), "2026-12-22T09:14:03+01:00", "", true},
      {"with the boot id", Line("lab-pc", "4242", kOtherBoot), "2026-12-22T09:14:03+01:00",
       kOtherBoot, true},
      {"a fifth field that is no boot id", Line("lab-pc", "4242", "later"),
       "2026-12-22T09:14:03+01:00", "", true},
      {"fields after the boot id", "ann lab-pc 4242 2026 " + std::string(kOtherBoot) + " more\n",
       "2026", kOtherBoot, true},
      {"three fields", "ann lab-pc 4242\r\n", "?", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LockHolder holder = ReadLockHolder(c.bytes);
    EXPECT_EQ(holder.user, "ann");
    EXPECT_EQ(holder.host, "lab-pc");
    EXPECT_EQ(holder.pid, "4242");
    EXPECT_EQ(holder.start, c.start);
    EXPECT_EQ(holder.boot, c.boot);
    EXPECT_EQ(holder.parsed, c.parsed);
  }
}

// Left behind: a lock of this host taken in another boot of it, whatever runs under its process
// id now, or one whose process is gone; a line without a boot id is judged by its process alone.
TEST(LockNoteTest, ALockOfAnotherBootOfThisHostIsLeftBehind) {
  const std::string host = ThisHost();
  const std::string boot = BootIdHere();
  if (boot.empty()) GTEST_SKIP() << "this system tells no boot id";
  const std::string running = std::to_string(getppid());
  const std::string gone = "2147483646";
  struct Case {
    const char* name;
    std::string bytes;
    std::string ending;  // what follows "since START"
  };
  const std::vector<Case> cases = {
      {"another boot, its pid running now", Line(host, running, kOtherBoot), kRestarted},
      {"this boot, running", Line(host, running, boot), ""},
      {"this boot, gone", Line(host, gone, boot), kGone},
      {"four fields, running", Line(host, running, ""), ""},
      {"four fields, gone", Line(host, gone, ""), kGone},
      {"another host's other boot", Line("other-host", running, kOtherBoot), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LockHolder holder = ReadLockHolder(c.bytes);
    EXPECT_EQ(DescribeLock(holder), kHeld + holder.host + "\" (process " + holder.pid +
                                        ") since 2026-12-22T09:14:03+01:00" + c.ending);
  }
}

}  // namespace
