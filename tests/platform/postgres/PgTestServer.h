#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/postgres/PgConnection.h"

// The throwaway server ctest's postgres_server fixture starts (scripts/pg-cluster) for the
// directory BONARIX_PG_DIR, which holds its connection string, and one fresh database on it per
// test, so that tests running at once never meet.

/// The directory scripts/pg-cluster was started for: BONARIX_PG_DIR, unless the environment's
/// BONARIX_PG_DIR names another (a benchmark, a test run by hand).
inline std::string PgClusterDir() {
  const char* own = std::getenv("BONARIX_PG_DIR");
  if (own != nullptr && *own != '\0') return own;
#ifdef BONARIX_PG_DIR
  return BONARIX_PG_DIR;
#else
  return "";
#endif
}

/// The server's connection string (no dbname); empty when no server was started.
inline std::string PgServerConninfo() {
  std::ifstream in(PgClusterDir() + "/conninfo");
  std::stringstream text;
  text << in.rdbuf();
  std::string conninfo = text.str();
  while (!conninfo.empty() && (conninfo.back() == '\n' || conninfo.back() == ' ')) {
    conninfo.pop_back();
  }
  return conninfo;
}

/// A database of its own on the test server, dropped with the object.
class PgTestDatabase {
 public:
  PgTestDatabase() {
    static std::atomic<int> made{0};
    name_ = "bonarix_test_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    const std::string server = PgServerConninfo();
    if (server.empty()) return;
    std::string error;
    std::unique_ptr<PgConnection> admin = PgConnection::Open(server + " dbname=postgres", &error);
    if (!admin || !admin->Exec("CREATE DATABASE " + name_).Ok()) return;
    conninfo_ = server + " dbname=" + name_;
  }
  ~PgTestDatabase() {
    if (conninfo_.empty()) return;
    std::string error;
    std::unique_ptr<PgConnection> admin =
        PgConnection::Open(PgServerConninfo() + " dbname=postgres", &error);
    if (admin) admin->Exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  /// The database's connection string; empty when it could not be made (no server).
  const std::string& Conninfo() const { return conninfo_; }
  /// A new connection to it; nothing when it cannot be made.
  std::unique_ptr<PgConnection> Connect() const {
    std::string error;
    return PgConnection::Open(conninfo_, &error);
  }

 private:
  std::string name_;
  std::string conninfo_;
};
