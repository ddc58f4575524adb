#include "tools/PostgresSession.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>

#include "tools/MessageText.h"

namespace {

// libpq is opened when a load into PostgreSQL begins, not linked: it brings a dozen libraries
// (TLS, Kerberos, LDAP) whose loading would cost every other run of the export as much as
// writing a hundred thousand rows.
struct LibPq {
  decltype(&::PQclear) clear = nullptr;
  decltype(&::PQcmdTuples) cmdTuples = nullptr;
  decltype(&::PQconnectdbParams) connectdbParams = nullptr;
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
  static LibPq pq;
  static std::string failure;
  static const bool loaded = [] {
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
    resolve(pq.connectdbParams, "PQconnectdbParams");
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

constexpr std::size_t kSendSize = 256 * 1024;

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

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A URI piece as libpq reads it; nothing where its percent-encoding is broken or holds %00.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (ec != std::errc() || end != text.data() + i + 3 || value == 0) return std::nullopt;
    decoded += static_cast<char>(value);
    i += 2;
  }
  return decoded;
}

constexpr std::string_view kUriPrefixes[] = {"postgresql://", "postgres://"};

// Waits at most this long for a server unless the user said otherwise: a silent one (a firewall
// that drops the packets, a host half up) would keep the export waiting for ever.
constexpr const char* kConnectTimeout = "10";

// libpq's connection for conninfo. The string goes in as an expanded dbname after the default
// timeout, so a connect_timeout of its own replaces that one.
PGconn* Open(const std::string& conninfo) {
  const char* keywords[] = {"connect_timeout", "dbname", nullptr};
  const char* values[] = {kConnectTimeout, conninfo.c_str(), nullptr};
  const char* environment = std::getenv("PGCONNECT_TIMEOUT");
  const int first = environment != nullptr && *environment != '\0' ? 1 : 0;
  return Pq().connectdbParams(keywords + first, values + first, 1);
}

}  // namespace

ConnectionPasswords::ConnectionPasswords(std::string conninfo) : conninfo_(std::move(conninfo)) {
  const bool uri = std::any_of(std::begin(kUriPrefixes), std::end(kUriPrefixes),
                               [&](std::string_view prefix) { return conninfo_.rfind(prefix, 0) == 0; });
  if (!uri) FindInKeywords();
  // A URI anywhere, in any case: libpq echoes a keyword it cannot read, which may be one.
  const std::string lower = Lower(conninfo_);
  const std::size_t first = std::find_if_not(lower.begin(), lower.end(), IsSpace) - lower.begin();
  for (const std::string_view prefix : kUriPrefixes) {
    for (std::size_t at = lower.find(prefix); at != std::string::npos; at = lower.find(prefix, at + 1)) {
      std::size_t stop = conninfo_.size();
      if (at != first) stop = std::find_if(conninfo_.begin() + at, conninfo_.end(), IsSpace) - conninfo_.begin();
      FindInUri(at + prefix.size(), stop);
    }
  }
}

void ConnectionPasswords::Add(std::size_t begin, std::size_t end, bool quoted, std::string decoded) {
  if (begin < end) found_.push_back(Found{begin, end, quoted, std::move(decoded)});
}

// keyword = value pairs as libpq reads them (a value quoted or not, backslash escaping the next
// character), going on past a keyword without a value, which libpq stops at.
void ConnectionPasswords::FindInKeywords() {
  const std::string& s = conninfo_;
  std::size_t i = 0;
  const auto skipSpace = [&] {
    while (i < s.size() && IsSpace(s[i])) ++i;
  };
  while (true) {
    skipSpace();
    if (i == s.size()) return;
    const std::size_t keyBegin = i;
    while (i < s.size() && s[i] != '=' && !IsSpace(s[i])) ++i;
    const std::string keyword = Lower(std::string_view(s).substr(keyBegin, i - keyBegin));
    skipSpace();
    if (i == s.size() || s[i] != '=') continue;
    ++i;
    skipSpace();
    const bool quoted = i < s.size() && s[i] == '\'';
    if (quoted) ++i;
    const std::size_t valueBegin = i;
    std::string value;
    while (i < s.size() && (quoted ? s[i] != '\'' : !IsSpace(s[i]))) {
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      value += s[i++];
    }
    if (keyword == "password") Add(valueBegin, i, quoted, std::move(value));
    if (quoted && i < s.size()) ++i;
  }
}

// The URI from start (past its scheme) to stop. A user who wrote a '/' or '@' in the password
// unencoded means it to run to the last '@' before the query, where libpq ends it at the first '@'
// and reads a piece after a '/' as port or database, which it echoes; a '?' in the password hides
// that '@' from the first reading, so libpq's reading is taken too.
void ConnectionPasswords::FindInUri(std::size_t start, std::size_t stop) {
  const std::string_view s = std::string_view(conninfo_).substr(0, stop);
  const auto addEncoded = [&](std::size_t begin, std::size_t end) {
    Add(begin, end, false, PercentDecoded(s.substr(begin, end - begin)).value_or(""));
  };
  const std::size_t colon = s.find(':', start);
  const std::size_t firstAt = s.find('@', start);
  std::size_t credentialsEnd = start;
  const std::size_t meantAt = s.rfind('@', s.find('?', start));
  if (meantAt != std::string_view::npos && meantAt >= start) {
    if (colon < firstAt) addEncoded(colon + 1, meantAt);
    credentialsEnd = meantAt + 1;
  }
  const std::size_t libpqAt = s.find_first_of("@/", start);
  if (libpqAt != std::string_view::npos && s[libpqAt] == '@' && libpqAt >= credentialsEnd) {
    if (colon < libpqAt) addEncoded(colon + 1, libpqAt);
    credentialsEnd = libpqAt + 1;
  }
  const std::size_t query = s.find('?', credentialsEnd);
  if (query == std::string_view::npos) return;
  for (std::size_t begin = query + 1; begin <= s.size();) {
    const std::size_t end = std::min(s.find('&', begin), s.size());
    const std::size_t equals = s.find('=', begin);
    if (equals < end) {
      const std::string_view key = s.substr(begin, equals - begin);
      if (Lower(PercentDecoded(key).value_or(std::string(key))) == "password") addEncoded(equals + 1, end);
    }
    begin = end + 1;
  }
}

