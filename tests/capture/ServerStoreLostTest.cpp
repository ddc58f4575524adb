// A connection lost at each moment of each operation: before the statement goes out, and after
// the server committed it but before its answer was read. The store opens the connection again
// once and repeats what it can tell from a repetition, so each ends with one clear result and
// nothing doubled or lost.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/capture/ServerStoreFixture.h"

namespace {

// The moments at which the connection goes.
const std::vector<PgFault> kMoments = {PgFault::DropBeforeSend, PgFault::DropAfterAnswer};

const char* MomentName(PgFault fault) {
  return fault == PgFault::DropBeforeSend ? "before the statement went out"
                                          : "after its commit, before its answer was read";
}

class ServerStoreLostTest : public ServerStoreTest {
 protected:
  /// Starts again from the region as made, no run, no entry, the counters as loaded.
  void Fresh() {
    ASSERT_TRUE(db->Exec("TRUNCATE bonarix.entries, bonarix.runs, bonarix.void_numbers, "
                         "bonarix.bag_takes, bonarix.entry_history; UPDATE bonarix.sites SET "
                         "next_bag = 17 WHERE number = 1")
                    .Ok());
    user.shown.clear();
  }
};

TEST_F(ServerStoreLostTest, ASaveLostAtEitherMomentIsStoredOnce) {
  for (const PgFault moment : kMoments) {
    SCOPED_TRACE(MomentName(moment));
    Fresh();
    const std::unique_ptr<ServerStore> store = OpenStore(user);
    ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), 17);
    SetPgFault(moment, 1);
    EXPECT_TRUE(store->AddEntry(WairauEntry(17)));
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entries"), 1);
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entry_history"), 1);
    EXPECT_EQ(Number("SELECT next_bag FROM bonarix.sites WHERE number = 1"), 18);
    EXPECT_EQ(RunsHeld(), 1);
    EXPECT_TRUE(user.shown.empty());
  }
}

TEST_F(ServerStoreLostTest, ASaveWhoseRepetitionWasLostTooIsStoredOnceWhenTriedAgain) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), 17);
  // The insert committed, its answer lost; made again, the connection is lost once more: the
  // connection's settings, the store's, the run's hold, the insert again.
  SetPgFault(PgFault::DropAfterAnswer, 1);
  AddPgFault(PgFault::DropAfterAnswer, 5);
  EXPECT_FALSE(store->AddEntry(WairauEntry(17)));
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0].rfind("Error: The data base server cannot be reached:\n", 0), 0u)
      << user.shown[0];
  // The form's second try is the same save.
  EXPECT_TRUE(store->AddEntry(WairauEntry(17)));
  EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entries"), 1);
  EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entry_history"), 1);
  EXPECT_EQ(Save(*store), 18);
}

TEST_F(ServerStoreLostTest, AConnectionEndedBetweenTheNumberAndItsEntryIsMadeAgain) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), 17);
  // The server ends the store's session (an administrator, a restart of its process).
  ASSERT_EQ(Number("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname "
                   "= current_database() AND pid <> pg_backend_pid()"),
            1);
  EXPECT_TRUE(store->AddEntry(WairauEntry(17)));
  EXPECT_EQ(Rows("SELECT bag_number, state FROM bonarix.entries"),
            std::vector<std::string>{"17|open"});
  EXPECT_EQ(RunsHeld(), 1);
  EXPECT_EQ(Save(*store), 18);
  EXPECT_TRUE(user.shown.empty());
}

TEST_F(ServerStoreLostTest, ANumberTakenOrGivenBackAtEitherMomentMovesTheCounterOnce) {
  for (const PgFault moment : kMoments) {
    SCOPED_TRACE(MomentName(moment));
    Fresh();
    const std::unique_ptr<ServerStore> store = OpenStore(user);
    SetPgFault(moment, 1);
    EXPECT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), 17);
    EXPECT_EQ(Number("SELECT next_bag FROM bonarix.sites WHERE number = 1"), 18);
    SetPgFault(moment, 1);
    store->ReturnBagNumber(17);
    EXPECT_EQ(Number("SELECT next_bag FROM bonarix.sites WHERE number = 1"), 17);
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.void_numbers"), 0);
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.bag_takes WHERE returned_at IS NULL"), 0);
    EXPECT_TRUE(user.shown.empty());
  }
}

