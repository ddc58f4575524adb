/*
 * Tests the two comparisons of a working copy with the real file it was made from: a database copy
 * may only have lines added, and a bag copy may only have bag numbers raised. Tables of file
 * contents go through one helper, which writes both files and calls the check with the copy first.
 * The last test separates a copy that differs from a file that cannot be read. Planned file faults
 * outlive a single call, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "capture/CopyCheck.h"
#include "platform/files/FileFaults.h"
#include "refdata/NameWidth.h"
#include "tests/support/RegionFixture.h"
#include "tests/support/TempDir.h"

namespace {

// Differs from kEntry in the bag number alone, so a copy holding just the new line has the right
// length and form but the wrong content.
const std::string kData = "WN12A       5     2     3     4     2    16\r\n";
const std::string kEntry = "WN12A       5     2     3     4     2    17\r\n";

std::string Site(std::int32_t number, const std::string& code, const std::string& name,
                 std::int32_t bagNumber) {
  return SiteLine(number, code, name, bagNumber) + "\r\n";
}

// The count is passed as text and is not derived from the lines, so a case can give "3" above two
// sites.
std::string BagFile(std::int32_t wn12, std::int32_t wn13 = 100, const std::string& count = "2") {
  return "Sites of the Pacific coast\r\n" + count + "\r\n" + Site(1, "WN12", "Wairau Bar", wn12) +
         Site(2, "WN13", "Kaikoura", wn13);
}

struct Case {
  const char* name;
  std::string work;
  std::string current;
  CopyMatch match;
};

class CopyCheckTest : public testing::Test {
 protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }

  // The order of arguments matters, as the checks are not symmetric: the longer file passes as the
  // copy but fails as the real file. Both files are overwritten in every round.
  template <typename Check>
  void Expect(const std::vector<Case>& cases, Check check) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(WriteBytes(dir / "work", c.work));
      ASSERT_TRUE(WriteBytes(dir / "current", c.current));
      EXPECT_EQ(check(dir / "work", dir / "current"), c.match);
    }
  }

  TempDir dir;
};

TEST_F(CopyCheckTest, ADatabaseCopyMustBeginWithTheRealFilesData) {
  // Long enough that a difference at byte 150000 lies well beyond the first read. The data holds
  // no X, so the byte put there is a real change.
  std::string big;
  while (big.size() < 200000) big += kData;  // several reads of each file
  Expect(
      {
          {"lines appended", kData + kEntry, kData, CopyMatch::Matches},
          {"nothing appended", kData, kData, CopyMatch::Matches},
          {"both empty", "", "", CopyMatch::Matches},
          {"the real file's end-of-data mark and what follows it", kData + kEntry,
           kData + "\x1a" + "junk", CopyMatch::Matches},
          {"a long file appended to", big + kEntry, big, CopyMatch::Matches},
          {"copy shorter than the data", kData, kData + kEntry, CopyMatch::Differs},
          {"only the new lines (the copy was recreated)", kEntry, kData, CopyMatch::Differs},
          {"one byte changed far in", big.substr(0, 150000) + "X" + big.substr(150001), big,
           CopyMatch::Differs},
      },
      DatabaseCopyExtends);
}

TEST_F(CopyCheckTest, ABagCopyMayOnlyRaiseBagNumbers) {
  // The edits replace text by text of the same length, which keeps the columns in place, so that
  // one field alone is wrong. Searching from the end for the 2 before WN13 finds the site's number
  // and not the count line.
  Expect(
      {
          {"unchanged", BagFile(17), BagFile(17), CopyMatch::Matches},
          {"one site raised", BagFile(18), BagFile(17), CopyMatch::Matches},
          {"both sites raised", BagFile(18, 101), BagFile(17, 100), CopyMatch::Matches},
          {"lowered", BagFile(16), BagFile(17), CopyMatch::Differs},
          {"a site's number changed (2 becomes 8)",
           BagFile(17).replace(BagFile(17).rfind("2      WN13"), 1, "8"), BagFile(17),
           CopyMatch::Differs},
          {"a site's code changed", BagFile(17).replace(BagFile(17).find("WN13"), 4, "WN18"),
           BagFile(17), CopyMatch::Differs},
          {"the count line changed", BagFile(17, 100, "3"), BagFile(17), CopyMatch::Differs},
          {"a line more", BagFile(17) + Site(3, "WN14", "Moa", 5), BagFile(17), CopyMatch::Differs},
          {"a line fewer", BagFile(17).substr(0, BagFile(17).rfind("2      WN13")), BagFile(17),
           CopyMatch::Differs},
          {"the sites in another order",
           "Sites of the Pacific coast\r\n2\r\n" + Site(2, "WN13", "Kaikoura", 100) +
               Site(1, "WN12", "Wairau Bar", 17),
           BagFile(17), CopyMatch::Differs},
          {"a name changed", BagFile(17).replace(BagFile(17).find("Wairau"), 1, "V"), BagFile(17),
           CopyMatch::Differs},
      },
      [](std::string_view work, std::string_view current) {
        // The bag check also needs the width of the name column; the lambda fixes it so that the
        // check fits the two arguments Expect passes.
        return BagCopyOnlyAdvances(work, current, kDefaultNameWidth);
      });
}

// A copy that is gone is the case the checks are for; a file that cannot be read says nothing.
TEST_F(CopyCheckTest, AMissingCopyDiffersAndAnUnreadableFileIsToldApart) {
  ASSERT_TRUE(WriteBytes(dir / "current", kData));
  EXPECT_EQ(DatabaseCopyExtends(dir / "missing", dir / "current"), CopyMatch::Differs);
  EXPECT_EQ(BagCopyOnlyAdvances(dir / "missing", dir / "current", kDefaultNameWidth),
            CopyMatch::Differs);
  // The same absence on the other side gives another answer: without the real file there is
  // nothing to compare with, so the copy cannot be said to differ.
  EXPECT_EQ(DatabaseCopyExtends(dir / "current", dir / "missing"), CopyMatch::Unreadable);
  EXPECT_EQ(BagCopyOnlyAdvances(dir / "current", dir / "missing", kDefaultNameWidth),
            CopyMatch::Unreadable);
  for (const FileOp op : {FileOp::Open, FileOp::Read}) {
    for (int nth : {1, 2}) {
      // Clears the previous plan, so that the first or second call is counted from this
      // comparison.
      FileFaults::Reset();
      FileFaults::FailNth(op, nth, EIO);
      // A file compared with itself would match, so Unreadable can come only from the planned
      // fault. Failing the first and then the second call covers both files for Open.
      EXPECT_EQ(DatabaseCopyExtends(dir / "current", dir / "current"), CopyMatch::Unreadable)
          << static_cast<int>(op) << " " << nth;
    }
  }
}

}  // namespace
