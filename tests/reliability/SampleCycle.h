#pragma once

#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "tests/reliability/RegionFiles.h"
#include "tests/reliability/Worker.h"
#include "tests/support/FaultSweep.h"

// One working session on the sample, as the reliability tests run it: the Pacific region's ready
// form (site OTPT, whose next bag is 1235; space OTPT-02, number 2; context 3; bone 10; taxon
// 302; one bone), a save, the "3" button, a second save, then either a third save and Exit, or a
// change to the Atlantic region (its first site and space) and Exit, Yes whenever asked.

/// The two regions' data directories, relative to the sample copy's folder.
inline const std::string kPacific = "pacific/";
inline const std::string kAtlantic = "atlantic/";
/// OTPT's next bag number in the sample.
constexpr long kFirstBag = 1235;

/// The two sessions: three saves then Exit; two saves, a change of region, then Exit.
enum class Cycle { SavesThenExit, SavesThenRegionChange };
/// The cycle's name, as test names and messages give it.
const char* NameOf(Cycle cycle);
/// For GoogleTest's messages and test lists.
void PrintTo(Cycle cycle, std::ostream* out);

/// Runs the cycle. beforeStep, when given, is called with -1 before the start, then with the
/// number of saves made so far (each number once) before the next step that saves, changes
/// region or exits, so that a test can change the world in the middle of a run.
void RunCycle(Worker& worker, Cycle cycle, const std::function<void(int saves)>& beforeStep = {});
/// The saves the cycle makes.
int SavesOf(Cycle cycle);
/// The Pacific database line of a confirmed bag, with the number of bones the form showed.
std::string PacificEntry(const Worker::Confirmation& confirmed);
/// The same for a run that saves with one bone first and three after.
std::string PacificEntryOfAFaultFreeRun(long bag);

/// The files of both sample regions at one moment.
struct Regions {
  RegionFiles pacific, atlantic;
  static Regions Read();
};

/// A run of the cycle without faults on a fresh copy of the sample: the calls of each kind it
/// makes, and the files before and after.
struct FaultFreeRun {
  Regions start, end;
  CallCounts calls{};
};
FaultFreeRun RunWithoutFaults(Cycle cycle);

/// Judges a run of the cycle that has ended (RunJudge, against faultFree), then starts the
/// program again on what it left, faults off, exits, and judges that restart. Every problem
/// found, the run's transcript last; empty when all held.
std::vector<std::string> JudgeRunAndRestart(const Worker& worker, const FaultFreeRun& faultFree);
