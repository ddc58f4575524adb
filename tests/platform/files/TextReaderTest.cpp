#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/FileFaults.h"
#include "platform/files/TextReader.h"
#include "tests/support/TempDir.h"

namespace {

// The lines as C strings (the NUL-byte case looks at its bytes itself).
std::vector<std::string> AllLines(TextReader& reader) {
  std::vector<std::string> lines;
  while (const char* line = reader.ReadLine()) {
    lines.emplace_back(line);
  }
  return lines;
}

struct TextCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

std::vector<TextCase> TextCases() {
  const std::string longLine(1200, 'x');
  return {
      {"LfEnds", "head\n3\nab\n", {"head\n", "3\n", "ab\n"}},
      {"CrLfEndsGiveTheSameLines", "head\r\n3\r\nab\r\n", {"head\n", "3\n", "ab\n"}},
      {"LoneCrsDroppedAnywhere", "a\rb\r\r\nc\r", {"ab\n", "c"}},
      {"NoFinalLineFeed", "one\ntwo", {"one\n", "two"}},
      {"EmptyFileHasNoLine", "", {}},
      {"OnlyCrsGiveNoLine", "\r\r\r", {}},
      {"CtrlZFirstByteEndsAtOnce",
       "\x1a"
       "after\n",
       {}},
      {"CtrlZAtLineStartEndsTheList",
       "one\n\x1a"
       "two\n",
       {"one\n"}},
      {"CtrlZMidLineCutsThatLine", "one\ntw\x1ao\nthree\n", {"one\n", "tw"}},
      {"OnlyTheFirstCtrlZCounts",
       "a\x1a"
       "b\x1a"
       "c",
       {"a"}},
      {"LongLineComesInPieces",
       longLine + "\n",
       {std::string(999, 'x'), std::string(201, 'x') + "\n"}},
      {"CrsDoNotCountTowardTheLength",
       std::string(500, 'y') + std::string(10, '\r') + std::string(499, 'y') + "z\n",
       {std::string(999, 'y'), "z\n"}},
      {"ExactlyNineHundredNinetyNineThenLineFeed",
       std::string(999, 'w') + "\nnext\n",
       {std::string(999, 'w'), "\n", "next\n"}},
      {"BlankLinesAreLines", "\n\r\n\n", {"\n", "\n", "\n"}},
      // The CR LF ends the usual line; the rules for CRs, Ctrl-Z and the length stay around it.
      {"CrLfAfterNineHundredNinetyEightMakesOneLine",
       std::string(998, 'v') + "\r\nnext\r\n",
       {std::string(998, 'v') + "\n", "next\n"}},
      {"CrLfAfterNineHundredNinetyNineComesAlone",
       std::string(999, 'u') + "\r\nnext\r\n",
       {std::string(999, 'u'), "\n", "next\n"}},
      {"CrBeforeCrLfDropped", "a\r\r\nb\rc\r\n", {"a\n", "bc\n"}},
      {"CtrlZBeforeCrLfEndsTheData", "one\r\ntw\x1ao\r\n", {"one\n", "tw"}},
      {"FinalCrWithoutLineFeedDropped", "one\r\ntwo\r", {"one\n", "two"}},
      {"OtherControlCharactersStayInTheLine",
       "tab\there\r\nescape\x1b here\r\n" + std::string(40, 'x') + "\x01" + std::string(40, 'y') +
           "\r\n",
       {"tab\there\n", "escape\x1b here\n",
        std::string(40, 'x') + "\x01" + std::string(40, 'y') + "\n"}},
  };
}

class TextModeTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextModeTest, GivesTheLinesTextModeWould) {
  TextReader reader = TextReader::FromBytes(GetParam().bytes);
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_EQ(AllLines(reader), GetParam().lines);
  EXPECT_EQ(reader.ReadLine(), nullptr) << "a reader stays at its end";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextModeTest, testing::ValuesIn(TextCases()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TextReaderTest, NulBytesStayInTheLine) {
  using namespace std::string_literals;
  for (const std::string& bytes : {"ab\0cd\nz\n"s, "ab\0cd\r\nz\r\n"s}) {
    TextReader reader = TextReader::FromBytes(bytes);
    const char* line = reader.ReadLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(line, 6), "ab\0cd\n"s) << bytes;
    EXPECT_EQ(reader.LineLength(), 2u) << "up to the NUL";
    EXPECT_EQ(reader.LineBytes(), 6u) << "the whole line";
    line = reader.ReadLine();
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "z\n") << "the next line starts after the NUL's line feed";
  }
}

