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
  display.SetTextColour(settings.TextColour.Red, settings.TextColour.Green,
                        settings.TextColour.Blue);
  display.SetBackColour(settings.BackColour.Red, settings.BackColour.Green,
                        settings.BackColour.Blue);
}

}  // namespace

// GetReady calls this first: the region and the remembered selection must be in place before
// LoadLists opens the region's files and looks for the remembered records.
void TDlgClient::ReadSettings() {
  const Settings settings = SettingsFile(Flow.ProfilePath()).Read();

  Flow.ApplyRegion(settings.RegionLine.c_str());
  // GetReady runs the region chooser when this text is empty, so it must show the name the
  // workflow took from the line.
  RegionText.SetText(Flow.RegionName());
  InstitutionText.SetText(settings.Institution);
  LaboratoryText.SetText(settings.Laboratory);

  for (TColourStatic* display : {&RegionText, &SiteText, &SpaceText, &BagText})
    GiveDisplayColours(*display, settings);
  ListText = settings.TextColour;
  ListBack = settings.BackColour;
  ListSel = settings.SelColour;
  // GiveListColours reads the three members set just above, so they have to be filled first.
  for (TTaggedCombo* box : {&LayerCombo, &FishCombo, &BoneCombo}) GiveListColours(*box);

  Flow.Select(settings.Last);
  BonesEdit.SetText(settings.BonesText);
  // Read back from the control, so that the kept text is what the edit holds.
  LastBonesText = BonesEdit.GetText();
  LabelSetup = ReadLabelSettings(Flow.ProfilePath());
}

void TDlgClient::GiveListColours(TTaggedCombo& box) const {
  box.SetTextColour(ListText.Red, ListText.Green, ListText.Blue);
  box.SetBackColour(ListBack.Red, ListBack.Green, ListBack.Blue);
  box.SetSelColour(ListSel.Red, ListSel.Green, ListSel.Blue);
}

// Still works once the window has gone: ReadControls then changes nothing, and the selection and
// bones text kept by its last full run are written.
void TDlgClient::WriteSettings() {
  ReadControls();
  Settings settings;
  settings.RegionCode = Flow.CurRegion().Code();
  settings.Last = Flow.Selected();
  settings.BonesText = LastBonesText;
  SettingsFile(Flow.ProfilePath()).Write(settings);
}

std::int32_t TDlgClient::ReadControls() {
  // Without a window the controls would answer "nothing chosen"; the last values read are
  // what the form last showed.
  if (!IsWindow()) return Flow.Selected().BonesCount;
  // Starts from a copy because no control read here gives the site and space numbers; a fresh
  // Selection would lose them at Select.
  Selection selection = Flow.Selected();
  selection.LayerNo = LayerCombo.GetTag();
  selection.FishNo = FishCombo.GetTag();
  selection.BoneNo = BoneCombo.GetTag();
  LastBonesText = BonesEdit.GetText();
  selection.BonesCount = ReadBonesCount(LastBonesText);
  Flow.Select(selection);
  return selection.BonesCount;
}
