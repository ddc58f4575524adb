// "&Save entry" on the capture form: the checks and their order, the confirmation, the line in
// the working database copy, the bag number's advance in the working bag copy, and what a
// failing file operation on the way leaves behind.
#include <gtest/gtest.h>

#include <QComboBox>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "platform/ui/MessageBox.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/CaughtFailures.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/OpenList.h"
#include "tests/support/RegionFixture.h"
#include "tests/tools/ToolRun.h"
#include "tools/ExportTool.h"

namespace {

/// A form ready on the sample region: site 1 (WN12, bag 17), space 5 (WN12A), context 2,
/// taxon 2, bone 3, four bones. The real files' bytes are kept to compare with afterwards.
class SavingTest : public FormTest {
 protected:
  void SetUp() override {
    FileFaults::Reset();
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    Start();
  }
  void TearDown() override { FileFaults::Reset(); }

  void Start() {
    StartQuietly();
    if (HasFatalFailure()) return;
    base = Bytes(region.FilePath("BASE.DAT"));
    bag = Bytes(region.FilePath("BAG.DAT"));
    profile = Bytes(region.ProfilePath());
  }
  void Save() { form->PressButton(TDlgClient::IdSaveEntry); }
  void ExpectRealFilesUntouched() {
    EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")), base);
    EXPECT_EQ(Bytes(region.FilePath("BAG.DAT")), bag);
  }

  std::string base, bag, profile;
};

TEST_F(SavingTest, ConfirmedEntryIsAppendedAndTheBagNumberAdvanced) {
  script.AnswerBox(MbResult::Ok);
  Save();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text, "Save data for bag number:\n   17\nClick OK to save data");
  EXPECT_EQ(script.Boxes()[0].Caption, "Lable bag now");
  EXPECT_EQ(script.Boxes()[0].Style, 0x41);

  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17);
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(18))
      << "only the site's number changes, the line keeps its length";
  EXPECT_EQ(form->BagText.GetText(), "18");
  EXPECT_EQ(form->Workflow().CurSite().BagNumber(), 18);
  EXPECT_TRUE(form->Workflow().EntrySaved());
  EXPECT_TRUE(form->IsWindow());
  ExpectRealFilesUntouched();

  // Each save reads the controls afresh and takes the number the last one left.
  form->BonesEdit.SetText("-3");
  form->SelectLine(TDlgClient::IdFishCombo, 0);
  script.AnswerBox(MbResult::Ok);
  Save();
  EXPECT_EQ(script.Boxes().back().Text, "Save data for bag number:\n   18\nClick OK to save data");
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")),
            kBase + kEntry17 + "WN12A       5     2     3    -3     1    18\r\n");
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(19));
  EXPECT_EQ(form->BagText.GetText(), "19");
}

// The export reads back, field for field, the entry the user saved with the fixture's choices:
// site WN12, space 5 (WN12A), context 2, bone 3, taxon 2, four bones, bag 17.
TEST_F(SavingTest, TheExportReadsBackTheSavedEntryFieldForField) {
  script.AnswerBox(MbResult::Ok);
  Save();
  script.AnswerBox(MbResult::Yes);
  form->PressButton(TDlgClient::IdExit);
  ASSERT_FALSE(form->IsWindow());
  ASSERT_EQ(Bytes(region.FilePath("BASE.DAT")), kBase + kEntry17);

  const ToolRun run = RunTool(RunExport, {"--profile", region.ProfilePath(), region.Code()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The last row: region, line, site_code, site, space_code, space_number, space,
  // context_number, context, element_number, element, taxon_number, taxon, family,
  // catching_method, bag_number, bones.
  std::vector<std::string> fields;
  std::string row = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
  row.resize(row.size() - 2);  // the CR LF
  for (std::size_t at = 0;;) {
    const std::size_t comma = row.find(',', at);
    fields.push_back(row.substr(at, comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  ASSERT_EQ(fields.size(), 17u) << row;
  EXPECT_EQ(fields[2], "WN12");
  EXPECT_EQ(fields[4], "WN12A");
  EXPECT_EQ(fields[5], "5");
  EXPECT_EQ(fields[7], "2");
  EXPECT_EQ(fields[9], "3");
  EXPECT_EQ(fields[11], "2");
  EXPECT_EQ(fields[15], "17");
  EXPECT_EQ(fields[16], "4");
}

// The pointer rested on the first row of each open list, which the list draws as selected, and
// another window took the focus: nothing was chosen, so the entry holds what the form shows.
TEST_F(SavingTest, AListClosedWithoutAChoiceSavesTheItemShown) {
  form->GetWidget()->show();
  for (int id : {TDlgClient::IdLayerCombo, TDlgClient::IdBoneCombo, TDlgClient::IdFishCombo}) {
    auto* box = qobject_cast<QComboBox*>(form->GetItem(id));
    ASSERT_NE(box, nullptr);
    const int shown = box->currentIndex();
    RestPointerOnRow(*box, 0);
    CloseListsAsFocusLeaves();
    EXPECT_EQ(box->currentIndex(), shown) << id;
  }
  script.AnswerBox(MbResult::Ok);
  Save();
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17);
  EXPECT_EQ(form->Workflow().Selected().LayerNo, 2);
  EXPECT_EQ(form->Workflow().Selected().BoneNo, 3) << "the bone remembered for the next run";
  EXPECT_EQ(form->Workflow().Selected().FishNo, 2);
}

TEST_F(SavingTest, CancelInTheConfirmationChangesNothing) {
  const std::string work = Bytes(region.WorkPath("delme.dat"));
  const std::string workBag = Bytes(region.WorkPath("delme.bag"));
  script.AnswerBox(MbResult::Cancel);
  Save();
  EXPECT_EQ(script.Boxes().size(), 1u) << "no message after Cancel";
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), work);
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), workBag);
  ExpectRealFilesUntouched();
  EXPECT_EQ(form->BagText.GetText(), "17");
  EXPECT_FALSE(form->Workflow().EntrySaved());
}

