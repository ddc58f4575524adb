#include "capture/BagFileUpdate.h"

#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "tests/platform/files/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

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
  site.Parse(line.c_str());
  return site;
}

class BagFileUpdateTest : public testing::Test {
protected:
  void SetUp() override {
    SetNameWidth(40);
    FileFaults::Reset();
  }
  void TearDown() override { FileFaults::Reset(); }

  // Writes the working copy and advances the site as the form does; the update's result.
  BagFileUpdate::Result Advance(const std::string& bytes, Bag& site) {
    EXPECT_TRUE(WriteBytes(path, bytes));
    BagFileUpdate update;
    if (!update.Open(path)) {
      return update.RewriteSiteLine(site);
    }
    site.NextBagNumber();
    return update.RewriteSiteLine(site);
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
  const std::string lower = SiteLine(3, "wn12", "Lower case", 30);
  struct Case {
    const char* name;
    std::string count;
    std::string lines;          // the site lines, each with CR LF
    std::string rewrittenLines; // after the advance of site WN12 from 10 to 11
  };
  const std::string firstAdvanced = SiteLine(1, "WN12", "First", 11);
  const std::vector<Case> cases = {
      {"OnlyTheFirstOfTwoSitesWithOneCode", "2", first + "\r\n" + second + "\r\n",
       firstAdvanced + "\r\n" + second + "\r\n"},
      {"CodesCompareCaseSensitively", "2", lower + "\r\n" + first + "\r\n",
       lower + "\r\n" + firstAdvanced + "\r\n"},
      {"CountBoundsTheSearch", "1", lower + "\r\n" + first + "\r\n",
       lower + "\r\n" + first + "\r\n"},
      {"NegativeCountSearchesToTheEnd", "-1", lower + "\r\n" + first + "\r\n",
       lower + "\r\n" + firstAdvanced + "\r\n"},
      {"CountPastTheEndStopsAtTheEnd", "9", lower + "\r\n", lower + "\r\n"},
      {"ZeroCountFindsNothing", "0", first + "\r\n", first + "\r\n"},
      {"LastLineWithoutLineEnd", "1", first, firstAdvanced},
  };
  for (const Case& c : cases) {
    Bag site = Site(first);
    EXPECT_EQ(Advance("Sites\r\n" + c.count + "\r\n" + c.lines, site),
              BagFileUpdate::Result::Done)
        << c.name;
    EXPECT_EQ(ReadBytes(path), "Sites\r\n" + c.count + "\r\n" + c.rewrittenLines) << c.name;
  }
}

TEST_F(BagFileUpdateTest, MissingFileIsNeverCreated) {
  BagFileUpdate update;
  EXPECT_FALSE(update.Open(path));
  EXPECT_EQ(update.RewriteSiteLine(Site(SiteLine(1, "WN12", "x", 1))),
            BagFileUpdate::Result::OpenFailed);
  EXPECT_FALSE(FileExists(path));
}

TEST_F(BagFileUpdateTest, CloseWithoutRewriteLeavesTheFileAlone) {
  const std::string bytes = "h\n1\n" + SiteLine(1, "WN12", "x", 999999) + "\r\n";
  ASSERT_TRUE(WriteBytes(path, bytes));
  BagFileUpdate update;
  ASSERT_TRUE(update.Open(path));
  update.Close();
  EXPECT_EQ(update.RewriteSiteLine(Site(SiteLine(1, "WN12", "x", 1))),
            BagFileUpdate::Result::OpenFailed);
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(BagFileUpdateTest, FailedReadWriteOrCloseIsReported) {
  const std::string line = SiteLine(1, "WN12", "Harbour", 17);
  const std::string bytes = "h\r\n1\r\n" + line + "\r\n";
  for (FileOp op : {FileOp::Read, FileOp::Write, FileOp::Close}) {
    FileFaults::Reset();
    FileFaults::FailNth(op, 1, EIO);
    Bag site = Site(line);
    EXPECT_EQ(Advance(bytes, site), BagFileUpdate::Result::WriteFailed)
        << static_cast<int>(op);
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
