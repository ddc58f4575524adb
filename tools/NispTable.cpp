#include "tools/NispTable.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "tools/CsvRecord.h"

namespace {

// The name, or the empty text for a record the reference files do not hold.
std::string_view NameOr(const std::string* name) { return name == nullptr ? std::string_view() : *name; }

}  // namespace

std::optional<NispTable::Grouping> NispTable::GroupingNamed(std::string_view name) {
  if (name == "taxon") return Grouping::Taxon;
  if (name == "family") return Grouping::Family;
  if (name == "element") return Grouping::Element;
  if (name == "context") return Grouping::Context;
  return std::nullopt;
}

std::size_t NispTable::KeyHash::operator()(const Key& key) const {
  const std::uint64_t mixed = (key.code * 31 + static_cast<std::uint32_t>(key.number)) * 2 + key.unknown;
  return static_cast<std::size_t>((mixed * 0x9E3779B97F4A7C15ull) >> 32);
}

NispTable::NispTable(Grouping grouping, const ReferenceTables& tables) : grouping_(grouping), tables_(tables) {}

NispTable::Key NispTable::KeyOf(const EntryLine& entry) const {
  Key key;
  switch (grouping_) {
    case Grouping::Taxon:
      key.number = entry.taxonNumber;
      break;
    case Grouping::Family: {
      const TaxonName* taxon = tables_.FindTaxon(entry.taxonNumber);
      key.unknown = taxon == nullptr;
      key.number = taxon == nullptr ? 0 : taxon->familyNumber;
      break;
    }
    case Grouping::Element:
      key.number = entry.boneNumber;
      break;
    case Grouping::Context:
      key.code = ReferenceTables::PackCode(entry.spaceCode);
      key.number = entry.layerNumber;
      break;
  }
  return key;
}

void NispTable::Add(const EntryLine& entry) {
  Totals& totals = groups_[KeyOf(entry)];
  if (totals.entries == 0 && grouping_ == Grouping::Context) totals.code = std::string(entry.spaceCode);
  ++totals.entries;
  totals.bones += entry.bonesCount;
}

void NispTable::Write(std::string& out) const {
  CsvRecord record(out);
  switch (grouping_) {
    case Grouping::Taxon:
      for (const char* title : {"taxon number", "taxon", "family"}) record.Field(title);
      break;
    case Grouping::Family:
      for (const char* title : {"family number", "family"}) record.Field(title);
      break;
    case Grouping::Element:
      for (const char* title : {"bone number", "bone"}) record.Field(title);
      break;
    case Grouping::Context:
      for (const char* title : {"space code", "context number", "context"}) record.Field(title);
      break;
  }
  record.Field("entries");
  record.Field("NISP");
  record.End();
  std::vector<std::pair<const Key*, const Totals*>> rows;
  for (const auto& [key, totals] : groups_) rows.emplace_back(&key, &totals);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first->unknown, a.second->code, a.first->number) <
           std::tie(b.first->unknown, b.second->code, b.first->number);
  });
  for (const auto& [keyOf, totalsOf] : rows) {
    const Key& key = *keyOf;
    const Totals& totals = *totalsOf;
    switch (grouping_) {
      case Grouping::Taxon: {
        const TaxonName* taxon = tables_.FindTaxon(key.number);
        const FamilyName* family = taxon == nullptr ? nullptr : tables_.FindFamily(taxon->familyNumber);
        record.Number(key.number);
        record.Field(taxon == nullptr ? std::string_view() : taxon->name);
        record.Field(family == nullptr ? std::string_view() : family->name);
        break;
      }
      case Grouping::Family: {
        const FamilyName* family = key.unknown ? nullptr : tables_.FindFamily(key.number);
        if (key.unknown) {
          record.Empty();
        } else {
          record.Number(key.number);
        }
        record.Field(family == nullptr ? std::string_view() : family->name);
        break;
      }
      case Grouping::Element:
        record.Number(key.number);
        record.Field(NameOr(tables_.FindBone(key.number)));
        break;
      case Grouping::Context:
        record.Field(totals.code);
        record.Number(key.number);
        record.Field(NameOr(tables_.FindContext(totals.code, key.number)));
        break;
    }
    record.Number(totals.entries);
    record.Number(totals.bones);
    record.End();
  }
}
