/*
 * Checks a tagged, owner-drawn combo box from three sides: the tags and positions it keeps, what
 * keys and the pointer choose, and the pixels it draws. The box sits in a dialog built from a
 * template, and that dialog must be created before an item can be added. The drawing tests call
 * the box's draw handler straight on a small canvas and compare the result with a picture built
 * from the expected colours and text. The typing tests fill a fixed list, put their own clock in
 * the box and record what the dialog hears.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/TTaggedCombo.h"
#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/LabText.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TPainterDC.h"
#include "tests/support/OpenList.h"
#include "tests/support/Pictures.h"

namespace {

// The template's one control, the box under test.
constexpr int kCombo = 132;

DialogTemplate WithCombo() {
  DialogTemplate t;
  t.w = 240;
  t.h = 160;
  t.Controls = {
      {kCombo, ControlKind::DropDownList, "", 75, 10, 150, 118,
       CtlStyle::OwnerDrawFixed | CtlStyle::HasStrings | CtlStyle::VScroll | CtlStyle::TabStop}};
  return t;
}

// Items are drawn into the rows 14 to 27 of a canvas 42 high.
constexpr TRect kRow{0, 14, 150, 28};
// Expected wherever a test sets no colour of its own; several tests change the background or the
// selection and still expect this text colour.
constexpr TColor kDefaultText{255, 32, 32};
constexpr TColor kDefaultBack{32, 32, 32};

// What an item promises: the row filled, then text in bold Courier New as high as the row, two
// pixels in, over the fill; the canvas is width wide.
QImage Item(TColor fill, TColor text, const std::string& shown, int width = 150) {
  // For kRow this means letters 28 - 14 = 14 high at weight 700, starting at x 2, y 14.
  return Draw({width, 42, kRow, fill, shown, "Courier New", kRow.bottom - kRow.top, 700, text,
               kRow.left + 2, kRow.top});
}

// picture with the row's focus mark: a dotted outline in colour, the inside left as it was.
QImage WithFocusMark(QImage picture, TColor colour) {
  QPainter painter(&picture);
  TPainterDC dc(painter);
  // The null brush keeps Rectangle from filling the row, which would wipe out the text Item has
  // drawn there.
  dc.SelectNullBrush();
  dc.SelectPen(colour, PenStyle::Dotted);
  dc.Rectangle(kRow);
  return picture;
}

// Gives each test a created dialog and the box bound to its control. Dialog stays declared ahead
// of Combo because Combo is constructed with its address, and members are destroyed in reverse, so
// the box goes first. A failed Create in SetUp is fatal, so the test body does not run without a
// window.
class TaggedCombo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dialog.Create()); }
  // Calls the handler with a request made up by the test, so item, action and state need not match
  // what the window shows. The three flags of state are, in order, selected, disabled and focused.
  QImage Drawn(int item, DrawAction action, DrawItemState state, int width = 150) {
    return Painted(width, 42, [&](TDC& dc) {
      Combo.EvDrawItem(kCombo, DrawItemStruct{kCombo, item, action, state, kRow, dc});
    });
  }
  TDialog Dialog{nullptr, WithCombo()};
  TTaggedCombo Combo{&Dialog, kCombo, 200};
};

TEST(TTaggedComboAlone, ANewBoxHasNoTagAndNothingIsAddedBeforeItsWindow) {
  TDialog dialog(nullptr, WithCombo());
  TTaggedCombo combo(&dialog, kCombo, 200);
  EXPECT_EQ(combo.GetTag(), -1);
  // Without a window there is no position to give, so the answer is -1 and tag 5 must not be kept.
  EXPECT_EQ(combo.AddTagged("Lost", 5), -1);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(combo.AddTagged("Cod", 7), 0);  // the refused tag did not take position 0
  combo.SelectText("Cod");
  EXPECT_EQ(combo.GetTag(), 7);
}

TEST_F(TaggedCombo, TheTagOfTheItemFoundIsGiven) {
  EXPECT_EQ(Combo.AddTagged("Cod", 7), 0);
  EXPECT_EQ(Combo.AddTagged("Snapper", 9), 1);
  Combo.SelectText("Snapper");
  EXPECT_EQ(Combo.GetTag(), 9);
  EXPECT_EQ(Combo.GetSelIndex(), 1);
}

TEST_F(TaggedCombo, TagsAcrossTheEdgeOfABlockStayWithTheirItems) {
  // Counting from 1000 gives each name four digits, so none is the start of another and a search
  // by start cannot stop too early: index 100 is item1100 with tag 1100.
  for (int i = 0; i < 150; ++i) Combo.AddTagged("item" + std::to_string(1000 + i), 1000 + i);
  for (int index : {99, 100, 101, 149}) {
    Combo.SelectText("item" + std::to_string(1000 + index));
    EXPECT_EQ(Combo.GetTag(), 1000 + index) << index;
  }
}

TEST_F(TaggedCombo, SearchStartsAtTheSecondItemAndWrapsToTheFirst) {
  Combo.AddTagged("Cod", 10);
  Combo.AddTagged("Hake", 11);
  Combo.AddTagged("Ling", 12);
  Combo.AddTagged("Conger eel", 13);
  // The search passes Hake and Ling and stops at Conger eel, item 3, before it would wrap to Cod.
  // COD fits none of the items 1 to 3, so it wraps to item 0; case does not count.
  Combo.SelectText("co");
  EXPECT_EQ(Combo.GetSelIndex(), 3);
  EXPECT_EQ(Combo.GetTag(), 13);
  Combo.SelectText("COD");
  EXPECT_EQ(Combo.GetSelIndex(), 0);
  EXPECT_EQ(Combo.GetTag(), 10);
}

TEST_F(TaggedCombo, NoMatchLeavesNoTagButTheShownSelection) {
  Combo.AddTagged("Cod", 7);
  Combo.AddTagged("Snapper", 9);
  Combo.SelectText("Snapper");
  // The failed search resets the tag to -1 but leaves Snapper selected, so after a miss GetTag and
  // GetSelIndex no longer speak of the same item.
  Combo.SelectText("Tuna");
  EXPECT_EQ(Combo.GetTag(), -1);
  EXPECT_EQ(Combo.GetSelIndex(), 1);
}

TEST_F(TaggedCombo, ClearListForgetsTagsAndTheNextTagIsFirst) {
  Combo.AddTagged("Cod", 7);
  Combo.SelectText("Cod");
  Combo.ClearList();
  EXPECT_EQ(Combo.GetTag(), -1);
  EXPECT_EQ(Combo.GetCount(), 0);
  // Position 0 and then tag 31 show that the old tag 7 went with its item; a tag left behind would
  // shift each later one away from its name.
  EXPECT_EQ(Combo.AddTagged("Hake", 31), 0);
  Combo.SelectText("Hake");
  EXPECT_EQ(Combo.GetTag(), 31);
}

TEST_F(TaggedCombo, TheBoxShowsEachNameAsTheLabWroteIt) {
  using namespace std::string_literals;
  // Blanks at either end, a tab, the lab's high bytes (one Windows-1252 leaves undefined), a NUL
  // and an empty name; the last is added the way Qt adds an item, without a tag.
  const std::vector<std::string> names = {"  Cod  ", "a\tb", "Sol\xE9 \x81",
                                          "x\0y"s,   "",     "untagged \xE9"};
  // Stops one short of the end, as the last name is added without a tag. Tags are the position
  // plus one, so the name at position 2 has tag 3.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    ASSERT_EQ(Combo.AddTagged(names[i], static_cast<int32_t>(i) + 1), static_cast<int>(i));
  }
  ASSERT_EQ(Combo.AddString(names.back()), static_cast<int>(names.size()) - 1);
  auto* box = static_cast<QComboBox*>(Dialog.GetItem(kCombo));
  ASSERT_EQ(Combo.GetCount(), static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int row = static_cast<int>(i);
    EXPECT_EQ(Combo.GetString(row), names[i]) << row;
    // Checks the other side of the conversion: the combo hands back the lab's bytes, while the Qt
    // box must hold the same name as converted text.
    EXPECT_EQ(box->itemText(row), FromLab(names[i])) << row;
  }
  EXPECT_EQ(box->currentIndex(), -1);  // filling selects nothing
  // In Windows-1252 \xC9 is the capital of \xE9, so ignoring case has to work for accented letters
  // too. The find is position 2, tag 3.
  Combo.SelectText("sol\xC9");
  EXPECT_EQ(Combo.GetTag(), 3);
}

TEST_F(TaggedCombo, ACurrentIndexPastTheTagsGivesZero) {
  // One tag for two items: position 1 exists in the list but lies past the end of the tags. The
  // answer there is 0, unlike the -1 given when nothing is found.
  Combo.AddTagged("Cod", 7);
  Combo.AddString("added without a tag");
  Combo.SelectText("added");
  EXPECT_EQ(Combo.GetTag(), 0);
}

TEST_F(TaggedCombo, TheUsersChoiceIsCurrentWhenTheFormHearsOfIt) {
  Combo.AddTagged("Cod", 7);
  Combo.AddTagged("Snapper", 9);
  Combo.AddTagged("Tuna", 4);
  std::vector<int32_t> seen;
  // The handler reads the tag while the notification is still running, so the box must update its
  // current item before the dialog's handler is called. Told in the other order, the form would
  // save the previous item.
  Dialog.SetCommandHandler(kCombo, Notify::SelChange, [&] { seen.push_back(Combo.GetTag()); });
  Dialog.SelectLine(kCombo, 2);
  Dialog.SelectLine(kCombo, 0);
  EXPECT_EQ(seen, (std::vector<int32_t>{4, 7}));
}

// The ways an open list can end, and the keys of a closed one. The row under the pointer of an
// open list is drawn as selected; only a real choice may make it the item saved.
struct EndCase {
  const char* Name;
  std::function<void(QComboBox&, QAbstractItemView&)> Act;  // the list is open, Tuna highlighted
  // The tag expected after Act: 7, Cod's, where the highlight must be dropped without a choice.
  int32_t Tag;
};

TEST_F(TaggedCombo, OnlyARealChoiceChangesTheCurrentItem) {
  const auto escape = [](QComboBox&, QAbstractItemView& list) {
    QTest::keyClick(&list, Qt::Key_Escape);
  };
  const auto focusLost = [](QComboBox&, QAbstractItemView&) { CloseListsAsFocusLeaves(); };
  const auto enter = [](QComboBox&, QAbstractItemView& list) {
    QTest::keyClick(&list, Qt::Key_Return);
  };
  // Up moves the highlight from Tuna in row 2 to Snapper in row 1, so Enter must give 9 and not
  // the row the pointer rested on.
  const auto upEnter = [](QComboBox&, QAbstractItemView& list) {
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Return);
  };
  // The list is closed first, so Down steps from the current item Cod to Snapper, not from the
  // highlighted Tuna.
  const auto closedDown = [](QComboBox& box, QAbstractItemView&) {
    box.hidePopup();
    QTest::keyClick(&box, Qt::Key_Down);
  };
  const auto closedTyped = [](QComboBox& box, QAbstractItemView&) {
    box.hidePopup();
    QTest::keyClick(&box, Qt::Key_T);
  };
  const std::vector<EndCase> cases = {
      {"Escape", escape, 7},
      {"focus lost to another window", focusLost, 7},
      {"Enter on the highlighted row", enter, 4},
      {"Up to another row, Enter", upEnter, 9},
      {"Down in the closed list", closedDown, 9},
      {"the start of a name typed in the closed list", closedTyped, 4},
  };
  Combo.AddTagged("Cod", 7);
  Combo.AddTagged("Snapper", 9);
  Combo.AddTagged("Tuna", 4);
  QWidget* window = Dialog.GetWidget();
  window->show();
  auto* box = static_cast<QComboBox*>(Dialog.GetItem(kCombo));
  for (const EndCase& c : cases) {
    // Some cases leave another item current, so each one starts again from Cod, tag 7.
    Combo.SelectText("Cod");
    box->setFocus();
    // Has to leave the list open with row 2 highlighted; the two assertions below stop the test if
    // it does not, since the cases would then prove nothing.
    RestPointerOnRow(*box, 2);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(Combo.GetDroppedState()) << c.Name;
    ASSERT_EQ(list->currentIndex().row(), 2) << c.Name;
    c.Act(*box, *list);
    EXPECT_FALSE(Combo.GetDroppedState()) << c.Name;
    EXPECT_EQ(Combo.GetTag(), c.Tag) << c.Name;
    // Looks the tag up by the index the Qt box shows, so the item on screen and the item saved
    // cannot drift apart unnoticed.
    EXPECT_EQ(Combo.GetTag(), std::vector<int32_t>({7, 9, 4})[box->currentIndex()])
        << c.Name << ": the item shown";
  }
  window->hide();
}

// Typing in the lists. Keys are given as the lab's bytes, with these for the keys that type
// nothing; time moves only at a pause.
constexpr char kBackspace = '\b';
constexpr char kEscape = '\x1b';
constexpr char kPause = '\x01';          // a moment longer than the key interval
constexpr char kWholeInterval = '\x02';  // exactly the key interval: still the same text

// Adds to the base fixture a filled list, a clock the test moves by hand, and records of what the
// dialog hears. Time stands still between keys unless Type or a test adds to Now, so a slow
// machine cannot split a typed word in two.
class TypingInCombo : public TaggedCombo {
 protected:
  void SetUp() override {
    TaggedCombo::SetUp();
    for (std::size_t i = 0; i < kNames.size(); ++i) Combo.AddTagged(kNames[i], kTags[i]);
    Combo.SetTypingClock([this] { return Now; });
    Dialog.SetCommandHandler(kCombo, Notify::SelChange,
                             [this] { Heard.push_back(Combo.GetTag()); });
    Dialog.SetCommandHandler(2, Notify::Clicked, [this] { ++Ended; });
    Dialog.GetWidget()->show();
    Box = static_cast<QComboBox*>(Dialog.GetItem(kCombo));
    Box->setFocus();
  }
  void TearDown() override { Dialog.GetWidget()->hide(); }

  void Type(QWidget& target, const std::string& keys) {
    for (const char key : keys) {
      if (key == kPause || key == kWholeInterval) {
        // The two markers sit on either side of the limit: the whole interval still continues the
        // text, and one unit more ends it. Neither sends a key.
        Now += QApplication::keyboardInputInterval() + (key == kPause ? 1 : 0);
        continue;
      }
      const QString text = FromLab(std::string(1, key));
      // Qt's key codes for Latin letters equal their capitals' code points, so c is sent as Key_C
      // while the text stays c. Backspace and Escape have codes of their own and must be named.
      const Qt::Key code = key == kBackspace ? Qt::Key_Backspace
                           : key == kEscape
                               ? Qt::Key_Escape
                               : static_cast<Qt::Key>(text.toUpper().front().unicode());
      QTest::sendKeyEvent(QTest::Click, &target, code, text, Qt::NoModifier);
    }
  }

  // A list as the lab writes one, a word match ahead of a start match.
  const std::vector<std::string> kNames = {"Oncorhynchus kisutch, coho salmon",
                                           "Cod",
                                           "Gadus ogac, Greenland cod",
                                           "Gadus morhua, Atlantic cod",
                                           "\xC9perlan",
                                           "Salmo salar",
                                           "Sebastes sp."};
  // Matched to kNames by position; SetUp reads one tag for each name, so the two lists must stay
  // equally long.
  const std::vector<int32_t> kTags = {302, 10, 44, 41, 77, 301, 601};
  std::int64_t Now = 1000;
  std::vector<int32_t> Heard;  // the tag the form saw at each choice
  int Ended = 0;               // the dialog's Escape and Cancel
  QComboBox* Box = nullptr;
};

struct TypedCase {
  const char* Name;
  int Start;  // the item current before typing
  std::string Keys;
  int Found;  // the item current after
};

// Runs each case on the closed box: the keys must move the current item, tell the form and never
// open the list. For ss from Cod, the first s reaches Salmo salar, item 5, and the second steps on
// to Sebastes sp., item 6. With gadx, Backspace and us m the text becomes gadus m, which skips
// Gadus ogac, item 2, for item 3.
TEST_F(TypingInCombo, TypingInTheClosedListChoosesByTheStartThenByAnyWord) {
  const std::vector<TypedCase> cases = {
      {"a start match wins over a word match", 5, "co", 1},
      {"a word after a comma", 5, "coho", 0},
      {"the second word", 5, "kisutch", 0},
      {"blanks typed belong to the text", 5, "Gadus m", 3},
      {"an accented capital found by plain letters", 5, "eperl", 4},
      {"Backspace shortens the text", 5, std::string("gadx") + kBackspace + "us m", 3},
      {"a pause starts anew", 5, std::string("gad") + kPause + "coho", 0},
      {"the whole key interval does not", 5, std::string("gad") + kWholeInterval + "us m", 3},
      {"Esc while typing starts anew", 5, std::string("gadx") + kEscape + "coho", 0},
      {"the same key again steps on", 1, "ss", 6},
      {"nothing found keeps the item", 1, "tuna", 1},
  };
  for (const TypedCase& c : cases) {
    Combo.SelectIndex(c.Start);
    // Far beyond the key interval, so letters typed in the case before cannot join this one's.
    Now += 10000;
    Heard.clear();
    Type(*Box, c.Keys);
    EXPECT_FALSE(Combo.GetDroppedState()) << c.Name << ": the list opened";
    EXPECT_EQ(Box->currentIndex(), c.Found) << c.Name << ": the item shown";
    EXPECT_EQ(Combo.GetTag(), kTags[c.Found]) << c.Name << ": the item saved";
    // Each letter may choose an item on its way, so only the last tag heard is compared. When
    // nothing is found no notice is required.
    if (c.Found != c.Start) {
      ASSERT_FALSE(Heard.empty()) << c.Name << ": the form was not told";
      EXPECT_EQ(Heard.back(), kTags[c.Found]) << c.Name;
    }
    // Escape pressed while text is pending is used up by the box; had it reached the dialog, this
    // count would have risen.
    EXPECT_EQ(Ended, 0) << c.Name;
  }
}

TEST_F(TypingInCombo, WithNothingTypedEscAndABlankDoWhatTheyAlwaysDid) {
  Combo.SelectIndex(1);
  Type(*Box, std::string("co") + kPause + kEscape);
  EXPECT_EQ(Ended, 1) << "Esc after a pause ends the form";
  Type(*Box, std::string("co") + kBackspace + kBackspace + kEscape);
  EXPECT_EQ(Ended, 2) << "Esc once the text is gone ends the form";
  // The pause makes sure no text is pending, because a blank typed within a text belongs to it and
  // would not open the list.
  Type(*Box, std::string(1, kPause) + " ");
  EXPECT_TRUE(Combo.GetDroppedState()) << "a blank opens the list";
  Box->hidePopup();
  EXPECT_EQ(Combo.GetTag(), 10);
}

// Highlighted and Chosen differ just where End is no real choice: Escape and lost focus drop the
// highlight on row 0 and keep Cod, item 1.
struct OpenCase {
  const char* Name;
  std::string Keys;  // typed in the open list, the current item Cod
  int Highlighted;   // the row highlighted after them; the list still open
  std::function<void(QAbstractItemView&)> End;
  int Chosen;  // the item current once the list is closed
};

// Sends the keys to the list's view rather than to the box. Typing may move only the highlight, so
// the tag has to stay at Cod's 10 until End runs. In the case of Escape after a pause, the marker
// at the end of Keys has already let the text lapse, so that Escape closes the list instead of
// clearing the text.
TEST_F(TypingInCombo, TypingInTheOpenListHighlightsAndOnlyAChoiceChooses) {
  const auto enter = [](QAbstractItemView& list) { QTest::keyClick(&list, Qt::Key_Return); };
  const auto escape = [](QAbstractItemView& list) { QTest::keyClick(&list, Qt::Key_Escape); };
  const auto focusLost = [](QAbstractItemView&) { CloseListsAsFocusLeaves(); };
  const std::vector<OpenCase> cases = {
      {"a word, then Enter", "coho", 0, enter, 0},
      {"blanks typed, then Enter", "Gadus m", 3, enter, 3},
      {"Esc while typing clears the text and leaves the list open",
       std::string("gadx") + kEscape + "eperl", 4, enter, 4},
      {"Esc after a pause closes the list, keeping the item", std::string("coho") + kPause, 0,
       escape, 1},
      {"focus lost keeps the item", "coho", 0, focusLost, 1},
  };
  for (const OpenCase& c : cases) {
    Combo.SelectIndex(1);
    Now += 10000;
    Box->showPopup();
    QAbstractItemView* list = Box->view();
    ASSERT_TRUE(Combo.GetDroppedState()) << c.Name;
    Type(*list, c.Keys);
    EXPECT_TRUE(Combo.GetDroppedState()) << c.Name << ": the list closed";
    EXPECT_EQ(list->currentIndex().row(), c.Highlighted) << c.Name;
    EXPECT_EQ(Combo.GetTag(), 10) << c.Name << ": typing chose";
    c.End(*list);
    EXPECT_FALSE(Combo.GetDroppedState()) << c.Name;
    EXPECT_EQ(Combo.GetTag(), kTags[c.Chosen]) << c.Name;
    EXPECT_EQ(Box->currentIndex(), c.Chosen) << c.Name << ": the item shown";
  }
  EXPECT_EQ(Ended, 0);
}

TEST_F(TaggedCombo, ADrawRequestForASelectedItemMakesItCurrent) {
  Combo.AddTagged("Cod", 7);
  Combo.AddTagged("Snapper", 9);
  // Drawing has a side effect here: a request for a selected item makes it the current one, so the
  // handler cannot be treated as painting alone.
  Drawn(1, DrawAction::DrawEntire, {true, false, false});
  EXPECT_EQ(Combo.GetTag(), 9);
  Drawn(0, DrawAction::DrawEntire, {false, false, true});  // not selected: no change
  EXPECT_EQ(Combo.GetTag(), 9);
  // Even a request that only concerns the focus counts, and item -1 leaves no current tag.
  Drawn(-1, DrawAction::FocusChange, {true, false, false});
  EXPECT_EQ(Combo.GetTag(), -1);
}

TEST_F(TaggedCombo, AClosedListDrawsInItsOwnColours) {
  Combo.AddTagged("Cod   ", 7);
  Combo.SetTextColour(255, 255, 0);
  Combo.SetBackColour(0, 0, 127);
  Combo.SetSelColour(0, 0, 63);
  // The item is focused as well as selected, yet the expected picture has no dotted outline.
  EXPECT_EQ(Drawn(0, DrawAction::DrawEntire, {true, false, true}),
            Item({0, 0, 63}, {255, 255, 0}, "Cod   "));
  EXPECT_EQ(Drawn(0, DrawAction::SelectChange, {false, false, false}),
            Item({0, 0, 127}, {255, 255, 0}, "Cod   "));
}

TEST_F(TaggedCombo, TheDefaultColoursAreRedOnDarkGreyWithNavySelection) {
  Combo.AddTagged("Cod", 7);
  EXPECT_EQ(Drawn(0, DrawAction::DrawEntire, {false, false, false}),
            Item(kDefaultBack, kDefaultText, "Cod"));
  EXPECT_EQ(Drawn(0, DrawAction::DrawEntire, {true, false, false}),
            Item({0, 0, 127}, kDefaultText, "Cod"));
}

TEST_F(TaggedCombo, AnOpenListDrawsInTheSystemColours) {
  Combo.AddTagged("Cod", 7);
  Combo.AddTagged("Snapper", 9);
  // A colour set on purpose to show up if the box's own colours leaked into the open list.
  Combo.SetBackColour(1, 1, 1);
  Dialog.GetWidget()->show();
  auto* box = static_cast<QComboBox*>(Dialog.GetItem(kCombo));
  box->showPopup();
  ASSERT_TRUE(Combo.GetDroppedState());
  // Both pictures are taken while the list is open, since the choice of colours depends on that;
  // comparing them can wait until it is closed.
  const QImage selected = Drawn(1, DrawAction::DrawEntire, {true, false, false});
  const QImage plain = Drawn(0, DrawAction::DrawEntire, {false, false, false});
  box->hidePopup();
  Dialog.GetWidget()->hide();
  EXPECT_FALSE(Combo.GetDroppedState());
  EXPECT_EQ(selected, Item(GetSysColor(SysColor::Highlight), GetSysColor(SysColor::HighlightText),
                           "Snapper"));
  EXPECT_EQ(plain, Item(GetSysColor(SysColor::Window), GetSysColor(SysColor::WindowText), "Cod"));
}

TEST_F(TaggedCombo, TheEmptyFieldWithTheFocusIsABlockWithADottedOutline) {
  Combo.SetBackColour(0, 0, 127);
  const QImage drawn = Drawn(-1, DrawAction::DrawEntire, {false, false, true});
  EXPECT_EQ(drawn,
            WithFocusMark(Item({0, 0, 127}, kDefaultText, ""), GetSysColor(SysColor::Window)));
  // The expected outline is drawn with PenStyle::Dotted too, so equal pictures alone do not prove
  // there are gaps. This reads the first eight pixels of the top edge and accepts the dots
  // starting on either the first or the second pixel.
  const std::string edge = RowOf(drawn, kRow.top, 0, 8, Pixel(GetSysColor(SysColor::Window)));
  EXPECT_TRUE(edge == "#.#.#.#." || edge == ".#.#.#.#") << edge << ": dotted";
}

struct FocusCase {
  const char* Name;
  DrawAction Action;
  DrawItemState State;
  std::optional<TColor> Mark;  // the colour of the focus mark, if one is drawn
};

TEST_F(TaggedCombo, TheFocusMarkIsDottedAndNeverOnASelectedItem) {
  Combo.AddTagged("Cod", 7);
  // Differs from the default navy, so a mark on a disabled item shows that it follows the colour
  // set.
  Combo.SetSelColour(0, 0, 63);
  const TColor window = GetSysColor(SysColor::Window);
  const TColor selection{0, 0, 63};
  const std::vector<FocusCase> cases = {
      {"focus change on an item", DrawAction::FocusChange, {false, false, true}, window},
      {"focus change on a disabled item", DrawAction::FocusChange, {false, true, true}, selection},
      {"focus change on a selected item",
       DrawAction::FocusChange,
       {true, false, true},
       std::nullopt},
      {"whole focused item", DrawAction::DrawEntire, {false, false, true}, window},
      {"whole disabled focused item", DrawAction::DrawEntire, {false, true, true}, selection},
      {"whole selected focused item", DrawAction::DrawEntire, {true, false, true}, std::nullopt},
  };
  for (const FocusCase& c : cases) {
    // A focus change draws the mark alone; a whole item is drawn first.
    QImage expected = Painted(150, 42, [](TDC&) {});
    if (c.Action == DrawAction::DrawEntire) {
      // Only the selected flag changes the fill; a disabled item keeps the default background and
      // differs by its mark alone.
      expected = Item(c.State.Selected ? selection : kDefaultBack, kDefaultText, "Cod");
    }
    if (c.Mark) expected = WithFocusMark(expected, *c.Mark);
    EXPECT_EQ(Drawn(0, c.Action, c.State), expected) << c.Name;
  }
}

TEST_F(TaggedCombo, LongTextsAreDrawnWhole) {
  const std::string name(300, 'N');
  Combo.AddTagged(name, 1);
  // The text runs beyond the row's right edge at 150, so the canvas is widened to hold it: it
  // starts 2 pixels in, which leaves 8 spare. On a narrower canvas both pictures would be cut
  // alike and a shortened text could pass.
  const int width = Measured(name, "Courier New", kRow.bottom - kRow.top, 700).cx + 10;
  EXPECT_EQ(Drawn(0, DrawAction::DrawEntire, {false, false, false}, width),
            Item(kDefaultBack, kDefaultText, name, width));
}

}  // namespace
