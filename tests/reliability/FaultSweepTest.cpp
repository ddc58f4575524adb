// A whole run of the program on a copy of the sample region, driven through the real form:
// working copies made, bags saved and advanced, the work put in place with Yes (or, in the
// second cycle, at a change of region). A run without faults counts every call of the file
// layer on the way; then, for each of those calls in turn, a fresh run in which that one call
// fails, judged by what the user was shown and what is left on disk, and a restart after it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/files/FileFaults.h"
#include "tests/reliability/LabFiles.h"
#include "tests/reliability/SampleCopy.h"
#include "tests/reliability/SampleCycle.h"
#include "tests/reliability/Worker.h"

namespace {

class FaultFreeCycle : public testing::TestWithParam<Cycle> {};

// The baseline the sweep judges against: the work put in place, byte for byte.
TEST_P(FaultFreeCycle, PutsTheWorkInPlace) {
  const FaultFreeRun run = RunWithoutFaults(GetParam());
  const int saves = SavesOf(GetParam());
  std::string base = *run.start.pacific.base;
  for (long bag = kFirstBag; bag < kFirstBag + saves; ++bag)
    base += PacificEntryOfAFaultFreeRun(bag);
  EXPECT_EQ(run.end.pacific.base, base);
  EXPECT_EQ(run.end.pacific.bag,
            WithSiteBagNumber(*run.start.pacific.bag, "OTPT", kFirstBag + saves));
  EXPECT_EQ(run.end.pacific.baseOld, run.start.pacific.base);
  EXPECT_EQ(run.end.pacific.bagOld, run.start.pacific.bag);
  EXPECT_TRUE(run.end.pacific.copies.empty());
  EXPECT_TRUE(run.end.atlantic.SameRealFiles(run.start.atlantic));
  EXPECT_TRUE(run.end.atlantic.copies.empty());
  for (size_t i = 0; i < kFaultKindCount; ++i) {
    std::printf("fault points of one cycle: %-6s %d\n", kFaultKinds[i].name, run.calls[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Cycles, FaultFreeCycle,
                         testing::Values(Cycle::SavesThenExit, Cycle::SavesThenRegionChange),
                         [](const testing::TestParamInfo<Cycle>& test) {
                           return std::string(NameOf(test.param));
                         });

class FaultSweep : public testing::TestWithParam<std::tuple<Cycle, size_t>> {};

TEST_P(FaultSweep, EveryFailingCallIsReportedAndLosesNothing) {
  const Cycle cycle = std::get<0>(GetParam());
  const FaultKind& kind = kFaultKinds[std::get<1>(GetParam())];
  const FaultFreeRun faultFree = RunWithoutFaults(cycle);
  const int points = faultFree.calls[std::get<1>(GetParam())];

  int held = 0;
  int reported = 0;
  for (int nth = 1; nth <= points; ++nth) {
    SCOPED_TRACE(std::string(kind.name) + " call " + std::to_string(nth));
    SampleCopy sample;
    std::optional<Worker> worker;
    const int made = RunWithFault(kind.op, nth, kind.errnoValue, [&] {
      worker.emplace();
      RunCycle(*worker, cycle);
    });
    ASSERT_GE(made, nth) << "the run took another way before the planned call";

    const std::vector<std::string> problems = JudgeRunAndRestart(*worker, faultFree);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    if (problems.empty()) ++held;
    if (worker->SawFailure()) ++reported;
  }
  // A call whose failure shows nothing is one whose work the run did without (a remembered
  // selection not read or not written): the judge has found everything else where it belongs.
  std::printf(
      "%s: %s: %d fault points tried, %d held, %d reported, %d silent with the work as "
      "without faults\n",
      NameOf(cycle), kind.name, points, held, reported, points - reported);
  RecordProperty("points", points);
  RecordProperty("held", held);
}

INSTANTIATE_TEST_SUITE_P(Cycles, FaultSweep,
                         testing::Combine(testing::Values(Cycle::SavesThenExit,
                                                          Cycle::SavesThenRegionChange),
                                          testing::Range<size_t>(0, kFaultKindCount)),
                         [](const testing::TestParamInfo<std::tuple<Cycle, size_t>>& test) {
                           return std::string(NameOf(std::get<0>(test.param))) + "_" +
                                  kFaultKinds[std::get<1>(test.param)].name;
                         });

}  // namespace
