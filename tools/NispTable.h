#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/CsvRecord.h"
#include "tools/EntryNames.h"
#include "tools/EntrySink.h"

/// The number of identified specimens (NISP: the sum of the entries' numbers of bones), the
/// number of entries and each group's share of the NISP, per region and group, as a CSV table
/// whose first column, row_kind, tells a group's row ("group") from the total's ("total", with
/// no region); or, with a second grouping, a cross table of NISP: wide (groups of the first
/// down, of the second across, totals of both) or long (one row per pair of groups that holds
/// bones, with its NISP, and no totals). An entry with no bones or fewer is left out and
/// reported with its line, the first kListedProblems of a region, then counted. Memory grows
/// with the number of groups, never of entries.
class NispTable : public EntrySink {
 public:
  enum class Grouping { Taxon, Family, Method, Element, Context, Space, Site };
  /// How a cross table is laid out; a table of one grouping is long either way.
  enum class CrossForm { Wide, Long };

  /// The grouping named "taxon", "family", "method", "element", "context", "space" or "site";
  /// nothing for another name.
  static std::optional<Grouping> GroupingNamed(std::string_view name);

  /// Groups by rows, and across by columns when given, in form; the table goes to out at
  /// Finish, notes to err.
  NispTable(Grouping rows, std::optional<Grouping> columns, CrossForm form, TextCoding coding,
            std::ostream& out, std::ostream& err);

  bool BeginRegion(const RegionFiles& region, const ReferenceTables& tables,
                   const std::string& database) override;
  void Add(std::int64_t line, const EntryLine& entry) override;
  bool EndRegion(std::int64_t lastLine) override;
  bool Finish() override;
  std::int64_t LeftOut() const override { return leftOut_; }

  /// Appends the table as it stands to out.
  void Write(std::string& out) const;

 private:
  // A group within a region: for contexts and spaces the space code (packed) and a number, for
  // sites the site code (packed), for the others a number; unknown for the family, method or
  // site of an entry that the reference files do not lead to.
  struct Key {
    std::uint32_t region = 0;
    bool unknown = false;
    std::uint64_t code = 0;
    std::int32_t number = 0;
    bool operator==(const Key& other) const {
      return region == other.region && unknown == other.unknown && code == other.code &&
             number == other.number;
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  // A group as written: its fields as CSV text and as a label, and what it sorts by.
  struct Group {
    std::string fields;
    std::string label;
    std::string code;
    std::int64_t entries = 0;
    std::int64_t bones = 0;
    std::map<std::uint32_t, std::int64_t> across;  // column index to NISP, for a cross table
  };
  struct Column {
    Key key;
    std::string fields;
    std::string label;
    std::string code;
    std::int64_t bones = 0;
  };

  Key KeyOf(Grouping grouping, const EntryLine& entry) const;
  Group Describe(Grouping grouping, const Key& key, const EntryLine& entry) const;
  std::uint32_t ColumnOf(const EntryLine& entry);
  void WriteSummary(std::string& out) const;
  void WriteCross(std::string& out) const;
  void WriteLong(std::string& out) const;
  std::vector<std::uint32_t> SortedColumns() const;
  std::vector<const std::pair<const Key, Group>*> SortedGroups() const;

  Grouping rows_;
  std::optional<Grouping> columns_;
  CrossForm form_;
  TextCoding coding_;
  std::ostream& out_;
  std::ostream& err_;
  const ReferenceTables* tables_ = nullptr;
  std::optional<EntryNames> names_;
  std::string database_;
  std::vector<std::string> regions_;
  std::unordered_map<Key, Group, KeyHash> groups_;
  std::unordered_map<Key, std::uint32_t, KeyHash> columnIndex_;
  std::vector<Column> columnList_;
  std::int64_t leftOut_ = 0;
  // The region's entries left out so far, and the line of the last of them.
  std::int64_t regionLeftOut_ = 0;
  std::int64_t lastLeftOutLine_ = 0;
  std::int64_t unnamed_ = 0;
};
