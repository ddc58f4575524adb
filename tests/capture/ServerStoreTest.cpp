// The server store's operations on their main paths and their refusals, against a real server:
// what each leaves in the tables is what the next program, the dump and the views read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/capture/ServerStoreFixture.h"

namespace {

using Answer = WorkflowUser::Answer;

// The row has to hold the region, user name and host just as the store was given them: a later
// start finds a run to offer back by its user and host.
TEST_F(ServerStoreTest, ARunIsMadeForItsUserAndHostOnAKnownRegionOnly) {
  const std::unique_ptr<ServerStore> store = OpenStore(user, "lab", "bench1");
  ASSERT_NE(store->RunId(), 0);
  EXPECT_EQ(Rows("SELECT region, user_name, host, state FROM bonarix.runs"),
            std::vector<std::string>{"PAC|lab|bench1|open"});

  // The second store has a user of its own, so its refusal lands in other.shown and the check that
  // user was told nothing still means something.
  ScriptedUser other;
  ServerStore unknown(other, ServerStoreSetup{database.Conninfo(), "ATL", "lab", "bench1"});
  EXPECT_EQ(unknown.OpenRun(), RunOpened::Refused);
  EXPECT_FALSE(unknown.Ready());
  EXPECT_EQ(other.shown,
            std::vector<std::string>{"Error: Region ATL is not kept on the data base server\n"
                                     "Data not saved"});
  EXPECT_TRUE(user.shown.empty());
}

TEST_F(ServerStoreTest, AServerThatCannotBeReachedIsSaidSoAndNothingIsMade) {
  TempDir nowhere;
  // libpq takes a host that is a path as the directory of a Unix socket. No server listens in this
  // fresh one, so connecting fails without any network, and the path turns up in the reason.
  ServerStore store(user, ServerStoreSetup{"host=" + nowhere.Path() + " user=lab dbname=fish",
                                           "PAC", "lab", "bench1"});
  EXPECT_EQ(store.OpenRun(), RunOpened::Refused);
  ASSERT_EQ(user.shown.size(), 1u);
  const std::string& shown = user.shown[0];
  EXPECT_EQ(shown.rfind("Error: The data base server cannot be reached:\n", 0), 0u) << shown;
  EXPECT_NE(shown.find(nowhere.Path()), std::string::npos) << shown;  // libpq's own reason
  // The 15 characters are the line break and the 14 of "Data not saved". The start and the end are
  // compared apart because the text between them is libpq's and may vary.
  EXPECT_EQ(shown.substr(shown.size() - 15), "\nData not saved");
  // A store whose run was refused can still be called: it answers with no number and a message of
  // its own, which is the second one shown and so is read with back().
  EXPECT_EQ(store.TakeBagNumber(SiteOf(kSiteWairau)), std::nullopt);
  EXPECT_EQ(user.shown.back(),
            "Error: Region PAC is not open on the data base server\nData not saved");
}

TEST_F(ServerStoreTest, ASaveTakesTheCounterAndStoresTheLineWithItsFields) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  EXPECT_EQ(Save(*store), 17);
  EXPECT_EQ(Save(*store), 18);
  // The two sites count apart: site 1 goes 17, 18 while site 2 starts at 999998.
  EXPECT_EQ(Save(*store, kSiteOtter), 999998);
  // The column holds the number to give next, not the last one given: after 17 and 18 it stands at
  // 19.
  EXPECT_EQ(Number("SELECT next_bag FROM bonarix.sites WHERE number = 1"), 19);
  EXPECT_EQ(Rows("SELECT space_code, space_number, context_number, element_number, "
                 "taxon_number, bag_number, bones, site_code, origin, state, user_name, host, "
                 "version FROM bonarix.entries ORDER BY position"),
            (std::vector<std::string>{"WN12A|5|2|3|2|17|4|WN12|server|open|lab|bench1|1",
                                      "WN12A|5|2|3|2|18|4|WN12|server|open|lab|bench1|1",
                                      "OTPT1|9|1|1|1|999998|1|OTPT|server|open|lab|bench1|1"}));
  // The line's bytes as the program wrote them.
  const PgResult lines = db->Exec("SELECT line FROM bonarix.entries ORDER BY position");
  ASSERT_EQ(lines.Rows(), 3);
  EXPECT_EQ(lines.Bytes(0, 0), WairauEntry(17));
  EXPECT_EQ(lines.Bytes(2, 0), OtterEntry(999998));
  EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entry_history WHERE action = 'saved'"), 3);
  // RunEntries gives this run's entries in the order they were saved, so index 1 is bag 18. The
  // optional is asserted before it is read, because an empty one must stop the test here.
  const std::optional<std::vector<StoredEntry>> entries = store->RunEntries();
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[1].line, WairauEntry(18));
  EXPECT_EQ((*entries)[1].version, 1);
  EXPECT_TRUE(user.shown.empty());
}