// Case k breaks checks k to 7 at once through the controls: only check k's message is shown,
// and nothing is asked or written. (The first two, no site and bag number 0, cannot be reached
// through the form; the workflow's tests take all seven in order.) A site chosen again empties the
// space (Cancel in the space chooser that follows leaves it so) while the context list still holds
// the old space's contexts: an entry then would carry no space code and another space's number and
// context.
TEST_F(SavingTest, FirstFailingCheckIsTheOneReported) {
  const std::vector<std::function<void(TDlgClient&)>> breaks = {
      [](TDlgClient& f) { f.ApplySite(SiteLine(1, "WN12", "Wairau Bar", 17).c_str()); },
      [](TDlgClient& f) { f.LayerCombo.ClearList(); },
      [](TDlgClient& f) { f.FishCombo.ClearList(); },
      [](TDlgClient& f) { f.BoneCombo.ClearList(); },
      [](TDlgClient& f) { f.BonesEdit.SetText("a few"); },
  };
  const std::vector<std::string> messages = {
      "No space selected\nData not saved",
      "No layer selected\nData not saved",
      "No fish eh?\nData not saved",
      "Please select a nice juicy bone\nData not saved",
      "No bones in a bag is just silly!\nData not saved",
  };
  const std::string work = Bytes(region.WorkPath("delme.dat"));
  for (size_t k = 0; k < breaks.size(); ++k) {
    form.reset();
    form = StartForm();
    ASSERT_TRUE(form->IsWindow());
    for (size_t j = breaks.size(); j-- > k;) breaks[j](*form);
    const size_t seen = script.Boxes().size();
    script.AnswerBox(MbResult::Ok);
    ASSERT_FALSE(form->SaveEntry()) << "check " << k + 3;
    ASSERT_EQ(script.Boxes().size(), seen + 1);
    EXPECT_EQ(script.Boxes().back().Text, "Error: " + messages[k]) << "check " << k + 3;
    EXPECT_EQ(script.Boxes().back().Caption, "Ouch, that hurt");
    EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), work);
    EXPECT_FALSE(form->Workflow().EntrySaved());
  }
}

// The last number is given like any other; after it the site is full, every further save for
// it is refused, and the run ends as usual, its work put in place.
TEST_F(SavingTest, TheLastBagNumberIsSavedAndTheSiteIsThenFull) {
  form.reset();
  region.WriteList(
      "BAG.DAT", {SiteLine(1, "WN12", "Wairau Bar", 999998), SiteLine(2, "WN13", "Kaikoura", 100)});
  Start();

  script.AnswerBox(MbResult::Ok);
  Save();
  EXPECT_EQ(form->BagText.GetText(), "999999");
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(999999));

  script.AnswerBox(MbResult::Ok);
  Save();
  EXPECT_EQ(script.Boxes().back().Text, "Save data for bag number:\n999999\nClick OK to save data");
  EXPECT_EQ(form->BagText.GetText(), "full");
  const std::string saved = kBase + "WN12A       5     2     3     4     2 999998\r\n" +
                            "WN12A       5     2     3     4     2 999999\r\n";
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), saved);
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(999999));

  script.AnswerBox(MbResult::Ok);
  Save();
  EXPECT_EQ(script.Boxes().back().Text, "Error: No bag numbers left for site WN12\nData not saved");
  EXPECT_EQ(script.Boxes().back().Caption, "Ouch, that hurt");
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), saved);
  ASSERT_TRUE(form->IsWindow());

  script.AnswerBox(MbResult::Yes);
  form->PressButton(TDlgClient::IdExit);
  EXPECT_FALSE(form->IsWindow());
  EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")), saved);
  EXPECT_EQ(Bytes(region.FilePath("BAG.DAT")), BagFile(999999));
}

