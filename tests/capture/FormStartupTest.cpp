// Whole start-ups and ends of the capture form: which choosers run, the fatal ends, and what
// reaches the profile on the way out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/profile/ProfileStore.h"
#include "platform/ui/MessageBox.h"
#include "resources/Resources.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/ChooserAnswer.h"
#include "tests/support/RegionFixture.h"

namespace {

// Opens the profile afresh on each call, so it can be used before and after a run. The limit of
// 1000 is well above the values tested, so a shortened value was shortened when it was written,
// not here.
std::string Remembered(const RegionFixture& region, const char* key) {
  return ProfileStore(region.ProfilePath()).ReadText("Fishes", key, "<missing>", 1000);
}

// Starting the form is left to each test: the start-up runs inside StartForm, so the profile and
// the script's answers must be ready before that call.
class StartupTest : public FormTest {
 protected:
  void SetUp() override { region.WriteSampleRegion(); }
};

TEST_F(StartupTest, MissingDatabaseFileLeavesAFormWithOnlyTheRegion) {
  std::remove(region.FilePath("BASE.DAT").c_str());
  // The arguments are site, space, layer, fish, bone and the bones text. All of them exist in the
  // sample, so the missing BASE.DAT is the only thing that can stop this start.
  region.RememberInProfile(1, 5, 2, 2, 3, "4");
  script.AnswerBox(MbResult::Ok);
  form = StartForm();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, "Unable to open files for region\nPacific coast\n");
  EXPECT_EQ(script.Boxes()[0].Caption, "Unable to open region files\n");
  EXPECT_EQ(script.Boxes()[0].Style, 0x40);
  ASSERT_TRUE(form->IsWindow()) << "not a fatal end";
  EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
  // The bones text comes from the profile alone, so it appears even though the fish list stays
  // empty.
  EXPECT_EQ(form->BonesEdit.GetText(), "4");
  EXPECT_EQ(form->FishCombo.GetCount(), 0);
  EXPECT_EQ(form->SiteText.GetText(), "");
  EXPECT_EQ(form->SpaceText.GetText(), "");
}

// A FIFO or a link to a device in place of one of the region's files (a careless setup, or a
// colleague with write access to the shared folder) is refused at its open: the program says
// what its missing file says, within the moment, and neither hangs nor fills the disk.
TEST(StartupOddFiles, AFileThatIsNoFileReadsAsAMissingOne) {
  // The first three files end the program, each with its own message; the last two only leave the
  // region unopened.
  struct Case {
    const char* file;   // the region file, without the code
    std::string first;  // the first message the start shows
  };
  const std::string unopened = "Unable to open files for region\nPacific coast\n";
  const std::vector<Case> cases = {
      {"FISH.DAT", "Closing down because\ncouldn't find the file\n"},
      {"ANAT.DAT", "Closing down because\ncouldn't find the file\n"},
      {"EQUIV.DAT", "Closing down because\nunable to find space file\n"},
      {"BAG.DAT", unopened},
      {"BASE.DAT", unopened},
  };
  for (const Case& c : cases) {
    for (const bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(c.file) + (fifo ? " as a FIFO" : " as a link to /dev/zero"));
      // Five files in two forms make ten starts. Each gets a fresh region and script, so neither
      // an odd file nor a working copy carries over to the next.
      RegionFixture odd;
      odd.WriteSampleRegion();
      odd.RememberInProfile(1, 5, 2, 2, 3, "4");
      const std::string path = odd.FilePath(c.file);
      std::remove(path.c_str());
      // Opening a FIFO for reading normally blocks until there is a writer, and /dev/zero never
      // reaches an end. Both calls return 0 on success, so one check covers either.
      ASSERT_EQ(fifo ? mkfifo(path.c_str(), 0644) : symlink("/dev/zero", path.c_str()), 0);
      UiScript steps;
      // Declared before the form, so the script is still there when the form is destroyed.
      steps.AnswerBox(MbResult::Ok);
      auto started = StartForm();
      ASSERT_EQ(steps.Boxes().size(), 1u);
      const std::string shown = steps.Boxes()[0].Text;
      // rfind with position 0 can match only at the start, so this is a prefix test; whatever the
      // message adds after c.first appears only in the failure text.
      EXPECT_EQ(shown.rfind(c.first, 0), 0u) << shown;
      // A working copy that was never made counts as empty and passes; only one that has grown to
      // 1000 bytes or more fails.
      EXPECT_LT(RegionFixture::ReadBytes(odd.WorkPath("delme.bag")).value_or("").size(), 1000u)
          << "nothing is copied from a device";
    }
  }
}

