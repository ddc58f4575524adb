// The sample region's directory turning hostile at some moment of a whole run: read-only, full,
// or with a backup name held by something that cannot be deleted. Each run is judged as the
// fault sweep judges its runs (nothing lost, nothing shown as done that was not), and the user
// must have been told, with the message of the step that could not be made.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/reliability/FileSizeLimit.h"
#include "tests/reliability/LabFiles.h"
#include "tests/reliability/ReadOnlyMount.h"
#include "tests/reliability/SampleCopy.h"
#include "tests/reliability/SampleCycle.h"
#include "tests/reliability/Worker.h"

namespace {

const std::string kCopiesNotMade = "Unable to open files for region\nPacific coast\n";
// The region's lock is the first file a start creates.
std::string LockNotTaken(const char* reason) {
  return "Unable to lock region\nPacific coast\npacific/BONARIX.LCK\n" + std::string(reason) + "\n";
}
const std::string kSaveFailed =
    "Closing down because\ncan't update tempory database file\npacific/delme.dat";
// The bag copy is opened for its update before anything of a save is written.
const std::string kBagCopyNotOpened =
    "Closing down because\ncouldn't find the file\npacific/PACBAG.DAT";
const std::string kPlacingFailed =
    "Closing down because\nHad trouble closing database or bag files";

// The text of the first failure message the run showed; empty when none.
std::string FirstFailure(const Worker& worker) {
  for (const Worker::Action& action : worker.Actions()) {
    for (const UiScript::Event& event : action.events) {
      if (Worker::IsFailureBox(event)) return event.Text;
    }
  }
  return std::string();
}

void ExpectHeld(const Worker& worker, const FaultFreeRun& faultFree) {
  for (const std::string& problem : JudgeRunAndRestart(worker, faultFree)) ADD_FAILURE() << problem;
}

class HostileDirectory : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    faultFree = new FaultFreeRun(RunWithoutFaults(Cycle::SavesThenExit));
  }
  static void TearDownTestSuite() { delete faultFree; }
  static FaultFreeRun* faultFree;
};
FaultFreeRun* HostileDirectory::faultFree = nullptr;

// The directory becomes read-only through a read-only bind mount (root's permissions would not
// stop the program); the profile beside the program stays writable.
TEST_F(HostileDirectory, ReadOnlyAtAnyMomentIsToldAndLosesNothing) {
  struct Case {
    const char* name;
    int saves;  // read-only from the moment this many saves were made; -1: before the start
    std::string message;
  };
  const std::vector<Case> cases = {
      {"before the start", -1, LockNotTaken("Read-only file system")},
      {"after the start", 0, kBagCopyNotOpened},
      {"after one save", 1, kBagCopyNotOpened},
      {"before the exit", 3, kPlacingFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleCopy sample;
    ReadOnlyMount directory(kPacific);
    if (!directory.Unavailable().empty())
      GTEST_SKIP() << "no bind mount here: " << directory.Unavailable();
    Worker worker;
    RunCycle(worker, Cycle::SavesThenExit, [&](int saves) {
      if (saves == c.saves) {
        EXPECT_TRUE(directory.MakeReadOnly());
      }
    });
    ASSERT_TRUE(directory.MakeWritable());
    EXPECT_EQ(FirstFailure(worker), c.message);
    EXPECT_TRUE(RegionFiles::Read(kPacific, "PAC").SameRealFiles(faultFree->start.pacific));
    ExpectHeld(worker, *faultFree);
  }
}

// A full disk, as a limit on the size any file may grow to: from the start, or from some moment
// with room for a given number of bytes more in the database copy.
TEST_F(HostileDirectory, FullDiskIsToldAndLosesNothing) {
  const long base = static_cast<long>(faultFree->start.pacific.base->size());
  const long entry = static_cast<long>(PacificEntryOfAFaultFreeRun(kFirstBag).size());
  struct Case {
    const char* name;
    int saves;            // full from the moment this many saves were made; -1: before the start
    long room;            // bytes the database copy (before the start: BASE.DAT) may still grow by
    std::string message;  // empty: the run must go through untroubled
  };
  const std::vector<Case> cases = {
      {"nothing can be written", -1, -base, LockNotTaken("File too large")},
      {"the database copy does not fit", -1, -1, kCopiesNotMade},
      {"the first entry is cut short", -1, entry / 2, kSaveFailed},
      {"full after the start", 0, 0, kSaveFailed},
      {"full after one save", 1, 0, kSaveFailed},
      {"half an entry left after two saves", 2, entry / 2, kSaveFailed},
      {"room for exactly the run", -1, 3 * entry, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleCopy sample;
    std::optional<FileSizeLimit> full;
    Worker worker;
    RunCycle(worker, Cycle::SavesThenExit, [&](int saves) {
      if (saves != c.saves) return;
      const std::optional<std::string> copy = ReadFileBytes(kPacific + "delme.dat");
      const long size = saves < 0 ? base : static_cast<long>(copy.value_or("").size());
      full.emplace(static_cast<rlim_t>(std::max(0L, size + c.room)));
      EXPECT_TRUE(full->Set());
    });
    full.reset();
    EXPECT_EQ(FirstFailure(worker), c.message);
    ExpectHeld(worker, *faultFree);
  }
}

// BASE.OLD or BAG.OLD cannot be deleted (a directory with a file in it stands under the name),
// so the real file cannot become the backup and its copy cannot take its place.
TEST_F(HostileDirectory, BackupNameHeldIsToldAndLosesNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"PACBASE.OLD"}, {"PACBAG.OLD"}, {"PACBASE.OLD", "PACBAG.OLD"}};
  for (const std::vector<std::string>& held : cases) {
    SCOPED_TRACE(held.front() + (held.size() > 1 ? " and " + held.back() : ""));
    SampleCopy sample;
    for (const std::string& name : held) {
      std::filesystem::create_directory(kPacific + name);
      std::ofstream(kPacific + name + "/keep") << "the lab's own";
    }
    Worker worker;
    RunCycle(worker, Cycle::SavesThenExit);
    EXPECT_EQ(FirstFailure(worker), kPlacingFailed);
    ExpectHeld(worker, *faultFree);
    for (const std::string& name : held) {
      EXPECT_EQ(ReadFileBytes(kPacific + name + "/keep"), "the lab's own") << name;
    }
  }
}

}  // namespace
