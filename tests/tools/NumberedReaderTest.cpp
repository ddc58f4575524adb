#include "tools/NumberedReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

struct Piece {
  std::int64_t line;
  bool continuation;
  bool operator==(const Piece& other) const { return line == other.line && continuation == other.continuation; }
};

std::ostream& operator<<(std::ostream& out, const Piece& piece) {
  return out << piece.line << (piece.continuation ? "+" : "");
}

// Long lines come from the text reader in pieces of 999 characters (the line feed counted);
// each piece must still carry the number of the file's line it stands on.
TEST(NumberedReaderTest, NumbersThePiecesOfLongLinesByTheirFileLine) {
  const std::string bytes = "a\r\n" + std::string(1200, 'x') + "\r\n" + "b\n" + std::string(2000, 'y') + "\n" +
                            std::string("c\0c\n", 4) + std::string(998, 'z') + "\n" + std::string(999, 'w') + "\n" +
                            "d";
  TempDir dir;
  ASSERT_TRUE(WriteBytes(dir / "f", bytes));
  std::ostringstream progress;
  const FileShape shape = ScanFile(dir / "f", progress);
  NumberedReader reader(dir / "f", shape);
  ASSERT_TRUE(reader.IsOpen());
  std::vector<Piece> pieces;
  while (reader.ReadLine() != nullptr) pieces.push_back(Piece{reader.LineNumber(), reader.IsContinuation()});
  const std::vector<Piece> expected = {{1, false}, {2, false}, {2, true}, {3, false}, {4, false}, {4, true},
                                       {4, true},  {5, false}, {6, false}, {7, false}, {7, true},  {8, false}};
  EXPECT_EQ(pieces, expected);
  EXPECT_EQ(progress.str(), "");
}

}  // namespace
