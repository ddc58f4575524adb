// bonarix-db against a real server (ctest's postgres_server fixture, scripts/pg-cluster): init
// then dump gives the region's files back byte for byte; entries recorded on the server after the
// init come out as the program's own run would have written them; the refusals; status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "capture/BagFileUpdate.h"
#include "capture/CopyToEndOfData.h"
#include "capture/RunEntries.h"
#include "capture/ServerStore.h"
#include "platform/postgres/PgConnection.h"
#include "tests/support/EntryBuilder.h"
#include "tests/support/RegionFixture.h"
#include "tests/tools/DbTestServer.h"
#include "tests/tools/ToolRun.h"
#include "tools/DbTool.h"

namespace {

const std::string kCtrlZ(1, '\x1a');

ToolRun Db(std::vector<std::string> words) { return RunTool(RunDb, std::move(words)); }

bool Holds(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

std::string Bytes(const std::string& path) {
  return RegionFixture::ReadBytes(path).value_or("(none)");
}

// One region on the test's own database: its files written, its profile naming the database.
class DbServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(database_.Conninfo().empty());
    // status shows times as the session's zone gives them.
    setenv("PGTZ", "UTC", 1);
  }

  void Write(int width = 40) {
    region_.WriteFiles();
    WriteSharedProfile(region_, database_.Conninfo(), width);
  }
  std::vector<std::string> With(const std::string& command,
                                std::vector<std::string> rest = {}) const {
    std::vector<std::string> words = {command, "--profile", region_.ProfilePath(), "PAC"};
    words.insert(words.end(), rest.begin(), rest.end());
    return words;
  }
  ToolRun Init() const { return Db(With("init")); }
  ToolRun Dump() const { return Db(With("dump", {out_.Path()})); }
  std::string Dumped(const std::string& name) const { return Bytes(out_ / ("PAC" + name)); }
  void ExpectFilesBack() const {
    EXPECT_EQ(Dumped("BASE.DAT"), Bytes(region_.FilePath("BASE.DAT")));
    EXPECT_EQ(Dumped("BAG.DAT"), Bytes(region_.FilePath("BAG.DAT")));
  }
  PgResult Sql(const std::string& sql, const std::vector<PgParam>& params = {}) const {
    PgResult result = db_->Exec(sql, params);
    EXPECT_TRUE(result.Ok()) << sql << ": " << result.Error();
    return result;
  }

  TestDatabase database_;
  RegionFixture region_;
  TempDir out_;
  std::unique_ptr<PgConnection> db_ = database_.Connect();
};

TEST_F(DbServerTest, InitThenDumpGivesTheFilesBack) {
  region_.FillRecordedRegion();
  Write();
  const ToolRun init = Init();
  EXPECT_EQ(init.status, 0) << init.err;
  EXPECT_EQ(init.err, "");
  EXPECT_TRUE(Holds(init.out, "region PAC: 3 entries and 2 sites loaded from ")) << init.out;
  EXPECT_TRUE(
      Holds(init.out,
            "From now on the program records region PAC on the server; its files are left as "
            "they were.\n"))
      << init.out;
  const ToolRun dump = Dump();
  EXPECT_EQ(dump.status, 0) << dump.err;
  ExpectFilesBack();
  // A second dump replaces the first (a backup folder keeps yesterday's).
  RegionFixture::WriteBytes(out_ / "PACBASE.DAT", "yesterday's\r\n");
  EXPECT_EQ(Dump().status, 0);
  ExpectFilesBack();
}

