#include "tools/PostgresSession.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

namespace {

constexpr std::size_t kSendSize = 256 * 1024;

// A finished result, cleared on every way out.
struct Result {
  explicit Result(PGresult* result) : get(result) {}
  ~Result() { PQclear(get); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get;
};

// A field of COPY's text format: backslash, tab, line feed and carriage return escaped.
void AppendCopyText(const std::string& text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

void AppendNumber(std::int64_t value, std::string& out) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

std::string ColumnList() {
  std::string names;
  for (const std::string& column : EntryColumns()) names += (names.empty() ? "" : ", ") + column;
  return names;
}

}  // namespace

std::unique_ptr<PostgresSession> PostgresSession::Connect(const std::string& conninfo, std::string* error) {
  PGconn* connection = PQconnectdb(conninfo.c_str());
  if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) {
    if (error != nullptr) {
      *error = "cannot connect to PostgreSQL: " +
               std::string(connection == nullptr ? "out of memory" : PQerrorMessage(connection));
      while (!error->empty() && error->back() == '\n') error->pop_back();
    }
    PQfinish(connection);
    return nullptr;
  }
  // Every text the load sends is UTF-8, whatever the server's default.
  if (PQsetClientEncoding(connection, "UTF8") != 0) {
    if (error != nullptr) *error = "cannot set the client encoding to UTF8";
    PQfinish(connection);
    return nullptr;
  }
  // The schema's "already exists, skipping" notices on every later run say nothing to the user.
  PQclear(PQexec(connection, "SET client_min_messages = warning"));
  return std::unique_ptr<PostgresSession>(new PostgresSession(connection));
}

PostgresSession::~PostgresSession() { PQfinish(connection_); }

bool PostgresSession::Failed() {
  error_ = PQerrorMessage(connection_);
  while (!error_.empty() && error_.back() == '\n') error_.pop_back();
  return false;
}

std::optional<std::int64_t> PostgresSession::Run(const std::string& sql, const std::vector<SqlValue>& values) {
  std::vector<const char*> pointers;
  for (const SqlValue& value : values) pointers.push_back(value ? value->c_str() : nullptr);
  const Result result(PQexecParams(connection_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                                   pointers.data(), nullptr, nullptr, 0));
  const ExecStatusType status = PQresultStatus(result.get);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Failed();
    return std::nullopt;
  }
  return std::atoll(PQcmdTuples(result.get));
}

std::optional<std::int64_t> PostgresSession::Number(const std::string& sql, const std::vector<SqlValue>& values) {
  std::vector<const char*> pointers;
  for (const SqlValue& value : values) pointers.push_back(value ? value->c_str() : nullptr);
  const Result result(PQexecParams(connection_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                                   pointers.data(), nullptr, nullptr, 0));
  if (PQresultStatus(result.get) != PGRES_TUPLES_OK || PQntuples(result.get) < 1) {
    Failed();
    return std::nullopt;
  }
  return std::atoll(PQgetvalue(result.get, 0, 0));
}

bool PostgresSession::BeginRows(bool fresh) {
  fresh_ = fresh;
  buffer_.clear();
  if (!fresh && (!Run("CREATE TEMP TABLE IF NOT EXISTS entries_load (LIKE entries) ON COMMIT DROP") ||
                 !Run("TRUNCATE entries_load"))) {
    return false;
  }
  const std::string copy = "COPY " + std::string(fresh ? "entries" : "entries_load") + " (" + ColumnList() +
                           ") FROM STDIN";
  const Result result(PQexec(connection_, copy.c_str()));
  if (PQresultStatus(result.get) != PGRES_COPY_IN) return Failed();
  return true;
}

bool PostgresSession::Send() {
  if (PQputCopyData(connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) return Failed();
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
    buffer_ += "\\N";
  }
  buffer_ += '\t';
  AppendCopyText(row.spaceCode, buffer_);
  for (const std::int32_t number :
       {row.spaceNumber, row.contextNumber, row.elementNumber, row.bones, row.taxonNumber, row.bagNumber}) {
    buffer_ += '\t';
    AppendNumber(number, buffer_);
  }
  buffer_ += '\n';
  return buffer_.size() < kSendSize || Send();
}

std::optional<std::int64_t> PostgresSession::EndRows() {
  if (!buffer_.empty() && !Send()) return std::nullopt;
  if (PQputCopyEnd(connection_, nullptr) != 1) {
    Failed();
    return std::nullopt;
  }
  std::int64_t copied = 0;
  bool ok = true;
  while (PGresult* next = PQgetResult(connection_)) {
    const Result result(next);
    if (PQresultStatus(result.get) != PGRES_COMMAND_OK) ok = Failed();
    if (ok) copied = std::atoll(PQcmdTuples(result.get));
  }
  if (!ok) return std::nullopt;
  if (fresh_) return copied;
  return Run(EntryUpsert(SqlDialect::Postgres, "SELECT " + ColumnList() + " FROM entries_load"));
}
