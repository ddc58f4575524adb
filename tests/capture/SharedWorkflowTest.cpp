// The capture workflow on a shared region, without a window: the store its profile key
// chooses, nothing written beside the region's files, the number taken from the server shown
// before the question, another workstation's takes followed on notice, a give-back by a user
// who may not delete, and a save whose answer was lost stored once.
#include <dirent.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture/CaptureWorkflow.h"
#include "capture/ServerStore.h"
#include "platform/postgres/PgFaults.h"
#include "tests/capture/ScriptedUser.h"
#include "tests/capture/SharedRegionFixture.h"

namespace {

using Answer = WorkflowUser::Answer;

const std::string kSpace5 = SpaceLine(5, "WN12A", "Square A");

std::string Confirmation(int bag) {
  char text[80];
  std::snprintf(text, sizeof text,
                "Lable bag now: Save data for bag number:\n%5d\nClick OK to save data", bag);
  return text;
}

/// The names in a directory.
std::set<std::string> Names(const std::string& directory) {
  std::set<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) names.insert(entry->d_name);
  closedir(dir);
  return names;
}

class SharedWorkflowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(database.Conninfo().empty()) << "no test server for " << PgClusterDir();
    db = database.Connect();
    ASSERT_TRUE(db);
    LoadSampleRegion(*db);
    region.WriteSampleRegion();
    ShareInProfile(region.ProfilePath(), database.Conninfo());
  }
  void TearDown() override { ClearPgFaults(); }

  /// The workflow's run made on PAC, site 1 and space 5 current, everything of an entry chosen.
  void Ready() {
    ASSERT_TRUE(flow.ApplyRegion(region.RegionLine().c_str()));
    ASSERT_TRUE(flow.OpenWorkingFiles());
    ASSERT_TRUE(flow.LoadBagNumbersInUse());
    flow.ApplySite(SiteLine(1, "WN12", "Wairau Bar", 17).c_str());
    flow.ApplySpace(kSpace5.c_str());
    Selection chosen = flow.Selected();
    chosen.LayerNo = 2;
    chosen.FishNo = 2;
    chosen.BoneNo = 3;
    chosen.BonesCount = 4;
    flow.Select(chosen);
    ASSERT_TRUE(user.shown.empty()) << user.shown.front();
  }

  /// A save of the workflow as the form makes it, answered Ok.
  bool SaveOne() {
    user.answers.push_back(Answer::Ok);
    return flow.SaveEntry() && flow.AdvanceBagNumber();
  }

  /// Another workstation's store on PAC, its run open.
  std::unique_ptr<ServerStore> OtherWorkstation(WorkflowUser& who) {
    auto store = std::make_unique<ServerStore>(
        who, ServerStoreSetup{database.Conninfo(), "PAC", "kim", "bench9"});
    EXPECT_EQ(store->OpenRun(), RunOpened::Made);
    return store;
  }

  PgTestDatabase database;
  std::unique_ptr<PgConnection> db;
  RegionFixture region;
  ScriptedUser user;
  CaptureWorkflow flow{user, region.ProfilePath(), 40};
};

TEST_F(SharedWorkflowTest, ASharedRegionIsRecordedOnTheServerAndNothingIsWrittenBesideItsFiles) {
  const std::set<std::string> before = Names(region.DataDirectory());
  const std::string base = RegionFixture::ReadBytes(region.FilePath("BASE.DAT")).value_or("");
  const std::string bag = RegionFixture::ReadBytes(region.FilePath("BAG.DAT")).value_or("");
  Ready();
  EXPECT_TRUE(flow.Shared());
  EXPECT_EQ(flow.WorkBasePath(), "");
  EXPECT_EQ(flow.WorkBagPath(), "");
  ASSERT_TRUE(SaveOne());
  EXPECT_EQ(flow.CurSite().BagNumber(), 18);
  EXPECT_EQ(flow.CloseWorkingFiles(), RunClosed::PutInPlace);

  // No working copy, no lock, no .OLD: the data directory is as it was.
  EXPECT_EQ(Names(region.DataDirectory()), before);
  EXPECT_EQ(RegionFixture::ReadBytes(region.FilePath("BASE.DAT")), base);
  EXPECT_EQ(RegionFixture::ReadBytes(region.FilePath("BAG.DAT")), bag);
  EXPECT_EQ(Column(*db, "SELECT bag_number || ' ' || state FROM bonarix.entries"), "17 kept");
  EXPECT_EQ(Column(*db, "SELECT next_bag FROM bonarix.sites WHERE number = 1"), "18");
  EXPECT_EQ(user.shown, std::vector<std::string>{Confirmation(17)});
}

