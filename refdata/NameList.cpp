#include "refdata/NameList.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

constexpr std::size_t kLongestText = std::numeric_limits<std::uint32_t>::max();
// The number of names held must stay an int.
constexpr std::size_t kMostNames = static_cast<std::size_t>(std::numeric_limits<int>::max());

}  // namespace

bool NameList::Grow(std::size_t length) {
  if (length > kLongestText - text_.size() || ends_.size() == kMostNames) return false;
  try {
    // Both grow geometrically, so a long list is copied only a few times as it is filled.
    if (text_.capacity() - text_.size() < length) text_.reserve(text_.size() + length);
    if (ends_.size() == ends_.capacity()) ends_.reserve(ends_.empty() ? 16 : ends_.size() * 2);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

void NameList::Reserve(std::int32_t count, std::int32_t width) {
  if (count < 1 || width < 1) return;
  const std::size_t names = static_cast<std::size_t>(std::min(count, kMostReserved));
  const std::size_t bytes = std::min(names * static_cast<std::size_t>(width), kMostReservedBytes);
  try {
    text_.reserve(text_.size() + bytes);
    ends_.reserve(ends_.size() + names);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

bool NameList::Add(std::string_view name) {
  if (!MakeRoom(name.size())) return false;
  text_.append(name);
  ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  return true;
}

bool NameList::ReplaceLast(std::string_view name) {
  if (ends_.empty()) return false;
  const std::size_t begin = ends_.size() == 1 ? 0 : ends_[ends_.size() - 2];
  // The last name's own bytes count as room for the new one.
  if (name.size() > kLongestText - begin) return false;
  try {
    if (text_.capacity() - begin < name.size()) text_.reserve(begin + name.size());
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  text_.resize(begin);
  text_.append(name);
  ends_.back() = static_cast<std::uint32_t>(text_.size());
  return true;
}

std::string_view NameList::Get(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= ends_.size()) return {};
  const std::size_t at = static_cast<std::size_t>(index);
  const std::size_t begin = at == 0 ? 0 : ends_[at - 1];
  return std::string_view(text_).substr(begin, ends_[at] - begin);
}

void NameList::Clear() {
  text_.clear();
  ends_.clear();
}
