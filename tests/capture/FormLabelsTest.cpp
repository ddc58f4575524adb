// The bag label after "&Save entry": printed only for a saved entry when the profile asks for
// it, and a label that does not go out is told of without touching the save.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/FileFaults.h"
#include "platform/ui/MessageBox.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/labels/PdfReadBack.h"
#include "tests/support/RegionFixture.h"

namespace {

/// A form ready on the sample region (site 1 WN12 bag 17, space 5 WN12A, context 2 Midden,
/// taxon 2 Snapper, bone 3 Vertebra, four bones) with the profile's "Labels" section as given.
class LabelsTest : public FormTest {
 protected:
  void WriteRegion(const std::string& labelsLines) {
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
    const std::string profile = Bytes(region.ProfilePath());
    RegionFixture::WriteBytes(region.ProfilePath(), profile + labelsLines);
  }
  void StartWithLabels(const std::string& labelsLines) {
    WriteRegion(labelsLines);
    StartQuietly();
  }
  // Starts again, when the form's script has been used already.
  void RestartWithLabels(const std::string& labelsLines) {
    // The run before ends as a user ends it, dropping its entries, so that its copies are not
    // offered back to the next.
    if (form && form->IsWindow()) {
      if (form->Workflow().EntrySaved()) script.AnswerBox(MbResult::No);
      form->PressButton(TDlgClient::IdExit);
    }
    form.reset();
    // A dropped run's bags keep their numbers; each case here starts on the region afresh.
    for (const auto& entry : std::filesystem::directory_iterator(region.DataDirectory())) {
      if (entry.path().extension() == ".dropped") std::filesystem::remove(entry.path());
    }
    WriteRegion(labelsLines);
    form = StartForm();
    ASSERT_TRUE(form->IsWindow());
  }
  // A confirmed save, and every label it handed over printed or reported.
  void SaveAndWait() {
    script.AnswerBox(MbResult::Ok);
    form->PressButton(TDlgClient::IdSaveEntry);
    form->Labels.WaitUntilDone();
  }
  std::string LabelDir() const { return region.Root() + "/labels"; }
  std::vector<std::string> LabelFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(LabelDir()))
      names.push_back(entry.path().filename().string());
    return names;
  }
};

TEST_F(LabelsTest, EachSavedBagGetsItsLabel) {
  std::filesystem::create_directory(LabelDir());
  StartWithLabels("[Labels]\r\nPrint=1\r\nPrinter=pdf:" + LabelDir() + "\r\n");
  SaveAndWait();
  SaveAndWait();
  ASSERT_EQ(script.Boxes().size(), 2u) << "only the two confirmations";
  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")),
            kBase + kEntry17 + "WN12A       5     2     3     4     2    18\r\n");

  const std::string first = LabelDir() + "/PAC-WN12-17.pdf";
  EXPECT_EQ(PdfQrData(first), "PAC:WN12:17;taxon=2;bone=3");
  EXPECT_EQ(PdfQrData(LabelDir() + "/PAC-WN12-18.pdf"), "PAC:WN12:18;taxon=2;bone=3");
  const std::string text = PdfText(first);
  for (const char* shown :
       {"17", "Pacific coast", "Wairau Bar", "WN12A", "Midden", "Snapper", "Vertebra", "4 bones"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  }
}

TEST_F(LabelsTest, NoLabelUnlessAskedForOrWithoutASave) {
  std::filesystem::create_directory(LabelDir());
  const std::string printer = "Printer=pdf:" + LabelDir() + "\r\n";
  for (const std::string& labels :
       {std::string(), "[Labels]\r\n" + printer, "[Labels]\r\nPrint=0\r\n" + printer}) {
    SCOPED_TRACE(labels);
    RestartWithLabels(labels);
    const size_t seen = script.Boxes().size();
    SaveAndWait();
    EXPECT_EQ(script.Boxes().size(), seen + 1) << "only the confirmation";
    EXPECT_TRUE(LabelFiles().empty());
  }

  RestartWithLabels("[Labels]\r\nPrint=1\r\n" + printer);
  script.AnswerBox(MbResult::Cancel);
  form->PressButton(TDlgClient::IdSaveEntry);
  form->BonesEdit.SetText("");
  script.AnswerBox(MbResult::Ok);
  form->PressButton(TDlgClient::IdSaveEntry);  // refused: no bones
  form->Labels.WaitUntilDone();
  EXPECT_TRUE(LabelFiles().empty()) << "neither a cancelled nor a refused save prints";
}

// The entry line's write failing, or the bag line's: the run ends, and no bag is labelled with
// a number whose entry or advance may be missing.
TEST_F(LabelsTest, NoLabelWhenTheEntryOrTheBagNumberDidNotReachTheCopy) {
  std::filesystem::create_directory(LabelDir());
  const std::string labels = "[Labels]\r\nPrint=1\r\nPrinter=pdf:" + LabelDir() + "\r\n";
  for (int write : {1, 2}) {
    SCOPED_TRACE("write " + std::to_string(write));
    RestartWithLabels(labels);
    const size_t seen = script.Boxes().size();
    script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Ok);
    FileFaults::Reset();
    FileFaults::FailNth(FileOp::Write, write, ENOSPC);
    form->PressButton(TDlgClient::IdSaveEntry);
    FileFaults::Reset();
    form->Labels.WaitUntilDone();
    ASSERT_EQ(script.Boxes().size(), seen + 2);
    EXPECT_EQ(script.Boxes().back().Caption, "Exiting horribly");
    EXPECT_TRUE(LabelFiles().empty());
  }
}

TEST_F(LabelsTest, ALabelThatCannotBeWrittenIsReportedAndTheEntryStaysSaved) {
  const std::string missing = region.Root() + "/no-such-dir";
  StartWithLabels("[Labels]\r\nPrint=1\r\nPrinter=pdf:" + missing + "\r\n");
  script.AnswerBox(MbResult::Ok);  // the report
  SaveAndWait();

  ASSERT_EQ(script.Boxes().size(), 2u);
  const UiScript::Event report = script.Boxes()[1];
  const std::string start = "Label not printed:\ncan't write " + missing + "/PAC-WN12-17.pdf\n";
  EXPECT_EQ(report.Text.rfind(start, 0), 0u) << report.Text;
  const std::string end = "\nThe entry is saved.";
  EXPECT_EQ(report.Text.substr(report.Text.size() - end.size()), end) << report.Text;
  EXPECT_GT(report.Text.size(), start.size() + end.size()) << "says why";
  EXPECT_EQ(report.Caption, "Label");
  EXPECT_EQ(report.Style, MbStyle::IconExclamation);

  EXPECT_EQ(Bytes(region.WorkPath("delme.dat")), kBase + kEntry17);
  EXPECT_EQ(Bytes(region.WorkPath("delme.bag")), BagFile(18));
  EXPECT_EQ(form->BagText.GetText(), "18");
  EXPECT_TRUE(form->Workflow().EntrySaved());
  EXPECT_TRUE(form->IsWindow());
}

}  // namespace
