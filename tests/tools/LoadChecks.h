#pragma once

// The checks of a database load, the same for SQLite and PostgreSQL: each takes the options that
// name the database (--sqlite FILE or --postgres CONNINFO) and a way to open it for reading back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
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

inline std::int64_t Count(SqlSession& db, const std::string& sql,
                          const std::vector<SqlValue>& values = {}) {
  const std::optional<std::int64_t> n = db.Number(sql, values);
  EXPECT_TRUE(n.has_value()) << sql << ": " << db.Error();
  return n.value_or(-1);
}

/// A region with accented names (Windows-1252 in the files) loaded once: every table, the names
/// in UTF-8, and the views.
inline void CheckLoadsTablesAndViews(const std::vector<std::string>& target,
                                     const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.files["FISH.DAT"][2] = FishLine("Gadus morhu\xE0", 101, 10, 40);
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
  for (const TableCount& c : std::vector<TableCount>{{"regions", 1},
                                                     {"sites", 2},
                                                     {"spaces", 3},
                                                     {"contexts", 4},
                                                     {"taxa", 3},
                                                     {"families", 3},
                                                     {"methods", 2},
                                                     {"elements", 2},
                                                     {"entries", 4},
                                                     {"entries_named", 4}}) {
    EXPECT_EQ(Count(*db, std::string("SELECT COUNT(*) FROM ") + c.table), c.rows) << c.table;
  }
  EXPECT_EQ(
      Count(*db, "SELECT COUNT(*) FROM taxa WHERE name = $1", {std::string("Gadus morhu\xC3\xA0")}),
      1);
  EXPECT_EQ(
      Count(*db,
            "SELECT line FROM entries_named WHERE site = $1 AND context = $2 AND bag_number = 15",
            {std::string("Otter Point"), std::string("Lower midden")}),
      1);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM entries WHERE site_code = $1", {std::string("OTPT")}),
            3);
  EXPECT_EQ(Count(*db, "SELECT next_bag FROM sites WHERE code = $1", {std::string("KELP")}), 85);
  // The entry with no bones is in the table but not in the NISP.
  EXPECT_EQ(Count(*db, "SELECT nisp FROM nisp_taxon WHERE taxon_number = 101"), 3);
  EXPECT_EQ(Count(*db, "SELECT entries FROM nisp_taxon WHERE taxon_number = 101"), 1);
  EXPECT_EQ(Count(*db, "SELECT nisp FROM nisp_site WHERE site_code = $1", {std::string("OTPT")}),
            15);
  EXPECT_EQ(Count(*db, "SELECT nisp FROM nisp_method WHERE method_number = 1"), 4);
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
  const std::vector<Step> steps = {
      {"nothing changed", [](RegionFixture&) {},
       "0 entries added, 0 entries changed, 0 entries removed; 3 in all", 3},
      {"a day's work appended",
       [](RegionFixture& r) {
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
  EXPECT_EQ(
      Count(*db, "SELECT COUNT(*) FROM taxa WHERE name = $1", {std::string("Clupea pallasii")}), 1);
  EXPECT_EQ(Count(*db, "SELECT bones FROM entries WHERE line = 1"), 4);
  EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM entries WHERE line = 2"), 0);
  EXPECT_EQ(Count(*db, "SELECT bag_number FROM entries WHERE line = 4"), 85);
}

/// Two regions in one run, the second of which cannot be read: nothing of the first is kept.
inline void CheckFailureKeepsTheDatabaseAsItWas(const std::vector<std::string>& target,
                                                const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  ASSERT_EQ(Load(region, target).status, 0);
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

/// The CSV header's names, as a CSV export of region gives them.
inline std::vector<std::string> CsvHeader(const RegionFixture& region) {
  const ToolRun run = RunTool(RunExport, {region.DataDirectory(), "PAC"});
  std::vector<std::string> names;
  const std::string header = run.out.substr(0, run.out.find("\r\n"));
  for (std::size_t at = 0; at <= header.size();) {
    const std::size_t comma = std::min(header.find(',', at), header.size());
    names.push_back(header.substr(at, comma - at));
    at = comma + 1;
  }
  return names;
}

/// A column's place (from 0) in a table or view; nothing when it has none of that name.
inline std::optional<std::int64_t> ColumnPlace(SqlSession& db, const std::string& table,
                                               const std::string& column) {
  const std::string sql =
      db.Dialect() == SqlDialect::Sqlite
          ? "SELECT cid FROM pragma_table_info($1) WHERE name = $2"
          : "SELECT ordinal_position - 1 FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = $1 AND column_name = $2";
  return db.Number(sql, {table, column});
}

inline std::int64_t ColumnCount(SqlSession& db, const std::string& table) {
  return Count(
      db,
      db.Dialect() == SqlDialect::Sqlite
          ? "SELECT COUNT(*) FROM pragma_table_info($1)"
          : "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() "
            "AND table_name = $1",
      {table});
}

/// The CSV's columns and the database's are named alike: the CSV header is entries_named's columns
/// in their order but for the two numbers a name already gives (family_number, method_number), and
/// every column of entries is in the header.
inline void CheckColumnsAreTheCsvHeaders(const std::vector<std::string>& target,
                                         const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  ASSERT_EQ(Load(region, target).status, 0);
  const std::vector<std::string> header = CsvHeader(region);
  const std::unique_ptr<SqlSession> db = open();
  ASSERT_NE(db, nullptr);
  std::vector<std::string> view;
  for (const std::string& name : header) view.push_back(name);
  view.insert(view.begin() + 13, "family_number");  // after taxon
  view.insert(view.begin() + 15, "method_number");  // after family
  EXPECT_EQ(ColumnCount(*db, "entries_named"), static_cast<std::int64_t>(view.size()));
  for (std::size_t i = 0; i < view.size(); ++i) {
    EXPECT_EQ(ColumnPlace(*db, "entries_named", view[i]), std::optional<std::int64_t>(i))
        << view[i];
  }
  std::int64_t inHeader = 0;
  for (const std::string& name : header)
    inHeader += ColumnPlace(*db, "entries", name).has_value() ? 1 : 0;
  EXPECT_EQ(inHeader, ColumnCount(*db, "entries"));
  EXPECT_EQ(inHeader, 10);
}

/// The index an analyst's look-up of a bag goes by: region, site code and bag number, in that
/// order.
inline void CheckTheBagIndex(const std::vector<std::string>& target, const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  ASSERT_EQ(Load(region, target).status, 0);
  const std::unique_ptr<SqlSession> db = open();
  ASSERT_NE(db, nullptr);
  if (db->Dialect() == SqlDialect::Sqlite) {
    EXPECT_EQ(Count(*db, "SELECT COUNT(*) FROM pragma_index_info('entries_site_bag')"), 3);
    const char* columns[] = {"region", "site_code", "bag_number"};
    for (std::int64_t i = 0; i < 3; ++i) {
      EXPECT_EQ(
          Count(*db, "SELECT seqno FROM pragma_index_info('entries_site_bag') WHERE name = $1",
                {std::string(columns[i])}),
          i);
    }
    return;
  }
  EXPECT_EQ(
      Count(*db,
            "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND tablename = "
            "'entries' AND indexname = 'entries_site_bag' AND indexdef LIKE "
            "'%(region, site_code, bag_number)'"),
      1);
}

/// The entries read back in the file's order by their line after a reload that lost an entry in
/// the middle of the file: the entries after it moved up a line, and each row follows its entry.
inline void CheckOrderByLineIsTheFilesOrder(const std::vector<std::string>& target,
                                            const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.files["BASE.DAT"].push_back(EntryText("KELP-01", 3, 1, 2, 5, 102, 85));
  region.files["BASE.DAT"].push_back(EntryText("KELP-01", 3, 1, 1, 1, 103, 86));
  region.WriteFiles();
  ASSERT_EQ(Load(region, target).status, 0);
  region.files["BASE.DAT"].erase(region.files["BASE.DAT"].begin() + 2);  // bag 84
  region.WriteFiles();
  const ToolRun run = Load(region, target);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("0 entries added, 2 entries changed, 1 entry removed; 4 in all"),
            std::string::npos)
      << run.err;
  const std::unique_ptr<SqlSession> db = open();
  ASSERT_NE(db, nullptr);
  const std::int64_t bags[] = {15, 16, 85, 86};
  for (const char* table : {"entries", "entries_named"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(Count(*db, std::string("SELECT COUNT(*) FROM ") + table), 4);
    for (std::int64_t i = 0; i < 4; ++i) {
      EXPECT_EQ(Count(*db, std::string("SELECT bag_number FROM ") + table +
                               " ORDER BY line LIMIT 1 OFFSET " + std::to_string(i)),
                bags[i])
          << i;
    }
  }
  EXPECT_EQ(Count(*db, "SELECT taxon_number FROM entries_named WHERE line = 3"), 102);
}

/// Every column of every table and of entries_named says what it holds: PostgreSQL's column
/// comments, and in SQLite (which has none) the SQL comments of the statements that made them.
inline void CheckColumnsHaveComments(const std::vector<std::string>& target,
                                     const OpenDatabase& open) {
  RegionFixture region;
  region.FillRecordedRegion();
  region.WriteFiles();
  ASSERT_EQ(Load(region, target).status, 0);
  const std::unique_ptr<SqlSession> db = open();
  ASSERT_NE(db, nullptr);
  const bool sqlite = db->Dialect() == SqlDialect::Sqlite;
  // The columns less the comments (in SQLite, one " -- " ends each column's line).
  const std::string uncommented =
      sqlite ? "SELECT (SELECT COUNT(*) FROM pragma_table_info($1)) - (length(sql) - "
               "length(replace(sql, ' -- ', "
               "''))) / 4 FROM sqlite_master WHERE name = $1"
             : "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
               "current_schema() AND "
               "table_name = $1 AND COALESCE(col_description($1::regclass, ordinal_position), '') "
               "= ''";
  for (const char* table : {"regions", "sites", "spaces", "contexts", "taxa", "families", "methods",
                            "elements", "entries", "entries_named"}) {
    EXPECT_GT(ColumnCount(*db, table), 1) << table;
    EXPECT_EQ(Count(*db, uncommented, {std::string(table)}), 0) << table;
  }
  const std::string lineComment = sqlite
                                      ? "SELECT COUNT(*) FROM sqlite_master WHERE name = 'entries' "
                                        "AND sql LIKE '%line BIGINT NOT NULL, -- "
                                        "the entry''s line in %BASE.DAT%'"
                                      : "SELECT COUNT(*) FROM information_schema.columns WHERE "
                                        "table_schema = current_schema() AND "
                                        "table_name = 'entries' AND column_name = 'line' AND "
                                        "col_description('entries'::regclass, "
                                        "ordinal_position) LIKE 'the entry''s line in %BASE.DAT%'";
  EXPECT_EQ(Count(*db, lineComment), 1);
}
