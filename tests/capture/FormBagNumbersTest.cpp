// The bag numbers the form gives: a counter that cannot be written where it reads back refuses
// the save with nothing written, numbers the working database already holds are never offered,
// and the last number of a site leaves the site full rather than ending the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "resources/Resources.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/ChooserAnswer.h"
#include "tests/support/EntryBuilder.h"
#include "tests/support/RegionFixture.h"

namespace {

std::string InUse(long highest, const std::string& site) {
  return "Bag numbers up to " + std::to_string(highest) + " are already used for site " + site +
         ".\nThe next bag will be " + std::to_string(highest + 1) + ".";
}

/// The sample region remembering site 1 (WN12, bag 17) and space 5 (WN12A); each test writes
/// what it needs over it before starting the form.
class BagNumbersTest : public FormTest {
 protected:
  void SetUp() override {
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
  }
  void Start() {
    form = StartForm();
    ASSERT_TRUE(form->IsWindow());
  }
  void Save() { form->PressButton(TDlgClient::IdSaveEntry); }
  std::vector<std::string> BoxesFrom(size_t first) const {
    const std::vector<std::string> all = BoxTexts(script);
    return std::vector<std::string>(all.begin() + static_cast<long>(first), all.end());
  }
};

// The rewrite would put the number over the site's code (it stands right of its columns), or
// could be either of two lines of the site: refused before the confirmation, nothing written.
TEST_F(BagNumbersTest, ACounterThatCannotBeWrittenRefusesTheSave) {
  std::string rightOfColumns = SiteLine(1, "WN12", "Wairau Bar", 17);
  rightOfColumns.insert(40 + 12, 10, ' ');  // its last digit at W + 23, past the rewrite's reach
  const std::string site1 = SiteLine(1, "WN12", "Wairau Bar", 17);
  const std::string site2 = SiteLine(2, "WN13", "Kaikoura", 100);
  struct Case {
    const char* name;
    std::vector<std::string> sites;
    int line;
  };
  for (const Case& c : std::vector<Case>{
           {"NumberRightOfItsColumns", {site2, rightOfColumns}, 4},
           {"TwoLinesOfOneSite", {site1, site2, site1}, 5},
       }) {
    SCOPED_TRACE(c.name);
    form.reset();
    region.WriteList("BAG.DAT", c.sites);
    Start();
    const std::string bag = Bytes(region.WorkPath("delme.bag"));
    const size_t seen = script.Boxes().size();
    script.AnswerBox(MbResult::Ok);
    Save();
    EXPECT_EQ(BoxesFrom(seen), std::vector<std::string>{
                                   "Error: The bag number of site WN12 cannot be written in\n" +
                                   region.FilePath("BAG.DAT") + " line " + std::to_string(c.line) +
                                   ".\nRun bonarix-check on the region.\nData not saved"});
    EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase);
    EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), bag);
    EXPECT_FALSE(form->Workflow().EntrySaved());
    EXPECT_EQ(form->BagText.GetText(), "17");
    ASSERT_TRUE(form->IsWindow());
  }
}

// Such a site given back after a change of site keeps its code: its number is not written over
// other digits of its line.
TEST_F(BagNumbersTest, ASiteWhoseNumberIsOutOfPlaceIsGivenBackWithItsCode) {
  std::string rightOfColumns = SiteLine(1, "WN12", "Wairau Bar", 17);
  rightOfColumns.insert(40 + 12, 10, ' ');
  region.WriteList("BAG.DAT", {SiteLine(2, "WN13", "Kaikoura", 100), rightOfColumns});
  Start();
  ASSERT_EQ(form->SiteCode.GetText(), "WN12");
  script.HandleDialog([](TDialog& chooser) { chooser.PressButton(MbResult::Ok); });
  EXPECT_FALSE(form->ChangeSite()) << "OK without a line gives the site back";
  EXPECT_EQ(form->SiteCode.GetText(), "WN12");
  EXPECT_EQ(form->BagText.GetText(), "17");
}

TEST_F(BagNumbersTest, TheSecondSiteOfACodeAdvancesItsOwnLine) {
  const std::string first = SiteLine(1, "WN12", "Wairau Bar", 17);
  region.WriteList("BAG.DAT", {first, SiteLine(3, "WN12", "Pa site", 60)});
  region.RememberInProfile(3, 5, 2, 2, 3, "4");
  Start();
  script.AnswerBox(MbResult::Ok);
  Save();
  std::string entry60 = kEntry17;
  entry60.replace(entry60.size() - 4, 2, "60");
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + entry60);
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), "Header of BAG.DAT\r\n2\r\n" + first + "\r\n" +
                                                     SiteLine(3, "WN12", "Pa site", 61) + "\r\n");
}

