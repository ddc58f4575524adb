/*
 * Stores a record's line with tabs expanded and hands out copies of its fields and a short code.
 * Parse comes first; a line that is empty, too long or cannot be allocated leaves an empty record
 * rather than an exception. Copy likewise turns a failed allocation into an empty string.
 */
#include "refdata/Item.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "refdata/TextUtils.h"

std::int32_t Item::Parse(const char* line, std::int32_t nameWidth) {
  // The call is virtual, so a Bag given a C string still gets its code and counter from
  // Bag::Parse.
  return Parse(line == nullptr ? std::string_view() : std::string_view(line), nameWidth);
}

std::int32_t Item::Parse(std::string_view line, std::int32_t nameWidth) {
  line_.clear();
  nameWidth_ = nameWidth;
  if (line.empty()) return 0;  // a null line's view has no data to look in
  const std::size_t size = line.size();
  if (size > kLongestLine) return 0;
  try {
    line_.assign(line.data(), size);
    // Most lines hold no tab; looking in the text just measured spares a pass over the copy.
    if (std::memchr(line.data(), '\t', size) != nullptr) ExpandTabs(line_);
  } catch (const std::bad_alloc&) {
    line_.clear();
    return 0;
  }
  // Expanding tabs can lengthen the text, so the limit is tested again on the result.
  if (line_.size() > kLongestLine) {
    line_.clear();
    return 0;
  }
  return Length();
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
  // A count of 10 is cut to 7, which leaves the eighth byte for the closing NUL.
  const std::int32_t limit = std::min(count, kCodeSize);
  std::int32_t size = 0;
  for (; size < limit && text[size] != '\0'; ++size) code_[size] = text[size];
  code_[size] = '\0';
}