TEST_F(StartupTest, SiteNotFoundAsksForTheSiteAndThenTheSpace) {
  // The sample has sites 1 and 2, so 9 cannot be found. Space 5 belongs to site 1, so once another
  // site is chosen the space has to be asked for as well.
  region.RememberInProfile(9, 5, 4, 2, 3, "4");
  std::vector<std::string> captions;
  script.HandleDialog(Choose(1, MbResult::Ok, &captions))
      .HandleDialog(Choose(0, MbResult::Ok, &captions));
  form = StartForm();
  ASSERT_TRUE(form->IsWindow());
  EXPECT_EQ(captions, (std::vector<std::string>{"Current site", "Current space"}));
  EXPECT_EQ(form->SiteCode.GetText(), "WN13");
  EXPECT_EQ(form->Workflow().Selected().SiteNo, 2);
  EXPECT_EQ(form->SpaceCode.GetText(), "WN13A  ") << "only the site's spaces are offered";
  EXPECT_EQ(form->Workflow().Selected().SpaceNo, 7);
  EXPECT_EQ(form->LayerCombo.GetTag(), 4);
  EXPECT_FALSE(form->Workflow().Cancelled());
}

TEST_F(StartupTest, CancelInTheSiteChooserEndsTheProgramWithoutWritingAnything) {
  region.RememberInProfile(9, 5, 2, 2, 3, "4");
  // Read before the start, so that the comparison at the end catches any write to the profile,
  // even one that changes a single key.
  const auto profile = RegionFixture::ReadBytes(region.ProfilePath());
  script.HandleDialog(Choose(0, MbResult::Cancel)).AnswerBox(MbResult::Ok);
  form = StartForm();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, "Closing down because\nno site selected");
  EXPECT_EQ(script.Boxes()[0].Caption, "Exiting horribly");
  EXPECT_FALSE(form->IsWindow());
  EXPECT_EQ(RegionFixture::ReadBytes(region.ProfilePath()), profile);
  // The working copies are made before the site is asked for, and this end does not delete them as
  // a normal Exit does.
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.bag")));
}

// Site 1 is found, so only the space chooser opens. OK without a current line counts as no choice
// and leads to the fatal end, not to a default space.
TEST_F(StartupTest, OkWithNoLineInTheSpaceChooserEndsTheProgram) {
  region.RememberInProfile(1, 9, 2, 2, 3, "4");
  script.HandleDialog(Choose(kNoLine, MbResult::Ok)).AnswerBox(MbResult::Ok);
  form = StartForm();
  EXPECT_EQ(BoxTexts(script), std::vector<std::string>{"Closing down because\nno space selected"});
  EXPECT_TRUE(form->Workflow().Cancelled());
  EXPECT_FALSE(form->IsWindow());
}

TEST_F(StartupTest, ARegionChosenAtStartUpBringsItsOwnCopiesAndLists) {
  // Built first so that the profile beside the executable is PAC's fixture's.
  RegionFixture atlantic("ATL", "Atlantic");
  // The empty name keeps the remembered PAC from being taken as it stands, so the region chooser
  // opens. PAC still gets its files, so missing ones cannot be the cause.
  RegionFixture nameless("PAC", "");
  nameless.WriteSampleRegion();
  // The numbers link the lists: Herring is fish 2 of family 10, family 10 is Clupeidae with catch
  // 1, and catch 1 is Weir. The family and catch texts checked at the end follow that chain.
  atlantic.WriteList("FISH.DAT", {FishLine("Herring", 2, 10)});
  atlantic.WriteList("ANAT.DAT", {BoneLine(3, "Otolith")});
  atlantic.WriteList("TAX.DAT", {FamilyLine("Clupeidae", 10, 1)});
  atlantic.WriteList("CATCH.DAT", {CatchLine("Weir", 1)});
  atlantic.WriteList("BAG.DAT", {SiteLine(1, "NS01", "Bay site", 40)});
  atlantic.WriteSpaces({{SpaceLine(5, "NS01A", "Cutting 1"), {LayerLine(2, "Shell")}}});
  // An empty database is enough, since the file only has to exist to be opened and copied.
  RegionFixture::WriteBytes(atlantic.FilePath("BASE.DAT"), "");
  // These numbers also exist in ATL's lists, yet the script expects a site and a space chooser: a
  // region chosen at start-up does not take over the remembered site and space. Layer, fish and
  // bone have no chooser here.
  nameless.WriteProfile({{"LastRegion", "PAC"},
                         {"LastSite", "1"},
                         {"LastSpace", "5"},
                         {"LastLayer", "2"},
                         {"LastFish", "2"},
                         {"LastBone", "3"}},
                        {atlantic.RegionLine()});

  std::vector<std::string> regionCaption;
  script
      .HandleDialog(Choose(1, MbResult::Ok, &regionCaption))  // PAC's line first, then ATL's
      .HandleDialog(Choose(0, MbResult::Ok))
      .HandleDialog(Choose(0, MbResult::Ok));
  form = StartForm();
  ASSERT_TRUE(form->IsWindow());
  EXPECT_EQ(regionCaption, std::vector<std::string>{"Working region"});
  EXPECT_EQ(form->RegionText.GetText(), "Atlantic");
  EXPECT_EQ(form->Workflow().WorkBasePath(), atlantic.WorkPath("delme.dat"));
  EXPECT_TRUE(RegionFixture::Exists(atlantic.WorkPath("delme.bag")));
  // Neither copy may exist for PAC, which shows that copying waits until the region has been
  // settled.
  EXPECT_FALSE(RegionFixture::Exists(nameless.WorkPath("delme.dat"))) << "PAC's copies stayed";
  EXPECT_FALSE(RegionFixture::Exists(nameless.WorkPath("delme.bag")));
  EXPECT_EQ(form->SiteCode.GetText(), "NS01");
  EXPECT_EQ(form->SpaceCode.GetText(), "NS01A  ");
  ASSERT_EQ(form->FishCombo.GetCount(), 1);
  EXPECT_EQ(form->FishCombo.GetString(0), Padded("Herring"));
  EXPECT_EQ(form->FishCombo.GetTag(), 2);
  EXPECT_EQ(form->BoneCombo.GetString(0), Padded("Otolith"));
  EXPECT_EQ(form->FamilyText.GetText(), Padded("Clupeidae"));
  EXPECT_EQ(form->CatchText.GetText(), Padded("Weir"));
}

