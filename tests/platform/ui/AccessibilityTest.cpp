// What a screen reader finds in a dialog built from a template, read through Qt's accessibility
// interface as an assistive technology reads it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/TDialog.h"
#include "platform/ui/TStatic.h"

namespace {

using K = ControlKind;

// Labels before controls of each kind, and the neighbours a label must not name.
DialogTemplate Labelled() {
  DialogTemplate t;
  t.w = 300;
  t.h = 200;
  t.Controls = {
      {-1, K::Static, "&Number of bones:", 5, 5, 60, 8, 0},
      {112, K::Edit, "", 70, 5, 30, 12, CtlStyle::Border | CtlStyle::TabStop},
      {-1, K::Static, "New bag number:   ", 5, 20, 60, 8, 0},
      {111, K::OwnerDrawButton, "", 70, 20, 85, 22, CtlStyle::Disabled},
      {138, K::Static, "Need label", 5, 45, 150, 8, 0},
      {137, K::ListBox, "", 5, 55, 200, 40, CtlStyle::TabStop},
      {-1, K::Static, "Fish && &chips:", 5, 100, 60, 8, 0},
      {113, K::ListBox, "", 70, 100, 60, 20, CtlStyle::TabStop},
      {-1, K::Static, "Site code:", 5, 125, 35, 8, 0},
      {129, K::Static, "", 45, 125, 30, 8, 0},
      {-1, K::Static, "&Bag number:", 5, 140, 45, 8, 0},
      {153, K::PushButton, "&Find bag", 55, 140, 45, 12, CtlStyle::TabStop},
      {151, K::CheckBox, "&Earlier entries", 5, 160, 70, 10, CtlStyle::TabStop},
      {114, K::Edit, "", 80, 160, 30, 12, CtlStyle::TabStop},
  };
  return t;
}

QString NameOf(QWidget* widget) {
  QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(widget);
  return shown ? shown->text(QAccessible::Name) : QString("(no interface)");
}

class Accessibility : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dialog.Create()); }
  TDialog Dialog{nullptr, Labelled()};
  TStatic Prompt{&Dialog, 138, 80};
};

TEST_F(Accessibility, EveryControlIsNamedByTheLabelBeforeItWithoutMnemonicOrBlanks) {
  struct Case {
    int Id;
    const char* Name;
  };
  const std::vector<Case> cases = {
      {112, "Number of bones:"},
      {111, "New bag number:"},
      {137, "Need label"},
      {113, "Fish & chips:"},
      {153, "Find bag"},         // a button keeps its own text
      {151, "Earlier entries"},  // as a check box does
      {114, ""},                 // after a check box, no label names it
  };
  for (const Case& c : cases) EXPECT_EQ(NameOf(Dialog.GetItem(c.Id)), c.Name) << c.Id;
  EXPECT_EQ(NameOf(Dialog.GetItem(129)), "") << "a label names no static text after it";
}

TEST_F(Accessibility, ATextGivenAtRunTimeRenamesTheControlItLabels) {
  struct Case {
    const char* Bytes;
    StaticText Kind;
    const char* Control;  // the name of the list it labels
    const char* Own;      // its own name, for a data text
  };
  const std::vector<Case> cases = {
      {"Choose a &site  ", StaticText::Label, "Choose a site", nullptr},
      {"Salmonidae          ", StaticText::Data, "Salmonidae", "Salmonidae"},
      {"Sit\xE9 ", StaticText::Data, "Sit\u00E9", "Sit\u00E9"},
  };
  for (const Case& c : cases) {
    Prompt.SetText(c.Bytes, c.Kind);
    EXPECT_EQ(NameOf(Dialog.GetItem(137)), QString::fromUtf8(c.Control)) << c.Bytes;
    if (c.Own) {
      EXPECT_EQ(NameOf(Dialog.GetItem(138)), QString::fromUtf8(c.Own)) << c.Bytes;
    }
  }
}

}  // namespace
