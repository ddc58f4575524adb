/*
 * Checks dialogs built from templates, using real Qt widgets. Most tests build the Sample
 * template, create the dialog, then send keys or focus changes to its controls and read the result
 * from the widgets or from the command log of SampleDialog. Create gives a non-modal window, while
 * Execute runs modally and hands the dialog to the next UiScript step. Control objects have to be
 * constructed before Create or Execute, which attaches them to the widgets by id; the Recording
 * and Logging classes then show which notifications and draw requests reach them.
 */
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDecoratedFrame.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TStatic.h"
#include "platform/ui/UiScript.h"
#include "tests/support/CaughtFailures.h"

namespace {

using namespace CtlStyle;

// A little of everything, in a deliberate tab order.
DialogTemplate Sample(bool withDefaultButton = true) {
  DialogTemplate t;
  t.Id = 900;
  t.Caption = "Sample";
  t.w = 200;
  t.h = 120;
  t.Style = DlgStyle::Caption | DlgStyle::Popup;
  // The order of this list is the tab order, and positions and sizes are in dialog units. The two
  // labels share the id -1, so they cannot be told apart by id. Button 20 stands at the top right
  // but comes last, which makes an order taken from the positions fail the tests.
  t.Controls = {
      {-1, ControlKind::Static, "&Name:", 5, 5, 30, 8, Group},
      {10, ControlKind::Edit, "", 40, 4, 60, 12, Border | Group | TabStop},
      {50, ControlKind::Static, "status", 5, 20, 60, 8, 0},
      {60, ControlKind::OwnerDrawButton, "", 70, 20, 60, 10, Disabled},
      {61, ControlKind::OwnerDrawButton, "", 70, 32, 60, 22, Disabled | Border},
      {-1, ControlKind::Static, "&Pick:", 5, 60, 30, 8, Group},
      {30, ControlKind::ListBox, "", 40, 60, 60, 40, Border | VScroll | TabStop | NotifyOwner},
      {40, ControlKind::DropDownList, "", 110, 60, 80, 60,
       OwnerDrawFixed | HasStrings | VScroll | TabStop},
      {2, ControlKind::PushButton, "Cancel", 110, 104, 40, 12, Group},
      {1, ControlKind::PushButton, "&Ok", 155, 104, 40, 12, TabStop},
      {20, ControlKind::PushButton, "Def", 150, 4, 40, 12,
       TabStop | (withDefaultButton ? Default : 0u)},
  };
  return t;
}

// Records the commands it receives and what its controls looked like at set-up.
class SampleDialog : public TDialog {
 public:
  explicit SampleDialog(const DialogTemplate& t = Sample(), TWindow* parent = nullptr)
      : TDialog(parent, t) {
    // These handlers only log. They take the place of the built-in closing by commands 1 and 2, so
    // a SampleDialog stays open after Ok or Cancel.
    for (int id : {1, 2, 20})
      SetCommandHandler(id, Notify::Clicked, [this, id] { Log.push_back(id); });
  }
  void SetupWindow() override {
    TDialog::SetupWindow();
    // Taken here and not after Create, to prove that the controls are already usable when a
    // derived SetupWindow runs.
    AttachedAtSetup = {Edit.IsWindow(), Missing.IsWindow(), WrongKind.IsWindow()};
    if (CloseInSetup) CloseWindow(CloseInSetup);
  }
  bool CanClose() override { return MayClose; }

  TEdit Edit{this, 10, 20};
  // Id 99 is not in the template, and id 1 below is a push button, so neither of these two objects
  // gets a window.
  TEdit Missing{this, 99, 20};
  TEdit WrongKind{this, 1, 20};
  std::vector<bool> AttachedAtSetup;
  std::vector<int> Log;
  // Zero means that the set-up does not close the dialog; another value is passed to CloseWindow
  // as the result.
  int CloseInSetup = 0;
  bool MayClose = true;
};

QWidget* Item(TDialog& d, int id) { return d.GetItem(id); }

TEST(TDialog, AttachesControlObjectsByIdBeforeSetupWindow) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.AttachedAtSetup, (std::vector<bool>{true, false, false}));
  // A control without a window answers emptily and ignores what it is told.
  dialog.Missing.SetText("lost");
  EXPECT_EQ(dialog.Missing.GetText(), "");
  dialog.WrongKind.SetText("not a button's text");
  // The rejected TEdit left the button with id 1 alone: its text is still that of the template.
  EXPECT_EQ(static_cast<QPushButton*>(Item(dialog, 1))->text(), "&Ok");
}

