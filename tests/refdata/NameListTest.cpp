#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refdata/NameList.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> Names(const NameList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.emplace_back(list.Get(i));
  return names;
}

TEST(NameList, GivesEachNameAsAddedAndEmptyOutOfRange) {
  NameList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(0), "");
  // An empty name between others, a NUL inside a name, a tab, the lab's high bytes and blanks
  // at either end all keep their bytes and their place.
  const std::vector<std::string> names = {"Gadus morhua", "",           "a\0b"s, "Sol\xE9 \x81",
                                          " lead blank",  "tab\there  "};
  for (const std::string& name : names) ASSERT_TRUE(list.Add(name));
  EXPECT_EQ(Names(list), names);
  for (int index : {-1, 6, 1000}) EXPECT_EQ(list.Get(index), "") << index;
}

TEST(NameList, KeepsItsOwnCopiesAsItGrows) {
  NameList list;
  std::string text = "Pacific";
  list.Add(text);
  text[0] = 'X';
  for (int i = 1; i < 100000; ++i) list.Add("Taxon " + std::to_string(i));
  EXPECT_EQ(list.Get(0), "Pacific");
  EXPECT_EQ(list.Get(50000), "Taxon 50000");
  EXPECT_EQ(list.Get(99999), "Taxon 99999");
}

TEST(NameList, ClearEmptiesAndARefillHoldsOnlyTheNewNames) {
  NameList list;
  for (const char* name : {"Cod", "Hake", "Pollack"}) list.Add(name);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(0), "");
  // Shorter names in the buffer the first fill left: nothing of the old ones shows through.
  list.Add("Ling");
  list.Add("");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Ling", ""}));
}

// A count line may lie, and the name width may be anything: room held back ahead never fails
// the fill, and the names added after it are the names given.
TEST(NameList, ReserveTakesAnyCountAndWidth) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  const std::vector<std::pair<std::int32_t, std::int32_t>> asked = {
      {0, 40}, {-5, 40}, {3, 0}, {3, -1}, {100000, 40}, {kMost, 40}, {kMost, kMost}};
  for (const auto& [count, width] : asked) {
    NameList list;
    list.Add("Cod");
    list.Reserve(count, width);
    list.Add("Hake");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Cod", "Hake"})) << count << " " << width;
  }
}

struct ReplaceCase {
  const char* Name;
  std::vector<std::string> Before;
  std::string Replacement;
  bool Replaced;
  std::vector<std::string> After;
};

TEST(NameList, ReplaceLastChangesOnlyTheLastName) {
  const std::vector<ReplaceCase> cases = {
      {"empty list", {}, "Cod", false, {}},
      {"the only name", {""}, "Cod", true, {"Cod"}},
      {"by a longer one", {"Cod", "Hake"}, "Conger eel", true, {"Cod", "Conger eel"}},
      {"by a shorter one", {"Cod", "Conger eel"}, "Ling", true, {"Cod", "Ling"}},
      {"by an empty one", {"Cod", "Hake"}, "", true, {"Cod", ""}},
  };
  for (const ReplaceCase& c : cases) {
    NameList list;
    for (const std::string& name : c.Before) list.Add(name);
    EXPECT_EQ(list.ReplaceLast(c.Replacement), c.Replaced) << c.Name;
    EXPECT_EQ(Names(list), c.After) << c.Name;
    list.Add("next");  // the end of the replaced name is where the next one starts
    EXPECT_EQ(list.Get(list.Count() - 1), "next") << c.Name;
  }
}

TEST(NameList, RoomThatCannotBeHadIsRefusedAndChangesNothing) {
  NameList list;
  list.Add("Cod");
  ASSERT_TRUE(list.MakeRoom(100));
  EXPECT_FALSE(list.MakeRoom(std::numeric_limits<std::size_t>::max()));
  EXPECT_FALSE(list.MakeRoom(std::size_t{1} << 32));  // the names of one list stay below 4 GiB
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Cod"}));
  EXPECT_TRUE(list.Add("Hake"));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Cod", "Hake"}));
}

}  // namespace
