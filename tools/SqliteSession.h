#pragma once

#include <map>
#include <memory>
#include <string>

#include "tools/DatabaseLoad.h"

struct sqlite3;
struct sqlite3_stmt;

/// A SQLite database file as a SqlSession. Statements are prepared once and kept.
class SqliteSession : public SqlSession {
 public:
  /// Opens (or creates) the database at path; nothing, with error set, when it cannot.
  static std::unique_ptr<SqliteSession> Open(const std::string& path, std::string* error);
  ~SqliteSession() override;
  SqliteSession(const SqliteSession&) = delete;
  SqliteSession& operator=(const SqliteSession&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
  std::optional<std::int64_t> Run(const std::string& sql,
                                  const std::vector<SqlValue>& values = {}) override;
  std::optional<std::int64_t> Number(const std::string& sql,
                                     const std::vector<SqlValue>& values) override;
  bool BeginRows(bool fresh) override;
  bool Row(const EntryRow& row) override;
  std::optional<std::int64_t> EndRows() override;
  std::string Error() const override { return error_; }

 private:
  explicit SqliteSession(sqlite3* db) : db_(db) {}
  sqlite3_stmt* Prepared(const std::string& sql);
  bool Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values);
  bool Failed();

  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> statements_;
  std::string error_;
  std::int64_t written_ = 0;
  sqlite3_stmt* upsert_ = nullptr;  // the entry rows' statement, owned by statements_
};
