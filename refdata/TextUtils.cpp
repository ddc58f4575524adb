/*
 * Implements the out-of-line part of number reading, the trimming and tab expansion of record
 * text, and the packing of space codes into integers. The trimmers and SkipBlanks return positions
 * inside the caller's text, so that text must outlive the result; StripLineEnd and ExpandTabs
 * change their argument instead.
 */
#include "refdata/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr std::size_t kTabStop = 8;

}  // namespace

std::int32_t text_utils_detail::ReadLongNumber(const char* text, std::int32_t small,
                                               bool negative) {
  // Accumulate the magnitude in 64 bits and stop growing it once it is past every 32-bit value,
  // so arbitrarily long digit runs neither overflow nor wrap.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t magnitude = small;
  for (; IsDecimalDigit(*text); ++text) {
    // The test precedes the multiplication, so magnitude passes the limit by one digit at most and
    // stays far inside 64 bits.
    if (magnitude <= limit) magnitude = magnitude * 10 + (*text - '0');
  }
  // The limit for negatives is one larger: 2147483648 becomes 2147483647 without a sign, but stays
  // whole after a '-'.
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
  // A first pass finds the final length for a single reservation: "a", tab, "b" counts 1, 8, 9.
  for (char c : text) size = c == '\t' ? (size / kTabStop + 1) * kTabStop : size + 1;
  std::string expanded;
  expanded.reserve(size);
  for (char c : text) {
    if (c != '\t') {
      expanded.push_back(c);
      continue;
    }
    // After 3 characters a tab adds 5 blanks; at column 8 it adds a full 8.
    expanded.append(kTabStop - expanded.size() % kTabStop, ' ');
  }
  text = std::move(expanded);
}

std::string NumberText(std::int32_t value) { return std::to_string(value); }

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimTrailingBlanks(text);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::uint64_t PackSpaceCode(std::string_view code) {
  const std::size_t size = std::min(code.size(), kSpaceCodeWidth);
  std::uint64_t packed = static_cast<std::uint64_t>(size) << (8 * kSpaceCodeWidth);
  for (std::size_t i = 0; i < size; ++i) {
    // The cast to unsigned char keeps a byte above 127 from being sign-extended over its
    // neighbours. "AB" packs to 0x0200000000004241: length 2 on top, the first character lowest.
    packed |= std::uint64_t{static_cast<unsigned char>(code[i])} << (8 * i);
  }
  return packed;
}