TEST_F(ServerStoreTest, AFullSiteAndAnUnknownSiteAreRefusedAsTheFilesRefuseThem) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  EXPECT_EQ(Save(*store, kSiteOtter), 999998);
  // 999999 is the last number a site can give. Taking it leaves the counter at 1000000, and the
  // refused take that follows does not move it further, as the last check shows.
  EXPECT_EQ(Save(*store, kSiteOtter), 999999);
  EXPECT_EQ(store->TakeBagNumber(SiteOf(kSiteOtter)), std::nullopt);
  // This site line is well formed but its site was not loaded into the tables, so the refusal
  // comes from the server's sites and not from reading the line.
  EXPECT_EQ(store->TakeBagNumber(SiteOf(SiteLine(3, "KAIK", "Kaikoura", 4) + "\r\n")),
            std::nullopt);
  EXPECT_EQ(user.shown,
            (std::vector<std::string>{"Error: No bag numbers left for site OTPT\nData not saved",
                                      "Error: Site KAIK is not kept on the data base server\n"
                                      "Data not saved"}));
  EXPECT_EQ(Number("SELECT next_bag FROM bonarix.sites WHERE number = 2"), 1000000);
}

TEST_F(ServerStoreTest, ARefusedNumberGoesBackOnlyWhileNothingWasTakenAfterIt) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  ScriptedUser otherUser;
  // A second run on another host draws on the same counters, which is what lets a number be taken
  // in between.
  const std::unique_ptr<ServerStore> other = OpenStore(otherUser, "lab", "bench2");

  // Nothing taken after it: the counter stands at it again and gives it to the next save.
  ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), 17);
  // The number was taken without an entry, so it can go back. The counter steps from 18 to 17 and
  // the next save gets 17, leaving no gap.
  store->ReturnBagNumber(17);
  EXPECT_EQ(Number("SELECT next_bag FROM bonarix.sites WHERE number = 1"), 17);
  EXPECT_EQ(Save(*store), 17);

  // Another program took 19 meanwhile: 18 is void, never given again.
  ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), 18);
  EXPECT_EQ(Save(*other), 19);
  store->ReturnBagNumber(18);
  // The reason "refused" marks a number the program handed back too late. One still without an
  // entry when its run ends is marked "unused" instead.
  EXPECT_EQ(Rows("SELECT site_code, bag_number, why FROM bonarix.void_numbers"),
            std::vector<std::string>{"WN12|18|refused"});
  // The counter was left at 20 by the other run's 19, and voiding 18 did not move it back.
  EXPECT_EQ(Save(*store), 20);
  const std::optional<UsedBagNumbers> used = store->NumbersInUse();
  ASSERT_TRUE(used);
  EXPECT_EQ(used->Highest("WN12"), 20);
  EXPECT_TRUE(user.shown.empty());
  EXPECT_TRUE(otherUser.shown.empty());
}

