/*
 * Checks how a space code finds its site: the result is the index of the site code that, once its
 * trailing blanks are dropped, is the longest prefix of the space code, or -1 where none is. The
 * first test runs the whole lookup over short lists, the second checks the trimming of a single
 * code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/SiteOfSpace.h"

namespace {

struct SiteOfSpaceCase {
  const char* name;
  std::vector<std::string> siteCodes;  // Bag::Code as it stands, in file order
  const char* spaceCode;
  std::ptrdiff_t site;
};

TEST(SiteOfSpace, TheSiteWhoseCodeWithoutTrailingBlanksIsTheLongestPrefix) {
  // WN12A fits indexes 2, 3 and 4: the longer WN12 beats WN1, and the first of its two places
  // gives 3. KE01 fits indexes 1 and 5, which both trim to KE, and must give 1.
  const std::vector<std::string> lab = {" OTP", "KE  ", "WN1 ", "WN12", "WN12", "KE\t "};
  const std::vector<SiteOfSpaceCase> cases = {
      {"a code that does not start in its column begins no space code", lab, "OTP1", -1},
      {"trailing blanks are not part of the prefix", lab, "KE01", 1},
      {"the shorter of two codes where the longer does not begin it", lab, "WN1X", 2},
      {"the longer of two codes where both begin it", lab, "WN12A", 3},
      {"of sites sharing a code, the first", lab, "WN12", 3},
      {"a space code shorter than the code", lab, "WN", -1},
      {"a space code no code begins", lab, "ZZ9", -1},
      {"case matters", lab, "ke01", -1},
      {"an all-blank code begins every space code", {"WN12", "    "}, "ZZ9", 1},
      {"a longer code wins over an all-blank one", {"    ", "WN12"}, "WN12A", 1},
      {"no sites", {}, "WN12A", -1},
  };
  for (const SiteOfSpaceCase& c : cases) {
    EXPECT_EQ(SiteOfSpace(c.siteCodes, c.spaceCode,
                          [](const std::string& code) -> std::string_view { return code; }),
              c.site)
        << c.name;
  }
}

TEST(SiteOfSpace, TheMatchCodeKeepsLeadingBlanksAndDropsTrailingOnes) {
  struct Case {
    const char* code;
    const char* matched;
  };
  for (const Case& c : std::vector<Case>{
           {" OTP", " OTP"}, {"KE  ", "KE"}, {"K E\t", "K E"}, {"    ", ""}, {"", ""}}) {
    EXPECT_EQ(SiteMatchCode(c.code), c.matched) << '"' << c.code << '"';
  }
}

}  // namespace
