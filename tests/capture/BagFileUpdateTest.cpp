#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "capture/BagFileUpdate.h"
#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "tests/support/TempDir.h"

namespace {

// A site line of BAG.DAT for name width W: number from column 0, code in columns 7 to 10,
// name from column 12, then the bag number ending at column W + 17.
std::string SiteLine(int number, const std::string& code, const std::string& name, long bag,
                     int width = 40) {
  std::string line = std::to_string(number);
  line.resize(7, ' ');
  line += code;
  line.resize(12, ' ');
  line += name;
  const std::string digits = std::to_string(bag);
  line.resize(static_cast<size_t>(width) + 18 - digits.size(), ' ');
  return line + digits;
}

// The form's current site: the site's line as the text-mode readers hand it over.
Bag Site(const std::string& line) {
  Bag site;
  site.Parse(line.c_str(), kDefaultNameWidth);
  return site;
}

class BagFileUpdateTest : public testing::Test {
 protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }

  // Writes the working copy and advances the site as the form does (the new line composed and
  // checked, then written); the update's result.
  BagFileUpdate::Result Advance(const std::string& bytes, Bag& site) {
    EXPECT_TRUE(WriteBytes(path, bytes));
    BagFileUpdate update;
    if (!update.Open(path, kDefaultNameWidth)) {
      return update.Prepare(site.Number(), site.Code(), site.BagNumber() + 1);
    }
    const BagFileUpdate::Result prepared =
        update.Prepare(site.Number(), site.Code(), site.BagNumber() + 1);
    if (prepared != BagFileUpdate::Result::Done) return prepared;
    site.NextBagNumber();
    return update.Write();
  }

  TempDir dir;
  const std::string path = dir / "delme.bag";
};

TEST_F(BagFileUpdateTest, RewritesOnlyTheSitesNumberInPlace) {
  const std::string before = "Sites\r\n3\r\n" + SiteLine(1, "WN11", "North", 5) + "\r\n" +
                             SiteLine(2, "WN12", "Harbour", 17) + "\r\n" +
                             SiteLine(3, "WN13", "Dunes", 40) + "\r\n";
  Bag site = Site(SiteLine(2, "WN12", "Harbour", 17));
  ASSERT_EQ(Advance(before, site), BagFileUpdate::Result::Done);
  EXPECT_EQ(site.BagNumber(), 18);
  const std::string expected = "Sites\r\n3\r\n" + SiteLine(1, "WN11", "North", 5) + "\r\n" +
                               SiteLine(2, "WN12", "Harbour", 18) + "\r\n" +
                               SiteLine(3, "WN13", "Dunes", 40) + "\r\n";
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(expected.size(), before.size());
}

TEST_F(BagFileUpdateTest, LongerNumberOverwritesTheBlankBeforeIt) {
  const std::string line = SiteLine(7, "WN12", "Harbour", 999);
  Bag site = Site(line);
  ASSERT_EQ(Advance("h\n1\n" + line + "\r\n", site), BagFileUpdate::Result::Done);
  std::string expected = line;
  expected.replace(40 + 14, 4, "1000");  // columns W+14 to W+17
  EXPECT_EQ(ReadBytes(path), "h\n1\n" + expected + "\r\n");
}

TEST_F(BagFileUpdateTest, WhichLineIsRewritten) {
  const std::string first = SiteLine(1, "WN12", "First", 10);
  const std::string second = SiteLine(2, "WN12", "Second", 20);
  const std::string lower = SiteLine(1, "wn12", "Lower case", 30);
  using R = BagFileUpdate::Result;
  struct Case {
    const char* name;
    std::string site;  // the form's current site
    std::string count;
    std::string lines;  // the site lines, each with CR LF
    R result;
    std::string rewrittenLines;  // after the advance of the site by one
  };
  const std::string firstAdvanced = SiteLine(1, "WN12", "First", 11);
  const std::string secondAdvanced = SiteLine(2, "WN12", "Second", 21);
  const std::string both = first + "\r\n" + second + "\r\n";
  const std::string nulLine("\0x\r\n", 4);
  const std::vector<Case> cases = {
      {"FirstOfTwoSitesWithOneCode", first, "2", both, R::Done,
       firstAdvanced + "\r\n" + second + "\r\n"},
      {"SecondOfTwoSitesWithOneCode", second, "2", both, R::Done,
       first + "\r\n" + secondAdvanced + "\r\n"},
      {"CodesCompareCaseSensitively", first, "2", lower + "\r\n" + first + "\r\n", R::Done,
       lower + "\r\n" + firstAdvanced + "\r\n"},
      {"CountBoundsTheSearch", first, "1", lower + "\r\n" + first + "\r\n", R::NotFound,
       lower + "\r\n" + first + "\r\n"},
      {"NegativeCountSearchesToTheEnd", first, "-1", lower + "\r\n" + first + "\r\n", R::Done,
       lower + "\r\n" + firstAdvanced + "\r\n"},
      {"CountPastTheEndStopsAtTheEnd", first, "9", lower + "\r\n", R::NotFound, lower + "\r\n"},
      {"ZeroCountFindsNothing", first, "0", first + "\r\n", R::NotFound, first + "\r\n"},
      {"LastLineWithoutLineEnd", first, "1", first, R::Done, firstAdvanced},
      // The text-mode readers drop a last piece of carriage returns whole, so the form can
      // never have chosen it as the blank site it would otherwise read as.
      {"TrailingCarriageReturnsAreNoSite", "", "-1", first + "\r\n\r\r\r", R::NotFound,
       first + "\r\n\r\r\r"},
      // A line that begins with a NUL reads as blank, but it is a line, not the end of the data.
      {"LineBeginningWithANulIsALine", "", "-1", "\r\n" + nulLine, R::Ambiguous, "\r\n" + nulLine},
  };
  for (const Case& c : cases) {
    Bag site = Site(c.site);
    EXPECT_EQ(Advance("Sites\r\n" + c.count + "\r\n" + c.lines, site), c.result) << c.name;
    EXPECT_EQ(ReadBytes(path), "Sites\r\n" + c.count + "\r\n" + c.rewrittenLines) << c.name;
  }
}

