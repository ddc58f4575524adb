/*
 * Loads rows into PostgreSQL through function pointers taken from libpq at run time. Connect must
 * succeed before anything else here is used, since it loads the library that every later call goes
 * through. A load runs BeginRows, then Row for each entry, then EndRows; Row gathers COPY text in
 * buffer_, and Send passes it on in large blocks. fresh_, set by BeginRows, decides in EndRows
 * whether the copied rows are already in place or still have to be upserted from the staging
 * table. Failed statements leave their text in error_.
 */
#include "tools/PostgresSession.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <type_traits>

namespace {

// libpq is opened when a load into PostgreSQL begins, not linked: it brings a dozen libraries
// (TLS, Kerberos, LDAP) whose loading would cost every other run of the export as much as
// writing a hundred thousand rows.
struct LibPq {
  // decltype does not evaluate its operand, so these take their signatures from libpq-fe.h without
  // making the program link to the library.
  decltype(&::PQclear) clear = nullptr;
  decltype(&::PQcmdTuples) cmdTuples = nullptr;
  decltype(&::PQconnectdb) connectdb = nullptr;
  decltype(&::PQerrorMessage) errorMessage = nullptr;
  decltype(&::PQexec) exec = nullptr;
  decltype(&::PQexecParams) execParams = nullptr;
  decltype(&::PQfinish) finish = nullptr;
  decltype(&::PQgetResult) getResult = nullptr;
  decltype(&::PQgetvalue) getvalue = nullptr;
  decltype(&::PQntuples) ntuples = nullptr;
  decltype(&::PQputCopyData) putCopyData = nullptr;
  decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
  decltype(&::PQresultStatus) resultStatus = nullptr;
  decltype(&::PQsetClientEncoding) setClientEncoding = nullptr;
  decltype(&::PQstatus) status = nullptr;
};

constexpr const char* kLibPq = "libpq.so.5";

// The library's functions; nullptr, with error set, when it cannot be loaded.
const LibPq* LoadLibPq(std::string* error) {
  // Set up once, on the first call; a failed load is kept too, so later calls report the same
  // failure without trying again.
  static LibPq pq;
  static std::string failure;
  static const bool loaded = [] {
    // RTLD_NOW makes an unresolved dependency fail here instead of at some later call. The handle
    // is never closed, as the pointers in pq need the library to stay loaded.
    void* library = dlopen(kLibPq, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      failure = std::string("cannot load ") + kLibPq + ": " + dlerror();
      return false;
    }
    const auto resolve = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
      if (function == nullptr && failure.empty()) failure = std::string(kLibPq) + " has no " + name;
    };
    resolve(pq.clear, "PQclear");
    resolve(pq.cmdTuples, "PQcmdTuples");
    resolve(pq.connectdb, "PQconnectdb");
    resolve(pq.errorMessage, "PQerrorMessage");
    resolve(pq.exec, "PQexec");
    resolve(pq.execParams, "PQexecParams");
    resolve(pq.finish, "PQfinish");
    resolve(pq.getResult, "PQgetResult");
    resolve(pq.getvalue, "PQgetvalue");
    resolve(pq.ntuples, "PQntuples");
    resolve(pq.putCopyData, "PQputCopyData");
    resolve(pq.putCopyEnd, "PQputCopyEnd");
    resolve(pq.resultStatus, "PQresultStatus");
    resolve(pq.setClientEncoding, "PQsetClientEncoding");
    resolve(pq.status, "PQstatus");
    return failure.empty();
  }();
  if (!loaded && error != nullptr) *error = failure;
  return loaded ? &pq : nullptr;
}

// The library, once Connect has loaded it.
const LibPq& Pq() { return *LoadLibPq(nullptr); }

// Checked after each whole row, so a block runs over it by less than one row and never splits one.
constexpr std::size_t kSendSize = 256 * 1024;

