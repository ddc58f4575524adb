/*
 * Checks one record line for places where its column layout and what the program reads from it
 * part ways, and reports each as a fault at that line. SpanAt finds where a number really stands,
 * and NumberField and NameColumn compare that span with the column where the next field begins.
 * Columns count from 0.
 */
#include "tools/RecordChecks.h"

#include <algorithm>
#include <string_view>

#include "refdata/TextUtils.h"
#include "tools/MessageText.h"

// From column 0 of "  -12 X" the span is 2 to 5, end being one past the last digit. A sign with no
// digit after it gives no span.
NumberSpan SpanAt(const Item& record, std::int64_t column) {
  const char* line = record.Line();
  const std::int64_t length = record.Length();
  if (column < 0 || column >= length) return {};
  std::int64_t p = column;
  while (p < length && IsNumberSpace(line[p])) ++p;
  const std::int64_t first = p;
  if (p < length && (line[p] == '+' || line[p] == '-')) ++p;
  const std::int64_t digits = p;
  while (p < length && IsDecimalDigit(line[p])) ++p;
  if (p == digits) return {};
  return {first, p};
}

bool ReadsDigits(const char* text) {
  while (IsNumberSpace(*text)) ++text;
  if (*text == '+' || *text == '-') ++text;
  return IsDecimalDigit(*text);
}

void RecordChecks::NumberField(std::int64_t column, std::int64_t nextColumn, const char* what,
                               const char* next) {
  const NumberSpan span = SpanAt(record_, column);
  if (span.first < 0) return;
  const std::string value = std::to_string(ReadNumber(record_.At(column)));
  // With a field in columns 4 to 7 (nextColumn 8), a number starting in column 9 belongs to the
  // next field. Digits ending in column 7 give end 8 and pass; one more digit gives 9 and is
  // reported below.
  if (span.first >= nextColumn) {
    findings_.Fault(line_, std::string("no ") + what + " stands in columns " +
                               std::to_string(column) + " to " + std::to_string(nextColumn - 1) +
                               ": the program reads " + value + " from the " + next +
                               " in column " + std::to_string(span.first));
  } else if (span.end > nextColumn) {
    findings_.Fault(line_, std::string("the ") + what + " runs into column " +
                               std::to_string(nextColumn) + ", where the " + next +
                               " begins: the program reads it as " + value);
  }
}

void RecordChecks::NameColumn(std::int64_t nameColumn, const char* what) {
  const NumberSpan span = SpanAt(record_, 0);
  // A number reaching into the name's column is reported as such.
  if (span.first >= 0 && span.end > nameColumn) return;
  // For "1 Dentary" with nameColumn 4 the search starts after the number, in column 1, and stops
  // at the D in column 2. Without a leading number it starts at 0.
  const std::int64_t from = span.first >= 0 ? span.end : 0;
  const std::int64_t end = std::min<std::int64_t>(nameColumn, record_.Length());
  for (std::int64_t column = from; column < end; ++column) {
    if (record_.Line()[column] == ' ') continue;
    findings_.Fault(line_, std::string("the ") + what + " begins in column " +
                               std::to_string(column) + ", before column " +
                               std::to_string(nameColumn) +
                               " where the program reads it: the form shows " +
                               Quoted(TrimTrailingBlanks(record_.Name())));
    return;
  }
}

void RecordChecks::UnreadColumn(std::int64_t column, const char* hint) {
  // A column past the line's end counts as blank, but a tab does not.
  if (column < 0 || column >= record_.Length() || record_.Line()[column] == ' ') return;
  findings_.Fault(line_, "column " + std::to_string(column) +
                             ", which the program does not read, holds " +
                             Quoted(std::string_view(record_.Line() + column, 1)) + ": " + hint);
}

void RecordChecks::Unique(FirstLines& seen, std::int32_t number, const char* what) {
  const auto [first, inserted] = seen.emplace(number, line_);
  if (inserted) return;
  findings_.Fault(line_, std::string(what) + " " + std::to_string(number) + " is also on line " +
                             std::to_string(first->second));
}
