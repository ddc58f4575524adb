#include "capture/EntryLine.h"

#include "platform/files/RawFile.h"

#include <cstdio>

std::string FormatEntryLine(const Entry& entry) {
  // 7 code characters and six numbers of at most 20 characters each, with their blanks.
  char line[7 + 6 * 21 + 3];
  const int n = std::snprintf(line, sizeof line, "%.7s %5d %5d %5d %5d %5d %5ld\r\n",
                              entry.spaceCode.c_str(), static_cast<int>(entry.spaceNo),
                              static_cast<int>(entry.layerNo), static_cast<int>(entry.boneNo),
                              static_cast<int>(entry.bonesCount), static_cast<int>(entry.fishNo),
                              entry.bagNumber);
  if (n < 0) {
    return std::string();
  }
  return std::string(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n)
                                                                 : sizeof line - 1);
}

bool AppendEntryLine(std::string_view path, std::string_view line) {
  RawFile file = RawFile::Open(path, RawFile::Mode::AppendExisting);
  if (!file.IsOpen()) {
    return false;
  }
  if (!file.WriteAll(line.data(), line.size())) {
    return false;
  }
  return file.Close();
}

namespace {

constexpr int kEntryNumbers = 6;
constexpr std::size_t kSpaceCodeSize = 7;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole number that ends at end (blanks before end skipped), as %d writes it; end moves to
// its first character. False when no such number ends there or it does not fit in 32 bits.
bool NumberBefore(std::string_view line, std::size_t& end, std::int32_t& value) {
  while (end > 0 && IsBlank(line[end - 1])) --end;
  std::size_t start = end;
  std::int64_t magnitude = 0;
  std::int64_t place = 1;
  while (start > 0 && IsDigit(line[start - 1])) {
    if (end - start >= 10) return false;  // more digits than 32 bits hold
    magnitude += (line[start - 1] - '0') * place;
    place *= 10;
    --start;
  }
  if (start == end) return false;
  if (start > 0 && line[start - 1] == '-') {
    magnitude = -magnitude;
    --start;
  }
  // A field stands after a blank; only the space code may start the line.
  if (start == 0 || !IsBlank(line[start - 1])) return false;
  if (magnitude > INT32_MAX || magnitude < INT32_MIN) return false;
  value = static_cast<std::int32_t>(magnitude);
  end = start;
  return true;
}

// The usual field, as "%5d" leaves it after its blank: at most five digits right-aligned in the
// five columns before end, a blank before them. Checked without a branch per character, since a
// million lines are read at every region load; end moves to the blank. False, nothing changed,
// for any other field (wider, negative), which NumberBefore then reads.
bool PaddedField(std::string_view line, std::size_t& end, std::int32_t& value) {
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

}  // namespace

std::optional<EntryBag> ReadEntryBag(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  std::size_t end = line.size();
  std::int32_t bagNumber = 0;
  for (int field = 0; field < kEntryNumbers; ++field) {
    std::int32_t value = 0;
    if (!PaddedField(line, end, value) && !NumberBefore(line, end, value)) return std::nullopt;
    if (field == 0) bagNumber = value;
  }
  std::string_view code = line.substr(0, end);
  while (!code.empty() && IsBlank(code.back())) code.remove_suffix(1);
  if (code.size() > kSpaceCodeSize) return std::nullopt;
  return EntryBag{code, bagNumber};
}
