// Every record class's Parse and accessors with arbitrary lines and name widths (0, negative,
// huge, or any 32-bit value), and the text utilities they stand on.
//
// Invariants: those of RecordChecks for each class; a record that parses a second line holds
// exactly what a fresh record holds after parsing only that line; At and Extract at any column
// and count give the line's own characters and nothing beyond it; SetCode keeps at most the
// count and at most 7 characters; ReadNumber agrees with strtoll clamped to 32 bits, and
// NumberText reads back as its number.

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

#include "refdata/Item.h"
#include "refdata/NameWidth.h"
#include "refdata/TextUtils.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/RecordChecks.h"

namespace {

// Two records of a class: one reused for both lines, one fresh for the second; they must agree.
template <class Record, class Check>
void CheckClass(const std::string& first, const std::string& second, std::int32_t width,
                Check check) {
  Record reused;
  Require(reused.Parse(first.c_str(), width) == reused.Length(), "Parse returns the stored length");
  CheckStoredLine(reused, first);
  check(reused);

  reused.Parse(second.c_str(), width);
  Record fresh;
  fresh.Parse(second.c_str(), width);
  CheckStoredLine(reused, second);
  check(reused);
  Require(std::string(reused.Line()) == fresh.Line() && reused.Name() == fresh.Name(),
          "parsing a new line replaces everything read from the old one");
  if constexpr (std::is_base_of_v<CharCodeItem, Record>) {
    Require(std::string(reused.Code()) == fresh.Code(), "parsing a new line replaces the code");
  }
}

void CheckColumns(const Item& record, std::int64_t column, std::int64_t count) {
  const std::string line = record.Line();
  const auto length = static_cast<std::int64_t>(line.size());
  const std::string at = record.At(column);
  if (column < 0 || column > length) {
    Require(at.empty(), "At before the line or past its end is empty");
  } else {
    Require(at == line.substr(static_cast<std::size_t>(column)), "At is the rest of the line");
  }
  const std::string extract = record.Extract(column, count);
  if (count <= 0 || column < 0 || column >= length) {
    Require(extract.empty(), "Extract outside the line or of no characters is empty");
  } else {
    Require(extract == line.substr(static_cast<std::size_t>(column),
                                   static_cast<std::size_t>(std::min(count, length - column))),
            "Extract is at most count characters of the line from column");
  }
}

void CheckSetCode(const std::string& text, std::int32_t count) {
  Bag record;
  record.SetCode(text.c_str(), count);
  const std::string source = CString(text);
  const std::size_t keep = static_cast<std::size_t>(std::clamp(count, 0, CharCodeItem::kCodeSize));
  Require(record.Code() == source.substr(0, keep),
          "SetCode keeps the first count characters, at most 7");
  record.SetCode(text.c_str());
  Require(record.Code() == source.substr(0, CharCodeItem::kCodeSize),
          "SetCode keeps the first 7 characters");
}

void CheckNumbers(const std::string& text, std::int32_t value) {
  const std::string source = CString(text);
  Require(ReadNumber(source.c_str()) == ExpectedNumber(source.c_str()),
          "ReadNumber reads like strtoll clamped to 32 bits");
  const std::string written = NumberText(value);
  Require(ReadNumber(written.c_str()) == value, "NumberText reads back as its number");
  const std::size_t firstDigit = value < 0 ? 1 : 0;
  Require(written.find_first_not_of("0123456789", firstDigit) == std::string::npos &&
              (written[firstDigit] != '0' || written.size() == firstDigit + 1),
          "NumberText has no blanks or leading zeros");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::int32_t width = input.Width();
  const std::int64_t column = input.Int32();
  const std::int64_t count = input.Int32();
  const std::string rest(input.Rest());
  const std::size_t cut = std::min(rest.size(), rest.find('\n'));
  const std::string first = rest.substr(0, cut);
  const std::string second = cut < rest.size() ? rest.substr(cut + 1) : std::string();

  CheckClass<Fish>(first, second, width, CheckFish);
  CheckClass<Bone>(first, second, width, CheckBone);
  CheckClass<Family>(first, second, width, CheckFamily);
  CheckClass<CatchMethod>(first, second, width, CheckCatchMethod);
  CheckClass<Layer>(first, second, width, CheckLayer);
  CheckClass<Region>(first, second, width, CheckRegion);
  CheckRegionCode(first);
  CheckRegionCode(second);
  CheckClass<Space>(first, second, width, CheckSpace);
  CheckClass<Bag>(first, second, width, CheckBag);

  Bag record;
  record.Parse(second.c_str(), width);
  CheckColumns(record, column, count);
  CheckColumns(record, std::int64_t{width} + column, count);
  CheckSetCode(second, static_cast<std::int32_t>(count));
  CheckNumbers(second, static_cast<std::int32_t>(column));

  std::string tabbed = rest;
  ExpandTabs(tabbed);
  CheckTabsExpanded(rest, tabbed);
  return 0;
}
