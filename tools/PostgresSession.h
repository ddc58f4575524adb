#pragma once

#include <memory>
#include <string>

#include "tools/DatabaseLoad.h"

struct pg_conn;

/// A PostgreSQL database reached through libpq as a SqlSession. The entries go in by COPY: into
/// the table itself for a region it has none of yet, else into a staging table from which they
/// are upserted.
class PostgresSession : public SqlSession {
public:
  /// Connects with a libpq connection string; nothing, with error set, when it cannot.
  static std::unique_ptr<PostgresSession> Connect(const std::string& conninfo, std::string* error);
  ~PostgresSession() override;
  PostgresSession(const PostgresSession&) = delete;
  PostgresSession& operator=(const PostgresSession&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  std::optional<std::int64_t> Run(const std::string& sql, const std::vector<SqlValue>& values = {}) override;
  std::optional<std::int64_t> Number(const std::string& sql, const std::vector<SqlValue>& values) override;
  bool BeginRows(bool fresh) override;
  bool Row(const EntryRow& row) override;
  std::optional<std::int64_t> EndRows() override;
  std::string Error() const override { return error_; }

private:
  explicit PostgresSession(pg_conn* connection) : connection_(connection) {}
  bool Failed();
  bool Send();

  pg_conn* connection_;
  std::string error_;
  bool fresh_ = false;
  std::string buffer_;
};
