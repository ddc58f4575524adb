#pragma once

#include <cstdint>
#include <vector>

/// An append-only list of 32-bit integers: the tags of a box's items, by position.
class LongList {
 public:
  /// Appends a value. Where the list cannot grow its usual step, it grows by the one value;
  /// false (and nothing stored) when not even that can be allocated.
  bool Add(int32_t value) {
    // Room already held (a refill, or between doublings) is the usual case and stays inline.
    if (values_.size() == values_.capacity()) return Grow(value);
    values_.push_back(value);
    return true;
  }
  /// The value at position index (0 the first added); -1 for a negative index, 0 for an index
  /// at or beyond the number of values held.
  int32_t Get(int32_t index) const;
  /// Empties the list. Its storage stays for the values of the next fill, so a box refilled
  /// from a file of the same size allocates nothing.
  void Clear();

 private:
  bool Grow(int32_t value);

  std::vector<int32_t> values_;
};