TEST_F(ServerStoreTest, TheNumbersInUseCountEveryNumberGivenWhateverBecameOfIt) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  ScriptedUser otherUser;
  const std::unique_ptr<ServerStore> other = OpenStore(otherUser, "lab", "bench2");
  // A line brought from BASE.DAT above the counter, as a recovery copy may have left one.
  ASSERT_TRUE(db->Exec("INSERT INTO bonarix.entries (region, line, space_code, space_number, "
                       "context_number, element_number, taxon_number, bag_number, bones, "
                       "site_code, origin, user_name, host) VALUES ('PAC', $1, 'WN12A', 5, 2, "
                       "3, 2, 40, 4, 'WN12', 'file', 'init', 'lab')",
                       {PgParam::Bytes(WairauEntry(40))})
                  .Ok());
  // The cases are steps of one story: each starts from what the one before left in the tables, so
  // they cannot be reordered or run alone. The two numbers are the highest expected for WN12 and
  // OTPT after the step, with 0 for a site that has none in use.
  struct Case {
    const char* what;
    std::function<void()> step;
    std::int32_t wairau;
    std::int32_t otter;
  };
  // WN12 stays at 40 throughout although its counter still stands at 17, so the highest number has
  // to come from the stored lines as well as from the takes.
  for (const Case& c : std::vector<Case>{
           {"a line from the file", [] {}, 40, 0},
           {"a number taken, its entry not yet come",
            [&] { ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteOtter)), 999998); }, 40, 999998},
           {"that number refused while nothing was taken after it: given back",
            [&] { store->ReturnBagNumber(999998); }, 40, 0},
           {"that number refused after another was taken: void",
            [&] {
              ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteOtter)), 999998);
              ASSERT_EQ(other->TakeBagNumber(SiteOf(kSiteOtter)), 999999);
              // The order of the two returns matters. 999998 goes back while 999999 is still out,
              // so it becomes void and stays in use. 999999 then goes back with nothing taken
              // after it, the counter returns to it, and the highest falls to 999998.
              store->ReturnBagNumber(999998);
              other->ReturnBagNumber(999999);
            },
            40, 999998},
       }) {
    SCOPED_TRACE(c.what);
    c.step();
    const std::optional<UsedBagNumbers> used = store->NumbersInUse();
    ASSERT_TRUE(used);
    EXPECT_EQ(used->Highest("WN12"), c.wairau);
    EXPECT_EQ(used->Highest("OTPT"), c.otter);
  }
}

TEST_F(ServerStoreTest, AnEntryOfANumberNotTakenIsRefused) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  EXPECT_FALSE(store->AddEntry(WairauEntry(17)));
  EXPECT_EQ(Save(*store), 17);
  ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), 18);
  // This run did take 17, but that number already has its entry and the one now waiting is 18. An
  // entry is accepted only for the number still waiting.
  EXPECT_FALSE(store->AddEntry(WairauEntry(17)));
  EXPECT_EQ(user.shown, std::vector<std::string>(
                            2,
                            "Error: Bag number 17 was not taken from the data base server\n"
                            "Data not saved"));
  EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entries"), 1);
  // The refusal did not use up the waiting number: 18 can still be stored.
  EXPECT_TRUE(store->AddEntry(WairauEntry(18)));
}

