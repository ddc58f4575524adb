#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Where each line of a working database copy begins, so that a window can show any part of a
/// million entries holding only their offsets. Lines are counted up to the first Ctrl-Z, as the
/// program reads the file; the last line may lack its line end.
class EntryIndex {
 public:
  /// Reads the file at path once. Lines that begin at or after runStart (where the region's
  /// own database ended when the copy was made) are this run's. Nothing when the file cannot
  /// be opened or read through.
  static std::optional<EntryIndex> Build(std::string_view path, std::int64_t runStart);

  /// Number of lines.
  std::size_t Count() const { return starts_.size() - 1; }
  /// Index of the first of this run's lines; Count() when there is none.
  std::size_t FirstOfRun() const { return firstOfRun_; }
  /// Where this run's lines begin, as Build was given it.
  std::int64_t RunStart() const { return runStart_; }
  /// Number of this run's lines.
  std::size_t RunCount() const { return Count() - firstOfRun_; }
  /// Where line index begins.
  std::int64_t Start(std::size_t index) const { return starts_[index]; }
  /// The bytes of line index, its line end included.
  std::int64_t Length(std::size_t index) const { return starts_[index + 1] - starts_[index]; }

  /// The bytes of the lines first to first + count - 1 (fewer at the end), line ends included,
  /// read again from the file at path; nothing when it cannot be read.
  std::optional<std::vector<std::string>> ReadLines(std::string_view path, std::size_t first,
                                                    std::size_t count) const;

 private:
  std::vector<std::int64_t> starts_{0};  // each line's start, then the end of the data
  std::size_t firstOfRun_ = 0;
  std::int64_t runStart_ = 0;
};

/// The bytes of the file at path before its first Ctrl-Z: where a copy of it ends, and so
/// where the entries added to the copy begin. 0 for a missing file (its copy starts empty);
/// nothing when it cannot be read.
std::optional<std::int64_t> DataLength(std::string_view path);
