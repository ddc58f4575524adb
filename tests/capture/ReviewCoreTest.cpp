// The review's file work: the index of line offsets, the rewrite of one line of a working copy
// (whatever fails, the copy keeps its bytes), and the bag number given back after a removal.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "capture/BagGiveBack.h"
#include "capture/EntryIndex.h"
#include "capture/EntryRewrite.h"
#include "capture/FileStore.h"
#include "capture/ReviewDialogRows.h"
#include "capture/ReviewNames.h"
#include "platform/files/FileFaults.h"
#include "platform/files/FileOps.h"
#include "refdata/EntryLine.h"
#include "refdata/NameWidth.h"
#include "tests/support/EntryBuilder.h"
#include "tests/support/RegionFixture.h"
#include "tests/support/TempDir.h"

namespace {

// The entries here: space 5 (WN12A, its code unpadded), context 1, bone 3, taxon 2.
const EntryBuilder kEntry = EntryBuilder().Space("WN12A", 5).Bone(3).Taxon(2);
// kEntry is const, so each call here leaves it as it is; the three lines differ in nothing but the
// bag number, which lets a test tell which line it got back.
const std::string kBag16 = kEntry.Bag(16).Line();
const std::string kBag17 = kEntry.Bag(17).Line();
const std::string kBag18 = kEntry.Bag(18).Line();

// runStart is a byte offset into the file, while firstOfRun is a position among the lines. Where
// this run has no line yet, firstOfRun equals the number of lines, as in "all earlier": two lines
// and 2.
struct IndexCase {
  const char* name;
  std::string bytes;
  std::int64_t runStart;
  std::vector<std::string> lines;  // as ReadLines gives them
  std::size_t firstOfRun;
};

TEST(EntryIndex, FindsEveryLineAndWhereThisRunBegins) {
  const std::string a = kBag16, b = kBag17, c = kBag18;
  const std::vector<IndexCase> cases = {
      {"empty", "", 0, {}, 0},
      {"all earlier", a + b, static_cast<std::int64_t>((a + b).size()), {a, b}, 2},
      {"all this run", a + b, 0, {a, b}, 0},
      {"one of each", a + b, static_cast<std::int64_t>(a.size()), {a, b}, 1},
      {"last line without its end",
       a + "WN12A 5",
       static_cast<std::int64_t>(a.size()),
       {a, "WN12A 5"},
       1},
      // A database whose last line lacked its end: the first entry added runs on from it and
      // stays with the earlier ones.
      {"line across the run's start", "WN12A 5" + b + c, 7, {"WN12A 5" + b, c}, 1},
      {"data end at Ctrl-Z", a + "\x1a" + b, 0, {a}, 0},
  };
  for (const IndexCase& each : cases) {
    TempDir dir;
    const std::string path = (dir / "delme.dat");
    RegionFixture::WriteBytes(path, each.bytes);
    const std::optional<EntryIndex> index = EntryIndex::Build(path, each.runStart);
    ASSERT_TRUE(index) << each.name;
    EXPECT_EQ(index->Count(), each.lines.size()) << each.name;
    EXPECT_EQ(index->FirstOfRun(), each.firstOfRun) << each.name;
    // The 100 is an upper bound: asking for more lines than there are gives those there are, and
    // an empty file gives an empty list.
    EXPECT_EQ(index->ReadLines(path, 0, 100), each.lines) << each.name;
  }
}

TEST(EntryIndex, ReadsAPageAnywhereAndFailsWithoutItsFile) {
  TempDir dir;
  const std::string path = (dir / "delme.dat");
  std::string bytes;
  for (int bag = 1; bag <= 200; ++bag) bytes += kEntry.Bag(bag).Line();
  RegionFixture::WriteBytes(path, bytes);
  const std::optional<EntryIndex> index = EntryIndex::Build(path, 0);
  ASSERT_TRUE(index);
  // Positions count from 0 and bags from 1, so position 198 is bag 199. Five lines are asked for
  // and the two that remain come back.
  EXPECT_EQ(index->ReadLines(path, 198, 5),
            (std::vector<std::string>{kEntry.Bag(199).Line(), kEntry.Bag(200).Line()}));
  // A start right at the end is no failure: the result holds an empty list, unlike the empty
  // optional expected below once the file is gone.
  EXPECT_EQ(index->ReadLines(path, 200, 5), std::vector<std::string>{});
  EXPECT_FALSE(EntryIndex::Build((dir / "missing.dat"), 0));
  // The index was built while the file existed, yet the lines themselves come from the file at
  // each call, so a removed file has to show as a failure and not as an empty page.
  Unlink(path);
  EXPECT_FALSE(index->ReadLines(path, 0, 1));
}

TEST(DataLength, CountsTheBytesBeforeCtrlZAndNoneForAMissingFile) {
  TempDir dir;
  // The literal is in two pieces because d, e and f are hex digits: written in one, the escape
  // would run on through them and there would be no Ctrl-Z. The five bytes before it are abc and
  // the line end.
  RegionFixture::WriteBytes((dir / "BASE.DAT"),
                            "abc\r\n\x1a"
                            "def");
  EXPECT_EQ(DataLength((dir / "BASE.DAT")), 5);
  EXPECT_EQ(DataLength((dir / "none.dat")), 0);
}

// An empty newLine stands for the removal of the line.
struct RewriteCase {
  const char* name;
  std::string newLine;
};

TEST(ReplaceLine, PutsTheNewLineInPlaceWithTheRestAfterIt) {
  // The line replaced is the middle one, so a change of length has to move the bag 18 line after
  // it without losing or doubling a byte.
  const std::string before = kBag16 + kBag17 + kBag18;
  const std::vector<RewriteCase> cases = {
      {"same length", kEntry.Bag(17).Bones(5).Line()},
      {"longer", kEntry.Bag(17).Bones(123456).Line()},
      {"shorter", kEntry.Space("WN1", 5).Bag(17).Bones(5).Line()},
      {"removed", ""},
  };
  for (const RewriteCase& c : cases) {
    TempDir dir;
    const std::string path = (dir / "delme.dat");
    RegionFixture::WriteBytes(path, before);
    // The caller gives both the offset of the line and the bytes it expects there. The offset of
    // the second line is the length of the first.
    EXPECT_EQ(ReplaceLine(path, static_cast<std::int64_t>(kBag16.size()), kBag17, c.newLine),
              RewriteResult::Done)
        << c.name;
    EXPECT_EQ(RegionFixture::ReadBytes(path), kBag16 + c.newLine + kBag18) << c.name;
  }
}

TEST(ReplaceLine, WritesNothingWhenTheLineIsNoLongerThere) {
  TempDir dir;
  const std::string path = (dir / "delme.dat");
  RegionFixture::WriteBytes(path, kBag16 + kBag17);
  // Offset 0 holds the bag 16 line, not the expected bag 17 one.
  EXPECT_EQ(ReplaceLine(path, 0, kBag17, kEntry.Bag(17).Bones(5).Line()), RewriteResult::Changed);
  // Here the offset is right, but the expected text is one byte longer than what is left of the
  // file, so the comparison meets the file's end. That counts as Changed too, not as Failed.
  EXPECT_EQ(ReplaceLine(path, static_cast<std::int64_t>(kBag16.size()), kBag17 + "x", ""),
            RewriteResult::Changed);
  EXPECT_EQ(RegionFixture::ReadBytes(path), kBag16 + kBag17);
}

TEST(ReplaceLine, AnyFailingStepLeavesTheCopyAsItWas) {
  const std::string before = kBag16 + kBag17;
  const std::int64_t at = static_cast<std::int64_t>(kBag16.size());
  for (FileOp op :
       {FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Flush, FileOp::Close, FileOp::Rename}) {
    // Count the calls of a whole rewrite, then fail each of them in turn.
    int calls = 0;
    {
      TempDir dir;
      RegionFixture::WriteBytes((dir / "delme.dat"), before);
      // The counts are cleared after the fixture's file is written, so that they cover the calls
      // of ReplaceLine alone.
      FileFaults::Reset();
      ASSERT_EQ(ReplaceLine((dir / "delme.dat"), at, kBag17, kEntry.Bag(17).Bones(123456).Line()),
                RewriteResult::Done);
      calls = FileFaults::Calls(op);
    }
    // The last open, flush and close are the directory's flush, once the rename has made the
    // change: it stands.
    if (op == FileOp::Open || op == FileOp::Flush || op == FileOp::Close) --calls;
    // Calls count from 1. If a whole rewrite opened files three times, calls would now be 2 and
    // the first two opens would fail in turn, each on a fresh copy.
    for (int nth = 1; nth <= calls; ++nth) {
      TempDir dir;
      const std::string path = (dir / "delme.dat");
      RegionFixture::WriteBytes(path, before);
      FileFaults::Reset();
      // The fault is set only once the copy is in place, so it falls on a call of ReplaceLine and
      // not on the test's own preparation.
      FileFaults::FailNth(op, nth, EIO);
      EXPECT_EQ(ReplaceLine(path, at, kBag17, kEntry.Bag(17).Bones(123456).Line()),
                RewriteResult::Failed)
          << static_cast<int>(op) << " #" << nth;
      FileFaults::Reset();
      EXPECT_EQ(RegionFixture::ReadBytes(path), before) << static_cast<int>(op) << " #" << nth;
      // The one entry allowed is the copy itself; a temporary file that a failed rewrite left in
      // the directory would make it two.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                              std::filesystem::directory_iterator()),
                1)
          << "no file left beside the copy";
    }
  }
}

