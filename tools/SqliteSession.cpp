/*
 * Runs SQL on one SQLite connection: single statements through Run and Number, entry rows in bulk
 * through BeginRows, then Row for each, then EndRows. The statements come from Prepared, which
 * keeps them by their text until the destructor, so what an earlier use left in one is cleared
 * before the next. When SQLite reports a failure its message is kept in error_, and the caller
 * gets false or an empty result.
 */
#include "tools/SqliteSession.h"

#include <sqlite3.h>

namespace {

// Another workstation's load waits this long for the database rather than failing at once.
constexpr int kBusyMilliseconds = 10000;

}  // namespace

std::unique_ptr<SqliteSession> SqliteSession::Open(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  const int result =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before the close. SQLite usually
    // hands out a connection even when opening fails, and that one has to be closed too.
    if (error != nullptr)
      *error = "cannot open " + path + ": " +
               (db == nullptr ? sqlite3_errstr(result) : sqlite3_errmsg(db));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyMilliseconds);
  return std::unique_ptr<SqliteSession>(new SqliteSession(db));
}

SqliteSession::~SqliteSession() {
  // sqlite3_close refuses to close while statements are left, so they go first.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  // An open transaction is rolled back by the close.
  sqlite3_close(db_);
}

bool SqliteSession::Failed() {
  // Copied at once, since the next SQLite call on db_ may replace the message.
  error_ = sqlite3_errmsg(db_);
  return false;
}

sqlite3_stmt* SqliteSession::Prepared(const std::string& sql) {
  const auto found = statements_.find(sql);
  if (found != statements_.end()) {
    sqlite3_reset(found->second);
    sqlite3_clear_bindings(found->second);
    return found->second;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    Failed();
    return nullptr;
  }
  statements_.emplace(sql, statement);
  return statement;
}

// Parameters count from 1, and an absent value becomes NULL. SQLITE_TRANSIENT makes SQLite copy
// the text, because the kept statement can outlive values.
bool SqliteSession::Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    const int result =
        values[i] ? sqlite3_bind_text(statement, index, values[i]->data(),
                                      static_cast<int>(values[i]->size()), SQLITE_TRANSIENT)
                  : sqlite3_bind_null(statement, index);
    if (result != SQLITE_OK) return Failed();
  }
  return true;
}

std::optional<std::int64_t> SqliteSession::Run(const std::string& sql,
                                               const std::vector<SqlValue>& values) {
  sqlite3_stmt* statement = Prepared(sql);
  if (statement == nullptr || !Bind(statement, values)) return std::nullopt;
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  if (result != SQLITE_DONE) {
    Failed();
    sqlite3_reset(statement);
    return std::nullopt;
  }
  // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so after another kind of
  // statement the number says only that it succeeded.
  return sqlite3_changes64(db_);
}

std::optional<std::int64_t> SqliteSession::Number(const std::string& sql,
                                                  const std::vector<SqlValue>& values) {
  sqlite3_stmt* statement = Prepared(sql);
  if (statement == nullptr || !Bind(statement, values)) return std::nullopt;
  if (sqlite3_step(statement) != SQLITE_ROW) {
    Failed();
    sqlite3_reset(statement);
    return std::nullopt;
  }
  // Read before the reset, which ends the row. Without the reset the unfinished query would keep
  // its read transaction open.
  const std::int64_t value = sqlite3_column_int64(statement, 0);
  sqlite3_reset(statement);
  return value;
}

bool SqliteSession::BeginRows(bool) {
  written_ = 0;
  upsert_ =
      Prepared(EntryUpsert(SqlDialect::Sqlite, "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)"));
  return upsert_ != nullptr;
}

bool SqliteSession::Row(const EntryRow& row) {
  sqlite3_stmt* statement = upsert_;
  sqlite3_reset(statement);
  const auto text = [&](int index, const std::string& value) {
    // SQLITE_STATIC makes no copy: the row's strings only have to last until the step below, and
    // the next row binds all ten parameters anew.
    return sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()),
                             SQLITE_STATIC);
  };
  // SQLITE_OK is 0, so the combined results stay 0 only if every bind succeeded.
  int bound = text(1, row.region) | sqlite3_bind_int64(statement, 2, row.line) |
              (row.siteCode ? text(3, *row.siteCode) : sqlite3_bind_null(statement, 3)) |
              text(4, row.spaceCode);
  // In the order of EntryColumns.
  const std::int32_t numbers[] = {row.spaceNumber, row.contextNumber, row.elementNumber,
                                  row.taxonNumber, row.bagNumber,     row.bones};
  for (int i = 0; i < 6; ++i) bound |= sqlite3_bind_int(statement, 5 + i, numbers[i]);
  if (bound != SQLITE_OK) return Failed();
  if (sqlite3_step(statement) != SQLITE_DONE) {
    Failed();
    sqlite3_reset(statement);
    return false;
  }
  written_ += sqlite3_changes64(db_);
  return true;
}

std::optional<std::int64_t> SqliteSession::EndRows() {
  sqlite3_reset(upsert_);
  return written_;
}
