#include "controls/LongList.h"

#include <new>

LongList::LongList(int32_t blockSize) : BlockSize(blockSize < 1 ? 1 : blockSize) {}

LongList::~LongList() { Clear(); }

bool LongList::Add(int32_t value) {
  if (!Head) {
    Head = std::make_unique<LongNode>();
    Head->Capacity = BlockSize;
    Last = Head.get();
  }
  // Every block before the last is full, so the block to store into is the last, or a new one.
  LongNode* block = Last ? Last : Head.get();
  while (block->Next) block = block->Next.get();
  if (block->Values && block->Count >= block->Capacity) {
    block->Next = std::make_unique<LongNode>();
    block->Next->Capacity = Head->Capacity;
    block = block->Next.get();
  }
  const int32_t wanted = block->Capacity;
  while (!block->Values && block->Capacity > 0) {
    block->Values.reset(new (std::nothrow) int32_t[static_cast<size_t>(block->Capacity)]);
    if (!block->Values) block->Capacity /= 2;
  }
  if (!block->Values) {
    block->Capacity = wanted;  // an empty block: the next Add tries it again
    return false;
  }
  block->Values[block->Count++] = value;
  Last = block;
  return true;
}

int32_t LongList::Get(int32_t index) const {
  if (index < 0) return -1;
  const LongNode* block = Head.get();
  while (block && index >= block->Count) {
    index -= block->Count;
    block = block->Next.get();
  }
  return block ? block->Values[index] : 0;
}

void LongList::Clear() {
  // Unlinked one block at a time: a long chain must not recurse through the destructors.
  while (Head) Head = std::move(Head->Next);
  Last = nullptr;
}
