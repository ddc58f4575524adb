#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CopyCheck.h"

/// What one run has added to its working database copy, as the run itself knows it: the
/// region's data the copy was made of (its print), the line end put after data that had none,
/// and each line saved or taken back since, as it now stands. The copy must hold exactly the
/// region's data followed by Tail(); whatever else another program left there is not this
/// run's. Knows no file: the workflow writes, then tells.
class RunEntries {
 public:
  /// A new run on a copy of data with this print: no line yet.
  void Start(const DataPrint& base);
  /// The print of the data the copy was made of.
  const DataPrint& Base() const { return base_; }

  /// The bytes that add lines (whole lines, line ends included) to the copy: the lines, after
  /// a CR LF when they are the first to follow data that does not end with a line feed (the
  /// first entry would otherwise be joined to the data's last line).
  std::string AppendText(std::string_view lines) const;
  /// AppendText(lines) reached the copy. Lines taken back from a recovery copy name it.
  void Added(std::string_view lines, std::string_view recoveredFrom = {});

  /// Where this run's first line begins in the copy.
  std::int64_t RunStart() const;
  /// The index of the line that begins at offset and is exactly line; nothing when none is.
  std::optional<std::size_t> Find(std::int64_t offset, std::string_view line) const;
  /// Line index now stands as line; empty: it was removed.
  void Replace(std::size_t index, std::string_view line);

  /// True when line (line end included) is one of this run's lines.
  bool Holds(std::string_view line) const;
  /// The run's lines, in their order.
  std::string Lines() const;
  /// The run's lines as they follow the data in the copy: the line end put after the data,
  /// then Lines().
  std::string Tail() const;
  /// The lines saved in this run, not taken back from a recovery copy, in their order.
  std::string SavedLines() const;
  /// True when the run holds a line saved in it (not only lines taken back).
  bool HasSavedLines() const;
  /// The run's lines.
  std::size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    std::string line;
    std::string recoveredFrom;  // empty: saved in this run
  };

  DataPrint base_;
  std::string separator_;  // the CR LF written after data without a line end, once written
  std::vector<Entry> entries_;
};
