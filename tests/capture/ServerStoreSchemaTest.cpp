// The store's schema as tools meet it: applied once whoever applies it and however often, beside
// a lab database's own tables, refusing a schema newer than the program; its keys; and the
// export's views over a shared region's kept entries.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/capture/ServerStoreFixture.h"
#include "tools/LoadSchema.h"

namespace {

// Unlike the store tests' fixture, this one only connects and leaves the schema unmade, so each
// test chooses when the steps run: by calling ApplyServerSchema itself, or through
// MakeSharedRegion, which applies them before it adds PAC and its sites.
class ServerSchemaTest : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test's body, so the tests use db without checking
  // it.
  void SetUp() override {
    ASSERT_FALSE(database.Conninfo().empty()) << "no test server for " << PgClusterDir();
    db = database.Connect();
    ASSERT_TRUE(db);
  }
  // Gives -1 for a failed query or a NULL, a value no count(*) can have, so neither passes for an
  // empty table.
  std::int64_t Number(const std::string& sql) {
    const PgResult result = db->Exec(sql);
    EXPECT_TRUE(result.Ok()) << result.Error();
    return result.Number(0, 0).value_or(-1);
  }

  PgTestDatabase database;
  // Declared after database, so it is destroyed first and the connection goes before the database
  // object does.
  std::unique_ptr<PgConnection> db;
};

TEST_F(ServerSchemaTest, TheStepsAreAppliedOnceBesideALabDatabasesOwnTables) {
  // The export's lab database first, in the same database: its entries, regions and sites.
  for (const std::string& statement : SchemaStatements(SqlDialect::Postgres)) {
    ASSERT_TRUE(db->Exec(statement).Ok()) << statement;
  }
  std::string error;
  // The lab tables just made in public do not count as steps of the store's schema, though some
  // share its table names.
  EXPECT_EQ(AppliedServerSchema(*db, &error), 0);
  // The result is how many steps this call applied, not the version reached; that is why the
  // repeated call below gives 0.
  EXPECT_EQ(ApplyServerSchema(*db, &error), static_cast<int>(ServerMigrations().size())) << error;
  EXPECT_EQ(AppliedServerSchema(*db, &error), ServerSchemaVersion());
  EXPECT_EQ(ApplyServerSchema(*db, &error), 0) << error;
  EXPECT_EQ(Number("SELECT count(*) FROM bonarix.schema_migrations"),
            static_cast<std::int64_t>(ServerMigrations().size()));
  // Both stand: the export's tables in public, the store's in bonarix.
  for (const char* relation :
       {"public.entries", "public.entries_named", "bonarix.entries", "bonarix.entries_named",
        "bonarix.nisp_taxon", "bonarix.taxa", "bonarix.runs", "bonarix.void_numbers"}) {
    SCOPED_TRACE(relation);
    // A count of 0 shows two things: the relation exists, since a missing one would fail the
    // query, and it is empty.
    EXPECT_EQ(Number(std::string("SELECT count(*) FROM ") + relation), 0);
  }
}

TEST_F(ServerSchemaTest, TwoToolsApplyingAtOnceApplyEachStepOnce) {
  // One slot for each thread, sized before any starts, so no vector grows while they write. A slot
  // stays empty when its tool could not connect or its call failed.
  std::vector<std::optional<int>> applied(4);
  std::vector<std::string> errors(applied.size());
  std::vector<std::thread> tools;
  for (std::size_t i = 0; i < applied.size(); ++i) {
    // Each thread needs a connection of its own, and takes i by value because the loop goes on
    // changing it. Results are only checked after the joins.
    tools.emplace_back([&, i] {
      std::unique_ptr<PgConnection> own = database.Connect();
      if (own) applied[i] = ApplyServerSchema(*own, &errors[i]);
    });
  }
  for (std::thread& tool : tools) tool.join();
  int total = 0;
  for (std::size_t i = 0; i < applied.size(); ++i) {
    ASSERT_TRUE(applied[i]) << errors[i];
    total += *applied[i];
  }
  // How the steps fall among the tools does not matter: one may apply them all and the others 0. A
  // step applied twice would make the sum too large.
  EXPECT_EQ(total, static_cast<int>(ServerMigrations().size()));
}

TEST_F(ServerSchemaTest, ASchemaNewerThanTheProgramIsLeftAsItIs) {
  std::string error;
  ASSERT_TRUE(ApplyServerSchema(*db, &error)) << error;
  const std::string newer = std::to_string(ServerSchemaVersion() + 1);
  ASSERT_TRUE(
      db->Exec("INSERT INTO bonarix.schema_migrations (number) VALUES (" + newer + ")").Ok());
  // An empty result means refused, as distinct from 0, which means nothing was left to apply.
  EXPECT_EQ(ApplyServerSchema(*db, &error), std::nullopt);
  EXPECT_NE(error.find("newer than this program knows"), std::string::npos) << error;
  EXPECT_EQ(Number("SELECT max(number) FROM bonarix.schema_migrations"), std::stoi(newer));
  EXPECT_TRUE(db->Exec("SELECT 1").Ok());  // no transaction left open
}

