#pragma once

#include <cstdint>
#include <string>

#include "tools/MessageText.h"

/// How many lines with one kind of problem the tools list, each with its line, before they
/// count the rest on one line (MoreLikeThese): a damaged file does not bury the report.
inline constexpr std::int64_t kListedProblems = 20;

/// The line that counts the problems past the first kListedProblems of a kind, set on the last
/// of them: "and 5 more lines like the 20 above, the last of them here".
inline std::string MoreLikeThese(std::int64_t more) {
  return "and " + Counted(more, "more line") + " like the " + std::to_string(kListedProblems) +
         " above, the last of them here";
}
