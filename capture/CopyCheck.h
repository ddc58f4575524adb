#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The outcome of a check: a read failure is told apart, since it says nothing of the copy.
enum class CopyMatch { Matches, Differs, Unreadable };

/// The checks made before a working copy replaces a region's real file: a copy that vanished,
/// was replaced, or was made from other data than the real file now holds would otherwise
/// take the place of the region's data.

/// Matches when the database copy at work begins with every byte the file at current holds
/// before its end of data (the first Ctrl-Z, or its end), i.e. it is the old data with lines
/// appended. Unreadable when either cannot be opened or read.
CopyMatch DatabaseCopyExtends(std::string_view work, std::string_view current);

/// Matches when the bag copy at work has the lines of the file at current (to its end of
/// data) in the same order, where a site line may differ only in its bag number, and only to a
/// higher one (the site lines read with the region's nameWidth). Unreadable when either cannot
/// be opened or read.
CopyMatch BagCopyOnlyAdvances(std::string_view work, std::string_view current,
                              std::int32_t nameWidth);

/// What a working database copy held when it was made: the region's data, told by its length,
/// a digest of its bytes and whether its last byte is a line feed. A copy is later held to
/// these bytes, not to whatever the region's file holds by then.
struct DataPrint {
  std::int64_t length = 0;
  std::uint64_t digest = 0;
  bool endsWithLineFeed = true;  // also when empty: nothing to end
  bool operator==(const DataPrint& other) const {
    return length == other.length && digest == other.digest &&
           endsWithLineFeed == other.endsWithLineFeed;
  }
};

/// The print of every byte of the file at path; nothing when it cannot be opened or read.
std::optional<DataPrint> PrintOfFile(std::string_view path);

/// Matches when the database copy at work holds exactly the bytes base was taken of, followed
/// by exactly tail, and nothing more. Differs when it holds anything else or is gone;
/// Unreadable when it cannot be read.
CopyMatch DatabaseCopyHolds(std::string_view work, const DataPrint& base, std::string_view tail);
