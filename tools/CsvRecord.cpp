/*
 * Appends fields straight to the caller's string. The comma goes in front of a field, unless it is
 * the record's first, so End has no trailing comma to take away.
 */
#include "tools/CsvRecord.h"

#include <charconv>

#include "refdata/Cp1252.h"

namespace {

bool NeedsQuotes(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

void AppendCoded(std::string_view bytes, TextCoding coding, std::string& out) {
  if (coding == TextCoding::Utf8) {
    AppendUtf8FromCp1252(bytes, out);
  } else {
    out.append(bytes);
  }
}

void CsvRecord::Text(std::string_view bytes, TextCoding coding) {
  coded_.clear();
  AppendCoded(bytes, coding, coded_);
  Field(coded_);
}

void CsvRecord::Separate() {
  if (!first_) out_.push_back(',');
  first_ = false;
}

void CsvRecord::Field(std::string_view text) {
  Separate();
  if (!NeedsQuotes(text)) {
    out_.append(text);
    return;
  }
  out_.push_back('"');
  for (const char c : text) {
    // A quote inside the field is written twice: a"b becomes "a""b".
    if (c == '"') out_.push_back('"');
    out_.push_back(c);
  }
  out_.push_back('"');
}

void CsvRecord::Number(std::int64_t value) {
  Separate();
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room and its error code needs no test.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, result.ptr);
}

void CsvRecord::End() {
  out_.append("\r\n");
  first_ = true;
}