TEST(WrittenSpaceCode, KeepsTheCodesBytesSoACorrectedLineKeepsItsFormat) {
  const struct {
    std::string line, code;
  } cases[] = {
      {kEntry.Space("WN12A  ", 5).Bag(17).Line(), "WN12A  "},  // as EQUIV.DAT's columns give it
      {kEntry.Space("WN1", 5).Bag(17).Line(), "WN1"},
      {kEntry.Space("A B", 5).Bag(17).Line(), "A B"},
      {"WN12A\t5 1 3 2 2 17\r\n", "WN12A"},  // not the program's own spacing: the code as read
  };
  for (const auto& c : cases) {
    const std::optional<EntryLine> entry = ParseEntryLine(c.line);
    ASSERT_TRUE(entry) << c.line;
    // The function needs the raw line as well as the parsed entry: trailing blanks, as in "WN12A
    // ", must come back unchanged, and the parsed code serves where the line is spaced in another
    // way.
    EXPECT_EQ(WrittenSpaceCode(c.line, *entry), c.code) << c.line;
  }
}

struct GiveBackCase {
  std::int32_t counter, removed, highestStillUsed;
  bool given;
};

// A number goes back only if counter is removed + 1 and highestStillUsed is below removed. With
// 18, 17, 16 both hold. With 19 for the counter, 18 has been handed out since; with 17 still used,
// another entry bears the removed number. A highestStillUsed of 0 passes when no number is in use.
TEST(MayGiveBack, OnlyWhileTheCounterStandsRightAfterAnUnusedNumber) {
  const std::vector<GiveBackCase> cases = {
      {18, 17, 16, true},  {18, 17, 0, true},   {19, 17, 16, false}, {17, 17, 16, false},
      {18, 17, 17, false}, {18, 17, 20, false}, {1, 0, 0, false},
  };
  for (const GiveBackCase& c : cases) {
    EXPECT_EQ(MayGiveBack(c.counter, c.removed, c.highestStillUsed), c.given)
        << c.counter << " " << c.removed << " " << c.highestStillUsed;
  }
}