TEST(TDialog, PlacesControlsInDialogUnitsOfTheDialogFont) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  const TRect size = MapDialogRect(TRect{0, 0, 200, 120});
  EXPECT_EQ(dialog.GetWidget()->size(), QSize(size.Width(), size.Height()));
  for (const ControlTemplate& c : dialog.GetTemplate().Controls) {
    if (c.Id == -1) continue;
    // Both corners are mapped and then subtracted, so a size is the distance between rounded
    // edges. With a base height of 13, the edit box from 4 to 16 covers pixels 7 to 26 and is 19
    // high, while mapping its height of 12 alone would give 20.
    const TRect px = MapDialogRect(TRect{c.x, c.y, c.x + c.w, c.y + c.h});
    const QRect geometry = Item(dialog, c.Id)->geometry();
    EXPECT_EQ(geometry.topLeft(), QPoint(px.left, px.top)) << "control " << c.Id;
    EXPECT_EQ(geometry.width(), px.Width()) << "control " << c.Id;
    // A drop-down list's template height is its height when open.
    if (c.Kind != ControlKind::DropDownList) {
      EXPECT_EQ(geometry.height(), px.Height()) << "control " << c.Id;
    }
  }
  // Closed, the box must be lower than the 60 units that the template gives for the open list.
  EXPECT_LT(Item(dialog, 40)->height(), MapDialogRect(TRect{0, 0, 0, 60}).Height());
}

TEST(TDialog, TabOrderIsTemplateOrderOverTheTabStops) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  std::vector<int> order;
  QWidget* start = Item(dialog, 10);
  QWidget* w = start;
  do {
    // The focus chain is a ring that also holds widgets without a tab stop, and these are passed
    // over. Ids 2, 50 and 60 are looked for although they must not turn up, so that a wrong tab
    // stop on them would show.
    for (int id : {10, 30, 40, 2, 1, 20, 50, 60}) {
      if (Item(dialog, id) == w && (w->focusPolicy() & Qt::TabFocus)) order.push_back(id);
    }
    w = w->nextInFocusChain();
  } while (w != start);
  EXPECT_EQ(order, (std::vector<int>{10, 30, 40, 1, 20}));
  EXPECT_EQ(Item(dialog, 2)->focusPolicy(), Qt::ClickFocus);  // no tab stop, still clickable
  EXPECT_EQ(Item(dialog, 60)->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(Item(dialog, 60)->isEnabled());
}

TEST(TDialog, ALabelsMnemonicFocusesTheNextControlThatTakesTheFocus) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  std::vector<QLabel*> labels;
  for (QLabel* label : dialog.GetWidget()->findChildren<QLabel*>()) {
    if (label->text().contains('&')) labels.push_back(label);
  }
  // The label "status" has no ampersand, which leaves "&Name:" and "&Pick:".
  ASSERT_EQ(labels.size(), 2u);
  for (QLabel* label : labels) {
    QWidget* expected = label->text() == "&Name:" ? Item(dialog, 10) : Item(dialog, 30);
    EXPECT_EQ(label->buddy(), expected) << label->text().toStdString();
  }
}

// A push button's mnemonic presses it at once, as the window system does: a key typed right
// after it (Enter for the default button) must find the button's work done.
TEST(TDialog, AButtonsMnemonicPressesItAtOnceAndLeavesTheFocus) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  QWidget* window = dialog.GetWidget();
  window->show();
  window->activateWindow();
  // Activation arrives as an event, and without an active window hasFocus() stays false.
  QApplication::processEvents();
  Item(dialog, 10)->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(Item(dialog, 10)->hasFocus()) << "no focus on this platform";
  QTest::keyClick(Item(dialog, 10), Qt::Key_O, Qt::AltModifier);
  // Sent to the edit box with no event processing in between. If the mnemonic only started a
  // delayed press, the log would not read 1, then 20.
  QTest::keyClick(Item(dialog, 10), Qt::Key_Return);
  EXPECT_EQ(dialog.Log, (std::vector<int>{1, 20}));
  EXPECT_TRUE(Item(dialog, 10)->hasFocus());
}