// The sample work folder's two regions, and regions as labs have them: names of other widths,
// line feeds alone, a Ctrl-Z with bytes after it, a last line without its line end, lines that
// are no entries.
TEST_F(DbServerTest, RegionsAsLabsHaveThemComeBackByteForByte) {
  struct Case {
    const char* name;
    int width;
    std::string lineEnd;
    std::string baseTail;
    std::string bagTail;
  };
  const Case cases[] = {
      {"NarrowNames", 12, "\r\n", "", ""},
      {"WideNames", 75, "\r\n", "", ""},
      {"LineFeedsOnly", 40, "\n", "", ""},
      {"CtrlZAndTails", 40, "\r\n", kCtrlZ + "OTPT-01     1     2     1     3   101    99\r\n",
       kCtrlZ + "junk"},
      {"LastLinesWithoutTheirEnds", 40, "\r\n", "KELP-01     3     1     1     1   103    83",
       "3      ROCK"},
      {"NotEntries", 40, "\r\n", "a note\r\n\r\nOTPT-01 x\r\n", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Sql("DROP SCHEMA IF EXISTS bonarix CASCADE");
    region_.FillRecordedRegion(test.width);
    region_.WriteFiles(test.lineEnd);
    WriteSharedProfile(region_, database_.Conninfo(), test.width);
    RegionFixture::WriteBytes(region_.FilePath("BASE.DAT"),
                              Bytes(region_.FilePath("BASE.DAT")) + test.baseTail);
    RegionFixture::WriteBytes(region_.FilePath("BAG.DAT"),
                              Bytes(region_.FilePath("BAG.DAT")) + test.bagTail);
    const ToolRun init = Init();
    EXPECT_EQ(init.status, 0) << init.err;
    const ToolRun dump = Dump();
    EXPECT_EQ(dump.status, 0) << dump.err;
    ExpectFilesBack();
  }
}

TEST_F(DbServerTest, TheSampleWorkFolder) {
  const std::filesystem::path sample =
      std::filesystem::path(BONARIX_TEST_DATA).parent_path() / "sample";
  std::filesystem::copy(sample, region_.Root() + "/sample",
                        std::filesystem::copy_options::recursive);
  const std::string profile = region_.Root() + "/sample/BONARIX.RUV";
  RegionFixture::WriteBytes(profile, Bytes(profile) +
                                         "\r\n[Shared]\r\nPAC=" + database_.Conninfo() +
                                         "\r\natl=" + database_.Conninfo() + "\r\n");
  for (const auto& [code, directory] :
       {std::pair<std::string, std::string>{"PAC", "pacific"}, {"ATL", "atlantic"}}) {
    SCOPED_TRACE(code);
    const ToolRun init = Db({"init", "--profile", profile, code});
    EXPECT_EQ(init.status, 0) << init.err;
    const ToolRun dump = Db({"dump", "--profile", profile, code, out_.Path()});
    EXPECT_EQ(dump.status, 0) << dump.err;
    for (const std::string name : {"BASE.DAT", "BAG.DAT"}) {
      EXPECT_EQ(Bytes(out_ / (code + name)),
                Bytes(region_.Root() + "/sample/" + directory + "/" + code + name));
    }
  }
}

// A generated region of a million entries: loaded and dumped whole, in a time a lab can wait for.
TEST_F(DbServerTest, AMillionEntries) {
  region_.FillRecordedRegion();
  region_.files["BAG.DAT"] = {"Sites", "2", SiteLine(1, "OTPT", "Otter Point", 500001, 40),
                              SiteLine(2, "KELP", "Kelp Cove", 500001, 40)};
  Write();
  std::string base;
  base.reserve(std::size_t{46} * 1000000);
  for (int i = 0; i < 1000000; ++i) {
    base += EntryBuilder()
                .Space(i % 2 == 0 ? "KELP-01" : "OTPT-01", i % 2 == 0 ? 3 : 1)
                .Bag(1 + i / 2)
                .Line();
  }
  RegionFixture::WriteBytes(region_.FilePath("BASE.DAT"), base);
  const auto start = std::chrono::steady_clock::now();
  const ToolRun init = Init();
  EXPECT_EQ(init.status, 0) << init.err;
  const ToolRun dump = Dump();
  EXPECT_EQ(dump.status, 0) << dump.err;
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  // Row by row it would take many minutes; a sanitizer build takes a few times as long.
  EXPECT_LT(seconds.count(), 300);
  EXPECT_TRUE(Dumped("BASE.DAT") == base) << "the dumped BASE.DAT differs";
  EXPECT_EQ(Dumped("BAG.DAT"), Bytes(region_.FilePath("BAG.DAT")));
  EXPECT_EQ(Sql("SELECT count(*) FROM bonarix.entries WHERE region = 'PAC'").Number(0, 0), 1000000);
}

// Entries recorded on the server after the init: the dump holds the kept ones after the loaded
// data as the program's run puts them after BASE.DAT's (its working copy made by
// CopyToEndOfData, the lines added as RunEntries says), and each moved counter as the program's
// bag rewrite writes it into its working bag copy.
TEST_F(DbServerTest, EntriesRecordedSinceAreWrittenAsTheProgramWouldHave) {
  struct Case {
    const char* name;
    std::string baseTail;
    std::string bagTail;
  };
  const Case cases[] = {
      {"TheProgramsOwnFiles", "", ""},
      {"CtrlZAndTails", kCtrlZ + "old\r\n", kCtrlZ + "junk"},
      {"DataWithoutItsLastLineEnd", "KELP-01     3     1     1     1   103    84", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Sql("DROP SCHEMA IF EXISTS bonarix CASCADE");
    region_.FillRecordedRegion();
    if (!test.baseTail.empty() && test.baseTail[0] != '\x1a') region_.files["BASE.DAT"].pop_back();
    Write();
    RegionFixture::WriteBytes(region_.FilePath("BASE.DAT"),
                              Bytes(region_.FilePath("BASE.DAT")) + test.baseTail);
    RegionFixture::WriteBytes(region_.FilePath("BAG.DAT"),
                              Bytes(region_.FilePath("BAG.DAT")) + test.bagTail);
    ASSERT_EQ(Init().status, 0);

    // As the store records: a kept run of two entries, a dropped one, a withdrawn one and a run
    // still open; OTPT's counter moved past the numbers given, KELP's too.
    const std::string kept1 = EntryBuilder().Space("OTPT-01", 1).Bag(17).Line();
    const std::string kept2 = EntryBuilder().Space("KELP-01", 3).Bag(85).Line();
    const std::string other = EntryBuilder().Space("OTPT-02", 2).Bag(18).Line();
    const auto run = [&](const char* state) {
      return std::to_string(
          *Sql(std::string("INSERT INTO bonarix.runs (region, user_name, host, state, ended_at) "
                           "VALUES ('PAC', 'ann', 'lab1', '") +
               state + "', " + (std::string(state) == "open" ? "NULL" : "now()") + ") RETURNING id")
               .Number(0, 0));
    };
    const std::string keptRun = run("kept");
    const std::string droppedRun = run("dropped");
    const std::string openRun = run("open");
    const auto entry = [&](const std::string& line, const std::string& site, int bag,
                           const std::string& runId, const char* state) {
      Sql("INSERT INTO bonarix.entries (region, line, space_code, space_number, context_number, "
          "element_number, "
          "taxon_number, bag_number, bones, site_code, origin, run_id, user_name, host, state, "
          "save_key) VALUES "
          "('PAC', $1, 'X', 1, 1, 1, 1, $2, 2, $3, 'server', " +
              runId + ", 'ann', 'lab1', '" + state + "', gen_random_uuid())",
          {PgParam::Bytes(line), PgParam::Number(bag), PgParam::Text(site)});
    };
    entry(kept1, "OTPT", 17, keptRun, "kept");
    entry(EntryBuilder().Space("OTPT-01", 1).Bag(19).Line(), "OTPT", 19, keptRun, "withdrawn");
    entry(other, "OTPT", 18, droppedRun, "dropped");
    entry(kept2, "KELP", 85, keptRun, "kept");
    entry(EntryBuilder().Space("OTPT-01", 1).Bag(20).Line(), "OTPT", 20, openRun, "open");
    Sql("UPDATE bonarix.sites SET next_bag = CASE code WHEN 'OTPT' THEN 21 ELSE 86 END WHERE "
        "region = 'PAC'");

    const ToolRun dump = Dump();
    ASSERT_EQ(dump.status, 0) << dump.err;
    TempDir work;
    ASSERT_EQ(CopyToEndOfData(region_.FilePath("BASE.DAT"), work / "delme.dat"), 0);
    const std::string copy = work.Take("delme.dat");
    RunEntries entries;
    entries.Start(
        DataPrint{static_cast<std::int64_t>(copy.size()), 0, copy.empty() || copy.back() == '\n'});
    EXPECT_EQ(Dumped("BASE.DAT"), copy + entries.AppendText(kept1 + kept2));

    ASSERT_EQ(CopyToEndOfData(region_.FilePath("BAG.DAT"), work / "delme.bag"), 0);
    for (const auto& [number, code, counter] :
         {std::tuple<int, const char*, int>{1, "OTPT", 21}, {2, "KELP", 86}}) {
      BagFileUpdate update;
      ASSERT_TRUE(update.Open(work / "delme.bag", 40));
      ASSERT_EQ(update.Prepare(number, code, counter), BagFileUpdate::Result::Done);
      ASSERT_EQ(update.Write(), BagFileUpdate::Result::Done);
    }
    EXPECT_EQ(Dumped("BAG.DAT"), work.Take("delme.bag"));
  }
}

// A user the store never has to ask: every question is a failure of the test.
class SilentUser : public WorkflowUser {
 public:
  Answer Ask(std::string_view text, std::string_view, Icon, Buttons) override {
    ADD_FAILURE() << "asked: " << text;
    return Answer::Cancel;
  }
  void ReportError(std::string_view message) override { ADD_FAILURE() << "error: " << message; }
  void FatalError(std::string_view message) override { ADD_FAILURE() << "fatal: " << message; }
};

// The program's own store records on the loaded region: a run kept, a run dropped; the dump then
// holds what the program would have put in the region's files.
TEST_F(DbServerTest, WhatTheProgramsStoreRecordsIsDumped) {
  region_.FillRecordedRegion();
  Write();
  ASSERT_EQ(Init().status, 0);
  SilentUser user;
  std::string kept;
  for (const RunEnd end : {RunEnd::Keep, RunEnd::Drop}) {
    ServerStore store(user, ServerStoreSetup{database_.Conninfo(), "PAC", "ann", "lab1"});
    ASSERT_EQ(store.OpenRun(), RunOpened::Made);
    for (const auto& [siteLine, space, number] :
         {std::tuple<std::string, const char*, int>{SiteLine(1, "OTPT", "Otter Point", 17),
                                                    "OTPT-02", 2},
          {SiteLine(2, "KELP", "Kelp Cove", 85), "KELP-01", 3}}) {
      Bag site;
      site.Parse(siteLine, 40);
      const std::optional<std::int32_t> bag = store.TakeBagNumber(site);
      ASSERT_TRUE(bag);
      const std::string line = EntryBuilder().Space(space, number).Bag(*bag).Line();
      ASSERT_TRUE(store.AddEntry(line));
      site.SetBagNumber(*bag + 1);
      ASSERT_TRUE(store.AdvanceCounter(site));
      if (end == RunEnd::Keep) kept += line;
    }
    EXPECT_EQ(store.EndRun(end), end == RunEnd::Keep ? RunClosed::PutInPlace : RunClosed::Left);
  }
  ASSERT_EQ(Dump().status, 0);
  EXPECT_EQ(Dumped("BASE.DAT"), Bytes(region_.FilePath("BASE.DAT")) + kept);
  EXPECT_EQ(kept, EntryBuilder().Space("OTPT-02", 2).Bag(17).Line() +
                      EntryBuilder().Space("KELP-01", 3).Bag(85).Line());
  // The dropped run's numbers are never given again: the counters stand after them.
  std::string bag = Bytes(region_.FilePath("BAG.DAT"));
  for (const auto& [from, to] : {std::pair<const char*, const char*>{"   17\r\n", "   19\r\n"},
                                 {"   85\r\n", "   87\r\n"}}) {
    bag.replace(bag.find(from), std::strlen(from), to);
  }
  EXPECT_EQ(Dumped("BAG.DAT"), bag);
}

// A region whose database the program has not made yet starts with no entry; one without its
// bag file is not loaded, as the program does not work in it.
TEST_F(DbServerTest, MissingFiles) {
  region_.FillRecordedRegion();
  Write();
  ASSERT_EQ(std::remove(region_.FilePath("BASE.DAT").c_str()), 0);
  const ToolRun init = Init();
  EXPECT_EQ(init.status, 0) << init.err;
  EXPECT_TRUE(
      Holds(init.out, region_.FilePath("BASE.DAT") + ": not there: the region has no entry yet\n"))
      << init.out;
  EXPECT_TRUE(Holds(init.out, "region PAC: 0 entries and 2 sites loaded")) << init.out;
  ASSERT_EQ(Dump().status, 0);
  EXPECT_EQ(Dumped("BASE.DAT"), "");

  Sql("DROP SCHEMA bonarix CASCADE");
  ASSERT_EQ(std::remove(region_.FilePath("BAG.DAT").c_str()), 0);
  const ToolRun noBag = Init();
  EXPECT_EQ(noBag.status, 2);
  EXPECT_TRUE(Holds(noBag.err, "bonarix-db: cannot open " + region_.FilePath("BAG.DAT")))
      << noBag.err;
}

TEST_F(DbServerTest, ARegionIsLoadedOnce) {
  region_.FillRecordedRegion();
  Write();
  ASSERT_EQ(Init().status, 0);
  region_.files["BASE.DAT"].push_back(EntryText("OTPT-01", 1, 2, 1, 3, 101, 16));
  region_.WriteFiles();
  const ToolRun again = Init();
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err,
            "bonarix-db: region \"PAC\" already has 3 entries on the server: init loads a region "
            "once (bonarix-db "
            "status PAC tells what it holds)\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM bonarix.entries").Number(0, 0), 3);
}

