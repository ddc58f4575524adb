#include "tools/DatabaseLoad.h"

#include <utility>

#include "refdata/Cp1252.h"
#include "tools/MessageText.h"

namespace {

constexpr const char* kName = "bonarix-export";
// The key of the PostgreSQL advisory lock that loads take turns by ("BONARIX" in ASCII).
constexpr long long kLoadLock = 0x424F4E41524958;

std::string Utf8(std::string_view bytes) {
  std::string text;
  AppendUtf8FromCp1252(bytes, text);
  return text;
}

SqlValue Text(std::string_view bytes) { return Utf8(bytes); }
SqlValue Number(std::int64_t value) { return std::to_string(value); }

constexpr const char* kNamedTables[] = {"sites",    "spaces",  "contexts", "taxa",
                                        "families", "methods", "elements"};

}  // namespace

DatabaseLoad::DatabaseLoad(std::unique_ptr<SqlSession> session, std::string where,
                           std::ostream& err)
    : session_(std::move(session)), where_(std::move(where)), err_(err) {}

bool DatabaseLoad::Fail() {
  err_ << kName << ": " << Printable(where_) << ": " << Printable(session_->Error()) << "\n";
  if (begun_) session_->Run("ROLLBACK");
  begun_ = false;
  failed_ = true;
  return false;
}

// Two workstations loading at once take turns, from the making of the schema on: SQLite's
// writer lock is taken at the start (a deferred one could deadlock with the other's), and
// PostgreSQL loads share one transaction-long advisory lock (readers go on).
bool DatabaseLoad::Begin() {
  const bool sqlite = session_->Dialect() == SqlDialect::Sqlite;
  if (!session_->Run(sqlite ? "BEGIN IMMEDIATE" : "BEGIN")) return Fail();
  begun_ = true;
  if (!sqlite && !session_->Run("SELECT pg_advisory_xact_lock(" + std::to_string(kLoadLock) + ")"))
    return Fail();
  for (const std::string& statement : SchemaStatements(session_->Dialect())) {
    if (!session_->Run(statement)) return Fail();
  }
  return true;
}

namespace {

// The rows of one table, inserted a hundred to a statement rather than a round trip to the
// server each (a region's contexts alone may be thousands).
class RowBatch {
 public:
  RowBatch(SqlSession& session, std::string table, std::vector<std::string> columns)
      : session_(session), table_(std::move(table)), columns_(std::move(columns)) {}

  bool Add(std::vector<SqlValue> row) {
    for (SqlValue& value : row) values_.push_back(std::move(value));
    return values_.size() < kRows * columns_.size() || Flush();
  }

  // The first record of a number or code counts, as in the program's look-ups.
  bool Flush() {
    if (values_.empty()) return true;
    std::string sql = "INSERT INTO " + table_ + " (";
    for (std::size_t i = 0; i < columns_.size(); ++i) sql += (i == 0 ? "" : ", ") + columns_[i];
    sql += ") VALUES ";
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const bool first = i % columns_.size() == 0;
      const bool last = (i + 1) % columns_.size() == 0;
      sql += std::string(first ? (i == 0 ? "($" : ", ($") : ", $") + std::to_string(i + 1) +
             (last ? ")" : "");
    }
    sql += " ON CONFLICT DO NOTHING";
    const bool ok = session_.Run(sql, values_).has_value();
    values_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kRows = 100;
  SqlSession& session_;
  std::string table_;
  std::vector<std::string> columns_;
  std::vector<SqlValue> values_;
};

}  // namespace

