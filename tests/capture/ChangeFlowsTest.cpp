// The three Change flows on a started form: what each chooser's answer leaves current, what is
// given back when a change fails, and what happens to the working copies on a change of region.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "resources/Resources.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/ChooserAnswer.h"
#include "tests/support/RegionFixture.h"

namespace {

// Must equal the whole text of the box. It is expected as the second box in the test that answers
// Yes, because saving the entry has already opened the first.
const char* const kSaveQuestion = "Save changes to the data base?";

/// What the form shows of its site and space.
struct Where {
  std::string siteCode;
  // Kept with its padding: the expected values are seven characters wide, so WN12A is written with
  // two spaces after it.
  std::string spaceCode;
  std::string bag;
  // The number of lines in the layer list, not the layer selected. It changes with the space: 2
  // for WN12A, 1 for WN12B.
  int layers;

  // Compares all four fields, so one EXPECT_EQ shows that site, space, bag and layers moved
  // together or stayed together. A field added to Where must be added here too, or a difference in
  // it goes unnoticed.
  bool operator==(const Where& other) const {
    return siteCode == other.siteCode && spaceCode == other.spaceCode && bag == other.bag &&
           layers == other.layers;
  }
};

// GoogleTest finds this by argument-dependent lookup and prints both sides of a failed comparison
// with it. It has to stay in the namespace of Where, otherwise the failure shows raw bytes. The
// quotes make the padding of the codes visible.
std::ostream& operator<<(std::ostream& out, const Where& where) {
  return out << "site '" << where.siteCode << "' space '" << where.spaceCode << "' bag '"
             << where.bag << "' layers " << where.layers;
}

// Reads the controls and not the workflow behind them, so a change that updates the data but
// forgets the display fails. Tests that care about the data ask form->Workflow() as well.
Where Shown(const TDlgClient& form) {
  return {form.SiteCode.GetText(), form.SpaceCode.GetText(), form.BagText.GetText(),
          form.LayerCombo.GetCount()};
}

const Where kStart = {"WN12", "WN12A  ", "17", 2};  // site 1, space 5 with layers 1 and 2

/// The sample region started on site 1 (WN12, bag 17) and space 5 (WN12A): no chooser opens.
/// Built after `atlantic`, so that the profile beside the executable is this region's.
class ChangeTest : public testing::Test {
 protected:
  // The files and the profile must be written before StartForm, which takes the site and space
  // from them. If an assertion here fails, GoogleTest skips the test body, so each test may rely
  // on kStart and on a script without events.
  void SetUp() override {
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 1, 1, 1, "2");
    form = StartForm();
    ASSERT_TRUE(form->IsWindow());
    ASSERT_TRUE(script.Events().empty());
    ASSERT_EQ(Shown(*form), kStart);
  }

  /// Saves one entry with the selections of the start (context 1, Cod, Dentary, 2 bones).
  void SaveOneEntry() {
    // The answer is queued first because the button opens its box before PressButton returns. That
    // box stays in script.Boxes() as number 0, so tests that save once look for their own box at
    // index 1. Each save raises the bag number by one, from 17 to 18 the first time.
    script.AnswerBox(MbResult::Ok);
    form->PressButton(TDlgClient::IdSaveEntry);
    ASSERT_TRUE(form->Workflow().EntrySaved());
  }

  /// A second region in a directory of its own: one site NS01 (bag 40), one space NS01A.
  void WriteAtlantic() {
    // The numbers are chosen against the sample region: family 10 exists in both, while Herring is
    // taxon 2 and the form starts with taxon 1. So by default nothing in this list matches the
    // taxon carried over.
    atlantic.WriteList("FISH.DAT", {FishLine("Herring", 2, 10)});
    atlantic.WriteList("ANAT.DAT", {BoneLine(3, "Otolith")});
    atlantic.WriteList("TAX.DAT", {FamilyLine("Clupeidae", 10, 1)});
    atlantic.WriteList("CATCH.DAT", {CatchLine("Weir", 1)});
    atlantic.WriteList("BAG.DAT", {SiteLine(1, "NS01", "Bay site", 40)});
    atlantic.WriteSpaces({{SpaceLine(9, "NS01A", "Cutting 1"), {LayerLine(2, "Shell")}}});
    // Empty but present: a region without BASE.DAT cannot be opened, as
    // ARegionWhoseFilesCannotBeCopiedGivesBackThePreviousOne shows by removing it.
    RegionFixture::WriteBytes(atlantic.FilePath("BASE.DAT"), "");
    region.WriteProfile({{"LastRegion", "PAC"}}, {atlantic.RegionLine()});
  }

