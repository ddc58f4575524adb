#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "refdata/Item.h"
#include "tools/Findings.h"

/// Whether the columns that follow a name (which move with NameWidth) are checked. They are
/// not when NameWidth itself is wrong: every such column would be reported, saying nothing new.
enum class WidthColumns { Check, Skip };

/// The first line of each number met in a file, by number.
using FirstLines = std::map<std::int32_t, std::int64_t>;

/// The checks of one record line by its columns, as the program reads them; each reports into
/// the file's findings at the record's line.
class RecordChecks {
 public:
  RecordChecks(FileFindings& findings, const Item& record, std::int64_t line)
      : findings_(findings), record_(record), line_(line) {}

  /// The number ReadNumber takes from column (what) stands before nextColumn, where the next
  /// field (next) begins: neither is it missing there (read from the next field instead) nor
  /// do its digits run into the next field.
  void NumberField(std::int64_t column, std::int64_t nextColumn, const char* what,
                   const char* next);
  /// Nothing but the record's number and blanks stands before nameColumn: a name written from
  /// an earlier column ("1 Dentary" in ANAT.DAT) loses its first letters on the form.
  void NameColumn(std::int64_t nameColumn, const char* what);
  /// column, which the program does not read, is blank or past the line's end; hint says what
  /// a character there may mean.
  void UnreadColumn(std::int64_t column, const char* hint);
  /// number (what) is on no earlier line of seen, where this line is noted when it is the first.
  void Unique(FirstLines& seen, std::int32_t number, const char* what);

 private:
  FileFindings& findings_;
  const Item& record_;
  const std::int64_t line_;
};

/// Where the number ReadNumber takes from a column of a record stands: [first, end), first at
/// its sign or first digit; first is -1 when no digit is read there.
struct NumberSpan {
  std::int64_t first = -1;
  std::int64_t end = -1;
};
NumberSpan SpanAt(const Item& record, std::int64_t column);

/// True when ReadNumber reads at least one digit from text (a 0 it gives is then written).
bool ReadsDigits(const char* text);