// A number that does not stand where the columns say would be written over the site's code,
// its number or its name, or not at all; two lines of one site leave the counter in doubt.
// Each is refused before anything is written, naming the line.
TEST_F(BagFileUpdateTest, ARewriteThatWouldNotReadBackIsRefused) {
  const std::string good = SiteLine(1, "WN11", "North", 5);
  std::string rightOfColumns = SiteLine(2, "WN12", "Harbour", 17);
  rightOfColumns.insert(40 + 12, 6, ' ');  // the number ends at W + 23, past the rewrite's reach
  std::string codeWithoutDigits = SiteLine(2, "ABCD", "Harbour", 7);
  codeWithoutDigits.insert(40 + 12, 6, ' ');
  std::string digitInName = SiteLine(2, "WN12", "Dune 5", 17);
  digitInName.insert(40 + 12, 6, ' ');
  using R = BagFileUpdate::Result;
  struct Case {
    const char* name;
    std::string site;  // the line the user chose
    std::string lines;
    R result;
    std::int64_t line;
  };
  const std::vector<Case> cases = {
      {"CodeWouldBecomeWN18", rightOfColumns, good + "\r\n" + rightOfColumns + "\r\n", R::Misplaced,
       4},
      {"SiteNumberWouldBecome8", codeWithoutDigits, codeWithoutDigits + "\r\n", R::Misplaced, 3},
      {"CounterWouldNeverMove", digitInName, digitInName + "\r\n", R::Misplaced, 3},
      {"TwoLinesOfOneSite", good,
       good + "\r\n" + SiteLine(9, "WN19", "x", 1) + "\r\n" + good + "\r\n", R::Ambiguous, 5},
  };
  for (const Case& c : cases) {
    const std::string bytes = "Sites\r\n-1\r\n" + c.lines;
    Bag site = Site(c.site);
    ASSERT_TRUE(WriteBytes(path, bytes));
    BagFileUpdate update;
    ASSERT_TRUE(update.Open(path, kDefaultNameWidth));
    EXPECT_EQ(update.Prepare(site.Number(), site.Code(), site.BagNumber() + 1), c.result) << c.name;
    EXPECT_EQ(update.LineNumber(), c.line) << c.name;
    EXPECT_EQ(update.Write(), R::OpenFailed) << c.name << ": nothing to write";
    EXPECT_EQ(ReadBytes(path), bytes) << c.name;
  }
}

// The next run reads BAG.DAT in text mode, where a carriage return inside a line is dropped and
// the columns after it move: the site is found, and the new line checked, as that run will see
// them.
TEST_F(BagFileUpdateTest, StrayCarriageReturnIsReadAsTextModeReadsIt) {
  std::string line = SiteLine(2, "WN12", "Harbour", 17);
  line.insert(3, "\r");
  const std::string bytes = "Sites\r\n1\r\n" + line + "\r\n";
  Bag site = Site(SiteLine(2, "WN12", "Harbour", 17));
  ASSERT_EQ(Advance(bytes, site), BagFileUpdate::Result::Done);
  std::string expected = line;
  expected.replace(expected.size() - 2, 2, "18");
  EXPECT_EQ(ReadBytes(path), "Sites\r\n1\r\n" + expected + "\r\n");
}

