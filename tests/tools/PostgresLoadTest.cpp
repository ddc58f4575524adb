// Runs against the throwaway server that the postgres fixture of ctest starts (scripts/pg-cluster)
// in BONARIX_PG_DIR. Each test has a database of its own, so the tests may run in parallel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>

#include "tests/tools/LoadChecks.h"
#include "tools/PostgresSession.h"

namespace {

const std::string kServer = std::string("host=") + BONARIX_PG_DIR + " user=bonarix";

std::unique_ptr<SqlSession> Connect(const std::string& conninfo) {
  std::string error;
  std::unique_ptr<SqlSession> db = PostgresSession::Connect(conninfo, &error);
  EXPECT_NE(db, nullptr) << error;
  return db;
}

// A name of lower-case letters, digits and '_', as the server keeps an unquoted name.
std::string DatabaseName() {
  std::string name = "load_" + std::to_string(getpid()) + "_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

class PostgresLoadTest : public testing::Test {
protected:
  void SetUp() override {
    admin_ = Connect(kServer + " dbname=postgres");
    ASSERT_NE(admin_, nullptr) << "the test server is not running in " << BONARIX_PG_DIR;
    ASSERT_TRUE(admin_->Run("DROP DATABASE IF EXISTS " + name_)) << admin_->Error();
    ASSERT_TRUE(admin_->Run("CREATE DATABASE " + name_)) << admin_->Error();
  }
  void TearDown() override {
    if (admin_ != nullptr) admin_->Run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }

  std::vector<std::string> Target() const { return {"--postgres", conninfo_}; }
  OpenDatabase Open() const {
    return [this] { return Connect(conninfo_); };
  }

  std::unique_ptr<SqlSession> admin_;
  std::string name_ = DatabaseName();
  std::string conninfo_ = kServer + " dbname=" + name_;
};

TEST_F(PostgresLoadTest, LoadsTablesAndViews) { CheckLoadsTablesAndViews(Target(), Open()); }

TEST_F(PostgresLoadTest, RepeatedLoads) { CheckRepeatedLoads(Target(), Open()); }

TEST_F(PostgresLoadTest, FailureKeepsTheDatabaseAsItWas) { CheckFailureKeepsTheDatabaseAsItWas(Target(), Open()); }

TEST_F(PostgresLoadTest, AServerThatCannotBeReachedIsAnError) {
  RegionFixture region;
  region.Write();
  const ToolRun run = Load(region, {"--postgres", kServer + " dbname=no_such_database"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot connect to PostgreSQL"), std::string::npos) << run.err;
}

}  // namespace
