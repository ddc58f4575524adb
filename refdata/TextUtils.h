#pragma once

#include <cstdint>
#include <string>

// Small text helpers shared by the record classes, the readers of the reference files and the
// settings writer. Texts are bytes; no character-set conversion is made anywhere.

/// The decimal integer at the start of text: leading white space (blank, tab, LF, VT, FF, CR)
/// skipped, one optional sign, then digits up to the first non-digit; no digits (or a null
/// text) gives 0. A number beyond 32 bits saturates to INT32_MAX or INT32_MIN; the digits are
/// still consumed, so nothing after them is ever taken for part of the number.
std::int32_t ReadNumber(const char* text);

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