// The window system selects the whole text of an edit box that a mnemonic leads to, also when
// the focus is in it already, so a number typed after Alt+N replaces the one there.
TEST(TDialog, ALabelsMnemonicSelectsTheWholeTextOfItsEditBox) {
  // Start in the edit box itself, in the list box and on a button.
  for (const int startId : {10, 30, 20}) {
    SampleDialog dialog;
    ASSERT_TRUE(dialog.Create());
    QWidget* window = dialog.GetWidget();
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(Item(dialog, 10));
    edit->setText("25");
    // Puts the cursor at the end with nothing selected, so a missing selection would show as
    // "255".
    edit->end(false);
    // QLineEdit selects its text by itself when the focus comes by Tab or a shortcut. The mouse
    // reason avoids that and leaves the selecting to the mnemonic.
    Item(dialog, startId)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(Item(dialog, startId)->hasFocus()) << "no focus on this platform";
    QTest::keyClick(Item(dialog, startId), Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(edit->hasFocus()) << "from " << startId;
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->text().toStdString(), "5") << "from " << startId;
  }
}

TEST(TDialog, ADataTextWiderThanItsLabelIsShownWholeUpToTheDialogsEdge) {
  SampleDialog dialog;
  TStatic status(&dialog, 50, 255);
  ASSERT_TRUE(dialog.Create());
  QLabel* label = qobject_cast<QLabel*>(Item(dialog, 50));
  ASSERT_NE(label, nullptr);
  const int templateWidth = label->width();
  // The widest the label can get: from its left edge to the right edge of the dialog.
  const int room = dialog.GetWidget()->width() - label->x();

  status.SetText("WWWWWWWWWWWWWW");
  EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance("WWWWWWWWWWWWWW"));
  EXPECT_GT(label->width(), templateWidth);

  // Far wider than the dialog, so the width stops at the edge.
  status.SetText(std::string(200, 'W'));
  EXPECT_EQ(label->width(), room);

  status.SetText("ab" + std::string(60, ' '));  // padded names: the blanks do not count
  // The label also shrinks back from the wide text before it, but not below its template width
  // although "ab" needs less.
  EXPECT_EQ(label->width(), templateWidth);
}

TEST(TDialog, ARunTimeLabelMakesAMnemonicButDataNever) {
  SampleDialog dialog;
  TStatic status(&dialog, 50, 255);
  ASSERT_TRUE(dialog.Create());
  auto* label = qobject_cast<QLabel*>(Item(dialog, 50));
  ASSERT_NE(label, nullptr);

  // Only a text set as StaticText::Label has its ampersand read as a mnemonic. The next control
  // able to take the focus is list box 30, as 60 and 61 are disabled.
  status.SetText("&Go on", StaticText::Label);
  EXPECT_EQ(label->buddy(), Item(dialog, 30));  // the displays after it take no focus

  status.SetText("Salmon & trout");
  // Setting data must also undo the buddy of the earlier label, or Alt+G would still jump to the
  // list box.
  EXPECT_EQ(label->buddy(), nullptr);
  EXPECT_EQ(status.GetText(), "Salmon & trout");
}

TEST(TDialog, OnlyTheTemplatesDefaultButtonLooksTheDefaultWhenShown) {
  for (const bool withDefault : {true, false}) {
    SampleDialog dialog(Sample(withDefault));
    ASSERT_TRUE(dialog.Create());
    // The focus goes to the edit box because a focused push button would look the default itself.
    Item(dialog, 10)->setFocus();
    dialog.GetWidget()->show();
    for (int id : {1, 2, 20}) {
      auto* button = qobject_cast<QPushButton*>(Item(dialog, id));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->isDefault(), withDefault && id == 20)
          << "button " << id << (withDefault ? "" : " (no default named)");
    }
  }
}

