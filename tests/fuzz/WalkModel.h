#pragma once

#include <cstddef>
#include <cstdint>

#include "refdata/ReadingRules.h"

/// What a walk by rule and count must do over the available record lines when its handler
/// answers Stop at line stopAt (0-based; never when stopAt is not below the lines handed).
struct WalkOutcome {
  std::size_t handed = 0;
  WalkEnd end = WalkEnd::CountDone;
};

/// Read from the rules' wording: the count is looked at before each line, then the data.
WalkOutcome ExpectedWalk(ReadingRule rule, std::int32_t count, std::size_t available,
                         std::size_t stopAt);
