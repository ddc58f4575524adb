#pragma once

#include <cstdint>
#include <memory>

/// An append-only list of 32-bit integers kept in a chain of blocks, so that adding a value
/// never moves the values already stored.
class LongList {
public:
  /// One block of values.
  struct LongNode {
    std::unique_ptr<int32_t[]> Values;  ///< allocated when the block takes its first value
    int32_t Count = 0;                  ///< values held, 0 to Capacity
    int32_t Capacity = 0;               ///< size of Values
    std::unique_ptr<LongNode> Next;     ///< the following block; none for the last
  };

  /// An empty list whose first block will hold blockSize values (at least 1).
  explicit LongList(int32_t blockSize);
  ~LongList();
  LongList(const LongList&) = delete;
  LongList& operator=(const LongList&) = delete;

  /// Appends a value. Where a block's values cannot be allocated, the block is tried again at
  /// half its capacity; false (and nothing stored) when not even one value can be allocated.
  bool Add(int32_t value);
  /// The value at position index (0 the first added); -1 for a negative index, 0 for an index
  /// at or beyond the number of values held.
  int32_t Get(int32_t index) const;
  /// Frees every block; the list is empty afterwards.
  void Clear();

private:
  int32_t BlockSize;
  std::unique_ptr<LongNode> Head;
  LongNode* Last = nullptr;
};
