// The connection layer as the store meets a server: a password refused before libpq sees it,
// the wait for a silent server as the string, its service file or the environment sets it,
// statements with every byte, errors told apart, notifications, and a connection lost at each
// moment of a statement.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/postgres/PgConnection.h"
#include "platform/postgres/PgFaults.h"
#include "tests/platform/postgres/PgTestServer.h"
#include "tests/support/TempDir.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A server that takes the connection and never says a word: the kernel completes the
// handshake for the listening socket, and the client waits for an answer.
class SilentServer {
 public:
  SilentServer() {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (socket_ < 0 || bind(socket_, any, length) != 0 || listen(socket_, 16) != 0 ||
        getsockname(socket_, any, &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (socket_ >= 0) close(socket_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int Port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// An environment variable set for one scope, and put back as it was.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class PgConnectionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(database.Conninfo().empty()) << "no test server for " << PgClusterDir();
    db = database.Connect();
    ASSERT_TRUE(db);
  }
  void TearDown() override { ClearPgFaults(); }

  std::int64_t Count(const std::string& sql) {
    const std::unique_ptr<PgConnection> other = database.Connect();
    const PgResult result = other->Exec(sql);
    EXPECT_TRUE(result.Ok()) << result.Error();
    return result.Number(0, 0).value_or(-1);
  }

  PgTestDatabase database;
  std::unique_ptr<PgConnection> db;
};

TEST(PgConnectionOpenTest, AConnectionStringWithAPasswordIsRefusedBeforeAnyConnection) {
  const std::string server = PgServerConninfo();
  for (const std::string& conninfo : std::vector<std::string>{
           "host=127.0.0.1 port=1 password=Tr0utPw dbname=fish",
           "host=127.0.0.1 port=1 PASSWORD='Tr0ut Pw'",
           "postgresql://lab:Tr0utPw@127.0.0.1:1/fish",
           "postgresql://127.0.0.1:1/fish?password=Tr0utPw",
           // Reachable: the refusal is not the server's.
           server + " dbname=postgres password=Tr0utPw",
       }) {
    SCOPED_TRACE(conninfo);
    std::string error;
    EXPECT_EQ(PgConnection::Open(conninfo, &error), nullptr);
    EXPECT_NE(error.find("~/.pgpass"), std::string::npos) << error;
    EXPECT_NE(error.find("service file"), std::string::npos) << error;
    EXPECT_EQ(error.find("Tr0ut"), std::string::npos) << error;
  }
  // An empty password is none: the server takes the connection.
  std::string error;
  EXPECT_NE(PgConnection::Open(server + " dbname=postgres password=", &error), nullptr) << error;
}

TEST(PgConnectionOpenTest, ASilentServerIsWaitedForAsLongAsTheStringItsServiceOrTheDefaultSays) {
  const SilentServer silent;
  ASSERT_NE(silent.Port(), 0);
  const std::string at = "host=127.0.0.1 port=" + std::to_string(silent.Port());
  TempDir dir;
  // A service file holds one keyword = value a line.
  const std::string keys =
      "host=127.0.0.1\nport=" + std::to_string(silent.Port()) + "\nuser=lab\ndbname=fish\n";
  dir.Put("services", "[quick]\n" + keys + "connect_timeout=1\n[slow]\n" + keys +
                          "connect_timeout=3\n[plain]\n" + keys);
  const ScopedVariable serviceFile("PGSERVICEFILE", dir / "services");
  struct Case {
    const char* what;
    std::string conninfo;
    std::optional<std::string> service;  // PGSERVICE
    std::optional<std::string> timeout;  // PGCONNECT_TIMEOUT
    seconds defaultTimeout;
    double atLeast;
    double atMost;
  };
  for (const Case& c : std::vector<Case>{
           {"nothing set: the default", at + " user=lab dbname=fish", {}, {}, seconds(1), 0.9, 4},
           {"the string's own", at + " user=lab connect_timeout=1", {}, {}, seconds(30), 0.9, 4},
           {"the string's own, longer than the default",
            at + " connect_timeout=3",
            {},
            {},
            seconds(1),
            2.9,
            7},
           {"a URI's own",
            "postgresql://lab@127.0.0.1:" + std::to_string(silent.Port()) +
                "/fish?connect_timeout=1",
            {},
            {},
            seconds(30),
            0.9,
            4},
           {"the environment's", at + " user=lab", {}, "1", seconds(30), 0.9, 4},
           {"the service file's, named in the string",
            "service=quick",
            {},
            {},
            seconds(30),
            0.9,
            4},
           {"the service file's, longer than the default",
            "service=slow",
            {},
            {},
            seconds(1),
            2.9,
            7},
           {"the service file's, named by PGSERVICE", "", "quick", {}, seconds(30), 0.9, 4},
           {"a service without one: the default", "service=plain", {}, {}, seconds(1), 0.9, 4},
           {"the string's own over its service's",
            "service=slow connect_timeout=1",
            {},
            {},
            seconds(30),
            0.9,
            4},
       }) {
    SCOPED_TRACE(c.what);
    const ScopedVariable service("PGSERVICE", c.service);
    const ScopedVariable timeout("PGCONNECT_TIMEOUT", c.timeout);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_EQ(PgConnection::Open(c.conninfo, &error, c.defaultTimeout), nullptr);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, c.atLeast);
    EXPECT_LT(waited, c.atMost);
    EXPECT_EQ(error, "timeout expired");
  }
}

TEST_F(PgConnectionTest, ParametersAndColumnsKeepEveryByteAndNull) {
  ASSERT_TRUE(db->Exec("CREATE TABLE t (id int PRIMARY KEY, b bytea, s text, n bigint)").Ok());
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const PgResult inserted =
      db->Exec("INSERT INTO t VALUES ($1, $2, $3, $4), (2, NULL, NULL, NULL) RETURNING id",
               {PgParam::Number(1), PgParam::Bytes(bytes), PgParam::Text("Kahawai \xC3\xA9"),
                PgParam::Number(-9000000000)});
  ASSERT_TRUE(inserted.Ok()) << inserted.Error();
  EXPECT_EQ(inserted.Affected(), 2);
  const PgResult rows = db->Exec("SELECT b, s, n FROM t ORDER BY id");
  ASSERT_TRUE(rows.Ok()) << rows.Error();
  ASSERT_EQ(rows.Rows(), 2);
  EXPECT_EQ(rows.Bytes(0, 0), bytes);
  EXPECT_EQ(rows.Text(0, 1), "Kahawai \xC3\xA9");
  EXPECT_EQ(rows.Number(0, 2), -9000000000);
  for (int column = 0; column < 3; ++column) EXPECT_TRUE(rows.IsNull(1, column));
  EXPECT_EQ(rows.Number(1, 2), std::nullopt);
  EXPECT_EQ(rows.Bytes(1, 0), "");
}

TEST_F(PgConnectionTest, AFailedStatementSaysWhyAndLeavesTheConnectionUsable) {
  ASSERT_TRUE(db->Exec("CREATE TABLE t (id int PRIMARY KEY); INSERT INTO t VALUES (1)").Ok());
  struct Case {
    const char* sql;
    const char* state;
  };
  for (const Case& c :
       std::vector<Case>{{"INSERT INTO t VALUES (1)", "23505"},
                         {"SELEKT 1", "42601"},
                         {"SET statement_timeout = 50; SELECT pg_sleep(1)", "57014"}}) {
    SCOPED_TRACE(c.sql);
    const PgResult result = db->Exec(c.sql);
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.Error().empty());
    EXPECT_EQ(result.Error().back() == '\n', false);
    EXPECT_EQ(result.SqlState(), c.state);
    EXPECT_FALSE(db->Lost());
  }
  EXPECT_TRUE(db->Exec("SELECT 1").Ok());
}

TEST_F(PgConnectionTest, NotificationsArriveWhenTheirTransactionCommits) {
  ASSERT_TRUE(db->Listen("region changes"));
  const std::unique_ptr<PgConnection> other = database.Connect();
  ASSERT_TRUE(other);
  EXPECT_EQ(db->NextNotification(milliseconds(50)), std::nullopt);
  ASSERT_TRUE(other->Exec("BEGIN").Ok());
  ASSERT_TRUE(other->Notify("region changes", "PAC"));
  EXPECT_EQ(db->NextNotification(milliseconds(200)), std::nullopt);
  ASSERT_TRUE(other->Exec("COMMIT").Ok());
  const std::optional<PgNotification> note = db->NextNotification(seconds(10));
  ASSERT_TRUE(note);
  EXPECT_EQ(note->channel, "region changes");
  EXPECT_EQ(note->payload, "PAC");
  EXPECT_EQ(note->backendPid, other->BackendPid());
  EXPECT_GE(db->Socket(), 0);
}

TEST_F(PgConnectionTest, AConnectionLostAtEachMomentOfAStatementSaysSoAndTheCommitIsAsItWas) {
  ASSERT_TRUE(db->Exec("CREATE TABLE t (id int PRIMARY KEY)").Ok());
  struct Case {
    const char* what;
    std::optional<PgFault> fault;
    bool committed;
  };
  int id = 0;
  for (const Case& c : std::vector<Case>{
           {"before it was sent", PgFault::DropBeforeSend, false},
           {"after its commit, before its answer was read", PgFault::DropAfterAnswer, true},
           {"the server ended the session", std::nullopt, false},
       }) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<PgConnection> lost = database.Connect();
    ASSERT_TRUE(lost);
    if (c.fault) {
      SetPgFault(*c.fault, 1);
    } else {
      ASSERT_TRUE(
          db->Exec("SELECT pg_terminate_backend($1)", {PgParam::Number(lost->BackendPid())}).Ok());
    }
    ++id;
    const PgResult result = lost->Exec("INSERT INTO t VALUES ($1)", {PgParam::Number(id)});
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.Error().empty());
    EXPECT_TRUE(lost->Lost());
    EXPECT_EQ(lost->Socket(), -1);
    EXPECT_FALSE(lost->Exec("SELECT 1").Ok());
    EXPECT_EQ(Count("SELECT count(*) FROM t WHERE id = " + std::to_string(id)),
              c.committed ? 1 : 0);
  }
}

TEST_F(PgConnectionTest, AnAnswerThatDoesNotComeInTimeLosesTheConnection) {
  const auto start = std::chrono::steady_clock::now();
  const PgResult result = db->Exec("SELECT pg_sleep(5)", {}, milliseconds(300));
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(3));
  EXPECT_FALSE(result.Ok());
  EXPECT_NE(result.Error().find("did not answer"), std::string::npos) << result.Error();
  EXPECT_TRUE(db->Lost());
}

}  // namespace
