/*
 * Runs the shared load checks of LoadChecks.h against a SQLite file in a temporary directory. Each
 * shared check gets the command-line words that name the file as the target, and a callback that
 * opens the same path to look at what was loaded. The last test stands alone: its target is a file
 * of plain text, which must be refused and left untouched.
 */
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/LoadChecks.h"
#include "tools/SqliteSession.h"

namespace {

class SqliteLoadTest : public testing::Test {
 protected:
  std::vector<std::string> Target() const { return {"--sqlite", path_}; }
  // A callback and not a session, so that a check can open the file at the moment it needs to. The
  // lambda holds this, so it must not outlive the fixture.
  OpenDatabase Open() const {
    return [this] {
      std::string error;
      std::unique_ptr<SqlSession> db = SqliteSession::Open(path_, &error);
      EXPECT_NE(db, nullptr) << error;
      return db;
    };
  }

  // Declared before path_, whose initialiser uses it.
  TempDir dir_;
  std::string path_ = dir_ / "lab.db";
};

TEST_F(SqliteLoadTest, LoadsTablesAndViews) { CheckLoadsTablesAndViews(Target(), Open()); }

TEST_F(SqliteLoadTest, RepeatedLoads) { CheckRepeatedLoads(Target(), Open()); }

TEST_F(SqliteLoadTest, FailureKeepsTheDatabaseAsItWas) {
  CheckFailureKeepsTheDatabaseAsItWas(Target(), Open());
}

TEST_F(SqliteLoadTest, ColumnsAreTheCsvHeaders) { CheckColumnsAreTheCsvHeaders(Target(), Open()); }

TEST_F(SqliteLoadTest, ColumnsHaveComments) { CheckColumnsHaveComments(Target(), Open()); }

TEST_F(SqliteLoadTest, TheBagIndex) { CheckTheBagIndex(Target(), Open()); }

TEST_F(SqliteLoadTest, OrderByLineIsTheFilesOrder) {
  CheckOrderByLineIsTheFilesOrder(Target(), Open());
}

TEST_F(SqliteLoadTest, AFileThatIsNoDatabaseIsAnErrorAndStaysAsItWas) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  const std::string notes = "these are the lab's notes, not a database\n";
  ASSERT_TRUE(WriteBytes(path_, notes));
  const ToolRun run = Load(region, Target());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("lab.db: file is not a database"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(path_), notes);
}

}  // namespace
