/*
 * Checks that refdata records can be parsed with any name width, including zero, negative and
 * extreme ones. The first test reuses one Fish with two widths; the second parses each sample line
 * with each listed width into eight record types. ExpectName holds the rule for names, while the
 * test itself checks the numbers and the writing back of a site's bag number.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "refdata/Item.h"
#include "refdata/TextUtils.h"
#include "tests/refdata/RefdataTestSupport.h"

namespace {

// A record is read with the width it is given, and a reused one takes each new width: the
// walks parse every line into one record.
TEST(NameWidth, EachRecordIsReadWithTheWidthItIsGiven) {
  // The name and blanks fill 30 columns, the first pair of numbers ends at 37 and the second
  // starts at 40. Width 30 therefore reads 123 and 7, while width 40 takes that pair into the name
  // and reads 456 and 8.
  const std::string line =
      "Gadus morhua" + std::string(18, ' ') + " 123  7" + std::string(3, ' ') + " 456  8";
  Fish fish;
  EXPECT_EQ(fish.NameWidth(), 40);
  fish.Parse(line.c_str(), 30);
  EXPECT_EQ(fish.NameWidth(), 30);
  EXPECT_EQ(fish.Name(), line.substr(0, 30));
  EXPECT_EQ(fish.Number(), 123);
  EXPECT_EQ(fish.FamilyNumber(), 7);
  fish.Parse(line.c_str(), 40);
  EXPECT_EQ(fish.Name(), line.substr(0, 40));
  EXPECT_EQ(fish.Number(), 456);
  EXPECT_EQ(fish.FamilyNumber(), 8);
}

std::vector<std::string> SampleLines() {
  std::string longLine;
  // The loop stops at 10012 characters, so width 10000 still ends inside this line, while 1000
  // just passes the 999 nines.
  for (int i = 0; longLine.size() < 10000; ++i) longLine += "  " + std::to_string(i) + " WN12A ab";
  return {
      "",
      "7",
      "   1   WN12 North site" + std::string(33, ' ') + "999\r\n",
      "Gadus morhua" + std::string(29, ' ') + "123  7",
      std::string(999, '9'),
      longLine,
  };
}

// What a name of that width, taken from column, must be: nothing for a width of 0 or less,
// the rest of the line for a width at least as long as the line.
void ExpectName(const std::string& name, const std::string& line, std::size_t column,
                std::int32_t width, const char* what) {
  // A huge width must not reserve memory for itself. The 32 leaves room for the capacity that even
  // an empty std::string may report.
  EXPECT_LE(name.capacity(), line.size() + 32) << what << " allocated beyond the line";
  if (width <= 0) {
    EXPECT_EQ(name, "") << what;
  } else if (static_cast<std::size_t>(width) >= line.size()) {
    EXPECT_EQ(name, column < line.size() ? line.substr(column) : "") << what;
  } else {
    EXPECT_LE(name.size(), static_cast<std::size_t>(width)) << what;
  }
}

TEST(NameWidth, AnyWidthGivesSafeNamesAndNumbers) {
  const std::vector<std::int32_t> widths = {
      0, -1, -7, -12, -40, INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 5, 1 << 30, 1000, 10000};
  for (std::int32_t w : widths) {
    for (const std::string& line : SampleLines()) {
      SCOPED_TRACE("width " + std::to_string(w) + ", line of " + std::to_string(line.size()));
      // Next to the limits of the type, adding a column offset to the width would leave the range
      // of a 32-bit integer.
      const bool farOff = w == INT_MAX || w == INT_MAX - 5 || w <= INT_MIN + 1;
      const std::int32_t leading = ReadNumber(line.c_str());

      Fish fish;
      fish.Parse(line.c_str(), w);
      ExpectName(fish.Name(), line, 0, w, "fish");
      Family family;
      family.Parse(line.c_str(), w);
      ExpectName(family.Name(), line, 0, w, "family");
      CatchMethod method;
      method.Parse(line.c_str(), w);
      ExpectName(method.Name(), line, 0, w, "method");
      Bone bone;
      bone.Parse(line.c_str(), w);
      ExpectName(bone.Name(), line, 5, w, "bone");
      EXPECT_EQ(bone.Number(), leading);
      Layer layer;
      layer.Parse(line.c_str(), w);
      ExpectName(layer.Name(), line, 4, w, "layer");
      EXPECT_EQ(layer.Number(), leading);

      Bag site;
      site.Parse(line.c_str(), w);
      ExpectName(site.Name(), line, 12, w, "site");
      EXPECT_EQ(site.Number(), leading);
      Space space;
      space.Parse(line.c_str(), w);
      // The start of a space's name depends on the parsed record, so CodeOffset is asked after
      // Parse.
      ExpectName(space.Name(), line, 12 + space.CodeOffset(), w, "space");
      Region region;
      region.Parse(line.c_str(), w);
      ExpectName(region.Name(), line, 0, w, "region");

      if (farOff) {  // every column after the name lies outside the line
        EXPECT_EQ(fish.Number(), 0);
        EXPECT_EQ(fish.FamilyNumber(), 0);
        EXPECT_EQ(family.Number(), 0);
        EXPECT_EQ(family.CatchMethodNumber(), 0);
        EXPECT_EQ(method.Number(), 0);
        EXPECT_EQ(site.BagNumber(), 0);
      }

      std::string rewritten = line;
      site.NextBagNumber();
      site.WriteBagNumber(rewritten.data());
      EXPECT_EQ(rewritten.size(), line.size());
      // Of the widths listed, this takes -40 and the two smallest.
      if (w <= -20) {
        EXPECT_EQ(rewritten, line) << "no column to search";
      }
    }
  }
}

}  // namespace
