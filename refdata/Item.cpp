/*
 * Fills a record from one text line and hands out owned copies of its pieces. Parse empties the
 * record first, then copies the line and expands its tabs, so a failure leaves length 0. line_ is
 * set again after own_ changes, since the string may move its characters.
 */
#include "refdata/Item.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "refdata/TextUtils.h"

// own_ is declared before line_, so it is already built when line_ is pointed into it.
Item::Item(const Item& other)
    : own_(other.line_, static_cast<std::size_t>(other.length_)),
      line_(own_.c_str()),
      length_(other.length_),
      nameWidth_(other.nameWidth_) {}

Item& Item::operator=(const Item& other) {
  if (this == &other) return *this;
  own_.assign(other.line_, static_cast<std::size_t>(other.length_));
  line_ = own_.c_str();
  length_ = other.length_;
  nameWidth_ = other.nameWidth_;
  return *this;
}

std::int32_t Item::Parse(const char* line, std::int32_t nameWidth) {
  return Parse(line == nullptr ? std::string_view() : std::string_view(line), nameWidth);
}

std::int32_t Item::Parse(std::string_view line, std::int32_t nameWidth) {
  own_.clear();
  line_ = own_.c_str();
  length_ = 0;
  nameWidth_ = nameWidth;
  if (line.empty()) return 0;  // a null line's view has no data to look in
  const std::size_t size = line.size();
  if (size > kLongestLine) return 0;
  try {
    own_.assign(line.data(), size);
    // Most lines hold no tab; looking in the text just measured spares a pass over the copy.
    if (std::memchr(line.data(), '\t', size) != nullptr) ExpandTabs(own_);
  } catch (const std::bad_alloc&) {
    own_.clear();
    line_ = own_.c_str();
    return 0;
  }
  line_ = own_.c_str();
  // Expanded tabs can lengthen the text, so the limit is checked again before narrowing to 32
  // bits.
  if (own_.size() > kLongestLine) {
    own_.clear();
    line_ = own_.c_str();
    return 0;
  }
  length_ = static_cast<std::int32_t>(own_.size());
  return length_;
}

std::string Item::Extract(std::int64_t column, std::int64_t count) const {
  return Copy(View(column, count));
}

std::string Item::Name() const { return Copy(NameView()); }

std::string Item::Copy(std::string_view text) {
  try {
    return std::string(text);
  } catch (const std::bad_alloc&) {
    return std::string();
  }
}

void CharCodeItem::SetCode(const char* text) { SetCode(text, kCodeSize); }

void CharCodeItem::SetCode(const char* text, std::int32_t count) {
  code_[0] = '\0';
  if (text == nullptr || count <= 0) return;
  // With count 10 and ten characters, limit is 7: indexes 0 to 6 are filled and the NUL takes
  // index 7.
  const std::int32_t limit = std::min(count, kCodeSize);
  std::int32_t size = 0;
  for (; size < limit && text[size] != '\0'; ++size) code_[size] = text[size];
  code_[size] = '\0';
}
