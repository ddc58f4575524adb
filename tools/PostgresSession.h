#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/postgres/ConnectionPasswords.h"
#include "tools/DatabaseLoad.h"

struct pg_conn;

/// A PostgreSQL database reached through libpq as a SqlSession. The entries go in by COPY: into
/// the table itself for a region it has none of yet, else into a staging table from which they
/// are upserted.
class PostgresSession : public SqlSession {
 public:
  /// Connects with a libpq connection string, giving up after 10 s unless the string, its
  /// service file or PGCONNECT_TIMEOUT sets connect_timeout (ConnectWithin); nothing, with error
  /// set, when it cannot. No
  /// message, then or later, shows a password the string holds.
  static std::unique_ptr<PostgresSession> Connect(const std::string& conninfo, std::string* error);
  ~PostgresSession() override;
  PostgresSession(const PostgresSession&) = delete;
  PostgresSession& operator=(const PostgresSession&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  std::optional<std::int64_t> Run(const std::string& sql,
                                  const std::vector<SqlValue>& values = {}) override;
  std::optional<std::int64_t> Number(const std::string& sql,
                                     const std::vector<SqlValue>& values) override;
  bool BeginRows(bool fresh) override;
  bool Row(const EntryRow& row) override;
  std::optional<std::int64_t> EndRows() override;
  std::string Error() const override { return error_; }

 private:
  PostgresSession(pg_conn* connection, ConnectionPasswords passwords)
      : connection_(connection), passwords_(std::move(passwords)) {}
  bool Failed();
  bool Send();

  pg_conn* connection_;
  ConnectionPasswords passwords_;
  std::string error_;
  bool fresh_ = false;
  std::string buffer_;
};
