#include "resources/Resources.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/TDialog.h"

namespace {

std::vector<int> Ids(const DialogTemplate& t) {
  std::vector<int> ids;
  for (const ControlTemplate& c : t.Controls) ids.push_back(c.Id);
  return ids;
}

const ControlTemplate& Control(const DialogTemplate& t, int id) {
  for (const ControlTemplate& c : t.Controls) {
    if (c.Id == id) return c;
  }
  static const ControlTemplate none;
  ADD_FAILURE() << "no control " << id;
  return none;
}

TEST(CaptureFormTemplate, HasTheFortyThreeControlsInTemplateOrder) {
  const DialogTemplate& t = DialogResource(2000);
  EXPECT_EQ(t.Caption, "Fish data capture");
  EXPECT_EQ(t.w, 305);
  EXPECT_EQ(t.h, 198);
  ASSERT_EQ(t.Controls.size(), 43u);
  EXPECT_EQ(Ids(t), (std::vector<int>{-1, 113, 116, -1, 130, 117, -1, 135, 134, -1, 129, -1, 131, -1,
                                      115, -1, 112, 119, 120, 121, 122, 123, 124, 125, 126, 127, 118, -1,
                                      110, -1, 132, -1, 114, -1, 133, -1, 111, 128, 136, 140, -1, -1, -1}));
  std::vector<std::string> labels;
  for (const ControlTemplate& c : t.Controls) {
    if (!c.Text.empty()) labels.push_back(c.Text);
  }
  const std::vector<std::string> expected = {
      "Region:", "Change &Region", "Archaeological Site:", "Change S&ite", "Space name:", "Change S&pace",
      "Site code:", "Space code:", "S&tratigraphic context:", "&Number of bones:", "&1", "&2", "&3", "&4",
      "&5", "&6", "&7", "&8", "&9", "1&0", "&Bone identified:", "Ta&xon identified:", "Family:",
      "Catching method:", "New bag number:", "&Save entry", "Exit", "Re&view entries"};
  ASSERT_GE(labels.size(), expected.size() + 3);
  EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + expected.size()), expected);
  EXPECT_EQ(labels.back(), "Capture Archaeological Fish Bone Identifications");
  EXPECT_EQ(labels.size(), expected.size() + 3);  // the two title lines of the institution
}

struct StyleCase {
  int Id;
  ControlKind Kind;
  unsigned Style;
  int x, y, w, h;
};

TEST(CaptureFormTemplate, ControlsHaveTheirKindsStylesAndPlaces) {
  using namespace CtlStyle;
  const unsigned list = OwnerDrawFixed | HasStrings | VScroll;
  const std::vector<StyleCase> cases = {
      {113, ControlKind::OwnerDrawButton, Disabled, 40, 36, 200, 10},
      {130, ControlKind::OwnerDrawButton, Disabled | Group, 75, 48, 165, 10},
      {135, ControlKind::OwnerDrawButton, Disabled | Group, 75, 62, 165, 10},
      {111, ControlKind::OwnerDrawButton, Disabled | Border, 70, 172, 85, 22},
      {116, ControlKind::PushButton, Group | TabStop, 245, 34, 55, 12},
      {115, ControlKind::DropDownList, list | Group | TabStop, 75, 96, 225, 102},
      {110, ControlKind::DropDownList, list | TabStop, 75, 128, 225, 140},
      {132, ControlKind::DropDownList, list | TabStop, 75, 144, 225, 118},
      {112, ControlKind::Edit, Border | Group | TabStop, 70, 112, 30, 12},
      {118, ControlKind::PushButton, TabStop, 285, 112, 15, 14},
      {128, ControlKind::PushButton, Default | TabStop, 165, 176, 65, 12},
      {136, ControlKind::PushButton, Group | TabStop, 255, 176, 30, 12},
      {140, ControlKind::PushButton, Group | TabStop, 245, 76, 55, 12},
      {129, ControlKind::Static, Group, 45, 78, 30, 8},
      {114, ControlKind::Static, Group, 35, 160, 110, 8},
      {133, ControlKind::Static, Group, 210, 160, 90, 8},
  };
  const DialogTemplate& t = DialogResource(2000);
  for (const StyleCase& c : cases) {
    const ControlTemplate& control = Control(t, c.Id);
    EXPECT_EQ(control.Kind, c.Kind) << c.Id;
    EXPECT_EQ(control.Style, c.Style) << c.Id;
    EXPECT_EQ((std::vector<int>{control.x, control.y, control.w, control.h}), (std::vector<int>{c.x, c.y, c.w, c.h}))
        << c.Id;
  }
  for (size_t i = 40; i < 43; ++i) EXPECT_TRUE(t.Controls[i].Style & Centred) << i;
}