TEST_F(ServerStoreTest, ACorrectionIsWrittenOnlyOverTheVersionShown) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  Save(*store);
  // This copy stands for what the correction window shows. It is not read again after the first
  // correction, so it still says version 1 when the second one is tried.
  const std::vector<StoredEntry> shown = store->RunEntries().value();
  ASSERT_EQ(shown.size(), 1u);
  // The second argument is the number of bones, so the corrected entry keeps bag 17 and changes
  // from 4 bones to 9.
  EXPECT_TRUE(store->CorrectEntry(shown[0], WairauEntry(17, 9)));
  EXPECT_EQ(Rows("SELECT bones, version FROM bonarix.entries"), std::vector<std::string>{"9|2"});
  const PgResult history = db->Exec(
      "SELECT old_line, new_line, old_version, new_version FROM bonarix.entry_history WHERE "
      "action = 'corrected'");
  // The history keeps both lines and both versions, so the entry as it was before the correction
  // can still be read.
  ASSERT_EQ(history.Rows(), 1);
  EXPECT_EQ(history.Bytes(0, 0), WairauEntry(17));
  EXPECT_EQ(history.Bytes(0, 1), WairauEntry(17, 9));
  EXPECT_EQ(history.Number(0, 2), 1);
  EXPECT_EQ(history.Number(0, 3), 2);
  // The window still shows version 1: the second correction finds it gone.
  EXPECT_FALSE(store->CorrectEntry(shown[0], WairauEntry(17, 5)));
  EXPECT_EQ(user.shown,
            std::vector<std::string>{"Error: The entry of bag 17 was changed on another "
                                     "workstation.\nThe entry is as it was"});
  EXPECT_EQ(Rows("SELECT bones, version FROM bonarix.entries"), std::vector<std::string>{"9|2"});
}

TEST_F(ServerStoreTest, OnlyTheRunsNewestEntryIsTakenBackAndItsNumberIsNeverGivenAgain) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  Save(*store);
  Save(*store);
  const std::vector<StoredEntry> shown = store->RunEntries().value();
  ASSERT_EQ(shown.size(), 2u);
  // Bag 17 is unchanged at version 1, but 18 was saved after it, so it is not the run's newest.
  // The refusal uses the same message as a version that has moved on.
  EXPECT_FALSE(store->RemoveEntry(shown[0]));
  EXPECT_EQ(user.shown,
            std::vector<std::string>{"Error: The entry of bag 17 was changed on another "
                                     "workstation.\nThe entry is as it was"});
  EXPECT_TRUE(store->RemoveEntry(shown[1]));
  // Taking back does not delete the row: it becomes "withdrawn" and its version rises to 2.
  // RunEntries then leaves it out, while the counter stays past 18 and the next save gets 19.
  EXPECT_EQ(Rows("SELECT bag_number, state, version FROM bonarix.entries ORDER BY position"),
            (std::vector<std::string>{"17|open|1", "18|withdrawn|2"}));
  EXPECT_EQ(store->RunEntries().value().size(), 1u);
  EXPECT_EQ(Save(*store), 19);
  EXPECT_EQ(store->NumbersInUse().value().Highest("WN12"), 19);
}

TEST_F(ServerStoreTest, TheRunEndsKeptOrDroppedAndItsUnusedNumbersBecomeVoid) {
  struct Case {
    RunEnd end;
    RunClosed closed;
    const char* state;
    std::int64_t named;    // rows entries_named shows
    std::int64_t dropped;  // history rows of the drop
  };
  for (const Case& c : {Case{RunEnd::Keep, RunClosed::PutInPlace, "kept", 2, 0},
                        Case{RunEnd::Drop, RunClosed::Left, "dropped", 0, 2}}) {
    SCOPED_TRACE(c.state);
    // Both cases use one database, so the tables are emptied and site 1's counter is set back to
    // 17. Otherwise the second case would not start at 17 and its counts would include the first
    // one's rows.
    ASSERT_TRUE(db->Exec("TRUNCATE bonarix.entries, bonarix.runs, bonarix.void_numbers, "
                         "bonarix.bag_takes, bonarix.entry_history; UPDATE bonarix.sites SET "
                         "next_bag = 17 WHERE number = 1")
                    .Ok());
    const std::unique_ptr<ServerStore> store = OpenStore(user);
    Save(*store);
    Save(*store);
    // Taken, and its entry never came (a save whose program went on to end the run).
    ASSERT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), 19);
    EXPECT_EQ(store->EndRun(c.end), c.closed);
    EXPECT_FALSE(store->Ready());
    // A single row from DISTINCT shows that both entries took the run's state and none was left
    // open.
    EXPECT_EQ(Rows("SELECT DISTINCT state FROM bonarix.entries"),
              std::vector<std::string>{c.state});
    EXPECT_EQ(Rows("SELECT state FROM bonarix.runs"), std::vector<std::string>{c.state});
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.runs WHERE ended_at IS NULL"), 0);
    EXPECT_EQ(Rows("SELECT bag_number, why FROM bonarix.void_numbers"),
              std::vector<std::string>{"19|unused"});
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entries_named"), c.named);
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entry_history WHERE action = 'dropped'"),
              c.dropped);
    // The counter stays at 20 even when the run is dropped, so 17 to 19 are not given again.
    EXPECT_EQ(Number("SELECT next_bag FROM bonarix.sites WHERE number = 1"), 20);
    EXPECT_TRUE(user.shown.empty());
  }
}

