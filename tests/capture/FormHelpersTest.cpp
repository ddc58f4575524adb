// The capture form's construction and the helpers its other parts call: where the profile is,
// the name width, region file paths, the Apply operations, the number buttons and the two
// error messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <filesystem>
#include <string>

#include "platform/ui/MessageBox.h"
#include "refdata/NameWidth.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/RegionFixture.h"

namespace {

// A form that got ready on the sample region: site 1 (WN12), space 5 (WN12A), context 2,
// taxon 2 (Snapper), bone 3, four bones.
class ReadyFormTest : public FormTest {
 protected:
  // The region's files and the profile have to be on disk before the form starts, because the
  // start takes its site, space, taxon and bone from them; the tests below count on those numbers.
  void SetUp() override {
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    StartQuietly();
  }
};

// No RegionFixture is alive here, so the form reports its default path; with one alive
// GetProfilePath() gives the fixture's profile, as the next test expects. On Linux /proc/self/exe
// links to the running binary, so the expected directory does not depend on the working directory.
TEST(FormConstruction, ProfileLiesBesideTheRunningExecutable) {
  const std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string directory = std::filesystem::path(executable).parent_path().string();
  TDlgClient form(nullptr, CaptureFormTemplateId);
  EXPECT_EQ(form.GetProfilePath(), directory + "/BONARIX.RUV");
}

TEST(FormConstruction, NameWidthComesFromTheProfileAndIsNeverWritten) {
  RegionFixture region;
  region.WriteProfile({{"NameWidth", "30"}});
  {
    TDlgClient form(nullptr, CaptureFormTemplateId);
    EXPECT_EQ(form.GetProfilePath(), region.ProfilePath());
    EXPECT_EQ(form.GetNameWidth(), 30);
  }

  // This profile exists but has no NameWidth, so the width falls back to 40. A form that stored
  // that default would change the bytes kept here for the comparison.
  region.WriteProfile({{"LastSite", "4"}});
  const auto before = RegionFixture::ReadBytes(region.ProfilePath());
  {
    TDlgClient form(nullptr, CaptureFormTemplateId);
    EXPECT_EQ(form.GetNameWidth(), 40);
  }
  // The inner block has destroyed the form by now, so a write made by its destructor would show as
  // well.
  EXPECT_EQ(RegionFixture::ReadBytes(region.ProfilePath()), before);
}

TEST(FormConstruction, StartsWithClearedFlagsAndNoWorkingCopies) {
  RegionFixture region;
  TDlgClient form(nullptr, CaptureFormTemplateId);
  EXPECT_FALSE(form.Workflow().DiscardChanges());
  EXPECT_FALSE(form.Workflow().Cancelled());
  EXPECT_FALSE(form.Workflow().EntrySaved());
  EXPECT_EQ(form.Workflow().FamilyNo(), 0);
  EXPECT_EQ(form.Workflow().WorkBasePath(), "");
  EXPECT_EQ(form.Workflow().WorkBagPath(), "");
  EXPECT_FALSE(form.IsWindow());
}

TEST(FormRegionFiles, PathIsDirectoryThenCodeThenNameWithNothingBetween) {
  struct Case {
    const char* region;
    const char* file;
    const char* path;
  };
  // The code is the first three characters ("ABCD" gives "ABC") and the directory is all that
  // follows the first comma, so "PAC=Pacific,a,b/" gives "a,b/" + "PAC" + "TAX.DAT". No separator
  // is added, so a directory has to bring its own; without a comma it is empty.
  const Case cases[] = {
      {"PAC=Pacific coast,D:\\DATA\\", "FISH.DAT", "D:\\DATA\\PACFISH.DAT"},
      {"PAC=Pacific", "FISH.DAT", "PACFISH.DAT"},
      {"ATL=Atlantic,data/", "BAG.DAT", "data/ATLBAG.DAT"},
      {"ABCD=North,x/", "EQUIV.DAT", "x/ABCEQUIV.DAT"},
      {"PAC=Pacific,a,b/", "TAX.DAT", "a,b/PACTAX.DAT"},
  };
  RegionFixture region;
  TDlgClient form(nullptr, CaptureFormTemplateId);
  for (const Case& c : cases) {
    // One form serves all the cases, so each region must fully replace the last: a directory
    // surviving from the first case would spoil the second, which expects none.
    form.ApplyRegion(c.region);
    EXPECT_EQ(form.RegionFilePath(c.file), c.path) << c.region;
  }
}

TEST(FormRegionFiles, OpenRegionFileFindsTheFileInAnyCase) {
  RegionFixture region;
  region.WriteSampleRegion();
  TDlgClient form(nullptr, CaptureFormTemplateId);
  form.ApplyRegion(region.RegionLine().c_str());
  TextReader lower = form.OpenRegionFile("fish.dat");
  ASSERT_TRUE(lower.IsOpen());
  EXPECT_STREQ(lower.ReadLine(), "Header of FISH.DAT\n");
  // A file that is not there comes back as a reader that is not open, so a caller has to test
  // IsOpen() before reading.
  EXPECT_FALSE(form.OpenRegionFile("NOSUCH.DAT").IsOpen());
}

TEST_F(ReadyFormTest, ApplyRegionEmptiesSiteAndSpaceDisplaysButKeepsTheirNumbers) {
  // Copied into a string before the call, since Line() hands out a C string and a kept pointer
  // could end up compared with itself.
  const std::string space = form->Workflow().CurSpace().Line();
  form->ApplyRegion("ATL=Atlantic,elsewhere/");
  EXPECT_EQ(form->RegionText.GetText(), "Atlantic");
  EXPECT_STREQ(form->Workflow().CurRegion().Code(), "ATL");
  EXPECT_STREQ(form->Workflow().CurSite().Line(), "");
  for (const std::string& shown :
       {form->BagText.GetText(), form->SiteCode.GetText(), form->SiteText.GetText(),
        form->SpaceText.GetText(), form->SpaceCode.GetText()})
    EXPECT_EQ(shown, "");
  // The site's record is emptied but the space's is not; just its display is. ApplySite differs:
  // it empties the space's record too, and still leaves SpaceNo at 5.
  EXPECT_EQ(form->Workflow().CurSpace().Line(), space);
  EXPECT_EQ(form->Workflow().Selected().SiteNo, 1);
  EXPECT_EQ(form->Workflow().Selected().SpaceNo, 5);
}

TEST_F(ReadyFormTest, ApplyRegionWithNoLineChangesNothing) {
  // Null and the empty string are both turned away before anything is cleared; a real region line
  // would have emptied the site code and the bag number.
  for (const char* line : {static_cast<const char*>(nullptr), ""}) {
    form->ApplyRegion(line);
    EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
    EXPECT_EQ(form->SiteCode.GetText(), "WN12");
    EXPECT_EQ(form->BagText.GetText(), "17");
  }
}

TEST_F(ReadyFormTest, ApplySiteShowsTheSiteAndEmptiesTheSpaceButNotItsContexts) {
  form->ApplySite(SiteLine(2, "WN13", "Kaikoura", 100).c_str());
  EXPECT_EQ(form->SiteText.GetText(), Padded("Kaikoura"));
  EXPECT_EQ(form->SiteCode.GetText(), "WN13");
  EXPECT_EQ(form->Workflow().Selected().SiteNo, 2);
  EXPECT_EQ(form->BagText.GetText(), "100");
  EXPECT_EQ(form->SpaceText.GetText(), "");
  EXPECT_EQ(form->SpaceCode.GetText(), "");
  EXPECT_STREQ(form->Workflow().CurSpace().Line(), "");
  EXPECT_EQ(form->Workflow().Selected().SpaceNo, 5);
  EXPECT_EQ(form->LayerCombo.GetCount(), 2) << "the previous space's contexts stay listed";
}

TEST_F(ReadyFormTest, ApplySpaceShowsItAndListsItsContexts) {
  form->ApplySpace(SpaceLine(7, "WN13A", "Trench beside the creek").c_str());
  EXPECT_EQ(form->SpaceText.GetText(), "Trench beside the creek");
  // The space code keeps its padding to seven characters, while a site code is shown without any.
  EXPECT_EQ(form->SpaceCode.GetText(), "WN13A  ");
  EXPECT_EQ(form->Workflow().Selected().SpaceNo, 7);
  // The list held two contexts after the start, so a count of one shows that it is refilled and
  // not added to.
  ASSERT_EQ(form->LayerCombo.GetCount(), 1);
  EXPECT_EQ(form->LayerCombo.GetString(0), Padded("Sand"));
}

TEST_F(ReadyFormTest, NumberButtonsReplaceWhateverTheBoxHeld) {
  auto* edit = qobject_cast<QLineEdit*>(form->BonesEdit.GetWidget());
  ASSERT_NE(edit, nullptr);
  for (int id = TDlgClient::IdBones1; id <= TDlgClient::IdBones9; ++id) {
    // Refilled for each button, so that a digit added to the old text would show: button 1 would
    // give "251" instead of "1". The expected number comes from the id's distance to IdBones1,
    // which needs the nine ids to be consecutive.
    edit->setText("25");
    form->PressButton(id);
    EXPECT_EQ(form->BonesEdit.GetText(), std::to_string(id - TDlgClient::IdBones1 + 1));
    // QLineEdit drops its undo history on setText() but keeps it for edits made as if typed, so
    // this tells a replacement from simulated typing.
    EXPECT_FALSE(edit->isUndoAvailable()) << "button " << id;
  }
  form->PressButton(TDlgClient::IdBones10);
  EXPECT_EQ(form->BonesEdit.GetText(), "10");
  EXPECT_EQ(form->Workflow().Selected().BonesCount, 4) << "read only when the controls are read";
}

TEST_F(ReadyFormTest, NumberButtonsLeaveTheFocusWhereItWas) {
  QWidget* window = form->GetWidget();
  // A widget has the keyboard focus only while its window is active, so the window is shown,
  // activated and its events processed first; the assertion below stops the test where that did
  // not work.
  window->show();
  window->activateWindow();
  QApplication::processEvents();
  QWidget* taxa = form->FishCombo.GetWidget();
  taxa->setFocus();
  ASSERT_TRUE(taxa->hasFocus()) << "no focus on this platform";
  form->PressButton(TDlgClient::IdBones1 + 4);
  EXPECT_EQ(form->BonesEdit.GetText(), "5");
  EXPECT_TRUE(taxa->hasFocus());
}

TEST_F(ReadyFormTest, ChoosingATaxonShowsItsFamilyAndMethodAtOnce) {
  form->SelectLine(TDlgClient::IdFishCombo, 0);
  EXPECT_EQ(form->Workflow().Selected().FishNo, 1);
  EXPECT_EQ(form->FamilyText.GetText(), Padded("Gadidae"));
  EXPECT_EQ(form->CatchText.GetText(), Padded("Line"));

  // Hapuku's family is not in TAX.DAT: no family, and the previous method is looked up again.
  form->SelectLine(TDlgClient::IdFishCombo, 2);
  EXPECT_EQ(form->Workflow().Selected().FishNo, 3);
  // The family number still follows the taxon although no name is found for it, and the missing
  // family raises no message box.
  EXPECT_EQ(form->Workflow().FamilyNo(), 99);
  EXPECT_EQ(form->FamilyText.GetText(), "");
  EXPECT_EQ(form->CatchText.GetText(), Padded("Line"));
  EXPECT_TRUE(script.Events().empty());
}

TEST_F(ReadyFormTest, OtherChoicesWaitUntilTheControlsAreRead) {
  form->SelectLine(TDlgClient::IdLayerCombo, 0);
  form->SelectLine(TDlgClient::IdBoneCombo, 0);
  EXPECT_EQ(form->Workflow().Selected().LayerNo, 2);
  EXPECT_EQ(form->Workflow().Selected().BoneNo, 3);
  form->ReadControls();
  EXPECT_EQ(form->Workflow().Selected().LayerNo, 1);
  EXPECT_EQ(form->Workflow().Selected().BoneNo, 1);
}

TEST_F(ReadyFormTest, ReportErrorTellsTheUserAndTheFormGoesOn) {
  script.AnswerBox(MbResult::Ok);
  form->ReportError("No fish eh?\nData not saved");
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, "Error: No fish eh?\nData not saved");
  EXPECT_EQ(script.Boxes()[0].Caption, "Ouch, that hurt");
  EXPECT_EQ(script.Boxes()[0].Style, 0x30);
  EXPECT_TRUE(form->IsWindow());
  EXPECT_FALSE(form->Workflow().Cancelled());
}