// Enter presses the focused push button, else the template's default (else command 1), so the
// default look must follow the same rule while the focus moves, also through other buttons and
// in a dialog that is a frame's client.
TEST(TDialog, TheDefaultLookFollowsTheFocusThroughButtons) {
  // One move of the focus and the ids among 1, 2 and 20 that must then look the default. An empty
  // list means that none does, as when the focus is in the edit box and the template names no
  // default.
  struct Step {
    int FocusId;
    std::vector<int> WithDefault;     // buttons that look the default, template naming 20
    std::vector<int> WithoutDefault;  // the same, template naming none
  };
  // The steps run in this order on one dialog, so each also checks that the look left by the step
  // before is taken back.
  const std::vector<Step> steps = {
      {1, {1}, {1}},  {10, {20}, {}},   {2, {2}, {2}},
      {30, {20}, {}}, {20, {20}, {20}}, {10, {20}, {}},
  };
  for (const bool withDefault : {true, false}) {
    const auto walk = [&](SampleDialog& dialog, const char* where) {
      // The top-level window: the dialog itself when it stands alone, the frame when it is a
      // client. Only a top-level window can be activated.
      QWidget* window = dialog.GetWidget()->window();
      window->show();
      window->activateWindow();
      QApplication::processEvents();
      for (const Step& step : steps) {
        Item(dialog, step.FocusId)->setFocus(Qt::TabFocusReason);
        // ASSERT leaves only this lambda, so after a failure here the test goes on with the next
        // walk.
        ASSERT_TRUE(Item(dialog, step.FocusId)->hasFocus()) << "no focus on this platform";
        std::vector<int> looks;
        for (int id : {1, 2, 20}) {
          if (qobject_cast<QPushButton*>(Item(dialog, id))->isDefault()) looks.push_back(id);
        }
        EXPECT_EQ(looks, withDefault ? step.WithDefault : step.WithoutDefault)
            << "focus on " << step.FocusId << ", " << where
            << (withDefault ? "" : ", no default named");
      }
    };
    {
      SampleDialog dialog(Sample(withDefault));
      ASSERT_TRUE(dialog.Create());
      walk(dialog, "alone");
    }
    auto* client = new SampleDialog(Sample(withDefault));
    TDecoratedFrame frame(nullptr, "t", client, TrackMenuSelect::Off);
    ASSERT_TRUE(frame.Create());
    walk(*client, "in a frame");
  }
}

// The template gives a drop-down list's height and a scroll bar: a long list opens that tall
// and scrolls, rather than as a column of every item down the screen with only scroll arrows.
TEST(TDialog, ALongDropDownListOpensAsTallAsItsTemplateWithAScrollBar) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.GetWidget()->show();
  auto* box = qobject_cast<QComboBox*>(Item(dialog, 40));
  for (int i = 0; i < 30; ++i) box->addItem(QString("Taxon %1").arg(i));
  // The number of rows that the box allows itself; with 30 items or more the list would not need
  // to scroll.
  const int visible = box->maxVisibleItems();
  ASSERT_LT(visible, 30);
  box->showPopup();
  QAbstractItemView* list = box->view();
  const int itemHeight = list->visualRect(box->model()->index(0, 0)).height();
  EXPECT_TRUE(list->verticalScrollBar()->isVisible());
  EXPECT_LE(list->viewport()->height(), visible * itemHeight);
  // Together with the line above, this allows the last row to be cut but not missing. With 5 rows
  // of 14 pixels the view would have to be over 56 and at most 70 high.
  EXPECT_GT(list->viewport()->height(), (visible - 1) * itemHeight);
  box->hidePopup();
}

// A list refilled with nothing chosen opens at its top, and the first Down picks its first
// item, rather than showing the stretch the earlier list was scrolled to.
TEST(TDialog, AListWithNothingChosenOpensAtItsTop) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.GetWidget()->show();
  auto* box = qobject_cast<QComboBox*>(Item(dialog, 40));
  for (int i = 0; i < 30; ++i) box->addItem(QString("Taxon %1").arg(i));
  box->setCurrentIndex(25);
  // Opening the list with item 25 chosen scrolls it down, which is the leftover position that must
  // not come back after the refill.
  box->showPopup();
  box->hidePopup();
  box->clear();
  for (int i = 0; i < 30; ++i) box->addItem(QString("Bone %1").arg(i));
  // QComboBox chooses item 0 by itself when the first item goes into an empty box, so the choice
  // has to be cleared after filling.
  box->setCurrentIndex(-1);
  box->showPopup();
  QAbstractItemView* list = box->view();
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  // With no current item, Down has to land on row 0 and not on row 1; Return then takes it and
  // closes the list.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(box->currentIndex(), 0);
}