TEST_F(BagFileUpdateTest, RaiseBagNumber) {
  const std::string other = SiteLine(1, "WN11", "North", 5);
  const std::string line = SiteLine(2, "WN12", "Harbour", 17);
  using R = BagFileUpdate::Result;
  struct Case {
    const char* name;
    std::int32_t atLeast;
    R result;
    std::int32_t after;
  };
  for (const Case& c : std::vector<Case>{
           {"Raised", 42, R::Done, 42},
           {"AlreadyThere", 17, R::Done, 17},
           {"AboveIsNeverLowered", 3, R::Done, 17},
           {"NeverPastTheLastNumber", 1000005, R::Done, 999999},
       }) {
    ASSERT_TRUE(WriteBytes(path, "Sites\r\n2\r\n" + other + "\r\n" + line + "\r\n"));
    const BagRaise raise = RaiseBagNumber(path, kDefaultNameWidth, 2, "WN12", c.atLeast);
    EXPECT_EQ(raise.result, c.result) << c.name;
    EXPECT_EQ(raise.bagNumber, c.after) << c.name;
    EXPECT_EQ(raise.lineNumber, 4) << c.name;
    Bag site = Site(line);
    site.SetBagNumber(c.after);
    std::string expected = line;
    site.WriteBagNumber(expected.data());
    EXPECT_EQ(ReadBytes(path), "Sites\r\n2\r\n" + other + "\r\n" + expected + "\r\n") << c.name;
  }
  EXPECT_EQ(RaiseBagNumber(path, kDefaultNameWidth, 3, "WN12", 50).result, R::NotFound);
  EXPECT_EQ(RaiseBagNumber(dir / "missing.bag", kDefaultNameWidth, 2, "WN12", 50).result,
            R::OpenFailed);
}

TEST_F(BagFileUpdateTest, MissingFileIsNeverCreated) {
  BagFileUpdate update;
  EXPECT_FALSE(update.Open(path, kDefaultNameWidth));
  EXPECT_EQ(update.Prepare(1, "WN12", 2), BagFileUpdate::Result::OpenFailed);
  EXPECT_EQ(update.Write(), BagFileUpdate::Result::OpenFailed);
  EXPECT_FALSE(FileExists(path));
}

TEST_F(BagFileUpdateTest, CloseAfterPrepareLeavesTheFileAlone) {
  const std::string bytes = "h\n1\n" + SiteLine(1, "WN12", "x", 17) + "\r\n";
  ASSERT_TRUE(WriteBytes(path, bytes));
  BagFileUpdate update;
  ASSERT_TRUE(update.Open(path, kDefaultNameWidth));
  ASSERT_EQ(update.Prepare(1, "WN12", 18), BagFileUpdate::Result::Done);
  update.Close();
  EXPECT_EQ(update.Write(), BagFileUpdate::Result::OpenFailed);
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(BagFileUpdateTest, FailedReadWriteOrCloseIsReported) {
  const std::string line = SiteLine(1, "WN12", "Harbour", 17);
  const std::string bytes = "h\r\n1\r\n" + line + "\r\n";
  for (FileOp op : {FileOp::Read, FileOp::Write, FileOp::Close}) {
    FileFaults::Reset();
    FileFaults::FailNth(op, 1, EIO);
    Bag site = Site(line);
    EXPECT_EQ(Advance(bytes, site), BagFileUpdate::Result::WriteFailed) << static_cast<int>(op);
    if (op != FileOp::Close) {
      EXPECT_EQ(ReadBytes(path), bytes) << static_cast<int>(op);
    }
  }
}

// The file is read in blocks of 64 KiB. When the read of the second block fails, the line that
// straddles the edge arrives cut short; its piece holds the site's code but not its bag number,
// so a rewrite would put the number over the code's digits.
TEST_F(BagFileUpdateTest, LineCutShortByAFailedReadIsNeverWritten) {
  const std::string line = SiteLine(2, "WN12", "Harbour", 17);
  std::string bytes = "Sites\r\n-1\r\n";
  const std::string other = SiteLine(1, "WN11", "North", 5) + "\r\n";
  while (bytes.size() + other.size() <= 65536 - 20) bytes += other;
  bytes += std::string(65536 - 20 - bytes.size(), ' ') + "\r\n";  // a blank line up to the edge
  bytes += line + "\r\n";
  ASSERT_LT(bytes.find("WN12"), 65536u);
  ASSERT_GT(bytes.find(" 17\r\n"), 65536u);
  FileFaults::FailNth(FileOp::Read, 2, EIO);
  Bag site = Site(line);
  EXPECT_EQ(Advance(bytes, site), BagFileUpdate::Result::WriteFailed);
  const std::optional<std::string> after = ReadBytes(path);
  ASSERT_TRUE(after.has_value());
  const size_t tail = bytes.size() - line.size() - 2;
  EXPECT_EQ(after->substr(tail), bytes.substr(tail)) << "the site's line";
  EXPECT_TRUE(*after == bytes) << "every other byte";
}

}  // namespace
