#pragma once

#include "capture/ReviewNames.h"
#include "controls/TTaggedCombo.h"
#include "platform/ui/TDialog.h"
#include "platform/ui/TEdit.h"
#include "refdata/EntryLine.h"

class TDlgClient;

/// "Correct entry": the form's own controls for an entry's context (of its space), number of
/// bones with the ten number buttons, bone and taxon, preset to the entry, the lists in the
/// colours of the form's lists. "&Ok" checks them as a save does (the form's message) and ends
/// with 1; the entry's space and bag never change.
class CorrectDialog : public TDialog {
 public:
  /// entry as read from line.
  CorrectDialog(TDlgClient& form, const ReviewNames& names, std::string_view line,
                const EntryLine& entry);

  void SetupWindow() override;
  void CmOk() override;

  /// The entry as Ok found the controls (the window is gone by then); before Ok, as it was.
  /// Its code views this dialog's.
  const EntryLine& Corrected() const { return Result; }

  TTaggedCombo LayerCombo;
  TEdit BonesEdit;
  TTaggedCombo BoneCombo;
  TTaggedCombo FishCombo;

 private:
  TDlgClient& Form;
  const ReviewNames& Names;
  std::string Code;  // the entry's space code, which Original views
  EntryLine Original;
  EntryLine Result;

  /// The entry as the controls give it now.
  EntryLine FromControls() const;
};