struct KeyCase {
  const char* Name;
  bool WithDefault;
  int FocusId;
  Qt::Key Key;
  // The whole log expected after the one key, so a key that gives two commands fails as well.
  std::vector<int> Commands;
};

TEST(TDialog, DialogKeysGiveTheirCommands) {
  const std::vector<KeyCase> cases = {
      {"Enter in the edit box presses the default button", true, 10, Qt::Key_Return, {20}},
      {"Enter with no default button is command 1", false, 10, Qt::Key_Enter, {1}},
      {"Enter on a push button presses that button", true, 2, Qt::Key_Return, {2}},
      {"Enter in the list box presses the default button", true, 30, Qt::Key_Return, {20}},
      {"Escape is command 2", true, 10, Qt::Key_Escape, {2}},
      {"Escape on the Ok button is command 2", true, 1, Qt::Key_Escape, {2}},
  };
  for (const KeyCase& c : cases) {
    // A new dialog for each case keeps the log to that one key. The key goes straight to the
    // widget, so the dialog need not be shown.
    SampleDialog dialog(Sample(c.WithDefault));
    ASSERT_TRUE(dialog.Create());
    QTest::keyClick(Item(dialog, c.FocusId), c.Key);
    EXPECT_EQ(dialog.Log, c.Commands) << c.Name;
  }
}

TEST(TDialog, ArrowKeysMoveTheFocusWithinTheGroupOfAButton) {
  DialogTemplate t;
  t.w = 100;
  t.h = 40;
  // A group runs from one control with the Group style up to the next: 11, 12 and 13 form one, and
  // 14 is alone in the second.
  t.Controls = {
      {11, ControlKind::PushButton, "A", 0, 0, 20, 12, Group | TabStop},
      {12, ControlKind::PushButton, "B", 20, 0, 20, 12, TabStop},
      {13, ControlKind::PushButton, "C", 40, 0, 20, 12, TabStop},
      {14, ControlKind::PushButton, "D", 60, 0, 20, 12, Group | TabStop},
  };
  struct Move {
    int From;
    Qt::Key Key;
    int To;
  };
  // Right and Down go forward, Left and Up go back, and both wrap within the group: Down from 13
  // gives 11, Left from 11 gives 13. In the group of one the focus stays on 14.
  for (const Move& m : std::vector<Move>{{11, Qt::Key_Right, 12},
                                         {13, Qt::Key_Down, 11},
                                         {11, Qt::Key_Left, 13},
                                         {12, Qt::Key_Up, 11},
                                         {14, Qt::Key_Right, 14}}) {
    TDialog dialog(nullptr, t);
    ASSERT_TRUE(dialog.Create());
    Item(dialog, m.From)->setFocus();
    QTest::keyClick(Item(dialog, m.From), m.Key);
    // The dialog is not shown, so hasFocus() would be false; focusWidget() tells which child would
    // have the focus.
    EXPECT_EQ(dialog.GetWidget()->focusWidget(), Item(dialog, m.To)) << m.From << " -> " << m.To;
  }
}

TEST(TDialog, CloseRequestIsTheCancelCommand) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.GetWidget()->close();
  // The close request arrives as command 2, just like Escape.
  EXPECT_EQ(dialog.Log, (std::vector<int>{2}));
  EXPECT_TRUE(dialog.IsWindow());  // the handler decides, not the window system
}

TEST(TDialog, UnhandledOkAndCancelCloseAModalDialogWithOneAndTwo) {
  for (int button : {1, 2}) {
    UiScript script;
    // The handler runs inside Execute, which blocks until the dialog is closed. A plain TDialog
    // has no handlers of its own, so the built-in closing by commands 1 and 2 applies.
    script.HandleDialog([button](TDialog& d) { d.PressButton(button); });
    TDialog dialog(nullptr, Sample());
    EXPECT_EQ(dialog.Execute(), button);
    EXPECT_FALSE(dialog.IsWindow());
  }
}