TEST_F(SharedWorkflowTest, ARegionWithoutASharedKeyKeepsItsFiles) {
  RegionFixture::WriteBytes(region.ProfilePath(),
                            "[Shared]\r\nATL=" + database.Conninfo() + "\r\n");
  Ready();
  EXPECT_FALSE(flow.Shared());
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_EQ(Column(*db, "SELECT count(*) FROM bonarix.runs"), "0");
  EXPECT_EQ(flow.CloseWorkingFiles(), RunClosed::Left);
}

TEST_F(SharedWorkflowTest, AConnectionStringHoldingAPasswordIsRefused) {
  RegionFixture::WriteBytes(region.ProfilePath(),
                            "[Shared]\r\nPAC=" + database.Conninfo() + " password=hunter2\r\n");
  ASSERT_TRUE(flow.ApplyRegion(region.RegionLine().c_str()));
  EXPECT_FALSE(flow.OpenWorkingFiles());
  EXPECT_TRUE(flow.RegionRefused());
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0],
            "Error: The data base server cannot be reached:\nthe connection string holds a "
            "password; keep it in ~/.pgpass (PGPASSFILE) or a service file instead\nData not "
            "saved");
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
}

TEST_F(SharedWorkflowTest, TheNumberAnotherWorkstationTookIsShownBeforeTheQuestion) {
  Ready();
  ScriptedUser kim;
  const std::unique_ptr<ServerStore> other = OtherWorkstation(kim);
  // Kim takes 17 and 18 while this program still shows 17.
  for (const int number : {17, 18}) {
    ASSERT_EQ(other->TakeBagNumber(SiteOf(kSharedSite1)), number);
    ASSERT_TRUE(other->AddEntry(WairauEntry(number)));
  }
  int shownAtQuestion = 0;
  int changesAtQuestion = 0;
  user.whileAsking = [&] {
    shownAtQuestion = flow.CurSite().BagNumber();
    changesAtQuestion = user.bagNumberChanges;
  };
  ASSERT_TRUE(SaveOne());
  EXPECT_EQ(user.shown, std::vector<std::string>{Confirmation(19)});
  EXPECT_EQ(shownAtQuestion, 19);
  EXPECT_EQ(changesAtQuestion, 1);
  EXPECT_EQ(flow.CurSite().BagNumber(), 20);
}

TEST_F(SharedWorkflowTest, AnotherWorkstationsTakeAtTheSiteIsFollowedOnItsNotice) {
  Ready();
  // Nothing came: nothing changes.
  EXPECT_FALSE(flow.TakeInCounterMoves());
  ScriptedUser kim;
  const std::unique_ptr<ServerStore> other = OtherWorkstation(kim);
  struct Case {
    const char* what;
    const std::string& site;
    bool followed;
    int shown;
  };
  for (const Case& c : {Case{"a take at the current site", kSharedSite1, true, 18},
                        Case{"a take at another site", kSharedSite2, false, 18}}) {
    SCOPED_TRACE(c.what);
    const int changes = user.bagNumberChanges;
    ASSERT_TRUE(other->TakeBagNumber(SiteOf(c.site)));
    ASSERT_TRUE(NoticeArrived(flow.CounterSocket()));
    EXPECT_EQ(flow.TakeInCounterMoves(), c.followed);
    EXPECT_EQ(flow.CurSite().BagNumber(), c.shown);
    EXPECT_EQ(user.bagNumberChanges - changes, c.followed ? 1 : 0);
    ASSERT_TRUE(other->AddEntry(c.site == kSharedSite1 ? WairauEntry(17) : SharedSite2Entry(100)));
  }
  EXPECT_TRUE(user.shown.empty());
}

TEST_F(SharedWorkflowTest, AChangeOfSiteShowsTheSitesNextNumberOnTheServer) {
  Ready();
  ScriptedUser kim;
  const std::unique_ptr<ServerStore> other = OtherWorkstation(kim);
  ASSERT_EQ(other->TakeBagNumber(SiteOf(kSharedSite2)), 100);
  ASSERT_TRUE(other->AddEntry(SharedSite2Entry(100)));
  // BAG.DAT's line, which the chooser hands on, still says 100.
  flow.ApplySite(SiteLine(2, "WN13", "Kaikoura", 100).c_str());
  EXPECT_EQ(flow.CurSite().BagNumber(), 101);
  // The server's counter holds, also below the number the line was read with.
  flow.ApplySite(SiteLine(1, "WN12", "Wairau Bar", 40).c_str());
  EXPECT_EQ(flow.CurSite().BagNumber(), 17);
  EXPECT_TRUE(user.shown.empty());
}

