#include "refdata/TextUtils.h"

#include <cstring>
#include <limits>
#include <utility>

namespace {

// The blank and the five controls from tab to carriage return (9 to 13), as isspace has them in
// the C locale; two comparisons, since number columns are read for every record line.
bool IsSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t kTabStop = 8;

}  // namespace

std::int32_t ReadNumber(const char* text) {
  if (text == nullptr) return 0;
  while (IsSpace(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  // Nine digits never pass 32 bits: the numbers of the reference files, read for every record
  // line, need no check as they are read.
  std::int32_t small = 0;
  for (int digits = 0; digits < 9 && IsDigit(*text); ++digits, ++text) small = small * 10 + (*text - '0');
  if (!IsDigit(*text)) return negative ? -small : small;
  // Accumulate the magnitude in 64 bits and stop growing it once it is past every 32-bit value,
  // so arbitrarily long digit runs neither overflow nor wrap.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t magnitude = small;
  for (; IsDigit(*text); ++text) {
    if (magnitude <= limit) magnitude = magnitude * 10 + (*text - '0');
  }
  if (magnitude > limit) magnitude = limit;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

const char* SkipBlanks(const char* text) {
  if (text == nullptr) return nullptr;
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

void StripLineEnd(char* line) {
  if (line == nullptr) return;
  char* end = std::strchr(line, '\n');
  if (end != nullptr) *end = '\0';
}

void ExpandTabs(std::string& text) {
  if (text.find('\t') == std::string::npos) return;
  std::size_t size = 0;
  for (char c : text) size = c == '\t' ? (size / kTabStop + 1) * kTabStop : size + 1;
  std::string expanded;
  expanded.reserve(size);
  for (char c : text) {
    if (c != '\t') {
      expanded.push_back(c);
      continue;
    }
    expanded.append(kTabStop - expanded.size() % kTabStop, ' ');
  }
  text = std::move(expanded);
}

std::string NumberText(std::int32_t value) { return std::to_string(value); }