TEST(TDialog, OnlyTheFirstEndOfAModalRunCounts) {
  UiScript script;
  script.HandleDialog([](TDialog& d) {
    // Fixes the result of the run. The second call, made before Execute has returned, must not
    // replace it with 7.
    d.CloseWindow(5);
    d.CloseWindow(7);
  });
  TDialog dialog(nullptr, Sample());
  EXPECT_EQ(dialog.Execute(), 5);
}

TEST(TDialog, ADialogClosedDuringItsSetUpReturnsAtOnceWithoutAScriptStep) {
  UiScript script;  // no step: the dialog must never be handed to it
  SampleDialog dialog;
  // SetupWindow closes with 4 while Execute is still building the dialog, so the modal run is over
  // before it begins.
  dialog.CloseInSetup = 4;
  EXPECT_EQ(dialog.Execute(), 4);
  EXPECT_TRUE(script.Events().empty());
}

TEST(TDialog, ADialogLeftOpenOrUnexpectedIsAFailureAndEndsWithCancel) {
  CaughtFailures failures;
  {
    UiScript script;
    // Uses the step but closes nothing, which is the "left open" failure. The second block has no
    // step at all, which gives "unexpected dialog". In both, Execute ends with 2 instead of
    // blocking.
    script.HandleDialog([](TDialog&) {});
    TDialog dialog(nullptr, Sample());
    EXPECT_EQ(dialog.Execute(), 2);
  }
  {
    UiScript script;
    TDialog dialog(nullptr, Sample());
    EXPECT_EQ(dialog.Execute(), 2);
  }
  ASSERT_EQ(failures.Messages().size(), 2u);
  EXPECT_NE(failures.Messages()[0].find("left open"), std::string::npos) << failures.Messages()[0];
  EXPECT_NE(failures.Messages()[1].find("unexpected dialog \"Sample\""), std::string::npos)
      << failures.Messages()[1];
}

TEST(TDialog, ANonModalCloseAsksTheCloseQueryFirst) {
  SampleDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.MayClose = false;
  // With no modal run to end, CloseWindow destroys the window, but only if CanClose agrees.
  dialog.CloseWindow(0);
  EXPECT_TRUE(dialog.IsWindow());
  dialog.MayClose = true;
  dialog.CloseWindow(0);
  EXPECT_FALSE(dialog.IsWindow());
  // The control object is still there but has lost its window along with the dialog.
  EXPECT_FALSE(dialog.Edit.IsWindow());
}

TEST(TDialog, DestroyFromTheWindowsOwnClickHandlerIsSafe) {
  TDialog dialog(nullptr, Sample());
  TEdit edit(&dialog, 10, 20);
  ASSERT_TRUE(dialog.Create());
  // QPointer turns null when the widget is deleted, which shows when the deletion really happens.
  QPointer<QWidget> widget = dialog.GetWidget();
  // Destroy is called while the button's click is still being handled, so the widget must not be
  // deleted before that call has returned.
  dialog.SetCommandHandler(20, Notify::Clicked, [&] { dialog.Destroy(); });
  dialog.PressButton(20);
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_FALSE(edit.IsWindow());
  // The dialog lets go of its controls at once, although the widgets may still await deletion.
  EXPECT_EQ(dialog.GetItem(20), nullptr);
  // No event loop runs in this test, so the deferred deletion has to be carried out by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull());
  dialog.PressButton(20);  // nothing left to press
}

// A combo box that logs when the dialog tells it of the user's choice.
class LoggingCombo : public TComboBox {
 public:
  LoggingCombo(TDialog* parent, std::vector<std::string>& log)
      : TComboBox(parent, 40, 200), Log(log) {}
  // Logs the index passed in next to the one read back, which shows that the selection is already
  // changed when the notification comes.
  void EvSelChange(int index) override {
    Log.push_back("combo " + std::to_string(index) + " sel " + std::to_string(GetSelIndex()));
  }
  std::vector<std::string>& Log;
};

