// The export's way to a PostgreSQL server as a lab meets it: the program itself run with the real
// libpq, a password in a connection string it cannot use, and a server that never answers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RegionFixture.h"
#include "tests/support/TempDir.h"
#include "tools/PostgresSession.h"

extern char** environ;

namespace {

constexpr const char* kWarning =
    "bonarix-export: warning: the connection string holds a password, which other users of this "
    "machine can see; "
    "keep it in ~/.pgpass (PGPASSFILE) or a service file instead\n";

struct ProgramRun {
  int status = -1;
  std::string err;
  double seconds = 0;
};

// bonarix-export with words as its arguments and extra added to its environment; standard error
// kept, standard output dropped. Killed after a minute, so a run that would wait for ever fails
// the test instead of hanging it.
ProgramRun RunExportProgram(const std::vector<std::string>& words,
                            const std::vector<std::string>& extra = {}) {
  TempDir dir;
  const std::string errPath = dir / "stderr";
  std::vector<std::string> argvText = {BONARIX_EXPORT};
  argvText.insert(argvText.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : argvText) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText(extra);
  for (char** variable = environ; *variable != nullptr; ++variable) envText.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : envText) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  ProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << BONARIX_EXPORT;
    return run;
  }
  int raw = 0;
  while (waitpid(child, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) {
      kill(child, SIGKILL);
      waitpid(child, &raw, 0);
      ADD_FAILURE() << "bonarix-export still ran after a minute";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.err = dir.Take("stderr");
  return run;
}

std::vector<std::string> LoadInto(const RegionFixture& region, const std::string& conninfo) {
  return {region.DataDirectory(), "PAC", "--postgres", conninfo};
}

// A connection string libpq cannot use, with the password's text and every piece of it that
// libpq might echo.
struct Malformed {
  const char* what;
  const char* conninfo;
  std::vector<std::string> secrets;
};

TEST(PostgresConnectTest, AMalformedConnectionStringNeverShowsItsPassword) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::vector<Malformed> cases = {
      {"URI, a port that is no number",
       "postgresql://lab:Tr0ut%21Pw@127.0.0.1:notaport/fish",
       {"Tr0ut%21Pw", "Tr0ut!Pw"}},
      {"URI, an unclosed IPv6 host", "postgresql://lab:Tr0utPw@[::1/fish", {"Tr0utPw"}},
      {"URI, a character out of place after the host",
       "postgresql://lab:Tr0utPw@[::1]x/fish",
       {"Tr0utPw"}},
      {"URI, an unknown parameter",
       "postgresql://lab:Tr0utPw@127.0.0.1:1/fish?colour=blue",
       {"Tr0utPw"}},
      {"URI, broken percent-encoding in the password",
       "postgresql://lab:Tr0ut%zzPw@127.0.0.1:1/fish",
       {"Tr0ut%zzPw", "Tr0ut"}},
      {"URI, broken percent-encoding elsewhere, the password a parameter",
       "postgresql://127.0.0.1:1/fish?password=Tr0ut%41Pw&host=%zz",
       {"Tr0ut%41Pw", "Tr0utAPw"}},
      {"URI, a second '=' in the password parameter",
       "postgresql://127.0.0.1:1/fish?password=Tr0ut=Pw",
       {"Tr0ut=Pw", "Tr0ut"}},
      // libpq reads a URI password with an unencoded '/' as a port and a database name.
      {"URI, an unencoded '/' in the password",
       "postgresql://lab:Tr0ut/Salm0n@127.0.0.1:1/fish",
       {"Tr0ut", "Salm0n"}},
      {"keyword string, an unknown keyword",
       "host=127.0.0.1 password=Tr0utPw colour=blue",
       {"Tr0utPw"}},
      {"keyword string, an unterminated quote",
       "host=127.0.0.1 password='Tr0ut Pw",
       {"Tr0ut Pw", "Tr0ut"}},
      {"keyword string, a quoted password before a keyword without '='",
       "password = 'Tr0ut\\' Pw' colour",
       {"Tr0ut' Pw", "Tr0ut\\' Pw", "Tr0ut"}},
      {"keyword string, the keyword in capitals", "host=127.0.0.1 PASSWORD=Tr0utPw", {"Tr0utPw"}},
      // A blank before the scheme makes it a keyword string: the whole URI is one bad keyword.
      {"URI after a blank",
       " postgresql://lab:Tr0utPw@127.0.0.1/fish?password=Salm0n",
       {"Tr0utPw", "Salm0n"}},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunExportProgram(LoadInto(region, c.conninfo));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("bonarix-export: cannot connect to PostgreSQL at \""), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("***"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(kWarning), std::string::npos) << run.err;
    for (const std::string& secret : c.secrets)
      EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
  }
}