TEST(GiveBackBagNumber, RewritesTheSitesCounterOnlyWhenAllowed) {
  TempDir dir;
  const std::string path = (dir / "delme.bag");
  // Builds the whole file for a given counter of the first site, so that the comparisons also show
  // the second site's line and its 100 untouched.
  const auto bagFile = [](std::int32_t counter) {
    return "Sites\r\n2\r\n" + SiteLine(1, "WN12", "Wairau Bar", counter) + "\r\n" +
           SiteLine(2, "WN13", "Kaikoura", 100) + "\r\n";
  };
  RegionFixture::WriteBytes(path, bagFile(18));
  EXPECT_EQ(GiveBackBagNumber(path, kDefaultNameWidth, 1, "WN12", 17, 16), GiveBackResult::Given);
  EXPECT_EQ(RegionFixture::ReadBytes(path), bagFile(17));
  // This relies on the step before, which left the counter at 17: giving back 15 would need it at
  // 16, so the number is kept and the file stays as it is.
  EXPECT_EQ(GiveBackBagNumber(path, kDefaultNameWidth, 1, "WN12", 15, 14), GiveBackResult::Kept);
  // A site the file does not list is told apart from a counter that has moved on: Refused, not
  // Kept.
  EXPECT_EQ(GiveBackBagNumber(path, kDefaultNameWidth, 3, "WN14", 17, 16), GiveBackResult::Refused);
  EXPECT_EQ(RegionFixture::ReadBytes(path), bagFile(17));
  EXPECT_EQ(GiveBackBagNumber((dir / "none.bag"), kDefaultNameWidth, 1, "WN12", 17, 16),
            GiveBackResult::Failed);
}

