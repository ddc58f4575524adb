// The stock controls on real widgets: texts as bytes, limits, selection and search.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "platform/ui/TComboBox.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TStatic.h"

namespace {

using namespace CtlStyle;

// The fixture's wrappers and the GetItem calls use these ids, so both must change together. Styles
// steer the tests: box 10 scrolls sideways and box 11 does not. Button 15 has no wrapper, as it
// only serves to hold the focus.
DialogTemplate Controls() {
  DialogTemplate t;
  t.w = 200;
  t.h = 100;
  t.Controls = {
      {10, ControlKind::Edit, "", 5, 5, 150, 12, Border | TabStop | AutoHScroll},
      {11, ControlKind::Edit, "", 5, 20, 30, 12, Border | TabStop},  // narrow, no scrolling
      {12, ControlKind::Static, "", 5, 35, 100, 8, 0},
      {13, ControlKind::DropDownList, "", 5, 45, 100, 60, OwnerDrawFixed | HasStrings | TabStop},
      {14, ControlKind::ListBox, "", 110, 45, 80, 50, Border | TabStop},
      {15, ControlKind::PushButton, "x", 160, 5, 20, 12, TabStop},
  };
  return t;
}

// Dialog must be declared before the wrappers: members are constructed in order of declaration,
// and each wrapper takes its address. For the edits and the static text the last number is a limit
// that counts the terminator, so 255 leaves 254 bytes and 10 leaves 9.
class ControlsFixture : public ::testing::Test {
 protected:
  // Runs after the wrappers are constructed, so they exist before the dialog is created. A failed
  // ASSERT here keeps the test body from running on a dialog that was not made.
  void SetUp() override { ASSERT_TRUE(Dialog.Create()); }
  void Fill(std::initializer_list<const char*> items) {
    for (const char* item : items) Combo.AddString(item);
  }
  TDialog Dialog{nullptr, Controls()};
  TEdit Edit{&Dialog, 10, 255};
  TEdit Narrow{&Dialog, 11, 255};
  TStatic Static{&Dialog, 12, 10};
  TComboBox Combo{&Dialog, 13, 200};
  TListBox List{&Dialog, 14};
};

TEST_F(ControlsFixture, EditHoldsAtMostOneLessThanItsLimit) {
  const std::string long300(300, '7');
  Edit.SetText(long300);
  EXPECT_EQ(Edit.GetText(), std::string(254, '7'));
  Edit.SetText("Caf\xE9");
  EXPECT_EQ(Edit.GetText(), "Caf\xE9");
  // Typing meets the same limit: four characters are there already, so 250 of the 300 keys are
  // taken.
  QTest::keyClicks(Dialog.GetItem(10), QString(300, 'x'));
  EXPECT_EQ(Edit.GetText().size(), 254u);
}

TEST_F(ControlsFixture, SelectAllThenInsertReplacesTheTextWithNoUndoAndNoFocusChange) {
  auto* edit = static_cast<QLineEdit*>(Dialog.GetItem(10));
  // The focus is parked on the button so that a call that moves it to the edit box shows up in the
  // check below.
  Dialog.GetItem(15)->setFocus();
  QTest::keyClicks(edit, "25");
  ASSERT_EQ(Edit.GetText(), "25");
  // An end far past the text selects all of it, so 3 replaces 25 instead of joining it.
  Edit.SetSelection(0, 32767);
  Edit.Insert("3");
  EXPECT_EQ(Edit.GetText(), "3");
  // Typing 25 had made undo steps; after Insert none of them may be left.
  EXPECT_FALSE(edit->isUndoAvailable());
  EXPECT_EQ(Dialog.GetWidget()->focusWidget(), Dialog.GetItem(15));
  Edit.SetSelection(0, 32767);
  Edit.Insert("10");
  EXPECT_EQ(Edit.GetText(), "10");
}

TEST_F(ControlsFixture, InsertReplacesOnlyTheSelectionAndKeepsTheLimit) {
  Edit.SetText("abcdef");
  // The end is exclusive: 2 to 4 covers c and d, so ab and ef stay around the new text.
  Edit.SetSelection(2, 4);
  Edit.Insert("XY Z");
  EXPECT_EQ(Edit.GetText(), "abXY Zef");
  Edit.SetText(std::string(250, 'a'));
  Edit.SetSelection(250, 250);
  // An empty selection is a plain insertion point. Only 254 - 250 = 4 bytes are free, so 1234 goes
  // in and the rest is dropped.
  Edit.Insert("123456789");
  EXPECT_EQ(Edit.GetText(), std::string(250, 'a') + "1234");
}

TEST_F(ControlsFixture, TypingStopsAtTheWidthOfABoxThatDoesNotScroll) {
  QTest::keyClicks(Dialog.GetItem(11), QString(40, '8'));
  const std::string typed = Narrow.GetText();
  // How many digits fit depends on the font, so the test only asks that some of the 40 were taken,
  // but not all.
  EXPECT_GT(typed.size(), 0u);
  EXPECT_LT(typed.size(), 40u);
  EXPECT_EQ(typed, std::string(typed.size(), '8'));
  Narrow.SetText(std::string(100, '9'));  // the program's own text is not held to the width
  EXPECT_EQ(Narrow.GetText().size(), 100u);
}

TEST_F(ControlsFixture, StaticTextIsReplacedWholeAndReadBackWithinItsLimit) {
  Static.SetText("first");
  Static.SetText("R&D <b>x</b>");
  EXPECT_EQ(Static.GetText(), "R&D <b>x<");  // 9 bytes: the limit counts the terminator
  // The limit applies to reading back: the label itself still holds all 12 characters.
  EXPECT_EQ(static_cast<QLabel*>(Dialog.GetItem(12))->text(), "R&D <b>x</b>");
}

TEST_F(ControlsFixture, ComboKeepsItemsInTheOrderAddedWithNothingSelected) {
  Fill({"Snapper", "Cod", "ANCHOVY"});
  EXPECT_EQ(Combo.GetCount(), 3);
  EXPECT_EQ(Combo.GetString(0), "Snapper");
  EXPECT_EQ(Combo.GetString(2), "ANCHOVY");
  EXPECT_EQ(Combo.GetString(3), "");
  EXPECT_EQ(Combo.GetString(-1), "");
  EXPECT_EQ(Combo.GetSelIndex(), -1);
  EXPECT_EQ(Combo.SetSelIndex(1), 1);
  EXPECT_EQ(Combo.GetSelIndex(), 1);
  // An index past the last item drops the selection instead of leaving item 1 selected.
  EXPECT_EQ(Combo.SetSelIndex(7), -1);
  EXPECT_EQ(Combo.GetSelIndex(), -1);
  Combo.ClearList();
  EXPECT_EQ(Combo.GetCount(), 0);
  EXPECT_EQ(Combo.AddString("again"), 0);
  // A QComboBox makes the first item added to an empty box current by itself, so this is checked
  // again after ClearList.
  EXPECT_EQ(Combo.GetSelIndex(), -1);
}

struct Search {
  int StartAfter;
  const char* Prefix;
  int Found;
};

TEST_F(ControlsFixture, FindStringSearchesAfterAnIndexWithoutRegardToCaseAndWraps) {
  // "\xC9cureuil" would read as one escape: the c after the É is written as \x63.
  Fill({"Cod", "Snapper", "Tuna", "cockle", "\xC9\x63ureuil", "Codling"});
  // From StartAfter 0 the items are tried in the order 1, 2, 3, 4, 5, 0, so COD finds Codling at 5
  // although Cod stands at 0. The item must begin with the prefix and not the other way round, so
  // Tunafish does not find Tuna.
  const std::vector<Search> cases = {
      {0, "co", 3},   // starts after item 0
      {3, "co", 5},   // and goes on from there
      {5, "co", 0},   // wrapping to the first
      {-1, "co", 0},  // -1: everything from the first
      {0, "COD", 5},
      {5, "cod", 0},
      {0, "tuna", 2},
      {1, "snapper", 1},  // wraps all the way round to the start item itself
      {0,
       "\xE9"
       "c",
       4},  // case folding beyond ASCII
      {0, "zebra", -1},
      {0, "Tunafish", -1},
      {0, "", 1},      // every text begins with the empty text
      {99, "cod", 0},  // an index past the end searches from the first
  };
  for (const Search& s : cases) {
    EXPECT_EQ(Combo.FindString(s.StartAfter, s.Prefix), s.Found)
        << "after " << s.StartAfter << " '" << s.Prefix << "'";
  }
}

TEST_F(ControlsFixture, EmptyComboFindsNothing) {
  EXPECT_EQ(Combo.FindString(0, "a"), -1);
  // The empty prefix matches any item, but an empty list has none to offer.
  EXPECT_EQ(Combo.FindString(-1, ""), -1);
  EXPECT_FALSE(Combo.GetDroppedState());
}

TEST_F(ControlsFixture, ListBoxSelectsByIndexOnlyWithinItsLines) {
  for (const char* line : {"one", "two", "three"}) List.AddString(line);
  EXPECT_EQ(List.GetCount(), 3);
  EXPECT_EQ(List.GetString(1), "two");
  EXPECT_EQ(List.GetString(3), "");
  EXPECT_EQ(List.GetSelIndex(), -1);
  List.SetSelIndex(2);
  EXPECT_EQ(List.GetSelIndex(), 2);
  List.SetSelIndex(5);
  EXPECT_EQ(List.GetSelIndex(), -1);
}

TEST_F(ControlsFixture, ListBoxFocusAloneSelectsNothingButAClickDoes) {
  for (const char* line : {"one", "two"}) List.AddString(line);
  auto* list = static_cast<QListWidget*>(Dialog.GetItem(14));
  list->setCurrentIndex(list->model()->index(0, 0));  // where the keyboard focus mark goes
  // Setting the current index also selects its line. Clearing the selection leaves only the focus
  // mark, so GetSelIndex has to go by the selection to return -1.
  list->selectionModel()->clearSelection();
  EXPECT_EQ(List.GetSelIndex(), -1);
  const QRect second = list->visualItemRect(list->item(1));
  // Mouse events of an item view go to its viewport, and visualItemRect is given in the viewport's
  // coordinates.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(List.GetSelIndex(), 1);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(List.GetSelIndex(), 0);
}

// The list gets the focus as a dialog opens on it: the focus mark goes to its first line, with
// nothing selected.
void GiveFocus(QListWidget& list) {
  // sendEvent delivers at once and takes no ownership, so the event can live on the stack. The
  // window need not be active for this.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(&list, &focusIn);
}

struct FirstKeyCase {
  std::vector<const char*> Lines;
  Qt::Key Key;
  int Selected;
};

TEST_F(ControlsFixture, ListBoxFirstMovingKeySelectsALineAndLaterKeysMoveOn) {
  const std::vector<const char*> three = {"one", "two", "three"};
  const std::vector<const char*> one = {"only"};
  const std::vector<FirstKeyCase> cases = {
      {three, Qt::Key_Down, 0},   {three, Qt::Key_Up, 0},       {three, Qt::Key_Home, 0},
      {three, Qt::Key_PageUp, 0}, {three, Qt::Key_PageDown, 0}, {three, Qt::Key_End, 2},
      {one, Qt::Key_Down, 0},     {one, Qt::Key_Up, 0},         {one, Qt::Key_End, 0},
      {one, Qt::Key_PageDown, 0},
  };
  auto* list = static_cast<QListWidget*>(Dialog.GetItem(14));
  for (const FirstKeyCase& c : cases) {
    // Emptying the list drops the line selected by the previous row, so each key is again the
    // first one.
    list->clear();
    for (const char* line : c.Lines) List.AddString(line);
    GiveFocus(*list);
    ASSERT_EQ(List.GetSelIndex(), -1);
    QTest::keyClick(list, c.Key);
    EXPECT_EQ(List.GetSelIndex(), c.Selected)
        << c.Lines.size() << " lines, " << QKeySequence(c.Key).toString().toStdString();
  }
  // Once a line is selected the keys move as ever.
  QTest::keyClick(list, Qt::Key_Down);
  // The last row left a single selected line, so Down has nowhere to go.
  EXPECT_EQ(List.GetSelIndex(), 0) << "the one line stays selected";
  list->clear();
  for (const char* line : three) List.AddString(line);
  GiveFocus(*list);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(List.GetSelIndex(), 1);
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(List.GetSelIndex(), 0);
}

}  // namespace
