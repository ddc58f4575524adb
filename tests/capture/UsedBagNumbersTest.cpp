#include "capture/UsedBagNumbers.h"

#include "platform/files/FileFaults.h"
#include "refdata/EntryLine.h"
#include "refdata/NameWidth.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string Entry(const std::string& spaceCode, long bag) {
  EntryLine entry;
  entry.spaceCode = spaceCode;
  entry.spaceNumber = 3;
  entry.layerNumber = 12;
  entry.boneNumber = 45;
  entry.bonesCount = 2;
  entry.taxonNumber = 301;
  entry.bagNumber = static_cast<std::int32_t>(bag);
  return FormatEntryLine(entry);
}

UsedBagNumbers Sites(std::vector<SiteKey> sites) { return UsedBagNumbers(std::move(sites)); }

TEST(UsedBagNumbersTest, EachEntryBelongsToTheSiteWithTheLongestPrefix) {
  UsedBagNumbers used = Sites({{1, "WN1 "}, {2, "WN12"}, {3, "WN13"}, {4, "AB  "}, {5, " OTP"}});
  for (const std::string& line :
       {Entry("WN12A  ", 40), Entry("WN12B  ", 41), Entry("WN1X   ", 7), Entry("WN13-01", 12),
        Entry("ABC    ", 5), Entry("ZZ9    ", 900), Entry("WN12A  ", 30), Entry("OTP1   ", 60)}) {
    used.NoteLine(line);
  }
  struct Case {
    const char* code;
    std::int32_t highest;
  };
  for (const Case& c : std::vector<Case>{
           {"WN1 ", 7},   // not the entries of WN12 and WN13
           {"WN12", 41},  // the highest, not the last
           {"WN13", 12},
           {"AB  ", 5},   // a site code's trailing blanks are not part of the prefix
           {"ZZ9 ", 0},   // no such site
           {" OTP", 0},   // a code that does not start in its column begins no space code
       }) {
    EXPECT_EQ(used.Highest(c.code), c.highest) << c.code;
  }
  EXPECT_EQ(used.SiteOf("WN12A  "), 1);
  EXPECT_EQ(used.SiteOf("WN1X"), 0);
  EXPECT_EQ(used.SiteOf("ZZ9"), -1);
  EXPECT_EQ(used.SiteOf("OTP1"), -1);
}

TEST(UsedBagNumbersTest, SitesOfOneCodeShareTheirEntries) {
  UsedBagNumbers used = Sites({{1, "WN12"}, {2, "WN12"}});
  used.NoteLine(Entry("WN12A", 55));
  EXPECT_EQ(used.Highest("WN12"), 55);
  EXPECT_EQ(used.SiteOf("WN12A"), 0);
  EXPECT_EQ(used.Sites().size(), 2u);
}

TEST(UsedBagNumbersTest, LinesThatAreNoEntriesCountForNothing) {
  UsedBagNumbers used = Sites({{1, "WN12"}});
  used.NoteLine("WN12A     3    12    45     2   301\r\n");  // cut short by a crash
  used.NoteLine("WN12A note 999\r\n");
  used.NoteLine(Entry("WN12A", -5));
  EXPECT_EQ(used.Highest("WN12"), 0);
}

class UsedBagNumbersFileTest : public testing::Test {
protected:
  void SetUp() override {
    FileFaults::Reset();
  }
  void TearDown() override { FileFaults::Reset(); }

  TempDir dir;
  const std::string base = dir / "delme.dat";
  const std::string bag = dir / "delme.bag";
};

TEST_F(UsedBagNumbersFileTest, SitesComeFromTheBagFileAsItsReadersWalkIt) {
  const std::string site1 = "1      WN11 North" + std::string(31, ' ') + "     5\r\n";
  const std::string site2 = "2      WN12 Harbour" + std::string(29, ' ') + "    17\r\n";
  ASSERT_TRUE(WriteBytes(bag, "Sites\r\n2\r\n" + site1 + site2 + "3      WN13 past the count\r\n"));
  const std::optional<UsedBagNumbers> used = UsedBagNumbers::ForBagFile(bag, kDefaultNameWidth);
  ASSERT_TRUE(used.has_value());
  ASSERT_EQ(used->Sites().size(), 2u);
  EXPECT_EQ(used->Sites()[1].number, 2);
  EXPECT_EQ(used->Sites()[1].code, "WN12");
  EXPECT_FALSE(UsedBagNumbers::ForBagFile(dir / "missing.bag", kDefaultNameWidth).has_value());
}

// The file is read in blocks: lines across a block's edge, a last line without its
// line end and a Ctrl-Z that ends the data, as the text-mode readers see it.
TEST_F(UsedBagNumbersFileTest, ReadsTheWholeDatabaseToItsEndOfData) {
  std::string bytes;
  long bag = 1;
  while (bytes.size() < (1u << 20) + 1000) bytes += Entry("WN12A", bag++);
  const long highest = bag - 1;
  bytes += Entry("WN11A", 8);
  bytes += "WN13A     3    12    45     2   301    66";  // no line end
  UsedBagNumbers used = Sites({{1, "WN11"}, {2, "WN12"}, {3, "WN13"}, {4, "WN14"}});
  ASSERT_TRUE(WriteBytes(base, bytes + "\x1a" + Entry("WN14A", 99)));
  ASSERT_TRUE(used.NoteDatabase(base));
  EXPECT_EQ(used.Highest("WN12"), highest);
  EXPECT_EQ(used.Highest("WN11"), 8);
  EXPECT_EQ(used.Highest("WN13"), 66);
  EXPECT_EQ(used.Highest("WN14"), 0) << "after the Ctrl-Z";
}

// The lines as they stand in the file: a carriage return inside a line is part of it, and a
// line longer than any read of the text reader is read whole.
TEST_F(UsedBagNumbersFileTest, ReadsEachLineAsItStands) {
  UsedBagNumbers used = Sites({{1, "WN11"}, {2, "WN12"}, {3, "WN13"}});
  const std::string split = "WN11A     3    12    45     2   301    4\r4\r\n";
  const std::string wide = std::string(5000, ' ') + Entry("WN12A", 77);
  ASSERT_TRUE(WriteBytes(base, Entry("WN11A", 3) + split + wide + Entry("WN13A", 5)));
  ASSERT_TRUE(used.NoteDatabase(base));
  EXPECT_EQ(used.Highest("WN11"), 3) << "\"4\\r4\" is no number";
  EXPECT_EQ(used.Highest("WN12"), 77);
  EXPECT_EQ(used.Highest("WN13"), 5);
}

TEST_F(UsedBagNumbersFileTest, AFileThatCannotBeReadIsReported) {
  UsedBagNumbers used = Sites({{1, "WN12"}});
  EXPECT_FALSE(used.NoteDatabase(dir / "missing.dat"));
  ASSERT_TRUE(WriteBytes(base, Entry("WN12A", 17)));
  FileFaults::FailNth(FileOp::Read, 1, EIO);
  EXPECT_FALSE(used.NoteDatabase(base));
}

}  // namespace