std::string ConnectionPasswords::Shown() const {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (const Found& found : found_) {
    const bool closed = found.quoted && found.end < conninfo_.size();
    spans.emplace_back(found.begin - (found.quoted ? 1 : 0), found.end + (closed ? 1 : 0));
  }
  std::sort(spans.begin(), spans.end());
  std::string shown;
  std::size_t done = 0;
  for (const auto& [begin, end] : spans) {
    if (end <= done) continue;
    if (begin >= done) {
      shown.append(conninfo_, done, begin - done);
      shown += "***";
    }
    done = end;
  }
  return shown.append(conninfo_, std::min(done, conninfo_.size()));
}

std::string ConnectionPasswords::Masked(std::string_view text) const {
  std::vector<bool> masked(text.size(), false);
  const auto mark = [&](std::size_t begin, std::size_t end) {
    std::fill(masked.begin() + static_cast<std::ptrdiff_t>(begin), masked.begin() + static_cast<std::ptrdiff_t>(end),
              true);
  };
  for (const Found& found : found_) {
    const std::string_view written = std::string_view(conninfo_).substr(found.begin, found.end - found.begin);
    for (const std::string_view needle : {written, std::string_view(found.decoded)}) {
      if (needle.empty()) continue;
      for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
        mark(at, at + needle.size());
      }
    }
  }
  // The pieces libpq echoes stand between double quotes.
  for (std::size_t open = text.find('"'); open != std::string_view::npos; open = text.find('"', open + 1)) {
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view piece = text.substr(open + 1, close - open - 1);
    for (std::size_t at = piece.empty() ? std::string::npos : conninfo_.find(piece); at != std::string::npos;
         at = conninfo_.find(piece, at + 1)) {
      for (const Found& found : found_) {
        const std::size_t begin = std::max(at, found.begin);
        const std::size_t end = std::min(at + piece.size(), found.end);
        if (begin < end) mark(open + 1 + begin - at, open + 1 + end - at);
      }
    }
    open = close;
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!masked[i]) {
      out += text[i];
    } else if (i == 0 || !masked[i - 1]) {
      out += "***";
    }
  }
  return out;
}

std::unique_ptr<PostgresSession> PostgresSession::Connect(const std::string& conninfo, std::string* error) {
  if (LoadLibPq(error) == nullptr) return nullptr;
  ConnectionPasswords passwords(conninfo);
  PGconn* connection = Open(conninfo);
  if (connection == nullptr || Pq().status(connection) != CONNECTION_OK) {
    if (error != nullptr) {
      const std::string shown = passwords.Shown();
      *error = "cannot connect to PostgreSQL at " + Quoted(shown, shown.size()) + ": " +
               passwords.Masked(connection == nullptr ? "out of memory" : Pq().errorMessage(connection));
      while (!error->empty() && error->back() == '\n') error->pop_back();
    }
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
  return std::unique_ptr<PostgresSession>(new PostgresSession(connection, std::move(passwords)));
}

PostgresSession::~PostgresSession() { Pq().finish(connection_); }

bool PostgresSession::Failed() {
  error_ = passwords_.Masked(Pq().errorMessage(connection_));
  while (!error_.empty() && error_.back() == '\n') error_.pop_back();
  return false;
}

std::optional<std::int64_t> PostgresSession::Run(const std::string& sql, const std::vector<SqlValue>& values) {
  std::vector<const char*> pointers;
  for (const SqlValue& value : values) pointers.push_back(value ? value->c_str() : nullptr);
  const Result result(Pq().execParams(connection_, sql.c_str(), static_cast<int>(pointers.size()), nullptr,
                                   pointers.data(), nullptr, nullptr, 0));
  const ExecStatusType status = Pq().resultStatus(result.get);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Failed();
    return std::nullopt;
  }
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
    buffer_ += "\\N";
  }
  buffer_ += '\t';
  AppendCopyText(row.spaceCode, buffer_);
  // In the order of EntryColumns.
  for (const std::int32_t number :
       {row.spaceNumber, row.contextNumber, row.elementNumber, row.taxonNumber, row.bagNumber, row.bones}) {
    buffer_ += '\t';
    AppendNumber(number, buffer_);
  }
  buffer_ += '\n';
  return buffer_.size() < kSendSize || Send();
}

std::optional<std::int64_t> PostgresSession::EndRows() {
  if (!buffer_.empty() && !Send()) return std::nullopt;
  if (Pq().putCopyEnd(connection_, nullptr) != 1) {
    Failed();
    return std::nullopt;
  }
  std::int64_t copied = 0;
  bool ok = true;
  while (PGresult* next = Pq().getResult(connection_)) {
    const Result result(next);
    if (Pq().resultStatus(result.get) != PGRES_COMMAND_OK) ok = Failed();
    if (ok) copied = std::atoll(Pq().cmdTuples(result.get));
  }
  if (!ok) return std::nullopt;
  if (fresh_) return copied;
  return Run(EntryUpsert(SqlDialect::Postgres, "SELECT " + ColumnList() + " FROM entries_load"));
}