TEST_F(ServerStoreLostTest, ACorrectionOrRemovalLostAtEitherMomentIsMadeOnce) {
  struct Change {
    const char* what;
    std::function<bool(ServerStore&, const StoredEntry&)> make;
    const char* after;  // bones, state and version of the entry
    const char* action;
  };
  const std::vector<Change> changes = {
      {"a correction",
       [](ServerStore& store, const StoredEntry& entry) {
         return store.CorrectEntry(entry, WairauEntry(17, 9));
       },
       "9|open|2", "corrected"},
      {"a removal",
       [](ServerStore& store, const StoredEntry& entry) { return store.RemoveEntry(entry); },
       "4|withdrawn|2", "removed"},
  };
  for (const Change& change : changes) {
    for (const PgFault moment : kMoments) {
      SCOPED_TRACE(std::string(change.what) + ", " + MomentName(moment));
      Fresh();
      const std::unique_ptr<ServerStore> store = OpenStore(user);
      Save(*store);
      const StoredEntry shown = store->RunEntries().value().at(0);
      SetPgFault(moment, 1);
      EXPECT_TRUE(change.make(*store, shown));
      EXPECT_EQ(Rows("SELECT bones, state, version FROM bonarix.entries"),
                std::vector<std::string>{change.after});
      EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entry_history WHERE action = $1",
                       {PgParam::Text(change.action)}),
                1);
      EXPECT_TRUE(user.shown.empty());
    }
  }
}

TEST_F(ServerStoreLostTest, ARunEndLostAtEitherMomentEndsItAsAsked) {
  for (const PgFault moment : kMoments) {
    SCOPED_TRACE(MomentName(moment));
    Fresh();
    const std::unique_ptr<ServerStore> store = OpenStore(user);
    Save(*store);
    SetPgFault(moment, 1);
    EXPECT_EQ(store->EndRun(RunEnd::Keep), RunClosed::PutInPlace);
    EXPECT_EQ(Rows("SELECT state FROM bonarix.runs"), std::vector<std::string>{"kept"});
    EXPECT_EQ(Rows("SELECT state FROM bonarix.entries"), std::vector<std::string>{"kept"});
    EXPECT_EQ(RunsHeld(), 0);
    EXPECT_TRUE(user.shown.empty());
  }
}

TEST_F(ServerStoreLostTest, ARunWhoseMakingLostItsAnswerIsRefusedAndClosedByTheNextStart) {
  ServerStore store(user, ServerStoreSetup{database.Conninfo(), "PAC", "lab", "bench1"});
  // The connection's own settings, the region's look-up, then the run's making.
  SetPgFault(PgFault::DropAfterAnswer, 4);
  EXPECT_EQ(store.OpenRun(), RunOpened::Refused);
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(user.shown[0].rfind("Error: The data base server cannot be reached:\n", 0), 0u)
      << user.shown[0];
  EXPECT_EQ(Rows("SELECT state FROM bonarix.runs"), std::vector<std::string>{"open"});
  WaitUntilLetGo(Number("SELECT id FROM bonarix.runs"));
  ScriptedUser next;
  EXPECT_TRUE(OpenStore(next)->OfferBack());
  EXPECT_TRUE(next.shown.empty());
  EXPECT_EQ(Number("SELECT count(*) FROM bonarix.runs WHERE state = 'dropped'"), 1);
}

TEST_F(ServerStoreLostTest, ARunTakenForEndedWhileItsConnectionWasGoneSavesNoMore) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  Save(*store);
  const std::int64_t run = store->RunId();
  // Its session ends on the server; before it connects again, the same user starts the
  // program again on the same host and takes the run back.
  ASSERT_EQ(Number("SELECT count(pg_terminate_backend(pid, 5000)) FROM pg_stat_activity WHERE "
                   "datname = current_database() AND pid <> pg_backend_pid()"),
            1);
  WaitUntilLetGo(run);
  ScriptedUser again;
  again.answers = {WorkflowUser::Answer::Yes};
  const std::unique_ptr<ServerStore> next = OpenStore(again);
  ASSERT_TRUE(next->OfferBack());
  ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), std::nullopt);
  EXPECT_EQ(user.shown, std::vector<std::string>{
                            "Error: This run on region PAC was taken for ended by another program "
                            "of lab on bench1\nData not saved"});
  EXPECT_FALSE(store->Ready());
  EXPECT_EQ(store->EndRun(RunEnd::Keep), RunClosed::Left);
  // The entry is the new run's, which keeps it.
  EXPECT_EQ(next->EndRun(RunEnd::Keep), RunClosed::PutInPlace);
  EXPECT_EQ(Rows("SELECT bag_number, state FROM bonarix.entries"),
            std::vector<std::string>{"17|kept"});
}

}  // namespace
