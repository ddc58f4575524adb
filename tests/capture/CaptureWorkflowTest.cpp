// The capture workflow without a window: the save's checks in their order, a save and its bag
// number, the site's line carrying the counter, and what a close leaves on disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "capture/CaptureWorkflow.h"
#include "capture/EntryIndex.h"
#include "platform/files/FileFaults.h"
#include "tests/capture/ScriptedUser.h"
#include "tests/support/RegionFixture.h"

namespace {

const std::string kSite1 = SiteLine(1, "WN12", "Wairau Bar", 17);
const std::string kSpace5 = SpaceLine(5, "WN12A", "Square A");

// The sample region's entries for site 1's space 5 (its code as the space line holds it),
// context 2, bone 3, four bones, taxon 2, as BASE.DAT holds them: the code, then each number
// after a blank in five columns, wider when it needs more.
const std::string kEntry5 = "WN12A       5     2     3     4     2     5\r\n";
const std::string kEntry17 = "WN12A       5     2     3     4     2    17\r\n";
const std::string kEntry18 = "WN12A       5     2     3     4     2    18\r\n";
const std::string kEntry19 = "WN12A       5     2     3     4     2    19\r\n";
const std::string kEntry999999 = "WN12A       5     2     3     4     2 999999\r\n";

class CaptureWorkflowTest : public testing::Test {
 protected:
  void SetUp() override {
    region.WriteSampleRegion();
    user.flow = &flow;
  }

  /// The region's copies made, site 1 and space 5 current, everything of an entry chosen.
  void Ready() {
    ASSERT_TRUE(flow.ApplyRegion(region.RegionLine().c_str()));
    ASSERT_TRUE(flow.OpenWorkingFiles());
    ASSERT_TRUE(flow.LoadBagNumbersInUse());
    flow.ApplySite(kSite1.c_str());
    flow.ApplySpace(kSpace5.c_str());
    Selection chosen = flow.Selected();
    chosen.LayerNo = 2;
    chosen.FishNo = 2;
    chosen.BoneNo = 3;
    chosen.BonesCount = 4;
    flow.Select(chosen);
    ASSERT_TRUE(user.shown.empty()) << user.shown.front();
  }

  bool SaveOne() {
    user.answers.push_back(WorkflowUser::Answer::Ok);
    return flow.SaveEntry() && flow.AdvanceBagNumber();
  }

  std::string Bytes(const std::string& path) const {
    return RegionFixture::ReadBytes(path).value_or("<missing>");
  }