TEST(TextReaderTest, ReusesOneBufferThatCallersMayCut) {
  TextReader reader = TextReader::FromBytes("first\nsecond\n");
  char* first = reader.ReadLine();
  ASSERT_NE(first, nullptr);
  first[2] = '\0';
  char* second = reader.ReadLine();
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "second\n");
}

TEST(TextReaderTest, CuttingACrLfLineLeavesTheNextWhole) {
  TextReader reader = TextReader::FromBytes("first\r\nsecond\r\n");
  char* first = reader.ReadLine();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "first\n");
  std::memset(first, '\0', reader.LineBytes() + 1);
  const char* second = reader.ReadLine();
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "second\n");
  EXPECT_EQ(reader.LineLength(), 7u);
  EXPECT_EQ(reader.LineOffset(), 7u) << "the first line's CR counts for the offset";
  EXPECT_EQ(reader.ReadLine(), nullptr);
}

TEST(TextReaderTest, MissingFileIsNotOpenAndHasNoLine) {
  TempDir dir;
  TextReader reader(dir / "absent.dat");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.OpenError(), ENOENT);
  EXPECT_EQ(reader.ReadLine(), nullptr);
  EXPECT_FALSE(reader.ReadFailed());
}

// Kept carriage returns are bytes like any other: only the line feed ends a line, only the
// Ctrl-Z ends the data, and a carriage return counts toward the 999 characters of a read.
TEST(TextReaderTest, KeepsCarriageReturnsWhenAsked) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF and lone CRs", "a\r\nb\rc\n\r", {"a\r\n", "b\rc\n", "\r"}},
      {"only CRs are a line", "\r\r", {"\r\r"}},
      {"Ctrl-Z still ends the data", "a\r\x1a\r\nb\n", {"a\r"}},
      {"CRs fill a read", std::string(998, 'x') + "\r\n", {std::string(998, 'x') + "\r", "\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader = TextReader::FromBytes(c.bytes, CarriageReturns::Keep);
    EXPECT_EQ(AllLines(reader), c.lines);
  }
}

// What follows the first Ctrl-Z is never a line, but a tool may read it, however many blocks it
// takes; a file that ends without one has nothing past its end.
TEST(TextReaderTest, ReadsPastTheCtrlZOnlyWhenAsked) {
  const std::string after = "after\r\n\x1a" + std::string(150000, 'q') + "\n";
  const std::string bytes = std::string(70000, 'b') + "\nlast\x1a" + after;
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "z.dat", bytes));
  ASSERT_TRUE(WriteBytes(dir / "plain.dat", "one\ntwo"));
  TextReader reader(dir / "z.dat");
  const std::vector<std::string> lines = AllLines(reader);
  ASSERT_EQ(lines.size(), 72u);
  EXPECT_EQ(lines.back(), "last");
  EXPECT_TRUE(reader.EndedAtCtrlZ());
  std::string past;
  for (std::string_view rest = reader.ReadPastEnd(); !rest.empty(); rest = reader.ReadPastEnd())
    past += rest;
  EXPECT_EQ(past, after);
  EXPECT_EQ(reader.BytesRead(), bytes.size());
  EXPECT_EQ(reader.ReadLine(), nullptr);
  EXPECT_FALSE(reader.ReadFailed());

  TextReader plain(dir / "plain.dat");
  EXPECT_EQ(AllLines(plain).size(), 2u);
  EXPECT_FALSE(plain.EndedAtCtrlZ());
  EXPECT_EQ(plain.ReadPastEnd(), "");
}

