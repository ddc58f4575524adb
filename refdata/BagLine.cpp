/*
 * Turns raw site lines into records without carriage returns, and returns a rewritten line only
 * once it reads back with the expected site and counter. Read fills one buffer and one Bag, so
 * each call overwrites the previous result.
 */
#include "refdata/BagLine.h"

#include <cstring>

#include "refdata/TextUtils.h"

const Bag& TextModeSite::Read(const char* line) {
  const std::size_t end = std::strcspn(line, "\n");
  const char* cr = static_cast<const char*>(std::memchr(line, '\r', end));
  if (cr == nullptr || cr == line + end - 1) {
    // The usual line: at most its own CR before the line feed.
    text_.assign(line, cr == nullptr ? end : end - 1);
  } else {
    text_.clear();
    for (std::size_t i = 0; i < end; ++i) {
      if (line[i] != '\r') text_ += line[i];
    }
  }
  site_.Parse(text_.c_str(), nameWidth_);
  return site_;
}

std::int32_t TextModeCount(const char* countLine) {
  std::string text;
  for (const char* c = countLine; *c != '\0'; ++c) {
    if (*c != '\r') text += *c;
  }
  return ReadNumber(text.c_str());
}

std::optional<std::string> ComposeBagLine(std::string_view asRead, std::int32_t nameWidth,
                                          std::int32_t siteNumber, std::string_view siteCode,
                                          std::int32_t bagNumber) {
  if (asRead.find('\0') != std::string_view::npos) return std::nullopt;
  std::string composed(asRead);
  TextModeSite reader(nameWidth);
  // A copy, because the second Read below refills the Bag that a reference would point to.
  Bag site = reader.Read(composed.c_str());
  site.SetBagNumber(bagNumber);
  site.WriteBagNumber(composed.data());
  const Bag& readBack = reader.Read(composed.c_str());
  // The write replaces the last run of digits in its span, which need not stand at the counter's
  // column, so the line is read again.
  if (!IsSite(readBack, siteNumber, siteCode) || readBack.BagNumber() != bagNumber)
    return std::nullopt;
  return composed;
}
