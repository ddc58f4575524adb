/*
 * Loads a small region into a database through the export tool and reads the result back with SQL,
 * so that one set of expectations serves both kinds of database. The path is the same in each
 * check: fill the fixture, write its files, run the tool with the caller's target options, open a
 * session and compare counts and single values. The counts are absolute, so the target has to name
 * a database that holds nothing from another test. The functions are inline because several
 * sources may include their bodies.
 */
#pragma once

// The checks of a database load, the same for SQLite and PostgreSQL: each takes the options that
// name the database (--sqlite FILE or --postgres CONNINFO) and a way to open it for reading back.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/RegionFixture.h"
#include "tests/tools/ToolRun.h"
#include "tools/DatabaseLoad.h"
#include "tools/ExportTool.h"

using OpenDatabase = std::function<std::unique_ptr<SqlSession>()>;

// Puts the data directory and the region code before the target options and hands the words to
// RunExport. The tool reads the files on disk, so a change to region.files counts only after
// WriteFiles.
inline ToolRun Load(const RegionFixture& region, const std::vector<std::string>& target) {
  std::vector<std::string> words = {region.DataDirectory(), "PAC"};
  words.insert(words.end(), target.begin(), target.end());
  return RunTool(RunExport, words);
}

// Runs a query that yields one number, not only a COUNT. When there is none, the SQL and the
// session's error are reported and -1 is returned, which no caller here expects, so the comparison
// fails too.
inline std::int64_t Count(SqlSession& db, const std::string& sql, const std::vector<SqlValue>& values = {}) {
  const std::optional<std::int64_t> n = db.Number(sql, values);
  EXPECT_TRUE(n.has_value()) << sql << ": " << db.Error();
  return n.value_or(-1);
}

/// A region with accented names (Windows-1252 in the files) loaded once: every table, the names
/// in UTF-8, and the views.
inline void CheckLoadsTablesAndViews(const std::vector<std::string>& target, const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  // The byte E0 is an a with a grave accent in Windows-1252 and becomes the two bytes C3 A0 in
  // UTF-8, which the query on taxa below looks for.
  region.files["FISH.DAT"][2] = FishLine("Gadus morhu\xE0", 101, 10, 40);
  // A fourth entry, with 0 bones and again of taxon 101: it raises the row counts from 3 to 4 but
  // must leave the NISP sums alone.
  region.files["BASE.DAT"].push_back(EntryText("OTPT-01", 1, 2, 1, 0, 101, 16));
  region.WriteFiles();
  const ToolRun run = Load(region, target);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(": region PAC from " + region.FilePath("BASE.DAT") +
                         ": 4 entries added, 0 entries changed, 0 entries removed; 4 in all\n"),
            std::string::npos)
      << run.err;
  const std::unique_ptr<SqlSession> db = open();
  ASSERT_NE(db, nullptr);
  struct TableCount {
    const char* table;
    std::int64_t rows;
  };
  for (const TableCount& c : std::vector<TableCount>{{"regions", 1}, {"sites", 2}, {"spaces", 3}, {"contexts", 4},
                                                     {"taxa", 3}, {"families", 3}, {"methods", 2}, {"elements", 2},
                                                     {"entries", 4}, {"entries_named", 4}}) {
    EXPECT_EQ(Count(*db, std::string("SELECT COUNT(*) FROM ") + c.table), c.rows) << c.table;
  }
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM taxa WHERE name = $1", {std::string("Gadus morhu\xC3\xA0")}), 1);
  EXPECT_EQ(Count(*db, "SELECT line FROM entries_named WHERE site = $1 AND context = $2 AND bag_number = 15",
                  {std::string("Otter Point"), std::string("Lower midden")}),
            1);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM entries WHERE site_code = $1", {std::string("OTPT")}), 3);
  EXPECT_EQ(Count(*db, "SELECT next_bag FROM sites WHERE code = $1", {std::string("KELP")}), 85);
  // The entry with no bones is in the table but not in the NISP.
  EXPECT_EQ(Count(*db, "SELECT nisp FROM nisp_taxon WHERE taxon_number = 101"), 3);
  EXPECT_EQ(Count(*db, "SELECT entries FROM nisp_taxon WHERE taxon_number = 101"), 1);
  EXPECT_EQ(Count(*db, "SELECT nisp FROM nisp_site WHERE site_code = $1", {std::string("OTPT")}), 15);
  EXPECT_EQ(Count(*db, "SELECT nisp FROM nisp_method WHERE method_number = 1"), 4);
  // Each of these views groups the same bones another way, so each has to add up to 16: the 15 of
  // OTPT and 1 of KELP.
  for (const char* view : {"nisp_family", "nisp_element", "nisp_context", "nisp_space"}) {
    EXPECT_EQ(Count(*db, std::string("SELECT SUM(nisp) FROM ") + view), 16) << view;
  }
}

