// The bag label printed after a save, when the profile asks for one.
#include "capture/TDlgClient.h"
#include "platform/ui/MessageBox.h"

namespace {

// The text of the current item of a box as the form shows it; empty for none.
std::string CurrentText(const TTaggedCombo& box) {
  const int index = box.GetSelIndex();
  return index < 0 ? std::string() : box.GetString(index);
}

}  // namespace

void TDlgClient::PrintBagLabel(std::string_view entryLine) {
  if (!LabelSetup.Print) return;
  PrintEntryLabel(entryLine, ShownNames());
}

void TDlgClient::PrintEntryLabel(std::string_view entryLine, const LabelNames& names) {
  Flow.NoteLabelled(entryLine);
  Labels.Print(entryLine, names, LabelSetup);
}

LabelNames TDlgClient::ShownNames() const {
  LabelNames names;
  names.regionCode = Flow.CurRegion().Code();
  names.regionName = RegionText.GetText();
  names.siteCode = Flow.CurSite().Code();
  names.siteName = SiteText.GetText();
  names.layerName = CurrentText(LayerCombo);
  names.taxonName = CurrentText(FishCombo);
  names.boneName = CurrentText(BoneCombo);
  return names;
}

void TDlgClient::ReportLabelFailure(const std::string& reason) {
  AskUser("Label not printed:\n" + reason + "\nThe entry is saved.", "Label",
          MbStyle::IconExclamation);
}
