#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "controls/LongList.h"

// Allocations of this test program go through here, so that a test can make the large ones
// fail and watch the list grow by less.
namespace {
size_t FailAbove = static_cast<size_t>(-1);
}  // namespace

void* operator new(std::size_t size) {
  if (size > FailAbove) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Makes allocations larger than a limit fail for the lifetime of the object.
class FailingAllocations {
 public:
  explicit FailingAllocations(size_t failAboveBytes) { FailAbove = failAboveBytes; }
  ~FailingAllocations() { FailAbove = static_cast<size_t>(-1); }
  void Allow(size_t failAboveBytes) { FailAbove = failAboveBytes; }
};

TEST(LongList, GivesMinusOneForNegativeAndZeroPastTheEnd) {
  LongList list;
  EXPECT_EQ(list.Get(0), 0);
  EXPECT_EQ(list.Get(-1), -1);
  list.Add(-5);
  EXPECT_EQ(list.Get(0), -5);
  EXPECT_EQ(list.Get(1), 0);
  EXPECT_EQ(list.Get(-7), -1);
}

TEST(LongList, ValuesKeepTheirPositionsAsTheListGrows) {
  LongList list;
  for (int32_t i = 0; i < 150; ++i) ASSERT_TRUE(list.Add(1000 + i));
  EXPECT_EQ(list.Get(0), 1000);
  EXPECT_EQ(list.Get(99), 1099);
  EXPECT_EQ(list.Get(100), 1100);
  EXPECT_EQ(list.Get(101), 1101);
  EXPECT_EQ(list.Get(149), 1149);
  EXPECT_EQ(list.Get(150), 0);
}

TEST(LongList, ClearEmptiesAndTheNextValueIsFirst) {
  LongList list;
  for (int32_t i = 0; i < 250; ++i) list.Add(i + 1);
  list.Clear();
  EXPECT_EQ(list.Get(0), 0);
  list.Add(42);
  EXPECT_EQ(list.Get(0), 42);
  EXPECT_EQ(list.Get(1), 0);
}

TEST(LongList, AVeryLongListHoldsAndFreesEveryValue) {
  LongList list;
  for (int32_t i = 0; i < 300000; ++i) list.Add(i);
  EXPECT_EQ(list.Get(299999), 299999);
}

TEST(LongList, AGrowthThatCannotBeHadIsRetriedSmaller) {
  LongList list;
  FailingAllocations allocations(30 * sizeof(int32_t));
  // Doubling to 32 values is refused; growing by one value at a time reaches 30.
  for (int32_t i = 0; i < 30; ++i) ASSERT_TRUE(list.Add(i)) << i;
  EXPECT_FALSE(list.Add(30)) << "31 values are past the limit";
  allocations.Allow(static_cast<size_t>(-1));
  for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(list.Get(i), i);
  EXPECT_EQ(list.Get(30), 0);
}

TEST(LongList, WhenNothingCanBeAllocatedTheValueIsRefusedAndLaterAddsWork) {
  LongList list;
  for (int32_t i = 0; i < 4; ++i) list.Add(i + 1);
  FailingAllocations allocations(0);
  EXPECT_FALSE(list.Add(99));
  EXPECT_EQ(list.Get(4), 0);  // no position answers with a value that was not stored
  allocations.Allow(static_cast<size_t>(-1));
  EXPECT_TRUE(list.Add(5));
  EXPECT_EQ(list.Get(4), 5);
  EXPECT_EQ(list.Get(3), 4);
}

}  // namespace