  RegionFixture region;
  ScriptedUser user;
  CaptureWorkflow flow{user, region.ProfilePath(), kDefaultNameWidth};
};

// Case k breaks checks k to 7 at once: only check k's message is shown, nothing is asked and
// the copy keeps its bytes.
TEST_F(CaptureWorkflowTest, FirstFailingCheckIsTheOneReported) {
  struct Check {
    void (*breakIt)(CaptureWorkflow&);
    const char* message;
  };
  const std::vector<Check> checks = {
      {[](CaptureWorkflow& f) { f.ApplySite(SiteLine(0, "WN12", "Wairau Bar", 0).c_str()); },
       "No site selected\n(how did you manage that?)\nData not saved"},
      // A counter of 0 that no copy corrects: the numbers in use are not known here.
      {[](CaptureWorkflow& f) { f.ApplySite(SiteLine(1, "WN12", "Wairau Bar", 0).c_str()); },
       "Bag number = 0!\n(how did you manage that?)\nData not saved"},
      {[](CaptureWorkflow& f) { f.ApplySpace(""); }, "No space selected\nData not saved"},
      {[](CaptureWorkflow& f) {
         Selection s = f.Selected();
         s.LayerNo = -1;
         f.Select(s);
       },
       "No layer selected\nData not saved"},
      {[](CaptureWorkflow& f) {
         Selection s = f.Selected();
         s.FishNo = -1;
         f.Select(s);
       },
       "No fish eh?\nData not saved"},
      {[](CaptureWorkflow& f) {
         Selection s = f.Selected();
         s.BoneNo = 0;
         f.Select(s);
       },
       "Please select a nice juicy bone\nData not saved"},
      {[](CaptureWorkflow& f) {
         Selection s = f.Selected();
         s.BonesCount = 0;
         f.Select(s);
       },
       "No bones in a bag is just silly!\nData not saved"},
  };
  for (size_t k = 0; k < checks.size(); ++k) {
    SCOPED_TRACE("check " + std::to_string(k + 1));
    ScriptedUser quiet;
    CaptureWorkflow f(quiet, region.ProfilePath(), kDefaultNameWidth);
    quiet.flow = &f;
    f.ApplyRegion(region.RegionLine().c_str());
    f.ApplySite(kSite1.c_str());
    f.ApplySpace(kSpace5.c_str());
    f.Select(Selection{1, 5, 2, 2, 3, 4});
    for (size_t j = checks.size(); j-- > k;) checks[j].breakIt(f);
    EXPECT_FALSE(f.SaveEntry());
    EXPECT_EQ(quiet.shown, std::vector<std::string>{"Error: " + std::string(checks[k].message)});
    EXPECT_FALSE(f.EntrySaved());
  }
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
}

TEST_F(CaptureWorkflowTest, ASaveAppendsTheEntryAndAdvancesTheSitesLineInTheCopy) {
  Ready();
  const std::string base = Bytes(region.FilePath("BASE.DAT"));
  ASSERT_TRUE(SaveOne());
  EXPECT_EQ(user.shown,
            std::vector<std::string>{
                "Lable bag now: Save data for bag number:\n   17\nClick OK to save data"});
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), base + kEntry17);
  EXPECT_EQ(flow.LastEntryLine(), kEntry17);
  EXPECT_TRUE(flow.EntrySaved());
  EXPECT_EQ(flow.CurSite().BagNumber(), 18);
  // The line held is the line the copy holds now: a change of site gives it back as it stands.
  EXPECT_NE(Bytes(region.WorkPath("delme.bag")).find(flow.CurSite().Line()), std::string::npos);
  Bag reread;
  reread.Parse(flow.CurSite().Line(), kDefaultNameWidth);
  EXPECT_EQ(reread.BagNumber(), 18);
}

TEST_F(CaptureWorkflowTest, CancelInTheConfirmationWritesNothing) {
  Ready();
  const std::string work = Bytes(region.WorkPath("delme.dat"));
  const std::string workBag = Bytes(region.WorkPath("delme.bag"));
  user.answers.push_back(WorkflowUser::Answer::Cancel);
  EXPECT_FALSE(flow.SaveEntry());
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), work);
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), workBag);
  EXPECT_EQ(flow.CurSite().BagNumber(), 17);
  EXPECT_FALSE(flow.EntrySaved());
}

