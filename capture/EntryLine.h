#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The fields of one line of the database file, named so that they cannot be swapped.
struct Entry {
  std::string spaceCode;  // only the first 7 characters are written
  std::int32_t spaceNo = 0;
  std::int32_t layerNo = 0;
  std::int32_t boneNo = 0;
  std::int32_t bonesCount = 0;
  std::int32_t fishNo = 0;
  long bagNumber = 0;
};

/// The entry line: the space code (at most 7 characters, up to a NUL, not padded), the six
/// numbers each after one blank right-aligned in 5 columns (wider when they need it), CR LF.
std::string FormatEntryLine(const Entry& entry);

/// Appends line to the file at path and closes it; false when the open, the write or the
/// close failed, so a line that may not have reached the file is never reported as saved. A
/// missing file is never created (false): a working copy that vanished would otherwise come
/// back holding only the new lines, and replace the region's data at the end of the run.
bool AppendEntryLine(std::string_view path, std::string_view line);

/// The two fields of an entry line that tell which bag of which site it records.
struct EntryBag {
  std::string_view spaceCode;  // the code as written, trailing blanks removed (a view into the line)
  std::int32_t bagNumber = 0;
};

/// Reads line (its line end optional) as an entry line: six whole 32-bit numbers at its end,
/// each after at least one blank or tab, an optional '-' before the digits; before them the
/// space code, at most 7 characters. Nothing when the line is not such a line (a line cut
/// short by a crash, a stray text), so that it can never count as a bag.
std::optional<EntryBag> ReadEntryBag(std::string_view line);
