#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small text helpers shared by the record classes, the readers of the reference files and the
// settings writer. Texts are bytes; no character-set conversion is made anywhere.

/// The decimal integer at the start of text: leading white space (IsNumberSpace) skipped, one
/// optional sign, then digits up to the first non-digit; no digits (or a null text) gives 0. A
/// number beyond 32 bits saturates to INT32_MAX or INT32_MIN; the digits are still consumed, so
/// nothing after them is ever taken for part of the number.
inline std::int32_t ReadNumber(const char* text);

/// text from its first character that is neither a blank nor a tab (the terminating NUL for an
/// all-blank text). Nothing is copied; a null text gives null.
const char* SkipBlanks(const char* text);

/// Cuts line in place at its first line feed, if any. A null line is left alone.
void StripLineEnd(char* line);

/// Replaces every tab by blanks up to the next multiple of 8 columns, counting columns from 0
/// over the characters already produced; a tab always gives at least one blank. A text without
/// tabs is left exactly as it was.
void ExpandTabs(std::string& text);

/// value in decimal: a leading '-' when negative, no blanks, no leading zeros.
std::string NumberText(std::int32_t value);

/// Whether c is one of the ten decimal digits '0' to '9' (whatever the locale).
inline bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

/// Whether c is white space as ReadNumber skips it before a number: the blank and the five
/// controls from tab to carriage return (9 to 13), as isspace has them in the C locale.
inline bool IsNumberSpace(char c) {
  // Two comparisons: number columns are read for every record line.
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

/// text without the blanks and tabs before and after it (a record's column pads a name or a
/// code with them); nothing is copied.
std::string_view TrimBlanks(std::string_view text);

/// text without the blanks and tabs after it (TrimBlanks' end alone: a site's code keeps the
/// blanks before it); nothing is copied.
std::string_view TrimTrailingBlanks(std::string_view text);

/// The most characters of a space code (EQUIV.DAT's code column, an entry's first field).
inline constexpr std::size_t kSpaceCodeWidth = 7;

/// A code of at most kSpaceCodeWidth bytes as one number, its length in the top byte and its
/// bytes in order below, so equal codes give equal numbers and different ones different
/// numbers; a longer code gives the number of its first kSpaceCodeWidth bytes.
std::uint64_t PackSpaceCode(std::string_view code);

namespace text_utils_detail {

/// ReadNumber's rest for a number of ten digits or more, which may pass 32 bits: its digits
/// from text on, the nine before them giving small, negative when the sign was '-'.
std::int32_t ReadLongNumber(const char* text, std::int32_t small, bool negative);

}  // namespace text_utils_detail

// Inline: every record line has its number read, and the usual number is a few digits.
inline std::int32_t ReadNumber(const char* text) {
  if (text == nullptr) return 0;
  while (IsNumberSpace(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  // Nine digits never pass 32 bits, so they need no check as they are read.
  std::int32_t small = 0;
  for (int digits = 0; digits < 9 && IsDecimalDigit(*text); ++digits, ++text) {
    small = small * 10 + (*text - '0');
  }
  if (!IsDecimalDigit(*text)) return negative ? -small : small;
  return text_utils_detail::ReadLongNumber(text, small, negative);
}
