/*
 * Lets the user correct the layer, bones count, bone and taxon of an entry that already exists as
 * a line. The constructor keeps the entry as Original, SetupWindow shows its values in the
 * controls, and CmOk reads them back over a copy of Original. Only values that pass the checks
 * reach Result, and the dialog then closes with 1. No file is written here.
 */
#include "capture/CorrectDialog.h"

#include <string>
#include <vector>

#include "capture/EntryRewrite.h"
#include "capture/TDlgClient.h"
#include "refdata/TextUtils.h"
#include "resources/Resources.h"

namespace {

// The entry's item is found by its number: two names may begin alike ("Otolith" and
// "Otolith, sagitta"). A number no longer in the list leaves none current, so Ok refuses.
void Fill(TTaggedCombo& box, const std::vector<NamedItem>& items, std::int32_t current) {
  box.ClearList();
  int selected = -1;
  for (const NamedItem& item : items) {
    const int index = box.AddTagged(item.name, item.number);
    // The index is the one the box returned for this item, and the first item with the number wins
    // if it occurs twice.
    if (item.number == current && selected < 0) selected = index;
  }
  box.SelectIndex(selected);
}

}  // namespace

CorrectDialog::CorrectDialog(TDlgClient& form, const ReviewNames& names, std::string_view line,
                             const EntryLine& entry)
    : TDialog(&form, DialogResource(CorrectTemplateId)),
      LayerCombo(this, TDlgClient::IdLayerCombo, 200),
      BonesEdit(this, TDlgClient::IdBonesEdit, 255),
      BoneCombo(this, TDlgClient::IdBoneCombo, 200),
      FishCombo(this, TDlgClient::IdFishCombo, 200),
      Form(form),
      Names(names),
      Code(WrittenSpaceCode(line, entry)),
      Original(entry) {
  // SetupWindow picks the layers by this code, so it must be set before then. Result starts equal
  // to Original and stays so until Ok accepts.
  Original.spaceCode = Code;
  Result = Original;
  // The ids from IdBones1 to IdBones9 must be consecutive, since the digit comes from the offset:
  // IdBones1 + 6 gives '7'. Ten needs its own handler below.
  for (int id = TDlgClient::IdBones1; id <= TDlgClient::IdBones9; ++id) {
    const std::string digit(1, static_cast<char>('1' + (id - TDlgClient::IdBones1)));
    SetCommandHandler(id, Notify::Clicked, [this, digit] {
      // Selecting the whole text first makes the digit replace it: with 12 in the box, button 3
      // gives 3, not 123.
      BonesEdit.SetSelection(0, 32767);
      BonesEdit.Insert(digit);
    });
  }
  SetCommandHandler(TDlgClient::IdBones10, Notify::Clicked, [this] {
    BonesEdit.SetSelection(0, 32767);
    BonesEdit.Insert("10");
  });
}

void CorrectDialog::SetupWindow() {
  for (TTaggedCombo* box : {&LayerCombo, &BoneCombo, &FishCombo}) Form.GiveListColours(*box);
  Fill(LayerCombo, Names.LayersOf(Original.spaceCode), Original.layerNumber);
  Fill(BoneCombo, Names.Bones(), Original.boneNumber);
  Fill(FishCombo, Names.Taxa(), Original.taxonNumber);
  BonesEdit.SetText(std::to_string(Original.bonesCount));
}

EntryLine CorrectDialog::FromControls() const {
  // Starting from Original keeps the fields that have no control here.
  EntryLine entry = Original;
  entry.layerNumber = LayerCombo.GetTag();
  entry.boneNumber = BoneCombo.GetTag();
  entry.taxonNumber = FishCombo.GetTag();
  const std::string bones = BonesEdit.GetText();
  entry.bonesCount = ReadNumber(bones.c_str());
  return entry;
}

void CorrectDialog::CmOk() {
  const EntryLine entry = FromControls();
  // The checks of a save, in its order and words.
  const char* failure = entry.layerNumber <= 0   ? "No layer selected\nData not saved"
                        : entry.taxonNumber <= 0 ? "No fish eh?\nData not saved"
                        : entry.boneNumber <= 0  ? "Please select a nice juicy bone\nData not saved"
                        : entry.bonesCount == 0 ? "No bones in a bag is just silly!\nData not saved"
                                                : nullptr;
  // Only the first failed check is told; the dialog stays open with Result unchanged.
  if (failure) {
    Form.ReportError(failure);
    return;
  }
  Result = entry;
  CloseWindow(1);
}