// The bag copy is opened, and the site's new line composed, before the user is asked to label
// a bag: a missing copy stops the program with nothing written.
TEST_F(SavingTest, MissingBagCopyStopsTheProgramNamingTheRealBagFile) {
  std::remove(region.WorkPath("delme.bag").c_str());
  script.AnswerBox(MbResult::Ok);
  Save();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Text,
            "Closing down because\ncouldn't find the file\n" + region.FilePath("BAG.DAT"));
  EXPECT_FALSE(form->IsWindow());
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase);
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.bag"))) << "never created";
  ExpectRealFilesUntouched();
}

// Every file operation of one save is made to fail in turn. The user is always told, the real
// files never change, and a bag number is shown as advanced only when its entry is in the copy.
TEST(SavingFaults, EveryFailingOperationOfASaveIsReportedAndLosesNothing) {
  CallCounts calls{};
  {
    RegionFixture region;
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    UiScript script;
    script.AnswerBox(MbResult::Ok);
    auto form = StartForm();
    calls = CountCalls([&] { form->PressButton(TDlgClient::IdSaveEntry); });
    ASSERT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17) << "the sweep's baseline";
  }
  EXPECT_GE(calls[0], 2) << "the database copy and the bag copy are opened";
  // The operations made before the confirmation: those of a save answered Cancel, less the
  // close of the bag copy that the Cancel makes.
  CallCounts beforeConfirmation{};
  {
    RegionFixture region;
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    UiScript script;
    script.AnswerBox(MbResult::Cancel);
    auto form = StartForm();
    beforeConfirmation = CountCalls([&] { form->PressButton(TDlgClient::IdSaveEntry); });
  }
  beforeConfirmation[4] -= 1;
  EXPECT_GE(beforeConfirmation[0], 1) << "the bag copy is opened before the confirmation";

  const int tried = ForEachCall(calls, [&](const SweptCall& call) {
    const std::string& where = call.where;
    RegionFixture region;
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    const std::string base = Bytes(region.FilePath("BASE.DAT"));
    const std::string bag = Bytes(region.FilePath("BAG.DAT"));
    // A fatal end after the confirmation shows a box no step answers: it is caught here and
    // must be that box, since some calls after the confirmation are ones the save does
    // without (the lock read again, the look-ups of the copies), and nothing can say ahead
    // which.
    CaughtFailures unanswered;
    UiScript script;
    script.AnswerBox(MbResult::Ok);
    auto form = StartForm();
    RunWithFault(kFaultKinds[call.kind].op, call.nth, EIO,
                 [&] { form->PressButton(TDlgClient::IdSaveEntry); });

    // A failure on the bag copy comes before the confirmation; a failure after it, only once
    // the user was asked to label the bag.
    const std::vector<UiScript::Event> boxes = script.Boxes();
    ASSERT_TRUE(boxes.size() == 1u || boxes.size() == 2u) << where;
    // The region's lock, read before and after the confirmation, cannot be read: the save is
    // refused and the form goes on with nothing written.
    if (boxes.back().Text == "Error: The lock of region Pacific coast cannot be read:\n" +
                                 region.WorkPath("BONARIX.LCK") + "\nData not saved") {
      EXPECT_TRUE(form->IsWindow()) << where;
      EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase) << where;
      EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), bag) << where;
      EXPECT_FALSE(form->Workflow().EntrySaved()) << where;
      return;
    }
    for (const std::string& failure : unanswered.Messages()) {
      EXPECT_EQ(failure.rfind("unexpected message box \"Exiting horribly\"", 0), 0u)
          << where << ": " << failure;
    }
    // A failing call the save does without (the lock read again after the confirmation: the
    // region was this program's a moment before and the bag is labelled): it went on as
    // without the fault.
    if (boxes.size() == 1u && boxes[0].Caption == "Lable bag now") {
      EXPECT_TRUE(form->IsWindow()) << where;
      EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17) << where;
      EXPECT_EQ(form->BagText.GetText(), "18") << where;
      return;
    }
    EXPECT_EQ(boxes.back().Caption, "Exiting horribly") << where;
    EXPECT_FALSE(form->IsWindow()) << where;
    EXPECT_EQ(Bytes(region.FilePath("BASE.DAT")), base) << where;
    EXPECT_EQ(Bytes(region.FilePath("BAG.DAT")), bag) << where;
    const std::string work = Bytes(region.WorkPath("delme.dat"));
    const bool entryWritten = work == kBase + kEntry17;
    EXPECT_TRUE(entryWritten || work == kBase) << where << ": " << work;
    if (boxes.size() == 1u) {
      EXPECT_FALSE(entryWritten) << where;
      EXPECT_TRUE(boxes[0].Text == "Closing down because\ncouldn't find the file\n" +
                                       region.FilePath("BAG.DAT") ||
                  boxes[0].Text == "Closing down because\ncouldn't update the file\n" +
                                       region.WorkPath("delme.bag"))
          << where << ": " << boxes[0].Text;
    }
    if (!entryWritten) {
      if (boxes.size() == 2u) {
        EXPECT_EQ(boxes[1].Text, "Closing down because\ncan't update tempory database file\n" +
                                     region.WorkPath("delme.dat"))
            << where;
      }
      EXPECT_EQ(form->BagText.GetText(), "17") << where;
      EXPECT_EQ(form->Workflow().CurSite().BagNumber(), 17) << where;
      EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), bag) << where;
      EXPECT_FALSE(form->Workflow().EntrySaved()) << where;
    }
  });
  EXPECT_GE(tried, 5);
}

