#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "capture/ServerStore.h"
#include "capture/WorkflowUser.h"
#include "platform/postgres/PgConnection.h"
#include "platform/postgres/PgFaults.h"
#include "refdata/EntryLine.h"
#include "refdata/Item.h"
#include "tests/capture/ScriptedUser.h"
#include "tests/platform/postgres/PgTestServer.h"
#include "tests/support/EntryBuilder.h"
#include "tests/support/RegionFixture.h"
#include "tools/ServerSchema.h"

// A database of its own on the test server with the store's schema and one shared region,
// PAC, whose BAG.DAT holds two sites; and a user who answers from a queue.

/// The site lines of PAC's BAG.DAT: site 1 WN12 at 17, site 2 OTPT at 999998.
inline const std::string kSiteWairau = SiteLine(1, "WN12", "Wairau Bar", 17) + "\r\n";
inline const std::string kSiteOtter = SiteLine(2, "OTPT", "Otter Point", 999998) + "\r\n";

/// A site as the workflow holds it, from its BAG.DAT line.
inline Bag SiteOf(const std::string& line) {
  Bag site;
  site.Parse(line.substr(0, line.find('\r')), 40);
  return site;
}

/// An entry line of space WN12A at site 1 with the bag number, as the program writes it.
inline std::string WairauEntry(std::int32_t bagNumber, std::int32_t bones = 4) {
  return EntryBuilder()
      .Space("WN12A", 5)
      .Layer(2)
      .Bone(3)
      .Bones(bones)
      .Taxon(2)
      .Bag(bagNumber)
      .Line();
}

/// An entry line of space OTPT1 at site 2 with the bag number.
inline std::string OtterEntry(std::int32_t bagNumber) {
  return EntryBuilder().Space("OTPT1", 9).Layer(1).Bone(1).Bones(1).Taxon(1).Bag(bagNumber).Line();
}

/// A site as a region loaded by bonarix-db stands on the server.
struct ServerSite {
  std::int32_t lineIndex = 0;  // its line's place in BAG.DAT, from 0
  std::int32_t number = 0;
  std::string code;
  std::string name;
  std::string line;  // as BAG.DAT holds it
  std::int32_t nextBag = 0;
};

/// Makes the schema and the region PAC in a database: BAG.DAT's header lines, then the sites'
/// lines; no entries.
inline void PutRegionOnServer(PgConnection& db, const std::string& header,
                              const std::vector<ServerSite>& sites) {
  std::string error;
  ASSERT_TRUE(ApplyServerSchema(db, &error)) << error;
  std::string bagFile = header;
  for (const ServerSite& site : sites) bagFile += site.line;
  const PgResult region = db.Exec("INSERT INTO bonarix.regions (code, bag_file) VALUES ($1, $2)",
                                  {PgParam::Text("PAC"), PgParam::Bytes(bagFile)});
  ASSERT_TRUE(region.Ok()) << region.Error();
  for (const ServerSite& site : sites) {
    const PgResult added = db.Exec(
        "INSERT INTO bonarix.sites (region, line_index, number, code, name, line, next_bag) "
        "VALUES ('PAC', $1, $2, $3, $4, $5, $6)",
        {PgParam::Number(site.lineIndex), PgParam::Number(site.number), PgParam::Text(site.code),
         PgParam::Text(site.name), PgParam::Bytes(site.line), PgParam::Number(site.nextBag)});
    ASSERT_TRUE(added.Ok()) << added.Error();
  }
}

/// The region PAC with its two sites, WN12 and OTPT.
inline void MakeSharedRegion(PgConnection& db) {
  PutRegionOnServer(db, "Sites\r\n2\r\n",
                    {{2, 1, "WN12", "Wairau Bar", kSiteWairau, 17},
                     {3, 2, "OTPT", "Otter Point", kSiteOtter, 999998}});
}

class ServerStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(database.Conninfo().empty()) << "no test server for " << PgClusterDir();
    db = database.Connect();
    ASSERT_TRUE(db);
    MakeSharedRegion(*db);
  }
  void TearDown() override { ClearPgFaults(); }

  /// A store of PAC for user and host, its run open.
  std::unique_ptr<ServerStore> OpenStore(ScriptedUser& who, std::string userName = "lab",
                                         std::string host = "bench1") {
    auto store = std::make_unique<ServerStore>(
        who, ServerStoreSetup{database.Conninfo(), "PAC", std::move(userName), std::move(host)});
    EXPECT_EQ(store->OpenRun(), RunOpened::Made);
    return store;
  }

  /// One save as the workflow makes it: a number taken, the entry added, the counter on.
  std::int32_t Save(ServerStore& store, const std::string& siteLine = kSiteWairau) {
    const Bag site = SiteOf(siteLine);
    const std::optional<std::int32_t> number = store.TakeBagNumber(site);
    EXPECT_TRUE(number);
    if (!number) return 0;
    const std::string line = siteLine == kSiteWairau ? WairauEntry(*number) : OtterEntry(*number);
    EXPECT_TRUE(store.AddEntry(line));
    EXPECT_TRUE(store.AdvanceCounter(site));
    return *number;
  }

  /// Waits, 10 s at most, until no session holds the run: a program's end reaches the server
  /// a moment after its connection closed.
  void WaitUntilLetGo(std::int64_t run) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (RunsHeld(run) != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "run " << run << " is still held";
      std::this_thread::yield();
    }
  }

  /// The sessions holding run (every run when 0) in this test's database: the server's other
  /// databases, other tests', hold runs of the same ids.
  std::int64_t RunsHeld(std::int64_t run = 0) {
    return Number(
        "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = 1113084501 AND "
        "(objid = $1 OR $1 = 0) AND database = (SELECT oid FROM pg_database WHERE datname = "
        "current_database())",
        {PgParam::Number(run)});
  }

  /// The first column of the first row of a query, as a number (-1 when it fails).
  std::int64_t Number(const std::string& sql, const std::vector<PgParam>& params = {}) {
    const PgResult result = db->Exec(sql, params);
    EXPECT_TRUE(result.Ok()) << result.Error();
    return result.Number(0, 0).value_or(-1);
  }
  /// Every row of a query, its columns joined by '|' (NULL as "-").
  std::vector<std::string> Rows(const std::string& sql) {
    const PgResult result = db->Exec(sql);
    EXPECT_TRUE(result.Ok()) << result.Error();
    std::vector<std::string> rows;
    for (int row = 0; row < result.Rows(); ++row) {
      std::string text;
      for (int column = 0; column < result.Columns(); ++column) {
        if (column > 0) text += "|";
        text += result.IsNull(row, column) ? "-" : std::string(result.Text(row, column));
      }
      rows.push_back(text);
    }
    return rows;
  }

  PgTestDatabase database;
  std::unique_ptr<PgConnection> db;
  ScriptedUser user;
};
