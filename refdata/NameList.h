#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// The names of a list's items, in the order they were added, held in one buffer with the end
/// of each name beside it: a list of 100,000 taxa costs a few allocations, not one per name.
class NameList {
 public:
  /// Appends a copy of name (its bytes as they are, NULs included); false, and nothing stored,
  /// when it cannot be stored.
  bool Add(std::string_view name) {
    // Inline: a fill adds every name of its file, nearly always into room held.
    if (!MakeRoom(name.size())) return false;
    Put(size_, name);
    ends_.push_back(static_cast<std::uint32_t>(size_));
    return true;
  }
  /// Makes room for one more name of length bytes, so that the next Add of a name that long
  /// cannot fail; false when the room cannot be had (the list is unchanged).
  bool MakeRoom(std::size_t length) { return HasRoom(length) || Grow(length); }
  /// Makes room ahead for count more names of at most width bytes each, as a file's count line
  /// announces them, so that a long list is not copied over and over as it fills. A count line
  /// may lie: no more than kMostReserved names and kMostReservedBytes bytes are held back, and
  /// room that cannot be had is no fault (the list then grows as the names come). Nothing is
  /// held back for a count or width below 1.
  void Reserve(std::int32_t count, std::int32_t width);
  /// Replaces the last name by a copy of name; false, and nothing changed, when the list is
  /// empty or the name cannot be stored.
  bool ReplaceLast(std::string_view name);
  /// Number of names held.
  int Count() const { return static_cast<int>(ends_.size()); }
  /// The name at position index (0 the first added); empty for an index out of range. A view
  /// into the buffer, valid until the next Add, MakeRoom, ReplaceLast or Clear.
  std::string_view Get(int index) const;
  /// Empties the list. The buffer stays for the names of the next fill, so a list refilled
  /// from a file of the same size allocates nothing.
  void Clear();

  /// The most names and name bytes Reserve holds back: far more than any lab's list.
  static constexpr std::int32_t kMostReserved = 1 << 18;
  static constexpr std::size_t kMostReservedBytes = std::size_t{16} << 20;

 private:
  /// Whether one more name of length bytes fits without growing (every fill asks this twice
  /// per name, so it stays inline).
  bool HasRoom(std::size_t length) const {
    return ends_.size() < ends_.capacity() && capacity_ - size_ >= length;
  }
  bool Grow(std::size_t length);
  bool Regrow(std::size_t capacity);
  /// Copies name to at, where there is room for it, and ends the text after it.
  void Put(std::size_t at, std::string_view name) {
    if (!name.empty()) std::memcpy(text_.get() + at, name.data(), name.size());
    size_ = at + name.size();
  }

  /// The names' bytes one after another: a plain buffer, so adding a name is one copy.
  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  /// Where each name ends in text_; 32 bits, since all the names of one list stay below 4 GiB.
  std::vector<std::uint32_t> ends_;
};