TEST(ReviewRowText, ShowsTheNamesOfTheNumbersOrTheNumbersWhereNoNameIsKnown) {
  RegionFixture region;
  region.WriteSampleRegion();
  std::string missing;
  const std::optional<ReviewNames> names = ReviewNames::Read(
      [&](std::string_view name) { return TextReader(region.FilePath(std::string(name))); },
      kDefaultNameWidth, &missing);
  ASSERT_TRUE(names) << missing;
  EXPECT_EQ(ReviewRowText(kEntry.Bag(17).Bones(4).Line(), *names),
            "    17  WN12A    Topsoil  4 x Vertebra  Snapper");
  // Only the space code differs from the row above, yet context 1 now shows as its number: the
  // context's name depends on the space it belongs to.
  EXPECT_EQ(ReviewRowText(kEntry.Space("WN13A", 5).Bag(17).Bones(4).Line(), *names),
            "    17  WN13A    1  4 x Vertebra  Snapper");
  // A line that does not parse as an entry is shown as it stands, without its line end.
  EXPECT_EQ(ReviewRowText("stray text\r\n", *names), "stray text");
  ASSERT_TRUE(names->SiteOf("WN13A"));
  EXPECT_EQ(names->SiteOf("WN13A")->name, "Kaikoura");
  EXPECT_FALSE(names->SiteOf("XX1"));
}

/// Keeps every text the store shows; none asks a question here.
class TellingUser : public WorkflowUser {
 public:
  // Cancel lets the code under test run on to an end without agreeing to anything, while the
  // failure is still recorded.
  Answer Ask(std::string_view text, std::string_view caption, Icon, Buttons) override {
    ADD_FAILURE() << "unexpected question: " << caption << ": " << text;
    return Answer::Cancel;
  }
  // The view may not outlast the call, so the text is copied.
  void ReportError(std::string_view message) override { shown.push_back(std::string(message)); }
  void FatalError(std::string_view message) override { shown.push_back(std::string(message)); }

  std::vector<std::string> shown;
};

