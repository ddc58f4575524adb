/*
 * Builds comma-separated records on the end of the caller's string, in UTF-8 or in the bytes as
 * given. Fields pass through Separate, which puts a comma before each one but the first, and End
 * makes the next field a first one again, so one object can write record after record. Text and
 * CodedText settle the leading apostrophe before Field looks for characters that need quoting.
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

// OWASP's list for CSV files opened in a spreadsheet: what a formula may begin with. They are
// ASCII, so the lab's bytes begin with one exactly when their UTF-8 does.
bool KeptAsText(std::string_view text, TextCoding coding) {
  if (coding.formulas == TextCoding::Formulas::AsTheyAre || text.empty()) return false;
  const char first = text.front();
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
         first == '\r';
}

}  // namespace

void AppendCoded(std::string_view bytes, TextCoding coding, std::string& out) {
  if (coding.bytes == TextCoding::Bytes::Utf8) {
    AppendUtf8FromCp1252(bytes, out);
  } else {
    out.append(bytes);
  }
}

void CsvRecord::Text(std::string_view bytes, TextCoding coding) {
  coded_.clear();
  // The raw bytes are tested, and the apostrophe lands inside the quotes Field may add: under
  // AsText, =A,B becomes "'=A,B".
  if (KeptAsText(bytes, coding)) coded_.push_back('\'');
  AppendCoded(bytes, coding, coded_);
  Field(coded_);
}

void CsvRecord::CodedText(std::string_view text, TextCoding coding) {
  if (!KeptAsText(text, coding)) {
    Field(text);
    return;
  }
  coded_.assign(1, '\'').append(text);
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
    if (c == '"') out_.push_back('"');
    out_.push_back(c);
  }
  out_.push_back('"');
}

void CsvRecord::Number(std::int64_t value) {
  Separate();
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, result.ptr);
}

void CsvRecord::End() {
  out_.append("\r\n");
  first_ = true;
}
