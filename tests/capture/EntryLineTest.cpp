/*
 * Checks the text line that stands for one bag entry, from its making to its reading and its
 * storing. One sample entry feeds the three groups of tests: the formatter's output is compared as
 * whole strings, then passed to the reader and to the file append, so a change of layout shows up
 * in more than one group. The append tests work in a temporary directory and inject faults through
 * state shared by the process, which has to be reset around each use.
 */
#include "capture/EntryLine.h"

#include "platform/files/FileFaults.h"
#include "tests/platform/files/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

Entry Example() {
  Entry entry;
  entry.spaceCode = "AB12-03";
  entry.spaceNo = 3;
  entry.layerNo = 12;
  entry.boneNo = 45;
  entry.bonesCount = 2;
  entry.fishNo = 301;
  entry.bagNumber = 1234;
  return entry;
}

// The 45 bytes are 7 for the code, six numbers of a blank and five columns each (36), and 2 for
// the line end.
TEST(EntryLineTest, TheExampleLineByteForByte) {
  const std::string line = FormatEntryLine(Example());
  EXPECT_EQ(line, "AB12-03     3    12    45     2   301  1234\r\n");
  EXPECT_EQ(line.size(), 45u);
}

// The code is cut at seven characters but not padded, so a short one moves the numbers left. Five
// columns is a least width: 123456 takes six, and the blank before it still parts it from its
// neighbour.
TEST(EntryLineTest, FieldsTakeTheWidthTheyNeed) {
  struct Case {
    const char* name;
    void (*change)(Entry&);
    std::string line;
  };
  const std::vector<Case> cases = {
      {"TwoCharacterCode", [](Entry& e) { e.spaceCode = "WN"; },
       "WN     3    12    45     2   301  1234\r\n"},
      {"LongCodeCutToSeven", [](Entry& e) { e.spaceCode = "ABCDEFGHIJ"; },
       "ABCDEFG     3    12    45     2   301  1234\r\n"},
      {"CodeEndsAtItsNul", [](Entry& e) { e.spaceCode = std::string("AB\0CD", 5); },
       "AB     3    12    45     2   301  1234\r\n"},
      {"CodeWithBlanksKeptAsItStands", [](Entry& e) { e.spaceCode = "WN12A  "; },
       "WN12A       3    12    45     2   301  1234\r\n"},
      {"NegativeBones", [](Entry& e) { e.bonesCount = -3; },
       "AB12-03     3    12    45    -3   301  1234\r\n"},
      {"WideNumbersPushTheRest", [](Entry& e) { e.bagNumber = 999999; e.fishNo = 123456; },
       "AB12-03     3    12    45     2 123456 999999\r\n"},
      {"ExtremeNumbers", [](Entry& e) { e.spaceNo = INT_MIN; e.layerNo = INT_MAX; },
       "AB12-03 -2147483648 2147483647    45     2   301  1234\r\n"},
  };
  for (const Case& c : cases) {
    // A fresh entry for each case keeps one case's change out of the next.
    Entry entry = Example();
    c.change(entry);
    EXPECT_EQ(FormatEntryLine(entry), c.line) << c.name;
  }
}

// Only a whole entry line counts as a bag: a line cut short by a crash must not raise a
// site's counter to whatever number stands at its end.
TEST(ReadEntryBagTest, WhichLinesAreEntries) {
  struct Case {
    const char* name;
    std::string line;
    bool entry;
    std::string code;
    std::int32_t bag;
  };
  // An entry needs a code of at most seven characters, which may be empty, then six numbers, the
  // last fitting 32 bits; the line end is optional. In "3 12 45 2 301 1234" the 3 would have to be
  // the code, leaving five numbers.
  const std::vector<Case> cases = {
      {"AsWritten", FormatEntryLine(Example()), true, "AB12-03", 1234},
      {"WithoutLineEnd", "AB12-03     3    12    45     2   301  1234", true, "AB12-03", 1234},
      {"CodeWithTrailingBlanks", "WN12A       3    12    45     2   301    17\r\n", true, "WN12A", 17},
      {"ShortCode", "WN     3    12    45     2   301    17\r\n", true, "WN", 17},
      {"EmptyCode", "      3    12    45     2   301    17\r\n", true, "", 17},
      {"WideNumbers", "AB12-03 123456    12    45     2 123456 999999\r\n", true, "AB12-03", 999999},
      {"NegativeBag", "AB12-03     3    12    45     2   301    -4\r\n", true, "AB12-03", -4},
      {"CutAfterFiveNumbers", "AB12-03     3    12    45     2   301\r\n", false, "", 0},
      {"CutInsideTheLastNumber", "AB12-03     3    12    45     2   30", false, "", 0},
      {"TextAtTheEnd", "AB12-03     3    12    45     2   301  12x4\r\n", false, "", 0},
      {"CodeLongerThanSeven", "AB12-03X     3    12    45     2   301  1234\r\n", false, "", 0},
      {"BagBeyond32Bits", "AB12-03     3    12    45     2   301 99999999999\r\n", false, "", 0},
      {"NoCodeNoBlank", "3 12 45 2 301 1234\r\n", false, "", 0},
      {"Empty", "\r\n", false, "", 0},
  };
  for (const Case& c : cases) {
    const std::optional<EntryBag> entry = ReadEntryBag(c.line);
    // Stops on a mismatch, so an empty result gets past here only where the case expects one.
    ASSERT_EQ(entry.has_value(), c.entry) << c.name;
    if (!entry) continue;
    EXPECT_EQ(entry->spaceCode, c.code) << c.name;
    EXPECT_EQ(entry->bagNumber, c.bag) << c.name;
  }
}

// A working copy that vanished must not come back holding only the new line.
TEST(AppendEntryLineTest, NeverCreatesTheFileAndAppendsAfterWhatIsThere) {
  TempDir dir;
  const std::string line = FormatEntryLine(Example());
  EXPECT_FALSE(AppendEntryLine(dir / "delme.dat", line));
  // Catches an append that reports failure but leaves a new file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "delme.dat"));
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", ""));
  EXPECT_TRUE(AppendEntryLine(dir / "delme.dat", line));
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), line);
  EXPECT_TRUE(AppendEntryLine(dir / "delme.dat", "second\r\n"));
  EXPECT_EQ(ReadBytes(dir / "delme.dat"), line + "second\r\n");
}

TEST(AppendEntryLineTest, EveryFailureIsReported) {
  TempDir dir;
  EXPECT_FALSE(AppendEntryLine(dir / "no-dir/delme.dat", "x\r\n"));
  ASSERT_TRUE(WriteBytes(dir / "delme.dat", ""));
  for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Close}) {
    FileFaults::Reset();
    FileFaults::FailNth(op, 1, ENOSPC);
    // Cleared first, so that the ENOSPC read below can only come from this append.
    errno = 0;
    EXPECT_FALSE(AppendEntryLine(dir / "delme.dat", "x\r\n")) << static_cast<int>(op);
    EXPECT_EQ(errno, ENOSPC);
  }
  // The faults outlive this test, so they are taken away for those that follow.
  FileFaults::Reset();
}

}  // namespace
