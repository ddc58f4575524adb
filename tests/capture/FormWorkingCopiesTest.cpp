// The working copies on the capture form: making them, the end of a run with Yes, No and
// Cancel, a change of region, putting them in place when a file operation fails, and the
// copies a fatal end leaves behind, which the next start keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/ExecutablePath.h"
#include "platform/files/FileFaults.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/MessageBox.h"
#include "resources/Resources.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/CaughtFailures.h"
#include "tests/support/ChooserAnswer.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/RegionFixture.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kOlder = "a generation before\r\n";

std::string Remembered(const std::string& profile, const char* key) {
  return ProfileStore(profile).ReadText("Fishes", key, "<missing>", 1000);
}

/// The names in a directory that begin with prefix.
std::vector<std::string> NamesStartingWith(const std::string& directory,
                                           const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// The sample region with a form ready on site 1 (WN12, bag 17), space 5, context 2, taxon 2,
/// bone 3, four bones.
class WorkingCopiesTest : public FormTest {
 protected:
  void SetUp() override {
    FileFaults::Reset();
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
  }
  void TearDown() override { FileFaults::Reset(); }

  void SaveConfirmed() {
    script.AnswerBox(MbResult::Ok);
    form->PressButton(TDlgClient::IdSaveEntry);
  }
  std::string Work(const char* name) const { return Bytes(region.WorkPath(name)); }
  std::string Real(const char* name) const { return Bytes(region.FilePath(name)); }
};

TEST_F(WorkingCopiesTest, MissingBagFileStillGivesTheDatabaseCopyAndOneMessage) {
  std::remove(region.FilePath("BAG.DAT").c_str());
  script.AnswerBox(MbResult::Ok);
  form = StartForm();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, "Unable to open files for region\nPacific coast\n");
  EXPECT_EQ(script.Boxes()[0].Caption, "Unable to open region files\n");
  EXPECT_EQ(script.Boxes()[0].Style, 0x40);
  EXPECT_EQ(Work("delme.dat"), kBase);
  EXPECT_EQ(Work("delme.bag"), "") << "created, empty";
  EXPECT_EQ(form->Workflow().WorkBagPath(), region.WorkPath("delme.bag"));
  EXPECT_FALSE(form->Workflow().EntrySaved());
  EXPECT_FALSE(form->Workflow().DiscardChanges());

  form->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(script.Boxes().size(), 1u) << "nothing saved, nothing asked";
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.bag")));
}

