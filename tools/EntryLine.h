#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// One entry of a region's database: a line the program wrote as
/// "%.7s %5d %5d %5d %5d %5d %5ld" and a line end.
struct EntryLine {
  /// The space code, without the blanks around it (it may hold blanks inside).
  std::string_view spaceCode;
  std::int32_t spaceNumber = 0;
  std::int32_t layerNumber = 0;
  std::int32_t boneNumber = 0;
  std::int32_t bonesCount = 0;
  std::int32_t taxonNumber = 0;
  std::int32_t bagNumber = 0;

  /// Reads a line (its line end removed). The six numbers are the last six fields separated by
  /// blanks or tabs, each a whole 32-bit decimal number with an optional '-'; everything before
  /// them is the space code, at most 7 characters. Nothing when the line is not an entry; then
  /// problem (when given) says why. spaceCode views into line.
  static std::optional<EntryLine> Parse(std::string_view line, std::string* problem);

  /// Characters a space code has at most.
  static constexpr std::size_t kCodeSize = 7;
};
