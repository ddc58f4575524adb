/*
 * Checks both directions of the entry line, a space code followed by six numbers. FormatEntryLine
 * is compared byte for byte, and its output then serves as input for ParseEntryLine, together with
 * hand-edited lines that must be accepted and broken ones that must be refused with a given
 * message. The last test has no expected values of its own: it parses random lines with both ways
 * of reading the numbers and requires the same answer from each.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "refdata/EntryLine.h"

namespace {

// The arguments stand in the order in which the fields appear on the line, which makes the cases
// below easy to compare with their text. Six of them are plain integers, so the compiler will not
// notice two that are swapped.
EntryLine Fields(std::string_view code, std::int32_t space, std::int32_t layer, std::int32_t bone,
                 std::int32_t bones, std::int32_t taxon, std::int32_t bag) {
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

EntryLine Example() { return Fields("AB12-03", 3, 12, 45, 2, 301, 1234); }

// Uses EXPECT and not ASSERT, so that one run shows each field that differs. Callers set a trace
// first, since the messages here do not name the case.
void ExpectFields(const EntryLine& read, const EntryLine& expected) {
  EXPECT_EQ(read.spaceCode, expected.spaceCode);
  EXPECT_EQ(read.spaceNumber, expected.spaceNumber);
  EXPECT_EQ(read.layerNumber, expected.layerNumber);
  EXPECT_EQ(read.boneNumber, expected.boneNumber);
  EXPECT_EQ(read.bonesCount, expected.bonesCount);
  EXPECT_EQ(read.taxonNumber, expected.taxonNumber);
  EXPECT_EQ(read.bagNumber, expected.bagNumber);
}

TEST(FormatEntryLineTest, TheExampleLineByteForByte) {
  const std::string line = FormatEntryLine(Example());
  EXPECT_EQ(line, "AB12-03     3    12    45     2   301  1234\r\n");
  // The code has 7 characters, each of the six numbers takes a blank and five columns, and the
  // line end is two bytes: 7 + 6 * 6 + 2 = 45.
  EXPECT_EQ(line.size(), 45u);
}

TEST(FormatEntryLineTest, FieldsTakeTheWidthTheyNeed) {
  // The length is given so that the string really holds the NUL and the CD behind it.
  const std::string withNul("AB\0CD", 5);
  struct Case {
    const char* name;
    EntryLine entry;
    std::string line;
  };
  // The code is cut at 7 characters but not padded, so a shorter one moves the numbers to the
  // left. Five columns are a minimum for a number: 123456 takes six and pushes the rest to the
  // right. The blank in front of each number is written in any case, which keeps wide numbers
  // apart.
  const std::vector<Case> cases = {
      {"TwoCharacterCode", Fields("WN", 3, 12, 45, 2, 301, 1234),
       "WN     3    12    45     2   301  1234\r\n"},
      {"LongCodeCutToSeven", Fields("ABCDEFGHIJ", 3, 12, 45, 2, 301, 1234),
       "ABCDEFG     3    12    45     2   301  1234\r\n"},
      {"CodeEndsAtItsNul", Fields(withNul, 3, 12, 45, 2, 301, 1234),
       "AB     3    12    45     2   301  1234\r\n"},
      {"CodeWithBlanksKeptAsItStands", Fields("WN12A  ", 3, 12, 45, 2, 301, 1234),
       "WN12A       3    12    45     2   301  1234\r\n"},
      {"NegativeBones", Fields("AB12-03", 3, 12, 45, -3, 301, 1234),
       "AB12-03     3    12    45    -3   301  1234\r\n"},
      {"WideNumbersPushTheRest", Fields("AB12-03", 3, 12, 45, 2, 123456, 999999),
       "AB12-03     3    12    45     2 123456 999999\r\n"},
      {"ExtremeNumbers", Fields("AB12-03", INT_MIN, INT_MAX, 45, 2, 301, 1234),
       "AB12-03 -2147483648 2147483647    45     2   301  1234\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatEntryLine(c.entry), c.line) << c.name;
}

// Every line the program can write reads back field for field, and so do the hand-edited forms
// the lab's older files hold (tabs, single blanks).
TEST(ParseEntryLineTest, ReadsWhatTheProgramWrites) {
  struct Case {
    const char* name;
    std::string line;
    EntryLine expected;
  };
  // The last six fields are the numbers and what stands before them is the code. That is why a
  // code may hold blanks, as "AB 1 2" does, or consist of digits only. Blanks at its end cannot be
  // told from the gap before the first number and are lost: "AB 1 2 " comes back as "AB 1 2". An
  // empty code is accepted as long as a blank stands before the first number.
  const std::vector<Case> cases = {
      {"as written", FormatEntryLine(Example()), Example()},
      {"without line end", "AB12-03     3    12    45     2   301  1234", Example()},
      {"two-character code", FormatEntryLine(Fields("AB", 3, 12, 45, 2, 301, 1234)),
       Fields("AB", 3, 12, 45, 2, 301, 1234)},
      {"code with blanks inside and at its end",
       FormatEntryLine(Fields("AB 1 2 ", 1, 2, 3, 4, 5, 6)), Fields("AB 1 2", 1, 2, 3, 4, 5, 6)},
      {"code of digits", FormatEntryLine(Fields("1234", 1, 2, 3, 4, 5, 6)),
       Fields("1234", 1, 2, 3, 4, 5, 6)},
      {"empty code", FormatEntryLine(Fields("", 1, 2, 3, 4, 5, 6)), Fields("", 1, 2, 3, 4, 5, 6)},
      {"negative number of bones", FormatEntryLine(Fields("AB12-03", 3, 12, 45, -3, 301, 17)),
       Fields("AB12-03", 3, 12, 45, -3, 301, 17)},
      {"negative bag", "AB12-03     3    12    45     2   301    -4\r\n",
       Fields("AB12-03", 3, 12, 45, 2, 301, -4)},
      {"numbers wider than their columns",
       FormatEntryLine(Fields("AB12-03", 123456, 1, 1, 1, 1, 999999)),
       Fields("AB12-03", 123456, 1, 1, 1, 1, 999999)},
      {"numbers filling their columns",
       FormatEntryLine(Fields("AB", 12345, 54321, 99999, 10000, 90001, 100000)),
       Fields("AB", 12345, 54321, 99999, 10000, 90001, 100000)},
      {"largest numbers", FormatEntryLine(Fields("X", INT_MAX, INT_MIN, 0, 0, 0, 0)),
       Fields("X", INT_MAX, INT_MIN, 0, 0, 0, 0)},
      {"blanks after the last number", "AB     1     2     3     4     5     6  ",
       Fields("AB", 1, 2, 3, 4, 5, 6)},
      {"tabs between the fields", "AB12\t1\t2\t3\t4\t5\t6", Fields("AB12", 1, 2, 3, 4, 5, 6)},
      {"one blank between narrow fields", "AB 1 2 3 4 5 6", Fields("AB", 1, 2, 3, 4, 5, 6)},
      {"tabs before right-aligned numbers", "AB\t    1\t   22\t  333\t 4444\t55555\t    6",
       Fields("AB", 1, 22, 333, 4444, 55555, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    const std::optional<EntryLine> entry = ParseEntryLine(c.line, &problem);
    // Stops the test here because the next line reads the entry, which would be undefined for an
    // empty optional.
    ASSERT_TRUE(entry.has_value()) << problem;
    ExpectFields(*entry, c.expected);
  }
}

// Only a whole entry line counts as a bag: a line cut short by a crash must not raise a site's
// counter to whatever number stands at its end, and the checker says why a line is refused.
TEST(ParseEntryLineTest, RefusesWhatTheProgramCannotHaveWritten) {
  struct Case {
    std::string line;
    std::string problem;
  };
  // Counting from the end decides which message appears. When the last number is missing, the code
  // moves into the six fields and is named as the one that is no number. When a number is split,
  // as in "3 01", there is one field too many, so the first number falls to the code and "AB12-03
  // 3" is too long. A plus sign is refused, and a number too long even for 64 bits gets the same
  // message as one just above the 32-bit limit.
  const std::vector<Case> cases = {
      {"", "the line is empty"},
      {"\r\n", "the line is empty"},
      {"   \t ", "the line is empty"},
      {"    3    12    45     2   301", "fewer than six numbers at the end of the line"},
      {"AB12-03     3    12    45     2   301\r\n",
       "the last six fields should be whole numbers, but \"AB12-03\" is not one"},
      {"AB12-03     3    12    45     2   30",
       "the last six fields should be whole numbers, but \"AB12-03\" is not one"},
      {"AB12-03     3    12    45     2   301  12x4",
       "the last six fields should be whole numbers, but \"12x4\" is not one"},
      {"AB12-03     3    12    4x     2   301  1234",
       "the last six fields should be whole numbers, but \"4x\" is not one"},
      {"AB12-03     3    12    45     2   301  1234 kept",
       "the last six fields should be whole numbers, but \"kept\" is not one"},
      {"AB12-03     3    12    45    +2   301  1234",
       "the last six fields should be whole numbers, but \"+2\" is not one"},
      {"AB12-03     3    12    45     -   301  1234",
       "the last six fields should be whole numbers, but \"-\" is not one"},
      {"AB12-03     3    12    45     2   301 12-34",
       "the last six fields should be whole numbers, but \"12-34\" is not one"},
      {"AB12-03     3    12    45     2 3 01  1234",
       "the space code \"AB12-03     3\" is longer than 7 characters"},
      {"AB12-034     3    12    45     2   301  1234",
       "the space code \"AB12-034\" is longer than 7 characters"},
      {"AB12-03     3    12    45     2   301  2147483648",
       "\"2147483648\" does not fit in 32 bits"},
      {"AB12-03     3    12    45     2   301  -21474836480",
       "\"-21474836480\" does not fit in 32 bits"},
      {"AB12-03     3    12    45     2   301 99999999999",
       "\"99999999999\" does not fit in 32 bits"},
      {"AB12-03     3    12    45     2   301  99999999999999999999999",
       "\"99999999999999999999999\" does not fit in 32 bits"},
      {"3 12 45 2 301 1234\r\n", "no blank between the space code and the first number"},
      {"-3 12 45 2 301 1234", "no blank between the space code and the first number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string problem;
    EXPECT_FALSE(ParseEntryLine(c.line, &problem).has_value());
    EXPECT_EQ(problem, c.problem);
    // The message is optional, and leaving it out must not change the decision.
    EXPECT_FALSE(ParseEntryLine(c.line).has_value());
  }
}

// The usual line's six numbers are read 16 bytes a step, every other line field by field: on
// lines that mix the usual fields with wide, negative, blank and broken ones in every place,
// both reads give the same entry or the same refusal.
TEST(ParseEntryLineTest, TheWideReadAgreesWithTheFieldByFieldRead) {
  // The first six entries must remain the usual ones, each exactly five characters wide, because
  // the loop below tells them by an index under 6. New odd fields belong behind them.
  const std::vector<std::string> fields = {
      "    0",  "    7",      "   42",       "  301", " 1234",  "99999",   // the usual, "%5d"
      "123456", "2147483647", "99999999999",                               // wide
      "   -3",  "-1234",      "-2147483648",                               // negative
      "     ",  "",                                                        // blank
      "  4x ",  "  1 2",      "12 34",       " +12 ", "\t   5", "  5\t ",  // broken or hand-edited
  };
  const std::vector<std::string> codes = {"AB12-03", "X", "", "AB 1 2 "};
  // A fixed seed, with plain remainders instead of a library distribution, gives the same lines on
  // each run and with each standard library, so a failure can be repeated.
  std::mt19937 random(20240607);
  int wide = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string line = codes[random() % codes.size()];
    bool usual = true;
    for (int i = 0; i < EntryLine::kNumbers; ++i) {
      // Mostly usual fields, so that many lines take the wide read and the rest fall back from
      // it at every one of the six places.
      const std::size_t pick = random() % 3 != 0 ? random() % 6 : random() % fields.size();
      // One odd field is enough to make the whole line unusual. A field is usual with a chance of
      // 2/3 + 1/3 * 6/20, about 0.77, so all six are in about a fifth of the lines.
      usual &= pick < 6;
      line += " " + fields[pick];
    }
    // Half of the lines end right after the last number, so both reads also meet the end of the
    // text there.
    if (random() % 2 == 0) line += "\r\n";
    wide += usual ? 1 : 0;
    SCOPED_TRACE(line);
    std::string wideProblem;
    std::string plainProblem;
    // Each read gets its own message string, so that neither can hide what the other one wrote or
    // failed to write.
    const std::optional<EntryLine> fast = ParseEntryLine(line, &wideProblem, NumberRead::Wide);
    const std::optional<EntryLine> plain =
        ParseEntryLine(line, &plainProblem, NumberRead::FieldByField);
    // Must stop the test on a difference: below, only the first result is checked before both are
    // read.
    ASSERT_EQ(fast.has_value(), plain.has_value());
    EXPECT_EQ(wideProblem, plainProblem);
    if (fast) ExpectFields(*fast, *plain);
  }
  // Counts lines built from usual fields only, about 4000 of the 20000. If a change to the tables
  // or the odds made them rare, the comparison would pass while hardly testing the wide read.
  EXPECT_GT(wide, 1000) << "the wide read must be met often";
}

}  // namespace
