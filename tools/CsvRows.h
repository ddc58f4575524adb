#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/CsvRecord.h"
#include "tools/EntryNames.h"
#include "tools/EntrySink.h"

/// Entries as CSV rows, one per entry, with the region code, the line number and every name
/// resolved: the export's default table, its columns the EntryFields that the CSV carries (named
/// as in the lab databases). The rows are written in large blocks.
class CsvRows : public EntrySink {
 public:
  /// Whether the text begins with a byte order mark (for spreadsheets that guess otherwise).
  enum class Bom { Without, With };

  /// Writes the header at once; notes (names missing from the reference files) go to err.
  CsvRows(TextCoding coding, Bom bom, std::ostream& out, std::ostream& err);

  bool BeginRegion(const RegionFiles& region, const ReferenceTables& tables,
                   const std::string& database) override;
  void Add(std::int64_t line, const EntryLine& entry) override;
  bool EndRegion(std::int64_t lastLine) override;
  bool Finish() override;

 private:
  void Flush();
  /// line in decimal (a view into lineDigits_, valid until the next call).
  std::string_view LineText(std::int64_t line);

  TextCoding coding_;
  std::ostream& out_;
  std::ostream& err_;
  std::optional<EntryNames> names_;
  std::string regionField_;
  // The rows not yet written: the first used_ bytes of buffer_, which is kept large enough for
  // the next row, so that a row is written without growing or clearing anything.
  std::string buffer_;
  std::size_t used_ = 0;
  std::int64_t unnamed_ = 0;
  // The line number written last (-1 before the first) and its digits.
  std::int64_t lastLine_ = -1;
  std::string lineDigits_;
};
