/*
 * Checks FindTypedName, which turns typed text into the index of a name in a NameList, or -1. The
 * first test runs a table of texts over one list of eight names, varying the current item and the
 * TypedKey. The second goes through accented letters byte by byte, with a small list built for
 * each check. Results are positions, so the order in a list matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refdata/NameSearch.h"

namespace {

// A refused Add fails the test here, because a dropped name would shift the indexes after it.
NameList ListOf(const std::vector<std::string>& names) {
  NameList list;
  for (const std::string& name : names) EXPECT_TRUE(list.Add(name));
  return list;
}

// A list as the lab keeps one: padded names, commas, brackets, a Windows-1252 capital.
const std::vector<std::string> kNames = {
    "Clupea harengus, Atlantic herring   ",  // 0
    "Oncorhynchus kisutch, coho salmon   ",  // 1
    "Cod                                 ",  // 2
    "Gadus ogac, Greenland cod           ",  // 3
    "Gadus morhua, Atlantic cod          ",  // 4
    "\xC9perlan (smelt)                  ",  // 5: Éperlan
    "Salmo salar, Atlantic salmon        ",  // 6
    "Sebastes sp.                        ",  // 7
};

// Current is the index of the current item, -1 for none. Found is the expected index, -1 for no
// match.
struct TypedCase {
  const char* Name;
  std::string Text;
  int Current;
  TypedKey Key;
  int Found;
};

TEST(NameSearchTest, TypedTextFindsByTheStartThenByAnyWord) {
  const NameList names = ListOf(kNames);
  // "co" gives 2 and not 1, because a name's start beats a later word. "atlantic" starts no name,
  // so words decide: names 0, 4 and 6 have it, and a First key looks from the item after the
  // current one, so 1 leads to 4 and 6 wraps to 0. A Further key may stay on the current item,
  // except that a repeated letter moves on.
  const std::vector<TypedCase> cases = {
      {"a start match wins over a word match met before it", "co", -1, TypedKey::First, 2},
      {"a word after a comma", "coho", -1, TypedKey::First, 1},
      {"the second word", "kisutch", -1, TypedKey::First, 1},
      {"a word inside brackets", "smelt", -1, TypedKey::First, 5},
      {"a blank typed", "Gadus m", -1, TypedKey::First, 4},
      {"case ignored", "GADUS M", -1, TypedKey::First, 4},
      {"an accented capital in the name, plain letters typed", "eperl", -1, TypedKey::First, 5},
      {"the accented small letter typed", "\xE9perl", -1, TypedKey::First, 5},
      {"the middle of a word is no word", "orhua", -1, TypedKey::First, -1},
      {"nothing like it", "tuna", -1, TypedKey::First, -1},
      {"nothing typed", "", 4, TypedKey::First, -1},
      {"the first key starts after the current item", "g", 3, TypedKey::First, 4},
      {"and wraps to the top", "g", 4, TypedKey::First, 3},
      {"a longer text keeps the current item that still matches", "gadus", 4, TypedKey::Further, 4},
      {"a longer text the current item no longer matches", "gadus o", 4, TypedKey::Further, 3},
      {"word matches in order from the search's start", "atlantic", 1, TypedKey::First, 4},
      {"and wrapping", "atlantic", 6, TypedKey::First, 0},
      {"one key again steps to the next name with it", "ss", 6, TypedKey::Further, 7},
      {"and wraps", "sss", 7, TypedKey::Further, 6},
      {"a current item past the list searches from the top", "coho", 99, TypedKey::Further, 1},
  };
  for (const TypedCase& c : cases) {
    EXPECT_EQ(FindTypedName(names, c.Text, c.Current, c.Key), c.Found) << c.Name;
  }
  EXPECT_EQ(FindTypedName(NameList(), "cod", -1, TypedKey::First), -1) << "an empty list";
}

TEST(NameSearchTest, EachWindows1252LetterMatchesItsPlainSmallForm) {
  struct Letter {
    unsigned char Byte;
    char Plain;  // 0: the letter has no plain form and matches only its own pair
  };
  std::vector<Letter> letters = {{0x8A, 's'}, {0x9A, 's'}, {0x8E, 'z'}, {0x9E, 'z'},
                                 {0x9F, 'y'}, {0xFF, 'y'}, {0x83, 'f'}};
  // One character for each byte from C0 to DE; X marks a letter without a plain form. C9 is at
  // place 9, an e, and its small letter E9 shares that entry.
  const std::string plain = "aaaaaaXceeeeiiiidnooooo.ouuuuyX";
  for (unsigned char b = 0xC0; b <= 0xDE; ++b) {
    const char p = plain[b - 0xC0];
    if (p == '.') continue;  // the multiplication sign
    letters.push_back({b, p == 'X' ? '\0' : p});
    letters.push_back({static_cast<unsigned char>(b + 0x20), p == 'X' ? '\0' : p});
  }
  for (const Letter& letter : letters) {
    // The x tells an accented o from "other" at index 0, where a plain o typed alone would match
    // first.
    const std::string name = std::string(1, static_cast<char>(letter.Byte)) + "x";
    const NameList names = ListOf({"other", name});
    if (letter.Plain) {
      EXPECT_EQ(FindTypedName(names, std::string(1, letter.Plain) + "X", -1, TypedKey::First), 1)
          << int(letter.Byte);
    }
    EXPECT_EQ(FindTypedName(names, name, -1, TypedKey::First), 1) << int(letter.Byte);
  }
  // Capitals without a plain form match their small letters; signs match only themselves.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"\xC6", "\xE6"}, {"\x8C", "\x9C"}, {"\xDE", "\xFE"}};
  for (const auto& [capital, small] : pairs) {
    EXPECT_EQ(FindTypedName(ListOf({"other", small + "x"}), capital, -1, TypedKey::First), 1)
        << capital;
  }
  // The literals are split because a hex escape takes in the hex digits after it, so the 2 would
  // join it.
  EXPECT_EQ(FindTypedName(ListOf({"\xD7"
                                  "2"}),
                          "\xF7", -1, TypedKey::First),
            -1)
      << "times is not divided by";
  EXPECT_EQ(FindTypedName(ListOf({"\x81"
                                  "a"}),
                          "\x81"
                          "A",
                          -1, TypedKey::First),
            0)
      << "an undefined byte";
  EXPECT_EQ(FindTypedName(ListOf({"\x81"
                                  "a"}),
                          "\x8D", -1, TypedKey::First),
            -1)
      << "matches only itself";
}

}  // namespace
