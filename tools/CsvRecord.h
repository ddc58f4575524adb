#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// How the lab's Windows-1252 bytes are written into a field: decoded to UTF-8 or kept as they
/// are; and whether a field a spreadsheet would take for a formula is kept as text.
struct TextCoding {
  enum class Bytes { Utf8, Cp1252 };
  /// AsText begins a text field that begins with =, +, -, @, a tab or a carriage return with an
  /// apostrophe, which a spreadsheet shows as text instead of running it as a formula. Number
  /// fields are never changed: a count of -3 stays a number.
  enum class Formulas { AsTheyAre, AsText };

  /// The names as the program shows them, for R, pandas and the like.
  static const TextCoding Utf8;
  /// The lab's bytes as they are.
  static const TextCoding Cp1252;

  Bytes bytes = Bytes::Utf8;
  Formulas formulas = Formulas::AsTheyAre;

  bool operator==(const TextCoding& other) const {
    return bytes == other.bytes && formulas == other.formulas;
  }
  bool operator!=(const TextCoding& other) const { return !(*this == other); }
};
inline constexpr TextCoding TextCoding::Utf8{TextCoding::Bytes::Utf8,
                                             TextCoding::Formulas::AsTheyAre};
inline constexpr TextCoding TextCoding::Cp1252{TextCoding::Bytes::Cp1252,
                                               TextCoding::Formulas::AsTheyAre};

/// Appends bytes to out in coding's bytes (its Formulas apply to whole fields, in CsvRecord).
void AppendCoded(std::string_view bytes, TextCoding coding, std::string& out);

/// Builds one CSV record (RFC 4180) at the end of a text: fields separated by commas, a field
/// quoted when it holds a comma, a double quote, a carriage return or a line feed (its quotes
/// then doubled), the record ended by CR LF. Bytes pass unchanged otherwise.
class CsvRecord {
 public:
  /// Appends to out, which must outlive the record.
  explicit CsvRecord(std::string& out) : out_(out) {}

  /// Adds a field as it is: a title, or a number already written as text.
  void Field(std::string_view text);
  /// Adds a text field of the lab's bytes, written in coding.
  void Text(std::string_view bytes, TextCoding coding);
  /// Adds a text field already in coding's bytes (made of the lab's texts), its Formulas applied.
  void CodedText(std::string_view text, TextCoding coding);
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
