#include "refdata/EntryLine.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

std::string FormatEntryLine(const EntryLine& entry) {
  std::string_view code = entry.spaceCode.substr(0, EntryLine::kCodeSize);
  code = code.substr(0, code.find('\0'));
  // The code, then six numbers of at most 11 characters each with their blank, and CR LF.
  char line[EntryLine::kCodeSize + EntryLine::kNumbers * 12 + 3];
  const int n = std::snprintf(line, sizeof line, "%.*s %5d %5d %5d %5d %5d %5d\r\n",
                              static_cast<int>(code.size()), code.data(), entry.spaceNumber,
                              entry.layerNumber, entry.boneNumber, entry.bonesCount,
                              entry.taxonNumber, entry.bagNumber);
  if (n < 0) return std::string();
  return std::string(line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
}

namespace {

// A 32-bit number has at most 10 digits.
constexpr int kMostDigits = 10;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool Fail(std::string* problem, std::string text) {
  if (problem != nullptr) *problem = std::move(text);
  return false;
}

// The usual field, as "%5d" leaves it after its blank: at most five digits right-aligned in the
// five columns before end, a blank before them. Checked without a branch per character, since a
// million lines are read at every region load (the digit counts vary from line to line, so
// branches would be mispredicted); end moves to the blank. False, nothing changed, for any other
// field (wider, negative), which ReadFieldBackwards then reads.
bool ReadPaddedField(std::string_view line, std::size_t& end, std::int32_t& value) {
  constexpr std::size_t kColumns = 5;
  if (end < kColumns + 1 || line[end - kColumns - 1] != ' ' || !IsDigit(line[end - 1])) return false;
  std::int32_t number = 0;
  bool seenDigit = false;
  bool valid = true;
  for (std::size_t i = end - kColumns; i < end; ++i) {
    const char c = line[i];
    const bool digit = IsDigit(c);
    valid &= digit || (c == ' ' && !seenDigit);
    seenDigit |= digit;
    number = digit ? number * 10 + (c - '0') : number;
  }
  if (!valid) return false;
  value = number;
  end -= kColumns + 1;
  return true;
}

// Reads the field that ends just before end (blanks before end skipped) as a whole decimal
// number as printf's %d writes it, an optional '-' and digits, in one pass backwards; end moves
// to the field's start and past one blank before it (the blank the program writes between
// fields), so that ReadPaddedField can read the field before it.
bool ReadFieldBackwards(std::string_view line, std::size_t& end, std::int32_t& value, std::string* problem) {
  while (end > 0 && IsBlank(line[end - 1])) --end;
  if (end == 0) return Fail(problem, "fewer than six numbers at the end of the line");
  std::size_t start = end;
  std::int64_t magnitude = 0;
  std::int64_t place = 1;
  int digits = 0;
  for (; start > 0 && IsDigit(line[start - 1]); --start, ++digits) {
    if (digits < kMostDigits) {
      magnitude += (line[start - 1] - '0') * place;
      place *= 10;
    }
  }
  const bool negative = start > 0 && line[start - 1] == '-';
  if (negative) --start;
  if (digits == 0 || (start > 0 && !IsBlank(line[start - 1]))) {
    while (start > 0 && !IsBlank(line[start - 1])) --start;
    return Fail(problem, "the last six fields should be whole numbers, but \"" +
                             std::string(line.substr(start, end - start)) + "\" is not one");
  }
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (digits > kMostDigits || signedValue < std::numeric_limits<std::int32_t>::min() ||
      signedValue > std::numeric_limits<std::int32_t>::max()) {
    return Fail(problem, "\"" + std::string(line.substr(start, end - start)) + "\" does not fit in 32 bits");
  }
  value = static_cast<std::int32_t>(signedValue);
  end = start > 0 && line[start - 1] == ' ' ? start - 1 : start;
  return true;
}

}  // namespace

std::optional<EntryLine> ParseEntryLine(std::string_view line, std::string* problem) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::int32_t numbers[EntryLine::kNumbers];
  std::size_t end = line.size();
  for (int i = EntryLine::kNumbers - 1; i >= 0; --i) {
    if (ReadPaddedField(line, end, numbers[i]) || ReadFieldBackwards(line, end, numbers[i], problem)) continue;
    if (TrimBlanks(line).empty()) Fail(problem, "the line is empty");
    return std::nullopt;
  }
  // The program writes a blank after the code even when the code is empty.
  if (end == 0 && !IsBlank(line.front())) {
    Fail(problem, "no blank between the space code and the first number");
    return std::nullopt;
  }
  const std::string_view code = TrimBlanks(line.substr(0, end));
  if (code.size() > EntryLine::kCodeSize) {
    Fail(problem, "the space code \"" + std::string(code) + "\" is longer than 7 characters");
    return std::nullopt;
  }
  EntryLine entry;
  entry.spaceCode = code;
  entry.spaceNumber = numbers[0];
  entry.layerNumber = numbers[1];
  entry.boneNumber = numbers[2];
  entry.bonesCount = numbers[3];
  entry.taxonNumber = numbers[4];
  entry.bagNumber = numbers[5];
  return entry;
}
