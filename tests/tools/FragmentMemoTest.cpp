#include "tools/FragmentMemo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Key {
  int value;
  bool operator==(const Key& other) const { return value == other.value; }
  std::uint64_t Mixed() const { return static_cast<std::uint32_t>(value); }
};

// Far more keys than are kept: the table grows many times on the way, and past the bound each
// piece is made afresh. Every look-up must still give its own key's text.
TEST(FragmentMemoTest, EveryKeyGetsItsOwnTextThroughGrowthAndPastTheBound) {
  FragmentMemo<Key> memo;
  const int keys = static_cast<int>(FragmentMemo<Key>::kKept) + 5000;
  int made = 0;
  const auto make = [&](int value) {
    return [&made, value](std::string& out) {
      ++made;
      out += "piece " + std::to_string(value);
      return value % 3 != 0;
    };
  };
  for (int round = 0; round < 2; ++round) {
    for (int value = 0; value < keys; ++value) {
      const auto fragment = memo.Get(Key{value}, make(value));
      ASSERT_EQ(fragment.text, "piece " + std::to_string(value));
      ASSERT_EQ(fragment.complete, value % 3 != 0);
    }
  }
  // The kept ones were made once; the others in both rounds.
  EXPECT_EQ(made, keys + (keys - static_cast<int>(FragmentMemo<Key>::kKept)));
}

TEST(FragmentMemoTest, RepeatedAndAlternatingKeys) {
  FragmentMemo<Key> memo;
  int made = 0;
  for (int i = 0; i < 10; ++i) {
    const int value = i % 2;
    const auto fragment = memo.Get(Key{value}, [&](std::string& out) {
      ++made;
      out += value == 0 ? "even" : "odd";
      return true;
    });
    EXPECT_EQ(fragment.text, value == 0 ? "even" : "odd");
  }
  EXPECT_EQ(made, 2);
}

}  // namespace