// What the answer to "Save changes to the data base?" leaves in the region's files.
TEST_F(CaptureWorkflowTest, TheCloseFollowsTheAnswerToTheSaveQuestion) {
  struct Case {
    const char* what;
    bool save;
    WorkflowUser::Answer answer;
    bool asked;
    CaptureWorkflow::Closed closed;
    bool entryInPlace;
  };
  const Case cases[] = {
      {"nothing saved", false, WorkflowUser::Answer::Yes, false, CaptureWorkflow::Closed::Left,
       false},
      {"Yes", true, WorkflowUser::Answer::Yes, true, CaptureWorkflow::Closed::PutInPlace, true},
      {"No", true, WorkflowUser::Answer::No, true, CaptureWorkflow::Closed::Left, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegionFixture other;
    other.WriteSampleRegion();
    ScriptedUser person;
    CaptureWorkflow f(person, other.ProfilePath(), kDefaultNameWidth);
    person.flow = &f;
    const std::string base = Bytes(other.FilePath("BASE.DAT"));
    f.ApplyRegion(other.RegionLine().c_str());
    ASSERT_TRUE(f.OpenWorkingFiles());
    ASSERT_TRUE(f.LoadBagNumbersInUse());
    f.ApplySite(kSite1.c_str());
    f.ApplySpace(kSpace5.c_str());
    f.Select(Selection{1, 5, 2, 2, 3, 4});
    if (c.save) {
      person.answers.push_back(WorkflowUser::Answer::Ok);
      ASSERT_TRUE(f.SaveEntry() && f.AdvanceBagNumber());
    }
    person.answers.push_back(c.answer);
    const size_t seen = person.shown.size();
    ASSERT_TRUE(f.AskSaveChanges());
    EXPECT_EQ(person.shown.size() - seen, c.asked ? 1u : 0u);
    EXPECT_EQ(f.CloseWorkingFiles(), c.closed);
    EXPECT_EQ(Bytes(other.FilePath("BASE.DAT")), c.entryInPlace ? base + kEntry17 : base);
    EXPECT_FALSE(RegionFixture::Exists(other.WorkPath("delme.dat")));
    EXPECT_FALSE(RegionFixture::Exists(other.WorkPath("delme.bag")));
    EXPECT_FALSE(RegionFixture::Exists(other.DataDirectory() + std::string(kRegionLockName)));
  }
}

// A site whose number stands past its columns cannot take a save; moving its counter must not
// write the number over other digits of its line (its code), which a change of site gives back.
TEST_F(CaptureWorkflowTest, ASiteLineWhoseNumberIsOutOfPlaceKeepsItsCode) {
  std::string outOfPlace = SiteLine(1, "WN12", "Wairau Bar", 17);
  outOfPlace.insert(40 + 12, 10, ' ');
  region.WriteList("BAG.DAT", {SiteLine(2, "WN13", "Kaikoura", 100), outOfPlace});
  flow.ApplyRegion(region.RegionLine().c_str());
  ASSERT_TRUE(flow.OpenWorkingFiles());
  ASSERT_TRUE(flow.LoadBagNumbersInUse());
  flow.ApplySite(outOfPlace.c_str());
  EXPECT_STREQ(flow.CurSite().Code(), "WN12");
  EXPECT_EQ(flow.CurSite().Line(), outOfPlace);
}

using Answer = WorkflowUser::Answer;

/// The workflow ready as Ready() makes it, on a region of its own.
void ReadyOn(const RegionFixture& on, CaptureWorkflow& f) {
  ASSERT_TRUE(f.ApplyRegion(on.RegionLine().c_str()));
  ASSERT_TRUE(f.OpenWorkingFiles());
  ASSERT_TRUE(f.LoadBagNumbersInUse());
  f.ApplySite(kSite1.c_str());
  f.ApplySpace(kSpace5.c_str());
  f.Select(Selection{1, 5, 2, 2, 3, 4});
}

std::string InUseNotice(long highest) {
  return "Bag numbers in use: Bag numbers up to " + std::to_string(highest) +
         " are already used for site WN12.\nThe next bag will be " + std::to_string(highest + 1) +
         ".";
}

// A database whose last line has no line end: the run's first entry goes on a line of its
// own, and the region's bytes stay as the lab wrote them.
TEST_F(CaptureWorkflowTest, DataWithoutALineEndGetsOneBeforeTheRunsFirstEntry) {
  const std::string base = Bytes(region.FilePath("BASE.DAT"));
  const std::string cut = base.substr(0, base.size() - 2);
  RegionFixture::WriteBytes(region.FilePath("BASE.DAT"), cut);
  Ready();
  ASSERT_TRUE(SaveOne());
  ASSERT_TRUE(SaveOne());
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), cut + "\r\n" + kEntry17 + kEntry18);
  EXPECT_EQ(flow.RunStart(), static_cast<std::int64_t>(base.size()));
  user.answers.push_back(Answer::Yes);
  ASSERT_TRUE(flow.AskSaveChanges());
  EXPECT_EQ(flow.CloseWorkingFiles(), CaptureWorkflow::Closed::PutInPlace);
  EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")), cut + "\r\n" + kEntry17 + kEntry18);
}