TEST(TextReaderTest, MovedReaderGoesOnWhereTheOtherStopped) {
  TextReader reader = TextReader::FromBytes("a\nb\n");
  ASSERT_NE(reader.ReadLine(), nullptr);
  TextReader moved(std::move(reader));
  EXPECT_STREQ(moved.ReadLine(), "b\n");
  EXPECT_EQ(moved.ReadLine(), nullptr);
}

// A file read in blocks must give the same lines as the same bytes in memory, whatever falls
// on a block edge: CR LF split across it, a long line across it, a Ctrl-Z just past it.
TEST(TextReaderTest, FileAcrossBlockEdgesMatchesMemory) {
  std::string bytes;
  for (int i = 0; bytes.size() < 300000; ++i) {
    bytes += std::string(1 + (i * 37) % 1500, static_cast<char>('a' + i % 26));
    bytes += (i % 3 == 0) ? "\r\n" : (i % 3 == 1 ? "\n" : "\r\r\n");
  }
  bytes[200003] = '\x1a';
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "big.dat", bytes));

  TextReader fromFile(dir / "big.dat");
  ASSERT_TRUE(fromFile.IsOpen());
  TextReader fromMemory = TextReader::FromBytes(bytes);
  std::vector<std::string> expected = AllLines(fromMemory);
  ASSERT_GT(expected.size(), 200u);
  EXPECT_EQ(AllLines(fromFile), expected);
}

// Long lines come in pieces of 999 characters (the line feed counted); each piece still carries
// the number of the file's line it stands on, and says whether it continues that line.
TEST(TextReaderTest, NumbersThePiecesOfLongLinesByTheirFileLine) {
  const std::string bytes = "a\r\n" + std::string(1200, 'x') + "\r\n" + "b\n" +
                            std::string(2000, 'y') + "\n" + std::string("c\0c\n", 4) +
                            std::string(998, 'z') + "\n" + std::string(999, 'w') + "\n" + "d";
  TextReader reader = TextReader::FromBytes(bytes);
  EXPECT_EQ(reader.LineNumber(), 0);
  std::vector<std::string> pieces;
  while (reader.ReadLine() != nullptr) {
    pieces.push_back(std::to_string(reader.LineNumber()) + (reader.IsContinuation() ? "+" : ""));
  }
  const std::vector<std::string> expected = {"1",  "2", "2+", "3", "4",  "4+",
                                             "4+", "5", "6",  "7", "7+", "8"};
  EXPECT_EQ(pieces, expected);
}

// Wherever the block edges fall, each line's offset is where its bytes stand in the file and
// its number is one more than the line feeds before it.
TEST(TextReaderTest, LineNumbersAndOffsetsMatchTheBytesAcrossBlockEdges) {
  std::string bytes;
  for (int i = 0; bytes.size() < 200000; ++i) {
    bytes += std::string(1 + (i * 53) % 2100, static_cast<char>('a' + i % 26));
    bytes += (i % 3 == 0) ? "\r\n" : (i % 3 == 1 ? "\n" : "\r\r\n");
  }
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "big.dat", bytes));
  TextReader reader(dir / "big.dat");
  std::int64_t lines = 0;
  while (const char* line = reader.ReadLine()) {
    const std::uint64_t offset = reader.LineOffset();
    ASSERT_LT(offset, bytes.size());
    std::string stored = bytes.substr(offset, 2 * TextReader::kLineSize);
    stored.erase(std::remove(stored.begin(), stored.end(), '\r'), stored.end());
    ASSERT_EQ(stored.compare(0, std::strlen(line), line), 0) << "line at offset " << offset;
    const auto feedsBefore =
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    ASSERT_EQ(reader.LineNumber(), feedsBefore + 1) << "line at offset " << offset;
    lines = reader.LineNumber();
  }
  EXPECT_EQ(lines, std::count(bytes.begin(), bytes.end(), '\n'));
}

