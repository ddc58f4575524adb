/*
 * Reads a space line whose code may be shifted right: Parse measures the blanks before the code,
 * and the name accessors move their column by that same offset.
 */
#include "refdata/Item.h"
#include "refdata/TextUtils.h"

std::int32_t Space::Parse(std::string_view line, std::int32_t nameWidth) {
  const std::int32_t length = Item::Parse(line, nameWidth);
  const char* blanks = At(kCodeColumn);
  std::int32_t offset = 0;
  while (blanks[offset] == ' ') ++offset;
  // Two blanks before the code give 2, so the name is also taken two columns later.
  codeOffset_ = offset;
  SetCode(At(kCodeColumn + offset), kCodeSize);
  return length;
}

std::string_view Space::NameView() const { return View(kNameColumn + codeOffset_, NameWidth()); }

std::int32_t Space::Number() const { return ReadNumber(At(0)); }

const char* Space::FullName() const { return At(kNameColumn + codeOffset_); }