TEST_F(SharedWorkflowTest, ARefusedNumberGoesBackForAUserWhoMayNotDelete) {
  RegionFixture::WriteBytes(
      region.ProfilePath(),
      "[Shared]\r\nPAC=" + RecorderConninfo(*db, database.Conninfo()) + "\r\n");
  Ready();
  user.answers.push_back(Answer::Cancel);
  EXPECT_FALSE(flow.SaveEntry());
  EXPECT_EQ(user.shown, std::vector<std::string>{Confirmation(17)});
  EXPECT_EQ(Column(*db, "SELECT next_bag FROM bonarix.sites WHERE number = 1"), "17");
  EXPECT_EQ(Column(*db, "SELECT count(*) FROM bonarix.void_numbers"), "0");
  EXPECT_EQ(flow.CurSite().BagNumber(), 17);
  // The number given back is the next save's, and no longer counts as in use.
  user.shown.clear();
  ASSERT_TRUE(SaveOne());
  EXPECT_EQ(user.shown, std::vector<std::string>{Confirmation(17)});
  EXPECT_EQ(Column(*db, "SELECT bag_number FROM bonarix.entries"), "17");
  ASSERT_TRUE(flow.LoadBagNumbersInUse());
  EXPECT_EQ(flow.CloseWorkingFiles(), RunClosed::PutInPlace);
  EXPECT_EQ(Column(*db, "SELECT count(*) FROM bonarix.void_numbers"), "0");
}

TEST_F(SharedWorkflowTest, ASaveWhoseAnswerWasLostIsStoredOnceOnTheNextTry) {
  Ready();
  // The entry is stored, its answer lost, and lost again on the way back: the save fails.
  user.answers.push_back(Answer::Ok);
  user.whileAsking = [] {
    SetPgFault(PgFault::DropAfterAnswer, 1);
    AddPgFault(PgFault::DropAfterAnswer, 5);
  };
  EXPECT_FALSE(flow.SaveEntry());
  ASSERT_EQ(user.shown.size(), 2u);
  EXPECT_EQ(user.shown[1].rfind("Error: The data base server cannot be reached:\n", 0), 0u)
      << user.shown[1];
  EXPECT_EQ(Column(*db, "SELECT count(*) FROM bonarix.entries"), "1");
  // The next save asks about the same number, and finds its entry there.
  user.shown.clear();
  ASSERT_TRUE(SaveOne());
  EXPECT_EQ(user.shown, std::vector<std::string>{Confirmation(17)});
  EXPECT_EQ(Column(*db, "SELECT bag_number FROM bonarix.entries"), "17");
  EXPECT_EQ(flow.CurSite().BagNumber(), 18);
  EXPECT_EQ(flow.CloseWorkingFiles(), RunClosed::PutInPlace);
  EXPECT_EQ(Column(*db, "SELECT bag_number || ' ' || state FROM bonarix.entries"), "17 kept");
  EXPECT_EQ(Column(*db, "SELECT count(*) FROM bonarix.void_numbers"), "0");
}

TEST_F(SharedWorkflowTest, ARunEndedAfterALostAnswerKeepsTheEntryForTheNextStart) {
  Ready();
  // The entry is stored and its bag labelled, but the program never hears so.
  user.answers.push_back(Answer::Ok);
  user.whileAsking = [] {
    SetPgFault(PgFault::DropAfterAnswer, 1);
    AddPgFault(PgFault::DropAfterAnswer, 5);
  };
  EXPECT_FALSE(flow.SaveEntry());
  ClearPgFaults();
  // Nothing was counted saved, so the end asks nothing; the entry must not be dropped.
  EXPECT_EQ(flow.CloseWorkingFiles(), RunClosed::Left);
  EXPECT_EQ(Column(*db, "SELECT bag_number || ' ' || state FROM bonarix.entries"), "17 open");
  EXPECT_EQ(Column(*db, "SELECT state FROM bonarix.runs"), "open");
}

}  // namespace
