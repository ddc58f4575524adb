/*
 * Counts bones (NISP) per group, over one or more regions, and writes the result as CSV: a
 * summary, or a table of one grouping against another in wide or long form. BeginRegion must come
 * before a region's Add calls, which look names up in its tables; EndRegion lets go of those
 * tables, and Finish writes once all regions are in. Add finds a group by the key from KeyOf and
 * has Describe format its fields when the key is new, so writing needs no reference tables. Rows
 * and columns are kept as they come and sorted when written.
 */
#include "tools/NispTable.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "refdata/TextUtils.h"
#include "tools/ExportTool.h"
#include "tools/MessageText.h"

namespace {

constexpr const char* kName = "bonarix-export";

std::string_view NameOr(const std::string* name) {
  return name == nullptr ? std::string_view() : *name;
}

// The titles must match in number and order the fields Describe writes for the same grouping; the
// total rows also count them to find how many fields to leave empty.
std::vector<const char*> TitlesOf(NispTable::Grouping grouping) {
  using Grouping = NispTable::Grouping;
  switch (grouping) {
    case Grouping::Taxon:
      return {"taxon_number", "taxon", "family"};
    case Grouping::Family:
      return {"family_number", "family"};
    case Grouping::Method:
      return {"method_number", "catching_method"};
    case Grouping::Element:
      return {"element_number", "element"};
    case Grouping::Context:
      return {"space_code", "context_number", "context"};
    case Grouping::Space:
      return {"space_code", "space_number", "space"};
    case Grouping::Site:
      return {"site_code", "site"};
  }
  return {};
}

// The first column, which tells a group's row from the total's.
constexpr const char* kRowKind = "row_kind";
constexpr const char* kGroupRow = "group";
constexpr const char* kTotalRow = "total";

// A share of the whole in percent with two decimals ("12.50").
std::string Percent(std::int64_t part, std::int64_t whole) {
  char text[32];
  // With no bones at all the share is 0.00 instead of a division by zero. Shares are rounded one
  // by one, so three equal groups show 33.33 each beside a total of 100.00.
  std::snprintf(text, sizeof text, "%.2f",
                whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

}  // namespace

std::optional<NispTable::Grouping> NispTable::GroupingNamed(std::string_view name) {
  if (name == "taxon") return Grouping::Taxon;
  if (name == "family") return Grouping::Family;
  if (name == "method") return Grouping::Method;
  if (name == "element") return Grouping::Element;
  if (name == "context") return Grouping::Context;
  if (name == "space") return Grouping::Space;
  if (name == "site") return Grouping::Site;
  return std::nullopt;
}

// Uses all four parts of the key. The upper half of the product is kept because its low bits
// depend on the low bits of the input alone.
std::size_t NispTable::KeyHash::operator()(const Key& key) const {
  const std::uint64_t mixed =
      ((key.code * 31 + static_cast<std::uint32_t>(key.number)) * 2 + key.unknown) * 131 +
      key.region;
  return static_cast<std::size_t>((mixed * 0x9E3779B97F4A7C15ull) >> 32);
}

NispTable::NispTable(Grouping rows, std::optional<Grouping> columns, CrossForm form,
                     TextCoding coding, std::ostream& out, std::ostream& err)
    : rows_(rows), columns_(columns), form_(form), coding_(coding), out_(out), err_(err) {}

bool NispTable::BeginRegion(const RegionFiles& region, const ReferenceTables& tables,
                            const std::string& database) {
  // Keeps a pointer, so the tables must live until EndRegion.
  tables_ = &tables;
  names_.emplace(tables, coding_);
  database_ = database;
  // The current region is the last one in the list, and KeyOf takes its index from there; the code
  // must be added before the first Add.
  regions_.push_back(region.Code());
  // Counts for this region alone, to limit its listed lines, while leftOut_ runs on over all
  // regions for Finish.
  regionLeftOut_ = 0;
  return true;
}

NispTable::Key NispTable::KeyOf(Grouping grouping, const EntryLine& entry) const {
  Key key;
  // The region is part of the key, so taxon 12 of two regions makes two groups: each region has
  // names of its own.
  key.region = static_cast<std::uint32_t>(regions_.size() - 1);
  switch (grouping) {
    case Grouping::Taxon:
      key.number = entry.taxonNumber;
      break;
    case Grouping::Family:
    case Grouping::Method: {
      const NamedItem* taxon = tables_->FindTaxon(entry.taxonNumber);
      // An entry holds just its taxon's number; the family is the taxon's parent and the catching
      // method the family's parent.
      const NamedItem* family = taxon == nullptr ? nullptr : tables_->FindFamily(taxon->parent);
      if (grouping == Grouping::Family) {
        // unknown means that the number itself cannot be found. A taxon whose family number is
        // missing from the family list still groups under that number, with an empty name; for a
        // method, the family must be found as well.
        key.unknown = taxon == nullptr;
        key.number = taxon == nullptr ? 0 : taxon->parent;
      } else {
        key.unknown = family == nullptr;
        key.number = family == nullptr ? 0 : family->parent;
      }
      break;
    }
    case Grouping::Element:
      key.number = entry.boneNumber;
      break;
    case Grouping::Context:
      // Context and space numbers belong to a space code, so the code is in the key: context 3
      // under two codes gives two groups.
      key.code = PackSpaceCode(entry.spaceCode);
      key.number = entry.layerNumber;
      break;
    case Grouping::Space:
      key.code = PackSpaceCode(entry.spaceCode);
      key.number = entry.spaceNumber;
      break;
    case Grouping::Site: {
      const SiteItem* site = tables_->FindSite(entry.spaceCode);
      key.unknown = site == nullptr;
      key.code = site == nullptr ? 0 : PackSpaceCode(site->code);
      break;
    }
  }
  return key;
}

// The group's fields, named from the region's files as they are when its first entry comes, as
// CSV fields and as a label (the same texts joined by blanks, for a cross table's column).
NispTable::Group NispTable::Describe(Grouping grouping, const Key& key,
                                     const EntryLine& entry) const {
  Group group;
  // The record writes straight into group.fields, so the finished CSV fields can be appended to a
  // row later.
  CsvRecord record(group.fields);
  // Writes a field even for an empty text, to keep the columns in line, but leaves the empty text
  // out of the label.
  const auto text = [&](std::string_view bytes) {
    record.Text(bytes, coding_);
    if (bytes.empty()) return;
    if (!group.label.empty()) group.label += ' ';
    AppendCoded(bytes, coding_, group.label);
  };
  // An unknown key holds 0 as a placeholder; the field is left empty so that 0 does not pass for a
  // real number.
  const auto number = [&] {
    if (key.unknown) {
      record.Empty();
      return;
    }
    record.Number(key.number);
    group.label += (group.label.empty() ? "" : " ") + std::to_string(key.number);
  };
  switch (grouping) {
    case Grouping::Taxon: {
      const NamedItem* taxon = tables_->FindTaxon(key.number);
      const NamedItem* family = taxon == nullptr ? nullptr : tables_->FindFamily(taxon->parent);
      number();
      text(taxon == nullptr ? std::string_view() : taxon->name);
      text(family == nullptr ? std::string_view() : family->name);
      break;
    }
    case Grouping::Family: {
      const NamedItem* family = key.unknown ? nullptr : tables_->FindFamily(key.number);
      number();
      text(family == nullptr ? std::string_view() : family->name);
      break;
    }
    case Grouping::Method:
      number();
      text(key.unknown ? std::string_view() : NameOr(tables_->FindMethod(key.number)));
      break;
    case Grouping::Element:
      number();
      text(NameOr(tables_->FindBone(key.number)));
      break;
    case Grouping::Context:
    case Grouping::Space: {
      // The plain code is kept beside the packed one in the key, because the sorted output
      // compares codes as text.
      group.code = std::string(entry.spaceCode);
      text(entry.spaceCode);
      number();
      const std::string* name = grouping == Grouping::Context
                                    ? tables_->FindContext(entry.spaceCode, key.number)
                                    : tables_->FindSpace(entry.spaceCode, key.number);
      text(NameOr(name));
      break;
    }
    case Grouping::Site: {
      const SiteItem* site = tables_->FindSite(entry.spaceCode);
      if (site != nullptr) group.code = site->code;
      text(group.code);
      text(site == nullptr ? std::string_view() : site->name);
      break;
    }
  }
  // Nothing was found to name the group, as for an entry whose space code matches no site; a
  // column's heading still needs a text.
  if (group.label.empty()) group.label = "unknown";
  return group;
}

// Gives the column's place in columnList_, adding the column when its key is new. Columns are only
// ever appended, so a place handed out stays right. Needs columns_ to be set.
std::uint32_t NispTable::ColumnOf(const EntryLine& entry) {
  const Key key = KeyOf(*columns_, entry);
  const auto found = columnIndex_.find(key);
  if (found != columnIndex_.end()) return found->second;
  Group described = Describe(*columns_, key, entry);
  const auto index = static_cast<std::uint32_t>(columnList_.size());
  columnList_.push_back(Column{key, std::move(described.fields), std::move(described.label),
                               std::move(described.code), 0});
  columnIndex_.emplace(key, index);
  return index;
}

void NispTable::Add(std::int64_t line, const EntryLine& entry) {
  // Counted before the test for bones, so an entry left out of the NISP still counts here when a
  // name is missing.
  if (!names_->Of(entry).complete) ++unnamed_;
  if (entry.bonesCount <= 0) {
    ++leftOut_;
    lastLeftOutLine_ = line;
    // The count goes on past kListedProblems though the lines stop; EndRegion needs the full
    // number.
    if (++regionLeftOut_ <= kListedProblems) {
      err_ << Printable(database_) << ":" << line << ": an entry of " << entry.bonesCount
           << " bones is left out of the NISP\n";
    }
    return;
  }
  const Key key = KeyOf(rows_, entry);
  auto found = groups_.find(key);
  // Describe looks up names and builds texts, so it runs for a group's first entry and not for
  // later ones.
  if (found == groups_.end()) found = groups_.emplace(key, Describe(rows_, key, entry)).first;
  Group& group = found->second;
  ++group.entries;
  group.bones += entry.bonesCount;
  if (columns_) {
    // An index, not a reference, because columnList_ can move its elements when it grows.
    const std::uint32_t column = ColumnOf(entry);
    group.across[column] += entry.bonesCount;
    columnList_[column].bones += entry.bonesCount;
  }
}

bool NispTable::EndRegion(std::int64_t) {
  // With 25 entries left out, 20 have lines of their own and this one says "and 5 more entries
  // like the 20 above", at the line of the last.
  if (regionLeftOut_ > kListedProblems) {
    err_ << Printable(database_) << ":" << lastLeftOutLine_ << ": "
         << MoreLikeThese(regionLeftOut_ - kListedProblems, "entry") << "\n";
  }
  names_.reset();
  tables_ = nullptr;
  return true;
}

bool NispTable::Finish() {
  // The whole table is built in memory and written at once; the counts below go to err, so out
  // holds nothing but CSV.
  std::string text;
  Write(text);
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (unnamed_ > 0) {
    err_ << kName << ": " << Counted(unnamed_, "entry")
         << " with a site, space, context, bone, taxon, family or catching method that the "
            "reference "
            "files do not hold; those names are left empty\n";
  }
  if (leftOut_ > 0)
    err_ << kName << ": " << Counted(leftOut_, "entry") << " with no bones left out of the NISP\n";
  return true;
}

std::vector<const std::pair<const NispTable::Key, NispTable::Group>*> NispTable::SortedGroups()
    const {
  std::vector<const std::pair<const Key, Group>*> rows;
  // The pointers lead into groups_ and hold as long as it is not changed.
  for (const auto& group : groups_) rows.push_back(&group);
  std::sort(rows.begin(), rows.end(), [](const auto* a, const auto* b) {
    // Regions stay in the order they were begun; within one, known keys come before unknown ones
    // (false sorts before true), then by code and number.
    return std::tie(a->first.region, a->first.unknown, a->second.code, a->first.number) <
           std::tie(b->first.region, b->first.unknown, b->second.code, b->first.number);
  });
  return rows;
}

std::vector<std::uint32_t> NispTable::SortedColumns() const {
  std::vector<std::uint32_t> order(columnList_.size());
  // Sorts a list of places and leaves columnList_ alone, because columnIndex_ and each group's
  // across refer to its elements by place.
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const Column& x = columnList_[a];
    const Column& y = columnList_[b];
    return std::tie(x.key.region, x.key.unknown, x.code, x.key.number) <
           std::tie(y.key.region, y.key.unknown, y.code, y.key.number);
  });
  return order;
}