// A region whose files a program holds is not loaded: its run's entries would be left behind.
TEST_F(DbServerTest, ARegionInUseIsNotLoaded) {
  region_.FillRecordedRegion();
  Write();
  RegionFixture::WriteBytes(region_.DataDirectory() + "BONARIX.LCK",
                            "ann lab1 4242 2027-01-02T08:00:00+00:00\r\n");
  const ToolRun init = Init();
  EXPECT_EQ(init.status, 2);
  EXPECT_TRUE(Holds(init.err, "bonarix-db: region \"PAC\" is in use: ")) << init.err;
  EXPECT_TRUE(Holds(init.err, "ann")) << init.err;
  EXPECT_TRUE(Holds(init.err, "run init once its work is put in place")) << init.err;
  EXPECT_EQ(Sql("SELECT to_regclass('bonarix.regions') IS NULL").Text(0, 0), "t");
}

// Entries that give one site's bag number twice are loaded, each listed; the counter the server
// starts from stands past every number in use, as the program moves it.
TEST_F(DbServerTest, RepeatedBagNumbersAndCountersBehind) {
  region_.FillRecordedRegion();
  region_.files["BASE.DAT"].push_back(EntryText("OTPT-02", 2, 1, 2, 1, 102, 15));
  region_.files["BASE.DAT"].push_back(EntryText("KELP-01", 3, 1, 1, 1, 103, 90));
  Write();
  const ToolRun init = Init();
  EXPECT_EQ(init.status, 1);
  const std::string base = region_.FilePath("BASE.DAT");
  const std::string bag = region_.FilePath("BAG.DAT");
  EXPECT_TRUE(Holds(
      init.out, base +
                    ":4: bag number 15 of site \"OTPT\" is also on line 1: loaded, two entries for "
                    "one bag\n"))
      << init.out;
  EXPECT_TRUE(Holds(
      init.out, bag + ":4: the counter 85 of site \"KELP\" is not past the bag numbers in use: it "
                      "stands at 91 on the server, as the program moves it\n"))
      << init.out;
  EXPECT_TRUE(Holds(init.out, "region PAC: 5 entries and 2 sites loaded")) << init.out;
  const PgResult sites = Sql("SELECT code, next_bag FROM bonarix.sites ORDER BY line_index");
  ASSERT_EQ(sites.Rows(), 2);
  EXPECT_EQ(sites.Number(0, 1), 17);
  EXPECT_EQ(sites.Number(1, 1), 91);
}