  /// Change Region to the second region, its first site and space.
  void ChangeToAtlantic() {
    // One answer for each chooser, in the order they open: region, site, space. All three are
    // queued before the button is pressed, since the whole flow runs inside that one call.
    script.HandleDialog(Choose(1, MbResult::Ok))
        .HandleDialog(Choose(0, MbResult::Ok))
        .HandleDialog(Choose(0, MbResult::Ok));
    form->PressButton(TDlgClient::IdChangeRegion);
    // A fatal assertion in a helper returns from the helper alone; the calling test goes on to its
    // own checks.
    ASSERT_EQ(form->RegionText.GetText(), "Atlantic");
  }

  RegionFixture atlantic{"ATL", "Atlantic"};
  RegionFixture region;
  UiScript script;
  // Declared last and so destroyed first, while the script and both region directories still
  // exist.
  std::unique_ptr<TDlgClient> form;
};

// ---- Change S&pace ----

TEST_F(ChangeTest, ChangeSpaceKeepsOrGivesBackTheSpace) {
  struct Case {
    const char* what;
    int line;
    int button;
    // True means that the flow may go on, not that something changed: Cancel gives true with the
    // space untouched, while OK without a line gives false.
    bool result;
    Where after;
  };
  const std::vector<Case> cases = {
      {"another space", 1, MbResult::Ok, true, {"WN12", "WN12B  ", "17", 1}},
      {"OK without a line: the previous space and its contexts", kNoLine, MbResult::Ok, false,
       kStart},
      {"Cancel: nothing changes", 1, MbResult::Cancel, true, kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts space 5 back before every round. The first case leaves WN12B with one layer, and the
    // later cases expect kStart.
    form->ApplySpace(SpaceLine(5, "WN12A", "Square A").c_str());
    script.HandleDialog(Choose(c.line, c.button));

    EXPECT_EQ(form->ChangeSpace(), c.result);

    EXPECT_EQ(Shown(*form), c.after);
  }
}

TEST_F(ChangeTest, TheChangeSpaceButtonRunsTheSpaceChooser) {
  std::vector<std::string> captions;
  script.HandleDialog(Choose(1, MbResult::Ok, &captions));

  form->PressButton(TDlgClient::IdChangeSpace);

  // A single caption proves that the site chooser did not open on the way.
  EXPECT_EQ(captions, std::vector<std::string>{"Current space"});
  EXPECT_EQ(form->Workflow().Selected().SpaceNo, 6);
}

// ---- Change S&ite ----

TEST_F(ChangeTest, ChangeSiteRunsTheSpaceChooserUnlessNothingWasChosen) {
  struct Step {
    int line;
    int button;
  };
  struct Case {
    const char* what;
    Step site;
    std::optional<Step> space;  // none: the space chooser must not open
    bool result;
    Where after;
  };
  const std::vector<Case> cases = {
      {"another site and its space",
       {1, MbResult::Ok},
       Step{0, MbResult::Ok},
       true,
       {"WN13", "WN13A  ", "100", 1}},
      {"Cancel keeps the site, the space chooser still opens",
       {1, MbResult::Cancel},
       Step{1, MbResult::Ok},
       true,
       {"WN12", "WN12B  ", "17", 1}},
      {"OK without a line: site and space given back",
       {kNoLine, MbResult::Ok},
       std::nullopt,
       false,
       kStart},
      {"a site, then OK without a space: both given back",
       {1, MbResult::Ok},
       Step{kNoLine, MbResult::Ok},
       false,
       kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case ends on WN13 with bag 100, so site and space are both applied again before
    // every round, the site first because the space belongs to it.
    form->ApplySite(SiteLine(1, "WN12", "Wairau Bar", 17).c_str());
    form->ApplySpace(SpaceLine(5, "WN12A", "Square A").c_str());
    script.HandleDialog(Choose(c.site.line, c.site.button));
    if (c.space) script.HandleDialog(Choose(c.space->line, c.space->button));

    EXPECT_EQ(form->ChangeSite(), c.result);

    EXPECT_EQ(Shown(*form), c.after);
  }
}

TEST_F(ChangeTest, TheChangeSiteButtonRunsBothChoosers) {
  std::vector<std::string> captions;
  script.HandleDialog(Choose(1, MbResult::Ok, &captions))
      .HandleDialog(Choose(0, MbResult::Ok, &captions));

  form->PressButton(TDlgClient::IdChangeSite);

  EXPECT_EQ(captions, (std::vector<std::string>{"Current site", "Current space"}));
  EXPECT_EQ(form->Workflow().Selected().SiteNo, 2);
  EXPECT_EQ(form->Workflow().Selected().SpaceNo, 7);
}

TEST_F(ChangeTest, ChoosingTheSameSiteAgainShowsTheBagNumberReached) {
  SaveOneEntry();
  SaveOneEntry();
  // Two saves take the number from 17 to 19. The site's line in the real BAG.DAT still says 17, so
  // choosing the site again from there would bring the old number back.
  ASSERT_EQ(form->BagText.GetText(), "19");
  script.HandleDialog(Choose(0, MbResult::Ok)).HandleDialog(Choose(0, MbResult::Ok));

  form->PressButton(TDlgClient::IdChangeSite);

  EXPECT_EQ(form->BagText.GetText(), "19");
  // The text and the current site are checked apart: a right display over a stale counter would
  // still give the next bag a used number.
  EXPECT_EQ(form->Workflow().CurSite().BagNumber(), 19);
}

TEST_F(ChangeTest, ASiteGivenBackKeepsTheBagNumberReached) {
  SaveOneEntry();
  script.HandleDialog(Choose(kNoLine, MbResult::Ok));
  form->PressButton(TDlgClient::IdChangeSite);
  ASSERT_EQ(form->BagText.GetText(), "18");

  // The next bag must not get a number a labelled bag already carries.
  script.AnswerBox(MbResult::Cancel);
  // The question is cancelled because its text alone matters: it must offer 18, the number
  // reached, and not 17, with which the site was first read.
  form->PressButton(TDlgClient::IdSaveEntry);
  ASSERT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(script.Boxes()[1].Text, "Save data for bag number:\n   18\nClick OK to save data");
}

TEST_F(ChangeTest, AChooserThatCannotReadItsFileIsReportedAndTheFlowGoesOnAsAfterCancel) {
  // The bag copy holds a count of 0: the site chooser fails, the space chooser follows.
  RegionFixture::WriteBytes(region.WorkPath("delme.bag"), "Sites\r\n0\r\n");
  // The answers follow the order of events: the error box of the site chooser, then the space
  // chooser, which opens as it does after Cancel.
  script.AnswerBox(MbResult::Ok).HandleDialog(Choose(1, MbResult::Ok));
  EXPECT_TRUE(form->ChangeSite());
  EXPECT_EQ(Shown(*form), (Where{"WN12", "WN12B  ", "17", 1}));

  // Removed only now, since the first half needed the file to list and apply WN12B. The second
  // call must then leave that space as it is, so the expected state is the same as above.
  std::remove(region.FilePath("EQUIV.DAT").c_str());
  script.AnswerBox(MbResult::Ok);
  EXPECT_TRUE(form->ChangeSpace());
  EXPECT_EQ(Shown(*form), (Where{"WN12", "WN12B  ", "17", 1}));

  ASSERT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(script.Boxes()[0].Text, "Error: Bag data file bad format or empty");
  EXPECT_EQ(script.Boxes()[1].Text,
            "Error: unable to find space file\n" + region.FilePath("EQUIV.DAT"));
  for (const UiScript::Event& box : script.Boxes()) {
    EXPECT_EQ(box.Caption, "Ouch, that hurt");
    EXPECT_EQ(box.Style, 0x30);
  }
}

// ---- Change &Region ----

TEST_F(ChangeTest, CancelInTheRegionChooserAfterYesPutsTheWorkInPlaceAndGoesOn) {
  SaveOneEntry();
  // Both files are read after the save and before the change. The entry is still in the working
  // copies alone, so these bytes are the generation that must turn up as BASE.OLD and BAG.OLD.
  const auto oldBase = RegionFixture::ReadBytes(region.FilePath("BASE.DAT"));
  const auto oldBag = RegionFixture::ReadBytes(region.FilePath("BAG.DAT"));
  std::vector<std::string> captions;
  script.AnswerBox(MbResult::Yes)
      .HandleDialog(Choose(kNoLine, MbResult::Cancel, &captions))
      .HandleDialog(Choose(0, MbResult::Ok, &captions))
      .HandleDialog(Choose(1, MbResult::Ok, &captions));

  form->PressButton(TDlgClient::IdChangeRegion);

  ASSERT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(script.Boxes()[1].Text, kSaveQuestion);
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Working region", "Current site", "Current space"}));
  // The work is in place, and the previous generation kept.
  const auto base = RegionFixture::ReadBytes(region.FilePath("BASE.DAT"));
  ASSERT_TRUE(base.has_value());
  // The added line ends in 17, the number the bag got, while the counter has already moved on:
  // further down the form shows 18.
  EXPECT_EQ(*base, *oldBase + "WN12A       5     1     1     2     1    17\r\n");
  EXPECT_EQ(RegionFixture::ReadBytes(region.FilePath("BASE.OLD")), oldBase);
  EXPECT_EQ(RegionFixture::ReadBytes(region.FilePath("BAG.OLD")), oldBag);
  // Fresh copies of the same region, and nothing saved into them yet.
  EXPECT_EQ(RegionFixture::ReadBytes(region.WorkPath("delme.dat")), base);
  EXPECT_EQ(RegionFixture::ReadBytes(region.WorkPath("delme.bag")),
            RegionFixture::ReadBytes(region.FilePath("BAG.DAT")));
  // With the flag cleared, another change of region would not ask about work that is already in
  // place.
  EXPECT_FALSE(form->Workflow().EntrySaved());
  EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
  EXPECT_EQ(Shown(*form), (Where{"WN12", "WN12B  ", "18", 1}));
  // Three taxa as at the start; a list filled again without being emptied would show more.
  EXPECT_EQ(form->FishCombo.GetCount(), 3);
}

TEST_F(ChangeTest, CancelInTheSaveQuestionChangesNothing) {
  SaveOneEntry();
  script.AnswerBox(MbResult::Cancel);

  form->PressButton(TDlgClient::IdChangeRegion);

  EXPECT_EQ(script.Boxes().size(), 2u) << "no chooser after Cancel";
  // The entry still counts as unsaved work, so the question will come again at the next change.
  EXPECT_TRUE(form->Workflow().EntrySaved());
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_EQ(form->BagText.GetText(), "18");
}

TEST_F(ChangeTest, AnotherRegionBringsItsOwnCopiesListsSiteAndSpace) {
  WriteAtlantic();
  script.HandleDialog(Choose(1, MbResult::Ok))
      .HandleDialog(Choose(0, MbResult::Ok))
      .HandleDialog(Choose(0, MbResult::Ok));

  form->PressButton(TDlgClient::IdChangeRegion);

  EXPECT_TRUE(script.Boxes().empty()) << "nothing was saved: nothing to ask";
  EXPECT_EQ(form->RegionText.GetText(), "Atlantic");
  EXPECT_EQ(form->Workflow().WorkBasePath(), atlantic.WorkPath("delme.dat"));
  EXPECT_TRUE(RegionFixture::Exists(atlantic.WorkPath("delme.bag")));
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat"))) << "the old copies stayed";
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.bag")));
  EXPECT_EQ(Shown(*form), (Where{"NS01", "NS01A  ", "40", 1}));
  ASSERT_EQ(form->FishCombo.GetCount(), 1);
  EXPECT_EQ(form->FishCombo.GetString(0), Padded("Herring"));
}

// The taxon kept across the change is Cod, number 1, family 10 (Gadidae, Line). The new region
// has a family 10 too (Clupeidae, Weir): the displays show it only when the new region's list
// holds taxon 1, and never the old region's.
TEST_F(ChangeTest, TheDisplaysFollowTheTaxonTheNewRegionsListPreselects) {
  ASSERT_EQ(form->FamilyText.GetText(), Padded("Gadidae"));
  WriteAtlantic();
  // Replaces the list WriteAtlantic made, so it must come after that call and before the change
  // reads the file. Herring now has number 1, the same as the Cod selected before.
  atlantic.WriteList("FISH.DAT", {FishLine("Herring", 1, 10)});
  ChangeToAtlantic();
  EXPECT_EQ(form->FishCombo.GetSelIndex(), 0);
  EXPECT_EQ(form->FamilyText.GetText(), Padded("Clupeidae"));
  EXPECT_EQ(form->CatchText.GetText(), Padded("Weir"));
}

TEST_F(ChangeTest, WithNoTaxonPreselectedInTheNewRegionTheDisplaysAreEmpty) {
  WriteAtlantic();  // its Herring is number 2
  ChangeToAtlantic();
  // No line is selected, as taxon 1 is not in the list. The family shown must then be cleared:
  // family 10 exists here too, and looking it up would show Clupeidae for a taxon nobody chose.
  EXPECT_EQ(form->FishCombo.GetSelIndex(), -1);
  EXPECT_EQ(form->FamilyText.GetText(), "");
  EXPECT_EQ(form->CatchText.GetText(), "");
}

TEST_F(ChangeTest, ARegionWhoseFilesCannotBeCopiedGivesBackThePreviousOne) {
  WriteAtlantic();
  std::remove(atlantic.FilePath("BASE.DAT").c_str());
  // No site or space answer is queued: the change ends with the error box, before those choosers.
  script.HandleDialog(Choose(1, MbResult::Ok)).AnswerBox(MbResult::Ok);

  form->PressButton(TDlgClient::IdChangeRegion);

  EXPECT_EQ(BoxTexts(script),
            std::vector<std::string>{"Unable to open files for region\nAtlantic\n"});
  EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
  EXPECT_EQ(form->Workflow().WorkBasePath(), region.WorkPath("delme.dat"));
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.bag")));
  EXPECT_EQ(Shown(*form), kStart);
  EXPECT_EQ(form->FishCombo.GetCount(), 3) << "the lists still belong to the region shown";
}

// No to "Region in use" for the chosen region: as a region whose files cannot be copied, with
// the other program's lock and files untouched and the previous region taken again.
TEST_F(ChangeTest, ARegionHeldByAnotherProgramGivesBackThePreviousOne) {
  WriteAtlantic();
  const std::string lock = "ana far-host 4242 2026-12-22T09:14:03+01:00\r\n";
  RegionFixture::WriteBytes(atlantic.WorkPath("BONARIX.LCK"), lock);
  script.HandleDialog(Choose(1, MbResult::Ok)).AnswerBox(MbResult::No);

  form->PressButton(TDlgClient::IdChangeRegion);

  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Caption, "Region in use");
  // The lock must keep its bytes and no copy may appear beside it, since both would disturb the
  // program that holds the region.
  EXPECT_EQ(RegionFixture::ReadBytes(atlantic.WorkPath("BONARIX.LCK")), lock);
  EXPECT_FALSE(RegionFixture::Exists(atlantic.WorkPath("delme.dat")));
  EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("BONARIX.LCK")));
  EXPECT_EQ(Shown(*form), kStart);
  // Saving once more shows that the region taken back can be worked in, not merely that its name
  // is displayed.
  SaveOneEntry();
}

