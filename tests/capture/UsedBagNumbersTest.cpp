#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "capture/UsedBagNumbers.h"
#include "platform/files/FileFaults.h"
#include "refdata/NameWidth.h"
#include "tests/support/EntryBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// The entries here differ in their space code and bag number alone.
const EntryBuilder kEntry = EntryBuilder().Space("WN12A", 3).Layer(12).Bone(45).Taxon(301);

UsedBagNumbers Sites(std::vector<SiteKey> sites) { return UsedBagNumbers(std::move(sites)); }

TEST(UsedBagNumbersTest, EachEntryBelongsToTheSiteWithTheLongestPrefix) {
  UsedBagNumbers used = Sites({{1, "WN1 "}, {2, "WN12"}, {3, "WN13"}, {4, "AB  "}, {5, " OTP"}});
  struct Saved {
    const char* code;
    std::int32_t bag;
  };
  for (const Saved& s : std::vector<Saved>{{"WN12A  ", 40},
                                           {"WN12B  ", 41},
                                           {"WN1X   ", 7},
                                           {"WN13-01", 12},
                                           {"ABC    ", 5},
                                           {"ZZ9    ", 900},
                                           {"WN12A  ", 30},
                                           {"OTP1   ", 60}}) {
    used.NoteLine(kEntry.Space(s.code, 3).Bag(s.bag).Line());
  }
  struct Case {
    const char* code;
    std::int32_t highest;
  };
  for (const Case& c : std::vector<Case>{
           {"WN1 ", 7},   // not the entries of WN12 and WN13
           {"WN12", 41},  // the highest, not the last
           {"WN13", 12},
           {"AB  ", 5},  // a site code's trailing blanks are not part of the prefix
           {"ZZ9 ", 0},  // no such site
           {" OTP", 0},  // a code that does not start in its column begins no space code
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
  used.NoteLine(kEntry.Bag(55).Line());
  EXPECT_EQ(used.Highest("WN12"), 55);
  EXPECT_EQ(used.SiteOf("WN12A"), 0);
  EXPECT_EQ(used.Sites().size(), 2u);
}

TEST(UsedBagNumbersTest, LinesThatAreNoEntriesCountForNothing) {
  UsedBagNumbers used = Sites({{1, "WN12"}});
  used.NoteLine("WN12A     3    12    45     2   301\r\n");  // cut short by a crash
  used.NoteLine("WN12A note 999\r\n");
  used.NoteLine(kEntry.Bag(-5).Line());
  EXPECT_EQ(used.Highest("WN12"), 0);
}

class UsedBagNumbersFileTest : public testing::Test {
 protected:
  void SetUp() override { FileFaults::Reset(); }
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
  std::int32_t number = 1;
  while (bytes.size() < (1u << 20) + 1000) bytes += kEntry.Bag(number++).Line();
  const std::int32_t highest = number - 1;
  bytes += kEntry.Space("WN11A", 3).Bag(8).Line();
  bytes += "WN13A     3    12    45     2   301    66";  // no line end
  UsedBagNumbers used = Sites({{1, "WN11"}, {2, "WN12"}, {3, "WN13"}, {4, "WN14"}});
  ASSERT_TRUE(WriteBytes(base, bytes + "\x1a" + kEntry.Space("WN14A", 3).Bag(99).Line()));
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
  const std::string wide = std::string(5000, ' ') + kEntry.Bag(77).Line();
  ASSERT_TRUE(WriteBytes(base, kEntry.Space("WN11A", 3).Bag(3).Line() + split + wide +
                                   kEntry.Space("WN13A", 3).Bag(5).Line()));
  ASSERT_TRUE(used.NoteDatabase(base));
  EXPECT_EQ(used.Highest("WN11"), 3) << "\"4\\r4\" is no number";
  EXPECT_EQ(used.Highest("WN12"), 77);
  EXPECT_EQ(used.Highest("WN13"), 5);
}

TEST_F(UsedBagNumbersFileTest, AFileThatCannotBeReadIsReported) {
  UsedBagNumbers used = Sites({{1, "WN12"}});
  EXPECT_FALSE(used.NoteDatabase(dir / "missing.dat"));
  ASSERT_TRUE(WriteBytes(base, kEntry.Bag(17).Line()));
  FileFaults::FailNth(FileOp::Read, 1, EIO);
  EXPECT_FALSE(used.NoteDatabase(base));
}

}  // namespace
