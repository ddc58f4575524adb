/*
 * Runs SQL over one libpq connection and bulk loads entry rows with COPY. BeginRows opens the
 * copy, Row appends escaped lines to a shared buffer that Send passes on, and EndRows sends the
 * rest, ends the copy and reads its outcome. Between BeginRows and EndRows the connection is in
 * copy mode, so Run and Number have no place there. A fresh load copies straight into entries; any
 * other fills a temporary table, from which EndRows upserts. Failures leave libpq's message,
 * passwords masked, in error_.
 */
#include "tools/PostgresSession.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/postgres/LibPq.h"
#include "platform/postgres/PgConnection.h"
#include "tools/MessageText.h"

namespace {

// Row sends the buffer once it holds at least this many bytes (262,144), so it can run over by
// part of a row.
constexpr std::size_t kSendSize = std::size_t{256} * 1024;

// A finished result, cleared on every way out.
struct Result {
  explicit Result(PGresult* result) : get(result) {}
  ~Result() { Pq().clear(get); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get;
};

// A field of COPY's text format: backslash, tab, line feed and carriage return escaped.
void AppendCopyText(const std::string& text, std::string& out) {
  // A bare tab would end the field and a bare line feed the row. Doubling the backslash also keeps
  // a text that reads \N from being taken for a null.
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

void AppendNumber(std::int64_t value, std::string& out) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room for any.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Serves both the COPY and the SELECT of the upsert, so the two agree on the column order, which
// Row must follow.
std::string ColumnList() {
  std::string names;
  for (const std::string& column : EntryColumns()) names += (names.empty() ? "" : ", ") + column;
  return names;
}

}  // namespace

std::unique_ptr<PostgresSession> PostgresSession::Connect(const std::string& conninfo,
                                                          std::string* error) {
  if (LoadLibPq(error) == nullptr) return nullptr;
  ConnectionPasswords passwords(conninfo);
  std::string why;
  PGconn* connection = ConnectWithin(conninfo, kDefaultConnectTimeout, &why);
  if (connection == nullptr) {
    if (error != nullptr) {
      const std::string shown = passwords.Shown();
      *error = "cannot connect to PostgreSQL at " + Quoted(shown, shown.size()) + ": " +
               passwords.Masked(why);
    }
    return nullptr;
  }
  // Every text the load sends is UTF-8, whatever the server's default.
  if (Pq().setClientEncoding(connection, "UTF8") != 0) {
    if (error != nullptr) *error = "cannot set the client encoding to UTF8";
    // No session owns the connection yet, so this way out has to close it.
    Pq().finish(connection);
    return nullptr;
  }
  // The schema's "already exists, skipping" notices on every later run say nothing to the user.
  Pq().clear(Pq().exec(connection, "SET client_min_messages = warning"));
  return std::unique_ptr<PostgresSession>(new PostgresSession(connection, std::move(passwords)));
}

PostgresSession::~PostgresSession() { Pq().finish(connection_); }

// Returns false in every case, so that a bool method can end with it. It must run before the next
// command on the connection, which would replace the message.
bool PostgresSession::Failed() {
  error_ = passwords_.Masked(Pq().errorMessage(connection_));
  while (!error_.empty() && error_.back() == '\n') error_.pop_back();
  return false;
}

std::optional<std::int64_t> PostgresSession::Run(const std::string& sql,
                                                 const std::vector<SqlValue>& values) {
  std::vector<const char*> pointers;
  pointers.reserve(values.size());
  // A null pointer stands for SQL NULL. The others point into values, which outlives the call.
  for (const SqlValue& value : values) pointers.push_back(value ? value->c_str() : nullptr);
  const Result result(Pq().execParams(connection_, sql.c_str(), static_cast<int>(pointers.size()),
                                      nullptr, pointers.data(), nullptr, nullptr, 0));
  const ExecStatusType status = Pq().resultStatus(result.get);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Failed();
    return std::nullopt;
  }
  // A command that reports no row count, such as CREATE TABLE, gives an empty string and so 0.
  // That is still success: callers test whether the optional holds a value, not the count.
  return std::atoll(Pq().cmdTuples(result.get));
}

std::optional<std::int64_t> PostgresSession::Number(const std::string& sql,
                                                    const std::vector<SqlValue>& values) {
  std::vector<const char*> pointers;
  pointers.reserve(values.size());
  for (const SqlValue& value : values) pointers.push_back(value ? value->c_str() : nullptr);
  const Result result(Pq().execParams(connection_, sql.c_str(), static_cast<int>(pointers.size()),
                                      nullptr, pointers.data(), nullptr, nullptr, 0));
  if (Pq().resultStatus(result.get) != PGRES_TUPLES_OK || Pq().ntuples(result.get) < 1) {
    Failed();
    return std::nullopt;
  }
  // Just the first field of the first row is read; a NULL there comes back as an empty string and
  // gives 0.
  return std::atoll(Pq().getvalue(result.get, 0, 0));
}

bool PostgresSession::BeginRows(bool fresh) {
  fresh_ = fresh;
  buffer_.clear();
  // ON COMMIT DROP needs an open transaction around the whole load: without one the table would be
  // gone as soon as its CREATE had run. A later load in the same transaction finds the table still
  // there, and TRUNCATE rids it of the earlier rows.
  if (!fresh &&
      (!Run("CREATE TEMP TABLE IF NOT EXISTS entries_load (LIKE entries) ON COMMIT DROP") ||
       !Run("TRUNCATE entries_load"))) {
    return false;
  }
  const std::string copy = "COPY " + std::string(fresh ? "entries" : "entries_load") + " (" +
                           ColumnList() + ") FROM STDIN";
  const Result result(Pq().exec(connection_, copy.c_str()));
  if (Pq().resultStatus(result.get) != PGRES_COPY_IN) return Failed();
  return true;
}

bool PostgresSession::Send() {
  if (Pq().putCopyData(connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1)
    return Failed();
  buffer_.clear();
  return true;
}

bool PostgresSession::Row(const EntryRow& row) {
  AppendCopyText(row.region, buffer_);
  buffer_ += '\t';
  AppendNumber(row.line, buffer_);
  buffer_ += '\t';
  if (row.siteCode) {
    AppendCopyText(*row.siteCode, buffer_);
  } else {
    // COPY's mark for null, written directly because AppendCopyText would double its backslash.
    buffer_ += "\\N";
  }
  buffer_ += '\t';
  AppendCopyText(row.spaceCode, buffer_);
  // In the order of EntryColumns.
  for (const std::int32_t number : {row.spaceNumber, row.contextNumber, row.elementNumber,
                                    row.taxonNumber, row.bagNumber, row.bones}) {
    buffer_ += '\t';
    AppendNumber(number, buffer_);
  }
  buffer_ += '\n';
  // Most rows just join the buffer, so true does not mean that the server has accepted the row; a
  // bad value may not show until EndRows.
  return buffer_.size() < kSendSize || Send();
}

std::optional<std::int64_t> PostgresSession::EndRows() {
  if (!buffer_.empty() && !Send()) return std::nullopt;
  // The null argument ends the copy normally; a message there would make the server fail it.
  if (Pq().putCopyEnd(connection_, nullptr) != 1) {
    Failed();
    return std::nullopt;
  }
  std::int64_t copied = 0;
  bool ok = true;
  // libpq takes no new command until getResult has returned null, so the loop goes on after a
  // failure, and the upsert has to wait for its end.
  while (PGresult* next = Pq().getResult(connection_)) {
    const Result result(next);
    if (Pq().resultStatus(result.get) != PGRES_COMMAND_OK) ok = Failed();
    if (ok) copied = std::atoll(Pq().cmdTuples(result.get));
  }
  if (!ok) return std::nullopt;
  if (fresh_) return copied;
  return Run(EntryUpsert(SqlDialect::Postgres, "SELECT " + ColumnList() + " FROM entries_load"));
}