class BuiltForm : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(Form.Create()); }
  TDialog Form{nullptr, DialogResource(2000)};
};

TEST_F(BuiltForm, TabOrderRunsThroughTheTabStopsInTemplateOrder) {
  const std::vector<int> expected = {116, 117, 134, 115, 112, 119, 120, 121, 122, 123, 124, 125, 126, 127, 118,
                                     110, 132, 128, 136, 140};
  std::vector<int> order;
  QWidget* first = Form.GetItem(116);
  QWidget* w = first;
  do {
    for (int id : Ids(Form.GetTemplate())) {
      if (id != -1 && Form.GetItem(id) == w && (w->focusPolicy() & Qt::TabFocus)) order.push_back(id);
    }
    w = w->nextInFocusChain();
  } while (w != first);
  EXPECT_EQ(order, expected);
  for (int display : {113, 130, 135, 111}) {
    EXPECT_EQ(Form.GetItem(display)->focusPolicy(), Qt::NoFocus) << display;
    EXPECT_FALSE(Form.GetItem(display)->isEnabled()) << display;
  }
}

TEST_F(BuiltForm, LabelMnemonicsFocusTheListsAndTheBonesBox) {
  std::map<QString, QWidget*> buddies;
  for (QLabel* label : Form.GetWidget()->findChildren<QLabel*>()) buddies[label->text()] = label->buddy();
  EXPECT_EQ(buddies["S&tratigraphic context:"], Form.GetItem(115));
  EXPECT_EQ(buddies["&Number of bones:"], Form.GetItem(112));
  EXPECT_EQ(buddies["&Bone identified:"], Form.GetItem(110));
  EXPECT_EQ(buddies["Ta&xon identified:"], Form.GetItem(132));
  EXPECT_EQ(buddies["Region:"], nullptr);
}

TEST_F(BuiltForm, DialogUnitsBecomePixelsThroughTheFontsBaseUnits) {
  const TSize base = DialogBaseUnits();
  auto px = [&](int du, int unit, int div) { return (du * unit + div / 2) / div; };
  EXPECT_EQ(Form.GetWidget()->size(), QSize(px(305, base.cx, 4), px(198, base.cy, 8)));
  for (const ControlTemplate& c : Form.GetTemplate().Controls) {
    if (c.Id == -1) continue;
    const QRect g = Form.GetItem(c.Id)->geometry();
    EXPECT_EQ(g.x(), px(c.x, base.cx, 4)) << c.Id;
    EXPECT_EQ(g.y(), px(c.y, base.cy, 8)) << c.Id;
    EXPECT_EQ(g.right() + 1, px(c.x + c.w, base.cx, 4)) << c.Id;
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
  QTest::keyClick(Form.GetItem(112), Qt::Key_Return);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(static_cast<QPushButton*>(Form.GetItem(128))->isDefault());
}

TEST(PickListTemplate, HasAPromptAListAndTwoButtonsWithoutASystemMenu) {
  const DialogTemplate& t = DialogResource(2001);
  EXPECT_EQ(t.Caption, "Need caption");
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.w, t.h}), (std::vector<int>{6, 15, 238, 123}));
  EXPECT_FALSE(t.Style & DlgStyle::SysMenu);
  EXPECT_EQ(Ids(t), (std::vector<int>{138, 137, 2, 1}));
  EXPECT_EQ(Control(t, 138).Text, "Need label");
  EXPECT_EQ(Control(t, 1).Text, "&Ok");
  EXPECT_EQ(Control(t, 2).Text, "Cancel");
  EXPECT_FALSE(Control(t, 1).Style & CtlStyle::Default);
  EXPECT_FALSE(Control(t, 2).Style & CtlStyle::TabStop);
  EXPECT_EQ(Control(t, 137).Kind, ControlKind::ListBox);
}

TEST(Resources, UnknownIdsGiveNothing) {
  EXPECT_TRUE(DialogResource(1999).Controls.empty());
  EXPECT_EQ(IconResource(1000), nullptr);
}

TEST(Resources, TheIconIsThirtyTwoSquareInAtMostSixteenColours) {
  const QImage icon = QPixmap(IconResource(1001)).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(32, 32));
  QSet<QRgb> colours;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) colours.insert(icon.pixel(x, y));
  }
  EXPECT_LE(colours.size(), 16);
  EXPECT_GE(colours.size(), 3);
}

}  // namespace
