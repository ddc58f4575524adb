// WriteBagNumber over arbitrary site lines, bag numbers and name widths.
//
// Invariants: the line keeps its length; within the first NameWidth + 20 characters the last
// digit E is where the new number ends; every byte after E is unchanged; the old number's
// digits that the new one does not cover become blanks, and nothing before them changes; a
// line without a digit there is not changed at all. Writing the same number again changes
// nothing, and a line laid out as BAG.DAT lays it out reads back the number written.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "refdata/TextUtils.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::int32_t BagNumberKnob(FuzzInput& input) {
  switch (input.Byte() % 4) {
    case 0:
      return input.Int32();
    case 1:
      return input.Byte();
    case 2:
      return Bag::kLastBagNumber - 10 + input.Byte() % 20;
    default:
      return -input.Byte();
  }
}

// A site record holding the bag number value, whatever the width in force afterwards.
Bag SiteWithBagNumber(std::int32_t value, std::int32_t width) {
  Bag site;
  site.Parse("", width);
  site.SetBagNumber(value);
  Require(site.BagNumber() == value, "the fixture site holds the bag number");
  return site;
}

std::string Rewritten(const Bag& site, const std::string& line) {
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  site.WriteBagNumber(buffer.data());
  Require(std::strlen(buffer.data()) == line.size(), "WriteBagNumber keeps the line's length");
  return std::string(buffer.data(), line.size());
}

// A line whose bag number field reads as exactly what was written: blanks from the number's
// column up to the number, no digit right after it, no tab to move the columns.
bool ReadsAsWritten(const std::string& line, std::int64_t width, std::int64_t begin,
                    std::int64_t end) {
  const std::int64_t column = width + 12;
  if (line.find('\t') != std::string::npos || column < 0 || column > begin) return false;
  if (end + 1 < static_cast<std::int64_t>(line.size()) && IsDigit(line[end + 1])) return false;
  return std::all_of(line.begin() + column, line.begin() + begin, [](char c) { return c == ' '; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::int32_t width = input.Width();
  const std::int32_t value = BagNumberKnob(input);
  const std::string line = CString(input.Rest());
  const Bag site = SiteWithBagNumber(value, width);
  const std::string after = Rewritten(site, line);

  const auto length = static_cast<std::int64_t>(line.size());
  const std::int64_t span = std::clamp<std::int64_t>(std::int64_t{width} + 20, 0, length);
  std::int64_t last = span - 1;
  while (last >= 0 && !IsDigit(line[last])) --last;
  if (last < 0) {
    Require(after == line, "a line without a digit in the rewrite zone is not changed");
    return 0;
  }
  const std::string text = NumberText(value);
  const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(text.size()), last + 1);
  const std::int64_t begin = last - n + 1;
  std::int64_t oldBegin = last;
  while (oldBegin > 0 && IsDigit(line[oldBegin - 1])) --oldBegin;

  Require(after.substr(last + 1) == line.substr(last + 1),
          "nothing after the old number's last digit changes");
  Require(after.substr(begin, n) == text.substr(0, n),
          "the new number ends where the old one ended");
  const std::int64_t untouched = std::min(begin, oldBegin);
  Require(after.substr(0, untouched) == line.substr(0, untouched),
          "nothing before the rewrite changes");
  for (std::int64_t i = untouched; i < begin; ++i) {
    Require(after[i] == ' ', "old digits the new number does not cover become blanks");
  }

  // Digits left in front of the new number would join it on a second rewrite.
  if (IsDigit(text[n - 1]) && (untouched == 0 || !IsDigit(after[untouched - 1]))) {
    Require(Rewritten(site, after) == after, "writing the same number again changes nothing");
  }
  if (n == static_cast<std::int64_t>(text.size()) && ReadsAsWritten(after, width, begin, last)) {
    Bag reread;
    reread.Parse(after.c_str(), width);
    Require(reread.BagNumber() == value, "a well laid out line reads back the number written");
  }
  return 0;
}
