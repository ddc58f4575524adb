// What a screen reader finds in the form, on the sample regions as a lab runs them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <string>
#include <vector>

#include "capture/TDlgClient.h"
#include "platform/ui/LabText.h"
#include "platform/ui/UiScript.h"
#include "resources/Resources.h"
#include "tests/reliability/SampleCopy.h"

namespace {

QAccessibleInterface* Spoken(const TDlgClient& form, int id) {
  return QAccessible::queryAccessibleInterface(form.GetItem(id));
}

TEST(FormAccessibility, DisplaysListsAndTheEditAreNamedByTheirLabelsWithWhatTheyShowAsValue) {
  // The sample and the script are declared before the form, so they outlive it.
  SampleCopy sample;
  UiScript script;
  TDlgClient form(nullptr, CaptureFormTemplateId);
  form.Create();
  ASSERT_TRUE(form.IsWindow());
  ASSERT_TRUE(script.Events().empty()) << "the start-up asked something";

  struct Display {
    int Id;
    const char* Name;
    // A reference into the form, so a Display must not outlive it.
    const TColourStatic& Control;
  };
  const std::vector<Display> displays = {
      {TDlgClient::IdRegionText, "Region:", form.RegionText},
      {TDlgClient::IdSiteText, "Archaeological Site:", form.SiteText},
      {TDlgClient::IdSpaceText, "Space name:", form.SpaceText},
      {TDlgClient::IdBagText, "New bag number:", form.BagText},
  };
  for (const Display& d : displays) {
    QAccessibleInterface* display = Spoken(form, d.Id);
    ASSERT_NE(display, nullptr) << d.Name;
    EXPECT_EQ(display->role(), QAccessible::StaticText) << d.Name;
    EXPECT_EQ(display->text(QAccessible::Name), d.Name);
    // The expected value comes from the control itself, decoded and trimmed, so the test does not
    // depend on which region or site the sample starts with.
    EXPECT_EQ(display->text(QAccessible::Value), FromLab(d.Control.GetText()).trimmed()) << d.Name;
  }
  // Two empty texts would also have compared equal above; these make sure that the region and the
  // bag number show something.
  EXPECT_FALSE(Spoken(form, TDlgClient::IdRegionText)->text(QAccessible::Value).isEmpty());
  EXPECT_FALSE(Spoken(form, TDlgClient::IdBagText)->text(QAccessible::Value).isEmpty());

  struct List {
    int Id;
    const char* Name;
  };
  for (const List& l : std::vector<List>{{TDlgClient::IdLayerCombo, "Stratigraphic context:"},
                                         {TDlgClient::IdBoneCombo, "Bone identified:"},
                                         {TDlgClient::IdFishCombo, "Taxon identified:"}}) {
    form.SelectLine(l.Id, 0);
    QAccessibleInterface* list = Spoken(form, l.Id);
    ASSERT_NE(list, nullptr) << l.Name;
    const QString item = static_cast<QComboBox*>(form.GetItem(l.Id))->currentText();
    ASSERT_FALSE(item.trimmed().isEmpty()) << l.Name;
    EXPECT_EQ(list->role(), QAccessible::ComboBox) << l.Name;
    EXPECT_EQ(list->text(QAccessible::Name), l.Name);
    EXPECT_EQ(list->text(QAccessible::Value), item.trimmed())
        << l.Name << " shows \"" << item.toStdString() << '"';
  }

  // The edit takes its name from its label, the buttons from their own caption.
  EXPECT_EQ(Spoken(form, TDlgClient::IdBonesEdit)->text(QAccessible::Name), "Number of bones:");
  EXPECT_EQ(Spoken(form, TDlgClient::IdSaveEntry)->text(QAccessible::Name), "Save entry");
  EXPECT_EQ(Spoken(form, TDlgClient::IdChangeRegion)->text(QAccessible::Name), "Change Region");
}

}  // namespace
