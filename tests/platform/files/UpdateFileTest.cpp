#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "platform/files/TextReader.h"
#include "platform/files/UpdateFile.h"
#include "tests/support/TempDir.h"

namespace {

// One piece returned by ReadLine: start is the offset of its first byte, end the offset just past
// its last.
struct Line {
  std::string text;
  long start;
  long end;
};

std::vector<Line> AllLines(UpdateFile& file) {
  std::vector<Line> lines;
  while (const char* text = file.ReadLine()) {
    // The text is copied before the next ReadLine. Position is taken here because after a read it
    // stands at the end of that line.
    lines.push_back({text, file.LineStart(), file.Position()});
  }
  return lines;
}

bool operator==(const Line& a, const Line& b) {
  return a.text == b.text && a.start == b.start && a.end == b.end;
}

void PrintTo(const Line& line, std::ostream* os) {
  *os << "{\"" << line.text << "\", " << line.start << ", " << line.end << "}";
}

TEST(UpdateFileTest, LinesKeepTheirCarriageReturnsAndKnowWhereTheyStand) {
  TempDir dir;
  const std::string longLine(1200, 'q');
  ASSERT_TRUE(WriteBytes(dir / "bag.dat",
                         "hd\r\n2\r\n\x1a"
                         "x\r\n" +
                             longLine + "\nend"));
  UpdateFile file(dir / "bag.dat");
  ASSERT_TRUE(file.IsOpen());
  const std::vector<Line> expected = {
      {"hd\r\n", 0, 4},
      {"2\r\n", 4, 7},
      {"\x1a"
       "x\r\n",
       7, 11},  // no Ctrl-Z handling in binary mode
      {std::string(999, 'q'), 11, 1010},
      {std::string(201, 'q') + "\n", 1010, 1212},
      {"end", 1212, 1215},
  };
  EXPECT_EQ(AllLines(file), expected);
  EXPECT_EQ(file.ReadLine(), nullptr);
  EXPECT_FALSE(file.ReadFailed());
  EXPECT_TRUE(file.Close());
}

// The bag advance finds a site by the lines the program's text reader will give on its next
// run: a long line must come in the same pieces, carriage returns kept here but counted by
// neither, each piece starting where the reader's does, across the 64 KiB block edge too.
TEST(UpdateFileTest, LongLinesComeInTheTextReadersPieces) {
  const std::string crs(10, '\r');
  std::string crEvery7;
  for (int i = 0; i < 3000; ++i) crEvery7 += i % 7 == 0 ? '\r' : 'c';
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"998 characters and CR LF", std::string(998, 'a') + "\r\nnext\r\n"},
      {"999 characters and CR LF", std::string(999, 'b') + "\r\nnext\r\n"},
      {"carriage returns inside the first piece",
       std::string(500, 'y') + crs + std::string(499, 'y') + "z\r\n"},
      {"carriage returns after the 999th character", std::string(999, 'w') + crs + "\n"},
      {"a line of carriage returns", std::string(5000, '\r') + "x\r\n"},
      {"a carriage return every seven bytes", crEvery7 + "\r\n" + crEvery7},
      {"across the block edge", std::string(65000, 'e') + "\n" + crEvery7 + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "bag.dat", c.bytes));
    UpdateFile file(dir / "bag.dat");
    TextReader reader(dir / "bag.dat");
    std::string joined;
    while (const char* line = file.ReadLine()) {
      const std::string piece = line;
      joined += piece;
      EXPECT_EQ(piece.size(), static_cast<std::size_t>(file.Position() - file.LineStart()));
      const char* expected = reader.ReadLine();
      ASSERT_NE(expected, nullptr) << "a piece the reader does not give, at " << file.LineStart();
      std::string text = piece;
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
      EXPECT_EQ(text, expected) << "at " << file.LineStart();
      EXPECT_EQ(static_cast<std::uint64_t>(file.LineStart()), reader.LineOffset());
    }
    EXPECT_EQ(reader.ReadLine(), nullptr);
    EXPECT_EQ(joined, c.bytes);
  }
}

TEST(UpdateFileTest, PositionedWriteReplacesBytesInPlaceAndLaterReadsSeeIt) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "f.dat", "aaaa\r\nbbbb\r\ncccc\r\n"));
  UpdateFile file(dir / "f.dat");
  ASSERT_NE(file.ReadLine(), nullptr);
  ASSERT_NE(file.ReadLine(), nullptr);
  // LineStart is 6 here, and the write covers bytes 6 to 11. The next read must still give the
  // third line, so a positioned write leaves the reading position alone.
  EXPECT_TRUE(file.WriteAt(file.LineStart(), "BBBB\r\n", 6));
  EXPECT_STREQ(file.ReadLine(), "cccc\r\n");
  EXPECT_TRUE(file.WriteAt(0, "A", 1));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadBytes(dir / "f.dat"), "Aaaa\r\nBBBB\r\ncccc\r\n");
}

TEST(UpdateFileTest, ReadAfterWriteInTheSameBlockSeesTheNewBytes) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "f.dat", "one\ntwo\nsix\n"));
  UpdateFile file(dir / "f.dat");
  ASSERT_NE(file.ReadLine(), nullptr);
  ASSERT_TRUE(file.WriteAt(8, "ten", 3));  // ahead of the reading position, already buffered
  ASSERT_NE(file.ReadLine(), nullptr);
  EXPECT_STREQ(file.ReadLine(), "ten\n");
}

TEST(UpdateFileTest, NeverCreatesAFile) {
  TempDir dir;
  UpdateFile file(dir / "absent.bag");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(file.ReadLine(), nullptr);
  EXPECT_FALSE(file.WriteAt(0, "x", 1));
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(ReadBytes(dir / "absent.bag").has_value());
}

TEST(UpdateFileTest, EmptyFileHasNoLine) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "e.dat", ""));
  UpdateFile file(dir / "e.dat");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.ReadLine(), nullptr);
  EXPECT_FALSE(file.ReadFailed());
}

TEST(UpdateFileTest, InjectedFaultsAreReportedAndTheFileIsStillClosed) {
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "f.dat", "abc\n"));

  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Read, 1, EIO);
  UpdateFile unreadable(dir / "f.dat");
  EXPECT_EQ(unreadable.ReadLine(), nullptr);
  EXPECT_TRUE(unreadable.ReadFailed());

  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Write, 1, ENOSPC);
  // Both faults are armed at once: the write fails with ENOSPC, then Close fails with EIO, and the
  // file must count as closed all the same. The old bytes remain because the failed write stored
  // nothing.
  FileFaults::FailNth(FileOp::Close, 1, EIO);
  UpdateFile file(dir / "f.dat");
  EXPECT_FALSE(file.WriteAt(0, "X", 1));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(file.IsOpen());
  FileFaults::Reset();
  EXPECT_EQ(ReadBytes(dir / "f.dat"), "abc\n");
}

}  // namespace