TEST_F(ChangeTest, NoSiteInTheNewRegionDropsItsCopiesAndGivesBackThePreviousOne) {
  WriteAtlantic();
  // The region is accepted and its copies are made before the site chooser opens, so OK without a
  // line has to undo them as well as give the old region back.
  script.HandleDialog(Choose(1, MbResult::Ok)).HandleDialog(Choose(kNoLine, MbResult::Ok));

  form->PressButton(TDlgClient::IdChangeRegion);

  EXPECT_TRUE(script.Boxes().empty());
  EXPECT_FALSE(RegionFixture::Exists(atlantic.WorkPath("delme.dat")));
  EXPECT_FALSE(RegionFixture::Exists(atlantic.WorkPath("delme.bag")));
  EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
  EXPECT_EQ(form->Workflow().WorkBagPath(), region.WorkPath("delme.bag"));
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.bag")));
  EXPECT_EQ(Shown(*form), kStart);
}

TEST_F(ChangeTest, ARegionGivenBackAfterYesKeepsTheBagNumberReached) {
  SaveOneEntry();
  script.AnswerBox(MbResult::Yes).HandleDialog(Choose(kNoLine, MbResult::Ok));

  form->PressButton(TDlgClient::IdChangeRegion);

  EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
  // Yes has already put the counter into the real BAG.DAT, so the region comes back with 18 and
  // not 17. WN12A and its two layers show that the space was given back without a chooser.
  EXPECT_EQ(Shown(*form), (Where{"WN12", "WN12A  ", "18", 2}));
  EXPECT_EQ(form->Workflow().CurSite().BagNumber(), 18);
}

