#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Builds one CSV record (RFC 4180) at the end of a text: fields separated by commas, a field
/// quoted when it holds a comma, a double quote, a carriage return or a line feed (its quotes
/// then doubled), the record ended by CR LF. Bytes pass unchanged otherwise.
class CsvRecord {
public:
  /// Appends to out, which must outlive the record.
  explicit CsvRecord(std::string& out) : out_(out) {}

  /// Adds a text field.
  void Field(std::string_view text);
  /// Adds a decimal number field.
  void Number(std::int64_t value);
  /// Adds an empty field.
  void Empty() { Field(std::string_view()); }
  /// Ends the record.
  void End();

private:
  void Separate();

  std::string& out_;
  bool first_ = true;
};