// This run's entries are the lines it saved, whatever another tool does to BASE.DAT meanwhile.
TEST_F(CaptureWorkflowTest, ThisRunsEntriesAreTheLinesItSaved) {
  const std::string base = Bytes(region.FilePath("BASE.DAT"));
  Ready();
  ASSERT_TRUE(SaveOne());
  RegionFixture::WriteBytes(region.FilePath("BASE.DAT"), "");
  EXPECT_EQ(flow.RunStart(), static_cast<std::int64_t>(base.size()));
  const std::optional<EntryIndex> index =
      EntryIndex::Build(region.WorkPath("delme.dat"), flow.RunStart());
  ASSERT_TRUE(index);
  EXPECT_EQ(index->RunCount(), 1u);
}

// A start that ended between adding a copy's entries back and marking the copy left them in
// two copies: the next start adds each entry once, and a copy whose entries are all there
// already is marked without a question.
TEST_F(CaptureWorkflowTest, RecoveryAddsEachEntryOnce) {
  const std::string base = Bytes(region.FilePath("BASE.DAT"));
  RegionFixture::WriteBytes(region.WorkPath("delme.dat.1"), base + kEntry17 + kEntry18);
  RegionFixture::WriteBytes(region.WorkPath("delme.dat.2"), base + kEntry17 + kEntry18 + kEntry19);
  RegionFixture::WriteBytes(region.WorkPath("delme.dat.3"), base + kEntry18);
  user.answers = {Answer::Yes, Answer::Yes};
  ASSERT_TRUE(flow.ApplyRegion(region.RegionLine().c_str()));
  ASSERT_TRUE(flow.OpenWorkingFiles());
  ASSERT_EQ(user.shown.size(), 2u);
  EXPECT_NE(user.shown[0].find("2 entries (bag numbers 17-18)"), std::string::npos);
  EXPECT_NE(user.shown[1].find("1 entries (bag numbers 19)"), std::string::npos);
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), base + kEntry17 + kEntry18 + kEntry19);
  for (const char* done : {"delme.dat.1.done", "delme.dat.2.done", "delme.dat.3.done"})
    EXPECT_TRUE(RegionFixture::Exists(region.WorkPath(done))) << done;
}

// The copies of a run that saved nothing hold nothing to give back or keep: they go without
// a question.
TEST_F(CaptureWorkflowTest, TheCopiesOfARunThatSavedNothingGoWithoutAQuestion) {
  RegionFixture::WriteBytes(region.WorkPath("delme.dat.1"), Bytes(region.FilePath("BASE.DAT")));
  RegionFixture::WriteBytes(region.WorkPath("delme.bag.1"), Bytes(region.FilePath("BAG.DAT")));
  Ready();
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat.1")));
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.bag.1")));
}

// No at the end: the region's files stay as they were, and the run's entries are kept aside,
// never offered back; their bags keep their numbers.
TEST_F(CaptureWorkflowTest, NoKeepsTheRunAsideWithItsNumbersInUse) {
  const std::string base = Bytes(region.FilePath("BASE.DAT"));
  const std::string bag = Bytes(region.FilePath("BAG.DAT"));
  Ready();
  ASSERT_TRUE(SaveOne());
  ASSERT_TRUE(SaveOne());
  user.answers.push_back(Answer::No);
  ASSERT_TRUE(flow.AskSaveChanges());
  EXPECT_EQ(flow.CloseWorkingFiles(), CaptureWorkflow::Closed::Left);
  EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")), base);
  EXPECT_EQ(Bytes(region.FilePath("BAG.DAT")), bag);
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat.1.dropped")), base + kEntry17 + kEntry18);
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));

  ScriptedUser next;
  CaptureWorkflow again(next, region.ProfilePath(), kDefaultNameWidth);
  next.flow = &again;
  next.answers = {Answer::Ok};
  ReadyOn(region, again);
  EXPECT_EQ(next.shown, std::vector<std::string>{InUseNotice(18)});
  EXPECT_EQ(again.CurSite().BagNumber(), 19);
}

