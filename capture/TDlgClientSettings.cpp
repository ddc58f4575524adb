// The form's side of the settings profile: what SettingsFile reads goes to the state and the
// controls, and what the controls show goes back.
#include "capture/TDlgClient.h"

#include "refdata/TextUtils.h"
#include "settings/BonesText.h"
#include "settings/LabelSettings.h"
#include "settings/SettingsFile.h"

namespace {

template <class Control>
void GiveDisplayColours(Control& display, const Settings& settings) {
  display.SetTextColour(settings.TextColour.Red, settings.TextColour.Green, settings.TextColour.Blue);
  display.SetBackColour(settings.BackColour.Red, settings.BackColour.Green, settings.BackColour.Blue);
}

void GiveBoxColours(TTaggedCombo& box, const Settings& settings) {
  GiveDisplayColours(box, settings);
  box.SetSelColour(settings.SelColour.Red, settings.SelColour.Green, settings.SelColour.Blue);
}

}  // namespace

void TDlgClient::ReadSettings() {
  const Settings settings = SettingsFile(ProfilePath).Read();

  CurRegion.Parse(settings.RegionLine.c_str(), NameWidth);
  RegionText.SetText(SkipBlanks(CurRegion.Name().c_str()));

  for (TColourStatic* display : {&RegionText, &SiteText, &SpaceText, &BagText})
    GiveDisplayColours(*display, settings);
  for (TTaggedCombo* box : {&LayerCombo, &FishCombo, &BoneCombo}) GiveBoxColours(*box, settings);

  SiteNo = settings.SiteNo;
  SpaceNo = settings.SpaceNo;
  LayerNo = settings.LayerNo;
  FishNo = settings.FishNo;
  BoneNo = settings.BoneNo;
  BonesCount = settings.BonesCount;
  BonesEdit.SetText(settings.BonesText);
  LastBonesText = BonesEdit.GetText();
  LabelSetup = ReadLabelSettings(ProfilePath);
}

void TDlgClient::WriteSettings() {
  ReadControls();
  Settings settings;
  settings.RegionCode = CurRegion.Code();
  settings.SiteNo = SiteNo;
  settings.SpaceNo = SpaceNo;
  settings.LayerNo = LayerNo;
  settings.FishNo = FishNo;
  settings.BoneNo = BoneNo;
  settings.BonesText = LastBonesText;
  SettingsFile(ProfilePath).Write(settings);
}

std::int32_t TDlgClient::ReadControls() {
  // Without a window the controls would answer "nothing chosen"; the last values read are
  // what the form last showed.
  if (!IsWindow()) return BonesCount;
  LayerNo = LayerCombo.GetTag();
  FishNo = FishCombo.GetTag();
  BoneNo = BoneCombo.GetTag();
  LastBonesText = BonesEdit.GetText();
  BonesCount = ReadBonesCount(LastBonesText);
  return BonesCount;
}