// The reader takes the file in blocks of 64 KiB; a CR LF whose halves fall in two blocks is
// still one line end, and a Ctrl-Z in a later block ends the data there.
TEST(TextReaderTest, LineEndSplitAcrossTheBlockEdge) {
  std::string bytes;
  std::vector<std::string> expected;
  while (bytes.size() + 999 <= 65536 - 601) {
    bytes += std::string(998, 'y') + "\n";
    expected.push_back(std::string(998, 'y') + "\n");
  }
  const size_t pad = 65535 - bytes.size();
  bytes += std::string(pad, 'z') + "\r\n";
  expected.push_back(std::string(pad, 'z') + "\n");
  ASSERT_EQ(bytes[65535], '\r');
  for (int i = 0; bytes.size() < 140000; ++i) {
    bytes += "line " + std::to_string(i) + "\r\n";
    expected.push_back("line " + std::to_string(i) + "\n");
  }
  bytes +=
      "cut\x1a"
      "never\n";
  expected.push_back("cut");
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "edge.dat", bytes));
  TextReader reader(dir / "edge.dat");
  EXPECT_EQ(AllLines(reader), expected);
}

// Everything a reader tells of each line, NUL bytes included, and how its data ended.
std::vector<std::string> Described(TextReader& reader) {
  std::vector<std::string> described;
  while (const char* line = reader.ReadLine()) {
    described.push_back(
        std::string(line, reader.LineBytes()) + "|" + std::to_string(reader.LineLength()) + "|" +
        std::to_string(reader.LineOffset()) + "|" + std::to_string(reader.LineNumber()));
  }
  described.push_back(reader.EndedAtCtrlZ() ? "ended at Ctrl-Z" : "ended");
  return described;
}

// The line copy looks for the line's end 16 bytes a step; on bytes whose line feeds, carriage
// returns, Ctrl-Zs, NULs, tabs and bytes from 128 up fall at every place of a 16-byte step, and
// whose lines run past 999 characters, it must give what the byte-by-byte look gives, with
// carriage returns dropped and kept.
TEST(TextReaderTest, TheWideScanAgreesWithTheBytewiseScan) {
  const std::string alphabet =
      std::string("abcXYZ 019\xe9\xff\x80\t\x01\x1b") + std::string(1, '\0');
  std::mt19937 random(1999);
  for (int n = 0; n < 600; ++n) {
    std::string bytes;
    const std::size_t size = random() % 3000;
    const std::size_t longLine = random() % 4 == 0 ? 1 + random() % 2200 : 60;
    while (bytes.size() < size) {
      const std::size_t roll = random() % (longLine + 8);
      if (roll == 0)
        bytes += "\r\n";
      else if (roll == 1)
        bytes += '\n';
      else if (roll == 2)
        bytes += '\r';
      else if (roll == 3 && random() % 64 == 0)
        bytes += '\x1a';
      else
        bytes += alphabet[random() % alphabet.size()];
    }
    for (const CarriageReturns crs : {CarriageReturns::Drop, CarriageReturns::Keep}) {
      TextReader wide = TextReader::FromBytes(bytes, crs, LineScan::Wide);
      TextReader bytewise = TextReader::FromBytes(bytes, crs, LineScan::Bytewise);
      ASSERT_EQ(Described(wide), Described(bytewise)) << "input " << n;
    }
  }
}

TEST(TextReaderTest, FailedOpenAndReadAreInjected) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "f.dat", "one\ntwo\n"));

  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Open, 1, EACCES);
  TextReader refused(dir / "f.dat");
  EXPECT_FALSE(refused.IsOpen());
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(refused.OpenError(), EACCES);

  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Read, 1, EIO);
  TextReader unreadable(dir / "f.dat");
  EXPECT_TRUE(unreadable.IsOpen());
  EXPECT_EQ(unreadable.ReadLine(), nullptr) << "a read error ends the data";
  EXPECT_TRUE(unreadable.ReadFailed()) << "and is told apart from the end of the file";
  FileFaults::Reset();

  TextReader readable(dir / "f.dat");
  EXPECT_EQ(AllLines(readable).size(), 2u);
  EXPECT_FALSE(readable.ReadFailed());
}

}  // namespace