// The numbers in use are those of the region now open: its entries beyond its counter are
// named once, as its site becomes current, and the counter moves past them in its own copy.
TEST_F(ChangeTest, AnotherRegionsNumbersInUseAreNeverOffered) {
  WriteAtlantic();
  // An entry with bag 55 while the site's counter stands at 40. The counter has to jump to 55 + 1
  // = 56, and the message must name both numbers.
  RegionFixture::WriteBytes(atlantic.FilePath("BASE.DAT"),
                            "NS01A       9     2     3     1     2    55\r\n");
  // The box is queued between the site and space answers because the numbers are checked when the
  // site becomes current, before a space is chosen.
  script.HandleDialog(Choose(1, MbResult::Ok))
      .HandleDialog(Choose(0, MbResult::Ok))
      .AnswerBox(MbResult::Ok)
      .HandleDialog(Choose(0, MbResult::Ok));

  form->PressButton(TDlgClient::IdChangeRegion);

  EXPECT_EQ(BoxTexts(script),
            std::vector<std::string>{
                "Bag numbers up to 55 are already used for site NS01.\nThe next bag will be 56."});
  EXPECT_EQ(Shown(*form), (Where{"NS01", "NS01A  ", "56", 1}));
  EXPECT_EQ(RegionFixture::ReadBytes(atlantic.WorkPath("delme.bag")),
            "Header of BAG.DAT\r\n1\r\n" + SiteLine(1, "NS01", "Bay site", 56) + "\r\n");
}

