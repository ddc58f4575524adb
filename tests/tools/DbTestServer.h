#pragma once

// The throwaway server that ctest's postgres_server fixture starts (scripts/pg-cluster) for
// BONARIX_PG_DIR, and a database of each test's own on it, so that the tests may run in parallel.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <memory>
#include <string>

#include "platform/postgres/PgConnection.h"
#include "tests/support/RegionFixture.h"

/// The server's connection string, without a dbname; empty when no server was started.
inline std::string TestServer() {
  std::string conninfo =
      RegionFixture::ReadBytes(std::string(BONARIX_PG_DIR) + "/conninfo").value_or("");
  while (!conninfo.empty() && conninfo.back() == '\n') conninfo.pop_back();
  return conninfo;
}

/// A database made for the running test and dropped after it.
class TestDatabase {
 public:
  TestDatabase() {
    const std::string server = TestServer();
    if (server.empty()) {
      ADD_FAILURE() << "no test server was started for " << BONARIX_PG_DIR;
      return;
    }
    name_ = "db_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string error;
    admin_ = PgConnection::Open(server + " dbname=postgres", &error);
    if (admin_ == nullptr) {
      ADD_FAILURE() << "the test server does not answer at " << server << ": " << error;
      return;
    }
    Admin("DROP DATABASE IF EXISTS " + name_);
    Admin("CREATE DATABASE " + name_);
    conninfo_ = server + " dbname=" + name_;
  }
  ~TestDatabase() {
    if (admin_ != nullptr) admin_->Exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  /// The database's connection string.
  const std::string& Conninfo() const { return conninfo_; }
  /// A connection of the test's own to it.
  std::unique_ptr<PgConnection> Connect() const {
    std::string error;
    std::unique_ptr<PgConnection> db = PgConnection::Open(conninfo_, &error);
    EXPECT_NE(db, nullptr) << error;
    return db;
  }

 private:
  void Admin(const std::string& sql) {
    const PgResult result = admin_->Exec(sql);
    EXPECT_TRUE(result.Ok()) << sql << ": " << result.Error();
  }

  std::unique_ptr<PgConnection> admin_;
  std::string name_;
  std::string conninfo_;
};

/// The region's profile (NameWidth width) with its [Shared] key set to conninfo.
inline void WriteSharedProfile(const RegionFixture& region, const std::string& conninfo,
                               int width = 40) {
  region.WriteProfile({{"NameWidth", std::to_string(width)}});
  std::string bytes = RegionFixture::ReadBytes(region.ProfilePath()).value_or("");
  bytes += "[Shared]\r\n" + region.Code() + "=" + conninfo + "\r\n";
  RegionFixture::WriteBytes(region.ProfilePath(), bytes);
}
