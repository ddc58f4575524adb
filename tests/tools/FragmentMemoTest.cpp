#include <gtest/gtest.h>

#include <string>

#include "tools/FragmentMemo.h"

namespace {

// A key found by hashing only.
struct Key {
  int value;
  bool operator==(const Key& other) const { return value == other.value; }
  std::uint64_t Mixed() const { return static_cast<std::uint32_t>(value); }
  std::int64_t Direct() const { return -1; }
};

// A key that is its own index while it is small enough, and hashed beyond (and when negative).
struct NumberKey {
  int value;
  bool operator==(const NumberKey& other) const { return value == other.value; }
  std::uint64_t Mixed() const { return static_cast<std::uint32_t>(value); }
  std::int64_t Direct() const { return value; }
};

template <class K>
class FragmentMemoTest : public testing::Test {};
using KeyKinds = testing::Types<Key, NumberKey>;
TYPED_TEST_SUITE(FragmentMemoTest, KeyKinds);

// Far more keys than are kept (for NumberKey, more than have a direct slot too, and negative
// ones): the table grows many times on the way, and past the bound each piece is made afresh.
TYPED_TEST(FragmentMemoTest, EveryKeyGetsItsOwnTextThroughGrowthAndPastTheBound) {
  FragmentMemo<TypeParam> memo;
  const int kept = static_cast<int>(FragmentMemo<TypeParam>::kKept);
  const int first = -100;
  const int keys = kept + 5000;
  int made = 0;
  const auto make = [&](int value) {
    return [&made, value](std::string& out) {
      ++made;
      out += "piece " + std::to_string(value);
      return value % 3 != 0;
    };
  };
  for (int round = 0; round < 2; ++round) {
    for (int value = first; value < first + keys; ++value) {
      const auto fragment = memo.Get(TypeParam{value}, make(value));
      ASSERT_EQ(fragment.text, "piece " + std::to_string(value));
      ASSERT_EQ(fragment.complete, value % 3 != 0);
    }
  }
  // The kept ones were made once; the others in both rounds.
  EXPECT_EQ(made, keys + (keys - kept));
}

TYPED_TEST(FragmentMemoTest, RepeatedAndAlternatingKeys) {
  FragmentMemo<TypeParam> memo;
  int made = 0;
  for (int i = 0; i < 10; ++i) {
    const int value = i % 2;
    const auto fragment = memo.Get(TypeParam{value}, [&](std::string& out) {
      ++made;
      out += value == 0 ? "even" : "odd";
      return true;
    });
    EXPECT_EQ(fragment.text, value == 0 ? "even" : "odd");
  }
  EXPECT_EQ(made, 2);
}

}  // namespace