void NispTable::Write(std::string& out) const {
  if (!columns_) {
    WriteSummary(out);
  } else if (form_ == CrossForm::Long) {
    WriteLong(out);
  } else {
    WriteCross(out);
  }
}

void NispTable::WriteSummary(std::string& out) const {
  CsvRecord record(out);
  record.Field(kRowKind);
  record.Field("region");
  for (const char* title : TitlesOf(rows_)) record.Field(title);
  for (const char* title : {"entries", "nisp", "nisp_percent"}) record.Field(title);
  record.End();
  std::int64_t entries = 0;
  std::int64_t bones = 0;
  // The totals come first, as each row's percentage needs the whole.
  for (const auto& [key, group] : groups_) {
    entries += group.entries;
    bones += group.bones;
  }
  for (const auto* row : SortedGroups()) {
    record.Field(kGroupRow);
    record.Text(regions_[row->first.region], coding_);
    // The fields are CSV already, so they are appended as they are; this goes past record, so the
    // comma is put in by hand.
    out.append(",").append(row->second.fields);
    record.Number(row->second.entries);
    record.Number(row->second.bones);
    record.Field(Percent(row->second.bones, bones));
    record.End();
  }
  record.Field(kTotalRow);
  // Runs once more than there are titles, for the region column: grouping by family has two titles
  // and leaves three fields empty.
  for (std::size_t i = 0; i <= TitlesOf(rows_).size(); ++i) record.Empty();
  record.Number(entries);
  record.Number(bones);
  record.Field(Percent(bones, bones));
  record.End();
}