TEST_F(StartupTest, NoRegionChosenEndsTheProgram) {
  // Built after the fixture's own region, so the profile beside the executable is this one, with a
  // region that has no name.
  RegionFixture nameless("PAC", "");
  nameless.WriteSampleRegion();
  nameless.RememberInProfile(1, 5, 2, 2, 3, "4");
  script.HandleDialog(Choose(kNoLine, MbResult::Ok)).AnswerBox(MbResult::Ok);
  form = StartForm();
  EXPECT_EQ(BoxTexts(script), std::vector<std::string>{"Closing down because\nno region selected"});
  EXPECT_FALSE(form->IsWindow());
}

// Starts each test from a form on site 1 with bag 17, space 5, layer 2, fish 2, bone 3 and "4"
// bones, so a value that differs from these was put there by the test.
class ReadyStartupTest : public StartupTest {
 protected:
  void SetUp() override {
    // The region's files have to be written before the profile and the start. If the assertion
    // below fails, GoogleTest skips the test body, so the tests can use form without checking it.
    StartupTest::SetUp();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    form = StartForm();
    ASSERT_TRUE(form->IsWindow());
  }

  /// Saves one entry as the user does, the bag number confirmed: the first box the script saw.
  void SaveOneEntry() {
    // The box opens inside PressButton, so its answer must be queued first. The count of one below
    // means this can be called only once in a test, before any other box.
    script.AnswerBox(MbResult::Ok);
    form->PressButton(TDlgClient::IdSaveEntry);
    ASSERT_EQ(script.Boxes().size(), 1u);
    ASSERT_TRUE(form->Workflow().EntrySaved());
  }
};

TEST_F(ReadyStartupTest, ExitWithoutEntriesDeletesTheCopiesAndWritesWhatTheFormLastShowed) {
  form->SelectLine(TDlgClient::IdLayerCombo, 0);
  form->SelectLine(TDlgClient::IdFishCombo, 0);
  form->BonesEdit.SetText("7 bones");
  form->PressButton(TDlgClient::IdExit);
  EXPECT_TRUE(script.Events().empty()) << "nothing to ask without saved entries";
  EXPECT_FALSE(form->IsWindow());
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.bag")));
  EXPECT_EQ(Remembered(region, "LastRegion"), "PAC");
  EXPECT_EQ(Remembered(region, "LastSite"), "1");
  EXPECT_EQ(Remembered(region, "LastSpace"), "5");
  EXPECT_EQ(Remembered(region, "LastLayer"), "1");
  EXPECT_EQ(Remembered(region, "LastFish"), "1");
  EXPECT_EQ(Remembered(region, "LastBone"), "3");
  EXPECT_EQ(Remembered(region, "LastBones"), "7 bones") << "the box's text once its window is gone";
}