TEST(SavingFaults, FailedRewriteOfTheBagCopyNamesTheCopy) {
  RegionFixture region;
  region.WriteSampleRegion();
  region.RememberInProfile(1, 5, 2, 2, 3, "4");
  UiScript script;
  script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Ok);
  auto form = StartForm();
  FileFaults::Reset();
  FileFaults::FailNth(FileOp::Write, 2, ENOSPC);  // the entry line's write, then the bag line's
  form->PressButton(TDlgClient::IdSaveEntry);
  FileFaults::Reset();
  ASSERT_EQ(script.Boxes().size(), 2u);
  EXPECT_EQ(script.Boxes()[1].Text,
            "Closing down because\ncouldn't update the file\n" + region.WorkPath("delme.bag"));
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17);
}

/// A capture form that notes each close query, and whether the workflow was inside an
/// operation then.
class WatchedForm : public TDlgClient {
 public:
  WatchedForm() : TDlgClient(nullptr, CaptureFormTemplateId) {}
  bool CanClose() override {
    queriesInOperation.push_back(Workflow().InOperation());
    return TDlgClient::CanClose();
  }
  std::vector<bool> queriesInOperation;
};

// The close query reads the controls into the workflow and may put the copies in place: run
// from inside the save that met the fatal end, it would work on a half-done save.
TEST(SavingFaults, AFatalEndOfASaveClosesTheFormOnceTheSaveHasReturned) {
  struct Case {
    const char* what;
    int failingWrite;
    std::string (*message)(const RegionFixture&);
  };
  const std::vector<Case> cases = {
      {"the entry's append", 1,
       [](const RegionFixture& r) {
         return "Closing down because\ncan't update tempory database file\n" +
                r.WorkPath("delme.dat");
       }},
      {"the bag line's rewrite", 2,
       [](const RegionFixture& r) {
         return "Closing down because\ncouldn't update the file\n" + r.WorkPath("delme.bag");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegionFixture region;
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    UiScript script;
    script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Ok);
    WatchedForm form;
    form.Create();
    ASSERT_TRUE(form.IsWindow());
    const std::string profile = Bytes(region.ProfilePath());
    FileFaults::Reset();
    FileFaults::FailNth(FileOp::Write, c.failingWrite, ENOSPC);
    form.PressButton(TDlgClient::IdSaveEntry);
    FileFaults::Reset();

    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_EQ(script.Boxes()[1].Text, c.message(region));
    EXPECT_EQ(script.Boxes()[1].Caption, "Exiting horribly");
    EXPECT_FALSE(form.IsWindow()) << "closed once the button's command returned";
    EXPECT_EQ(form.queriesInOperation, std::vector<bool>{false})
        << "one close query, after the save";
    EXPECT_EQ(Bytes(region.ProfilePath()), profile) << "settings written";
    EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.dat")));
    EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("delme.bag")));
    EXPECT_TRUE(RegionFixture::Exists(region.WorkPath("BONARIX.LCK")))
        << "the lock stays for the copies";
  }
}

}  // namespace
