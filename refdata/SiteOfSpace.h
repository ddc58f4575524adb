#pragma once

#include <cstddef>
#include <string_view>

// Which site an entry belongs to, by its space code. The program counts the bag numbers in use
// by this rule, so the export and the checker name an entry's site by it too.

/// A site's code (Bag::Code, as it stands) as space codes are matched against it: its trailing
/// blanks and tabs left out, any leading ones kept (a code that does not start in its column
/// begins no space code, since a space code never starts with a blank).
std::string_view SiteMatchCode(std::string_view siteCode);

/// The index among sites (in file order, codeOf(site) giving each one's Bag::Code as it stands)
/// of the site the space code belongs to: the one whose match code is the longest prefix of
/// spaceCode, the first of several with that code; -1 when none. An all-blank site code begins
/// every space code.
template <class Sites, class CodeOf>
std::ptrdiff_t SiteOfSpace(const Sites& sites, std::string_view spaceCode, CodeOf codeOf) {
  std::ptrdiff_t best = -1;
  std::size_t bestLength = 0;
  std::ptrdiff_t index = 0;
  for (const auto& site : sites) {
    const std::string_view code = SiteMatchCode(codeOf(site));
    const bool begins = spaceCode.substr(0, code.size()) == code;
    if (begins && (best < 0 || code.size() > bestLength)) {
      best = index;
      bestLength = code.size();
    }
    ++index;
  }
  return best;
}