TEST(TDialog, SelectLineChoosesAsTheUserWouldAndNotifies) {
  // Declared before the combo box, which keeps a reference to it and so must be destroyed first.
  std::vector<std::string> log;
  TDialog dialog(nullptr, Sample());
  LoggingCombo combo(&dialog, log);
  TListBox list(&dialog, 30);
  ASSERT_TRUE(dialog.Create());
  for (const char* text : {"a", "b", "c"}) {
    combo.AddString(text);
    list.AddString(text);
  }
  dialog.SetCommandHandler(40, Notify::SelChange, [&] { log.push_back("form sees combo"); });
  dialog.SetCommandHandler(30, Notify::SelChange, [&] {
    log.push_back("form sees list " + std::to_string(list.GetSelIndex()));
  });
  dialog.SelectLine(40, 2);
  dialog.SelectLine(30, 1);
  // The lines are 0 to 2, so 3 is just past the end. It must neither change the selection nor
  // notify.
  dialog.SelectLine(30, 3);   // no such line
  dialog.SelectLine(40, -1);  // no such item
  combo.SetSelIndex(0);       // the program's own choices are not notified
  list.SetSelIndex(0);
  // The control object hears of the choice before the dialog's handler does. The two invalid lines
  // and the two SetSelIndex calls leave no entry.
  EXPECT_EQ(log,
            (std::vector<std::string>{"combo 2 sel 2", "form sees combo", "form sees list 1"}));
}

// A display that records the draw requests it gets.
class RecordingButton : public TButton {
 public:
  RecordingButton(TDialog* parent, int id) : TButton(parent, id) {}
  // Only records and paints nothing; the tests look at the requests and not at the pixels.
  void EvDrawItem(int ctrlId, const DrawItemStruct& info) override {
    Requests.push_back({ctrlId, info.ItemId, info.Rect, info.State.Disabled});
  }
  struct Request {
    int CtlId;
    int ItemId;
    TRect Rect;
    bool Disabled;
  };
  std::vector<Request> Requests;
};

TEST(TDialog, OwnerDrawnButtonsAskTheirControlToDrawTheClientArea) {
  TDialog dialog(nullptr, Sample());
  RecordingButton plain(&dialog, 60);
  RecordingButton bordered(&dialog, 61);
  ASSERT_TRUE(dialog.Create());
  QImage image(dialog.GetWidget()->size(), QImage::Format_RGB32);
  // Rendering into an image makes the widgets paint without the dialog being shown.
  dialog.GetWidget()->render(&image);
  // Stops the test if nothing was drawn, since back() on an empty vector is undefined.
  ASSERT_FALSE(plain.Requests.empty());
  ASSERT_FALSE(bordered.Requests.empty());
  const QSize size60 = Item(dialog, 60)->size();
  const QSize size61 = Item(dialog, 61)->size();
  EXPECT_EQ(plain.Requests.back().Rect, (TRect{0, 0, size60.width(), size60.height()}));
  // Control 61 has a border of one pixel on each side, so its client area is 2 smaller both ways
  // and starts at 0, 0 inside the border. Control 60 has none and gets its full size.
  EXPECT_EQ(bordered.Requests.back().Rect, (TRect{0, 0, size61.width() - 2, size61.height() - 2}));
  EXPECT_EQ(bordered.GetClientRect(), bordered.Requests.back().Rect);
  EXPECT_EQ(plain.Requests.back().CtlId, 60);
  EXPECT_TRUE(plain.Requests.back().Disabled);
}

// A combo box that records the draw requests it gets.
class RecordingCombo : public TComboBox {
 public:
  explicit RecordingCombo(TDialog* parent) : TComboBox(parent, 40, 200) {}
  // Keeps each request in order, so Requests.back() is the one from the latest painting.
  void EvDrawItem(int, const DrawItemStruct& info) override {
    Requests.push_back({info.ItemId, info.State.Selected, info.State.Focus, info.Rect});
  }
  struct Request {
    int ItemId;
    bool Selected;
    bool Focus;
    TRect Rect;
  };
  std::vector<Request> Requests;
};