// A region another program keeps (No to "Region in use"): a save says so.
TEST_F(CaptureWorkflowTest, ASaveWithoutTheRegionSaysSo) {
  RegionFixture::WriteBytes(region.DataDirectory() + std::string(kRegionLockName),
                            "ana elsewhere 1 2026-12-22T09:14:03+01:00\r\n");
  user.answers = {Answer::No};
  ASSERT_TRUE(flow.ApplyRegion(region.RegionLine().c_str()));
  EXPECT_FALSE(flow.OpenWorkingFiles());
  flow.ApplySite(kSite1.c_str());
  flow.ApplySpace(kSpace5.c_str());
  flow.Select(Selection{1, 5, 2, 2, 3, 4});
  EXPECT_FALSE(flow.SaveEntry());
  EXPECT_EQ(user.shown.back(), "Error: Region Pacific coast is not open\nData not saved");
}

// A site line with no number in its bag columns: making the site current never writes into
// its name.
TEST_F(CaptureWorkflowTest, ASiteLineShorterThanItsColumnsKeepsItsName) {
  const std::string shortLine = "1      WN12 Wairau Bar 1998";
  region.WriteList("BAG.DAT", {shortLine, SiteLine(2, "WN13", "Kaikoura", 100)});
  ASSERT_TRUE(flow.ApplyRegion(region.RegionLine().c_str()));
  ASSERT_TRUE(flow.OpenWorkingFiles());
  ASSERT_TRUE(flow.LoadBagNumbersInUse());
  user.answers = {Answer::Ok};  // BASE.DAT's bag 16 is in use: the counter moves on
  flow.ApplySite(shortLine.c_str());
  EXPECT_EQ(flow.CurSite().Line(), shortLine);
  EXPECT_EQ(flow.CurSite().BagNumber(), 17);
}

// A removed entry's number goes back to its site, unless its bag's label was printed: that
// bag carries the number.
TEST_F(CaptureWorkflowTest, ARemovedEntryWhoseLabelWasPrintedKeepsItsNumber) {
  for (const bool labelled : {false, true}) {
    SCOPED_TRACE(labelled ? "labelled" : "not labelled");
    RegionFixture other;
    other.WriteSampleRegion();
    ScriptedUser person;
    CaptureWorkflow f(person, other.ProfilePath(), kDefaultNameWidth);
    person.flow = &f;
    ReadyOn(other, f);
    person.answers = {Answer::Ok};
    ASSERT_TRUE(f.SaveEntry() && f.AdvanceBagNumber());
    if (labelled) f.NoteLabelled(f.LastEntryLine());
    ASSERT_TRUE(f.RemoveEntryLine(f.RunStart(), kEntry17));
    EXPECT_EQ(f.CurSite().BagNumber(), labelled ? 18 : 17);
  }
}

// The last number of a site saved, then its entry removed: the site is no longer full, and
// the display is told so.
TEST_F(CaptureWorkflowTest, TheLastNumberRemovedIsOfferedAgain) {
  region.WriteList(
      "BAG.DAT", {SiteLine(1, "WN12", "Wairau Bar", 999999), SiteLine(2, "WN13", "Kaikoura", 100)});
  Ready();
  ASSERT_TRUE(SaveOne());
  ASSERT_TRUE(flow.SiteFull());
  const int changes = user.bagNumberChanges;
  ASSERT_TRUE(flow.RemoveEntryLine(flow.RunStart(), kEntry999999));
  EXPECT_FALSE(flow.SiteFull());
  EXPECT_EQ(flow.CurSite().BagNumber(), 999999);
  EXPECT_GT(user.bagNumberChanges, changes);
}

