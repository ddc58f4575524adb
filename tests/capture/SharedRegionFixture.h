#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/postgres/PgConnection.h"
#include "refdata/EntryLine.h"
#include "refdata/Item.h"
#include "tests/capture/ServerStoreFixture.h"
#include "tests/platform/postgres/PgTestServer.h"
#include "tests/support/RegionFixture.h"
#include "tests/support/TempDir.h"
#include "tools/ServerSchema.h"

// The sample region of RegionFixture (sites 1 WN12 at bag 17, 2 WN13 at bag 100) as a shared
// region PAC on a server: what the program on a workstation finds once bonarix-db loaded it.

/// The sample region's site lines, as its BAG.DAT holds them.
inline const std::string kSharedSite1 = SiteLine(1, "WN12", "Wairau Bar", 17) + "\r\n";
inline const std::string kSharedSite2 = SiteLine(2, "WN13", "Kaikoura", 100) + "\r\n";

/// An entry of space 7 (WN13A, at site 2) for bag.
inline std::string SharedSite2Entry(std::int32_t bag) {
  return EntryBuilder().Space("WN13A", 7).Layer(4).Bone(1).Bones(1).Taxon(1).Bag(bag).Line();
}

/// Makes the schema and the region PAC with the sample region's two sites in db.
inline void LoadSampleRegion(PgConnection& db) {
  PutRegionOnServer(db, "Header of BAG.DAT\r\n2\r\n",
                    {{2, 1, "WN12", "Wairau Bar", kSharedSite1, 17},
                     {3, 2, "WN13", "Kaikoura", kSharedSite2, 100}});
}

/// Appends the "Shared" section, region PAC on conninfo, to the profile at path.
inline void ShareInProfile(const std::string& path, const std::string& conninfo) {
  const std::string profile = RegionFixture::ReadBytes(path).value_or("");
  RegionFixture::WriteBytes(path, profile + "\r\n[Shared]\r\nPAC=" + conninfo + "\r\n");
}

/// Waits, 5 s at most, until a notification has arrived on socket (readable); false when none
/// came.
inline bool NoticeArrived(int socket) {
  if (socket < 0) return false;
  pollfd watched{socket, POLLIN, 0};
  return poll(&watched, 1, 5000) == 1;
}

/// The first column of every row of a query, joined by ' ' (NULL as "-").
inline std::string Column(PgConnection& db, const std::string& sql) {
  const PgResult result = db.Exec(sql);
  EXPECT_TRUE(result.Ok()) << result.Error();
  std::string text;
  for (int row = 0; row < result.Rows(); ++row) {
    if (row > 0) text += ' ';
    text += result.IsNull(row, 0) ? "-" : std::string(result.Text(row, 0));
  }
  return text;
}

/// A new role that may only record, with the rights the guide grants (no DELETE), on the test
/// database of db; its connection string from conninfo (the trusted local server). Roles are
/// the server's, not the database's: each test process names its own.
inline std::string RecorderConninfo(PgConnection& db, const std::string& conninfo) {
  static int made = 0;
  const std::string role = "recorder_" + std::to_string(getpid()) + "_" + std::to_string(++made);
  for (const std::string& statement :
       {"CREATE ROLE " + role + " LOGIN", "GRANT USAGE ON SCHEMA bonarix TO " + role,
        "GRANT SELECT ON ALL TABLES IN SCHEMA bonarix TO " + role,
        "GRANT SELECT, INSERT, UPDATE ON bonarix.sites, bonarix.runs, bonarix.entries, "
        "bonarix.entry_history, bonarix.bag_takes, bonarix.void_numbers TO " +
            role,
        "GRANT USAGE ON ALL SEQUENCES IN SCHEMA bonarix TO " + role}) {
    const PgResult done = db.Exec(statement);
    EXPECT_TRUE(done.Ok()) << statement << ": " << done.Error();
  }
  return conninfo + " user=" + role;
}

/// A server of the test's own (scripts/pg-cluster), so that stopping it disturbs no other test.
class OwnServer {
 public:
  OwnServer() {
    if (std::system(Command("start").c_str()) != 0) return;
    conninfo_ = ReadLine(dir_.Path() + "/cluster/conninfo");
    if (!conninfo_.empty()) conninfo_ += " dbname=postgres";
  }
  ~OwnServer() { std::system(Command("stop").c_str()); }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;

  /// Empty when the server could not be started.
  const std::string& Conninfo() const { return conninfo_; }
  /// Ends the server at once, as a crash or a pulled cable does, and waits (20 s at most) until
  /// it is gone.
  bool Stop() const {
    const std::string data = ReadLine(dir_.Path() + "/cluster/server") + "/data";
    const std::string pid = ReadLine(data + "/postmaster.pid");
    if (pid.empty() || kill(std::atoi(pid.c_str()), SIGQUIT) != 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RegionFixture::Exists(data + "/postmaster.pid")) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
    return true;
  }
  /// Ends it at once if it runs, as a crash would, and starts it again on its data.
  bool Restart() const { return std::system(Command("restart").c_str()) == 0; }

 private:
  static std::string ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
  }
  std::string Command(const char* action) const {
    return std::string(BONARIX_PG_CLUSTER) + " " + action + " " + dir_.Path() +
           "/cluster >/dev/null 2>&1";
  }
  TempDir dir_;
  std::string conninfo_;
};