TEST(TDialog, OwnerDrawnComboDrawsItsFieldAndItsItemsThroughTheControl) {
  TDialog dialog(nullptr, Sample());
  RecordingCombo combo(&dialog);
  ASSERT_TRUE(dialog.Create());
  combo.AddString("first");
  combo.AddString("second");
  QImage image(Item(dialog, 40)->size(), QImage::Format_RGB32);
  Item(dialog, 40)->render(&image);
  ASSERT_FALSE(combo.Requests.empty());
  // The item id -1 stands for the field with no item chosen; the control is asked to draw even
  // then.
  EXPECT_EQ(combo.Requests.back().ItemId, -1);  // nothing chosen yet: the empty field
  EXPECT_FALSE(combo.Requests.back().Selected);
  combo.SetSelIndex(1);
  Item(dialog, 40)->render(&image);
  EXPECT_EQ(combo.Requests.back().ItemId, 1);

  // An item of the open list, as the list view asks its delegate.
  auto* box = static_cast<QComboBox*>(Item(dialog, 40));
  QStyleOptionViewItem option;
  // Given as position and size, while TRect holds the edges: top 14 and height 14 become the
  // bottom 28 expected below.
  option.rect = QRect(0, 14, 100, 14);
  option.state = QStyle::State_Enabled | QStyle::State_Selected;
  QPainter painter(&image);
  // Asks for item 0 while item 1 is the current one, so the id must come from the index passed in
  // and not from the selection.
  box->itemDelegate()->paint(&painter, option, box->model()->index(0, 0));
  EXPECT_EQ(combo.Requests.back().ItemId, 0);
  EXPECT_TRUE(combo.Requests.back().Selected);
  EXPECT_EQ(combo.Requests.back().Rect, (TRect{0, 14, 100, 28}));
  // The delegate and the open list must agree on the height of a row.
  EXPECT_EQ(box->itemDelegate()->sizeHint(option, box->model()->index(0, 0)).height(),
            box->view()->sizeHintForRow(0));
}

// While its list is open the box keeps the keyboard, as on the window system: the field above
// the list shows the current item selected, and again plain once the list is closed.
TEST(TDialog, AnOpenListsFieldShowsTheCurrentItemSelected) {
  TDialog dialog(nullptr, Sample());
  RecordingCombo combo(&dialog);
  ASSERT_TRUE(dialog.Create());
  combo.AddString("first");
  combo.AddString("second");
  combo.SetSelIndex(1);
  dialog.GetWidget()->show();
  auto* box = static_cast<QComboBox*>(Item(dialog, 40));
  QImage image(box->size(), QImage::Format_RGB32);
  // The field is rendered once with the list open and once after it is closed. The current item
  // stays 1, so only the Selected flag may differ.
  box->showPopup();
  box->render(&image);
  ASSERT_FALSE(combo.Requests.empty());
  EXPECT_EQ(combo.Requests.back().ItemId, 1);
  EXPECT_TRUE(combo.Requests.back().Selected);
  box->hidePopup();
  box->render(&image);
  EXPECT_FALSE(combo.Requests.back().Selected);
}

TEST(TDialog, CaptionIsShownDecodedAndKeptAsBytes) {
  TDialog dialog(nullptr, Sample());
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.GetCaption(), "Sample");
  dialog.SetCaption("Caf\xE9");
  // The caption comes back as the byte given, while the window title holds the decoded character.
  EXPECT_EQ(dialog.GetCaption(), "Caf\xE9");
  EXPECT_EQ(dialog.GetWidget()->windowTitle(), QString::fromUtf8("Caf\u00E9"));
}

}  // namespace

namespace {

TEST(TDialog, ADialogWithAWindowAlreadyCannotAlsoRunModally) {
  TDialog dialog(nullptr, Sample());
  ASSERT_TRUE(dialog.Create());
  // The result -1 differs from a dialog's commands 1 and 2, and no script step is needed because
  // no modal run starts.
  EXPECT_EQ(dialog.Execute(), -1);
  EXPECT_TRUE(dialog.IsWindow());
  // The refused Execute must not leave the dialog marked as modal, or this would only record a
  // result and keep the window.
  dialog.CloseWindow(1);  // still the non-modal window: closing it destroys it
  EXPECT_FALSE(dialog.IsWindow());
}

}  // namespace
