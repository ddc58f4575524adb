/*
 * Drives one scripted session through a Worker, records what it does when no fault strikes, and
 * compares a faulted session with that record. RunWithoutFaults supplies the call counts and the
 * before and after files; JudgeRunAndRestart takes them as its yardstick and gathers problems as
 * text. Region paths are relative, so both depend on the current directory being the sample copy
 * the session ran in.
 */
#include "tests/reliability/SampleCycle.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "tests/reliability/LabFiles.h"
#include "tests/reliability/RunJudge.h"
#include "tests/reliability/SampleCopy.h"

void RunCycle(Worker& worker, Cycle cycle, const std::function<void(int saves)>& beforeStep) {
  auto before = [&](int saves) {
    if (beforeStep) beforeStep(saves);
  };
  before(-1);
  worker.Start();
  before(0);
  worker.Save();
  worker.PressNumber(3);
  before(1);
  worker.Save();
  before(2);
  if (cycle == Cycle::SavesThenExit) {
    worker.Save();
    before(3);
  } else {
    worker.ChangeRegion(1, 0, 0);  // Atlantic shore, its first site and space
  }
  // After a region change this step gets no beforeStep call of its own: 2 was already reported
  // before the change.
  worker.Exit();
}

const char* NameOf(Cycle cycle) {
  return cycle == Cycle::SavesThenExit ? "SavesThenExit" : "SavesThenRegionChange";
}

void PrintTo(Cycle cycle, std::ostream* out) { *out << NameOf(cycle); }

// Must agree with the Save() calls in RunCycle.
int SavesOf(Cycle cycle) { return cycle == Cycle::SavesThenExit ? 3 : 2; }

std::string PacificEntry(const Worker::Confirmation& confirmed) {
  return PacificEntryLine(std::atoi(confirmed.bones.c_str()), confirmed.bag);
}

// The "3" button is pressed after the first save, so bag 1235 has one bone and 1236 and 1237 have
// three.
std::string PacificEntryOfAFaultFreeRun(long bag) {
  return PacificEntryLine(bag == kFirstBag ? 1 : 3, bag);
}

Regions Regions::Read() {
  return {RegionFiles::Read(kPacific, "PAC"), RegionFiles::Read(kAtlantic, "ATL")};
}

FaultFreeRun RunWithoutFaults(Cycle cycle) {
  FaultFreeRun run;
  SampleCopy sample;
  run.start = Regions::Read();
  // The worker lives and dies inside the counted call, so its start and teardown belong to the
  // run.
  run.calls = CountCalls([&] {
    Worker worker;
    RunCycle(worker, cycle);
  });
  run.end = Regions::Read();
  return run;
}

std::vector<std::string> JudgeRunAndRestart(const Worker& worker, const FaultFreeRun& faultFree) {
  const RunJudge judge(faultFree.start.pacific, faultFree.end.pacific, "OTPT", kFirstBag,
                       PacificEntry);
  // Read before the restart below, which works on the same folder and may change it.
  const Regions after = Regions::Read();
  const bool atlanticUntouched = after.atlantic.SameRealFiles(faultFree.start.atlantic) &&
                                 after.atlantic.CopiesHoldNothingNew();
  std::vector<std::string> problems = judge.Problems(worker, after.pacific, atlanticUntouched);
  if (!after.atlantic.SameRealFiles(faultFree.start.atlantic))
    problems.push_back("the Atlantic region's real files changed");
  // Working copies left behind with anything the real files lack stay guarded by the lock:
  // another machine's program must be asked before it takes them for a crash's.
  for (const auto& [directory, files] :
       {std::pair{kPacific, &after.pacific}, std::pair{kAtlantic, &after.atlantic}}) {
    // A structured binding cannot be captured before C++20: the pointer is captured by copy.
    const auto differs = [region = files](const char* name,
                                          const std::optional<std::string>& real) {
      // A missing copy never differs, and a missing real file counts as empty, so an empty copy
      // beside it passes.
      const auto copy = region->copies.find(name);
      return copy != region->copies.end() && copy->second != real.value_or("");
    };
    if ((differs("delme.dat", files->base) || differs("delme.bag", files->bag)) &&
        !ReadFileBytes(directory + "BONARIX.LCK"))
      problems.push_back("working copies were left in " + directory + " without the region's lock");
  }

  // Faults left armed would strike the restart too.
  FileFaults::Reset();
  Worker restart;
  restart.Start();
  const std::vector<std::string> offerProblems =
      RunJudge::OfferProblems(restart, after.pacific, "OTPT");
  problems.insert(problems.end(), offerProblems.begin(), offerProblems.end());
  restart.Exit();
  // Pacific is read again after Exit, to set against its state before the restart.
  const std::vector<std::string> restartProblems =
      RunJudge::RestartProblems(restart, after.pacific, RegionFiles::Read(kPacific, "PAC"), "OTPT");
  problems.insert(problems.end(), restartProblems.begin(), restartProblems.end());
  if (!problems.empty()) problems.push_back("the run:\n" + worker.Transcript());
  return problems;
}
