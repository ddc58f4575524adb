/*
 * Reads one database line from its right end, since the space code at the left may hold blanks
 * while the six numbers cannot. Parse peels the numbers off, last to first, through ReadField and
 * takes what remains as the code. A failure passes its text to Fail and ends the reading with no
 * entry.
 */
#include "tools/EntryLine.h"

#include <charconv>

namespace {

constexpr int kNumbers = 6;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool Fail(std::string* problem, std::string text) {
  if (problem != nullptr) *problem = std::move(text);
  return false;
}

// A whole decimal number as printf's %d writes it: an optional '-' and digits.
bool ReadField(std::string_view token, std::int32_t& value, std::string* problem) {
  const bool negative = !token.empty() && token.front() == '-';
  const std::string_view digits = negative ? token.substr(1) : token;
  bool allDigits = !digits.empty();
  for (const char c : digits) allDigits = allDigits && c >= '0' && c <= '9';
  if (!allDigits) {
    return Fail(problem, "the last six fields should be whole numbers, but \"" + std::string(token) + "\" is not one");
  }
  // from_chars stops at the first odd character without an error, so the digit check above is what
  // refuses 12x. What can still fail here is the range: -2147483648 fits, 2147483648 does not.
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  if (result.ec != std::errc()) return Fail(problem, "\"" + std::string(token) + "\" does not fit in 32 bits");
  return true;
}

}  // namespace

std::optional<EntryLine> EntryLine::Parse(std::string_view line, std::string* problem) {
  if (TrimBlanks(line).empty()) {
    Fail(problem, "the line is empty");
    return std::nullopt;
  }
  std::int32_t numbers[kNumbers];
  std::size_t end = line.size();
  // With "AB 1 10 2 5 3 7 44" the loop puts 44 into numbers[5], then 7, 3, 5, 2, and at last 10
  // into numbers[0]; end then stands after "AB 1".
  for (int i = kNumbers - 1; i >= 0; --i) {
    while (end > 0 && IsBlank(line[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && !IsBlank(line[start - 1])) --start;
    if (start == end) {
      Fail(problem, "fewer than six numbers at the end of the line");
      return std::nullopt;
    }
    if (!ReadField(line.substr(start, end - start), numbers[i], problem)) return std::nullopt;
    end = start;
  }
  // Empty when the line holds just six numbers, which is accepted.
  const std::string_view code = TrimBlanks(line.substr(0, end));
  if (code.size() > kCodeSize) {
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
