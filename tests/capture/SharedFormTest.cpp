// The capture form on a shared region, against a real server: two workstations saving at one
// site, each display following the other's takes; a server gone between two saves; the bag's
// refusal; the end of the run at Exit; a run left open offered back at the next start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/capture/SharedRegionFixture.h"

namespace {

std::string ConfirmationText(int bag) {
  char text[80];
  std::snprintf(text, sizeof text, "Save data for bag number:\n%5d\nClick OK to save data", bag);
  return text;
}

/// The sample region shared on a server (the ctest fixture's, or one of the test's own), the
/// profile remembering site 1, space 5, context 2, taxon 2, bone 3 and four bones; and the
/// script that answers every form the test starts.
class SharedFormTest : public testing::Test {
 protected:
  void SetUp() override { Share(database.Conninfo()); }

  /// The region shared on the server of conninfo.
  void Share(const std::string& conninfo) {
    ASSERT_FALSE(conninfo.empty()) << "no test server";
    std::string error;
    db = PgConnection::Open(conninfo, &error);
    ASSERT_TRUE(db) << error;
    LoadSampleRegion(*db);
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    ShareInProfile(region.ProfilePath(), conninfo);
  }

  /// A form started without a question.
  std::unique_ptr<TDlgClient> StartQuietly() {
    const std::size_t events = script.Events().size();
    std::unique_ptr<TDlgClient> form = StartForm();
    EXPECT_TRUE(form->IsWindow());
    EXPECT_EQ(script.Events().size(), events) << "the start-up asked something";
    return form;
  }

  /// "&Save entry" answered Ok at "Lable bag now"; the number the question showed.
  std::string Save(TDlgClient& form, int answer = MbResult::Ok) {
    script.AnswerBox(answer);
    form.PressButton(TDlgClient::IdSaveEntry);
    return script.Boxes().empty() ? std::string() : script.Boxes().back().Text;
  }

  /// Waits for the notice of another workstation's take, then runs the form's watch once.
  bool Follow(TDlgClient& form) {
    EXPECT_TRUE(NoticeArrived(form.Workflow().CounterSocket()));
    return form.PollCounterMoves();
  }

  /// Waits, 10 s at most, until no program holds a run of the region: a program's end reaches
  /// the server a moment after its connection closed.
  void WaitUntilNoRunHeld() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Column(*db,
                  "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = "
                  "1113084501 AND database = (SELECT oid FROM pg_database WHERE datname = "
                  "current_database())") != "0") {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "a run is still held";
      std::this_thread::yield();
    }
  }

  /// The region's entries in order: bag number and state.
  std::string Entries() {
    return Column(*db, "SELECT bag_number || ' ' || state FROM bonarix.entries ORDER BY position");
  }

  PgTestDatabase database;
  std::unique_ptr<PgConnection> db;
  RegionFixture region;
  UiScript script;
};