TEST_F(ReadyStartupTest, AWholeRunPutsTheWorkInPlaceAndTheNextStartResumesIt) {
  // Both files are read before anything is saved; they serve as the expected .OLD files and as the
  // base for the expected new ones.
  const auto base = RegionFixture::ReadBytes(region.FilePath("BASE.DAT"));
  const auto bag = RegionFixture::ReadBytes(region.FilePath("BAG.DAT"));
  form->SelectLine(TDlgClient::IdLayerCombo, 0);
  form->SelectLine(TDlgClient::IdBoneCombo, 1);
  form->SelectLine(TDlgClient::IdFishCombo, 0);
  // The bones buttons have consecutive ids starting at one bone, so an offset of 2 means three
  // bones.
  form->PressButton(TDlgClient::IdBones1 + 2);
  // Each save asks for its bag number to be confirmed and then moves the counter on: 17, 18 and 19
  // are used, and 20 is shown next.
  for (int i = 0; i < 3; ++i) {
    script.AnswerBox(MbResult::Ok);
    form->PressButton(TDlgClient::IdSaveEntry);
  }
  EXPECT_EQ(form->BagText.GetText(), "20");
  script.AnswerBox(MbResult::Yes);
  form->PressButton(TDlgClient::IdExit);
  ASSERT_FALSE(form->IsWindow());

  // After the space code, the columns are space 5, layer 1, bone 2, three bones, fish 1 and the
  // bag. The new lines are added after the old content, which stays byte for byte.
  EXPECT_EQ(RegionFixture::ReadBytes(region.FilePath("BASE.DAT")),
            *base +
                "WN12A       5     1     2     3     1    17\r\n"
                "WN12A       5     1     2     3     1    18\r\n"
                "WN12A       5     1     2     3     1    19\r\n");
  EXPECT_EQ(RegionFixture::ReadBytes(region.FilePath("BASE.OLD")), base);
  EXPECT_EQ(RegionFixture::ReadBytes(region.FilePath("BAG.OLD")), bag);
  std::string advanced = *bag;
  // Replaces five bytes with five, so the record keeps its width. The line end in the search text
  // ties the match to a number at the end of a record.
  advanced.replace(advanced.find(" 17\r\n"), 5, " 20\r\n");
  EXPECT_EQ(RegionFixture::ReadBytes(region.FilePath("BAG.DAT")), advanced);
  EXPECT_EQ(Remembered(region, "LastLayer"), "1");
  EXPECT_EQ(Remembered(region, "LastBone"), "2");
  EXPECT_EQ(Remembered(region, "LastFish"), "1");
  EXPECT_EQ(Remembered(region, "LastBones"), "3");

  // The new form starts before the assignment destroys the old one, so this start relies on what
  // Exit has already done. No answer is queued: the counter is already past bag 19, so there is
  // nothing to report.
  form = StartForm();
  ASSERT_TRUE(form->IsWindow());
  EXPECT_EQ(form->LayerCombo.GetTag(), 1);
  EXPECT_EQ(form->BoneCombo.GetTag(), 2);
  EXPECT_EQ(form->FishCombo.GetTag(), 1);
  EXPECT_EQ(form->BonesEdit.GetText(), "3");
  EXPECT_EQ(form->BagText.GetText(), "20");
  EXPECT_EQ(form->FamilyText.GetText(), Padded("Gadidae"));
}

TEST_F(ReadyStartupTest, CancelInTheSaveQuestionKeepsTheFormButWritesTheSettings) {
  SaveOneEntry();
  // Changed after the save and different from the profile's "4", so finding "6" later proves that
  // the cancelled close wrote the settings.
  form->BonesEdit.SetText("6");
  script.AnswerBox(MbResult::Cancel);
  form->PressButton(TDlgClient::IdExit);
  ASSERT_EQ(script.Boxes().size(), 2u);
  // Box 0 is the bag number confirmation from SaveOneEntry, so the save question is box 1.
  EXPECT_EQ(script.Boxes()[1].Text, "Save changes to the data base?");
  EXPECT_TRUE(form->IsWindow());
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_EQ(Remembered(region, "LastBones"), "6");
}

TEST_F(ReadyStartupTest, EscapeGoesThroughTheCloseQuery) {
  SaveOneEntry();
  script.AnswerBox(MbResult::Cancel);
  // Called directly, as the form's cancel command. With an entry saved it must reach the same
  // question as the Exit button, and Cancel there leaves the form open.
  form->CmCancel();
  ASSERT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(script.Boxes()[1].Text, "Save changes to the data base?");
  EXPECT_TRUE(form->IsWindow()) << "saved entries dropped by a stray key";
}

TEST_F(ReadyStartupTest, LongBonesTextReachesTheProfileAsItsFirst79Bytes) {
  // With 100 characters typed, 79 are kept and 21 dropped. WriteSettings is called on its own, so
  // the text is read while the edit box still has its window.
  const std::string typed = std::string(100, '8');
  form->BonesEdit.SetText(typed);
  form->WriteSettings();
  EXPECT_EQ(Remembered(region, "LastBones"), typed.substr(0, 79));
}

}  // namespace