// The end of a run with one saved entry, BASE.OLD and BAG.OLD already there, and "9" typed
// into the bones box after the save, so that a settings write shows in the profile.
TEST(EndOfARun, TheAnswerToTheSaveQuestionDecidesWhereTheWorkGoes) {
  struct Case {
    int answer;
    bool formStays;
    std::string baseDat, baseOld, bagDat, bagOld;
    bool copiesStay;
    std::string lastBones;
  };
  const std::vector<Case> cases = {
      {MbResult::Yes, false, kBase + kEntry17, kBase, BagFile(18), BagFile(17), false, "9"},
      {MbResult::No, false, kBase, kOlder, BagFile(17), kOlder, false, "4"},
      // The form stays with everything as it was; the close still writes the settings.
      {MbResult::Cancel, true, kBase, kOlder, BagFile(17), kOlder, true, "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    RegionFixture run;
    run.WriteSampleRegion();
    run.RememberInProfile(1, 5, 2, 2, 3, "4");
    RegionFixture::WriteBytes(run.FilePath("BASE.OLD"), kOlder);
    RegionFixture::WriteBytes(run.FilePath("BAG.OLD"), kOlder);
    UiScript steps;
    steps.AnswerBox(MbResult::Ok).AnswerBox(c.answer);
    auto ready = StartForm();
    ready->PressButton(TDlgClient::IdSaveEntry);
    ready->BonesEdit.SetText("9");
    ready->PressButton(TDlgClient::IdExit);

    ASSERT_EQ(steps.Boxes().size(), 2u);
    EXPECT_EQ(steps.Boxes()[1].Text, "Save changes to the data base?");
    EXPECT_EQ(steps.Boxes()[1].Caption, "Save changes?");
    EXPECT_EQ(steps.Boxes()[1].Style, 0x23);
    EXPECT_EQ(ready->IsWindow(), c.formStays);
    EXPECT_EQ(Bytes(run.FilePath("BASE.DAT")), c.baseDat);
    EXPECT_EQ(Bytes(run.FilePath("BASE.OLD")), c.baseOld);
    EXPECT_EQ(Bytes(run.FilePath("BAG.DAT")), c.bagDat);
    EXPECT_EQ(Bytes(run.FilePath("BAG.OLD")), c.bagOld);
    EXPECT_EQ(RegionFixture::Exists(run.WorkPath("delme.dat")), c.copiesStay);
    EXPECT_EQ(RegionFixture::Exists(run.WorkPath("delme.bag")), c.copiesStay);
    EXPECT_EQ(Remembered(run.ProfilePath(), "LastBones"), c.lastBones);
    if (c.formStays) {
      EXPECT_EQ(Bytes(run.WorkPath("delme.dat")), kBase + kEntry17);
      EXPECT_TRUE(ready->Workflow().EntrySaved());
      EXPECT_FALSE(ready->Workflow().DiscardChanges());
    }
  }
}

// No at a change of region drops that region's entries, but not the question for the entries
// saved after it.
TEST_F(WorkingCopiesTest, NoAtARegionChangeThenSavingAgainAsksAgain) {
  StartQuietly();
  SaveConfirmed();
  script.AnswerBox(MbResult::No)
      .HandleDialog(Choose(0))
      .HandleDialog(Choose(0))
      .AnswerBox(MbResult::Ok)
      .HandleDialog(Choose(0));
  form->PressButton(TDlgClient::IdChangeRegion);
  ASSERT_TRUE(form->IsWindow());
  EXPECT_EQ(Work("delme.dat"), kBase) << "the new copies hold nothing of the dropped entry";
  EXPECT_EQ(Work("delme.dat.1.dropped"), kBase + kEntry17) << "its bag is labelled all the same";
  EXPECT_FALSE(form->Workflow().EntrySaved());
  EXPECT_FALSE(form->Workflow().DiscardChanges());

  SaveConfirmed();
  script.AnswerBox(MbResult::Yes);
  form->PressButton(TDlgClient::IdExit);
  ASSERT_EQ(script.Boxes().size(), 5u);
  EXPECT_EQ(script.Boxes()[1].Text, "Save changes to the data base?");
  EXPECT_EQ(script.Boxes()[2].Text, InUseNotice(17));
  EXPECT_EQ(script.Boxes()[4].Text, "Save changes to the data base?");
  EXPECT_FALSE(form->IsWindow());
  EXPECT_EQ(Real("BASE.DAT"), kBase + Entry(18));
  EXPECT_EQ(Real("BAG.DAT"), BagFile(19));
}

// A fatal end leaves the working copies with the entries the user confirmed. Each new start
// moves them aside under the next free number, makes fresh copies, and offers the entries of
// every recovery copy back; No keeps the copy as it is, and its bags their numbers.
TEST_F(WorkingCopiesTest, EntriesConfirmedBeforeAFatalEndSurviveTheNextStarts) {
  const std::string saved[] = {kBase + kEntry17 + Entry(18), kBase + Entry(19) + Entry(20)};
  for (const size_t offers : {0u, 1u}) {
    SCOPED_TRACE(offers);
    const size_t seen = script.Boxes().size();
    for (size_t i = 0; i < offers; ++i) script.AnswerBox(MbResult::No);
    if (offers > 0) script.AnswerBox(MbResult::Ok);
    script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Ok).AnswerBox(MbResult::Ok);
    form = StartForm();
    ASSERT_EQ(script.Boxes().size(), seen + offers + (offers > 0 ? 1 : 0))
        << "a start asks only about earlier entries";
    for (size_t i = 0; i < offers; ++i)
      EXPECT_EQ(script.Boxes()[seen + i].Caption, "Recover entries?");
    if (offers > 0) {
      EXPECT_EQ(script.Boxes()[seen + offers].Text, InUseNotice(18));
    }
    form->PressButton(TDlgClient::IdSaveEntry);
    FileFaults::FailNth(FileOp::Write, 2, ENOSPC);  // bag 18: written, then its counter fails
    form->PressButton(TDlgClient::IdSaveEntry);
    FileFaults::Reset();
    ASSERT_FALSE(form->IsWindow());
    form.reset();
  }
  const size_t seen = script.Boxes().size();
  script.AnswerBox(MbResult::No).AnswerBox(MbResult::No).AnswerBox(MbResult::Ok);
  form = StartForm();
  ASSERT_TRUE(form->IsWindow());
  ASSERT_EQ(script.Boxes().size(), seen + 3);
  EXPECT_EQ(script.Boxes()[seen + 2].Text, InUseNotice(20));
  for (const char* number : {"1", "2"}) {
    EXPECT_NE(
        script.Boxes()[seen + (number[0] - '1')].Text.find(region.WorkPath("delme.dat.") + number),
        std::string::npos);
  }
  EXPECT_EQ(NamesStartingWith(region.DataDirectory(), "delme."),
            (std::vector<std::string>{"delme.bag", "delme.bag.1", "delme.bag.2", "delme.dat",
                                      "delme.dat.1", "delme.dat.2"}));
  EXPECT_EQ(Work("delme.dat.1"), saved[0]);
  EXPECT_EQ(Work("delme.dat.2"), saved[1]);
  EXPECT_EQ(Work("delme.bag.1"), BagFile(18));
  EXPECT_EQ(Work("delme.bag.2"), BagFile(20));
  EXPECT_EQ(Work("delme.dat"), kBase) << "the new copies are of the real files, as always";
  EXPECT_EQ(Work("delme.bag"), BagFile(21)) << "moved past the bags of both copies";
  EXPECT_EQ(Real("BASE.DAT"), kBase);

  form->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(Work("delme.dat.1"), saved[0]) << "a normal end deletes only its own copies";
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
}

