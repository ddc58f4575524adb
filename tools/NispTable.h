#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tools/EntryLine.h"
#include "tools/ReferenceTables.h"

/// The number of identified specimens (NISP: the sum of the entries' numbers of bones) and the
/// number of entries, per taxon, family, element or context, as a CSV table. Memory grows with
/// the number of groups, never with the number of entries.
class NispTable {
public:
  enum class Grouping { Taxon, Family, Element, Context };

  /// The grouping named "taxon", "family", "element" or "context"; nothing for another name.
  static std::optional<Grouping> GroupingNamed(std::string_view name);

  /// Groups with the names of tables, which must outlive the table.
  NispTable(Grouping grouping, const ReferenceTables& tables);

  /// Counts one entry.
  void Add(const EntryLine& entry);
  /// Appends the table to out as CSV: a header, then one row per group in ascending order of
  /// number (contexts by space code, then layer number); the family of taxa missing from
  /// FISH.DAT is unknown and comes last, with empty number and name.
  void Write(std::string& out) const;

private:
  // A group: for contexts the space code (packed) and the layer number, for the others the
  // number alone; unknown for the family of a taxon not in FISH.DAT.
  struct Key {
    bool unknown = false;
    std::uint64_t code = 0;
    std::int32_t number = 0;
    bool operator==(const Key& other) const {
      return unknown == other.unknown && code == other.code && number == other.number;
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  struct Totals {
    std::string code;  // the space code as text, for contexts
    std::int64_t entries = 0;
    std::int64_t bones = 0;
  };

  Key KeyOf(const EntryLine& entry) const;

  Grouping grouping_;
  const ReferenceTables& tables_;
  std::unordered_map<Key, Totals, KeyHash> groups_;
};
