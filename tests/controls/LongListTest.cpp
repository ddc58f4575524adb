#include "controls/LongList.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <vector>

// Array allocations of this test program go through here, so that a test can make the large
// ones fail and watch the list retry at half the capacity.
namespace {
size_t FailAbove = static_cast<size_t>(-1);
std::vector<size_t>* Requests = nullptr;
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (Requests) Requests->push_back(size);
  if (size > FailAbove) return nullptr;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) {
  if (void* p = operator new[](size, std::nothrow)) return p;
  throw std::bad_alloc();
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Limits array allocations for the lifetime of the object and records the requests.
class FailingArrays {
public:
  explicit FailingArrays(size_t failAboveBytes) {
    FailAbove = failAboveBytes;
    Requests = &Seen;
  }
  ~FailingArrays() {
    FailAbove = static_cast<size_t>(-1);
    Requests = nullptr;
  }
  void Allow(size_t failAboveBytes) { FailAbove = failAboveBytes; }
  std::vector<size_t> Seen;
};

TEST(LongList, GivesMinusOneForNegativeAndZeroPastTheEnd) {
  LongList list(100);
  EXPECT_EQ(list.Get(0), 0);
  EXPECT_EQ(list.Get(-1), -1);
  list.Add(-5);
  EXPECT_EQ(list.Get(0), -5);
  EXPECT_EQ(list.Get(1), 0);
  EXPECT_EQ(list.Get(-7), -1);
}

TEST(LongList, ValuesAcrossTheEdgeOfABlockKeepTheirPositions) {
  LongList list(100);
  for (int32_t i = 0; i < 150; ++i) ASSERT_TRUE(list.Add(1000 + i));
  EXPECT_EQ(list.Get(0), 1000);
  EXPECT_EQ(list.Get(99), 1099);
  EXPECT_EQ(list.Get(100), 1100);
  EXPECT_EQ(list.Get(101), 1101);
  EXPECT_EQ(list.Get(149), 1149);
  EXPECT_EQ(list.Get(150), 0);
}

TEST(LongList, ClearEmptiesAndTheNextValueIsFirst) {
  LongList list(100);
  for (int32_t i = 0; i < 250; ++i) list.Add(i + 1);
  list.Clear();
  EXPECT_EQ(list.Get(0), 0);
  list.Add(42);
  EXPECT_EQ(list.Get(0), 42);
  EXPECT_EQ(list.Get(1), 0);
}

TEST(LongList, BlockSizesBelowOneStillHoldEveryValue) {
  for (int32_t blockSize : {0, -3, 1}) {
    LongList list(blockSize);
    for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(list.Add(i * 10)) << blockSize;
    EXPECT_EQ(list.Get(4), 40) << blockSize;
    EXPECT_EQ(list.Get(5), 0) << blockSize;
  }
}

TEST(LongList, AVeryLongChainIsFreedWithoutDeepRecursion) {
  LongList list(1);
  for (int32_t i = 0; i < 300000; ++i) list.Add(i);
  EXPECT_EQ(list.Get(299999), 299999);
}  // destroyed here: a recursive free of 300,000 blocks would overflow the stack

TEST(LongList, AFailedAllocationIsRetriedAtHalfTheCapacity) {
  LongList list(100);
  FailingArrays arrays(30 * sizeof(int32_t));
  for (int32_t i = 0; i < 30; ++i) ASSERT_TRUE(list.Add(i));
  // 100 and 50 values failed; 25 succeeded; the second block takes the first block's 25.
  EXPECT_EQ(arrays.Seen, (std::vector<size_t>{400, 200, 100, 100}));
  for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(list.Get(i), i);
  EXPECT_EQ(list.Get(30), 0);
}

TEST(LongList, WhenNothingCanBeAllocatedTheValueIsRefusedAndLaterAddsWork) {
  LongList list(4);
  for (int32_t i = 0; i < 4; ++i) list.Add(i + 1);
  FailingArrays arrays(0);
  EXPECT_FALSE(list.Add(99));
  EXPECT_EQ(list.Get(4), 0);  // no position answers with a value that was not stored
  arrays.Allow(static_cast<size_t>(-1));
  EXPECT_TRUE(list.Add(5));
  EXPECT_EQ(list.Get(4), 5);
  EXPECT_EQ(list.Get(3), 4);
}

}  // namespace
