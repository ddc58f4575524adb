#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/MessageText.h"

/// How many lines with one kind of problem the tools list, each with its line, before they
/// count the rest on one line (MoreLikeThese): a damaged file does not bury the report.
inline constexpr std::int64_t kListedProblems = 20;

/// The line that counts the problems past the first kListedProblems of a kind, set on the last
/// of them, noun naming what they are: "and 5 more lines like the 20 above, the last of them
/// here" ("line"), "and 1 more entry like the 20 above, the last of them here" ("entry").
inline std::string MoreLikeThese(std::int64_t more, std::string_view noun = "line") {
  return "and " + Counted(more, "more " + std::string(noun)) + " like the " +
         std::to_string(kListedProblems) + " above, the last of them here";
}