/// Loads repeated after the database file changed: new entries added, changed ones mended, lost
/// ones removed, names refreshed; nothing written twice.
inline void CheckRepeatedLoads(const std::vector<std::string>& target, const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  ASSERT_EQ(Load(region, target).status, 0);
  struct Step {
    const char* what;
    std::function<void(RegionFixture&)> change;
    std::string report;
    std::int64_t entries;
  };
  // The steps build on one another: region keeps its changes and the database keeps the rows of
  // the step before, so their order matters.
  const std::vector<Step> steps = {
      {"nothing changed", [](RegionFixture&) {}, "0 entries added, 0 entries changed, 0 entries removed; 3 in all", 3},
      {"a day's work appended",
       [](RegionFixture& r) {
         // 3 entries and 2 more make 5; the new name of taxon 102 does not show in the report's
         // counts.
         r.files["BASE.DAT"].push_back(EntryText("KELP-01", 3, 1, 2, 5, 102, 85));
         r.files["BASE.DAT"].push_back(EntryText("KELP-01", 3, 1, 1, 1, 103, 86));
         r.files["FISH.DAT"][3] = FishLine("Clupea pallasii", 102, 20, 40);
       },
       "2 entries added, 0 entries changed, 0 entries removed; 5 in all", 5},
      {"a line mended, one spoilt, the last cut off",
       [](RegionFixture& r) {
         r.files["BASE.DAT"][0] = EntryText("OTPT-01", 1, 2, 1, 4, 101, 15);
         r.files["BASE.DAT"][1] = "spoilt";
         r.files["BASE.DAT"].pop_back();
       },
       "0 entries added, 1 entry changed, 2 entries removed; 3 in all", 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(region);
    region.WriteFiles();
    const ToolRun run = Load(region, target);
    EXPECT_NE(run.err.find(step.report), std::string::npos) << run.err;
    const std::unique_ptr<SqlSession> db = open();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM entries"), step.entries);
    EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM taxa"), 3);
  }
  const std::unique_ptr<SqlSession> db = open();
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM taxa WHERE name = $1", {std::string("Clupea pallasii")}), 1);
  EXPECT_EQ(Count(*db, "SELECT bones FROM entries WHERE line = 1"), 4);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM entries WHERE line = 2"), 0);
  EXPECT_EQ(Count(*db, "SELECT bag_number FROM entries WHERE line = 4"), 85);
}

/// Two regions in one run, the second of which cannot be read: nothing of the first is kept.
inline void CheckFailureKeepsTheDatabaseAsItWas(const std::vector<std::string>& target, const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  ASSERT_EQ(Load(region, target).status, 0);
  // Had PAC's part of the failed run been kept, this entry would make 4 below instead of 3.
  region.files["BASE.DAT"].push_back(EntryText("KELP-01", 3, 1, 2, 5, 102, 85));
  region.WriteFiles();
  const std::string profile = region.WorkPath("BONARIX.RUV");
  // NOR's files are missing.
  ASSERT_TRUE(WriteBytes(profile, "[Regions]\r\nPAC=Pacific,\r\nNOR=North,\r\n"));
  std::vector<std::string> words = {"--profile", profile, "--all"};
  words.insert(words.end(), target.begin(), target.end());
  const ToolRun run = RunTool(RunExport, words);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("NORFISH.DAT: No such file or directory"), std::string::npos) << run.err;
  const std::unique_ptr<SqlSession> db = open();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM entries"), 3);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM regions"), 1);
}
