/*
 * Runs a small ListDialog subclass through scripted endings and checks what Execute returns and
 * which values reach TakeChoice. A test that needs the open dialog first gives UiScript a step,
 * then calls Execute; the step plays the person's part on the live window and has to end the
 * dialog. Rows, selection and prompt are copied into locals inside the step, and the expectations
 * on them follow once Execute has returned.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "choosers/ChooserOwner.h"
#include "choosers/ListDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"
#include "resources/Resources.h"
#include "tests/choosers/FakeChooserOwner.h"

namespace {

// Display is the text of the row, Value what GetSelection and TakeChoice give for it; the two are
// independent, so a row may show text and still have an empty value.
struct Entry {
  std::string Display;
  std::string Value;
};

// The smallest chooser: lists the entries it is given and records what it is handed.
class TestChooser : public ListDialog {
 public:
  TestChooser(TWindow* owner, std::vector<Entry> entries, bool failToFill = false)
      : ListDialog(owner, PickListTemplateId),
        Entries(std::move(entries)),
        FailToFill(failToFill) {}

  // One element per call of TakeChoice, so an empty vector means nothing was handed over, while
  // {""} means an empty text was.
  std::vector<std::string> Taken;
  std::string PromptShown;
  using ListDialog::GetSelection;

 protected:
  void SetTexts() override {
    SetCaption("Test chooser");
    Prompt.SetText("Which &test line?");
  }
  void FillList() override {
    PromptShown = Prompt.GetText();
    // Closing from inside FillList stands for a list that cannot be filled; no entry is added, and
    // Execute is expected to return the Cancel given here.
    if (FailToFill) {
      CloseWindow(MbResult::Cancel);
      return;
    }
    for (const Entry& e : Entries) AddEntry(e.Display, e.Value);
  }
  void TakeChoice(const char* text) override { Taken.push_back(text); }

 private:
  std::vector<Entry> Entries;
  bool FailToFill;
};

const std::vector<Entry> ABC = {{"A", "a"}, {"B", "b"}, {"C", "c"}};

// How the person at the screen ends the dialog.
struct Ending {
  const char* Name;
  std::vector<Entry> Entries;
  int Line;  // selected before ending, -1 for none
  std::function<void(TDialog&)> End;
  int Result;
  std::vector<std::string> Taken;
};

void PressOk(TDialog& d) { d.PressButton(MbResult::Ok); }
void PressCancel(TDialog& d) { d.PressButton(MbResult::Cancel); }
void PressEscape(TDialog& d) { QTest::keyClick(d.GetItem(PickListId::List), Qt::Key_Escape); }
void PressEnter(TDialog& d) { QTest::keyClick(d.GetItem(PickListId::List), Qt::Key_Return); }
void CloseBox(TDialog& d) { d.GetWidget()->close(); }
// The list has the focus as the dialog opens, its focus mark on the first line; then Down.
void FocusThenDown(TDialog& d) {
  QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  // sendEvent delivers at once, so the list has handled gaining the focus before the Down key
  // arrives.
  QCoreApplication::sendEvent(d.GetItem(PickListId::List), &focusIn);
  QTest::keyClick(d.GetItem(PickListId::List), Qt::Key_Down);
}
void DownEnter(TDialog& d) {
  FocusThenDown(d);
  PressEnter(d);
}
void DownOk(TDialog& d) {
  FocusThenDown(d);
  PressOk(d);
}

TEST(ListDialog, EndsWithOneZeroOrTwoAndHandsOverTheChosenValue) {
  const std::string long300(300, 'v');
  // Ok gives 0 and hands over an empty text whenever the value is empty: no selection, an empty
  // list or a row whose value is empty. The cancelling runs hand over nothing. The long value
  // comes back as 254 characters, one less than 255.
  const std::vector<Ending> runs = {
      {"Ok at once", ABC, -1, PressOk, 0, {""}},
      {"Ok with B", ABC, 1, PressOk, MbResult::Ok, {"b"}},
      {"Enter with C", ABC, 2, PressEnter, MbResult::Ok, {"c"}},
      {"Cancel after choosing", ABC, 1, PressCancel, MbResult::Cancel, {}},
      {"Escape after choosing", ABC, 0, PressEscape, MbResult::Cancel, {}},
      {"closing the window", ABC, 0, CloseBox, MbResult::Cancel, {}},
      {"a line with an empty value", {{"A", "a"}, {"Empty", ""}}, 1, PressOk, 0, {""}},
      {"a value of 300 characters",
       {{"Long", long300}},
       0,
       PressOk,
       MbResult::Ok,
       {std::string(254, 'v')}},
      {"an empty list", {}, -1, PressOk, 0, {""}},
      {"Down, Enter: the first line", ABC, -1, DownEnter, MbResult::Ok, {"a"}},
      {"Down, Ok in a list of one line", {{"Only", "o"}}, -1, DownOk, MbResult::Ok, {"o"}},
  };
  for (const Ending& run : runs) {
    UiScript script;
    script.HandleDialog([&](TDialog& d) {
      if (run.Line >= 0) d.SelectLine(PickListId::List, run.Line);
      run.End(d);
    });
    TestChooser chooser(nullptr, run.Entries);
    EXPECT_EQ(chooser.Execute(), run.Result) << run.Name;
    EXPECT_EQ(chooser.Taken, run.Taken) << run.Name;
  }
}

TEST(ListDialog, ShowsItsOwnCaptionAndPromptAndTheLinesInOrderWithNoneSelected) {
  UiScript script;
  std::vector<std::string> lines;
  // Starts at a value the step never assigns, so a step that does not run fails the check for -1.
  int selected = 0;
  QString prompt;
  script.HandleDialog([&](TDialog& d) {
    auto* list = static_cast<QListWidget*>(d.GetItem(PickListId::List));
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    selected = static_cast<TestChooser&>(d).GetSelection(255).empty() ? -1 : 1;
    prompt = static_cast<QLabel*>(d.GetItem(PickListId::Prompt))->text();
    d.PressButton(MbResult::Cancel);
  });
  TestChooser chooser(nullptr, {{"Zeta", "z"}, {"Alpha", "a"}, {"Mu", "m"}});
  chooser.Execute();
  EXPECT_EQ(lines, (std::vector<std::string>{"Zeta", "Alpha", "Mu"}));  // not sorted
  EXPECT_EQ(selected, -1);
  EXPECT_EQ(prompt, "Which &test line?");
  EXPECT_EQ(chooser.PromptShown, "Which &test line?");  // set before the list is filled
  ASSERT_EQ(script.Events().size(), 1u);
  EXPECT_EQ(script.Events()[0].Caption, "Test chooser");
}

TEST(ListDialog, DoubleClickingALineOnlySelectsIt) {
  UiScript script;
  bool stillOpen = false;
  std::string selection;
  script.HandleDialog([&](TDialog& d) {
    auto* list = static_cast<QListWidget*>(d.GetItem(PickListId::List));
    // visualItemRect is in viewport coordinates, so the click has to go to the viewport rather
    // than to the list itself.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->item(1)).center());
    stillOpen = d.IsWindow();
    selection = static_cast<TestChooser&>(d).GetSelection(255);
    d.PressButton(MbResult::Ok);
  });
  TestChooser chooser(nullptr, ABC);
  EXPECT_EQ(chooser.Execute(), MbResult::Ok);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(selection, "b");
  EXPECT_EQ(chooser.Taken, std::vector<std::string>{"b"});
}

TEST(ListDialog, AListThatCannotBeFilledEndsWithTwoAndIsNeverShown) {
  UiScript script;  // no step: the chooser must not wait for one
  TestChooser chooser(nullptr, ABC, true);
  EXPECT_EQ(chooser.Execute(), MbResult::Cancel);
  EXPECT_TRUE(chooser.Taken.empty());
  EXPECT_TRUE(script.Events().empty());
}

TEST(ListDialog, SelectionIsCutToOneLessThanItsSizeAndStopsAtANul) {
  UiScript script;
  std::vector<std::string> seen;
  script.HandleDialog([&](TDialog& d) {
    auto& chooser = static_cast<TestChooser&>(d);
    d.SelectLine(PickListId::List, 0);
    // A size of 4 leaves room for abc, a size of 1 for nothing, and 0 must give an empty text too
    // instead of wrapping below zero.
    seen = {chooser.GetSelection(4), chooser.GetSelection(1), chooser.GetSelection(0)};
    d.SelectLine(PickListId::List, 1);
    seen.push_back(chooser.GetSelection(255));
    d.PressButton(MbResult::Cancel);
  });
  // The length 5 is needed: without it the string would be built only up to the NUL, and the cut
  // at ab would prove nothing.
  TestChooser chooser(nullptr, {{"A", "abcdef"}, {"N", std::string("ab\0cd", 5)}});
  chooser.Execute();
  EXPECT_EQ(seen, (std::vector<std::string>{"abc", "", "", "ab"}));
}

TEST(ListDialog, GetFormFindsTheOwnersChooserInterfaceOrNone) {
  FakeChooserOwner form;  // a window that is the form's chooser interface
  TDialog other(nullptr, DialogTemplate{});
  // ChooserOwner is the second base of the form, so its address differs from the TWindow pointer
  // passed in; the cast gives the adjusted address expected from GetForm.
  EXPECT_EQ(TestChooser(&form, ABC).GetForm(), static_cast<ChooserOwner*>(&form));
  EXPECT_EQ(TestChooser(&other, ABC).GetForm(), nullptr);
  EXPECT_EQ(TestChooser(nullptr, ABC).GetForm(), nullptr);
}

TEST(ListDialog, AddEntryWithoutAWindowKeepsNothing) {
  UiScript script;
  std::string selection = "unset";
  script.HandleDialog([&](TDialog& d) {
    d.SelectLine(PickListId::List, 0);
    selection = static_cast<TestChooser&>(d).GetSelection(255);
    d.PressButton(MbResult::Cancel);
  });
  TestChooser chooser(nullptr, {{"A", "a"}});
  chooser.AddEntry("before", "the window");  // would put every later value one line off
  chooser.Execute();
  EXPECT_EQ(selection, "a");
}

}  // namespace