TEST_F(WorkingCopiesTest, LeftoverThatCannotBeMovedAsideIsNeitherOverwrittenNorDeleted) {
  const std::string leftover = kBase + kEntry17;
  RegionFixture::WriteBytes(region.WorkPath("delme.dat"), leftover);
  RegionFixture::WriteBytes(region.WorkPath("delme.bag"), BagFile(18));
  FileFaults::FailNth(FileOp::Rename, 2, EIO);  // after the lock's own rename, delme.dat's move
  script.AnswerBox(MbResult::Ok);
  form = StartForm();
  FileFaults::Reset();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, "Unable to open files for region\nPacific coast\n");
  EXPECT_EQ(Work("delme.dat"), leftover);
  EXPECT_EQ(Work("delme.bag.1"), BagFile(18)) << "the other copy is still made";
  EXPECT_EQ(Work("delme.bag"), BagFile(17));

  form->PressButton(TDlgClient::IdExit);
  EXPECT_FALSE(form->IsWindow());
  EXPECT_EQ(Work("delme.dat"), leftover);
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.bag")));
}

// A copy cut short (here by a full disk on its second write) is the working copy all the same,
// but it never takes an entry, so it can never replace the real file.
TEST_F(WorkingCopiesTest, CopyCutShortNeverTakesEntriesNorReplacesTheRealFile) {
  std::string base;
  while (base.size() < 100000) base += kBase;
  RegionFixture::WriteBytes(region.FilePath("BASE.DAT"), base);
  StartQuietly();
  ASSERT_TRUE(form->CloseWorkingFiles());  // as a change of region does first
  FileFaults::FailNth(FileOp::Write, 2, ENOSPC);
  script.AnswerBox(MbResult::Ok);
  EXPECT_FALSE(form->OpenWorkingFiles());
  FileFaults::Reset();
  const std::string partial = Work("delme.dat");
  ASSERT_LT(partial.size(), base.size());
  ASSERT_TRUE(form->SiteCode.GetText() == "WN12" && form->FishCombo.GetTag() == 2)
      << "everything a save checks is there";

  script.AnswerBox(MbResult::Ok);
  form->PressButton(TDlgClient::IdSaveEntry);
  ASSERT_EQ(script.Boxes().size(), 2u) << "no confirmation: no bag is labelled";
  EXPECT_EQ(script.Boxes()[1].Text, "Unable to open files for region\nPacific coast\n");
  EXPECT_EQ(Work("delme.dat"), partial);
  EXPECT_EQ(form->BagText.GetText(), "17");
  EXPECT_FALSE(form->Workflow().EntrySaved());

  form->PressButton(TDlgClient::IdExit);
  EXPECT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(Real("BASE.DAT"), base);
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat")));
}