// The copies the program leaves beside the lock: a run that never ended holds labelled bags the
// program offers back at its next start, so the region is not loaded; a dropped run's numbers
// are never given again, so the counters start past them.
TEST_F(DbServerTest, CopiesBesideTheLock) {
  region_.FillRecordedRegion();
  Write();
  const std::string base = Bytes(region_.FilePath("BASE.DAT"));
  const std::string copy = region_.DataDirectory() + "DELME.DAT.1";
  RegionFixture::WriteBytes(copy, base + EntryText("OTPT-01", 1, 2, 1, 3, 101, 30) + "\r\n");
  const ToolRun open = Init();
  EXPECT_EQ(open.status, 2);
  EXPECT_EQ(open.err, "bonarix-db: region \"PAC\" has the entries of a run that never ended in " +
                          copy +
                          ": start the program on the region's files once, so that it offers them "
                          "back, then run init\n");
  EXPECT_EQ(Sql("SELECT to_regclass('bonarix.regions') IS NULL").Text(0, 0), "t");

  ASSERT_EQ(std::rename(copy.c_str(), (copy + ".dropped").c_str()), 0);
  const ToolRun dropped = Init();
  EXPECT_EQ(dropped.status, 0) << dropped.err;
  EXPECT_TRUE(Holds(dropped.out,
                    "the counter 17 of site \"OTPT\" is not past the bag numbers in "
                    "use: it stands at 31 on the server"))
      << dropped.out;
  EXPECT_TRUE(Holds(dropped.out, "region PAC: 3 entries and 2 sites loaded")) << dropped.out;
  EXPECT_EQ(Sql("SELECT next_bag FROM bonarix.sites WHERE code = 'OTPT'").Number(0, 0), 31);
}

