#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/Item.h"
#include "tests/refdata/RefdataTestSupport.h"

namespace {

struct RegionCase {
  const char* text;
  std::int32_t width;
  const char* code;
  const char* name;
  const char* directory;
};

TEST(Region, SplitsCodeNameAndDirectory) {
  const std::vector<RegionCase> cases = {
      {"PAC=Pacific coast,data/", 40, "PAC", "Pacific coast", "data/"},
      {"ABCD=North,x/", 40, "ABC", "North", "x/"},
      {"PAC=Pacific", 40, "PAC", "PAC=Pacific", ""},
      {"PAC=Pacific", 5, "PAC", "PAC=P", ""},
      {"PA=Pacific coast,data/PA/", 40, "PA", "Pacific coast", "data/PA/"},
      {"A=B,C,D", 40, "A", "B", "C,D"},
      {"PAC=,d/", 40, "PAC", "", "d/"},
      {"=Nameless,d/", 40, "", "Nameless", "d/"},
      {"PAC", 40, "PAC", "PAC", ""},
      {"PAC,data/", 40, "PAC", "PAC,data/", "data/"},
      // A ',' before the '=' leaves the name without an extent: it comes out empty.
      {"AB,C=D", 40, "AB,", "", "C=D"},
      {"", 40, "", "", ""},
      {"PAC=Pacific coast,data/", 0, "PAC", "Pacific coast", "data/"},
      // The code is the key as given, so that it names the same [Regions] key and data files;
      // only the stored line has its tabs expanded.
      {"A\tB=North,x/", 40, "A\tB", "North", "x/"},
      {"\tPA=North,x/", 40, "\tPA", "North", "x/"},
  };
  for (const RegionCase& c : cases) {
    Region region;
    region.Parse(c.text, c.width);
    EXPECT_STREQ(region.Code(), c.code) << c.text;
    EXPECT_EQ(region.Name(), c.name) << c.text;
    EXPECT_STREQ(region.Directory(), c.directory) << c.text;
  }
}

TEST(Region, ParsingAgainForgetsTheOldCode) {
  Region region;
  region.Parse("PAC=Pacific,data/", kDefaultNameWidth);
  region.Parse(nullptr, kDefaultNameWidth);
  EXPECT_STREQ(region.Code(), "");
  EXPECT_STREQ(region.Directory(), "");
}

}  // namespace