// Entries beyond the counters (a BAG.DAT restored from an older backup, or left behind when
// BASE.DAT was put in place): the start moves the current site past them, a change of site the
// new one, each time through the working bag copy; a site already past them says nothing.
TEST_F(BagNumbersTest, NumbersInUseAreNeverOfferedAgain) {
  RegionFixture::WriteBytes(region.FilePath("BASE.DAT"),
                            kBase + EntryBuilder().Space("WN12B", 6).Bag(41).Line() +
                                EntryBuilder().Space("WN12A", 5).Bag(30).Line() +
                                EntryBuilder().Space("WN13A", 7).Bag(150).Line());
  script.AnswerBox(MbResult::Ok);
  Start();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, InUse(41, "WN12"));
  EXPECT_EQ(script.Boxes()[0].Caption, "Bag numbers in use");
  EXPECT_EQ(script.Boxes()[0].Style, MbStyle::IconInformation | MbStyle::Ok);
  EXPECT_EQ(form->BagText.GetText(), "42");
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(42));
  EXPECT_EQ(Bytes(region.FilePath("BAG.DAT")), BagFile(17)) << "only the working copy";

  script.AnswerBox(MbResult::Ok);
  Save();
  EXPECT_EQ(script.Boxes().back().Text, "Save data for bag number:\n   42\nClick OK to save data");
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(43));

  script.HandleDialog(Choose(1)).AnswerBox(MbResult::Ok).HandleDialog(Choose(0));
  form->PressButton(TDlgClient::IdChangeSite);
  EXPECT_EQ(script.Boxes().back().Text, InUse(150, "WN13"));
  EXPECT_EQ(form->BagText.GetText(), "151");
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")),
            "Header of BAG.DAT\r\n2\r\n" + SiteLine(1, "WN12", "Wairau Bar", 43) + "\r\n" +
                SiteLine(2, "WN13", "Kaikoura", 151) + "\r\n");

  const size_t seen = script.Boxes().size();
  script.HandleDialog(Choose(0)).HandleDialog(Choose(0));
  form->PressButton(TDlgClient::IdChangeSite);
  EXPECT_EQ(script.Boxes().size(), seen) << "site WN12 is past its numbers already";
  EXPECT_EQ(form->BagText.GetText(), "43");
}

// The sample's site lines give their number no room to grow (it starts where the name ends):
// site 1's line with its number right-aligned in six columns, as labs keep them.
std::string Site1WithRoom(std::int32_t bag) {
  std::string line = SiteLine(1, "WN12", "Wairau Bar", bag);
  const size_t digits = std::to_string(bag).size();
  if (digits < 6) line.insert(40 + 12, 6 - digits, ' ');
  return line;
}

// A site with no number left shows "full" and refuses every save for it, from the start.
TEST_F(BagNumbersTest, AFullSiteRefusesEverySave) {
  struct Case {
    const char* name;
    std::int32_t counter;
    std::int32_t lastEntry;
    std::int32_t counterAfterStart;
  };
  for (const Case& c : std::vector<Case>{
           {"LastNumberUsed", 999999, 999999, 999999},
           {"CounterBehindTheLastNumberUsed", 17, 999999, 999999},
           {"CounterPastTheLastNumber", 1000000, 16, 1000000},
       }) {
    SCOPED_TRACE(c.name);
    // Ended normally, so that no case finds the copies of the one before as a recovery copy.
    if (form) form->PressButton(TDlgClient::IdExit);
    form.reset();
    const std::string site2 = SiteLine(2, "WN13", "Kaikoura", 100);
    region.WriteList("BAG.DAT", {Site1WithRoom(c.counter), site2});
    const std::string last = EntryBuilder().Space("WN12A", 5).Bag(c.lastEntry).Line();
    RegionFixture::WriteBytes(region.FilePath("BASE.DAT"), kBase + last);
    const size_t seen = script.Boxes().size();
    Start();
    EXPECT_EQ(script.Boxes().size(), seen) << "nothing to say until a save";
    EXPECT_EQ(form->BagText.GetText(), "full");
    EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), "Header of BAG.DAT\r\n2\r\n" +
                                                       Site1WithRoom(c.counterAfterStart) + "\r\n" +
                                                       site2 + "\r\n");
    script.AnswerBox(MbResult::Ok);
    Save();
    EXPECT_EQ(BoxesFrom(seen),
              std::vector<std::string>{"Error: No bag numbers left for site WN12\nData not saved"});
    EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + last);
    EXPECT_FALSE(form->Workflow().EntrySaved());
  }
}

}  // namespace
