// Filling the form from the region's reference files: which records land where, what is
// selected, and the fatal messages for missing files and empty counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/RegionFixture.h"

namespace {

// Returns the strings in index order, so comparing with an expected vector checks the order as
// well as the content. Names read from the catalogues keep the padding of their fixed-width field,
// which is why the expected items are wrapped in Padded.
std::vector<std::string> Items(const TTaggedCombo& box) {
  std::vector<std::string> items;
  for (int i = 0; i < box.GetCount(); ++i) items.push_back(box.GetString(i));
  return items;
}

// The files are written before each test body, but no form is started. A test can therefore
// replace a catalogue or the profile first, and must do so before StartReady or StartForm if the
// start itself is to see the change.
class LoadingTest : public FormTest {
 protected:
  void SetUp() override { region.WriteSampleRegion(); }

  /// Starts the form remembering site 1, space 5, context 2, taxon 2, bone 3.
  void StartReady() {
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    StartQuietly();
  }
};

TEST_F(LoadingTest, RememberedSiteAndSpaceFoundMakeTheFormReady) {
  StartReady();
  EXPECT_EQ(Items(form->FishCombo),
            (std::vector<std::string>{Padded("Cod"), Padded("Snapper"), Padded("Hapuku")}));
  EXPECT_EQ(
      Items(form->BoneCombo),
      (std::vector<std::string>{Padded("Dentary"), Padded("Premaxilla"), Padded("Vertebra")}));
  EXPECT_EQ(Items(form->LayerCombo),
            (std::vector<std::string>{Padded("Topsoil"), Padded("Midden")}));
  // GetTag gives the number in the selected record, not its position: taxon 2 is Snapper at index
  // 1, and bone 3 is Vertebra at index 2. With nothing selected it gives -1, as the tests below
  // rely on.
  EXPECT_EQ(form->FishCombo.GetTag(), 2);
  EXPECT_EQ(form->BoneCombo.GetTag(), 3);
  EXPECT_EQ(form->LayerCombo.GetTag(), 2);
  EXPECT_EQ(form->SiteText.GetText(), Padded("Wairau Bar"));
  EXPECT_EQ(form->SiteCode.GetText(), "WN12");
  EXPECT_EQ(form->BagText.GetText(), "17");
  EXPECT_EQ(form->SpaceText.GetText(), "Square A");
  // The space's code keeps its trailing blanks, seven characters in all, while the site's code
  // above is compared without any.
  EXPECT_EQ(form->SpaceCode.GetText(), "WN12A  ");
  // The profile holds neither number. Both come from the record of taxon 2, and the two names
  // below are then looked up by them in TAX.DAT and CATCH.DAT.
  EXPECT_EQ(form->Workflow().FamilyNo(), 20);
  EXPECT_EQ(form->Workflow().CatchMethodNo(), 2);
  EXPECT_EQ(form->FamilyText.GetText(), Padded("Sparidae"));
  EXPECT_EQ(form->CatchText.GetText(), Padded("Net"));
  EXPECT_EQ(form->BonesEdit.GetText(), "4");
}

// Space 7 belongs to site WN13 while the remembered site is WN12. The number alone decides, with
// no check against the site, so the form shows both codes and lists the contexts of WN13A.
TEST_F(LoadingTest, RememberedSpaceOfAnotherSiteIsFoundByItsNumber) {
  region.RememberInProfile(1, 7, 4, 1, 1, "1");
  form = StartForm();
  ASSERT_TRUE(script.Events().empty());
  EXPECT_EQ(form->SiteCode.GetText(), "WN12");
  EXPECT_EQ(form->SpaceCode.GetText(), "WN13A  ");
  EXPECT_EQ(Items(form->LayerCombo), std::vector<std::string>{Padded("Sand")});
  EXPECT_EQ(form->LayerCombo.GetTag(), 4);
}

TEST_F(LoadingTest, EverySpaceWithTheSameCodeAddsItsContextsInFileOrder) {
  // Spaces 5, 8 and 9 share the code WN12A. Topsoil comes from 5 and Basal sand from 8, 9 adds
  // nothing, and Oven fill is left out because its space is WN12B.
  region.WriteSpaces({{SpaceLine(5, "WN12A", "Square A"), {LayerLine(1, "Topsoil")}},
                      {SpaceLine(6, "WN12B", "Square B"), {LayerLine(3, "Oven fill")}},
                      {SpaceLine(8, "WN12A", "Square A again"), {LayerLine(9, "Basal sand")}},
                      {SpaceLine(9, "WN12A", "Square A, no contexts"), {}}});
  region.RememberInProfile(1, 5, 9, 2, 3, "4");
  form = StartForm();
  EXPECT_EQ(Items(form->LayerCombo),
            (std::vector<std::string>{Padded("Topsoil"), Padded("Basal sand")}));
  // Context 9 stands under space 8 although space 5 is remembered: the selection works on the
  // joined list.
  EXPECT_EQ(form->LayerCombo.GetTag(), 9);

  // The number 9 exists in the file under WN12A, but this line carries the code WN12B. Getting
  // Oven fill, the context of space 6, shows that the number plays no part in collecting contexts.
  form->ApplySpace(SpaceLine(9, "WN12B", "no contexts of its own").c_str());
  EXPECT_EQ(Items(form->LayerCombo), std::vector<std::string>{Padded("Oven fill")})
      << "by code, not by number";
}

// The space is still found and shown. Context 2 is remembered but has no item to select, so the
// tag stays at -1.
TEST_F(LoadingTest, SpaceWithoutContextsGivesAnEmptyList) {
  region.WriteSpaces({{SpaceLine(5, "WN12A", "Square A"), {}}});
  region.RememberInProfile(1, 5, 2, 2, 3, "4");
  form = StartForm();
  EXPECT_EQ(form->SpaceCode.GetText(), "WN12A  ");
  EXPECT_EQ(form->LayerCombo.GetCount(), 0);
  EXPECT_EQ(form->LayerCombo.GetTag(), -1);
}

TEST_F(LoadingTest, RememberedItemsMissingFromTheFilesSelectNothing) {
  region.RememberInProfile(1, 5, 42, 42, 42, "4");
  form = StartForm();
  // A remembered number that no record has is not fatal, unlike a missing file: the window stays
  // open.
  ASSERT_TRUE(form->IsWindow());
  EXPECT_EQ(form->FishCombo.GetTag(), -1);
  EXPECT_EQ(form->BoneCombo.GetTag(), -1);
  EXPECT_EQ(form->LayerCombo.GetTag(), -1);
  EXPECT_EQ(form->Workflow().FamilyNo(), 0) << "no taxon found, so no family";
  EXPECT_EQ(form->FamilyText.GetText(), "");
}

TEST_F(LoadingTest, PreselectionSearchesForTheNameWithoutLeadingBlanks) {
  // The remembered taxon's name starts with blanks: the search for "Cod" finds the item that
  // begins with it, never the indented one.
  region.WriteList("FISH.DAT", {FishLine("Cod", 1, 10), FishLine("  Cod", 2, 20)});
  // Number 2 is the indented "  Cod". Its name is stripped to "Cod" before the search, which then
  // stops at the item of taxon 1.
  region.RememberInProfile(1, 5, 2, 2, 3, "4");
  form = StartForm();
  EXPECT_EQ(form->FishCombo.GetTag(), 1);
  EXPECT_EQ(form->Workflow().FamilyNo(), 20) << "the remembered record still gives the family";

  // With only the indented item left, the stripped name begins no item. LoadLists still succeeds
  // and leaves the list without a selection, although record 2 is in the file.
  region.WriteList("FISH.DAT", {FishLine("  Cod", 2, 20)});
  ASSERT_TRUE(form->LoadLists());
  EXPECT_EQ(form->FishCombo.GetTag(), -1);
}

TEST_F(LoadingTest, ALaterRecordWithTheRememberedNumberSelectsAgain) {
  region.WriteList("FISH.DAT", {FishLine("Cod", 2, 10), FishLine("Snapper", 1, 20),
                                FishLine("Tarakihi", 2, 20)});
  region.RememberInProfile(1, 5, 2, 2, 3, "4");
  form = StartForm();
  // Checked by index because Cod and Tarakihi both carry the number 2, so the tag could not tell
  // them apart. Each matching record selects its own item, and the last one, at index 2, wins.
  EXPECT_EQ(form->FishCombo.GetSelIndex(), 2);
  EXPECT_EQ(form->Workflow().FamilyNo(), 10)
      << "the details look up the first record with the number";
  // Loading the lists alone leaves family 20, from Tarakihi. The 10 seen after the start came from
  // the details, which stop at Cod.
  ASSERT_TRUE(form->LoadLists());
  EXPECT_EQ(form->Workflow().FamilyNo(), 20)
      << "the list loading takes every record with the number";
}

TEST_F(LoadingTest, TaxonDetailsKeepTheLastNumbersWhenNothingMatches) {
  StartReady();
  // The chosen taxon 2 is no longer in the file.
  region.WriteList("FISH.DAT", {FishLine("Cod", 1, 10)});
  // The details read FISH.DAT again. Finding no taxon 2 is not an error: the family number from
  // the earlier lookup stays, and with it the name.
  ASSERT_TRUE(form->ShowTaxonDetails());
  EXPECT_EQ(form->Workflow().FamilyNo(), 20);
  EXPECT_EQ(form->FamilyText.GetText(), Padded("Sparidae"));

  // No taxon remembered: the details are only cleared.
  form.reset();
  region.RememberInProfile(1, 5, 2, 0, 3, "4");
  StartQuietly();
  // Both texts are filled by hand so that the clearing can be seen.
  form->FamilyText.SetText("Sparidae");
  form->CatchText.SetText("Net");
  // Reading the missing file would be fatal, so success without any event proves that it was not
  // opened.
  std::remove(region.FilePath("FISH.DAT").c_str());
  ASSERT_TRUE(form->ShowTaxonDetails()) << "taxon 0 reads no file";
  EXPECT_EQ(form->FamilyText.GetText(), "");
  EXPECT_EQ(form->CatchText.GetText(), "");
  EXPECT_TRUE(script.Events().empty());
}

TEST_F(LoadingTest, CountsOfZeroInTheCataloguesLoadNothingWithoutAMessage) {
  // The last argument is the count written into the file, here 0 although one record follows. The
  // loader goes by the count and reads no record. In BAG.DAT and EQUIV.DAT the same count is
  // fatal, as the table of broken files shows.
  region.WriteList("FISH.DAT", {FishLine("Cod", 1, 10)}, 0);
  region.WriteList("ANAT.DAT", {BoneLine(1, "Dentary")}, 0);
  region.RememberInProfile(1, 5, 2, 1, 1, "4");
  form = StartForm();
  ASSERT_TRUE(form->IsWindow());
  EXPECT_TRUE(script.Events().empty());
  EXPECT_EQ(form->FishCombo.GetCount(), 0);
  EXPECT_EQ(form->BoneCombo.GetCount(), 0);
  EXPECT_EQ(form->FamilyText.GetText(), "");
  EXPECT_EQ(form->CatchText.GetText(), "");
}

TEST_F(LoadingTest, SiteNumberZeroFindsASiteLineWithoutDigits) {
  // The second line is built by hand with blanks where the site's number belongs. They read as 0,
  // so the remembered site 0 finds WN14 with its bag number 5.
  region.WriteList("BAG.DAT", {SiteLine(1, "WN12", "Wairau Bar", 17),
                               "site   WN14 " + Padded("Unnumbered") + "5"});
  region.RememberInProfile(0, 5, 2, 2, 3, "4");
  form = StartForm();
  EXPECT_EQ(form->SiteCode.GetText(), "WN14");
  EXPECT_EQ(form->BagText.GetText(), "5");
}

// A file taken away (or emptied) after a good start, then the operation that reads it.
struct BrokenFile {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* what;
  // Runs after the form has started well, and changes files only.
  std::function<void(const RegionFixture&)> breakIt;
  // The operation that meets the broken file. It must return false when it ends in the fatal
  // error.
  std::function<bool(TDlgClient&)> run;
  std::string message;  // after "Closing down because\n"; "<dir>" stands for the data directory
};

class BrokenFileTest : public LoadingTest, public testing::WithParamInterface<BrokenFile> {};

// Takes the name without the region's prefix; FilePath adds it, so "FISH.DAT" removes PACFISH.DAT.
void Remove(const RegionFixture& region, const char* name) {
  std::remove(region.FilePath(name).c_str());
}

bool RunLoadLists(TDlgClient& form) { return form.LoadLists(); }
bool RunShowTaxonDetails(TDlgClient& form) { return form.ShowTaxonDetails(); }
bool RunLoadLayers(TDlgClient& form) { return form.LoadLayers(); }

// The wording depends on the reader as well as the file: a missing EQUIV.DAT is "unable to find
// space file" from LoadLists but "couldn't find the file" from LoadLayers. A row for a new reader
// needs that reader's own text.
const BrokenFile kBrokenFiles[] = {
    {"FishMissing", [](const RegionFixture& r) { Remove(r, "FISH.DAT"); }, RunLoadLists,
     "couldn't find the file\n<dir>PACFISH.DAT"},
    {"AnatMissing", [](const RegionFixture& r) { Remove(r, "ANAT.DAT"); }, RunLoadLists,
     "couldn't find the file\n<dir>PACANAT.DAT"},
    {"BagMissing", [](const RegionFixture& r) { Remove(r, "BAG.DAT"); }, RunLoadLists,
     "unable to find bag file\n<dir>PACBAG.DAT"},
    {"BagCountZero",
     [](const RegionFixture& r) {
       r.WriteList("BAG.DAT", {SiteLine(1, "WN12", "Wairau Bar", 17)}, 0);
     },
     RunLoadLists, "Bag data file bad format or empty"},
    {"EquivMissing", [](const RegionFixture& r) { Remove(r, "EQUIV.DAT"); }, RunLoadLists,
     "unable to find space file\n<dir>PACEQUIV.DAT"},
    {"EquivCountZero",
     [](const RegionFixture& r) {
       r.WriteSpaces({{SpaceLine(5, "WN12A", "Square A"), {}}}, 0);
     },
     RunLoadLists, "Space data file bad format or empty"},
    {"EquivEmpty",
     [](const RegionFixture& r) { RegionFixture::WriteBytes(r.FilePath("EQUIV.DAT"), ""); },
     RunLoadLists, "Space data file bad format or empty"},
    {"FishMissingForDetails", [](const RegionFixture& r) { Remove(r, "FISH.DAT"); },
     RunShowTaxonDetails, "couldn't find the file\n<dir>PACFISH.DAT"},
    {"TaxMissing", [](const RegionFixture& r) { Remove(r, "TAX.DAT"); }, RunShowTaxonDetails,
     "couldn't find the file\n<dir>PACTAX.DAT"},
    {"CatchMissing", [](const RegionFixture& r) { Remove(r, "CATCH.DAT"); }, RunShowTaxonDetails,
     "couldn't find the file\n<dir>PACCATCH.DAT"},
    {"EquivMissingForLayers", [](const RegionFixture& r) { Remove(r, "EQUIV.DAT"); }, RunLoadLayers,
     "couldn't find the file\n<dir>PACEQUIV.DAT"},
};

TEST_P(BrokenFileTest, IsAFatalErrorWithItsOwnMessage) {
  StartReady();
  // The order matters: the start must succeed with whole files, and the answer must be queued
  // before the operation raises its box.
  GetParam().breakIt(region);
  script.AnswerBox(MbResult::Ok);
  EXPECT_FALSE(GetParam().run(*form));
  std::string expected = GetParam().message;
  // The data directory is known only at run time. The 5 is the length of "<dir>"; messages without
  // the marker, such as those for bad formats, stay as they are.
  if (const size_t at = expected.find("<dir>"); at != std::string::npos)
    expected.replace(at, 5, region.DataDirectory());
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, "Closing down because\n" + expected);
  EXPECT_EQ(script.Boxes()[0].Caption, "Exiting horribly");
  // A fatal error does more than return false: it closes the window and marks the workflow as
  // cancelled.
  EXPECT_FALSE(form->IsWindow());
  EXPECT_TRUE(form->Workflow().Cancelled());
}

INSTANTIATE_TEST_SUITE_P(Loading, BrokenFileTest, testing::ValuesIn(kBrokenFiles),
                         [](const testing::TestParamInfo<BrokenFile>& test) {
                           return std::string(test.param.what);
                         });

TEST_F(LoadingTest, AMissingCatalogueAtStartUpEndsItBeforeAnythingElseLoads) {
  Remove(region, "FISH.DAT");
  region.RememberInProfile(1, 5, 2, 2, 3, "4");
  script.AnswerBox(MbResult::Ok);
  form = StartForm();
  EXPECT_EQ(BoxTexts(script),
            std::vector<std::string>{"Closing down because\ncouldn't find the file\n" +
                                     region.FilePath("FISH.DAT")});
  EXPECT_FALSE(form->IsWindow());
  // The site's line is still empty, so loading stopped at the taxon file and did not go on to
  // BAG.DAT.
  EXPECT_STREQ(form->Workflow().CurSite().Line(), "") << "the bag file was read after all";
}

}  // namespace
