/*
 * Checks how one line of text is split into a space's number, code and name. The code is sought
 * from column 4, counting from 0, and the blanks passed on the way are the offset, which shifts
 * the code and the name alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/Item.h"
#include "tests/refdata/RefdataTestSupport.h"

namespace {

struct SpaceCase {
  const char* what;
  std::int32_t width;
  std::string line;
  std::int32_t offset;
  const char* code;
  std::string name;
  const char* fullName;
  std::int32_t number;
};

TEST(Space, CodeFollowsTheBlanksFromColumnFour) {
  // In "  12 WN12A   North trench" one blank follows column 3, so the code takes columns 5 to 11,
  // column 12 is passed over and the name starts at 13. The number is not cut at column 4: "
  // 121A" gives 121, while the code still starts with that last 1.
  const std::vector<SpaceCase> cases = {
      {"one blank (k = 1)", 40, "  12 WN12A   North trench", 1, "WN12A  ", "North trench",
       "North trench", 12},
      {"no blank (k = 0)", 40, "0012WN12A  xNorth trench", 0, "WN12A  ", "North trench",
       "North trench", 12},
      {"three blanks, short line", 40, "   7   AB", 3, "AB", "", "", 7},
      {"code of seven characters", 40, "   3 AB12-03 Unit 3", 1, "AB12-03", "Unit 3", "Unit 3", 3},
      {"name cut to the width", 5, "  12 WN12A   North trench", 1, "WN12A  ", "North",
       "North trench", 12},
      {"number touching a code that starts with a digit", 40, "  121A     xPit", 0, "1A     ",
       "Pit", "Pit", 121},
      {"only blanks after column 4", 40, "1      ", 3, "", "", "", 1},
      {"line ends before column 4", 40, "12", 0, "", "", "", 12},
      {"tab moves the code", 40, "12\tWN12A   Pit", 4, "WN12A  ", "Pit", "Pit", 12},
      {"empty line", 40, "", 0, "", "", "", 0},
  };
  for (const SpaceCase& c : cases) {
    Space space;
    space.Parse(c.line.c_str(), c.width);
    EXPECT_EQ(space.CodeOffset(), c.offset) << c.what;
    EXPECT_STREQ(space.Code(), c.code) << c.what;
    EXPECT_EQ(space.Name(), c.name) << c.what;
    EXPECT_STREQ(space.FullName(), c.fullName) << c.what;
    EXPECT_EQ(space.Number(), c.number) << c.what;
  }
}

TEST(Space, ParsingAgainResetsTheOffset) {
  Space space;
  space.Parse("   7   AB", kDefaultNameWidth);
  // The line before left an offset of 3; if it were kept, this code would be read from column 7.
  space.Parse("0012WN12A  xPit", kDefaultNameWidth);
  EXPECT_EQ(space.CodeOffset(), 0);
  EXPECT_STREQ(space.Code(), "WN12A  ");
}

}  // namespace
