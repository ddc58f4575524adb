// What bonarix-db loads of a region's files and what it writes back, without a server: every
// byte comes back, and what the server recorded later is written as the program's own run would
// have written it (its working copies, made and changed by the program's own code here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/BagFileUpdate.h"
#include "capture/CopyToEndOfData.h"
#include "capture/RunEntries.h"
#include "tests/support/EntryBuilder.h"
#include "tests/support/RegionFixture.h"
#include "tools/RegionImage.h"

namespace {

const std::string kCtrlZ(1, '\x1a');

// A site as the counters name it: number, code as it stands, counter.
BagSite Site(std::int32_t number, std::string code, std::int32_t counter = 0) {
  BagSite site;
  site.number = number;
  site.code = std::move(code);
  site.counter = counter;
  return site;
}

std::vector<BagSite> Sites() { return {Site(1, "OTPT"), Site(2, "KELP"), Site(3, "OT  ")}; }

std::vector<LoadedLine> LinesOf(const std::string& bytes, const std::vector<BagSite>& sites) {
  LoadedLines reader(bytes, sites);
  std::vector<LoadedLine> lines;
  LoadedLine line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<LoadedLine>& lines) {
  std::string bytes;
  for (const LoadedLine& line : lines) bytes.append(line.bytes);
  return bytes;
}

// The data's lines joined and the tail, as the server holds a loaded BASE.DAT.
struct Loaded {
  std::string data;
  std::string tail;
};

Loaded Load(const std::string& bytes) {
  const std::vector<BagSite> sites = Sites();
  LoadedLines reader(bytes, sites);
  std::vector<LoadedLine> lines;
  LoadedLine line;
  while (reader.Next(line)) lines.push_back(line);
  return Loaded{Joined(lines), std::string(reader.Tail())};
}

const std::string kEntry = EntryBuilder().Space("OTPT-01", 1).Bag(15).Line();
const std::string kOther = EntryBuilder().Space("KELP-01", 3).Bag(84).Line();

struct DatabaseCase {
  const char* name;
  std::string bytes;
};

// Databases as labs have them: the program's own, LF only, the last line cut short, a Ctrl-Z
// with lines after it, a NUL, lines that are no entries, a line longer than the readers' pieces.
std::vector<DatabaseCase> Databases() {
  const std::string unended = kOther.substr(0, kOther.size() - 2);
  return {
      {"Empty", ""},
      {"TheProgramsOwn", kEntry + kOther},
      {"LineFeedsOnly",
       kEntry.substr(0, kEntry.size() - 2) + "\n" + kOther.substr(0, kOther.size() - 2) + "\n"},
      {"LastLineWithoutItsEnd", kEntry + unended},
      {"CtrlZAfterALine", kEntry + kCtrlZ + "old tail\r\n" + kOther},
      {"CtrlZInsideALine", kEntry + unended + kCtrlZ + "\r\n"},
      {"CtrlZFirst", kCtrlZ + kEntry},
      {"NulAndStrayText", kEntry + std::string("a stray\0 text\r\n", 15) + "\r\n" + kOther},
      {"LongLine", kEntry + std::string(2500, 'x') + "\r\n" + kOther},
  };
}

TEST(RegionImageTest, EveryByteIsInOneLineOrTheTailAndComesBackWhole) {
  for (const DatabaseCase& test : Databases()) {
    SCOPED_TRACE(test.name);
    const std::vector<BagSite> sites = Sites();
    LoadedLines reader(test.bytes, sites);
    std::vector<LoadedLine> lines;
    LoadedLine line;
    while (reader.Next(line)) lines.push_back(line);
    const std::string tail(reader.Tail());
    EXPECT_EQ(Joined(lines) + tail, test.bytes);
    EXPECT_TRUE(tail.empty() || tail[0] == '\x1a');
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].number, static_cast<std::int64_t>(i + 1));
      const std::size_t feed = lines[i].bytes.find('\n');
      EXPECT_TRUE(feed == std::string_view::npos ? i + 1 == lines.size()
                                                 : feed + 1 == lines[i].bytes.size());
      EXPECT_EQ(lines[i].bytes.find('\x1a'), std::string_view::npos);
    }
    EXPECT_EQ(DatabaseImage(Joined(lines), tail, ""), test.bytes);
  }
}

