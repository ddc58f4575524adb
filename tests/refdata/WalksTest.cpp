/*
 * Checks the walks over the space file and the site file, which hand each record to a callback
 * whose answer steers what is read next. ReadRecordCount has to run first, since it takes the
 * heading and the count and leaves the reader at the first record. WalkSpaces asks after a space
 * line whether to read its layers, skip them or stop; WalkSites asks after a site line whether to
 * go on. Both report how the walk ended. The tests feed bytes from memory, except the last, which
 * rewrites a file on disk in place.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/TextReader.h"
#include "platform/files/UpdateFile.h"
#include "refdata/SiteWalk.h"
#include "refdata/SpaceWalk.h"
#include "tests/support/TempDir.h"

namespace {

using Texts = std::vector<std::string>;

// Three spaces: WN12A twice (blocks 1 and 3), WN13A once.
const std::string kEquiv =
    "Spaces of the north field\r\n"
    "3\r\n"
    "  1 WN12A   North trench\r\n"
    "2\r\n"
    "1   Topsoil\r\n"
    "2   Fill\r\n"
    "  2 WN13A   South trench\r\n"
    "1\r\n"
    "1   Floor\r\n"
    "  3 WN12A   North extension\r\n"
    "1\r\n"
    "3   Pit\r\n";

// What one walk showed its callbacks and how it ended. A space is logged before its fate is
// decided, so skipped ones appear too.
struct SpaceLog {
  Texts spaces;  // "number code" of each space shown
  Texts layers;  // "number name" of each layer shown
  WalkEnd end = WalkEnd::CountDone;
};

// Walks bytes, deciding each space's fate with decide(space).
template <class Decide>
SpaceLog WalkEquiv(const std::string& bytes, Decide decide) {
  TextReader reader = TextReader::FromBytes(bytes);
  SpaceLog log;
  log.end = WalkSpaces(
      reader, ReadRecordCount(reader), kDefaultNameWidth,
      [&](const Space& space) {
        log.spaces.push_back(std::to_string(space.Number()) + " " + space.Code());
        return decide(space);
      },
      [&](const Layer& layer) {
        log.layers.push_back(std::to_string(layer.Number()) + " " + layer.Name());
      });
  return log;
}

// A code may occur in more than one block, so the walk must not end at the first match: layers
// come from blocks 1 and 3. Block 2 is skipped, yet its count of 1 is still needed to step over
// "Floor", or that line would be taken for a space.
TEST(WalkSpaces, EverySpaceWithTheCodeAddsItsLayersInFileOrder) {
  const SpaceLog log = WalkEquiv(kEquiv, [](const Space& space) {
    return std::strcmp(space.Code(), "WN12A  ") == 0 ? SpaceAction::ReadLayers
                                                     : SpaceAction::SkipLayers;
  });
  EXPECT_EQ(log.spaces, (Texts{"1 WN12A  ", "2 WN13A  ", "3 WN12A  "}));
  EXPECT_EQ(log.layers, (Texts{"1 Topsoil", "2 Fill", "3 Pit"}));
  EXPECT_EQ(log.end, WalkEnd::CountDone);
}

TEST(WalkSpaces, StopEndsBeforeTheBlockIsRead) {
  TextReader reader = TextReader::FromBytes(kEquiv);
  Texts seen;
  const WalkEnd end = WalkSpaces(
      reader, ReadRecordCount(reader), kDefaultNameWidth,
      [&](const Space& space) {
        seen.push_back(space.Line());
        return space.Number() == 2 ? SpaceAction::Stop : SpaceAction::SkipLayers;
      },
      [](const Layer&) { ADD_FAILURE() << "no layer was asked for"; });
  EXPECT_EQ(end, WalkEnd::Stopped);
  EXPECT_EQ(seen, (Texts{"  1 WN12A   North trench", "  2 WN13A   South trench"}));
  EXPECT_STREQ(reader.ReadLine(), "1\n");  // the stopped space's layer count, still unread
}

TEST(WalkSpaces, CountsAloneGiveTheStructure) {
  struct Case {
    const char* what;
    std::string bytes;
    Texts spaces;
    Texts layers;
    WalkEnd end;
  };
  // Nothing but the counts marks where a block ends. In the first case the count of 4 swallows
  // Topsoil, Fill, the line of space 2 and its layer count "1", so "1   Floor" is next in turn as
  // a space, and the data ends before its layer count. A negative space count sets no limit, so
  // that walk ends with the data; a negative layer count means no layers.
  const std::vector<Case> cases = {
      {"layer count promises more lines than follow",
       "S\n2\n  1 WN12A   A\n4\n1   Topsoil\n2   Fill\n  2 WN13A   B\n1\n1   Floor\n",
       {"1 WN12A  ", "1 Floor"},
       {"1 Topsoil", "2 Fill", "2 WN13A   B", "1 "},
       WalkEnd::DataEnded},
      {"space count runs past the data",
       "S\n5\n  1 WN12A   A\n1\n1   Topsoil\n",
       {"1 WN12A  "},
       {"1 Topsoil"},
       WalkEnd::DataEnded},
      {"data ends before a layer count",
       "S\n2\n  1 WN12A   A\n",
       {"1 WN12A  "},
       {},
       WalkEnd::DataEnded},
      {"data ends inside the layers of the last space",
       "S\n1\n  1 WN12A   A\n3\n1   Topsoil\n",
       {"1 WN12A  "},
       {"1 Topsoil"},
       WalkEnd::DataEnded},
      {"negative space count reads every block",
       "S\n-1\n  1 A\n0\n  2 B\n1\n7   Sand\n",
       {"1 A", "2 B"},
       {"7 Sand"},
       WalkEnd::DataEnded},
      {"layer count of 0 or below",
       "S\n2\n  1 A\n0\n  2 B\n-3\n",
       {"1 A", "2 B"},
       {},
       WalkEnd::CountDone},
      {"space count of 0", "S\n0\n  1 A\n1\n7   Sand\n", {}, {}, WalkEnd::CountDone},
      {"empty file", "", {}, {}, WalkEnd::CountDone},
      {"only Ctrl-Z", "\x1a", {}, {}, WalkEnd::CountDone},
      {"Ctrl-Z ends the layers",
       "S\n2\n  1 A\n2\n7   Sand\n\x1a"
       "8   Clay\n",
       {"1 A"},
       {"7 Sand"},
       WalkEnd::DataEnded},
  };
  for (const Case& c : cases) {
    const SpaceLog log = WalkEquiv(c.bytes, [](const Space&) { return SpaceAction::ReadLayers; });
    EXPECT_EQ(log.spaces, c.spaces) << c.what;
    EXPECT_EQ(log.layers, c.layers) << c.what;
    EXPECT_EQ(log.end, c.end) << c.what;
  }
}

const std::string kBag =
    "Sites\r\n"
    "3\r\n"
    "   1   WN12 North site                                 17\r\n"
    "   2   WN13 South site                                999\r\n"
    "   3   WN12 North site, second line                    40\r\n";

TEST(WalkSites, StrippedLinesForTheTextReaders) {
  TextReader reader = TextReader::FromBytes(kBag);
  Texts lines;
  std::vector<std::int32_t> bags;
  const WalkEnd end = WalkSites(reader, ReadRecordCount(reader), kDefaultNameWidth,
                                SiteLine::Stripped, [&](const Bag& site, char* line) {
                                  lines.push_back(line);
                                  bags.push_back(site.BagNumber());
                                  return site.Number() == 2 ? Walk::Stop : Walk::Continue;
                                });
  EXPECT_EQ(end, WalkEnd::Stopped);
  // The line that stops the walk has itself been shown, hence two lines and the bag numbers 17 and
  // 999; site 3 is not reached.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "   2   WN13 South site                                999");
  EXPECT_EQ(bags, (std::vector<std::int32_t>{17, 999}));
}

std::string Slurp(const std::string& path) { return ReadBytes(path).value_or(std::string()); }

TEST(WalkSites, LinesAsReadLetTheBagAdvanceRewriteTheFirstSiteWithTheCode) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string path = dir.Path() + "/delme.bag";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes it
  // before UpdateFile opens the same path.
  std::ofstream(path, std::ios::binary) << kBag;

  Bag current;
  current.Parse("   1   WN12 North site                                 17", kDefaultNameWidth);
  // Takes the number from 17 to 18 in memory; the file holds 17 until the write below.
  current.NextBagNumber();
  UpdateFile file(path);
  ASSERT_TRUE(file.IsOpen());
  int rewritten = 0;
  WalkSites(file, ReadRecordCount(file), kDefaultNameWidth, SiteLine::AsRead,
            [&](const Bag& site, char* line) {
              if (std::strcmp(site.Code(), current.Code()) != 0) return Walk::Continue;
              const long start = file.LineStart();
              // The length runs from the line's start to the position after it, so the write
              // covers the bytes just read and nothing beyond. 18 is as wide as 17, so the line
              // keeps its length.
              const long length = file.Position() - start;
              current.WriteBagNumber(line);
              EXPECT_TRUE(file.WriteAt(start, line, static_cast<std::size_t>(length)));
              ++rewritten;
              // Site 3 has the code WN12 as well, so going on would put the new number in place of
              // its 40.
              return Walk::Stop;
            });
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(rewritten, 1);

  std::string expected = kBag;
  // The first "17" before a line end is on the line of site 1; the rest of the file must match
  // byte for byte, line ends included.
  const std::size_t at = expected.find("17\r\n");
  expected.replace(at, 2, "18");
  EXPECT_EQ(Slurp(path), expected);
}

}  // namespace
