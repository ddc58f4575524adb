// The form's side of the settings: what the profile gives reaches the state and the controls,
// the colours each to its own place, and what the controls show goes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile/ProfileStore.h"
#include "platform/ui/DrawItemStruct.h"
#include "tests/capture/FormTestSupport.h"
#include "tests/support/RegionFixture.h"
#include "tests/support/RecordingDC.h"

namespace {

class SettingsGlueTest : public FormTest {
protected:
  void SetUp() override { region.WriteSampleRegion(); }

  void Start(ProfileKeys keys) {
    region.WriteProfile(keys);
    StartQuietly();
  }
};

const ProfileKeys kRemembered = {{"LastSite", "1"},  {"LastSpace", "5"}, {"LastLayer", "1"},
                                 {"LastFish", "1"},  {"LastBone", "2"}};

ProfileKeys With(ProfileKeys keys, const std::string& key, const std::string& value) {
  keys.emplace_back(key, value);
  return keys;
}

// The fill and the text colour of a drawing (what is set back afterwards is not the control's).
std::vector<std::string> Colours(RecordingDC& dc) {
  std::vector<std::string> colours;
  for (const char* kind : {"brush", "textcolor"}) {
    const std::vector<std::string> calls = dc.CallsStartingWith(kind);
    colours.push_back(calls.empty() ? "none" : calls.front());
  }
  return colours;
}

std::vector<std::string> DisplayColours(TColourStatic& display) {
  RecordingDC dc;
  display.PaintContents(dc);
  return Colours(dc);
}

std::vector<std::string> BoxColours(TTaggedCombo& box, bool selected) {
  RecordingDC dc;
  DrawItemState state;
  state.Selected = selected;
  box.EvDrawItem(box.GetId(), {box.GetId(), 0, DrawAction::DrawEntire, state, TRect{0, 0, 100, 12}, dc});
  return Colours(dc);
}

TEST_F(SettingsGlueTest, RememberedValuesReachTheStateAndTheControls) {
  // No LastRegion: the region PAC is looked up.
  Start(With(kRemembered, "LastBones", "12abc"));
  EXPECT_EQ(form->RegionText.GetText(), "Pacific coast");
  EXPECT_STREQ(form->Workflow().CurRegion().Code(), "PAC");
  EXPECT_EQ(form->Workflow().Selected().SiteNo, 1);
  EXPECT_EQ(form->Workflow().Selected().SpaceNo, 5);
  EXPECT_EQ(form->Workflow().Selected().LayerNo, 1);
  EXPECT_EQ(form->Workflow().Selected().FishNo, 1);
  EXPECT_EQ(form->Workflow().Selected().BoneNo, 2);
  EXPECT_EQ(form->Workflow().Selected().BonesCount, 12);
  EXPECT_EQ(form->BonesEdit.GetText(), "12");
}

TEST_F(SettingsGlueTest, EachColourGoesToItsOwnPlace) {
  Start(With(kRemembered, "BagColour", "1,2,3 4,5,6 7,8,9"));
  const std::vector<std::string> display = {"brush 4,5,6", "textcolor 1,2,3"};
  for (TColourStatic* shown : {&form->RegionText, &form->SiteText, &form->SpaceText, &form->BagText})
    EXPECT_EQ(DisplayColours(*shown), display) << "display " << shown->GetId();

  const std::vector<std::string> selected = {"brush 7,8,9", "textcolor 1,2,3"};
  const std::vector<std::string> other = {"brush 4,5,6", "textcolor 1,2,3"};
  for (TTaggedCombo* box : {&form->LayerCombo, &form->FishCombo, &form->BoneCombo}) {
    EXPECT_EQ(BoxColours(*box, true), selected) << "box " << box->GetId();
    EXPECT_EQ(BoxColours(*box, false), other) << "box " << box->GetId();
  }
}

TEST_F(SettingsGlueTest, ControlsAreReadIntoTheStateWhenAsked) {
  Start(With(kRemembered, "LastBones", "2"));
  form->SelectLine(TDlgClient::IdBoneCombo, 2);
  form->BonesEdit.SetText("-3 or so");
  form->LayerCombo.ClearList();
  EXPECT_EQ(form->ReadControls(), -3);
  EXPECT_EQ(form->Workflow().Selected().BonesCount, -3);
  EXPECT_EQ(form->Workflow().Selected().BoneNo, 3);
  EXPECT_EQ(form->Workflow().Selected().FishNo, 1);
  EXPECT_EQ(form->Workflow().Selected().LayerNo, -1) << "a box without a current item";
}

TEST_F(SettingsGlueTest, WriteSettingsWritesTheCurrentSelections) {
  Start(With(kRemembered, "LastBones", "2"));
  form->SelectLine(TDlgClient::IdFishCombo, 1);
  form->ApplySite(SiteLine(2, "WN13", "Kaikoura", 100).c_str());
  form->BonesEdit.SetText("5");
  form->WriteSettings();
  const ProfileStore profile(region.ProfilePath());
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"LastRegion", "PAC"}, {"LastSite", "2"}, {"LastSpace", "5"}, {"LastLayer", "1"},
      {"LastFish", "2"},     {"LastBone", "2"}, {"LastBones", "5"}};
  for (const auto& [key, value] : expected)
    EXPECT_EQ(profile.ReadText("Fishes", key, "<missing>", 100), value) << key;
  EXPECT_EQ(profile.ReadText("Fishes", "NameWidth", "<missing>", 100), "<missing>");
}

}  // namespace