// Another program takes the region over while this one's user confirms a bag: nothing of the
// entry is written, in either program's copies, its number is not advanced, and the end leaves
// the copies to the other program, whose every bag has one entry.
TEST_F(CaptureWorkflowTest, ARegionTakenOverDuringTheConfirmationTakesNoEntry) {
  const std::string base = Bytes(region.FilePath("BASE.DAT"));
  Ready();
  ASSERT_TRUE(SaveOne());
  ScriptedUser otherUser;
  CaptureWorkflow other(otherUser, region.ProfilePath(), kDefaultNameWidth);
  otherUser.flow = &other;
  user.answers.push_back(Answer::Ok);
  user.whileAsking = [&] {
    otherUser.answers = {Answer::Yes, Answer::Yes};  // take it over, recover the entries
    ReadyOn(region, other);
  };
  EXPECT_FALSE(flow.SaveEntry());
  EXPECT_EQ(user.shown.back().rfind("Error: Region Pacific coast was taken over by ", 0), 0u)
      << user.shown.back();
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), base + kEntry17);
  EXPECT_EQ(flow.CurSite().BagNumber(), 18);

  user.answers.push_back(Answer::Ok);
  EXPECT_EQ(flow.CloseWorkingFiles(), CaptureWorkflow::Closed::Left);
  EXPECT_EQ(user.shown.back().rfind("Region in use: Region Pacific coast was taken over by ", 0),
            0u)
      << user.shown.back();

  otherUser.answers = {Answer::Ok, Answer::Yes};
  ASSERT_TRUE(other.SaveEntry() && other.AdvanceBagNumber());
  ASSERT_TRUE(other.AskSaveChanges());
  EXPECT_EQ(other.CloseWorkingFiles(), CaptureWorkflow::Closed::PutInPlace);
  EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")), base + kEntry17 + kEntry18);
}

// BASE.DAT changed during the run: nothing is put in place, and the run's entries are written
// after the region's data as it is now, where the next start offers them back.
TEST_F(CaptureWorkflowTest, ARunKeptAsideIsOfferedBackAfterTheRegionChanged) {
  const std::string base = Bytes(region.FilePath("BASE.DAT"));
  Ready();
  ASSERT_TRUE(SaveOne());
  const std::string changed = base + kEntry5;
  RegionFixture::WriteBytes(region.FilePath("BASE.DAT"), changed);
  user.answers = {Answer::Yes, Answer::Ok};
  ASSERT_TRUE(flow.AskSaveChanges());
  EXPECT_EQ(flow.CloseWorkingFiles(), CaptureWorkflow::Closed::Left);
  EXPECT_EQ(user.shown.back(),
            "Work not put in place: The working copies no longer match the region's files.\n"
            "Nothing was replaced. This run's entries are kept in\n" +
                region.WorkPath("delme.dat.2"));
  EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")), changed);

  ScriptedUser next;
  CaptureWorkflow again(next, region.ProfilePath(), kDefaultNameWidth);
  next.flow = &again;
  next.answers = {Answer::Ok, Answer::Yes};  // the copy that no longer follows, then the offer
  ReadyOn(region, again);
  ASSERT_EQ(next.shown.size(), 2u);
  EXPECT_NE(next.shown[1].find("1 entries (bag numbers 17)"), std::string::npos);
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), changed + kEntry17);
  EXPECT_EQ(again.CurSite().BagNumber(), 18);
}

// A fatal end is told while the save still runs, and the workflow has ended by the time the
// save returns, whatever the window does: the start-up's choosers cannot undo it either.
TEST_F(CaptureWorkflowTest, AFailedAppendEndsTheRunOnceTheSaveHasReturned) {
  Ready();
  user.answers.push_back(WorkflowUser::Answer::Ok);
  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Write, 1, ENOSPC);
  const bool saved = flow.SaveEntry();
  FileFaults::Reset();

  EXPECT_FALSE(saved);
  ASSERT_FALSE(user.shown.empty());
  EXPECT_EQ(user.shown.back(),
            "Fatal: can't update tempory database file\n" + region.WorkPath("delme.dat"));
  EXPECT_EQ(user.fatalInOperation, std::vector<bool>{true});
  EXPECT_FALSE(flow.InOperation());
  EXPECT_TRUE(flow.EndedFatally());
  EXPECT_TRUE(flow.DiscardChanges());
  EXPECT_FALSE(flow.EntrySaved());
  flow.SetCancelled(false);
  EXPECT_TRUE(flow.EndedFatally());
}

}  // namespace
