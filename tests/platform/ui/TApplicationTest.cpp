// The frame around a client dialog and a whole application run, driven through the seam.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TDecoratedFrame.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/UiScript.h"
#include "tests/support/CaughtFailures.h"

namespace {

// The caption differs from the frame's on purpose: as a client the dialog has no title bar, and
// the frame's title is the one to be seen.
DialogTemplate Form() {
  DialogTemplate t;
  t.Caption = "Never seen";
  t.w = 120;
  t.h = 80;
  t.Controls = {{5, ControlKind::PushButton, "Exit", 10, 10, 30, 12, CtlStyle::TabStop}};
  return t;
}

// A client whose close query asks, and which can give up during its set-up.
class Client : public TDialog {
 public:
  Client() : TDialog(nullptr, Form()) {
    // Button 5 takes the ordinary way of closing, so it goes through CanClose and its question.
    SetCommandHandler(5, Notify::Clicked, [this] { CloseWindow(0); });
  }
  void SetupWindow() override {
    TDialog::SetupWindow();
    ++SetupRuns;
    // Destroys the window while Create or Run is still setting it up, without asking CanClose.
    if (GiveUpInSetup) Destroy();
  }
  bool CanClose() override {
    ++Queries;
    // Each query uses up one scripted answer. Only Yes lets the window close; No and Cancel both
    // refuse.
    return ShowMessageBox(this, "Close?", "Closing", 0x23) == MbResult::Yes;
  }
  bool GiveUpInSetup = false;
  int SetupRuns = 0;
  int Queries = 0;
};

// An XPM image of 2 by 2 pixels with one colour, red, written as x.
const char* const TinyIcon[] = {"2 2 1 1", "x c #FF0000", "xx", "xx"};

TEST(TDecoratedFrame, IsExactlyTheSizeOfItsClientAndCannotBeResizedOrMaximised) {
  auto* client = new Client;
  TDecoratedFrame frame(nullptr, "Capture fish data", client, TrackMenuSelect::Off);
  frame.SetIcon(TinyIcon);
  ASSERT_TRUE(frame.Create());
  EXPECT_EQ(client->SetupRuns, 1);
  QWidget* window = frame.GetWidget();
  const TRect px = MapDialogRect(TRect{0, 0, 120, 80});
  EXPECT_EQ(window->size(), QSize(px.Width(), px.Height()));
  // Equal minimum and maximum sizes are what stops the user from resizing the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(client->GetWidget()->parentWidget(), window);
  EXPECT_EQ(client->GetWidget()->geometry(), QRect(QPoint(0, 0), window->size()));
  EXPECT_FALSE(client->GetWidget()->isWindow());
  EXPECT_EQ(window->windowTitle(), "Capture fish data");
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowIcon().isNull());
}

TEST(TDecoratedFrame, ClosingAsksTheClientAndStaysOpenWhenItRefuses) {
  UiScript script;
  // One answer for each close below: Cancel keeps both windows, Yes lets both go.
  script.AnswerBox(MbResult::Cancel).AnswerBox(MbResult::Yes);
  auto* client = new Client;
  TDecoratedFrame frame(nullptr, "t", client, TrackMenuSelect::Off);
  ASSERT_TRUE(frame.Create());
  frame.GetWidget()->close();  // the close box
  EXPECT_TRUE(frame.IsWindow());
  EXPECT_TRUE(client->IsWindow());
  frame.GetWidget()->close();
  // Only the windows are gone. The frame and client objects live on, so their state can still be
  // read here.
  EXPECT_FALSE(frame.IsWindow());
  EXPECT_FALSE(client->IsWindow());
  EXPECT_EQ(client->Queries, 2);
}

TEST(TDecoratedFrame, GoesWhenItsClientsWindowGoes) {
  UiScript script;
  script.AnswerBox(MbResult::Yes);
  auto* client = new Client;
  TDecoratedFrame frame(nullptr, "t", client, TrackMenuSelect::Off);
  ASSERT_TRUE(frame.Create());
  // The button closes the client, not the frame; the frame has to notice that its client's window
  // went and follow it.
  client->PressButton(5);
  EXPECT_FALSE(frame.IsWindow());
}

// An application whose main window is a frame around one Client.
class App : public TApplication {
 public:
  App() : TApplication("Capture fish data") {}
  // Called from within Run, so GiveUp must be set before Run, and Form stays null until then.
  void InitMainWindow() override {
    Form = new Client;
    Form->GiveUpInSetup = GiveUp;
    SetMainWindow(new TDecoratedFrame(nullptr, GetName(), Form, TrackMenuSelect::Off));
  }
  Client* Form = nullptr;
  bool GiveUp = false;
};

TEST(TApplication, RunsUntilTheClientClosesItsWindow) {
  UiScript script;
  App app;
  bool shownWhenRunning = false;
  // Run blocks, so the steps are queued first. This one is called once the main window is up, and
  // its button press leads to the question answered below.
  script.WhenRunning([&] {
    shownWhenRunning = app.GetMainWindow()->GetWidget()->isVisible();
    app.Form->PressButton(5);
  });
  script.AnswerBox(MbResult::Yes);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(shownWhenRunning);
  EXPECT_FALSE(app.GetMainWindow()->IsWindow());
  EXPECT_EQ(app.Form->Queries, 1);
}

TEST(TApplication, AClientThatGivesUpDuringSetUpEndsTheRunAtOnce) {
  // With no step queued, any message box would be reported as a failure, so this also proves that
  // giving up skips the close query.
  UiScript script;  // nothing is shown, nothing is asked
  App app;
  app.GiveUp = true;
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.Form->SetupRuns, 1);
  EXPECT_FALSE(app.GetMainWindow()->IsWindow());
}

TEST(TApplication, ARunTheScriptLeavesOpenIsAFailureAndEnds) {
  CaughtFailures failures;
  App app;
  // No script is there to close the window. Run reports that and ends by itself rather than
  // hanging, still with 0.
  EXPECT_EQ(app.Run(), 0);
  ASSERT_EQ(failures.Messages().size(), 1u);
  EXPECT_NE(failures.Messages()[0].find("left open"), std::string::npos);
}

TEST(TApplication, WithoutAMainWindowThereIsNothingToRun) {
  // The plain base class sets no main window, and Run tells this apart from a normal end by
  // returning 1.
  TApplication app("empty");
  EXPECT_EQ(app.Run(), 1);
}

}  // namespace
