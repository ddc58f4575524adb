/*
 * Checks the records that are read from lines of the catalogue files. The first tests use Fish and
 * Bag to pin down what the records do with a line: they keep an expanded copy, stay inside it when
 * asked for odd columns, and limit the length of a code. The last test then sends a table of lines
 * through Read, which parses each with the type for its kind and returns the fields as a Reading,
 * so that one loop can compare them all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "refdata/Item.h"
#include "tests/refdata/RefdataTestSupport.h"

namespace {

TEST(Item, ParseKeepsAnExpandedCopyAndReplacesTheOldLine) {
  Fish record;
  EXPECT_STREQ(record.Line(), "");
  EXPECT_EQ(record.Length(), 0);

  std::string source = "ab\tcd";
  // The tab stands in column 2 and is expanded to the next multiple of 8, so it becomes six blanks
  // and the length is 2 + 6 + 2 = 10. Parse returns this expanded length, not that of the source.
  EXPECT_EQ(record.Parse(source.c_str(), kDefaultNameWidth), 10);
  source[0] = 'Z';  // the record holds its own copy
  EXPECT_STREQ(record.Line(), "ab      cd");
  EXPECT_EQ(record.Length(), 10);

  EXPECT_EQ(record.Parse("short", kDefaultNameWidth), 5);
  EXPECT_STREQ(record.Line(), "short");
  // A null line is read as an empty one and also clears what the record held before.
  EXPECT_EQ(record.Parse(nullptr, kDefaultNameWidth), 0);
  EXPECT_STREQ(record.Line(), "");
  EXPECT_EQ(record.Length(), 0);
}

TEST(Item, AtAndExtractStayInsideTheLine) {
  Fish record;
  record.Parse("0123456789", kDefaultNameWidth);
  struct AtCase {
    std::int64_t column;
    const char* expected;
  };
  // Column 9 is the last character and 10 the end of the line. From there on, and for negative
  // columns, the result is an empty string and not a null pointer, so callers can read it without
  // a check.
  for (const AtCase& c : std::vector<AtCase>{{0, "0123456789"},
                                             {4, "456789"},
                                             {9, "9"},
                                             {10, ""},
                                             {11, ""},
                                             {-1, ""},
                                             {INT64_MAX, ""},
                                             {INT64_MIN, ""}}) {
    EXPECT_STREQ(record.At(c.column), c.expected) << c.column;
  }
  struct ExtractCase {
    std::int64_t column;
    std::int64_t count;
    const char* expected;
  };
  // A count that is too large is cut at the end of the line, but a negative column is not moved to
  // 0: column -1 with count 3 gives nothing, not "01". The extreme values are there to catch
  // overflow when column and count are added.
  for (const ExtractCase& c : std::vector<ExtractCase>{{2, 3, "234"},
                                                       {7, 40, "789"},
                                                       {0, INT64_MAX, "0123456789"},
                                                       {3, 0, ""},
                                                       {3, -5, ""},
                                                       {10, 1, ""},
                                                       {-1, 3, ""},
                                                       {INT64_MIN, INT64_MAX, ""}}) {
    EXPECT_EQ(record.Extract(c.column, c.count), c.expected) << c.column << "," << c.count;
  }
  Fish empty;
  EXPECT_EQ(empty.Extract(0, 5), "");
  EXPECT_STREQ(empty.At(0), "");
}

TEST(Item, NamesAreOwnedAndOutliveOtherRecords) {
  // Held by pointer so that it can be destroyed before the names are compared. The second record
  // is parsed while the first is alive, which would show a name buffer shared between them.
  auto first = std::make_unique<Fish>();
  Fish second;
  first->Parse("Cod", kDefaultNameWidth);
  second.Parse("Snapper", kDefaultNameWidth);
  const std::string firstName = first->Name();
  const std::string secondName = second.Name();
  first.reset();
  EXPECT_EQ(firstName, "Cod");
  EXPECT_EQ(secondName, "Snapper");
}

TEST(CharCodeItem, SetCodeKeepsAtMostSevenCharacters) {
  struct Case {
    const char* text;
    std::int32_t count;
    const char* expected;
  };
  // The code gets the smallest of the count, the length of the text and 7. Blanks count as
  // characters and are kept, so "A B  " stays five characters long.
  const std::vector<Case> cases = {
      {"ABCDEFGHIJ", 4, "ABCD"},    {"ABCDEFGHIJ", 12, "ABCDEFG"},
      {"ABCDEFGHIJ", 7, "ABCDEFG"}, {"AB", 7, "AB"},
      {"ABCDEFGHIJ", 0, ""},        {"ABCDEFGHIJ", -3, ""},
      {"A B  ", 7, "A B  "},        {nullptr, 7, ""},
  };
  for (const Case& c : cases) {
    Bag site;
    // Set beforehand so that the cases with a null text, a zero or a negative count prove that the
    // old code is cleared and not merely left alone.
    site.SetCode("old");
    site.SetCode(c.text, c.count);
    // Streaming a null char pointer is undefined, hence the word "null" in its place.
    EXPECT_STREQ(site.Code(), c.expected) << (c.text ? c.text : "null") << "," << c.count;
  }
  Bag site;
  site.SetCode("ABCDEFGHIJ");
  EXPECT_STREQ(site.Code(), "ABCDEFG");
}

// The five catalogue kinds read through one shape, so one table covers them all.
enum class Kind { Fish, Bone, Family, CatchMethod, Layer };

struct Reading {
  std::string name;
  std::int32_t number;
  std::int32_t second;  // FamilyNumber or CatchMethodNumber; 0 for the kinds without one
};

// The record lives only inside its case, so the name is returned in a string that the Reading
// owns. Kinds without a second number return 0 there, which lets the table compare three fields
// for each kind.
Reading Read(Kind kind, const std::string& line, std::int32_t width) {
  switch (kind) {
    case Kind::Fish: {
      Fish r;
      r.Parse(line.c_str(), width);
      return {r.Name(), r.Number(), r.FamilyNumber()};
    }
    case Kind::Bone: {
      Bone r;
      r.Parse(line.c_str(), width);
      return {r.Name(), r.Number(), 0};
    }
    case Kind::Family: {
      Family r;
      r.Parse(line.c_str(), width);
      return {r.Name(), r.Number(), r.CatchMethodNumber()};
    }
    case Kind::CatchMethod: {
      CatchMethod r;
      r.Parse(line.c_str(), width);
      return {r.Name(), r.Number(), 0};
    }
    case Kind::Layer: {
      Layer r;
      r.Parse(line.c_str(), width);
      return {r.Name(), r.Number(), 0};
    }
  }
  return {};
}

struct CatalogueCase {
  const char* what;
  Kind kind;
  std::int32_t width;
  std::string line;
  Reading expected;
};

// These three must stay in this order: objects in one source file are initialised from top to
// bottom, and the two padded names are built from the first. It has 12 characters, so 28 and 18
// blanks are added.
const std::string kCod = "Gadus morhua";
const std::string kCod40 = kCod + std::string(40 - kCod.size(), ' ');
const std::string kCod30 = kCod + std::string(30 - kCod.size(), ' ');

// Fish, families and catching methods start with the name, followed by a number from column width
// + 1; fish and families have a second one from width + 6. With width 40 these are columns 41 and
// 46. A number is read on past its own columns: 12 in columns 44 and 45 with a 7 in column 46
// gives 127, while the second number is still 7. Read with width 30, the number starts at the x in
// column 31 and is 0, and the second, from column 36, skips blanks and finds the 123 in column 41.
TEST(CatalogueRecords, ReadFieldsByColumn) {
  // Bones and layers start with the number; the name follows at column 5 for bones and 4 for
  // layers, and width only limits its length. Columns count after tabs are expanded: "Gad" and its
  // tab take 8 columns, so with 32 letters the name fills its 40.
  const std::vector<CatalogueCase> cases = {
      {"fish, width 40",
       Kind::Fish,
       40,
       Place(Place(kCod40, 41, "123"), 46, "7"),
       {kCod40, 123, 7}},
      {"fish, taxon and family digits touch",
       Kind::Fish,
       40,
       Place(Place(kCod40, 44, "12"), 46, "7"),
       {kCod40, 127, 7}},
      {"fish, 20-character line",
       Kind::Fish,
       40,
       "Gadus morhua  (cod) ",
       {"Gadus morhua  (cod) ", 0, 0}},
      {"fish, width 30",
       Kind::Fish,
       30,
       Place(Place(kCod30, 31, "123"), 36, "7"),
       {kCod30, 123, 7}},
      {"fish laid out for 40, read with 30",
       Kind::Fish,
       30,
       Place(Place(Place(kCod, 31, "x"), 41, "123"), 46, "7"),
       {kCod + std::string(18, ' '), 0, 123}},
      {"fish, tab in the name moves the fields",
       Kind::Fish,
       40,
       "Gad\t" + std::string(32, 'm') + " 55   9",
       {"Gad     " + std::string(32, 'm'), 55, 9}},
      {"fish, name with leading blanks",
       Kind::Fish,
       10,
       Place(Place("  Cod", 11, "42"), 16, "3"),
       {"  Cod     ", 42, 3}},
      {"fish, text in the number columns",
       Kind::Fish,
       10,
       "Cod        abc  x1",
       {"Cod       ", 0, 0}},
      {"fish, number column holds a minus",
       Kind::Fish,
       10,
       "Cod        -4   2",
       {"Cod       ", -4, 2}},
      {"bone", Kind::Bone, 40, "  12 Vertebra", {"Vertebra", 12, 0}},
      {"bone, 3-character line", Kind::Bone, 40, "12 ", {"", 12, 0}},
      {"bone, name cut to the width", Kind::Bone, 4, "3    Cleithrum", {"Clei", 3, 0}},
      {"bone, number touching the name", Kind::Bone, 40, "12345Atlas", {"Atlas", 12345, 0}},
      {"family",
       Kind::Family,
       40,
       Place(Place(Place("", 0, "Gadidae"), 41, "7"), 46, "2"),
       {Place("", 39, " ").replace(0, 7, "Gadidae"), 7, 2}},
      {"family, width 30",
       Kind::Family,
       30,
       Place(Place(Place("", 0, "Gadidae"), 31, "70"), 36, "21"),
       {Place("", 29, " ").replace(0, 7, "Gadidae"), 70, 21}},
      {"catching method",
       Kind::CatchMethod,
       40,
       Place(Place("", 0, "Line fishing"), 41, "2"),
       {Place("", 39, " ").replace(0, 12, "Line fishing"), 2, 0}},
      {"catching method, short line", Kind::CatchMethod, 40, "Net", {"Net", 0, 0}},
      {"layer", Kind::Layer, 40, "12  Topsoil", {"Topsoil", 12, 0}},
      {"layer, width 3", Kind::Layer, 3, "1   Pit fill", {"Pit", 1, 0}},
      {"layer, name column past the line", Kind::Layer, 40, "7", {"", 7, 0}},
      {"empty line", Kind::Layer, 40, "", {"", 0, 0}},
  };
  for (const CatalogueCase& c : cases) {
    const Reading got = Read(c.kind, c.line, c.width);
    EXPECT_EQ(got.name, c.expected.name) << c.what;
    EXPECT_EQ(got.number, c.expected.number) << c.what;
    EXPECT_EQ(got.second, c.expected.second) << c.what;
  }
}

}  // namespace
