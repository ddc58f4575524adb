/*
 * Manages the storage behind a list of names: one byte buffer and, in ends_, the offset where each
 * name stops. A name starts where the one before it ends, so both must change together. Room is
 * obtained before bytes are written, so a failed allocation leaves the held names unchanged.
 */
#include "refdata/NameList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

constexpr std::size_t kLongestText = std::numeric_limits<std::uint32_t>::max();
// The number of names held must stay an int.
constexpr std::size_t kMostNames = static_cast<std::size_t>(std::numeric_limits<int>::max());

}  // namespace

bool NameList::Grow(std::size_t length) {
  // Subtracting from the limit cannot wrap, as size_ + length could. With size_ 90, capacity_ 100
  // and length 20, the new capacity is 200, not 110.
  if (length > kLongestText - size_ || ends_.size() == kMostNames) return false;
  // Both grow geometrically, so a long list is copied only a few times as it is filled.
  if (capacity_ - size_ < length && !Regrow(std::max(size_ + length, 2 * capacity_))) return false;
  try {
    // Reserving here keeps the later push_back in Add from allocating, and so from throwing after
    // the bytes are stored.
    if (ends_.size() == ends_.capacity()) ends_.reserve(ends_.empty() ? 16 : ends_.size() * 2);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// The old buffer is replaced only after the copy, so a failure keeps it; capacity must be at least
// size_.
bool NameList::Regrow(std::size_t capacity) {
  std::unique_ptr<char[]> text(new (std::nothrow) char[capacity]);
  if (!text) return false;
  if (size_ > 0) std::memcpy(text.get(), text_.get(), size_);
  text_ = std::move(text);
  capacity_ = capacity;
  return true;
}

void NameList::Reserve(std::int32_t count, std::int32_t width) {
  if (count < 1 || width < 1) return;
  const std::size_t names = static_cast<std::size_t>(std::min(count, kMostReserved));
  const std::size_t bytes = std::min(names * static_cast<std::size_t>(width), kMostReservedBytes);
  if (capacity_ - size_ < bytes) Regrow(size_ + bytes);
  try {
    ends_.reserve(ends_.size() + names);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

bool NameList::ReplaceLast(std::string_view name) {
  if (ends_.empty()) return false;
  const std::size_t begin = ends_.size() == 1 ? 0 : ends_[ends_.size() - 2];
  // The last name's own bytes count as room for the new one.
  if (name.size() > kLongestText - begin) return false;
  if (capacity_ - begin < name.size() && !Regrow(begin + name.size())) return false;
  Put(begin, name);
  ends_.back() = static_cast<std::uint32_t>(size_);
  return true;
}

std::string_view NameList::Get(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= ends_.size()) return {};
  const std::size_t at = static_cast<std::size_t>(index);
  // With ends_ holding 3 and 7, index 1 covers bytes 3 to 6.
  const std::size_t begin = at == 0 ? 0 : ends_[at - 1];
  return std::string_view(text_.get() + begin, ends_[at] - begin);
}

void NameList::Clear() {
  size_ = 0;
  ends_.clear();
}
