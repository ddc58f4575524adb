/*
 * Models a record walk as a plain loop that returns at the first limit it reaches.
 */
#include "tests/fuzz/WalkModel.h"

WalkOutcome ExpectedWalk(ReadingRule rule, std::int32_t count, std::size_t available,
                         std::size_t stopAt) {
  const bool unbounded = rule == ReadingRule::B && count < 0;
  const std::size_t want = count > 0 ? static_cast<std::size_t>(count) : 0;
  for (std::size_t i = 0;; ++i) {
    if (!unbounded && i == want) return {i, WalkEnd::CountDone};
    if (i == available) return {i, WalkEnd::DataEnded};
    // The stopping line was handed over too, so stopAt 0 gives handed 1.
    if (i == stopAt) return {i + 1, WalkEnd::Stopped};
  }
}
