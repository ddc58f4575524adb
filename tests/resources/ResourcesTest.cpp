/*
 * Builds dialogs from the resource templates and checks them as a person meets them: texts,
 * positions, tab order, mnemonics and focus, besides some plain template fields and the icon.
 * BuiltForm and BuiltReview create their dialog anew for each test, and the checks then read text
 * and geometry from the live Qt widgets. InReadingOrder is shared by the layout checks: it turns
 * rectangles into rows, for the form's texts as well as for the review's tab stops.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TDialog.h"
#include "resources/Resources.h"
#include "tests/support/Pictures.h"

namespace {

// Keeps template order and also the -1 of controls without an id of their own, which callers must
// skip before they look up a widget.
std::vector<int> Ids(const DialogTemplate& t) {
  std::vector<int> ids;
  for (const ControlTemplate& c : t.Controls) ids.push_back(c.Id);
  return ids;
}

const ControlTemplate& Control(const DialogTemplate& t, int id) {
  for (const ControlTemplate& c : t.Controls) {
    if (c.Id == id) return c;
  }
  // ADD_FAILURE records the failure but does not leave the function, so a reference still has to
  // be returned; a static object stays valid after the call.
  static const ControlTemplate none;
  ADD_FAILURE() << "no control " << id;
  return none;
}

class BuiltForm : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests may use the widgets
  // without asking again whether the dialog was made.
  void SetUp() override { ASSERT_TRUE(Form.Create()); }
  TDialog Form{nullptr, DialogResource(CaptureFormTemplateId)};
};

// A text the form shows (a label's or a button's, mnemonics as written), or a control (Id),
// and where it stands.
struct ShownText {
  std::string Text;
  QRect Place;
  // Stays -1 for entries made from a text; the review's tab order test fills it in.
  int Id = -1;
};

// texts in reading order: by rows (a text whose top lies within the previous text's height is
// on its row), each row from left to right.
std::vector<ShownText> InReadingOrder(std::vector<ShownText> texts) {
  // Top first and left for equal tops gives the consistent order std::sort needs. "On the same
  // row" would not do as a comparison here, because it is not transitive, so the rows are formed
  // in a pass of their own.
  std::sort(texts.begin(), texts.end(), [](const ShownText& a, const ShownText& b) {
    return a.Place.top() != b.Place.top() ? a.Place.top() < b.Place.top()
                                          : a.Place.left() < b.Place.left();
  });
  std::vector<std::vector<ShownText>> rows;
  for (const ShownText& text : texts) {
    // The limit of a row is the centre of its first text, which is also its topmost, so a row
    // cannot creep downwards as texts join it. A first text with top 100 and height 20 has its
    // centre at 109: a top of 109 joins the row, 110 opens a new one.
    if (rows.empty() || text.Place.top() > rows.back().front().Place.center().y())
      rows.emplace_back();
    rows.back().push_back(text);
  }
  std::vector<ShownText> ordered;
  for (std::vector<ShownText>& row : rows) {
    // Needed because the first sort ranks by top: a button standing two pixels higher than the
    // label to its left would otherwise be read before it.
    std::sort(row.begin(), row.end(), [](const ShownText& a, const ShownText& b) {
      return a.Place.left() < b.Place.left();
    });
    ordered.insert(ordered.end(), row.begin(), row.end());
  }
  return ordered;
}

// The texts of the built form in reading order.
std::vector<ShownText> TextsInReadingOrder(QWidget& form) {
  std::vector<ShownText> texts;
  for (QLabel* label : form.findChildren<QLabel*>()) {
    // geometry() is relative to the parent, so places compare rightly for controls that share one.
    // Empty labels are left out, which keeps unfilled title lines from taking part in the order.
    if (!label->text().isEmpty()) texts.push_back({label->text().toStdString(), label->geometry()});
  }
  for (QPushButton* button : form.findChildren<QPushButton*>()) {
    // The displays are push buttons without a text, so this leaves them out as well.
    if (!button->text().isEmpty())
      texts.push_back({button->text().toStdString(), button->geometry()});
  }
  return InReadingOrder(texts);
}

// The ids of the controls Tab reaches in the built dialog, in the order it reaches them, from
// the first tab stop of its template.
std::vector<int> TabOrder(TDialog& dialog) {
  std::vector<int> ids;
  for (int id : Ids(dialog.GetTemplate())) {
    QWidget* item = id == -1 ? nullptr : dialog.GetItem(id);
    // Tests the bit and not the whole policy, so Qt::StrongFocus, which includes TabFocus, counts
    // too.
    if (item && (item->focusPolicy() & Qt::TabFocus)) ids.push_back(id);
  }
  // Without a tab stop there is no widget to start the walk from.
  if (ids.empty()) return {};
  std::vector<int> order;
  QWidget* first = dialog.GetItem(ids.front());
  QWidget* w = first;
  // Qt links the widgets of a window in a ring, so the walk ends when it is back at the first
  // stop. The test stands at the end because w starts out equal to first.
  do {
    for (int id : ids) {
      // The ring also holds widgets that are no tab stops, such as labels; they match none of the
      // ids and add nothing.
      if (dialog.GetItem(id) == w) order.push_back(id);
    }
    w = w->nextInFocusChain();
  } while (w != first);
  return order;
}

// What the person at the screen reads, row by row: every label and button of the form, once.
TEST_F(BuiltForm, ShowsItsCaptionAndTextsRowByRow) {
  EXPECT_EQ(Form.GetWidget()->windowTitle(), "Fish data capture");
  std::vector<std::string> read;
  // The texts come with their ampersands, so the expected list has them too: "1&0" is the button
  // whose mnemonic is 0.
  for (const ShownText& text : TextsInReadingOrder(*Form.GetWidget())) read.push_back(text.Text);
  const std::vector<std::string> expected = {"Capture Archaeological Fish Bone Identifications",
                                             "Region:",
                                             "Change &Region",
                                             "Archaeological Site:",
                                             "Change S&ite",
                                             "Space name:",
                                             "Change S&pace",
                                             "Site code:",
                                             "Space code:",
                                             "Re&view entries",
                                             "S&tratigraphic context:",
                                             "&Number of bones:",
                                             "&1",
                                             "&2",
                                             "&3",
                                             "&4",
                                             "&5",
                                             "&6",
                                             "&7",
                                             "&8",
                                             "&9",
                                             "1&0",
                                             "&Bone identified:",
                                             "Ta&xon identified:",
                                             "Family:",
                                             "Catching method:",
                                             "New bag number:",
                                             "&Save entry",
                                             "Exit"};
  EXPECT_EQ(read, expected);
  // The lab's institution and laboratory are the form's to show, from its profile: the template
  // names no lab, two empty lines stand above the program's title.
  const QRect title = TextsInReadingOrder(*Form.GetWidget()).front().Place;
  // Moves up with each turn of the loop: 142 has to lie above the title, then 141 above 142. The
  // title itself is the first text read only because the two lines are still empty and therefore
  // left out.
  int above = title.top();
  for (int id : {142, 141}) {
    auto* line = qobject_cast<QLabel*>(Form.GetItem(id));
    ASSERT_NE(line, nullptr) << id;
    EXPECT_TRUE(line->text().isEmpty()) << id;
    EXPECT_LT(line->geometry().top(), above) << id;
    EXPECT_EQ(line->geometry().left(), title.left()) << id;
    EXPECT_EQ(line->geometry().width(), title.width()) << id;
    above = line->geometry().top();
  }
}

// What kind of control the person sees.
enum class Seen { Display, List, Edit, Text, Button };

Seen KindOf(QWidget& widget) {
  if (qobject_cast<QComboBox*>(&widget)) return Seen::List;
  if (qobject_cast<QLineEdit*>(&widget)) return Seen::Edit;
  if (qobject_cast<QLabel*>(&widget)) return Seen::Text;
  auto* button = qobject_cast<QPushButton*>(&widget);
  // A display is told from a real button by being both empty and disabled. A button with a text or
  // one that can be pressed counts as Button, and so does a widget of a class not asked for above.
  if (button && button->text().isEmpty() && !button->isEnabled()) return Seen::Display;
  return Seen::Button;
}

// One expected pairing. A label may recur, as "Region:" does for its display 113 and its button
// 116.
struct Beside {
  std::string Label;  // the text shown before the control, on its row
  int Id;
  Seen Kind;
};

// Each value stands on the row of the text that names it, after it, and is the kind of control
// its text promises: the four displays show and take no input, the choices are lists.
TEST_F(BuiltForm, EachControlStandsAfterTheTextThatNamesIt) {
  const std::vector<Beside> cases = {
      {"Region:", 113, Seen::Display},
      {"Region:", 116, Seen::Button},
      {"Archaeological Site:", 130, Seen::Display},
      {"Archaeological Site:", 117, Seen::Button},
      {"Space name:", 135, Seen::Display},
      {"Space name:", 134, Seen::Button},
      {"Site code:", 129, Seen::Text},
      {"Space code:", 140, Seen::Button},
      {"S&tratigraphic context:", 115, Seen::List},
      {"&Number of bones:", 112, Seen::Edit},
      {"&Number of bones:", 118, Seen::Button},
      {"&Bone identified:", 110, Seen::List},
      {"Ta&xon identified:", 132, Seen::List},
      {"Family:", 114, Seen::Text},
      {"Catching method:", 133, Seen::Text},
      {"New bag number:", 111, Seen::Display},
      {"New bag number:", 128, Seen::Button},
  };
  std::map<std::string, QRect> labels;
  for (const ShownText& text : TextsInReadingOrder(*Form.GetWidget()))
    labels.emplace(text.Text, text.Place);
  for (const Beside& c : cases) {
    QWidget* control = Form.GetItem(c.Id);
    ASSERT_NE(control, nullptr) << c.Id;
    // Asked before labels[...] is used, since that would insert an empty rectangle for a text the
    // form does not show and the comparisons would run on it.
    ASSERT_EQ(labels.count(c.Label), 1u) << c.Label;
    const QRect label = labels[c.Label];
    const QRect place = control->geometry();
    EXPECT_EQ(KindOf(*control), c.Kind) << c.Id;
    EXPECT_LE(label.right(), place.left()) << c.Label << " before " << c.Id;
    // Two spans overlap when each begins no later than the other ends. A label from 100 to 109
    // shares a row with a control from 105 to 120, but not with one that begins at 110.
    EXPECT_TRUE(label.top() <= place.bottom() && place.top() <= label.bottom())
        << c.Label << " on the row of " << c.Id;
  }
  // The bag display is framed; the three title lines are centred over the form, the lab's two
  // as soon as the form gives them a text.
  const QImage bag = Shown(*Form.GetItem(111));
  // One pixel lies on the edge and the other just inside, so a plain area without a frame would
  // give the same colour twice.
  EXPECT_NE(bag.pixel(0, 0), bag.pixel(2, 2)) << "a frame around the bag number";
  // Once they have a text the two lab lines are no longer left out, so they and the program's
  // title become the first three texts read below.
  qobject_cast<QLabel*>(Form.GetItem(141))->setText("Institute of Tests");
  qobject_cast<QLabel*>(Form.GetItem(142))->setText("Laboratory");
  const std::vector<ShownText> texts = TextsInReadingOrder(*Form.GetWidget());
  ASSERT_GE(texts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const QRect& place = texts[i].Place;
    // Centred ink proves something only on a line that spans the form: a label no wider than its
    // words would be centred in itself wherever it stood.
    EXPECT_GE(place.width(), Form.GetWidget()->width() * 3 / 4)
        << texts[i].Text << ": across the form";
    QWidget* line = Form.GetWidget()->childAt(place.center());
    ASSERT_NE(line, nullptr) << texts[i].Text;
    const QImage shown = Shown(*line);
    const QRect ink = InkBounds(shown, shown.pixel(0, 0));
    ASSERT_FALSE(ink.isNull()) << texts[i].Text;
    EXPECT_NEAR(ink.left(), shown.width() - 1 - ink.right(), 3) << texts[i].Text << ": centred";
  }
}

TEST_F(BuiltForm, TabOrderRunsThroughTheTabStopsInTemplateOrder) {
  const std::vector<int> expected = {116, 117, 134, 115, 112, 119, 120, 121, 122, 123,
                                     124, 125, 126, 127, 118, 110, 132, 128, 136, 140};
  // This is the template's order and not the one on screen: 140 comes last although it stands on
  // the row of "Space code:", above the bones box 112.
  EXPECT_EQ(TabOrder(Form), expected);
  for (int display : {113, 130, 135, 111}) {
    // Both are checked because TabOrder looks at the focus policy alone: a display that was merely
    // disabled would still count as a tab stop there.
    EXPECT_EQ(Form.GetItem(display)->focusPolicy(), Qt::NoFocus) << display;
    EXPECT_FALSE(Form.GetItem(display)->isEnabled()) << display;
  }
}

TEST_F(BuiltForm, LabelMnemonicsFocusTheListsAndTheBonesBox) {
  // Qt sends the focus to a label's buddy when its mnemonic is pressed, so comparing the buddies
  // checks where Alt and the letter lead.
  std::map<QString, QWidget*> buddies;
  for (QLabel* label : Form.GetWidget()->findChildren<QLabel*>())
    buddies[label->text()] = label->buddy();
  EXPECT_EQ(buddies["S&tratigraphic context:"], Form.GetItem(115));
  EXPECT_EQ(buddies["&Number of bones:"], Form.GetItem(112));
  EXPECT_EQ(buddies["&Bone identified:"], Form.GetItem(110));
  EXPECT_EQ(buddies["Ta&xon identified:"], Form.GetItem(132));
  EXPECT_EQ(buddies["Region:"], nullptr);
}

TEST_F(BuiltForm, DialogUnitsBecomePixelsThroughTheFontsBaseUnits) {
  const TSize base = DialogBaseUnits();
  // Adding half the divisor rounds to the nearest pixel: 305 units at a base width of 7 are 533.75
  // pixels, and (2135 + 2) / 4 gives 534.
  auto px = [&](int du, int unit, int div) { return (du * unit + div / 2) / div; };
  EXPECT_EQ(Form.GetWidget()->size(), QSize(px(305, base.cx, 4), px(198, base.cy, 8)));
  for (const ControlTemplate& c : Form.GetTemplate().Controls) {
    // A control without an id of its own cannot be looked up.
    if (c.Id == -1) continue;
    const QRect g = Form.GetItem(c.Id)->geometry();
    EXPECT_EQ(g.x(), px(c.x, base.cx, 4)) << c.Id;
    EXPECT_EQ(g.y(), px(c.y, base.cy, 8)) << c.Id;
    // The right edge is converted from the sum x + w and not from the width alone, so that edges
    // at the same unit meet at the same pixel. With a base of 7, x = 3 and w = 3 the edge is px(6)
    // = 11, while px(3) twice would give 10. The + 1 is there because QRect::right() is the last
    // pixel inside.
    EXPECT_EQ(g.right() + 1, px(c.x + c.w, base.cx, 4)) << c.Id;
    // The template height of a drop-down list includes its opened part, so it says nothing about
    // the height of the closed box.
    if (c.Kind != ControlKind::DropDownList) {
      EXPECT_EQ(g.bottom() + 1, px(c.y + c.h, base.cy, 8)) << c.Id;
    }
  }
  // On screen the bone list lies above the taxon list, and neither runs into the next row.
  EXPECT_LT(Form.GetItem(110)->geometry().bottom(), Form.GetItem(132)->geometry().top());
  EXPECT_LT(Form.GetItem(115)->geometry().bottom(), Form.GetItem(112)->geometry().top());
}

TEST_F(BuiltForm, EnterInTheBonesBoxSavesAnEntry) {
  int saves = 0;
  Form.SetCommandHandler(128, Notify::Clicked, [&] { ++saves; });
  // The key goes to the bones box while the handler counts clicks of button 128, so the count
  // rises only if Enter is passed on to the default button.
  QTest::keyClick(Form.GetItem(112), Qt::Key_Return);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(static_cast<QPushButton*>(Form.GetItem(128))->isDefault());
}

// Alt and a letter must lead to one place: within a window no two controls share a mnemonic.
TEST(Templates, NoTwoControlsOfAWindowShareAMnemonic) {
  for (int id : {CaptureFormTemplateId, PickListTemplateId, ReviewTemplateId, CorrectTemplateId}) {
    // Begun afresh for each template, as the same letter may serve in different windows.
    std::map<char, std::string> taken;
    for (const ControlTemplate& c : DialogResource(id).Controls) {
      const size_t amp = c.Text.find('&');
      // An ampersand at the very end has no letter after it and so gives no mnemonic.
      if (amp == std::string::npos || amp + 1 == c.Text.size()) continue;
      const char letter =
          static_cast<char>(std::tolower(static_cast<unsigned char>(c.Text[amp + 1])));
      // emplace leaves an existing entry alone, so at points to the control that had the letter
      // first and the message can name both. Letters are lowered beforehand because Alt makes no
      // difference between "S" and "s".
      const auto [at, fresh] = taken.emplace(letter, c.Text);
      EXPECT_TRUE(fresh) << "template " << id << ": \"" << c.Text << "\" and \"" << at->second
                         << "\"";
    }
  }
}

class BuiltReview : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Review.Create()); }
  TDialog Review{nullptr, DialogResource(ReviewTemplateId)};
};

// Tab runs through the review as it is read: the list, then each row of controls from left to
// right.
TEST_F(BuiltReview, TabRunsThroughTheWindowInReadingOrder) {
  std::vector<ShownText> stops;
  // InReadingOrder looks only at the places, so the text may stay empty; the id is carried along
  // to read the sorted order back.
  for (int id : TabOrder(Review)) stops.push_back({"", Review.GetItem(id)->geometry(), id});
  std::vector<int> read;
  for (const ShownText& stop : InReadingOrder(stops)) read.push_back(stop.Id);
  // This compares the tab order with the screen. The list of ids after it is needed too, since a
  // control that had stopped being a tab stop would be missing from both sides here.
  EXPECT_EQ(TabOrder(Review), read);
  EXPECT_EQ(read, (std::vector<int>{150, 151, 152, 153, 154, 155, 156, MbResult::Cancel}));
}

TEST_F(BuiltReview, AltBTakesTheFocusToTheBagNumberToFind) {
  QWidget* window = Review.GetWidget();
  // A widget gets the keyboard focus only in a shown and active window, and the events have to be
  // processed for both to take effect.
  window->show();
  window->activateWindow();
  QApplication::processEvents();
  QWidget* rows = Review.GetItem(150);
  rows->setFocus(Qt::MouseFocusReason);
  // Makes a platform without focus fail here with its reason, and not at the mnemonic, which would
  // then seem to be at fault.
  ASSERT_TRUE(rows->hasFocus()) << "no focus on this platform";
  QTest::keyClick(rows, Qt::Key_B, Qt::AltModifier);
  EXPECT_TRUE(Review.GetItem(152)->hasFocus());
  std::map<std::string, QRect> labels;
  for (const ShownText& text : TextsInReadingOrder(*window)) labels.emplace(text.Text, text.Place);
  ASSERT_EQ(labels.count("&Bag number:"), 1u);
  EXPECT_LE(labels["&Bag number:"].right(), Review.GetItem(152)->geometry().left())
      << "the label stands before the field";
}

TEST(PickListTemplate, HasAPromptAListAndTwoButtonsWithoutASystemMenu) {
  const DialogTemplate& t = DialogResource(PickListTemplateId);
  EXPECT_EQ(t.Caption, "Need caption");
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.w, t.h}), (std::vector<int>{6, 15, 238, 123}));
  // Styles are sets of bits, so the & asks for one of them whatever else is set.
  EXPECT_FALSE(t.Style & DlgStyle::SysMenu);
  // The order counts as well: Cancel stands before Ok in the template.
  EXPECT_EQ(Ids(t), (std::vector<int>{PickListId::Prompt, PickListId::List, MbResult::Cancel,
                                      MbResult::Ok}));
  EXPECT_EQ(Control(t, PickListId::Prompt).Text, "Need label");
  EXPECT_EQ(Control(t, MbResult::Ok).Text, "&Ok");
  EXPECT_EQ(Control(t, MbResult::Cancel).Text, "Cancel");
  EXPECT_FALSE(Control(t, MbResult::Ok).Style & CtlStyle::Default);
  EXPECT_FALSE(Control(t, MbResult::Cancel).Style & CtlStyle::TabStop);
  EXPECT_EQ(Control(t, PickListId::List).Kind, ControlKind::ListBox);
}

TEST(Resources, UnknownIdsGiveNothing) {
  // An unknown id yields a template without controls, so a caller can tell it by the empty list;
  // for an icon it is a null pointer.
  EXPECT_TRUE(DialogResource(1999).Controls.empty());
  EXPECT_EQ(IconResource(1000), nullptr);
}

TEST(Resources, TheIconIsThirtyTwoSquareInAtMostSixteenColours) {
  const QImage icon = QPixmap(IconResource(1001)).toImage();
  // Asserted first because the loops below read pixels, which a null image does not have.
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(32, 32));
  QSet<QRgb> colours;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) colours.insert(icon.pixel(x, y));
  }
  EXPECT_LE(colours.size(), 16);
  // The lower bound catches a blank or nearly blank picture, which would pass the limit of 16 with
  // ease. Pixels are compared with their alpha, so a transparent background counts as a colour of
  // its own.
  EXPECT_GE(colours.size(), 3);
}

}  // namespace