// Every file operation of putting the copies in place is made to fail in turn, after one saved
// entry and Yes. The user is told; each real file holds exactly its old or exactly its new
// bytes; and the entry is in BASE.DAT or, after the next start, in a recovery copy.
TEST(PuttingInPlaceFaults, EveryFailingOperationIsReportedAndTheEntrySurvives) {
  // The operations of putting in place: those of CloseWorkingFiles less those of the settings
  // write at its end.
  CallCounts calls{};
  {
    RegionFixture region;
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    UiScript script;
    script.AnswerBox(MbResult::Ok);
    auto form = StartForm();
    form->PressButton(TDlgClient::IdSaveEntry);
    const CallCounts settings = CountCalls([&] { form->WriteSettings(); });
    bool closed = false;
    calls = CountCalls([&] { closed = form->CloseWorkingFiles(); });
    ASSERT_TRUE(closed);
    for (size_t i = 0; i < kFaultKindCount; ++i) calls[i] -= settings[i];
    ASSERT_EQ(Bytes(region.FilePath("BASE.DAT")), kBase + kEntry17) << "the sweep's baseline";
  }
  EXPECT_EQ(calls[5], 4) << "two renames for each real file";

  const int tried = ForEachCall(calls, [&](const SweptCall& call) {
    const std::string& where = call.where;
    RegionFixture region;
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    // Backups present, so that a failed delete of one matters.
    RegionFixture::WriteBytes(region.FilePath("BASE.OLD"), kOlder);
    RegionFixture::WriteBytes(region.FilePath("BAG.OLD"), kOlder);
    // A look-up the end does without (one of the settings' own, which fail silently by
    // design) leaves the work in place as without the fault, and the answer kept for a
    // message unused.
    CaughtFailures unused;
    bool told = false;
    {
      UiScript script;
      script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Yes).AnswerBox(MbResult::Ok);
      auto form = StartForm();
      form->PressButton(TDlgClient::IdSaveEntry);
      RunWithFault(kFaultKinds[call.kind].op, call.nth, EIO,
                   [&] { form->PressButton(TDlgClient::IdExit); });
      ASSERT_GE(script.Boxes().size(), 2u) << where;
      ASSERT_LE(script.Boxes().size(), 3u) << where;
      told = script.Boxes().size() == 3u;
      // The region's lock given back last, after the work is in place: its own message.
      if (told && script.Boxes()[2].Caption != "Unable to unlock region files\n") {
        EXPECT_EQ(script.Boxes()[2].Text,
                  "Closing down because\nHad trouble closing database or bag files")
            << where;
      }
      EXPECT_FALSE(form->IsWindow()) << where;
    }
    const std::string baseDat = Bytes(region.FilePath("BASE.DAT"));
    const std::string bagDat = Bytes(region.FilePath("BAG.DAT"));
    if (!told) {
      EXPECT_EQ(unused.Messages(),
                std::vector<std::string>{"the script ended with 1 step(s) never used"})
          << where;
      EXPECT_EQ(baseDat, kBase + kEntry17) << where;
      EXPECT_EQ(bagDat, BagFile(18)) << where;
      EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat"))) << where;
      EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("BONARIX.LCK"))) << where;
      return;
    }
    EXPECT_TRUE(unused.Messages().empty()) << where;
    EXPECT_TRUE(baseDat == kBase || baseDat == kBase + kEntry17) << where << ": " << baseDat;
    EXPECT_TRUE(bagDat == BagFile(17) || bagDat == BagFile(18)) << where << ": " << bagDat;

    // The entry left in a working copy is offered back; No keeps it in the recovery copy, and
    // its bag its number. An entry put in place while its counter was not: the next start
    // moves the counter past it rather than give its number again.
    UiScript next;
    const bool offered = Bytes(region.WorkPath("delme.dat")) == kBase + kEntry17;
    if (offered) next.AnswerBox(MbResult::No);
    const bool counterBehind = bagDat == BagFile(17) && (offered || baseDat == kBase + kEntry17);
    if (counterBehind) next.AnswerBox(MbResult::Ok);
    auto form = StartForm();
    if (counterBehind) {
      EXPECT_EQ(BoxTexts(next).back(), std::string{"Bag numbers up to 17 are already used for "
                                                   "site WN12.\nThe next bag will be 18."})
          << where;
      EXPECT_EQ(form->BagText.GetText(), "18") << where;
    }
    ASSERT_TRUE(form->IsWindow()) << where;
    const bool recovered = Bytes(region.WorkPath("delme.dat.1")) == kBase + kEntry17;
    EXPECT_TRUE(Bytes(region.FilePath("BASE.DAT")) == kBase + kEntry17 || recovered) << where;
    EXPECT_EQ(RegionFixture::Exists(region.WorkPath("delme.dat.1")), recovered) << where;
  });
  EXPECT_GE(tried, 8);
}