// Which lines are entries, and of which site: as the program reads its database (to its first
// Ctrl-Z, an unended last line too) and names an entry's site (the longest code that begins it).
TEST(RegionImageTest, EntriesAndTheirSites) {
  const std::string unended = kOther.substr(0, kOther.size() - 2);
  const std::string shortCode = EntryBuilder().Space("OT-9", 4).Bag(3).Line();
  const std::string nobodys = EntryBuilder().Space("ZZ-1", 4).Bag(3).Line();
  const std::string bytes =
      kEntry + shortCode + "not an entry\r\n" + nobodys + unended + kCtrlZ + "\r\n" + kEntry;
  const std::vector<LoadedLine> lines = LinesOf(bytes, Sites());
  ASSERT_EQ(lines.size(), 5u);
  struct Expected {
    bool entry;
    std::ptrdiff_t site;
    std::int32_t bag;
  };
  const Expected expected[] = {
      {true, 0, 15}, {true, 2, 3}, {false, -1, 0}, {true, -1, 3}, {true, 1, 84}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(lines[i].entry.has_value(), expected[i].entry);
    EXPECT_EQ(lines[i].site, expected[i].site);
    if (lines[i].entry) {
      EXPECT_EQ(lines[i].entry->bagNumber, expected[i].bag);
    }
  }
  EXPECT_EQ(lines[4].entry->spaceCode, "KELP-01");
}

TEST(RegionImageTest, RepeatedBagNumbersOfOneSite) {
  const std::string again = EntryBuilder().Space("OTPT-02", 2).Bag(15).Line();
  const std::string otherSite = EntryBuilder().Space("KELP-01", 3).Bag(15).Line();
  const std::string bytes = kEntry + otherSite + again + kCtrlZ + kEntry + kEntry;
  BagTally tally;
  for (const LoadedLine& line : LinesOf(bytes, Sites())) tally.Note(line);
  ASSERT_EQ(tally.Repeats().size(), 1u);
  const BagTally::Repeat& repeat = tally.Repeats()[0];
  EXPECT_EQ(repeat.line, 3);
  EXPECT_EQ(repeat.firstLine, 1);
  EXPECT_EQ(repeat.bagNumber, 15);
  EXPECT_EQ(repeat.site, 0);
}

// The counters the server starts from stand past every number in use, as the program moves a
// site's counter when the site becomes current (UsedBagNumbers, RaiseBagNumber).
TEST(RegionImageTest, CountersStandPastTheNumbersInUse) {
  const std::vector<BagSite> sites = {Site(1, "OTPT", 20),     Site(2, "KELP", 90),
                                      Site(3, "OT  ", 5),      Site(4, "OTPT", 3),
                                      Site(5, "ROCK", 999999), Site(6, "WN13", 7)};
  const std::string bytes = EntryBuilder().Space("OTPT-01", 1).Bag(25).Line() +  // past OTPT's 20
                            EntryBuilder().Space("KELP-01", 3).Bag(12).Line() +  // below KELP's 90
                            EntryBuilder().Space("OT-1", 3).Bag(5).Line() +      // at OT's 5
                            EntryBuilder().Space("ROCK-1", 3).Bag(999999).Line() +  // the last
                            EntryBuilder().Space("WN13", 3).Bag(-4).Line();         // below 1
  BagTally tally;
  for (const LoadedLine& line : LinesOf(bytes, sites)) tally.Note(line);
  EXPECT_EQ(tally.NextBagNumbers(sites), (std::vector<std::int32_t>{26, 90, 6, 26, 999999, 7}));
}

// The BASE.DAT after entries recorded later is what the program's run makes: its working copy
// made by CopyToEndOfData, the lines added as RunEntries says, the copy put in place.
TEST(RegionImageTest, LaterEntriesFollowTheDataAsTheProgramsRunAddsThem) {
  const std::string later = EntryBuilder().Space("OTPT-01", 1).Bag(20).Line() +
                            EntryBuilder().Space("KELP-01", 3).Bag(90).Line();
  for (const DatabaseCase& test : Databases()) {
    SCOPED_TRACE(test.name);
    TempDir dir;
    dir.Put("PACBASE.DAT", test.bytes);
    ASSERT_EQ(CopyToEndOfData(dir / "PACBASE.DAT", dir / "delme.dat"), 0);
    const std::string copy = dir.Take("delme.dat");
    RunEntries run;
    run.Start(
        DataPrint{static_cast<std::int64_t>(copy.size()), 0, copy.empty() || copy.back() == '\n'});
    const Loaded loaded = Load(test.bytes);
    EXPECT_EQ(DatabaseImage(loaded.data, loaded.tail, later), copy + run.AppendText(later));
  }
}

