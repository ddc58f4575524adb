/*
 * Reads a site line into its code and bag counter, and writes the counter back into a raw line.
 * Parse must run first, since the name width it stores places the columns after the name.
 * NextBagNumber changes only the field; WriteBagNumber puts it into the caller's buffer.
 */
#include <algorithm>
#include <cstring>

#include "refdata/Item.h"
#include "refdata/TextUtils.h"

std::int32_t Bag::Parse(std::string_view line, std::int32_t nameWidth) {
  const std::int32_t length = Item::Parse(line, nameWidth);
  SetCode(At(kCodeColumn), kSiteCodeSize);
  bagNumber_ = ReadNumber(At(std::int64_t{NameWidth()} + kBagNumberPastName));
  return length;
}

std::string_view Bag::NameView() const { return View(kNameColumn, NameWidth()); }

std::int32_t Bag::Number() const { return ReadNumber(At(0)); }

std::int32_t Bag::NextBagNumber() {
  if (bagNumber_ >= kLastBagNumber) return kLastBagNumber;
  return ++bagNumber_;
}

void Bag::WriteBagNumber(char* line) const {
  if (line == nullptr) return;
  const std::int64_t span = std::int64_t{NameWidth()} + kRewriteSpanPastName;
  std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(std::strlen(line)), span);
  while (end > 0 && !IsDecimalDigit(line[end - 1])) --end;
  if (end <= 0) return;
  const std::int64_t last = end - 1;  // the old number's last digit
  // Blanking the old digits first matters when the new number is shorter: 7 written over 1000
  // would otherwise leave 1007.
  for (std::int64_t i = last; i >= 0 && IsDecimalDigit(line[i]); --i) line[i] = ' ';
  const std::string text = NumberText(bagNumber_);
  const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(text.size()), end);
  std::memcpy(line + end - n, text.data(), static_cast<std::size_t>(n));
}