// On files the review reads through the store as on a server: this run's entries newest first,
// then the working copy's earlier lines, newest first and in the same order on whatever page a
// row falls, read only; a correction goes over the entry the rows hold.
TEST(ReviewRows, OnFilesShowTheRunsEntriesThenTheCopysEarlierLinesPageByPage) {
  RegionFixture files;
  files.WriteSampleRegion();
  // More earlier lines than a page of rows and than a search's stride, of bags 100001 on.
  constexpr int kEarlier = 1100;
  // These numbers lie far above the run's 17 and 18, so a bag number alone tells which part a row
  // came from.
  const auto earlier = [](int k) { return 100000 + k; };
  std::string base;
  for (int k = 1; k <= kEarlier; ++k) base += kEntry.Bag(earlier(k)).Line();
  RegionFixture::WriteBytes(files.FilePath("BASE.DAT"), base);
  Region region;
  region.Parse(files.RegionLine().c_str(), kDefaultNameWidth);
  TellingUser user;
  FileStore store(user, region, kDefaultNameWidth);
  ASSERT_EQ(store.OpenRun(), RunOpened::Made);
  Bag site;
  site.Parse(SiteLine(1, "WN12", "Wairau Bar", 17).c_str(), kDefaultNameWidth);
  for (int i = 0; i < 2; ++i) {
    // Each round takes a number, writes the entry that bears it, and only then moves the counter
    // on, first in site and then in the store. The second round thus gets 18 after 17.
    const std::optional<std::int32_t> bag = store.TakeBagNumber(site);
    ASSERT_TRUE(bag);
    ASSERT_TRUE(store.AddEntry(kEntry.Bag(*bag).Line()));
    site.NextBagNumber();
    ASSERT_TRUE(store.AdvanceCounter(site));
  }

  ReviewRows rows(store);
  ASSERT_TRUE(rows.Read());
  ASSERT_EQ(rows.RunCount(), 2);
  ASSERT_EQ(rows.Count(ReviewRows::Earlier::Shown), 2 + kEarlier);
  struct Shown {
    int row;
    std::int32_t bag;
  };
  for (const Shown& c : std::vector<Shown>{{0, 18},
                                           {1, 17},
                                           {2, earlier(kEarlier)},
                                           {2 + 700, earlier(kEarlier - 700)},
                                           {1 + kEarlier, earlier(1)},
                                           {40, earlier(kEarlier - 38)}}) {
    EXPECT_EQ(rows.Line(c.row), kEntry.Bag(c.bag).Line()) << "row " << c.row;
  }
  EXPECT_FALSE(rows.Line(2 + kEarlier));
  EXPECT_EQ(rows.FindBag(earlier(1), ReviewRows::Earlier::Shown), 1 + kEarlier);
  // With the earlier lines hidden the search covers the run's entries alone, and -1 means not
  // found.
  EXPECT_EQ(rows.FindBag(earlier(1), ReviewRows::Earlier::Hidden), -1);
  EXPECT_EQ(rows.FindBag(17, ReviewRows::Earlier::Hidden), 1);
  // Row 2 is the first earlier line; the correction is refused although the new line is a
  // well-formed entry of the same bag.
  EXPECT_FALSE(rows.Correct(2, kEntry.Bag(earlier(kEarlier)).Bones(9).Line()));

  EXPECT_TRUE(rows.Correct(1, kEntry.Bag(17).Bones(9).Line()));
  // The rows are read again after each change before they are looked at.
  ASSERT_TRUE(rows.Read());
  EXPECT_EQ(rows.Line(1), kEntry.Bag(17).Bones(9).Line());
  EXPECT_TRUE(rows.RemoveNewest());
  ASSERT_TRUE(rows.Read());
  EXPECT_EQ(rows.Count(ReviewRows::Earlier::Shown), 1 + kEarlier);
  // Bag 18, the newest, is gone, bag 17 has its nine bones, and the earlier lines before it are
  // byte for byte what they were.
  EXPECT_EQ(RegionFixture::ReadBytes(store.WorkBasePath()), base + kEntry.Bag(17).Bones(9).Line());
  EXPECT_EQ(user.shown, std::vector<std::string>{});
}

}  // namespace