TEST_F(SharedFormTest, TwoWorkstationsSaveInterleavedBagsAtOneSiteEachFollowingTheOther) {
  std::unique_ptr<TDlgClient> a = StartQuietly();
  std::unique_ptr<TDlgClient> b = StartQuietly();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(a->BagText.GetText(), "17");
  EXPECT_EQ(b->BagText.GetText(), "17");

  struct Step {
    TDlgClient* saver;
    TDlgClient* other;
    int number;
  };
  for (const Step& step :
       {Step{a.get(), b.get(), 17}, Step{b.get(), a.get(), 18}, Step{a.get(), b.get(), 19},
        Step{a.get(), b.get(), 20}, Step{b.get(), a.get(), 21}}) {
    SCOPED_TRACE(step.number);
    EXPECT_EQ(Save(*step.saver), ConfirmationText(step.number));
    EXPECT_EQ(step.saver->BagText.GetText(), std::to_string(step.number + 1));
    EXPECT_TRUE(Follow(*step.other));
    EXPECT_EQ(step.other->BagText.GetText(), std::to_string(step.number + 1));
  }

  // b takes 22 while a still shows it: a's save takes the next one and shows it first.
  EXPECT_EQ(Save(*b), ConfirmationText(22));
  EXPECT_EQ(a->BagText.GetText(), "22");
  EXPECT_EQ(Save(*a), ConfirmationText(23));
  EXPECT_EQ(a->BagText.GetText(), "24");
  EXPECT_TRUE(Follow(*b));
  EXPECT_EQ(b->BagText.GetText(), "24");
  // Its own take already shown, nothing more came: the watch changes nothing.
  EXPECT_FALSE(a->PollCounterMoves());

  EXPECT_EQ(Entries(), "17 open 18 open 19 open 20 open 21 open 22 open 23 open");
  EXPECT_EQ(Column(*db, "SELECT count(DISTINCT run_id) FROM bonarix.entries"), "2");
  for (TDlgClient* form : {a.get(), b.get()}) {
    script.AnswerBox(MbResult::Yes);
    form->PressButton(TDlgClient::IdExit);
    EXPECT_FALSE(form->IsWindow());
  }
  EXPECT_EQ(Entries(), "17 kept 18 kept 19 kept 20 kept 21 kept 22 kept 23 kept");
  // The region's files are as they were: no copy, no lock.
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("BONARIX.LCK")));
  EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")), kBase);
}

TEST_F(SharedFormTest, ARefusedBagGivesItsNumberBack) {
  std::unique_ptr<TDlgClient> form = StartQuietly();
  EXPECT_EQ(Save(*form, MbResult::Cancel), ConfirmationText(17));
  EXPECT_EQ(form->BagText.GetText(), "17");
  EXPECT_EQ(Column(*db, "SELECT next_bag FROM bonarix.sites WHERE number = 1"), "17");
  EXPECT_EQ(Column(*db, "SELECT count(*) FROM bonarix.void_numbers"), "0");
  EXPECT_EQ(Entries(), "");
  EXPECT_FALSE(form->Workflow().EntrySaved());
  EXPECT_EQ(Save(*form), ConfirmationText(17));
  EXPECT_EQ(form->BagText.GetText(), "18");
}

TEST_F(SharedFormTest, ExitEndsTheRunAsTheAnswerSays) {
  struct Case {
    int answer;
    bool closed;
    const char* entries;
  };
  // Cancel goes back to the form; its run is then kept with a second Exit.
  for (const Case& c :
       {Case{MbResult::Yes, true, "17 kept"}, Case{MbResult::No, true, "17 kept 18 dropped"},
        Case{MbResult::Cancel, false, "17 kept 18 dropped 19 open"}}) {
    SCOPED_TRACE(c.answer);
    std::unique_ptr<TDlgClient> form = StartQuietly();
    // A dropped run's number is never given again.
    ASSERT_EQ(Save(*form), ConfirmationText(c.answer == MbResult::Yes  ? 17
                                            : c.answer == MbResult::No ? 18
                                                                       : 19));
    script.AnswerBox(c.answer);
    form->PressButton(TDlgClient::IdExit);
    EXPECT_EQ(script.Boxes().back().Text, "Save changes to the data base?");
    EXPECT_EQ(form->IsWindow(), !c.closed);
    EXPECT_EQ(Entries(), c.entries);
    if (c.closed) continue;
    script.AnswerBox(MbResult::Yes);
    form->PressButton(TDlgClient::IdExit);
    EXPECT_FALSE(form->IsWindow());
    EXPECT_EQ(Entries(), "17 kept 18 dropped 19 kept");
  }
  EXPECT_EQ(Column(*db, "SELECT state FROM bonarix.runs ORDER BY id"), "kept dropped kept");
}

