#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

/// How long a connection waits for the server when neither its string, its service file nor
/// PGCONNECT_TIMEOUT says: a silent server (a firewall that drops the packets, a host half up)
/// would otherwise keep the user waiting for ever.
inline constexpr std::chrono::seconds kDefaultConnectTimeout{10};

/// libpq's connection for conninfo (a keyword string or a URI), made and waited for here: the
/// wait is the connect_timeout libpq resolves for it (the string's, else its service file's,
/// else PGCONNECT_TIMEOUT; 0 or less: no limit), else defaultTimeout, counted for the whole
/// connection. Nothing, with error set to libpq's message as it stands (the caller masks what
/// it must), when no connection is made. libpq must be loaded (LoadLibPq).
pg_conn* ConnectWithin(const std::string& conninfo, std::chrono::seconds defaultTimeout,
                       std::string* error);

/// One parameter of a statement ($1, $2, ...): a text, the bytes of a bytea, or NULL.
class PgParam {
 public:
  /// A text in the connection's encoding (UTF-8), or a number written as one.
  static PgParam Text(std::string_view text) { return PgParam(std::string(text), false); }
  static PgParam Number(std::int64_t value) { return PgParam(std::to_string(value), false); }
  /// Bytes sent as they are, for a bytea.
  static PgParam Bytes(std::string_view bytes) { return PgParam(std::string(bytes), true); }
  static PgParam Null() { return PgParam(); }

  const std::optional<std::string>& Value() const { return value_; }
  bool Binary() const { return binary_; }

 private:
  PgParam() = default;
  PgParam(std::string value, bool binary) : value_(std::move(value)), binary_(binary) {}
  std::optional<std::string> value_;
  bool binary_ = false;
};

/// The outcome of one statement: its rows (as text), or why it failed.
class PgResult {
 public:
  /// A failure that reached no server (nothing sent, the answer lost).
  explicit PgResult(std::string error) : error_(std::move(error)) {}
  PgResult(pg_result* result, std::string error);
  ~PgResult();
  PgResult(PgResult&& other) noexcept;
  PgResult& operator=(PgResult&& other) noexcept;
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;

  /// The statement ran to its end.
  bool Ok() const { return result_ != nullptr && error_.empty(); }
  /// Why it failed (the server's message, its line end removed); empty when Ok.
  const std::string& Error() const { return error_; }
  /// The server's SQLSTATE for the failure (23505: a unique key; 57014: cancelled, a statement
  /// timeout); empty when none came.
  std::string SqlState() const;

  int Rows() const;
  int Columns() const;
  /// The rows the statement changed (INSERT, UPDATE, DELETE).
  std::int64_t Affected() const;
  bool IsNull(int row, int column) const;
  /// A column's text as the server sent it (empty for NULL).
  std::string_view Text(int row, int column) const;
  /// A column read as a whole number; nothing for NULL or a text that is not one.
  std::optional<std::int64_t> Number(int row, int column) const;
  /// A bytea column's bytes (the server sends them in hex).
  std::string Bytes(int row, int column) const;

 private:
  pg_result* result_ = nullptr;
  std::string error_;
};

/// A notification a LISTEN brought: its channel, its payload and the notifying backend.
struct PgNotification {
  std::string channel;
  std::string payload;
  int backendPid = 0;
};

/// One connection to a PostgreSQL server through libpq (loaded at run time). A connection
/// string never holds a password here: libpq reads it from ~/.pgpass or a service file, where
/// the other users of the machine cannot see it.
class PgConnection {
 public:
  /// Connects as ConnectWithin says, with the client encoding UTF-8; nothing, with error set,
  /// when the string holds a password (the message says where one belongs), libpq cannot be
  /// loaded, or the server cannot be reached.
  static std::unique_ptr<PgConnection> Open(
      const std::string& conninfo, std::string* error,
      std::chrono::seconds defaultTimeout = kDefaultConnectTimeout);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  /// Runs one statement with parameters; the client waits at most answerWithin for its answer
  /// (none: as long as it takes), after which the connection counts as lost. A string of
  /// several statements runs when it has no parameters.
  PgResult Exec(std::string_view sql, const std::vector<PgParam>& params = {},
                std::optional<std::chrono::milliseconds> answerWithin = std::nullopt);
  /// As Exec, the statement (one, with parameters) parsed and planned once per connection and
  /// run from then on by its name: for a statement a program runs again and again.
  PgResult ExecPrepared(const std::string& sql, const std::vector<PgParam>& params,
                        std::optional<std::chrono::milliseconds> answerWithin = std::nullopt);
  /// Whether the connection is gone (the server ended it, the network, an answer that never
  /// came); a lost connection does nothing more, and is opened anew by its owner.
  bool Lost() const;

  /// Starts listening on channel.
  bool Listen(std::string_view channel);
  /// Sends payload on channel (delivered when the sending transaction commits).
  bool Notify(std::string_view channel, std::string_view payload);
  /// The next notification: one already received, else the first to arrive within wait;
  /// nothing when none came or the connection is lost.
  std::optional<PgNotification> NextNotification(std::chrono::milliseconds wait);
  /// The socket to watch for a notification in an event loop (then NextNotification with no
  /// wait); -1 when lost.
  int Socket() const;

  /// The server process serving this connection (pg_backend_pid()).
  int BackendPid() const;

 private:
  explicit PgConnection(pg_conn* connection) : connection_(connection) {}
  enum class Form { Text, Prepared };
  PgResult Run(std::string_view sql, const std::vector<PgParam>& params,
               std::optional<std::chrono::milliseconds> answerWithin, Form form);
  bool WaitForAnswer(std::chrono::steady_clock::time_point deadline, bool timed);
  void Cut();
  std::string ConnectionError() const;

  pg_conn* connection_;
  bool cut_ = false;  // closed here: the answer never came, or a test cut it
  std::map<std::string, std::string, std::less<>> prepared_;  // statement's text: its name
};
