// Runs against the throwaway server that the postgres fixture of ctest starts (scripts/pg-cluster)
// for BONARIX_PG_DIR, which holds its connection string. Each test has a database of its own, so
// the tests may run in parallel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "tests/support/TempDir.h"
#include "tests/tools/LoadChecks.h"
#include "tools/PostgresSession.h"

namespace {

// The server's connection string, without a dbname; empty when no server was started.
std::string Server() {
  std::string conninfo = ReadBytes(std::string(BONARIX_PG_DIR) + "/conninfo").value_or("");
  while (!conninfo.empty() && conninfo.back() == '\n') conninfo.pop_back();
  return conninfo;
}

const std::string kServer = Server();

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
    ASSERT_FALSE(kServer.empty()) << "no test server was started for " << BONARIX_PG_DIR;
    ASSERT_NE(admin_, nullptr) << "the test server does not answer at " << kServer;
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

TEST_F(PostgresLoadTest, FailureKeepsTheDatabaseAsItWas) {
  CheckFailureKeepsTheDatabaseAsItWas(Target(), Open());
}

TEST_F(PostgresLoadTest, ColumnsAreTheCsvHeaders) {
  CheckColumnsAreTheCsvHeaders(Target(), Open());
}

TEST_F(PostgresLoadTest, ColumnsHaveComments) { CheckColumnsHaveComments(Target(), Open()); }

TEST_F(PostgresLoadTest, TheBagIndex) { CheckTheBagIndex(Target(), Open()); }

TEST_F(PostgresLoadTest, OrderByLineIsTheFilesOrder) {
  CheckOrderByLineIsTheFilesOrder(Target(), Open());
}

// Two workstations loading into a fresh database at once: both loads succeed, one after the other
// (without turns, the second fails making the schema the first is making). A few rounds, since
// which one comes first is up to the machine.
TEST_F(PostgresLoadTest, TwoLoadsAtOnceTakeTurns) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::string load = std::string("'") + BONARIX_EXPORT + "' '" + region.DataDirectory() +
                           "' PAC --postgres '" + conninfo_ + "' 2>/dev/null";
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(admin_->Run("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"))
        << admin_->Error();
    ASSERT_TRUE(admin_->Run("CREATE DATABASE " + name_)) << admin_->Error();
    const std::string both =
        load + " & first=$!; " + load + "; second=$?; wait $first && [ $second -eq 0 ]";
    EXPECT_EQ(std::system(both.c_str()), 0);
    const std::unique_ptr<SqlSession> db = Connect(conninfo_);
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM entries"), 3);
  }
}

// The test server trusts its one user, so a load with a password in its connection string works:
// the password is warned of, since any local user reads it off the command line, and never shown.
TEST_F(PostgresLoadTest, APasswordOnTheCommandLineIsWarnedOf) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  std::string query = kServer;
  for (char& c : query) c = c == ' ' ? '&' : c;
  struct Case {
    std::string conninfo;
    bool warned;
  };
  for (const Case& c : std::vector<Case>{
           {conninfo_ + " password=Tr0utPw", true},
           {conninfo_ + " password='Tr0ut Pw'", true},
           {"postgresql://bonarix:Tr0utPw@/" + name_ + "?" + query, true},
           {"postgresql:///" + name_ + "?password=Tr0utPw&" + query, true},
           {conninfo_, false},
           {"postgresql://bonarix@/" + name_ + "?" + query, false},
       }) {
    SCOPED_TRACE(c.conninfo);
    const ToolRun run = Load(region, {"--postgres", c.conninfo});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Tr0ut"), std::string::npos) << run.err;
    EXPECT_EQ(
        run.err.rfind(
            "bonarix-export: warning: the connection string holds a password, which other users of "
            "this machine can see; keep it in ~/.pgpass (PGPASSFILE) or a service file instead\n",
            0) == 0,
        c.warned)
        << run.err;
  }
}

// A failed connection shows the connection string it tried, and libpq's reason.
TEST_F(PostgresLoadTest, AServerThatCannotBeReachedIsAnError) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const ToolRun run = Load(region, {"--postgres", kServer + " dbname=no_such_database"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(
      run.err.find("cannot connect to PostgreSQL at \"" + kServer + " dbname=no_such_database\": "),
      std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("\"no_such_database\" does not exist"), std::string::npos) << run.err;
}

}  // namespace