TEST_F(ReadyFormTest, FatalErrorClosesTheFormAndLeavesEveryFileAsItWas) {
  // Read before the error, so that the comparison below would notice settings saved while the form
  // closes.
  const auto profile = RegionFixture::ReadBytes(region.ProfilePath());
  script.AnswerBox(MbResult::Ok);
  form->FatalError("couldn't find the file\nX");
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, "Closing down because\ncouldn't find the file\nX");
  EXPECT_EQ(script.Boxes()[0].Caption, "Exiting horribly");
  EXPECT_EQ(script.Boxes()[0].Style, 0x30);
  EXPECT_FALSE(form->IsWindow());
  EXPECT_TRUE(form->Workflow().DiscardChanges());
  EXPECT_TRUE(form->Workflow().Cancelled());
  EXPECT_EQ(RegionFixture::ReadBytes(region.ProfilePath()), profile) << "settings written";
  // Both working copies outlive a fatal error, whereas the ends made through the store's EndRun
  // remove them.
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.bag")));
}

TEST_F(ReadyFormTest, MessagesAreCutAt299Bytes) {
  const std::string longMessage(400, 'm');
  script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Ok);
  // ReportError has to come first, because FatalError closes the form.
  form->ReportError(longMessage);
  form->FatalError(longMessage);
  ASSERT_EQ(script.Boxes().size(), 2u);
  // The limit covers the whole text with its prefix: "Error: " takes 7 bytes and leaves 292 of the
  // 400, and "Closing down because" with its line break takes 21 and leaves 278.
  EXPECT_EQ(script.Boxes()[0].Text, "Error: " + std::string(299 - 7, 'm'));
  EXPECT_EQ(script.Boxes()[1].Text, "Closing down because\n" + std::string(299 - 21, 'm'));
}

}  // namespace
