#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/EntrySink.h"
#include "tools/LoadSchema.h"

/// One entry as the entries table holds it, its fields in the order of EntryColumns.
struct EntryRow {
  std::string region;
  std::int64_t line = 0;
  std::optional<std::string> siteCode;
  std::string spaceCode;
  std::int32_t spaceNumber = 0;
  std::int32_t contextNumber = 0;
  std::int32_t elementNumber = 0;
  std::int32_t taxonNumber = 0;
  std::int32_t bagNumber = 0;
  std::int32_t bones = 0;
};

/// A parameter of a statement: a text, or NULL.
using SqlValue = std::optional<std::string>;

/// What the load needs of a database connection. Every call returns false (or nothing) on
/// failure, with Error() telling why.
class SqlSession {
 public:
  virtual ~SqlSession() = default;

  virtual SqlDialect Dialect() const = 0;
  /// Runs one statement with parameters $1, $2, ... given as text; the rows it changed.
  virtual std::optional<std::int64_t> Run(const std::string& sql,
                                          const std::vector<SqlValue>& values = {}) = 0;
  /// The first column of the first row of a query, as a number.
  virtual std::optional<std::int64_t> Number(const std::string& sql,
                                             const std::vector<SqlValue>& values) = 0;
  /// Writes the entries of one region, each row upserted; fresh when the region has none yet
  /// (then a plain bulk insert is enough). Rows of the region that were not written are left.
  virtual bool BeginRows(bool fresh) = 0;
  virtual bool Row(const EntryRow& row) = 0;
  /// Ends the rows; the number of rows added or changed.
  virtual std::optional<std::int64_t> EndRows() = 0;
  /// Why the last call failed.
  virtual std::string Error() const = 0;
};

/// Loads the entries and the names of every region into a database, in one transaction: the
/// region's names are replaced by those its files hold now, its entries are added where new,
/// rewritten where changed, and removed where the database file no longer holds them. What
/// each region's load did goes to err; a failure rolls everything back.
class DatabaseLoad : public EntrySink {
 public:
  /// where names the database for messages.
  DatabaseLoad(std::unique_ptr<SqlSession> session, std::string where, std::ostream& err);

  bool BeginRegion(const RegionFiles& region, const ReferenceTables& tables,
                   const std::string& database) override;
  void Add(std::int64_t line, const EntryLine& entry) override;
  void NotAnEntry(std::int64_t line) override;
  bool EndRegion(std::int64_t lastLine) override;
  bool Finish() override;

 private:
  bool Fail();
  bool Begin();
  bool LoadNames(const RegionFiles& region, const ReferenceTables& tables);

  std::unique_ptr<SqlSession> session_;
  std::string where_;
  std::ostream& err_;
  bool begun_ = false;
  bool failed_ = false;
  const ReferenceTables* tables_ = nullptr;
  std::string region_;
  std::string database_;
  std::int64_t before_ = 0;
  EntryRow row_;
  std::vector<std::int64_t> notEntries_;  // lines of the region's database that hold no entry
};