bool DatabaseLoad::LoadNames(const RegionFiles& region, const ReferenceTables& tables) {
  const SqlValue code = Text(region.Code());
  RowBatch regions(*session_, "regions", {"region", "directory"});
  if (!session_->Run("DELETE FROM regions WHERE region = $1", {code}) ||
      !regions.Add({code, Text(region.Directory())}) || !regions.Flush()) {
    return false;
  }
  for (const char* table : kNamedTables) {
    if (!session_->Run(std::string("DELETE FROM ") + table + " WHERE region = $1", {code}))
      return false;
  }
  RowBatch sites(*session_, "sites", {"region", "code", "number", "name", "next_bag"});
  for (const SiteItem& site : tables.Sites()) {
    if (!sites.Add(
            {code, Text(site.code), Number(site.number), Text(site.name), Number(site.bagNumber)}))
      return false;
  }
  RowBatch spaces(*session_, "spaces", {"region", "code", "number", "name"});
  for (const CodedItem& space : tables.Spaces()) {
    if (!spaces.Add({code, Text(space.code), Number(space.number), Text(space.name)})) return false;
  }
  RowBatch contexts(*session_, "contexts", {"region", "space_code", "number", "name"});
  for (const CodedItem& context : tables.Contexts()) {
    if (!contexts.Add({code, Text(context.code), Number(context.number), Text(context.name)}))
      return false;
  }
  RowBatch taxa(*session_, "taxa", {"region", "number", "name", "family_number"});
  for (const auto& [number, taxon] : tables.Taxa()) {
    if (!taxa.Add({code, Number(number), Text(taxon.name), Number(taxon.parent)})) return false;
  }
  RowBatch families(*session_, "families", {"region", "number", "name", "method_number"});
  for (const auto& [number, family] : tables.Families()) {
    if (!families.Add({code, Number(number), Text(family.name), Number(family.parent)}))
      return false;
  }
  RowBatch methods(*session_, "methods", {"region", "number", "name"});
  for (const auto& [number, name] : tables.Methods()) {
    if (!methods.Add({code, Number(number), Text(name)})) return false;
  }
  RowBatch elements(*session_, "elements", {"region", "number", "name"});
  for (const auto& [number, name] : tables.Bones()) {
    if (!elements.Add({code, Number(number), Text(name)})) return false;
  }
  return sites.Flush() && spaces.Flush() && contexts.Flush() && taxa.Flush() && families.Flush() &&
         methods.Flush() && elements.Flush();
}

bool DatabaseLoad::BeginRegion(const RegionFiles& region, const ReferenceTables& tables,
                               const std::string& database) {
  if (failed_) return false;
  if (!begun_ && !Begin()) return false;
  tables_ = &tables;
  region_ = Utf8(region.Code());
  database_ = database;
  if (!LoadNames(region, tables)) return Fail();
  const std::optional<std::int64_t> before =
      session_->Number("SELECT COUNT(*) FROM entries WHERE region = $1", {region_});
  if (!before) return Fail();
  before_ = *before;
  row_.region = region_;
  if (!session_->BeginRows(before_ == 0)) return Fail();
  return true;
}

void DatabaseLoad::Add(std::int64_t line, const EntryLine& entry) {
  if (failed_) return;
  const SiteItem* site = tables_->FindSite(entry.spaceCode);
  row_.line = line;
  row_.siteCode = site == nullptr ? std::nullopt : std::optional<std::string>(Utf8(site->code));
  row_.spaceCode.clear();
  AppendUtf8FromCp1252(entry.spaceCode, row_.spaceCode);
  row_.spaceNumber = entry.spaceNumber;
  row_.contextNumber = entry.layerNumber;
  row_.elementNumber = entry.boneNumber;
  row_.bones = entry.bonesCount;
  row_.taxonNumber = entry.taxonNumber;
  row_.bagNumber = entry.bagNumber;
  if (!session_->Row(row_)) Fail();
}

void DatabaseLoad::NotAnEntry(std::int64_t line) { notEntries_.push_back(line); }

// Every line of the file that holds an entry was written, so the entries of lines past its end
// and of lines that now hold none are the ones it no longer has.
bool DatabaseLoad::EndRegion(std::int64_t lastLine) {
  if (failed_) return false;
  const std::optional<std::int64_t> written = session_->EndRows();
  if (!written) return Fail();
  const std::optional<std::int64_t> beyond = session_->Run(
      "DELETE FROM entries WHERE region = $1 AND line > $2", {region_, Number(lastLine)});
  if (!beyond) return Fail();
  std::int64_t removed = *beyond;
  for (const std::int64_t line : notEntries_) {
    const std::optional<std::int64_t> gone = session_->Run(
        "DELETE FROM entries WHERE region = $1 AND line = $2", {region_, Number(line)});
    if (!gone) return Fail();
    removed += *gone;
  }
  notEntries_.clear();
  // A region loaded for the first time holds just what was written (counting a million rows
  // again would cost a tenth of the load).
  const std::optional<std::int64_t> after =
      before_ == 0 ? written
                   : session_->Number("SELECT COUNT(*) FROM entries WHERE region = $1", {region_});
  if (!after) return Fail();
  const std::int64_t added = *after - before_ + removed;
  err_ << kName << ": " << Printable(where_) << ": region " << Printable(region_) << " from "
       << Printable(database_) << ": " << Counted(added, "entry") << " added, "
       << Counted(*written - added, "entry") << " changed, " << Counted(removed, "entry")
       << " removed; " << *after << " in all\n";
  return true;
}

bool DatabaseLoad::Finish() {
  if (failed_) return false;
  if (!begun_ && !Begin()) return false;
  if (!session_->Run("COMMIT")) return Fail();
  begun_ = false;
  return true;
}