// A finished result, cleared on every way out.
struct Result {
  explicit Result(PGresult* result) : get(result) {}
  // PQclear accepts null, which PQexec gives when memory runs out, so get needs no test.
  ~Result() { Pq().clear(get); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  PGresult* get;
};

// A field of COPY's text format: backslash, tab, line feed and carriage return escaped.
void AppendCopyText(const std::string& text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      // Without the doubled backslash, a text that reads \N would arrive as NULL; it goes out as
      // \\N.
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

// Names the columns for both the COPY and the SELECT of the upsert; their order must be the order
// in which Row writes its ten fields.
std::string ColumnList() {
  std::string names;
  for (const std::string& column : EntryColumns()) names += (names.empty() ? "" : ", ") + column;
  return names;
}

}  // namespace

std::unique_ptr<PostgresSession> PostgresSession::Connect(const std::string& conninfo, std::string* error) {
  if (LoadLibPq(error) == nullptr) return nullptr;
  PGconn* connection = Pq().connectdb(conninfo.c_str());
  if (connection == nullptr || Pq().status(connection) != CONNECTION_OK) {
    if (error != nullptr) {
      *error = "cannot connect to PostgreSQL: " +
               std::string(connection == nullptr ? "out of memory" : Pq().errorMessage(connection));
      while (!error->empty() && error->back() == '\n') error->pop_back();
    }
    // Comes after the message is copied, because PQfinish frees it with the connection; it also
    // accepts null.
    Pq().finish(connection);
    return nullptr;
  }
  // Every text the load sends is UTF-8, whatever the server's default.
  if (Pq().setClientEncoding(connection, "UTF8") != 0) {
    if (error != nullptr) *error = "cannot set the client encoding to UTF8";
    Pq().finish(connection);
    return nullptr;
  }
  // The schema's "already exists, skipping" notices on every later run say nothing to the user.
  Pq().clear(Pq().exec(connection, "SET client_min_messages = warning"));
  return std::unique_ptr<PostgresSession>(new PostgresSession(connection));
}

PostgresSession::~PostgresSession() { Pq().finish(connection_); }

// Takes over libpq's message without its closing line feeds; the constant false lets callers write
// return Failed().
bool PostgresSession::Failed() {
  error_ = Pq().errorMessage(connection_);
  while (!error_.empty() && error_.back() == '\n') error_.pop_back();
  return false;
}

std::optional<std::int64_t> PostgresSession::Run(const std::string& sql, const std::vector<SqlValue>& values) {
  std::vector<const char*> pointers;
  // The pointers borrow the strings in values; a null pointer is how libpq takes an SQL NULL.
  for (const SqlValue& value : values) pointers.push_back(value ? value->c_str() : nullptr);
  const Result result(Pq().execParams(connection_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                                   pointers.data(), nullptr, nullptr, 0));
  const ExecStatusType status = Pq().resultStatus(result.get);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Failed();
    return std::nullopt;
  }
  // Statements without a row count, such as CREATE TABLE, give an empty string here and so 0;
  // BeginRows therefore tests the optional, not the number.
  return std::atoll(Pq().cmdTuples(result.get));
}

std::optional<std::int64_t> PostgresSession::Number(const std::string& sql, const std::vector<SqlValue>& values) {
  std::vector<const char*> pointers;
  for (const SqlValue& value : values) pointers.push_back(value ? value->c_str() : nullptr);
  const Result result(Pq().execParams(connection_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                                   pointers.data(), nullptr, nullptr, 0));
  if (Pq().resultStatus(result.get) != PGRES_TUPLES_OK || Pq().ntuples(result.get) < 1) {
    Failed();
    return std::nullopt;
  }
  return std::atoll(Pq().getvalue(result.get, 0, 0));
}

bool PostgresSession::BeginRows(bool fresh) {
  fresh_ = fresh;
  buffer_.clear();
  // ON COMMIT DROP ties the staging table to the open transaction: outside one it would vanish
  // before the TRUNCATE. The TRUNCATE clears the rows of an earlier load in the same transaction.
  if (!fresh && (!Run("CREATE TEMP TABLE IF NOT EXISTS entries_load (LIKE entries) ON COMMIT DROP") ||
                 !Run("TRUNCATE entries_load"))) {
    return false;
  }
  const std::string copy = "COPY " + std::string(fresh ? "entries" : "entries_load") + " (" + ColumnList() +
                           ") FROM STDIN";
  const Result result(Pq().exec(connection_, copy.c_str()));
  if (Pq().resultStatus(result.get) != PGRES_COPY_IN) return Failed();
  return true;
}

bool PostgresSession::Send() {
  if (Pq().putCopyData(connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1) return Failed();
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
    // Written unescaped, since this is COPY's mark for NULL; an empty string would be a different
    // value.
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
  // Ends the data; whether the server accepted the rows shows only in the results read below.
  if (Pq().putCopyEnd(connection_, nullptr) != 1) {
    Failed();
    return std::nullopt;
  }
  std::int64_t copied = 0;
  bool ok = true;
  // Read until null even after a failure: libpq takes no new command before that, and the upsert
  // needs one.
  while (PGresult* next = Pq().getResult(connection_)) {
    const Result result(next);
    if (Pq().resultStatus(result.get) != PGRES_COMMAND_OK) ok = Failed();
    if (ok) copied = std::atoll(Pq().cmdTuples(result.get));
  }
  if (!ok) return std::nullopt;
  if (fresh_) return copied;
  return Run(EntryUpsert(SqlDialect::Postgres, "SELECT " + ColumnList() + " FROM entries_load"));
}
