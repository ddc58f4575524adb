#include "controls/LongList.h"

#include <cstddef>
#include <new>

bool LongList::Grow(int32_t value) {
  try {
    values_.push_back(value);
    return true;
  } catch (const std::bad_alloc&) {
  }
  // The doubled block could not be had: a block one value larger may still be.
  try {
    values_.reserve(values_.size() + 1);
    values_.push_back(value);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int32_t LongList::Get(int32_t index) const {
  if (index < 0) return -1;
  return static_cast<std::size_t>(index) < values_.size() ? values_[static_cast<std::size_t>(index)]
                                                          : 0;
}

void LongList::Clear() { values_.clear(); }