// How a connection string is shown, and which hold a password.
TEST(PostgresConnectTest, TheConnectionStringIsShownWithoutItsPassword) {
  struct Case {
    const char* conninfo;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{
           {"host=db password=Tr0ut dbname=fish", "host=db password=*** dbname=fish"},
           {"password = 'Tr 0\\'ut' dbname=fish", "password = *** dbname=fish"},
           {"password=Tr\\ 0ut dbname=fish", "password=*** dbname=fish"},
           {"postgresql://lab:Tr%2F0ut@db/fish", "postgresql://lab:***@db/fish"},
           {"postgresql://lab:Tr/0ut@db/fish?sslmode=require&password=Tr0ut",
            "postgresql://lab:***@db/fish?sslmode=require&password=***"},
           {"postgresql://lab:Tr?0ut@db/fish", "postgresql://lab:***@db/fish"},
           {"postgresql://lab@db:5432/fish?user=a@b", "postgresql://lab@db:5432/fish?user=a@b"},
           {"postgresql://lab:@db/fish", "postgresql://lab:@db/fish"},
           {"host=db user=lab dbname=fish", "host=db user=lab dbname=fish"},
           {"host=db dbname=fish password=", "host=db dbname=fish password="},
           {"host=db password= dbname=fish", "host=db password= ***"},
           {"service=fish", "service=fish"},
       }) {
    SCOPED_TRACE(c.conninfo);
    const ConnectionPasswords passwords(c.conninfo);
    EXPECT_EQ(passwords.Shown(), c.shown);
    EXPECT_EQ(passwords.Any(), std::string(c.conninfo) != c.shown);
  }
  // libpq's texts carry a password as written or decoded.
  const ConnectionPasswords encoded("postgresql://lab:Tr%2F0ut@db/fish");
  EXPECT_EQ(encoded.Masked("token \"Tr%2F0ut\", value Tr/0ut"), "token \"***\", value ***");
}

// A server that takes the connection and never says a word, on a port of its own on 127.0.0.1:
// the kernel completes the handshake for the listening socket, and the client waits for an answer.
class SilentServer {
 public:
  SilentServer() {
    socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(socket_, 16) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() {
    if (socket_ >= 0) close(socket_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  /// The port it listens on; 0 when it could not be made.
  int Port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

TEST(PostgresConnectTest, ASilentServerIsGivenUpOn) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const SilentServer server;
  ASSERT_NE(server.Port(), 0);
  const std::string port = std::to_string(server.Port());
  struct Case {
    std::string conninfo;
    std::vector<std::string> environment;
    double atMost;  // seconds, loosely: the timeout and a margin for a busy machine
  };
  for (const Case& c : std::vector<Case>{
           {"host=127.0.0.1 port=" + port + " user=lab dbname=fish", {}, 25},
           {"host=127.0.0.1 port=" + port + " user=lab dbname=fish connect_timeout=2", {}, 8},
           {"postgresql://lab@127.0.0.1:" + port + "/fish?connect_timeout=2", {}, 8},
           {"host=127.0.0.1 port=" + port + " user=lab dbname=fish", {"PGCONNECT_TIMEOUT=2"}, 8},
       }) {
    SCOPED_TRACE(c.conninfo);
    const ProgramRun run = RunExportProgram(LoadInto(region, c.conninfo), c.environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_LT(run.seconds, c.atMost);
    EXPECT_NE(
        run.err.find("bonarix-export: cannot connect to PostgreSQL at \"" + c.conninfo + "\": "),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("timeout expired"), std::string::npos) << run.err;
  }
}

}  // namespace