// A dump writes new files or replaces an earlier dump whole, never through a link and never
// over the region's own files.
TEST_F(DbServerTest, WhereADumpNeverWrites) {
  region_.FillRecordedRegion();
  Write();
  ASSERT_EQ(Init().status, 0);
  TempDir elsewhere;
  elsewhere.Put("target", "someone's file\n");
  ASSERT_EQ(symlink(elsewhere.File("target").c_str(), (out_ / "PACBASE.DAT").c_str()), 0);
  const ToolRun linked = Dump();
  EXPECT_EQ(linked.status, 2);
  EXPECT_TRUE(Holds(linked.err, "PACBASE.DAT is a symbolic link: a dump never writes through one"))
      << linked.err;
  EXPECT_EQ(elsewhere.Take("target"), "someone's file\n");

  const std::string before = Bytes(region_.FilePath("BASE.DAT"));
  region_.files["BASE.DAT"].pop_back();
  region_.WriteFiles();
  const ToolRun own = Db(With("dump", {region_.DataDirectory()}));
  EXPECT_EQ(own.status, 2);
  EXPECT_TRUE(
      Holds(own.err, "is the region's own file, left as it was: dump into another directory"))
      << own.err;
  EXPECT_NE(Bytes(region_.FilePath("BASE.DAT")), before);

  const ToolRun missing = Db(With("dump", {region_.Root() + "/nowhere"}));
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(Holds(missing.err, "no directory " + region_.Root() + "/nowhere to dump into"))
      << missing.err;
}

