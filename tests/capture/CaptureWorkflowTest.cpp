// The capture workflow without a window: the save's checks in their order, a save and its bag
// number, the site's line carrying the counter, and what a close leaves on disk.
#include "capture/CaptureWorkflow.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "refdata/EntryLine.h"
#include "tests/support/RegionFixture.h"

namespace {

/// Answers the workflow's questions from a queue and keeps every text it was shown.
class ScriptedUser : public WorkflowUser {
public:
  Answer Ask(std::string_view text, std::string_view caption, Icon, Buttons) override {
    shown.push_back(std::string(caption) + ": " + std::string(text));
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return Answer::Cancel;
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
    flow->EndFatally();
  }

  std::deque<Answer> answers;
  std::vector<std::string> shown;
  CaptureWorkflow* flow = nullptr;
};

const std::string kSite1 = SiteLine(1, "WN12", "Wairau Bar", 17);
const std::string kSpace5 = SpaceLine(5, "WN12A", "Square A");

/// The sample region's entry for site 1's space 5, context 2, taxon 2, bone 3, four bones.
std::string Entry(std::int32_t bagNumber) {
  EntryLine entry;
  entry.spaceCode = "WN12A  ";  // the code as the space line holds it
  entry.spaceNumber = 5;
  entry.layerNumber = 2;
  entry.boneNumber = 3;
  entry.bonesCount = 4;
  entry.taxonNumber = 2;
  entry.bagNumber = bagNumber;
  return FormatEntryLine(entry);
}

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
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), base + Entry(17));
  EXPECT_EQ(flow.LastEntryLine(), Entry(17));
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
    EXPECT_EQ(Bytes(other.FilePath("BASE.DAT")), c.entryInPlace ? base + Entry(17) : base);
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

}  // namespace