// The frame's own close (its title bar, Alt+F4) asks the close query directly, outside any
// command: a fatal end in putting the copies in place shows its message, closes nothing from
// inside the workflow's call, and lets the close carry on; the copy that failed stays, the
// settings are not written, and the lock stays.
TEST(PuttingInPlaceFaults, AFatalEndInTheFramesCloseLetsTheCloseCarryOn) {
  RegionFixture region;
  region.WriteSampleRegion();
  region.RememberInProfile(1, 5, 2, 2, 3, "4");
  const std::string profile = Bytes(region.ProfilePath());
  UiScript script;
  script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Yes).AnswerBox(MbResult::Ok);
  auto form = StartForm();
  form->PressButton(TDlgClient::IdSaveEntry);
  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Rename, 1, EIO);
  const bool closes = form->CanClose();
  FileFaults::Reset();
  EXPECT_TRUE(closes);
  ASSERT_EQ(script.Boxes().size(), 3u);
  EXPECT_EQ(script.Boxes()[2].Text,
            "Closing down because\nHad trouble closing database or bag files");
  EXPECT_TRUE(form->IsWindow()) << "the frame, not the workflow's call, ends it";
  EXPECT_EQ(Bytes(region.ProfilePath()), profile);
  EXPECT_EQ(Bytes(region.FilePath("BAG.DAT")), BagFile(17));
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(18));
  EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("BONARIX.LCK")));
}

// The sample region as the lab receives it, with the program beside its profile: three bags
// recorded, Exit, Yes.
TEST(SampleRegionCycle, ThreeSavesAndYesPutTheWorkInPlace) {
  TempDir scratch;
  std::filesystem::copy(std::string(BONARIX_TEST_DATA) + "/../sample", scratch.Path(),
                        std::filesystem::copy_options::recursive);
  const std::filesystem::path startedIn = std::filesystem::current_path();
  std::filesystem::current_path(scratch.Path());  // the profile's region directories are relative
  SetExecutablePathForTests(scratch.File("bonarix"));
  const std::string base = Bytes("pacific/PACBASE.DAT");
  const std::string bag = Bytes("pacific/PACBAG.DAT");
  {
    UiScript script;
    script.AnswerBox(MbResult::Ok)
        .AnswerBox(MbResult::Ok)
        .AnswerBox(MbResult::Ok)
        .AnswerBox(MbResult::Yes);
    auto form = StartForm();
    EXPECT_TRUE(form->IsWindow());
    EXPECT_EQ(form->BagText.GetText(), "1235");
    form->PressButton(TDlgClient::IdSaveEntry);
    form->PressButton(TDlgClient::IdBones1 + 2);
    form->PressButton(TDlgClient::IdSaveEntry);
    form->PressButton(TDlgClient::IdSaveEntry);
    EXPECT_EQ(form->BagText.GetText(), "1238");
    form->PressButton(TDlgClient::IdExit);
    EXPECT_FALSE(form->IsWindow());
    EXPECT_EQ(script.Boxes().size(), 4u);
  }
  const std::string newBase = Bytes("pacific/PACBASE.DAT");
  const std::string newBag = Bytes("pacific/PACBAG.DAT");
  const std::string oldBase = Bytes("pacific/PACBASE.OLD");
  const std::string oldBag = Bytes("pacific/PACBAG.OLD");
  const bool copiesLeft =
      RegionFixture::Exists("pacific/delme.dat") || RegionFixture::Exists("pacific/delme.bag");
  std::filesystem::current_path(startedIn);
  SetExecutablePathForTests(std::string());

  EXPECT_EQ(newBase, base + "OTPT-02     2     3    10     1   302  1235\r\n" +
                         "OTPT-02     2     3    10     3   302  1236\r\n" +
                         "OTPT-02     2     3    10     3   302  1237\r\n");
  std::string advanced = bag;
  const std::string site = "1      OTPT Otter Point                                 1235\r\n";
  const size_t at = advanced.find(site);
  ASSERT_NE(at, std::string::npos);
  advanced.replace(at + site.size() - 6, 4, "1238");
  EXPECT_EQ(newBag, advanced);
  EXPECT_EQ(oldBase, base);
  EXPECT_EQ(oldBag, bag);
  EXPECT_FALSE(copiesLeft);
}

}  // namespace
