/*
 * Checks the small text helpers by running tables of inputs past them: reading and writing decimal
 * numbers, skipping, trimming and expanding blanks, cutting line ends, classing characters and
 * packing space codes. StripLineEnd and ExpandTabs change the caller's buffer, so their loops take
 * a fresh copy of each case from the const table. SkipBlanks and the trimming functions return a
 * place in the given text, so their tests look at addresses too.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refdata/TextUtils.h"

namespace {

struct NumberCase {
  const char* text;
  std::int32_t expected;
};

// A sign counts only directly before a digit: "-5" gives -5, but "- 5" and "+-5" give 0, the same
// as text without a number. A caller therefore cannot tell "0" from "letters" by the result.
TEST(ReadNumber, ReadsTheLeadingDecimalAndIgnoresTheRest) {
  const std::vector<NumberCase> cases = {
      {"0", 0},
      {"123", 123},
      {"  12 word", 12},
      {"letters", 0},
      {"", 0},
      {" \t\n\v\f\r7", 7},
      {"+5", 5},
      {"-5", -5},
      {"- 5", 0},
      {"+-5", 0},
      {"12abc", 12},
      {"1 2", 1},
      {"007", 7},
      {"\x1a"
       "5",
       0},
      {"\x08"
       "5",
       0},  // the controls just outside tab to carriage return are no blanks
      {"\x0e"
       "5",
       0},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(ReadNumber(c.text), c.expected) << c.text;
  EXPECT_EQ(ReadNumber(nullptr), 0);
}

// Numbers outside the 32-bit range stop at its nearest end, so 2147483648, one past the limit,
// gives 2147483647. Without this, 4294967296, which is 2^32, could wrap to 0 and look like a
// missing number.
TEST(ReadNumber, SaturatesNumbersBeyond32Bits) {
  const std::vector<NumberCase> cases = {
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999999999999", INT_MAX},
      {"18446744073709551621", INT_MAX},  // 2^64 + 5: must not wrap round to 5
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999999999999", INT_MIN},
      // Leading zeros do not count towards the size.
      // Nine digits and ten: either side of the most digits that cannot pass 32 bits.
      {"999999999", 999999999},
      {"-999999999 1", -999999999},
      {"1000000000", 1000000000},
      {"4294967296", INT_MAX},
      {"0000000000000000000000000000012", 12},
      {"-0000000000000000000000000000012", -12},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(ReadNumber(c.text), c.expected) << c.text;
}

TEST(SkipBlanks, SkipsOnlyBlanksAndTabsWithoutCopying) {
  struct Case {
    const char* text;
    std::size_t skipped;
  };
  const std::vector<Case> cases = {
      {" \t a", 3}, {"     ", 5}, {"", 0}, {"a b", 0}, {"\n a", 0}, {"\t\t", 2},
  };
  // Both sides are plain char pointers, so this compares addresses, not characters: the result has
  // to point into c.text itself.
  for (const Case& c : cases) EXPECT_EQ(SkipBlanks(c.text), c.text + c.skipped) << c.text;
  EXPECT_EQ(SkipBlanks(nullptr), nullptr);
}

TEST(StripLineEnd, CutsAtTheFirstLineFeedOnly) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abc\n", "abc"}, {"abc\r\n", "abc\r"}, {"abc", "abc"},
      {"\n", ""},       {"a\nb\n", "a"},      {"  \t ", "  \t "},
  };
  for (Case c : cases) {
    StripLineEnd(c.line.data());
    // The cut leaves the string's size as it was, so the text is read back through c_str() up to
    // the NUL: "a\nb\n" still has a size of four but reads as "a".
    EXPECT_EQ(std::string(c.line.c_str()), c.expected);
  }
  StripLineEnd(nullptr);
}

TEST(ExpandTabs, FillsToTheNextMultipleOfEight) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // A tab fills at least one column: "abcdefg" needs one blank to reach column 8, while "abcdefgh"
  // already stands there and gets eight more.
  const std::vector<Case> cases = {
      {"ab\tx", "ab      x"},
      {"\tx", "        x"},
      {"abcdefg\tx", "abcdefg x"},
      {"abcdefgh\tx", "abcdefgh        x"},
      {"a\t\tb", "a               b"},
      {"\t", "        "},
      {"x\t", "x       "},
      {"no tabs  ", "no tabs  "},
      {"", ""},
  };
  for (Case c : cases) {
    ExpandTabs(c.text);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(NumberText, WritesPlainDecimal) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(1000), "1000");
  EXPECT_EQ(NumberText(-7), "-7");
  EXPECT_EQ(NumberText(INT_MAX), "2147483647");
  // INT_MIN has no positive counterpart in 32 bits, so its digits cannot be had by negating it
  // first as an int.
  EXPECT_EQ(NumberText(INT_MIN), "-2147483648");
}

TEST(TrimBlanks, LeavesOutBlanksAndTabsOnBothSidesOnly) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
    std::string_view trailingTrimmed;  // TrimTrailingBlanks
  };
  // The case with a NUL gives its lengths, since a view made from the bare literal would end at
  // the first NUL and be empty.
  const std::vector<Case> cases = {
      {"  Cod  ", "Cod", "  Cod"},
      {"\tCod\t ", "Cod", "\tCod"},
      {"Gadus  morhua", "Gadus  morhua", "Gadus  morhua"},
      {" \t ", "", ""},
      {"", "", ""},
      {"\rCod\n", "\rCod\n", "\rCod\n"},
      {std::string_view("\0Cod ", 5), std::string_view("\0Cod", 4), std::string_view("\0Cod", 4)},
  };
  for (const Case& c : cases) {
    const char* end = c.text.data() + c.text.size();
    for (const auto& [trimmed, expected] :
         {std::pair{TrimBlanks(c.text), c.trimmed},
          std::pair{TrimTrailingBlanks(c.text), c.trailingTrimmed}}) {
      EXPECT_EQ(trimmed, expected) << '"' << c.text << '"';
      // A view into the text, never a copy.
      EXPECT_TRUE(trimmed.empty() ||
                  (trimmed.data() >= c.text.data() && trimmed.data() + trimmed.size() <= end));
    }
  }
}

TEST(IsNumberSpace, TheBlankAndTheControlsFromTabToCarriageReturn) {
  // An int counter can reach 128 and end the loop; from -128 to 127 it covers the values of a
  // signed char, bytes above 0x7F included.
  for (int c = -128; c < 128; ++c) {
    EXPECT_EQ(IsNumberSpace(static_cast<char>(c)), c == ' ' || (c >= '\t' && c <= '\r')) << c;
  }
  // Windows-1252's no-break space is no white space to ReadNumber.
  EXPECT_FALSE(IsNumberSpace('\xA0'));
}

TEST(IsDecimalDigit, OnlyTheTenDigits) {
  for (int c = -128; c < 128; ++c) {
    EXPECT_EQ(IsDecimalDigit(static_cast<char>(c)), c >= '0' && c <= '9') << c;
  }
  // Windows-1252's superscript digits are no digits.
  EXPECT_FALSE(IsDecimalDigit('\xB2'));
}

TEST(PackSpaceCode, EqualCodesAloneGiveEqualNumbers) {
  // Codes of every length up to the width, codes one a prefix of another, a NUL inside.
  const std::vector<std::string> codes = {"",
                                          "A",
                                          "AB",
                                          "A ",
                                          "WN12",
                                          "WN12A",
                                          "WN12A  ",
                                          "OTPT-01",
                                          "OTPT-02",
                                          "KELP-01",
                                          std::string("A\0", 2),
                                          std::string("\0", 1),
                                          "\xFF\xFF\xFF\xFF\xFF\xFF\xFF"};
  for (const std::string& a : codes) {
    for (const std::string& b : codes) {
      // Comparing the two equalities catches both errors: different codes with one number, and one
      // code with two. "A" against "A\0" is a hard pair, since filling up with zero bytes alone
      // would make them the same.
      EXPECT_EQ(PackSpaceCode(a) == PackSpaceCode(b), a == b) << '"' << a << "\" \"" << b << '"';
    }
  }
  // A longer code packs as its first kSpaceCodeWidth bytes: no code read is longer.
  EXPECT_EQ(PackSpaceCode("OTPT-01X"), PackSpaceCode("OTPT-01"));
  EXPECT_EQ(kSpaceCodeWidth, std::string_view("OTPT-01").size());
}

}  // namespace