// ---- Fatal errors inside a change ----

TEST(ChangeFatal, AFatalErrorWhileApplyingAChoiceEndsTheChangeWithOneMessage) {
  struct Case {
    const char* what;
    int button;                    // the Change button
    std::vector<int> linesBefore;  // lines chosen with OK in the choosers before the space's
    int spaceLine;
  };
  const std::vector<Case> cases = {
      {"a space chosen", TDlgClient::IdChangeSpace, {}, 1},
      {"OK without a space", TDlgClient::IdChangeSpace, {}, kNoLine},
      {"a space chosen after a site", TDlgClient::IdChangeSite, {1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Region, script and form are made anew for every case: a fatal error closes the form, so it
    // cannot serve a second round.
    RegionFixture fresh;
    fresh.WriteSampleRegion();
    fresh.RememberInProfile(1, 5, 1, 1, 1, "2");
    UiScript steps;
    std::unique_ptr<TDlgClient> started = StartForm();
    ASSERT_TRUE(started->IsWindow());
    for (int line : c.linesBefore) steps.HandleDialog(Choose(line, MbResult::Ok));
    // EQUIV.DAT goes while the space chooser is open, so that applying the choice cannot read it.
    const std::string spaces = fresh.FilePath("EQUIV.DAT");
    // The file is removed inside the handler, when the chooser is already open; removed earlier,
    // it would give the chooser's own error, which does not end the program. The captures by
    // reference hold because PressButton runs the handler within this round.
    steps.HandleDialog([&](TDialog& dialog) {
      std::remove(spaces.c_str());
      Choose(c.spaceLine, MbResult::Ok)(dialog);
    });
    steps.AnswerBox(MbResult::Ok);

    started->PressButton(c.button);

    // The whole list of boxes is compared, so a second message on the way out would fail the test.
    EXPECT_EQ(BoxTexts(steps),
              std::vector<std::string>{"Closing down because\ncouldn't find the file\n" + spaces});
    EXPECT_FALSE(started->IsWindow());
    EXPECT_TRUE(RegionFixture::Exists(fresh.WorkPath("delme.dat")))
        << "a fatal end keeps the copies";
  }
}

TEST_F(ChangeTest, AFatalErrorInTheSpaceChooserOfAChangeOfRegionMakesNothingMore) {
  script.HandleDialog(Choose(kNoLine, MbResult::Cancel)).HandleDialog(Choose(0, MbResult::Ok));
  const std::string spaces = region.FilePath("EQUIV.DAT");
  script.HandleDialog([&](TDialog& dialog) {
    std::remove(spaces.c_str());
    Choose(0, MbResult::Ok)(dialog);
  });
  script.AnswerBox(MbResult::Ok);

  form->PressButton(TDlgClient::IdChangeRegion);

  EXPECT_EQ(BoxTexts(script),
            std::vector<std::string>{"Closing down because\ncouldn't find the file\n" + spaces});
  EXPECT_FALSE(form->IsWindow());
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")))
      << "a fatal end keeps the copies";
}

}  // namespace
