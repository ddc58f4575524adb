// The application and its main window: how the frame sits around the form, and the ways the
// program ends.
#include <gtest/gtest.h>

#include <QWidget>

#include "app/TBonarixApp.h"
#include "capture/TDlgClient.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDecoratedFrame.h"
#include "platform/ui/UiScript.h"
#include "tests/support/RegionFixture.h"

namespace {

// Null both when there is no main window and when its client window is not a TDlgClient, so one
// check by the caller covers both.
TDlgClient* FormOf(TBonarixApp& app) {
  TDecoratedFrame* frame = app.GetMainWindow();
  return frame == nullptr ? nullptr : dynamic_cast<TDlgClient*>(frame->GetClientWindow());
}

// The members are built before SetUp runs, so the application object exists before the sample
// region does. That works because the region's files are opened during Run, which also lets a test
// damage them first.
class AppTest : public testing::Test {
 protected:
  void SetUp() override {
    region.WriteSampleRegion();
    region.RememberInProfile(1, 5, 2, 2, 3, "4");
  }

  // Members are destroyed in reverse order, so the application goes first, while the script and
  // the region's files are still there.
  RegionFixture region;
  UiScript script;
  TBonarixApp app;
};

TEST_F(AppTest, FrameIsFixedToTheFormAndExitEndsTheProgram) {
  // An ASSERT inside the lambda leaves only the lambda. This flag stays false then, or when the
  // callback never ran, and fails the test after Run.
  bool looked = false;
  script.WhenRunning([&] {
    TDlgClient* form = FormOf(app);
    ASSERT_NE(form, nullptr);
    QWidget* frame = app.GetMainWindow()->GetWidget();
    QWidget* client = form->GetWidget();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Capture fish data");
    EXPECT_EQ(frame->minimumSize(), client->size());
    EXPECT_EQ(frame->maximumSize(), client->size()) << "the frame can be resized";
    EXPECT_EQ(client->pos(), QPoint(0, 0));
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frame->windowIcon().isNull());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMaximized() || frame->isMinimized());
    looked = true;
    form->PressButton(TDlgClient::IdExit);
  });
  EXPECT_EQ(app.GetName(), "Capture fish data");
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(looked);
  // Run may leave no frame object or one whose window is destroyed; either counts as closed.
  EXPECT_TRUE(app.GetMainWindow() == nullptr || !app.GetMainWindow()->IsWindow());
}

TEST_F(AppTest, ClosingTheFrameAsksTheFormFirst) {
  bool stayedOpen = false;
  // Answers are used in order: Ok for the label box of the save, Cancel for the first close, No
  // for the second.
  script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::Cancel).AnswerBox(MbResult::No);
  script.WhenRunning([&] {
    // The saved entry is what makes closing ask; without a change the frame closes with no
    // question.
    FormOf(app)->PressButton(TDlgClient::IdSaveEntry);
    app.GetMainWindow()->CloseWindow(0);
    stayedOpen = app.GetMainWindow()->IsWindow() && FormOf(app)->IsWindow();
    app.GetMainWindow()->CloseWindow(0);
  });
  app.Run();
  EXPECT_TRUE(stayedOpen) << "Cancel in the question closed the program";
  ASSERT_EQ(script.Boxes().size(), 3u);
  EXPECT_EQ(script.Boxes()[0].Caption, "Lable bag now");
  for (size_t i = 1; i < 3; ++i)
    EXPECT_EQ(script.Boxes()[i].Text, "Save changes to the data base?");
  EXPECT_FALSE(RegionFixture::Exists(region.WorkPath("delme.dat"))) << "No keeps no copies";
  EXPECT_TRUE(app.GetMainWindow() == nullptr || !app.GetMainWindow()->IsWindow());
}

TEST_F(AppTest, AFatalErrorDuringSetUpEndsTheProgramWithNoWindowLeft) {
  // Removed after SetUp has written the region and before Run opens it, so the error arises during
  // set-up.
  std::remove(region.FilePath("ANAT.DAT").c_str());
  script.AnswerBox(MbResult::Ok);
  app.Run();
  ASSERT_EQ(script.Boxes().size(), 1u);
  EXPECT_EQ(script.Boxes()[0].Caption, "Exiting horribly");
  EXPECT_TRUE(app.GetMainWindow() == nullptr || !app.GetMainWindow()->IsWindow());
}

}  // namespace
