#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// How the lab's Windows-1252 bytes are written out: decoded to UTF-8, or kept as they are.
enum class TextCoding { Utf8, Cp1252 };

/// Appends bytes to out in coding.
void AppendCoded(std::string_view bytes, TextCoding coding, std::string& out);

/// Builds one CSV record (RFC 4180) at the end of a text: fields separated by commas, a field
/// quoted when it holds a comma, a double quote, a carriage return or a line feed (its quotes
/// then doubled), the record ended by CR LF. Bytes pass unchanged otherwise.
class CsvRecord {
public:
  /// Appends to out, which must outlive the record.
  explicit CsvRecord(std::string& out) : out_(out) {}

  /// Adds a text field.
  void Field(std::string_view text);
  /// Adds a text field of the lab's bytes, written in coding.
  void Text(std::string_view bytes, TextCoding coding);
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
  std::string coded_;
};