void NispTable::WriteCross(std::string& out) const {
  const std::vector<std::uint32_t> order = SortedColumns();
  CsvRecord record(out);
  record.Field(kRowKind);
  record.Field("region");
  for (const char* title : TitlesOf(rows_)) record.Field(title);
  for (const std::uint32_t index : order) {
    const Column& column = columnList_[index];
    std::string label;
    // Columns are kept per region, so with several regions the same label can occur twice; the
    // region's code tells them apart.
    if (regions_.size() > 1) {
      AppendCoded(regions_[column.key.region], coding_, label);
      label += ' ';
    }
    label += column.label;
    // The label's parts went through AppendCoded already, hence CodedText and not Text, which is
    // given the raw bytes.
    record.CodedText(label, coding_);
  }
  record.Field("total");
  record.End();
  std::int64_t bones = 0;
  for (const auto* row : SortedGroups()) {
    const Group& group = row->second;
    record.Field(kGroupRow);
    record.Text(regions_[row->first.region], coding_);
    out.append(",").append(group.fields);
    for (const std::uint32_t index : order) {
      // across holds just the pairs that occurred; the wide table needs a number in each cell, so
      // a missing pair is 0.
      const auto cell = group.across.find(index);
      record.Number(cell == group.across.end() ? 0 : cell->second);
    }
    record.Number(group.bones);
    record.End();
    bones += group.bones;
  }
  record.Field(kTotalRow);
  for (std::size_t i = 0; i <= TitlesOf(rows_).size(); ++i) record.Empty();
  for (const std::uint32_t index : order) record.Number(columnList_[index].bones);
  record.Number(bones);
  record.End();
}

