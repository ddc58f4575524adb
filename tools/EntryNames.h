#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "refdata/EntryLine.h"
#include "tools/CsvRecord.h"
#include "tools/FragmentMemo.h"
#include "tools/ReferenceTables.h"

/// The named fields of entries as CSV text, each piece encoded once: an entry's place (site
/// code and name, space code, number and name, context number and name), its bone (number and
/// name) and its taxon (number, name, family, catching method), the CSV's columns in the order of
/// EntryFields. The pieces repeat over many entries, so they are kept by key (see FragmentMemo).
class EntryNames {
 public:
  /// Names from tables, which must outlive this, written in coding.
  EntryNames(const ReferenceTables& tables, TextCoding coding) : tables_(tables), coding_(coding) {}

  /// An entry's three pieces, without a comma before or after any; complete when the reference
  /// files name everything. The views are valid until the next call.
  struct Pieces {
    std::string_view place;
    std::string_view bone;
    std::string_view taxon;
    bool complete = true;
  };
  Pieces Of(const EntryLine& entry);

 private:
  // Where an entry was found: its space code, space number and layer number.
  struct PlaceKey {
    std::uint64_t code;
    std::int32_t space;
    std::int32_t layer;
    bool operator==(const PlaceKey& other) const {
      return code == other.code && space == other.space && layer == other.layer;
    }
    std::uint64_t Mixed() const {
      return code * 31 ^ ((std::uint64_t{static_cast<std::uint32_t>(space)} << 32) |
                          static_cast<std::uint32_t>(layer));
    }
    std::int64_t Direct() const { return -1; }
  };
  // A bone number or a taxon number.
  struct NumberKey {
    std::int32_t number;
    bool operator==(const NumberKey& other) const { return number == other.number; }
    std::uint64_t Mixed() const { return static_cast<std::uint32_t>(number); }
    std::int64_t Direct() const { return number; }
  };

  // Each appends its fields to out and tells whether the reference files named everything.
  bool Place(const EntryLine& entry, std::string& out) const;
  bool BoneFields(std::int32_t number, std::string& out) const;
  bool TaxonFields(std::int32_t number, std::string& out) const;

  // The place Of gave last, as the entry wrote it; its fragment stays valid until the next
  // places_.Get.
  struct LastPlace {
    std::string code;
    std::int32_t space;
    std::int32_t layer;
    FragmentMemo<PlaceKey>::Fragment fragment;
  };

  const ReferenceTables& tables_;
  TextCoding coding_;
  FragmentMemo<PlaceKey> places_;
  std::optional<LastPlace> lastPlace_;
  FragmentMemo<NumberKey> bones_;
  FragmentMemo<NumberKey> taxa_;
};
