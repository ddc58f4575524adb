#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"
#include "tools/PhysicalLineReader.h"

namespace {

struct Seen {
  std::string text;
  std::uint64_t length;
  bool ended;
  std::int64_t firstNul;
  bool operator==(const Seen& other) const {
    return text == other.text && length == other.length && ended == other.ended &&
           firstNul == other.firstNul;
  }
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "{\"" << seen.text << "\" " << seen.length << (seen.ended ? " ended" : " cut")
             << " nul " << seen.firstNul << "}";
}

Seen Line(std::string text, bool ended = true, std::int64_t nul = -1) {
  // Taken before text is moved from.
  const std::uint64_t length = text.size();
  return Seen{std::move(text), length, ended, nul};
}

std::vector<Seen> ReadAll(PhysicalLineReader& reader) {
  std::vector<Seen> lines;
  FileLine line;
  std::int64_t expectedNumber = 1;
  while (reader.Next(line)) {
    EXPECT_EQ(line.number, expectedNumber++);
    lines.push_back(Seen{std::string(line.text), line.length, line.ended, line.firstNul});
  }
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<Seen> lines;
  std::optional<CtrlZMark> ctrlZ;
};

TEST(PhysicalLineReaderTest, ReadsLinesAsTheyStandOnDisk) {
  const std::vector<ReaderCase> cases = {
      {"CR LF and LF ends", "a\r\nbc\n", {Line("a"), Line("bc")}, std::nullopt},
      {"last line without its end", "a\nb", {Line("a"), Line("b", false)}, std::nullopt},
      {"lone carriage returns dropped", "a\rb\r\n\r", {Line("ab")}, std::nullopt},
      {"empty file", "", {}, std::nullopt},
      {"empty lines", "\n\r\n", {Line(""), Line("")}, std::nullopt},
      {"NUL byte", std::string("a\0b\n", 4), {Line(std::string("a\0b", 3), true, 1)}, std::nullopt},
      {"Ctrl-Z inside a line",
       "ab\x1a"
       "cd\nef\n\n",
       {Line("ab", false)},
       CtrlZMark{1, 2, 7, 2}},
      {"Ctrl-Z starting a line", "ab\n\x1a", {Line("ab")}, CtrlZMark{2, 0, 0, 0}},
      {"Ctrl-Z followed by blank lines only",
       "ab\r\n\x1a\r\n \t\x1a\n",
       {Line("ab")},
       CtrlZMark{2, 0, 6, 0}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "f", c.bytes));
    PhysicalLineReader reader(dir / "f");
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(ReadAll(reader), c.lines);
    EXPECT_EQ(reader.CtrlZ().has_value(), c.ctrlZ.has_value());
    if (reader.CtrlZ() && c.ctrlZ) {
      EXPECT_EQ(reader.CtrlZ()->line, c.ctrlZ->line);
      EXPECT_EQ(reader.CtrlZ()->column, c.ctrlZ->column);
      EXPECT_EQ(reader.CtrlZ()->bytesAfter, c.ctrlZ->bytesAfter);
      EXPECT_EQ(reader.CtrlZ()->linesWithDataAfter, c.ctrlZ->linesWithDataAfter);
    }
    EXPECT_FALSE(reader.ReadFailed());
  }
}

TEST(PhysicalLineReaderTest, LinesAcrossBlockEdgesAndLongLines) {
  // 9-byte lines ("nnnnnn\r\n" plus a letter) put CR LF pairs and lines across every block edge;
  // then a line far longer than what is kept, then a Ctrl-Z.
  std::string bytes;
  std::vector<Seen> expected;
  for (int i = 0; i < 100000; ++i) {
    std::string text = std::to_string(1000000 + i) + "x";
    bytes += text + "\r\n";
    expected.push_back(Line(text));
  }
  bytes += std::string(10000, 'y') + "\n" + "last\x1a" + "after\n";
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "big", bytes));
  PhysicalLineReader reader(dir / "big");
  EXPECT_EQ(reader.FileSize(), bytes.size());
  const std::vector<Seen> lines = ReadAll(reader);
  ASSERT_EQ(lines.size(), expected.size() + 2);
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
  const Seen& longLine = lines[expected.size()];
  EXPECT_EQ(longLine.length, 10000u);
  EXPECT_EQ(longLine.text, std::string(PhysicalLineReader::kKept, 'y'));
  EXPECT_EQ(lines.back(), Line("last", false));
  ASSERT_TRUE(reader.CtrlZ().has_value());
  EXPECT_EQ(reader.CtrlZ()->linesWithDataAfter, 1);
  EXPECT_EQ(reader.BytesRead(), bytes.size());
}

// A read that fails ends the data where it failed and is told apart from the file's end.
TEST(PhysicalLineReaderTest, AFailedReadEndsTheDataAndIsTold) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "f", std::string(100000, 'r') + "\n"));
  FileFaults::Reset();
  // The first read succeeds and the second fails, so the one line comes out cut, with only the
  // bytes read until then as its length.
  FileFaults::FailNth(FileOp::Read, 2, EIO);
  PhysicalLineReader reader(dir / "f");
  const std::vector<Seen> lines = ReadAll(reader);
  FileFaults::Reset();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FALSE(lines[0].ended);
  EXPECT_LT(lines[0].length, 100000u);
  EXPECT_TRUE(reader.ReadFailed());
  EXPECT_FALSE(reader.CtrlZ().has_value());
}

TEST(PhysicalLineReaderTest, MissingFileIsNotOpen) {
  TempDir dir;
  PhysicalLineReader reader(dir / "none");
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.OpenError(), ENOENT);
  FileLine line;
  EXPECT_FALSE(reader.Next(line));
}

}  // namespace
