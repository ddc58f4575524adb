/*
 * Builds the program's dialog layouts in code, as lists of controls with id, kind, text, position,
 * size and style, and hands them out by id. Each dialog has its own builder that fills a
 * DialogTemplate. The capture form and the correction both take their entry block from
 * EntryControls, so a change to that block shows in both. DialogResource keeps the finished
 * templates and returns references to them. Labels share the id -1 and so cannot be told apart by
 * id; a control that code must reach needs an id of its own.
 */
#include "resources/Resources.h"

#include <vector>

#include "resources/bonarix_icon.xpm"

namespace {

using namespace CtlStyle;
using K = ControlKind;

// Shared by the three lists of EntryControls, so they behave alike in both dialogs.
constexpr unsigned DropDown = OwnerDrawFixed | HasStrings | VScroll;

// What an entry is made of, as the form and the correction both show it: the context, the number
// of bones with its ten buttons, the bone and the taxon; moved down by top dialog units (0: where
// the correction shows them).
std::vector<ControlTemplate> EntryControls(int top) {
  // The number buttons take ids 119 to 127 for 1 to 9, but ten has 118, the id before them. The id
  // less 118 is thus the digit marked by '&': 125 gives 7, and 118 gives 0, which stands for ten.
  std::vector<ControlTemplate> controls = {
      {-1, K::Static, "S&tratigraphic context:", 5, 8, 70, 8, Group},
      {115, K::DropDownList, "", 75, 6, 225, 102, DropDown | Group | TabStop},
      {-1, K::Static, "&Number of bones:", 5, 24, 60, 8, 0},
      {112, K::Edit, "", 70, 22, 30, 12, Border | Group | TabStop},
      {119, K::PushButton, "&1", 105, 22, 15, 14, TabStop},
      {120, K::PushButton, "&2", 125, 22, 15, 14, TabStop},
      {121, K::PushButton, "&3", 145, 22, 15, 14, TabStop},
      {122, K::PushButton, "&4", 165, 22, 15, 14, TabStop},
      {123, K::PushButton, "&5", 185, 22, 15, 14, TabStop},
      {124, K::PushButton, "&6", 205, 22, 15, 14, TabStop},
      {125, K::PushButton, "&7", 225, 22, 15, 14, TabStop},
      {126, K::PushButton, "&8", 245, 22, 15, 14, TabStop},
      {127, K::PushButton, "&9", 265, 22, 15, 14, TabStop},
      {118, K::PushButton, "1&0", 285, 22, 15, 14, TabStop},
      {-1, K::Static, "&Bone identified:", 5, 40, 60, 8, 0},
      {110, K::DropDownList, "", 75, 38, 225, 140, DropDown | TabStop},
      {-1, K::Static, "Ta&xon identified:", 5, 56, 60, 8, 0},
      {132, K::DropDownList, "", 75, 54, 225, 118, DropDown | TabStop},
  };
  // Only y changes, and only in this call's own copy of the list. With a top of 90 the context
  // label moves from 8 to 98 and the taxon label from 56 to 146.
  for (ControlTemplate& control : controls) control.y += top;
  return controls;
}

DialogTemplate CaptureForm() {
  DialogTemplate t;
  t.Id = CaptureFormTemplateId;
  t.Caption = "Fish data capture";
  t.x = 0;
  t.y = 0;
  t.w = 305;
  t.h = 198;
  t.Style = DlgStyle::Caption | DlgStyle::SysMenu | DlgStyle::MinimizeBox | DlgStyle::ModalFrame;
  // The OwnerDrawButton entries are displays, not buttons to press, which is why each carries
  // Disabled. The rows given here end at y 88, above the entry block that is appended next.
  t.Controls = {
      {-1, K::Static, "Region:", 5, 36, 30, 8, 0},
      {113, K::OwnerDrawButton, "", 40, 36, 200, 10, Disabled},
      {116, K::PushButton, "Change &Region", 245, 34, 55, 12, Group | TabStop},
      {-1, K::Static, "Archaeological Site:", 5, 50, 65, 8, 0},
      {130, K::OwnerDrawButton, "", 75, 48, 165, 10, Disabled | Group},
      {117, K::PushButton, "Change S&ite", 245, 48, 55, 12, TabStop},
      {-1, K::Static, "Space name:", 5, 64, 65, 8, 0},
      {135, K::OwnerDrawButton, "", 75, 62, 165, 10, Disabled | Group},
      {134, K::PushButton, "Change S&pace", 245, 62, 55, 12, TabStop},
      {-1, K::Static, "Site code:", 5, 78, 35, 8, Group},
      {129, K::Static, "", 45, 78, 30, 8, Group},
      {-1, K::Static, "Space code:", 95, 78, 45, 8, 0},
      {131, K::Static, "", 145, 78, 30, 8, Group},
  };
  // An offset of 90 fits the block between the site and space codes above it and the Family row at
  // 160: its last label ends at 146 + 8 = 154. A row added to EntryControls would need the
  // controls below moved down and the dialog made taller.
  const std::vector<ControlTemplate> entry = EntryControls(90);
  t.Controls.insert(t.Controls.end(), entry.begin(), entry.end());
  // Each letter or digit marked by '&' is used once across the whole form, the entry block
  // included, so a new control here needs one that is still free.
  t.Controls.insert(
      t.Controls.end(),
      {
          {-1, K::Static, "Family:", 5, 160, 30, 8, 0},
          {114, K::Static, "", 35, 160, 110, 8, Group},
          {-1, K::Static, "Catching method:", 150, 160, 60, 8, Group},
          {133, K::Static, "", 210, 160, 90, 8, Group},
          {-1, K::Static, "New bag number:", 5, 176, 60, 8, Group},
          {111, K::OwnerDrawButton, "", 70, 172, 85, 22, Disabled | Border},
          {128, K::PushButton, "&Save entry", 165, 176, 65, 12, Default | TabStop},
          {136, K::PushButton, "Exit", 255, 176, 30, 12, Group | TabStop},
          // In the column of the Change buttons, the row under them, where nothing stood.
          {140, K::PushButton, "Re&view entries", 245, 76, 55, 12, Group | TabStop},
          // The lab's institution and laboratory, which the form shows from its profile.
          {141, K::Static, "", 37, 4, 230, 10, Centred | Group},
          {142, K::Static, "", 37, 14, 230, 10, Centred},
          {-1, K::Static, "Capture Archaeological Fish Bone Identifications", 37, 24, 230, 10,
           Centred},
      });
  return t;
}

DialogTemplate PickList() {
  DialogTemplate t;
  t.Id = PickListTemplateId;
  // The caption and the prompt are filler texts that show as they stand unless the opener replaces
  // them; the prompt has an id of its own for that, unlike the plain labels.
  t.Caption = "Need caption";
  t.x = 6;
  t.y = 15;
  t.w = 238;
  t.h = 123;
  t.Style = DlgStyle::Popup | DlgStyle::Caption | DlgStyle::ModalFrame;
  t.Controls = {
      {138, K::Static, "Need label", 5, 2, 150, 8, Centred | Group},
      {137, K::ListBox, "", 5, 12, 231, 92,
       Border | VScroll | TabStop | NotifyOwner | NoIntegralHeight},
      {2, K::PushButton, "Cancel", 132, 108, 48, 12, Group},
      {1, K::PushButton, "&Ok", 184, 108, 48, 12, TabStop},
  };
  return t;
}

DialogTemplate Review() {
  DialogTemplate t;
  t.Id = ReviewTemplateId;
  t.Caption = "Review entries";
  // No x or y is set here or in Correct, so both keep the position a new DialogTemplate starts
  // with.
  t.w = 305;
  t.h = 190;
  t.Style = DlgStyle::Popup | DlgStyle::Caption | DlgStyle::SysMenu | DlgStyle::ModalFrame;
  // Close has id 2, which is Cancel's in the other dialogs, and no button here has id 1: the
  // review has nothing to confirm as a whole. The default button is Correct.
  t.Controls = {
      {150, K::RowList, "", 5, 5, 295, 140, Border | VScroll | Group | TabStop},
      {151, K::CheckBox, "&Earlier entries", 5, 152, 70, 10, Group | TabStop},
      {-1, K::Static, "&Bag number:", 120, 153, 45, 8, Group},
      {152, K::Edit, "", 165, 151, 35, 12, Border | Group | TabStop},
      {153, K::PushButton, "&Find bag", 205, 151, 45, 12, TabStop},
      {154, K::PushButton, "&Correct", 5, 171, 55, 14, Default | Group | TabStop},
      {155, K::PushButton, "&Print label", 65, 171, 55, 14, TabStop},
      {156, K::PushButton, "&Remove last entry", 125, 171, 75, 14, TabStop},
      {2, K::PushButton, "Close", 250, 171, 50, 14, TabStop},
  };
  return t;
}

// The form's own controls for what a correction may change, with the form's labels and ids.
DialogTemplate Correct() {
  DialogTemplate t;
  t.Id = CorrectTemplateId;
  t.Caption = "Correct entry";
  t.w = 305;
  t.h = 92;
  t.Style = DlgStyle::Popup | DlgStyle::Caption | DlgStyle::SysMenu | DlgStyle::ModalFrame;
  // With a top of 0 the last label ends at y 64, which leaves room for the buttons at 74 to 88
  // within the height of 92.
  t.Controls = EntryControls(0);
  t.Controls.insert(t.Controls.end(),
                    {
                        {2, K::PushButton, "Cancel", 196, 74, 50, 14, Group | TabStop},
                        {1, K::PushButton, "&Ok", 250, 74, 50, 14, Default | TabStop},
                    });
  return t;
}

}  // namespace

const DialogTemplate& DialogResource(int id) {
  // All the templates are built on the first call, whichever id is asked for, and live until the
  // program ends. Callers may therefore keep the reference, and every call with the same id gives
  // the same object.
  static const DialogTemplate captureForm = CaptureForm();
  static const DialogTemplate pickList = PickList();
  static const DialogTemplate review = Review();
  static const DialogTemplate correct = Correct();
  static const DialogTemplate none;
  if (id == ReviewTemplateId) return review;
  if (id == CorrectTemplateId) return correct;
  if (id == CaptureFormTemplateId) return captureForm;
  if (id == PickListTemplateId) return pickList;
  // An unknown id is reported only by the empty control list, so a caller has to test
  // Controls.empty(), as the dialog renderer does.
  return none;
}

// The picture is compiled into the program, so the caller must not free it; an unknown id gives
// null.
const char* const* IconResource(int id) { return id == AppIconId ? bonarix_icon_xpm : nullptr; }
