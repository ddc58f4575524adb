/*
 * Checks ReadBonesCount against a table of texts, each run as a named test with the count it must
 * give.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "settings/BonesText.h"

namespace {

using namespace std::string_literals;

struct BonesCase {
  const char* name;
  std::string text;
  std::int32_t expected;
};

// Lets the test framework print the case's name in its messages instead of the bytes of the
// struct.
void PrintTo(const BonesCase& c, std::ostream* os) { *os << c.name; }

class BonesCount : public testing::TestWithParam<BonesCase> {};

TEST_P(BonesCount, ReadsTheNumberAtTheStartOfTheFirst18Characters) {
  EXPECT_EQ(ReadBonesCount(GetParam().text), GetParam().expected);
}

// Seventeen zeros and "12" make 19 characters: the 1 is the eighteenth and the 2 falls outside, so
// 1 is expected. Eighteen nines are all read but exceed 32 bits, and the largest value is wanted.
// The s suffix keeps what follows the NUL in the string, and the split literal keeps the 5 out of
// the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, BonesCount,
    testing::Values(BonesCase{"Plain", "3", 3}, BonesCase{"DigitsThenText", "12abc", 12},
                    BonesCase{"LeadingBlanks", "   7", 7}, BonesCase{"Negative", "-2", -2},
                    BonesCase{"Empty", "", 0}, BonesCase{"NoNumber", "abc", 0},
                    // Only 18 characters are read: the digits after them do not count.
                    BonesCase{"NineteenthDigitIgnored", std::string(17, '0') + "12", 1},
                    BonesCase{"BlanksUseUpTheEighteen", std::string(18, ' ') + "5", 0},
                    BonesCase{"EighteenDigitsSaturate", std::string(18, '9'),
                              std::numeric_limits<std::int32_t>::max()},
                    BonesCase{"NulEndsTheText",
                              "4\0"
                              "5"s,
                              4}),
    [](const testing::TestParamInfo<BonesCase>& test) { return test.param.name; });

}  // namespace
