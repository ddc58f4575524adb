#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/DatabaseLoad.h"

struct pg_conn;

/// The passwords of a libpq connection string, so that no message shows one: a URI's
/// user:PASSWORD@ and ?password= parameter, a keyword string's password=VALUE (quoted or not).
/// Each is found where its user means it, also in a string that libpq cannot read or reads
/// otherwise (a URI password with an unencoded '/' or '@').
class ConnectionPasswords {
public:
  /// The passwords conninfo holds.
  explicit ConnectionPasswords(std::string conninfo);

  /// Whether conninfo holds a password that is not empty.
  bool Any() const { return !found_.empty(); }
  /// conninfo with each password (and a quoted one's quotes) replaced by ***.
  std::string Shown() const;
  /// text, a message of libpq or the server, with every trace of a password replaced by ***: its
  /// text as written and as libpq decodes it, and the part of a quoted piece of conninfo that
  /// overlaps one (libpq echoes pieces of a string it cannot read).
  std::string Masked(std::string_view text) const;

private:
  struct Found {
    std::size_t begin;  // the password's text as written, from begin to end of conninfo_
    std::size_t end;
    bool quoted;  // between single quotes, which go with it when it is shown masked
    std::string decoded;  // as libpq reads it: escapes or percent-encoding undone
  };
  void FindInKeywords();
  void FindInUri(std::size_t start, std::size_t stop);
  void Add(std::size_t begin, std::size_t end, bool quoted, std::string decoded);

  std::string conninfo_;
  std::vector<Found> found_;
};

/// A PostgreSQL database reached through libpq as a SqlSession. The entries go in by COPY: into
/// the table itself for a region it has none of yet, else into a staging table from which they
/// are upserted.
class PostgresSession : public SqlSession {
public:
  /// Connects with a libpq connection string, giving up after 10 s unless the string sets
  /// connect_timeout (or PGCONNECT_TIMEOUT is set); nothing, with error set, when it cannot. No
  /// message, then or later, shows a password the string holds.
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