TEST_F(ServerSchemaTest, ANumberTheServerGaveIsUniqueWhereTheFilesNumbersMayRepeat) {
  MakeSharedRegion(*db);
  // Each server row gets a fresh save_key, so two of them differ there and only the repeated bag
  // number can make them clash. File rows get NULL for it.
  const std::string insert =
      "INSERT INTO bonarix.entries (region, line, space_code, space_number, context_number, "
      "element_number, taxon_number, bag_number, bones, site_code, origin, run_id, user_name, "
      "host, save_key) VALUES ('PAC', 'x', 'WN12A', 5, 2, 3, 2, 17, 4, 'WN12', $1, $2, 'lab', "
      "'bench1', CASE WHEN $1 = 'server' THEN gen_random_uuid() END)";
  // The server rows below name run 1, so this has to be the first run made in the database.
  ASSERT_TRUE(db->Exec("INSERT INTO bonarix.runs (region, user_name, host) VALUES ('PAC', 'lab', "
                       "'bench1')")
                  .Ok());
  const auto add = [&](const char* origin) {
    const bool server = std::string(origin) == "server";
    return db->Exec(insert, {PgParam::Text(origin), server ? PgParam::Text("1") : PgParam::Null()});
  };
  EXPECT_TRUE(add("file").Ok());
  EXPECT_TRUE(add("file").Ok());
  EXPECT_TRUE(add("server").Ok());
  const PgResult twice = add("server");
  // 23505 is PostgreSQL's unique violation.
  EXPECT_EQ(twice.SqlState(), "23505") << twice.Error();
  // A server's entry always says which save, run and site it is.
  const PgResult keyless = db->Exec(
      "INSERT INTO bonarix.entries (region, line, origin, user_name, host) VALUES ('PAC', 'x', "
      "'server', 'lab', 'bench1')");
  // 23514 is a check violation: the row claims origin 'server' but leaves run, save key and site
  // NULL.
  EXPECT_EQ(keyless.SqlState(), "23514") << keyless.Error();
}

TEST_F(ServerSchemaTest, TheExportsViewsShowTheRegionsKeptEntriesWithTheirNames) {
  MakeSharedRegion(*db);
  ASSERT_TRUE(db->Exec("INSERT INTO bonarix.taxa (region, number, name, family_number) VALUES "
                       "('PAC', 2, 'Kahawai', 7)")
                  .Ok());
  ASSERT_TRUE(db->Exec("INSERT INTO bonarix.runs (region, user_name, host) VALUES ('PAC', 'lab', "
                       "'bench1')")
                  .Ok());
  // The file's lines (one no entry), then saved entries in each state.
  const std::vector<std::vector<PgParam>> lines = {
      {PgParam::Text("file"), PgParam::Text("kept"), PgParam::Number(10), PgParam::Number(3)},
      {PgParam::Text("file"), PgParam::Text("kept"), PgParam::Null(), PgParam::Null()},
      {PgParam::Text("server"), PgParam::Text("kept"), PgParam::Number(17), PgParam::Number(4)},
      {PgParam::Text("server"), PgParam::Text("open"), PgParam::Number(18), PgParam::Number(5)},
      {PgParam::Text("server"), PgParam::Text("dropped"), PgParam::Number(19), PgParam::Number(6)},
      {PgParam::Text("server"), PgParam::Text("withdrawn"), PgParam::Number(20),
       PgParam::Number(7)},
  };
  for (const std::vector<PgParam>& line : lines) {
    const bool server = line[0].Value() == std::string("server");
    // A line without a bag number stands for one that is no entry; its space, site and other
    // numbers are then NULL too.
    const bool entry = line[2].Value().has_value();
    // $6 fills the space, context, element and taxon numbers alike; its value 2 is what ties the
    // entries to the taxon Kahawai added above.
    const PgResult added = db->Exec(
        "INSERT INTO bonarix.entries (region, line, space_code, space_number, context_number, "
        "element_number, taxon_number, bag_number, bones, site_code, origin, state, run_id, "
        "user_name, host, save_key) VALUES ('PAC', 'x', $5, $6, $6, $6, $6, $3, $4, $7, $1, $2, "
        "$8, 'lab', 'bench1', CASE WHEN $1 = 'server' THEN gen_random_uuid() END)",
        {line[0], line[1], line[2], line[3], entry ? PgParam::Text("WN12A") : PgParam::Null(),
         entry ? PgParam::Number(2) : PgParam::Null(),
         entry ? PgParam::Text("WN12") : PgParam::Null(),
         server ? PgParam::Number(1) : PgParam::Null()});
    ASSERT_TRUE(added.Ok()) << added.Error();
  }
  const PgResult named = db->Exec(
      "SELECT line, site, taxon, bag_number, bones FROM bonarix.entries_named ORDER BY line");
  ASSERT_TRUE(named.Ok()) << named.Error();
  // Three of the six lines are kept, and one of those is no entry, which leaves bags 10 and 17.
  ASSERT_EQ(named.Rows(), 2);
  // Lines count the region's kept lines, the one that is no entry too.
  EXPECT_EQ(named.Text(0, 0), "1");
  EXPECT_EQ(named.Text(1, 0), "3");
  EXPECT_EQ(named.Text(1, 1), "Wairau Bar");
  EXPECT_EQ(named.Text(1, 2), "Kahawai");
  EXPECT_EQ(named.Text(1, 3), "17");
  // The bones of the two kept entries, 3 + 4; the open, dropped and withdrawn ones, with 5, 6 and
  // 7, stay out.
  EXPECT_EQ(Number("SELECT nisp FROM bonarix.nisp_taxon WHERE taxon_number = 2"), 7);
}

}  // namespace
