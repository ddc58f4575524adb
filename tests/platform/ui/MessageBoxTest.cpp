/*
 * Exercises ShowMessageBox in two modes. With a UiScript alive, no window opens: the call is
 * recorded and takes the next queued answer, and a call that the script cannot answer properly is
 * reported as a test failure. The other tests go through ShowForReal, which lifts the need for a
 * script, lets a real QMessageBox open and works it from a timer while the call blocks. The
 * results are the numbers 1 for OK, 2 for Cancel, 6 for Yes and 7 for No.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UiScript.h"
#include "tests/support/CaughtFailures.h"

namespace {

TEST(MessageBox, AScriptRecordsTheBoxAndGivesItsAnswer) {
  UiScript script;
  script.AnswerBox(MbResult::Ok).AnswerBox(MbResult::No);
  EXPECT_EQ(ShowMessageBox(nullptr, "Error: \n", "Ouch, that hurt", 0x30), MbResult::Ok);
  EXPECT_EQ(ShowMessageBox(nullptr, "Save changes to the data base?", "Save changes?", 0x23),
            MbResult::No);
  const std::vector<UiScript::Event> boxes = script.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, "Error: \n");
  EXPECT_EQ(boxes[0].Caption, "Ouch, that hurt");
  EXPECT_EQ(boxes[0].Style, 0x30);
  EXPECT_EQ(boxes[1].Style, 0x23);
}

TEST(MessageBox, UnexpectedBoxesAndImpossibleAnswersAreFailures) {
  CaughtFailures failures;
  // No script is alive yet, so the call reports a failure and falls back to Cancel instead of
  // opening a window that would block the run.
  EXPECT_EQ(ShowMessageBox(nullptr, "no script", "c", 0x30), MbResult::Cancel);
  {
    UiScript script;
    script.AnswerBox(MbResult::Yes);
    // Style 0x40 has only an OK button. The scripted Yes is reported as impossible but still
    // returned, and it uses up the only step, so the next call finds none.
    EXPECT_EQ(ShowMessageBox(nullptr, "only OK here", "c", 0x40), MbResult::Yes);
    EXPECT_EQ(ShowMessageBox(nullptr, "one too many", "c", 0x40), MbResult::Cancel);
  }
  // Exactly three, one for each call above: the script's own end, at the closing brace, adds no
  // further failure.
  ASSERT_EQ(failures.Messages().size(), 3u);
  EXPECT_NE(failures.Messages()[0].find("no script installed"), std::string::npos);
  EXPECT_NE(failures.Messages()[1].find("not a button"), std::string::npos);
  EXPECT_NE(failures.Messages()[2].find("\"one too many\" (no step left)"), std::string::npos);
}

// Shows a real message box, lets `act` work it once it is up, and returns its answer.
struct Shown {
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  // Sorted and without mnemonic ampersands, because the order of the buttons differs between
  // platforms.
  QStringList Buttons;
  QString Text;
  QString Caption;
  QString SpokenName;  // what a screen reader finds: the box's accessible name and description
  QString SpokenDescription;
  int Result = 0;
};

Shown ShowForReal(const char* text, const char* caption, int style,
                  std::function<void(QMessageBox&)> act) {
  Shown shown;
  // The switch is static and outlasts this call, so it has to be set back below or later tests
  // would open real boxes unnoticed.
  UiScript::SetRequireScript(false);
  // ShowMessageBox blocks, so the box can only be reached from inside its own event loop, where
  // this timer fires. The captures by reference count on the timer running before this function
  // returns.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no message box open";
      return;
    }
    shown.Icon = box->icon();
    for (QAbstractButton* b : box->buttons()) shown.Buttons << b->text().remove('&');
    shown.Buttons.sort();
    shown.Text = box->text();
    shown.Caption = box->windowTitle();
    if (QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(box)) {
      shown.SpokenName = spoken->text(QAccessible::Name);
      shown.SpokenDescription = spoken->text(QAccessible::Description);
    }
    // This must close the box, otherwise the call to ShowMessageBox below does not return.
    act(*box);
  });
  shown.Result = ShowMessageBox(nullptr, text, caption, style);
  UiScript::SetRequireScript(true);
  return shown;
}

struct RealCase {
  int Style;
  QMessageBox::Icon Icon;
  QStringList Buttons;
  QMessageBox::StandardButton Press;
  int Result;
};

TEST(MessageBox, RealBoxesShowTheIconAndButtonsOfTheirStyle) {
  // The last hex digit of the style picks the buttons (0 OK, 1 OK and Cancel, 3 Yes, No and
  // Cancel, 4 Yes and No), the one before it the icon. In 0x134 the 0x100 makes the second button,
  // No, the default.
  const std::vector<RealCase> cases = {
      {0x30, QMessageBox::Warning, {"OK"}, QMessageBox::Ok, 1},
      {0x40, QMessageBox::Information, {"OK"}, QMessageBox::Ok, 1},
      {0x41, QMessageBox::Information, {"Cancel", "OK"}, QMessageBox::Cancel, 2},
      {0x41, QMessageBox::Information, {"Cancel", "OK"}, QMessageBox::Ok, 1},
      {0x23, QMessageBox::Question, {"Cancel", "No", "Yes"}, QMessageBox::Yes, 6},
      {0x23, QMessageBox::Question, {"Cancel", "No", "Yes"}, QMessageBox::No, 7},
      {0x24, QMessageBox::Question, {"No", "Yes"}, QMessageBox::Yes, 6},
      {0x134, QMessageBox::Warning, {"No", "Yes"}, QMessageBox::Yes, 6},
  };
  for (const RealCase& c : cases) {
    const Shown shown = ShowForReal("Lable\nbag \xE9", "Caption &1", c.Style,
                                    [&](QMessageBox& box) { box.button(c.Press)->click(); });
    EXPECT_EQ(shown.Icon, c.Icon) << std::hex << c.Style;
    EXPECT_EQ(shown.Buttons, c.Buttons) << std::hex << c.Style;
    EXPECT_EQ(shown.Result, c.Result) << std::hex << c.Style;
    EXPECT_EQ(shown.Text, QString::fromUtf8("Lable\nbag \u00E9"));
    EXPECT_EQ(shown.Caption, "Caption &1");
    EXPECT_EQ(shown.SpokenName, "Caption &1");
    EXPECT_EQ(shown.SpokenDescription, QString::fromUtf8("Lable\nbag \u00E9"))
        << "a screen reader says the text";
  }
}

TEST(MessageBox, ALineBreakInACaptionIsLeftOutOfTheTitle) {
  const Shown shown = ShowForReal("t", "Unable to open region files\n", 0x40,
                                  [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
  EXPECT_EQ(shown.Caption, "Unable to open region files");
}

// Style 0x134 has neither Cancel nor OK; there Escape gives 7, which is No.
TEST(MessageBox, EscapeGivesCancelWhereThereIsOneElseOk) {
  for (const auto& [style, result] :
       std::vector<std::pair<int, int>>{{0x30, 1}, {0x41, 2}, {0x23, 2}, {0x134, 7}}) {
    const Shown shown = ShowForReal(
        "t", "c", style, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(shown.Result, result) << std::hex << style;
  }
}

// A question whose Yes is dangerous names No as its default, so that Enter cannot take it.
TEST(MessageBox, EnterGivesTheDefaultButtonOfTheStyle) {
  for (const auto& [style, result] : std::vector<std::pair<int, int>>{{0x24, 6}, {0x134, 7}}) {
    const Shown shown = ShowForReal(
        "t", "c", style, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
    EXPECT_EQ(shown.Result, result) << std::hex << style;
  }
}

TEST(MessageBox, TextsAreShownAsWrittenNotAsMarkup) {
  const Shown shown = ShowForReal("<b>bold</b> & co", "c", 0x40, [](QMessageBox& box) {
    // Checked in here because the box exists only while the callback runs.
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    box.button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(shown.Text, "<b>bold</b> & co");
}

}  // namespace
