/*
 * Checks that LineJoiner puts a file's lines together again from the pieces TextReader returns, a
 * long line arriving in several pieces of up to 999 characters. The joiner either pulls the pieces
 * itself through ReadFrom or is handed them through Add, with Finish for a last line that has no
 * line feed. Line is read after one of these has returned true, and End once the input is used up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files/LineJoiner.h"
#include "platform/files/TextReader.h"

namespace {

// Keeps the text in a string of its own, so that collected lines stay valid while the joiner goes
// on to the next. The length is kept apart from the text because the joiner may keep only the
// beginning of a line. When a line has no NUL byte, firstNul is -1.
struct Seen {
  std::int64_t number;
  std::string text;
  std::uint64_t length;
  bool ended;
  std::int64_t firstNul;
  bool operator==(const Seen& other) const {
    return number == other.number && text == other.text && length == other.length &&
           ended == other.ended && firstNul == other.firstNul;
  }
};

// GoogleTest prints mismatches with this; the text is cut to 40 characters because some lines here
// run to thousands.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << seen.number << ": \"" << seen.text.substr(0, 40) << "\" " << seen.length
             << (seen.ended ? " ended" : " cut") << " nul " << seen.firstNul;
}

// The length is taken before the text is moved away, since a moved-from string may have any size.
Seen Whole(std::int64_t number, std::string text, bool ended = true, std::int64_t nul = -1) {
  const std::uint64_t length = text.size();
  return Seen{number, std::move(text), length, ended, nul};
}

Seen Of(const FileLine& line) {
  return Seen{line.number, std::string(line.text), line.length, line.ended, line.firstNul};
}

std::vector<Seen> JoinAll(TextReader& reader, LineJoiner& joiner) {
  std::vector<Seen> lines;
  while (joiner.ReadFrom(reader)) lines.push_back(Of(joiner.Line()));
  return lines;
}

// These 2100 characters arrive as three pieces. The letters change at 1500, inside the second
// piece, so pieces lost or joined in the wrong order show up in the comparison.
const std::string kLong = std::string(1500, 'a') + std::string(600, 'b');

// The pieces of one read each make up the file's lines again, whatever cuts them.
TEST(LineJoinerTest, JoinsThePiecesIntoTheFilesLines) {
  // A last line without a line feed is expected with ended false, while nothing follows a final
  // line feed. NUL columns count from 0 over the whole line: the NUL after 1000 letters is at
  // 1000, beyond the first piece. Strings with NUL bytes are given their length, as a plain
  // literal would stop at the first one. The literal with Ctrl-Z is split because c and d would be
  // read as more digits of the hex escape.
  const struct {
    const char* name;
    std::string bytes;
    CarriageReturns crs;
    std::vector<Seen> lines;
  } cases[] = {
      {"short lines",
       "a\r\nbc\n\n",
       CarriageReturns::Drop,
       {Whole(1, "a"), Whole(2, "bc"), Whole(3, "")}},
      {"a line of many reads",
       "x\n" + kLong + "\r\ny",
       CarriageReturns::Drop,
       {Whole(1, "x"), Whole(2, kLong), Whole(3, "y", false)}},
      {"exactly one read and its line feed",
       std::string(999, 'w') + "\nz\n",
       CarriageReturns::Drop,
       {Whole(1, std::string(999, 'w')), Whole(2, "z")}},
      {"a long last line cut short",
       std::string(1998, 'c'),
       CarriageReturns::Drop,
       {Whole(1, std::string(1998, 'c'), false)}},
      {"NUL bytes, the first one's column",
       std::string("a\0b\0\n", 5) + std::string(1000, 'n') + '\0' + "\n",
       CarriageReturns::Drop,
       {Whole(1, std::string("a\0b\0", 4), true, 1),
        Whole(2, std::string(1000, 'n') + '\0', true, 1000)}},
      {"carriage returns kept",
       "a\r\nb\rc\r\r\n",
       CarriageReturns::Keep,
       {Whole(1, "a\r"), Whole(2, "b\rc\r\r")}},
      {"Ctrl-Z inside a line",
       "ab\x1a"
       "cd\n",
       CarriageReturns::Drop,
       {Whole(1, "ab", false)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader = TextReader::FromBytes(c.bytes, c.crs);
    LineJoiner joiner(LineJoiner::kWhole);
    EXPECT_EQ(JoinAll(reader, joiner), c.lines);
    EXPECT_FALSE(joiner.ReadFrom(reader)) << "the joiner stays at the end";
  }
}

// A line longer than what is kept is measured whole; its text is its first characters.
TEST(LineJoinerTest, KeepsTheFirstCharactersOfALongLine) {
  TextReader reader = TextReader::FromBytes(kLong + "\nshort\n");
  // The limit of 1200 falls inside the second piece, so the joiner must keep part of a piece and
  // still count the rest, giving a length of 2100.
  LineJoiner joiner(1200);
  const std::vector<Seen> lines = JoinAll(reader, joiner);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (Seen{1, kLong.substr(0, 1200), kLong.size(), true, -1}));
  EXPECT_EQ(lines[1], Whole(2, "short"));
}

// A caller that hands the reader's lines on itself (the checker's walks) sees the file's lines
// complete at the same pieces.
TEST(LineJoinerTest, PiecesAddedOneByOneGiveTheSameLines) {
  const std::string bytes = "head\r\n" + kLong + "\n" + std::string(999, 'e') + "\ntail";
  TextReader reader = TextReader::FromBytes(bytes);
  LineJoiner joiner(LineJoiner::kWhole);
  std::vector<Seen> lines;
  int pieces = 0;
  while (char* piece = reader.ReadLine()) {
    ++pieces;
    if (joiner.Add(reader, piece)) lines.push_back(Of(joiner.Line()));
  }
  // The text "tail" has no line feed, so no Add completes it and only Finish gives it out.
  if (joiner.Finish()) lines.push_back(Of(joiner.Line()));
  TextReader again = TextReader::FromBytes(bytes);
  LineJoiner whole(LineJoiner::kWhole);
  EXPECT_EQ(lines, JoinAll(again, whole));
  // One piece for "head", three for the 2100 characters and their line feed, two for the 999
  // letters whose line feed comes alone, and one for "tail".
  EXPECT_EQ(pieces, 1 + 3 + 2 + 1);
}

// Where the data end, as a Ctrl-Z's place is told: past the last character read.
TEST(LineJoinerTest, TellsWhereTheDataEnded) {
  const struct {
    const char* name;
    std::string bytes;
    DataEndPosition end;
  } cases[] = {
      {"empty file", "", {1, 0}},
      {"after a line end", "a\nbc\r\n", {3, 0}},
      {"inside a line", "a\nbc", {2, 2}},
      {"after carriage returns only", "a\n\r\r", {2, 0}},
      {"inside a line of many reads", "a\n" + std::string(1500, 'x'), {2, 1500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader = TextReader::FromBytes(c.bytes +
                                              "\x1a"
                                              "after\n");
    // Only 16 characters are kept, yet the last case must end at column 1500, so the position
    // cannot come from the kept text.
    LineJoiner joiner(16);
    while (joiner.ReadFrom(reader)) {
    }
    EXPECT_EQ(joiner.End().line, c.end.line);
    EXPECT_EQ(joiner.End().column, c.end.column);
  }
}

}  // namespace