TEST_F(ServerStoreTest, ARunLeftByAProgramThatIsGoneIsOfferedBackOnceToItsUserAndHost) {
  struct Case {
    Answer answer;
    const char* state;
  };
  for (const Case& c : {Case{Answer::Yes, "kept"}, Case{Answer::No, "dropped"}}) {
    SCOPED_TRACE(c.state);
    ASSERT_TRUE(db->Exec("TRUNCATE bonarix.entries, bonarix.runs, bonarix.void_numbers, "
                         "bonarix.bag_takes, bonarix.entry_history; UPDATE bonarix.sites SET "
                         "next_bag = 17 WHERE number = 1")
                    .Ok());
    // Declared outside the block because the run's number is needed after the store that made it
    // is gone.
    std::int64_t gone = 0;
    {
      ScriptedUser first;
      const std::unique_ptr<ServerStore> ended = OpenStore(first);
      Save(*ended);
      Save(*ended);
      ASSERT_EQ(ended->TakeBagNumber(SiteOf(kSiteWairau)), 19);
      gone = ended->RunId();
    }  // the program ends without ending its run
    // The server learns of a closed connection a moment later. Without this wait the run could
    // still count as held and the next start would not be offered it.
    WaitUntilLetGo(gone);
    // Still running: the same user on another host, and another user here, are not offered it.
    ScriptedUser elsewhere;
    const std::unique_ptr<ServerStore> live = OpenStore(elsewhere, "lab", "bench2");
    ScriptedUser stranger;
    // This store is a temporary, so its run is let go at the end of the statement, while live
    // stays open through the rest of the case.
    EXPECT_TRUE(OpenStore(stranger, "kim", "bench1")->OfferBack());
    EXPECT_TRUE(live->OfferBack());
    EXPECT_TRUE(stranger.shown.empty());
    EXPECT_TRUE(elsewhere.shown.empty());

    const std::unique_ptr<ServerStore> next = OpenStore(user);
    user.answers = {c.answer};
    EXPECT_TRUE(next->OfferBack());
    ASSERT_EQ(user.shown.size(), 1u);
    // The text is cut before ", started" because what follows changes from run to run. The range
    // 17-18 leaves out 19, which was taken but has no entry.
    EXPECT_EQ(user.shown[0].substr(0, user.shown[0].find(", started")),
              "Recover entries?: An earlier run ended before its work was put in place.\n2 "
              "entries (bag numbers 17-18) are kept in\nrun " +
                  std::to_string(gone) + " on the data base server");
    // Yes: the entries are this run's, and join the region's with it.
    EXPECT_EQ(next->HoldsEntries(), c.answer == Answer::Yes);
    EXPECT_EQ(next->RunEntries().value().size(), c.answer == Answer::Yes ? 2u : 0u);
    // After No the new run holds nothing, so even Keep ends with Left: there is nothing to put in
    // place.
    EXPECT_EQ(next->EndRun(RunEnd::Keep),
              c.answer == Answer::Yes ? RunClosed::PutInPlace : RunClosed::Left);
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.entry_history WHERE action = $1",
                     {PgParam::Text(c.answer == Answer::Yes ? "recovered" : "dropped")}),
              2);
    EXPECT_EQ(Rows("SELECT DISTINCT state FROM bonarix.entries"),
              std::vector<std::string>{c.state});
    // The earlier run's own row is closed too, not just its entries, which is why a later start
    // finds nothing to offer.
    EXPECT_EQ(Number("SELECT count(*) FROM bonarix.runs WHERE id = $1 AND state = $2",
                     {PgParam::Number(gone), PgParam::Text(c.state)}),
              1);
    EXPECT_EQ(Rows("SELECT bag_number, why FROM bonarix.void_numbers"),
              std::vector<std::string>{"19|unused"});
    // Offered once: the next start is not asked again.
    EXPECT_TRUE(OpenStore(user)->OfferBack());
    EXPECT_EQ(user.shown.size(), 1u);
    // The user is shared by both cases, and each expects exactly one message.
    user.shown.clear();
  }
}

