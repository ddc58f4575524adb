/*
 * Checks how numbered copies left by earlier runs are found, compared with the real data, summed
 * up for display and retired. FindRecoveryCopies picks the candidates, ReadRecoveryCopy works out
 * what one of them adds to the data, and BagNumberList shortens bag numbers to text. MarkRecovered
 * then gives a copy a .done name, which the search passes over. Each step is tested alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/Recovery.h"
#include "tests/support/TempDir.h"

namespace {

// The last field of a line is its bag number, so kEntry17 yields 17 in bagNumbers.
const std::string kBase = "WN12A       5     2     3     4     2    16\r\n";
const std::string kEntry17 = "WN12A       5     2     3     4     2    17\r\n";
const std::string kEntry18 = "WN13B       7     1     3     1     2    18\r\n";

TEST(RecoveryTest, FindsTheNumberedDatabaseCopiesInAnyCaseInTheirNumbersOrder) {
  TempDir dir;
  for (const char* name : {"delme.dat.10", "DELME.DAT.2", "delme.dat.1.done", "delme.bag.3",
                           "delme.dat", "delme.dat.x", "delme.dat.", "PACBASE.DAT"})
    ASSERT_TRUE(WriteBytes(dir / name, ""));
  // Order is by value, 2 before 10, and paths keep the spelling found on disk. A .done ending, a
  // bag copy, and a suffix that is empty or no number are left out.
  EXPECT_EQ(FindRecoveryCopies(dir.Path() + "/"),
            (std::vector<std::string>{dir / "DELME.DAT.2", dir / "delme.dat.10"}));
}

TEST(RecoveryTest, ACopyFollowsOnlyWhenItBeginsWithTheDataAndGivesItsWholeLines) {
  struct Case {
    const char* name;
    std::string copy;
    std::string base;
    bool follows;
    std::string lines;
    size_t entries;
    std::vector<long> bags;
  };
  // Entries counts whole added lines, while bags holds only numbers that could be read: the stray
  // line makes 2 entries but one bag, 18. A last piece without a line end is dropped.
  const std::vector<Case> cases = {
      {"two entries", kBase + kEntry17 + kEntry18, kBase, true, kEntry17 + kEntry18, 2, {17, 18}},
      {"the real file's mark ends its data",
       kBase + kEntry17,
       kBase + "\x1a",
       true,
       kEntry17,
       1,
       {17}},
      {"a line cut by the crash",
       kBase + kEntry17 + "WN12A       5",
       kBase,
       true,
       kEntry17,
       1,
       {17}},
      {"a stray line among the entries",
       kBase + "stray\r\n" + kEntry18,
       kBase,
       true,
       "stray\r\n" + kEntry18,
       2,
       {18}},
      {"nothing saved", kBase, kBase, true, "", 0, {}},
      {"the data moved on since", kBase + kEntry17, kBase + kEntry18, false, "", 0, {}},
      {"shorter than the data", kBase, kBase + kEntry17, false, "", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "delme.dat.1", c.copy));
    ASSERT_TRUE(WriteBytes(dir / "PACBASE.DAT", c.base));
    RecoveryCopy copy;
    ASSERT_TRUE(ReadRecoveryCopy(dir / "delme.dat.1", dir / "PACBASE.DAT", copy));
    EXPECT_EQ(copy.path, dir / "delme.dat.1");
    EXPECT_EQ(copy.follows, c.follows);
    EXPECT_EQ(copy.lines, c.lines);
    EXPECT_EQ(copy.entries, c.entries);
    EXPECT_EQ(copy.bagNumbers, c.bags);
  }
  // With no copy to read the call itself returns false; a copy that merely does not follow returns
  // true with follows false.
  TempDir dir;
  RecoveryCopy copy;
  EXPECT_FALSE(ReadRecoveryCopy(dir / "delme.dat.1", dir / "PACBASE.DAT", copy));
}

TEST(RecoveryTest, BagNumbersReadAsShortRanges) {
  struct Case {
    std::vector<long> numbers;
    const char* text;
  };
  // Numbers are sorted and duplicates merged before runs are joined, so 5, 5, 6 gives 5-6. After
  // six pieces the rest becomes an ellipsis.
  const std::vector<Case> cases = {
      {{17}, "17"},
      {{18, 17}, "17-18"},
      {{17, 18, 19, 23, 25, 26}, "17-19, 23, 25-26"},
      {{5, 5, 6}, "5-6"},
      {{1, 3, 5, 7, 9, 11, 13, 15}, "1, 3, 5, 7, 9, 11, ..."},
  };
  for (const Case& c : cases) EXPECT_EQ(BagNumberList(c.numbers), c.text);
}

TEST(RecoveryTest, MarkingDoneRenamesWithoutReplacing) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "delme.dat.1", "entries"));
  EXPECT_TRUE(MarkRecovered(dir / "delme.dat.1"));
  EXPECT_EQ(ReadBytes(dir / "delme.dat.1.done"), "entries");
  // A plain rename would replace the existing .done file and lose the first entries.
  ASSERT_TRUE(WriteBytes(dir / "delme.dat.1", "again"));
  EXPECT_FALSE(MarkRecovered(dir / "delme.dat.1"));
  EXPECT_EQ(ReadBytes(dir / "delme.dat.1.done"), "entries");
}

}  // namespace
