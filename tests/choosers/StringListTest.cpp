/*
 * Checks StringList's order, its answers outside the range and its ownership of the texts.
 */
#include <gtest/gtest.h>

#include "choosers/StringList.h"

namespace {

TEST(StringList, GivesTheTextsInOrderAndEmptyPastTheEnd) {
  StringList list;
  EXPECT_EQ(list.Get(0), "");
  list.Add("first").Add("").Add("third");
  EXPECT_EQ(list.Get(0), "first");
  EXPECT_EQ(list.Get(1), "");
  EXPECT_EQ(list.Get(2), "third");
  EXPECT_EQ(list.Get(3), "");
  EXPECT_EQ(list.Get(-4), "first");  // a negative index counts as 0
}

TEST(StringList, KeepsItsOwnCopies) {
  StringList list;
  std::string text = "Pacific";
  list.Add(text);
  text[0] = 'X';
  EXPECT_EQ(list.Get(0), "Pacific");
}

TEST(StringList, AVeryLongListIsFreedWithoutDeepRecursion) {
  StringList list;
  // The test lies in the destructor: one nested call per element would put 300000 frames on the
  // stack.
  for (int i = 0; i < 300000; ++i) list.Add("x");
  EXPECT_EQ(list.Get(299999), "x");
}

}  // namespace