struct BagCase {
  const char* name;
  std::int32_t width;
  std::string lineEnd;
  std::string tail;  // after the sites
};

std::string BagFile(const BagCase& test) {
  std::string bytes = "Sites and bag numbers" + test.lineEnd + "3" + test.lineEnd;
  bytes += SiteLine(1, "OTPT", "Otter Point", 1235, test.width) + test.lineEnd;
  bytes += SiteLine(2, "KELP", "Kelp Cove", 88, test.width) + test.lineEnd;
  bytes += SiteLine(3, "OT", "Otter Rock", 5, test.width) + test.lineEnd;
  return bytes + test.tail;
}

std::vector<BagCase> BagFiles() {
  return {
      {"TheProgramsOwn", 40, "\r\n", ""},
      {"NarrowNames", 10, "\r\n", ""},
      {"WideNames", 61, "\r\n", ""},
      {"LineFeedsOnly", 40, "\n", ""},
      {"StrayCarriageReturns", 40, "\r\r\n", ""},
      {"CtrlZAndATail", 40, "\r\n", kCtrlZ + "4      OLD  Old site    1\r\n"},
      {"LastLineWithoutItsEnd", 40, "\r\n", "4      ROCK Rock"},
  };
}

// Counters the server moved are written as the program's own bag rewrite writes them into its
// working bag copy; counters as they stand give the file back whole.
TEST(RegionImageTest, CountersAreWrittenAsTheProgramsRewriteWritesThem) {
  for (const BagCase& test : BagFiles()) {
    SCOPED_TRACE(test.name);
    const std::string loaded = BagFile(test);
    std::string problem;
    const std::vector<BagSite> asTheyStand = ReadBagSites(loaded, test.width);
    ASSERT_EQ(asTheyStand.size(), 3u);
    EXPECT_EQ(asTheyStand[0].counter, 1235);
    EXPECT_EQ(asTheyStand[2].code, "OT  ");
    EXPECT_EQ(asTheyStand[2].lineIndex, 4);
    EXPECT_EQ(BagImage(loaded, test.width, asTheyStand, problem), loaded) << problem;

    TempDir dir;
    dir.Put("PACBAG.DAT", loaded);
    ASSERT_EQ(CopyToEndOfData(dir / "PACBAG.DAT", dir / "delme.bag"), 0);
    for (const auto& [code, counter] :
         {std::pair<std::string, std::int32_t>{"OTPT", 1240}, {"OT  ", 6}}) {
      BagFileUpdate update;
      ASSERT_TRUE(update.Open(dir / "delme.bag", test.width));
      const std::int32_t number = code == "OTPT" ? 1 : 3;
      ASSERT_EQ(update.Prepare(number, code, counter), BagFileUpdate::Result::Done);
      ASSERT_EQ(update.Write(), BagFileUpdate::Result::Done);
    }
    std::vector<BagSite> moved = asTheyStand;
    moved[0].counter = 1240;
    moved[2].counter = 6;
    EXPECT_EQ(BagImage(loaded, test.width, moved, problem), dir.Take("delme.bag")) << problem;
  }
}

// A moved counter the program's rewrite could not have written is refused, never guessed at.
TEST(RegionImageTest, ACounterWithNoSoundLineIsRefused) {
  const std::string header = "Sites\r\n3\r\n";
  const std::string kelp = SiteLine(2, "KELP", "Kelp Cove", 88) + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    BagSite counter;
    const char* problem;
  };
  const Case cases[] = {
      {"NoLine", header + kelp, Site(7, "ROCK", 3), "site 7 \"ROCK\" has no line"},
      {"TwoLines", header + kelp + kelp, Site(2, "KELP", 89),
       "site 2 \"KELP\" has more than one line"},
      {"AfterTheCtrlZ", header + kCtrlZ + kelp, Site(2, "KELP", 89), "site 2 \"KELP\" has no line"},
      {"NumberOutsideItsColumns", header + "2      KELP Kelp Cove\r\n", Site(2, "KELP", 5),
       "the line of site 2 \"KELP\" would not read back"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string problem;
    EXPECT_FALSE(BagImage(test.bytes, 40, {test.counter}, problem));
    EXPECT_NE(problem.find(test.problem), std::string::npos) << problem;
  }
  // Two lines of one site whose counters stand as they are need no rewrite.
  std::string problem;
  const std::string twice = header + kelp + kelp;
  EXPECT_EQ(BagImage(twice, 40, {Site(2, "KELP", 88), Site(2, "KELP", 88)}, problem), twice)
      << problem;
}

}  // namespace
