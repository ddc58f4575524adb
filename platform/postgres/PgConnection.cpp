/*
 * Connects to a PostgreSQL server through libpq and runs statements on it with waits that can be
 * given a limit. Connecting and running use libpq's asynchronous calls with poll on the socket
 * between them, so the deadlines are kept here. Plain and prepared statements meet in Run, which
 * sends, waits, then reads results until libpq has no more and hands one out as a PgResult that
 * owns its memory. An answer that misses its deadline cuts the connection, and the flag this sets
 * makes later statements fail before they are sent. libpq must be loaded first, which Open sees
 * to.
 */
#include "platform/postgres/PgConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

#include "platform/postgres/ConnectionPasswords.h"
#include "platform/postgres/LibPq.h"
#include "platform/postgres/PgFaults.h"

namespace {

using Clock = std::chrono::steady_clock;

// libpq ends its messages with a line feed, which would break a line of the caller's own; several
// at the end go too.
std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The connect_timeout libpq resolved for a connection being made (the string's, its service
// file's, PGCONNECT_TIMEOUT): libpq fills a service file's values in only for keys the string
// leaves out, so a default of ours given as a key would hide the service's. Nothing when none
// is set.
std::optional<long> ResolvedConnectTimeout(PGconn* connection) {
  PQconninfoOption* options = Pq().conninfo(connection);
  if (options == nullptr) return std::nullopt;
  std::optional<long> seconds;
  for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    if (std::strcmp(option->keyword, "connect_timeout") != 0) continue;
    // A key that is present but empty counts as unset, so the caller's default applies. The loop
    // is left by break, not return, so that the option array is still freed below.
    if (option->val == nullptr || *option->val == '\0') break;
    const std::string_view text = option->val;
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // libpq itself refuses a value that is not a number before this point.
    if (ec == std::errc() && end == text.data() + text.size()) seconds = value;
    break;
  }
  Pq().conninfoFree(options);
  return seconds;
}

// Waits until the socket is ready for what libpq asked, or the deadline; false at the deadline.
bool WaitForSocket(int socket, bool forWriting, std::optional<Clock::time_point> deadline) {
  pollfd watched{socket, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  while (true) {
    int timeout = -1;
    if (deadline) {
      // Worked out anew on each pass, so signals cannot stretch the wait: with 10 s allowed and a
      // signal after 4 s, the next poll gets about 6000 ms. Less than a whole millisecond left
      // rounds down to 0 and counts as expired.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      timeout = static_cast<int>(left);
    }
    const int ready = poll(&watched, 1, timeout);
    if (ready > 0) return true;
    if (ready == 0) return false;
    // A signal: wait on; any other failure is left for libpq to meet on the socket.
    if (errno != EINTR) return true;
  }
}

// The result's own message comes first; the connection's stands in when there is no result or its
// message is empty. The text is copied, so it outlives both.
std::string ResultError(PGresult* result, PGconn* connection) {
  const char* message = result != nullptr ? Pq().resultErrorMessage(result) : "";
  if (*message == '\0') message = Pq().errorMessage(connection);
  return WithoutLineEnd(message);
}

// A character that is no hex digit counts as 0, so callers must pass digits if they need to tell
// the two apart.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

pg_conn* ConnectWithin(const std::string& conninfo, std::chrono::seconds defaultTimeout,
                       std::string* error) {
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {conninfo.c_str(), nullptr};
  // The final 1 lets libpq expand dbname, so the whole keyword string or URI can be passed as that
  // one value.
  PGconn* connection = Pq().connectStartParams(keywords, values, 1);
  if (connection == nullptr) {
    if (error != nullptr) *error = "out of memory";
    return nullptr;
  }
  std::optional<Clock::time_point> deadline = Clock::now() + defaultTimeout;
  if (const std::optional<long> own = ResolvedConnectTimeout(connection)) {
    // A resolved limit replaces the default rather than adding to it: 3 gives a deadline 3 s from
    // now, while 0 or a negative number leaves no deadline, and WaitForSocket then polls without
    // end.
    deadline = *own > 0 ? std::optional(Clock::now() + std::chrono::seconds(*own)) : std::nullopt;
  }
  // As libpq's documentation says, start as though the last poll asked to write.
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  // A connection that is bad from the start skips the loop and is reported below. The socket is
  // asked for on every pass because libpq may change to another one while it connects, for example
  // when it tries the next address.
  while (Pq().status(connection) != CONNECTION_BAD && state != PGRES_POLLING_OK &&
         state != PGRES_POLLING_FAILED) {
    if (!WaitForSocket(Pq().socket(connection), state == PGRES_POLLING_WRITING, deadline)) {
      if (error != nullptr) *error = "timeout expired";
      Pq().finish(connection);
      return nullptr;
    }
    state = Pq().connectPoll(connection);
  }
  if (Pq().status(connection) == CONNECTION_OK) return connection;
  // The message belongs to the connection, so it is copied before finish frees it.
  if (error != nullptr) *error = WithoutLineEnd(Pq().errorMessage(connection));
  Pq().finish(connection);
  return nullptr;
}

// Takes ownership of result: the destructor clears it, so the caller must not.
PgResult::PgResult(pg_result* result, std::string error)
    : result_(result), error_(std::move(error)) {}

PgResult::~PgResult() {
  if (result_ != nullptr) Pq().clear(result_);
}

PgResult::PgResult(PgResult&& other) noexcept
    : result_(std::exchange(other.result_, nullptr)), error_(std::move(other.error_)) {}

PgResult& PgResult::operator=(PgResult&& other) noexcept {
  // Without this check a self-move would clear the result and then keep the pointer to it.
  if (this == &other) return *this;
  if (result_ != nullptr) Pq().clear(result_);
  result_ = std::exchange(other.result_, nullptr);
  error_ = std::move(other.error_);
  return *this;
}

std::string PgResult::SqlState() const {
  if (result_ == nullptr) return "";
  // libpq gives null when the result carries no such field, as for an error raised on the client's
  // side.
  const char* state = Pq().resultErrorField(result_, PG_DIAG_SQLSTATE);
  return state == nullptr ? "" : state;
}

int PgResult::Rows() const { return Ok() ? Pq().ntuples(result_) : 0; }

int PgResult::Columns() const { return Ok() ? Pq().nfields(result_) : 0; }

std::int64_t PgResult::Affected() const {
  if (!Ok()) return 0;
  // libpq gives an empty text for a command that counts no rows, such as SET; from_chars then
  // leaves rows at 0.
  const std::string_view text = Pq().cmdTuples(result_);
  std::int64_t rows = 0;
  std::from_chars(text.data(), text.data() + text.size(), rows);
  return rows;
}

// A failed result, or a row or column past the last, reads as NULL. Text, Number and Bytes rest on
// this check to keep libpq from being asked for a value that is not there.
bool PgResult::IsNull(int row, int column) const {
  return !Ok() || row >= Rows() || column >= Pq().nfields(result_) ||
         Pq().getisnull(result_, row, column) != 0;
}

// The view points into the result's memory, so it must not be used once this PgResult is destroyed
// or assigned to. The length comes from libpq, not from a search for a zero byte.
std::string_view PgResult::Text(int row, int column) const {
  if (IsNull(row, column)) return {};
  return std::string_view(Pq().getvalue(result_, row, column),
                          static_cast<std::size_t>(Pq().getlength(result_, row, column)));
}

std::optional<std::int64_t> PgResult::Number(int row, int column) const {
  if (IsNull(row, column)) return std::nullopt;
  const std::string_view text = Text(row, column);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits with an optional minus: "12" gives 12, while "12.5" stops at the
  // point and gives nothing, as does a number too large for 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string PgResult::Bytes(int row, int column) const {
  const std::string_view text = Text(row, column);
  std::string bytes;
  // Only the hex form is read; NULL or a text without the \x prefix gives no bytes. For \x4142 the
  // size is 6, so 6 / 2 - 1 = 2 bytes are reserved, and 4 * 16 + 1 = 65 makes the first one "A".
  if (text.size() < 2 || text.substr(0, 2) != "\\x") return bytes;
  bytes.reserve(text.size() / 2 - 1);
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    bytes += static_cast<char>(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
  }
  return bytes;
}

std::unique_ptr<PgConnection> PgConnection::Open(const std::string& conninfo, std::string* error,
                                                 std::chrono::seconds defaultTimeout) {
  // Refused before libpq reads it: a process's command line and environment are there for
  // every user of the machine to read.
  if (ConnectionPasswords(conninfo).Any()) {
    if (error != nullptr) {
      *error =
          "the connection string holds a password; keep it in ~/.pgpass (PGPASSFILE) or a "
          "service file instead";
    }
    return nullptr;
  }
  if (LoadLibPq(error) == nullptr) return nullptr;
  PGconn* connection = ConnectWithin(conninfo, defaultTimeout, error);
  if (connection == nullptr) return nullptr;
  // From here the object owns the connection, so each early return below closes it through the
  // destructor.
  std::unique_ptr<PgConnection> opened(new PgConnection(connection));
  // Every text sent is UTF-8, whatever the server's default.
  if (Pq().setClientEncoding(connection, "UTF8") != 0) {
    if (error != nullptr) *error = "cannot set the client encoding to UTF8";
    return nullptr;
  }
  // A schema's "already exists, skipping" notices say nothing to the user.
  if (!opened->Exec("SET client_min_messages = warning").Ok()) {
    if (error != nullptr) *error = opened->ConnectionError();
    return nullptr;
  }
  return opened;
}

PgConnection::~PgConnection() { Pq().finish(connection_); }

// libpq may still report a good status after Cut, until it next uses the socket, so the flag is
// asked first.
bool PgConnection::Lost() const { return cut_ || Pq().status(connection_) != CONNECTION_OK; }

std::string PgConnection::ConnectionError() const {
  return WithoutLineEnd(Pq().errorMessage(connection_));
}

void PgConnection::Cut() {
  const int socket = Pq().socket(connection_);
  // The socket is shut down but not closed: the descriptor still belongs to libpq, which closes it
  // when the destructor calls finish.
  if (socket >= 0) shutdown(socket, SHUT_RDWR);
  cut_ = true;
}

PgResult PgConnection::Exec(std::string_view sql, const std::vector<PgParam>& params,
                            std::optional<std::chrono::milliseconds> answerWithin) {
  return Run(sql, params, answerWithin, Form::Text);
}

PgResult PgConnection::ExecPrepared(const std::string& sql, const std::vector<PgParam>& params,
                                    std::optional<std::chrono::milliseconds> answerWithin) {
  if (!cut_ && prepared_.find(sql) == prepared_.end()) {
    // Made when first met, within the same wait; one that cannot be made runs as text, which
    // tells its failure.
    const std::string name = "s" + std::to_string(prepared_.size() + 1);
    bool made = Pq().sendPrepare(connection_, name.c_str(), sql.c_str(), 0, nullptr) == 1;
    if (made && !WaitForAnswer(Clock::now() + answerWithin.value_or(std::chrono::hours(1)),
                               answerWithin.has_value())) {
      Cut();
      return PgResult("the server did not answer in time");
    }
    // libpq takes no new command until getResult has returned null, so the results are drained
    // even after a failure.
    while (PGresult* next = Pq().getResult(connection_)) {
      made = made && Pq().resultStatus(next) == PGRES_COMMAND_OK;
      Pq().clear(next);
    }
    if (!made) return Run(sql, params, answerWithin, Form::Text);
    prepared_.emplace(sql, name);
  }
  // On a cut connection the statement may have no name in the map; Run returns before sending
  // anything, so the form chosen does not matter there.
  return Run(sql, params, answerWithin, cut_ ? Form::Text : Form::Prepared);
}

PgResult PgConnection::Run(std::string_view sql, const std::vector<PgParam>& params,
                           std::optional<std::chrono::milliseconds> answerWithin, Form form) {
  // The hour only fills in a value when no limit was given; WaitForAnswer ignores the deadline
  // then.
  const Clock::time_point deadline = Clock::now() + answerWithin.value_or(std::chrono::hours(1));
  PgFault fault = PgFault::DropBeforeSend;
  // Each call counts as one statement, including the SET that Open sends and the LISTEN of Listen;
  // the preparing step of ExecPrepared does not count. The fault variable means something only
  // when this is true.
  const bool faulted = PgFaultHits(fault);
  if (faulted && fault == PgFault::DropBeforeSend) Cut();
  if (cut_) return PgResult("the connection to the server was lost");
  const std::string text(sql);
  int sent = 0;
  if (params.empty()) {
    // Several statements in one string go as one simple query.
    sent = Pq().sendQuery(connection_, text.c_str());
  } else {
    // These arrays point into params, which must stay alive until the send call returns. A null
    // pointer sends NULL, and libpq heeds a length only for a parameter in binary format.
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const PgParam& param : params) {
      values.push_back(param.Value() ? param.Value()->data() : nullptr);
      lengths.push_back(param.Value() ? static_cast<int>(param.Value()->size()) : 0);
      formats.push_back(param.Binary() ? 1 : 0);
    }
    const auto name = prepared_.find(sql);
    sent = form == Form::Prepared
               ? Pq().sendQueryPrepared(connection_, name->second.c_str(),
                                        static_cast<int>(params.size()), values.data(),
                                        lengths.data(), formats.data(), 0)
               : Pq().sendQueryParams(connection_, text.c_str(), static_cast<int>(params.size()),
                                      nullptr, values.data(), lengths.data(), formats.data(), 0);
  }
  if (sent != 1)
    return PgResult(cut_ ? "the connection to the server was lost" : ConnectionError());
  if (!WaitForAnswer(deadline, answerWithin.has_value())) {
    // A late answer would otherwise be read as the answer to the next statement, so the connection
    // is given up. The message then names the limit: 2000 gives "2 s", 1500 gives "1500 ms".
    Cut();
    const std::int64_t waited = answerWithin.value_or(std::chrono::milliseconds(0)).count();
    return PgResult("the server did not answer within " +
                    (waited % 1000 == 0 ? std::to_string(waited / 1000) + " s"
                                        : std::to_string(waited) + " ms"));
  }
  if (faulted && fault == PgFault::DropAfterAnswer) {
    Cut();
    return PgResult("the connection to the server was lost");
  }
  // The last result is the statement's, unless one before it failed (a string of several).
  std::optional<PgResult> outcome;
  while (PGresult* next = Pq().getResult(connection_)) {
    if (outcome && !outcome->Ok()) {
      Pq().clear(next);
      continue;
    }
    const ExecStatusType status = Pq().resultStatus(next);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    // The PgResult owns next from here; replacing an earlier outcome destroys it and so clears its
    // result.
    outcome.emplace(next, ok ? "" : ResultError(next, connection_));
  }
  if (!outcome) return PgResult(ConnectionError());
  return std::move(*outcome);
}

// Reads until the answer is whole; false when the deadline passed first (timed) or the
// connection broke (then libpq's result says so).
bool PgConnection::WaitForAnswer(Clock::time_point deadline, bool timed) {
  // isBusy turns zero once getResult can return without blocking. Each wake-up may bring only part
  // of an answer, hence the loop.
  while (Pq().isBusy(connection_) != 0) {
    if (!WaitForSocket(Pq().socket(connection_), false,
                       timed ? std::optional(deadline) : std::nullopt)) {
      return false;
    }
    if (Pq().consumeInput(connection_) != 1) return true;
  }
  return true;
}

bool PgConnection::Listen(std::string_view channel) {
  // LISTEN takes no parameters, so the name is quoted into the statement. The quotes also keep its
  // case: Jobs would otherwise be folded to jobs and miss what Notify sends, since pg_notify takes
  // the name as it is.
  char* quoted = Pq().escapeIdentifier(connection_, channel.data(), channel.size());
  if (quoted == nullptr) return false;
  const std::string statement = std::string("LISTEN ") + quoted;
  Pq().freemem(quoted);
  return Exec(statement).Ok();
}

bool PgConnection::Notify(std::string_view channel, std::string_view payload) {
  return Exec("SELECT pg_notify($1, $2)", {PgParam::Text(channel), PgParam::Text(payload)}).Ok();
}

std::optional<PgNotification> PgConnection::NextNotification(std::chrono::milliseconds wait) {
  if (Lost()) return std::nullopt;
  const Clock::time_point deadline = Clock::now() + wait;
  while (true) {
    // Input is read before any waiting, so a wait of zero still finds what has already arrived.
    // Data that holds no notification sends the loop round again under the same deadline.
    if (Pq().consumeInput(connection_) != 1) return std::nullopt;
    if (PGnotify* notice = Pq().notifies(connection_)) {
      // The strings are copied first because freemem releases them together with the notice.
      PgNotification notification{notice->relname, notice->extra, notice->be_pid};
      Pq().freemem(notice);
      return notification;
    }
    if (!WaitForSocket(Pq().socket(connection_), false, deadline)) return std::nullopt;
  }
}

int PgConnection::Socket() const { return Lost() ? -1 : Pq().socket(connection_); }

int PgConnection::BackendPid() const { return Pq().backendPID(connection_); }