TEST_F(ServerStoreTest, ADiscardedRunKeepsItsEntriesForTheNextStart) {
  std::int64_t discarded = 0;
  {
    ScriptedUser first;
    const std::unique_ptr<ServerStore> store = OpenStore(first);
    Save(*store);
    discarded = store->RunId();
    EXPECT_EQ(store->EndRun(RunEnd::Discard), RunClosed::Left);
    // Let go at once: the next start need not wait for this program's end.
    EXPECT_EQ(RunsHeld(), 0);
  }
  EXPECT_EQ(Rows("SELECT state FROM bonarix.runs"), std::vector<std::string>{"open"});
  const std::unique_ptr<ServerStore> next = OpenStore(user);
  user.answers = {Answer::Yes};
  EXPECT_TRUE(next->OfferBack());
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_NE(user.shown[0].find("run " + std::to_string(discarded)), std::string::npos);
  // Nothing saved: the run is closed as it ends.
  ScriptedUser empty;
  EXPECT_EQ(OpenStore(empty)->EndRun(RunEnd::Discard), RunClosed::Left);
  // The one open run is next's. The discarded run was closed when its entries were recovered, and
  // the empty one when it ended, although it too was ended with Discard.
  EXPECT_EQ(Number("SELECT count(*) FROM bonarix.runs WHERE state = 'open'"), 1);
}

TEST_F(ServerStoreTest, ARunThatSavedNothingIsClosedWithoutAQuestion) {
  ScriptedUser first;
  // The store lives only for this statement, so the run is left without an end and without
  // entries.
  const std::int64_t gone = OpenStore(first)->RunId();
  WaitUntilLetGo(gone);
  const std::unique_ptr<ServerStore> next = OpenStore(user);
  EXPECT_TRUE(next->OfferBack());
  EXPECT_TRUE(user.shown.empty());
  EXPECT_EQ(Rows("SELECT state FROM bonarix.runs ORDER BY id"),
            (std::vector<std::string>{"dropped", "open"}));
}

TEST_F(ServerStoreTest, AStatementKeptWaitingGivesUpAfterTheTimeoutAndHoldsNothing) {
  const std::unique_ptr<ServerStore> store = OpenStore(user);
  // Another session holds the site's row, as a tool in the middle of a long transaction would.
  const std::unique_ptr<PgConnection> holder = database.Connect();
  // The row lock lasts until the COMMIT below, so a take at this site has to wait for it.
  ASSERT_TRUE(holder->Exec("BEGIN; SELECT * FROM bonarix.sites WHERE number = 1 FOR UPDATE").Ok());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(store->TakeBagNumber(SiteOf(kSiteWairau)), std::nullopt);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The limit is 5 s. The lower bound allows a tenth of a second for timing, and the upper one
  // lies below the 10 s that two waits in a row would take.
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::seconds(9));
  EXPECT_EQ(user.shown, std::vector<std::string>{"Error: The data base server cannot be "
                                                 "reached:\nthe server did not answer within 5 "
                                                 "s\nData not saved"});
  ASSERT_TRUE(holder->Exec("COMMIT").Ok());
  // Getting 17 shows that the take which gave up neither moved the counter nor kept a lock, and
  // that the store still works after it.
  EXPECT_EQ(Save(*store), 17);
}

}  // namespace
