// What a screen reader finds in the displays and the tagged lists, read through Qt's
// accessibility interface as an assistive technology reads it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <string>
#include <vector>

#include "controls/TColourStatic.h"
#include "controls/TTaggedCombo.h"
#include "platform/ui/TDialog.h"

namespace {

using K = ControlKind;

// The template's display and list, each after its label.
constexpr int kDisplayId = 111;
constexpr int kListId = 110;

// Each label stands directly before its control, and the tests expect the control to be named by
// it. The ampersand marks a shortcut key and is not part of the spoken name: "&Bone identified:"
// is heard as "Bone identified:".
DialogTemplate LabelledDisplayAndList() {
  DialogTemplate t;
  t.w = 300;
  t.h = 160;
  t.Controls = {
      {-1, K::Static, "New bag number:", 5, 5, 60, 8, 0},
      {kDisplayId, K::OwnerDrawButton, "", 70, 5, 85, 22, CtlStyle::Disabled | CtlStyle::Border},
      {-1, K::Static, "&Bone identified:", 5, 40, 60, 8, 0},
      {kListId, K::DropDownList, "", 75, 40, 150, 100,
       CtlStyle::OwnerDrawFixed | CtlStyle::HasStrings | CtlStyle::VScroll | CtlStyle::TabStop},
  };
  return t;
}

// Display and List are given the dialog's address, so Dialog has to be declared first and is
// destroyed last. Both are constructed before SetUp creates the window.
class Spoken : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dialog.Create()); }
  // Qt keeps and owns the interface, so callers must not delete it; repeated queries for one
  // widget give the same pointer.
  QAccessibleInterface* Of(int id) const {
    return QAccessible::queryAccessibleInterface(Dialog.GetItem(id));
  }

  TDialog Dialog{nullptr, LabelledDisplayAndList()};
  TColourStatic Display{&Dialog, kDisplayId};
  TTaggedCombo List{&Dialog, kListId, 80};
};

struct TextCase {
  std::string Bytes;  // the lab's bytes, padded as the files pad them
  const char* Heard;  // UTF-8
};

TEST_F(Spoken, ADisplayIsAStaticTextNamedByItsLabelWithWhatItShowsAsValue) {
  // A hex escape takes every hex digit that follows, so \xF1 works here only because o is not one.
  // The display's value drops blanks on both sides, unlike the list's below.
  const std::vector<TextCase> cases = {
      {"1235", "1235"},
      {"Bench fill          ", "Bench fill"},
      {"  full ", "full"},
      {"Sa\xF1o Caf\xE9", "Sa\u00F1o Caf\u00E9"},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    Display.SetText(c.Bytes);
    QAccessibleInterface* display = Of(kDisplayId);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->role(), QAccessible::StaticText) << "never a push button";
    EXPECT_EQ(display->text(QAccessible::Name), "New bag number:");
    EXPECT_EQ(display->text(QAccessible::Value), QString::fromUtf8(c.Heard)) << c.Bytes;
    EXPECT_EQ(display->text(QAccessible::Description), QString::fromUtf8(c.Heard)) << c.Bytes;
    // The template creates this control with CtlStyle::Disabled, yet a reader must not hear it as
    // unavailable.
    EXPECT_FALSE(display->state().disabled) << "what it shows is not greyed out";
    QAccessibleTextInterface* text = display->textInterface();
    ASSERT_NE(text, nullptr) << "a reader reviewing the screen reads its text";
    EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(c.Heard)) << c.Bytes;
  }
}

TEST_F(Spoken, AListIsNamedByItsLabelWithItsCurrentItemUnpaddedAsValue) {
  const std::vector<TextCase> items = {
      {"Bench fill          ", "Bench fill"},
      {"Caf\xE9 floor   ", "Caf\u00E9 floor"},
      {"  Pit 3", "  Pit 3"},  // only the padding after a name is left out
  };
  // AddTagged returns the new row's index, so row i holds items[i] and the loop below can select
  // by the same number.
  for (size_t i = 0; i < items.size(); ++i)
    ASSERT_EQ(List.AddTagged(items[i].Bytes, static_cast<int32_t>(i + 1)), int(i));
  QAccessibleInterface* list = Of(kListId);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::ComboBox);
  EXPECT_EQ(list->text(QAccessible::Value), "") << "no current item";
  for (size_t i = 0; i < items.size(); ++i) {
    // The interface was queried once before the loop, so its value has to follow the selection
    // instead of being fixed at that moment.
    List.SelectIndex(static_cast<int>(i));
    EXPECT_EQ(list->text(QAccessible::Name), "Bone identified:") << "not the current item";
    EXPECT_EQ(list->text(QAccessible::Value), QString::fromUtf8(items[i].Heard)) << items[i].Bytes;
    QAccessibleTextInterface* text = list->textInterface();
    ASSERT_NE(text, nullptr) << "a reader reviewing the screen reads the item shown";
    EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(items[i].Heard))
        << items[i].Bytes;
    // The open list's row is read as the same name.
    const QAbstractItemModel* rows = static_cast<QComboBox*>(Dialog.GetItem(kListId))->model();
    EXPECT_EQ(rows->data(rows->index(static_cast<int>(i), 0), Qt::AccessibleTextRole).toString(),
              QString::fromUtf8(items[i].Heard))
        << items[i].Bytes;
  }
}

TEST_F(Spoken, AListsOpenListIsItsChildAndCanBeOpenedFromTheReader) {
  List.AddTagged("Cod", 7);
  QAccessibleInterface* list = Of(kListId);
  ASSERT_NE(list, nullptr);
  auto* box = static_cast<QComboBox*>(Dialog.GetItem(kListId));
  ASSERT_EQ(list->childCount(), 1);
  // Comparing pointers works because Qt caches one interface per object.
  EXPECT_EQ(list->child(0), QAccessible::queryAccessibleInterface(box->view()));
  EXPECT_EQ(list->indexOfChild(list->child(0)), 0);
  EXPECT_EQ(list->child(0)->parent(), list) << "the reader walks back up to the list";
  QAccessibleActionInterface* actions = list->actionInterface();
  ASSERT_NE(actions, nullptr);
  // Opens the list through the action interface alone, with no key or mouse event.
  actions->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(box->view()->isVisible());
  box->hidePopup();
}

}  // namespace