TEST_F(SharedFormTest, ARunLeftOpenIsOfferedBackAtTheNextStart) {
  struct Case {
    int answer;
    const char* entries;
  };
  for (const Case& c :
       {Case{MbResult::Yes, "17 kept 18 kept"}, Case{MbResult::No, "17 dropped 18 dropped"}}) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(db->Exec("TRUNCATE bonarix.entries, bonarix.runs, bonarix.void_numbers, "
                         "bonarix.bag_takes, bonarix.entry_history; UPDATE bonarix.sites SET "
                         "next_bag = 17 WHERE number = 1")
                    .Ok());
    {
      std::unique_ptr<TDlgClient> crashed = StartQuietly();
      ASSERT_EQ(Save(*crashed), ConfirmationText(17));
      ASSERT_EQ(Save(*crashed), ConfirmationText(18));
    }  // gone without its close, as after a crash
    WaitUntilNoRunHeld();
    const std::size_t before = script.Boxes().size();
    script.AnswerBox(c.answer);
    std::unique_ptr<TDlgClient> form = StartForm();
    ASSERT_EQ(script.Boxes().size(), before + 1);
    EXPECT_EQ(script.Boxes().back().Caption, "Recover entries?");
    EXPECT_EQ(script.Boxes().back().Text.rfind(
                  "An earlier run ended before its work was put in place.\n2 entries", 0),
              0u)
        << script.Boxes().back().Text;
    EXPECT_EQ(form->BagText.GetText(), "19");
    EXPECT_EQ(form->Workflow().EntrySaved(), c.answer == MbResult::Yes);
    if (c.answer == MbResult::Yes) script.AnswerBox(MbResult::Yes);
    form->PressButton(TDlgClient::IdExit);
    EXPECT_FALSE(form->IsWindow());
    EXPECT_EQ(Entries(), c.entries);
  }
}

/// The region shared on a server of the test's own, which the test stops.
class SharedFormServerGoneTest : public SharedFormTest {
 protected:
  void SetUp() override { Share(server.Conninfo()); }
  OwnServer server;
};

TEST_F(SharedFormServerGoneTest, ASaveWhileTheServerIsGoneKeepsEveryChoiceAndTheNextOneWorks) {
  std::unique_ptr<TDlgClient> form = StartQuietly();
  ASSERT_EQ(Save(*form), ConfirmationText(17));
  // The user chooses another taxon and seven bones; then the server goes.
  form->SelectLine(TDlgClient::IdFishCombo, 0);
  form->BonesEdit.SetText("7");
  db.reset();
  ASSERT_TRUE(server.Stop());

  const std::size_t before = script.Boxes().size();
  Save(*form);
  ASSERT_EQ(script.Boxes().size(), before + 1);
  const UiScript::Event box = script.Boxes().back();
  EXPECT_EQ(box.Caption, "Ouch, that hurt");
  EXPECT_EQ(box.Text.rfind("Error: The data base server cannot be reached:\n", 0), 0u) << box.Text;
  const std::string end = "\nData not saved";
  EXPECT_TRUE(box.Text.size() > end.size() &&
              box.Text.compare(box.Text.size() - end.size(), end.size(), end) == 0)
      << box.Text;
  EXPECT_TRUE(form->IsWindow());
  EXPECT_EQ(form->BagText.GetText(), "18");
  EXPECT_EQ(form->BonesEdit.GetText(), "7");
  EXPECT_EQ(form->ReadControls(), 7);
  EXPECT_EQ(form->Workflow().Selected().FishNo, 1);

  ASSERT_TRUE(server.Restart());
  EXPECT_EQ(Save(*form), ConfirmationText(18));
  EXPECT_EQ(form->BagText.GetText(), "19");
  std::string error;
  db = PgConnection::Open(server.Conninfo(), &error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(Column(*db,
                   "SELECT bag_number || ' ' || taxon_number || ' ' || bones FROM "
                   "bonarix.entries ORDER BY position"),
            "17 2 4 18 1 7");
  script.AnswerBox(MbResult::Yes);
  form->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(Entries(), "17 kept 18 kept");
}

}  // namespace
