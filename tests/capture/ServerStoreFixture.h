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
#include "tests/platform/postgres/PgTestServer.h"
#include "tests/support/RegionFixture.h"
#include "tools/ServerSchema.h"

// A database of its own on the test server with the store's schema and one shared region,
// PAC, whose BAG.DAT holds two sites; and a user who answers from a queue.

/// Answers the store's questions from a queue and keeps every text it was shown.
class ScriptedStoreUser : public WorkflowUser {
 public:
  Answer Ask(std::string_view text, std::string_view caption, Icon, Buttons) override {
    shown.push_back(std::string(caption) + ": " + std::string(text));
    if (whileAsking) std::exchange(whileAsking, nullptr)();
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return Answer::No;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ReportError(std::string_view message) override {
    shown.push_back("Error: " + std::string(message));
  }
  void FatalError(std::string_view message) override {
    shown.push_back("Fatal: " + std::string(message));
  }

  std::deque<Answer> answers;
  std::function<void()> whileAsking;
  std::vector<std::string> shown;
};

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
  EntryLine entry;
  entry.spaceCode = "WN12A";
  entry.spaceNumber = 5;
  entry.layerNumber = 2;
  entry.boneNumber = 3;
  entry.bonesCount = bones;
  entry.taxonNumber = 2;
  entry.bagNumber = bagNumber;
  return FormatEntryLine(entry);
}

inline std::string OtterEntry(std::int32_t bagNumber) {
  EntryLine entry;
  entry.spaceCode = "OTPT1";
  entry.spaceNumber = 9;
  entry.layerNumber = 1;
  entry.boneNumber = 1;
  entry.bonesCount = 1;
  entry.taxonNumber = 1;
  entry.bagNumber = bagNumber;
  return FormatEntryLine(entry);
}

/// Makes the schema and the region PAC in a database (its two sites, no entries).
inline void MakeSharedRegion(PgConnection& db) {
  std::string error;
  ASSERT_TRUE(ApplyServerSchema(db, &error)) << error;
  const std::string bagFile = "Sites\r\n2\r\n" + kSiteWairau + kSiteOtter;
  const PgResult region = db.Exec("INSERT INTO bonarix.regions (code, bag_file) VALUES ($1, $2)",
                                  {PgParam::Text("PAC"), PgParam::Bytes(bagFile)});
  ASSERT_TRUE(region.Ok()) << region.Error();
  const PgResult sites = db.Exec(
      "INSERT INTO bonarix.sites (region, line_index, number, code, name, line, next_bag) "
      "VALUES ('PAC', 2, 1, 'WN12', 'Wairau Bar', $1, 17), "
      "('PAC', 3, 2, 'OTPT', 'Otter Point', $2, 999998)",
      {PgParam::Bytes(kSiteWairau), PgParam::Bytes(kSiteOtter)});
  ASSERT_TRUE(sites.Ok()) << sites.Error();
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
  std::unique_ptr<ServerStore> OpenStore(ScriptedStoreUser& who, std::string userName = "lab",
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
  ScriptedStoreUser user;
};
