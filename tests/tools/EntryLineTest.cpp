/*
 * Checks how EntryLine::Parse splits a line into a space code and six numbers, and which message
 * it gives for a line it refuses. Fields are taken from the end: the last six are the numbers, and
 * what stands before them is the code, blanks inside it included. The accepted lines come from
 * Lines::Entry, or are written out where tabs or narrow spacing matter, and are compared member by
 * member with an entry built by Fields. A refusal returns no value and puts its reason in the
 * string passed to Parse.
 */
#include "tools/EntryLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/RegionFixture.h"

namespace {

struct Good {
  const char* name;
  std::string line;
  EntryLine expected;
};

// Takes the numbers in the order they have in a line: space, layer, bone, number of bones, taxon,
// bag. They share one type, so two swapped arguments would still compile.
EntryLine Fields(std::string_view code, std::int32_t space, std::int32_t layer, std::int32_t bone, std::int32_t bones,
                 std::int32_t taxon, std::int32_t bag) {
  EntryLine entry;
  entry.spaceCode = code;
  entry.spaceNumber = space;
  entry.layerNumber = layer;
  entry.boneNumber = bone;
  entry.bonesCount = bones;
  entry.taxonNumber = taxon;
  entry.bagNumber = bag;
  return entry;
}

TEST(EntryLineTest, ReadsWhatTheProgramWrites) {
  // "AB 1 2 " followed by the numbers 1 to 6 has nine fields: the last six are the numbers, and
  // "AB 1 2" remains as the code, without its trailing blank. In the same way "1234" stays a code
  // although it looks like a number, and six numbers alone give an empty code.
  const std::vector<Good> cases = {
      {"seven-character code", Lines::Entry("AB12-03", 3, 12, 45, 2, 301, 1234), Fields("AB12-03", 3, 12, 45, 2, 301, 1234)},
      {"two-character code", Lines::Entry("AB", 3, 12, 45, 2, 301, 1234), Fields("AB", 3, 12, 45, 2, 301, 1234)},
      {"code with blanks inside and at its end", Lines::Entry("AB 1 2 ", 1, 2, 3, 4, 5, 6), Fields("AB 1 2", 1, 2, 3, 4, 5, 6)},
      {"code of digits", Lines::Entry("1234", 1, 2, 3, 4, 5, 6), Fields("1234", 1, 2, 3, 4, 5, 6)},
      {"empty code", Lines::Entry("", 1, 2, 3, 4, 5, 6), Fields("", 1, 2, 3, 4, 5, 6)},
      {"negative number of bones", Lines::Entry("AB12-03", 3, 12, 45, -3, 301, 17), Fields("AB12-03", 3, 12, 45, -3, 301, 17)},
      {"numbers wider than their columns", Lines::Entry("AB12-03", 123456, 1, 1, 1, 1, 999999),
       Fields("AB12-03", 123456, 1, 1, 1, 1, 999999)},
      {"blanks after the last number", Lines::Entry("AB", 1, 2, 3, 4, 5, 6) + "  ", Fields("AB", 1, 2, 3, 4, 5, 6)},
      {"tabs between the fields", "AB12\t1\t2\t3\t4\t5\t6", Fields("AB12", 1, 2, 3, 4, 5, 6)},
      {"one blank between narrow fields", "AB 1 2 3 4 5 6", Fields("AB", 1, 2, 3, 4, 5, 6)},
      {"numbers filling their columns", Lines::Entry("AB", 12345, 54321, 99999, 10000, 90001, 100000),
       Fields("AB", 12345, 54321, 99999, 10000, 90001, 100000)},
      {"tabs before right-aligned numbers", "AB\t    1\t   22\t  333\t 4444\t55555\t    6",
       Fields("AB", 1, 22, 333, 4444, 55555, 6)},
      {"largest numbers", "X 2147483647 -2147483648 0 0 0 0", Fields("X", 2147483647, -2147483647 - 1, 0, 0, 0, 0)},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    const std::optional<EntryLine> entry = EntryLine::Parse(c.line, &problem);
    // The test must stop here on a refusal, as the lines below dereference entry.
    ASSERT_TRUE(entry.has_value()) << problem;
    EXPECT_EQ(entry->spaceCode, c.expected.spaceCode);
    EXPECT_EQ(entry->spaceNumber, c.expected.spaceNumber);
    EXPECT_EQ(entry->layerNumber, c.expected.layerNumber);
    EXPECT_EQ(entry->boneNumber, c.expected.boneNumber);
    EXPECT_EQ(entry->bonesCount, c.expected.bonesCount);
    EXPECT_EQ(entry->taxonNumber, c.expected.taxonNumber);
    EXPECT_EQ(entry->bagNumber, c.expected.bagNumber);
  }
}

struct Bad {
  std::string line;
  std::string problem;
};

TEST(EntryLineTest, RefusesWhatTheProgramCannotHaveWritten) {
  // A blank inside 301, as in "2 3 01  1234", makes eight fields: the last six are 12, 45, 2, 3,
  // 01 and 1234, which leaves "AB12-03     3" as a code of more than 7 characters. When a number
  // is missing after the code, the code itself falls among the last six and is named as the bad
  // field.
  const std::vector<Bad> cases = {
      {"", "the line is empty"},
      {"   \t ", "the line is empty"},
      {"    3    12    45     2   301", "fewer than six numbers at the end of the line"},
      {"AB12-03     3    12    45     2   301", "the last six fields should be whole numbers, but \"AB12-03\" is not one"},
      {"AB12-03     3    12    4x     2   301  1234", "the last six fields should be whole numbers, but \"4x\" is not one"},
      {"AB12-03     3    12    45     2   301  1234 kept",
       "the last six fields should be whole numbers, but \"kept\" is not one"},
      {"AB12-03     3    12    45    +2   301  1234", "the last six fields should be whole numbers, but \"+2\" is not one"},
      {"AB12-03     3    12    45     -   301  1234", "the last six fields should be whole numbers, but \"-\" is not one"},
      {"AB12-03     3    12    45     2   301 12-34", "the last six fields should be whole numbers, but \"12-34\" is not one"},
      {"AB12-03     3    12    45     2 3 01  1234", "the space code \"AB12-03     3\" is longer than 7 characters"},
      {"AB12-03     3    12    45     2   301  2147483648", "\"2147483648\" does not fit in 32 bits"},
      {"AB12-03     3    12    45     2   301  -21474836480", "\"-21474836480\" does not fit in 32 bits"},
      {"AB12-03     3    12    45     2   301  99999999999999999999999", "\"99999999999999999999999\" does not fit in 32 bits"},
      {"AB12-034     3    12    45     2   301  1234", "the space code \"AB12-034\" is longer than 7 characters"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.line);
    std::string problem;
    EXPECT_FALSE(EntryLine::Parse(c.line, &problem).has_value());
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace
