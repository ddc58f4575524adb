/*
 * Checks how a list file is read: ReadRecordCount takes the count from line two, then WalkLines or
 * WalkItems hands the following lines to a handler until the count is used up, the data ends or
 * the handler stops. All of them work on one TextReader and its position, so the count has to be
 * read before the walk. Rules A and B differ in these tests on a negative count: A reads nothing
 * and B reads to the end of the data. The WalkItems tests add parsing into Bone records and what a
 * record holds after the walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/files/TextReader.h"
#include "refdata/Item.h"
#include "refdata/ReadingRules.h"

namespace {

using Lines = std::vector<std::string>;

struct Walked {
  std::int32_t count = 0;
  Lines lines;  // as handed over, line end included (up to a NUL, as callers see them)
  WalkEnd end = WalkEnd::CountDone;
};

// Reads the count and then walks from where that left the reader. The handler copies each line
// into a string, since it is given only a pointer, and lets the walk run on to its own end.
Walked WalkBytes(std::string bytes, ReadingRule rule) {
  TextReader reader = TextReader::FromBytes(std::move(bytes));
  Walked walked;
  walked.count = ReadRecordCount(reader);
  walked.end = WalkLines(reader, rule, walked.count, [&](char* line) {
    walked.lines.push_back(line);
    return Walk::Continue;
  });
  return walked;
}

TEST(ReadRecordCount, SkipsTheHeaderAndReadsTheNumberAtTheStartOfLineTwo) {
  struct Case {
    std::string bytes;
    std::int32_t count;
  };
  // The split literals keep the 5 out of the escape before it: \x1a5 would be one hex escape and
  // \05 one octal escape. The case with a NUL gives its length of 8, because a string built from a
  // bare pointer would end at the NUL.
  const std::vector<Case> cases = {
      {"Taxa\n  12 word\n", 12},
      {"Taxa\nletters\n", 0},
      {"Taxa\r\n7\r\n", 7},
      {"Taxa\n-1\n", -1},
      {"12\n3\n", 3},  // the header is never the count, even when it is a number
      {"Taxa\n", 0},   // no count line
      {"", 0},         // empty file
      {"\x1a", 0},     // only Ctrl-Z
      {"Taxa\n\x1a"
       "5\n",
       0},
      {std::string("Taxa\n\0"
                   "5\n",
                   8),
       0},  // a NUL ends the count line's text
  };
  for (const Case& c : cases) {
    TextReader reader = TextReader::FromBytes(c.bytes);
    EXPECT_EQ(ReadRecordCount(reader), c.count) << c.bytes;
  }
}

struct RuleCase {
  const char* name;
  std::string bytes;
  ReadingRule rule;
  Lines expected;
  WalkEnd end;
};

TEST(WalkLines, CountBoundsTheWalkByRuleAOrB) {
  const std::string five = "a\nb\nc\nd\ne\n";
  // The end tells which limit was met first. Three lines under a count of 3 give CountDone
  // although the data is used up too, while a count of 5 over them gives DataEnded. A count of 0
  // is CountDone under both rules, and so is a file with no count line, whose count reads as 0.
  // The count of -99999999999 does not fit 32 bits and must still come out negative. A line cut
  // short by Ctrl-Z is handed over without a line feed.
  const std::vector<RuleCase> cases = {
      {"LF", "H\n3\na\nb\nc\n", ReadingRule::A, {"a\n", "b\n", "c\n"}, WalkEnd::CountDone},
      {"CR LF",
       "H\r\n3\r\na\r\nb\r\nc\r\n",
       ReadingRule::A,
       {"a\n", "b\n", "c\n"},
       WalkEnd::CountDone},
      {"stray CR", "H\n2\na\rb\n\rc\n", ReadingRule::B, {"ab\n", "c\n"}, WalkEnd::CountDone},
      {"A: 3 of 5", "H\n3\n" + five, ReadingRule::A, {"a\n", "b\n", "c\n"}, WalkEnd::CountDone},
      {"B: 3 of 5", "H\n3\n" + five, ReadingRule::B, {"a\n", "b\n", "c\n"}, WalkEnd::CountDone},
      {"A: 5 of 3", "H\n5\na\nb\nc\n", ReadingRule::A, {"a\n", "b\n", "c\n"}, WalkEnd::DataEnded},
      {"B: 5 of 3", "H\n5\na\nb\nc\n", ReadingRule::B, {"a\n", "b\n", "c\n"}, WalkEnd::DataEnded},
      {"A: -1", "H\n-1\n" + five, ReadingRule::A, {}, WalkEnd::CountDone},
      {"B: -1",
       "H\n-1\n" + five,
       ReadingRule::B,
       {"a\n", "b\n", "c\n", "d\n", "e\n"},
       WalkEnd::DataEnded},
      {"A: 0", "H\n0\n" + five, ReadingRule::A, {}, WalkEnd::CountDone},
      {"B: 0", "H\n0\n" + five, ReadingRule::B, {}, WalkEnd::CountDone},
      {"B: most negative count",
       "H\n-99999999999\na\nb\n",
       ReadingRule::B,
       {"a\n", "b\n"},
       WalkEnd::DataEnded},
      {"Ctrl-Z starts a line",
       "H\n5\na\nb\n\x1a"
       "c\nd\n",
       ReadingRule::B,
       {"a\n", "b\n"},
       WalkEnd::DataEnded},
      {"Ctrl-Z inside a line",
       "H\n5\na\nb\x1a"
       "c\nd\n",
       ReadingRule::A,
       {"a\n", "b"},
       WalkEnd::DataEnded},
      {"no final line feed", "H\n5\na\nb", ReadingRule::B, {"a\n", "b"}, WalkEnd::DataEnded},
      {"blank lines count",
       "H\n3\n\n\nc\nd\n",
       ReadingRule::A,
       {"\n", "\n", "c\n"},
       WalkEnd::CountDone},
      {"NUL inside a line",
       std::string("H\n2\na\0b\nc\n", 10),
       ReadingRule::B,
       {"a", "c\n"},
       WalkEnd::CountDone},
      {"empty file", "", ReadingRule::B, {}, WalkEnd::CountDone},
      {"only Ctrl-Z", "\x1a", ReadingRule::B, {}, WalkEnd::CountDone},
      {"header only", "H\n", ReadingRule::B, {}, WalkEnd::CountDone},
  };
  for (const RuleCase& c : cases) {
    const Walked walked = WalkBytes(c.bytes, c.rule);
    EXPECT_EQ(walked.lines, c.expected) << c.name;
    EXPECT_EQ(walked.end, c.end) << c.name;
  }
}

TEST(WalkLines, LongLinesComeInPiecesThatEachUseUpOneCount) {
  const std::string x1200(1200, 'x');
  // 1200 characters come as 999 and 201, which uses up the count of 2, so "next" is not reached.
  const Walked walked = WalkBytes("H\n2\n" + x1200 + "\nnext\n", ReadingRule::A);
  ASSERT_EQ(walked.lines.size(), 2u);
  EXPECT_EQ(walked.lines[0], std::string(999, 'x'));
  EXPECT_EQ(walked.lines[1], std::string(201, 'x') + "\n");

  const std::string x10000(10000, 'y');
  const Walked all = WalkBytes("H\n-1\n" + x10000 + "\nlast\n", ReadingRule::B);
  ASSERT_EQ(all.lines.size(), 12u);  // ten pieces of 999, the rest of 10 with its line feed
  std::string joined;
  // Joins the pieces of the long line alone. The last entry is the line after it, checked
  // separately below.
  for (std::size_t i = 0; i + 1 < all.lines.size(); ++i) {
    EXPECT_LE(all.lines[i].size(), 999u);
    joined += all.lines[i];
  }
  EXPECT_EQ(joined, x10000 + "\n");
  EXPECT_EQ(all.lines.back(), "last\n");
}

TEST(WalkLines, StopLeavesTheSourceRightAfterTheStoppingLine) {
  TextReader reader = TextReader::FromBytes("H\n-1\na\nb\nc\n");
  Lines seen;
  // ReadRecordCount is an argument, so it has run, and moved the reader past the count line,
  // before the walk begins.
  const WalkEnd end = WalkLines(reader, ReadingRule::B, ReadRecordCount(reader), [&](char* line) {
    seen.push_back(line);
    // The size is taken after the push, so the stopping line is itself among those seen.
    return seen.size() == 2 ? Walk::Stop : Walk::Continue;
  });
  EXPECT_EQ(end, WalkEnd::Stopped);
  EXPECT_EQ(seen, (Lines{"a\n", "b\n"}));
  const char* next = reader.ReadLine();
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next, "c\n");
}

TEST(WalkItems, ParsesEachLineWithoutItsLineEnd) {
  // The tab after the 7 is widened to the next multiple of eight columns: the 7 and seven blanks
  // put Vertebra at column 8. The count of 3 over two records makes the walk end with DataEnded.
  TextReader reader = TextReader::FromBytes("Bones\r\n3\r\n  12 Atlas\r\n7\tVertebra\r\n");
  std::vector<std::pair<std::int32_t, std::string>> bones;
  const WalkEnd end = WalkItems<Bone>(reader, ReadingRule::A, ReadRecordCount(reader),
                                      kDefaultNameWidth, [&](const Bone& bone) {
                                        bones.emplace_back(bone.Number(), bone.Line());
                                        return Walk::Continue;
                                      });
  EXPECT_EQ(end, WalkEnd::DataEnded);
  using Pairs = std::vector<std::pair<std::int32_t, std::string>>;
  EXPECT_EQ(bones, (Pairs{{12, "  12 Atlas"}, {7, "7       Vertebra"}}));
}

// A record ends at the line's first NUL or line feed, and a last line may have neither.
TEST(WalkItems, ARecordEndsAtANulOrTheLineFeedOrTheData) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL in the data; a plain literal would end the file
  // there.
  TextReader reader = TextReader::FromBytes("Bones\r\n3\r\n9 Rib\0 x\r\n  12 Atlas\n3 Skull"s);
  std::vector<std::string> lines;
  WalkItems<Bone>(reader, ReadingRule::A, ReadRecordCount(reader), kDefaultNameWidth,
                  [&](const Bone& bone) {
                    // Built from Line and Length together, so a length that ran past the NUL or
                    // took in the line end would show up.
                    lines.emplace_back(bone.Line(), static_cast<std::size_t>(bone.Length()));
                    return Walk::Continue;
                  });
  EXPECT_EQ(lines, (std::vector<std::string>{"9 Rib", "  12 Atlas", "3 Skull"}));
}

// A record the handler keeps, by copy, assignment or move, holds its own line once the reader
// has moved on or gone.
TEST(WalkItems, ARecordKeptFromTheHandlerOwnsItsLine) {
  std::vector<Bone> kept;
  Bone last;
  {
    // The reader lives only in this block, so the checks after it read the kept records when its
    // data is gone.
    TextReader reader =
        TextReader::FromBytes("Bones\r\n3\r\n  12 Atlas\r\n7\tVertebra\r\n  3 Skull\r\n");
    WalkItems<Bone>(reader, ReadingRule::A, ReadRecordCount(reader), kDefaultNameWidth,
                    [&](const Bone& bone) {
                      kept.push_back(bone);
                      last = bone;
                      return Walk::Continue;
                    });
  }
  std::vector<std::pair<std::int32_t, std::string>> seen;
  for (const Bone& bone : kept) seen.emplace_back(bone.Number(), bone.Name());
  using Pairs = std::vector<std::pair<std::int32_t, std::string>>;
  // A bone's name starts at column 5, whatever the line holds there. "  12 Atlas" fits that
  // layout, the widened tab leaves three blanks before Vertebra, and "  3 Skull" has its S at
  // column 4, so the name loses it.
  EXPECT_EQ(seen, (Pairs{{12, "Atlas"}, {7, "   Vertebra"}, {3, "kull"}}));
  EXPECT_STREQ(last.Line(), "  3 Skull");
  Bone copy = last;
  // Overwriting the source shows that the copy does not share its line.
  last = Bone();
  EXPECT_STREQ(copy.Line(), "  3 Skull");
  EXPECT_EQ(copy.Length(), 9);
  const Bone moved = std::move(copy);
  EXPECT_STREQ(moved.Line(), "  3 Skull");
  EXPECT_EQ(moved.Number(), 3);
}

}  // namespace
