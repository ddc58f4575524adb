#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Encoded pieces of output text by key, each made once and then looked up: for output that
/// repeats a few pieces many times. Up to kKept pieces (and kArenaSize bytes of them) are kept;
/// past that a piece is made afresh each time, so memory never grows with the input. Key needs
/// ==, a Mixed() that spreads its bits into 64, and a Direct() that gives a small number
/// (below kDirectSlots) that only this key has, or -1: such a key is found by that number as an
/// index, without hashing (the bone and taxon numbers, looked up for every entry, are small).
template <class Key>
class FragmentMemo {
 public:
  /// A piece of text and whether it was made from complete data.
  struct Fragment {
    std::string_view text;
    bool complete = true;
  };

  FragmentMemo() : slots_(kFirstSlots, kEmpty) {}

  /// The piece for key; make(std::string& out) appends its text to out and returns whether it
  /// is complete. The view is valid until the next Get.
  template <class Make>
  Fragment Get(const Key& key, Make&& make) {
    if (last_ != kEmpty && key == entries_[last_].key) return View(entries_[last_]);
    std::uint32_t& slot = SlotFor(key);
    if (slot != kEmpty) return View(entries_[last_ = slot]);
    if (entries_.size() >= kKept || arena_.size() >= kArenaSize) {
      last_ = kEmpty;
      scratch_.clear();
      const bool complete = make(scratch_);
      return Fragment{scratch_, complete};
    }
    Entry entry{key, static_cast<std::uint32_t>(arena_.size()), 0, true};
    entry.complete = make(arena_);
    entry.size = static_cast<std::uint32_t>(arena_.size() - entry.offset);
    last_ = static_cast<std::uint32_t>(entries_.size());
    slot = last_;
    entries_.push_back(entry);
    if (IsDirect(key)) return View(entries_[last_]);
    ++hashed_;
    if (2 * hashed_ > slots_.size()) Grow();
    return View(entries_[last_]);
  }

  static constexpr std::size_t kKept = 1 << 16;
  static constexpr std::size_t kArenaSize = 16 << 20;
  static constexpr std::int64_t kDirectSlots = 1 << 16;

 private:
  struct Entry {
    Key key;
    std::uint32_t offset;
    std::uint32_t size;
    bool complete;
  };

  static constexpr std::size_t kFirstSlots = 256;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

  static bool IsDirect(const Key& key) { return key.Direct() >= 0 && key.Direct() < kDirectSlots; }

  // The slot that holds key's entry, or the empty slot where it belongs.
  std::uint32_t& SlotFor(const Key& key) {
    if (IsDirect(key)) {
      const auto at = static_cast<std::size_t>(key.Direct());
      if (at >= direct_.size()) direct_.resize(at + 1, kEmpty);
      return direct_[at];
    }
    std::size_t slot = SlotOf(key);
    while (slots_[slot] != kEmpty && !(entries_[slots_[slot]].key == key))
      slot = (slot + 1) & (slots_.size() - 1);
    return slots_[slot];
  }

  std::size_t SlotOf(const Key& key) const {
    return static_cast<std::size_t>((key.Mixed() * 0x9E3779B97F4A7C15ull) >> 32) &
           (slots_.size() - 1);
  }

  Fragment View(const Entry& entry) const {
    return Fragment{std::string_view(arena_).substr(entry.offset, entry.size), entry.complete};
  }

  // Doubles the table (it is never more than half full, so probes stay short).
  void Grow() {
    slots_.assign(2 * slots_.size(), kEmpty);
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
      if (IsDirect(entries_[i].key)) continue;
      std::size_t slot = SlotOf(entries_[i].key);
      while (slots_[slot] != kEmpty) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = i;
    }
  }

  std::vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> direct_;  // by Direct(), for the keys that have one
  std::size_t hashed_ = 0;             // entries found through slots_
  std::vector<Entry> entries_;
  std::string arena_;
  std::string scratch_;
  std::uint32_t last_ = kEmpty;
};