// The pairs in the wide table's order, rows first; a title of the columns' grouping that the
// rows' already has is given with "_across", as the wide table puts that grouping across.
void NispTable::WriteLong(std::string& out) const {
  const std::vector<std::uint32_t> order = SortedColumns();
  std::vector<std::uint32_t> rank(order.size());
  // The inverse of order: with order {2, 0, 1}, rank is {1, 2, 0}, so column 2 comes first.
  for (std::uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  CsvRecord record(out);
  record.Field("region");
  const std::vector<const char*> rowTitles = TitlesOf(rows_);
  for (const char* title : rowTitles) record.Field(title);
  for (const char* title : TitlesOf(*columns_)) {
    // Compares the characters, not the addresses. With contexts as rows and spaces across, both
    // have space_code, and the second becomes space_code_across.
    const bool taken = std::find_if(rowTitles.begin(), rowTitles.end(), [&](const char* row) {
                         return std::string_view(row) == title;
                       }) != rowTitles.end();
    record.Field(taken ? std::string(title) + "_across" : std::string(title));
  }
  record.Field("nisp");
  record.End();
  for (const auto* row : SortedGroups()) {
    const Group& group = row->second;
    std::vector<std::pair<std::uint32_t, std::int64_t>> cells;  // rank, NISP
    // Replacing the place by its rank lets a plain sort of the pairs give the wide table's column
    // order; order[at] below leads back to the column.
    for (const auto& [index, bones] : group.across) cells.emplace_back(rank[index], bones);
    std::sort(cells.begin(), cells.end());
    // Writes a row for each pair that occurred, so there are no zero rows, and no total row
    // either.
    for (const auto& [at, bones] : cells) {
      record.Text(regions_[row->first.region], coding_);
      out.append(",").append(group.fields).append(",").append(columnList_[order[at]].fields);
      record.Number(bones);
      record.End();
    }
  }
}