TEST_F(DbServerTest, ARegionNeverLoaded) {
  region_.FillRecordedRegion();
  Write();
  for (const ToolRun& run : {Db(With("status")), Dump()}) {
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "bonarix-db: region \"PAC\" is not on the server: bonarix-db init PAC loads it\n");
  }
}

TEST_F(DbServerTest, Status) {
  region_.FillRecordedRegion();
  Write();
  ASSERT_EQ(Init().status, 0);
  Sql("UPDATE bonarix.regions SET loaded_at = '2027-01-02 07:00:00+00'");
  const std::string expectedEmpty =
      "region PAC on the server, loaded 2027-01-02 07:00:00 +00:00\n"
      "entries: 3 (3 loaded, 0 recorded since)\n"
      "open runs: 0\n"
      "void bag numbers: 0\n"
      "last recording: none since the load\n";
  const ToolRun empty = Db(With("status"));
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, expectedEmpty);

  Sql("INSERT INTO bonarix.runs (region, user_name, host, started_at) VALUES "
      "('PAC', 'ann', 'lab1', '2027-01-02 08:00:00+00'), ('PAC', 'bob', 'lab2', '2027-01-02 "
      "08:30:00+00')");
  Sql("INSERT INTO bonarix.entries (region, line, space_code, space_number, context_number, "
      "element_number, "
      "taxon_number, bag_number, bones, site_code, origin, run_id, user_name, host, state, "
      "save_key, recorded_at) "
      "SELECT 'PAC', $1, 'OTPT-01', 1, 1, 1, 101, 17, 2, 'OTPT', 'server', id, 'ann', 'lab1', "
      "'kept', "
      "gen_random_uuid(), '2027-01-02 08:10:00+00' FROM bonarix.runs WHERE user_name = 'ann'",
      {PgParam::Bytes(EntryBuilder().Space("OTPT-01", 1).Bag(17).Line())});
  Sql("INSERT INTO bonarix.void_numbers (region, site_code, bag_number, why) VALUES ('PAC', "
      "'OTPT', 18, 'refused'), "
      "('PAC', 'KELP', 85, 'unused')");
  const ToolRun busy = Db(With("status"));
  EXPECT_EQ(busy.status, 0) << busy.err;
  EXPECT_EQ(busy.out,
            "region PAC on the server, loaded 2027-01-02 07:00:00 +00:00\n"
            "entries: 4 (3 loaded, 1 recorded since)\n"
            "open runs: 2\n"
            "  ann on lab1 since 2027-01-02 08:00:00 +00:00\n"
            "  bob on lab2 since 2027-01-02 08:30:00 +00:00\n"
            "void bag numbers: 2\n"
            "  KELP 85 (unused)\n"
            "  OTPT 18 (refused)\n"
            "last recording: 2027-01-02 08:10:00 +00:00 by ann on lab1\n");
}

}  // namespace
