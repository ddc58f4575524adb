/*
 * Checks how a Bag reads a site line, counts its bag number up and writes the new number back into
 * a line of text. The calls build on each other: Parse takes the number from the line,
 * NextBagNumber advances the stored value, and WriteBagNumber puts it over the last number in a
 * buffer without changing the buffer's length. Most input lines come from Site, with the column of
 * the bag number chosen per case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/Item.h"
#include "tests/refdata/RefdataTestSupport.h"

namespace {

// A site line: number 1, code WN12, name "North site", and text (the bag number) from column.
std::string Site(std::size_t column, std::string_view text, std::string_view lineEnd = "") {
  return Place(Place(Place("   1", 7, "WN12"), 12, "North site"), column, text) +
         std::string(lineEnd);
}

TEST(Bag, ParseReadsCodeNameAndBagNumber) {
  struct Case {
    const char* what;
    std::int32_t width;
    std::string line;
    const char* code;
    std::string name;
    std::int32_t number;
    std::int32_t bagNumber;
  };
  // The name keeps the blanks that fill its field when the line reaches beyond it; a line that
  // ends inside the field gives a shorter name, as "Small" does below.
  const std::string northName = "North site" + std::string(30, ' ');
  // The code is columns 7 to 10 and the name starts at column 12, so the x in column 11 belongs to
  // neither. Text missing from the line reads as an empty string and a missing number as 0.
  const std::vector<Case> cases = {
      {"width 40", 40, Site(55, "999"), "WN12", northName, 1, 999},
      {"line end kept", 40, Site(55, "999", "\r\n"), "WN12", northName, 1, 999},
      {"width 30", 30, Site(45, "17"), "WN12", "North site" + std::string(20, ' '), 1, 17},
      {"short line", 40, "   5", "", "", 5, 0},
      {"code cut by the line's end", 40, "   5   WN", "WN", "", 5, 0},
      {"code with blanks", 40, "   5   WN  xSmall", "WN  ", "Small", 5, 0},
      {"site number filling columns 0 to 6", 40, "1234567WN12 X", "WN12", "X", 1234567, 0},
      {"no number anywhere", 40, "Site   WN12 North", "WN12", "North", 0, 0},
  };
  for (const Case& c : cases) {
    const std::int32_t width = c.width;
    Bag site;
    site.Parse(c.line.c_str(), width);
    EXPECT_STREQ(site.Code(), c.code) << c.what;
    EXPECT_EQ(site.Name(), c.name) << c.what;
    EXPECT_EQ(site.Number(), c.number) << c.what;
    EXPECT_EQ(site.BagNumber(), c.bagNumber) << c.what;
  }
}

TEST(Bag, NextBagNumberNeverPassesTheLast) {
  struct Case {
    const char* bagText;
    std::vector<std::int32_t> returned;  // by successive calls
    std::int32_t finally;
  };
  const std::vector<Case> cases = {
      {"17", {18, 19}, 19},
      {"0", {1}, 1},
      {"999998", {999999, 999999}, 999999},
      {"999999", {999999}, 999999},
      {"1000000", {999999}, 1000000},  // beyond the last: left as it is
  };
  const std::int32_t width = 40;
  for (const Case& c : cases) {
    Bag site;
    // With width 40 the name field is columns 12 to 51, so column 52 is the first one behind it
    // and leaves room for seven digits.
    site.Parse(Site(52, c.bagText).c_str(), width);
    for (std::int32_t expected : c.returned) EXPECT_EQ(site.NextBagNumber(), expected) << c.bagText;
    EXPECT_EQ(site.BagNumber(), c.finally) << c.bagText;
  }
}

struct WriteCase {
  const char* what;
  std::int32_t width;
  std::string site;    // the line the record is parsed from, then advanced once
  std::string target;  // the line written into; empty: the site line itself
  std::string expected;
};

TEST(Bag, WriteBagNumberRewritesInPlaceKeepingTheLength) {
  // The new number ends where the old one ended: 999 in columns 55 to 57 becomes 1000 in columns
  // 54 to 57, and blanks or line ends behind it stay. In the last case 124 ends at column 10,
  // where WN12 ended, and so covers the N as well.
  const std::vector<WriteCase> cases = {
      {"999 to 1000", 40, Site(55, "999", "\r\n"), "", Site(54, "1000", "\r\n")},
      {"1000 to 1001", 40, Site(54, "1000", "\r\n"), "", Site(54, "1001", "\r\n")},
      {"17 to 18, line feed only", 40, Site(56, "17", "\n"), "", Site(56, "18", "\n")},
      {"999 to 1000, width 30", 30, Site(45, "999", "\r\n"), "", Site(44, "1000", "\r\n")},
      {"999998 to 999999", 40, Site(52, "999998", "\r\n"), "", Site(52, "999999", "\r\n")},
      {"trailing blanks after the number", 40, Site(55, "999", "   \r\n"), "",
       Site(54, "1000", "   \r\n")},
      {"longer number overwrites what stands in front", 40,
       Place("   1   WN12 " + std::string(40, 'n'), 52, "9") + "\r\n", "",
       "   1   WN12 " + std::string(39, 'n') + "10\r\n"},
      {"shorter number leaves blanks in front", 40, Site(56, "5", "\r\n"), Site(54, "1234", "\r\n"),
       Site(54, "   6", "\r\n")},
      {"number longer than the room in front of it", 40, Site(55, "999", "\r\n"), " 9\r\n",
       "10\r\n"},
      {"no digit at all", 40, "   x   WNAB North\r\n", "", "   x   WNAB North\r\n"},
      // Only the first width + 20 characters are searched: a bag number standing further
      // right is missed and the last digit inside (here the code's) is taken instead.
      {"bag number beyond the span", 40, Site(61, "123", "\r\n"), "",
       Place(Site(61, "123", "\r\n"), 7, "W124")},
  };
  for (const WriteCase& c : cases) {
    const std::int32_t width = c.width;
    Bag site;
    site.Parse(c.site.c_str(), width);
    site.NextBagNumber();
    // A copy, because the write goes straight into the buffer and c.site must stay as it was
    // parsed.
    std::string line = c.target.empty() ? c.site : c.target;
    const std::size_t length = line.size();
    site.WriteBagNumber(line.data());
    EXPECT_EQ(line, c.expected) << c.what;
    EXPECT_EQ(line.size(), length) << c.what;
  }
}

TEST(Bag, WriteBagNumberStopsAtTheBuffersNul) {
  Bag site;
  site.Parse(Site(56, "17").c_str(), kDefaultNameWidth);
  site.NextBagNumber();
  // The length is given because the text holds a NUL; without it the string would end after 17.
  // The 99 behind the NUL would otherwise be the last number in the buffer.
  std::string buffer("  17\0 99\r\n", 10);
  site.WriteBagNumber(buffer.data());
  EXPECT_EQ(buffer, std::string("  18\0 99\r\n", 10));
  // A null buffer is accepted and nothing is written.
  site.WriteBagNumber(nullptr);
}

}  // namespace
