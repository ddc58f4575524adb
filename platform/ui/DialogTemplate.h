#pragma once

#include <string>
#include <vector>

/// The kinds of control a dialog template can hold.
enum class ControlKind {
  Static,           ///< a text label
  PushButton,       ///< a push button (the Default style makes it the default button)
  OwnerDrawButton,  ///< a button drawn by its control object (EvDrawItem)
  Edit,             ///< a one-line edit box
  DropDownList,     ///< a combo box from whose list the user can only choose
  ListBox,          ///< a list of lines, one selectable
  CheckBox,         ///< a check box (Clicked when the user toggles it)
  RowList,          ///< a list of lines asked for only when shown (TRowList), one selectable
};

/// Style flags of a control in a template (combine with |).
namespace CtlStyle {
constexpr unsigned Group = 1u << 0;     ///< first control of a group (arrow keys stay inside)
constexpr unsigned TabStop = 1u << 1;   ///< reached with the Tab key
constexpr unsigned Disabled = 1u << 2;  ///< takes no input and no focus
constexpr unsigned Border = 1u << 3;    ///< a one-pixel frame
constexpr unsigned Default = 1u << 4;   ///< push button pressed by Enter
constexpr unsigned Centred = 1u << 5;   ///< static text centred (left-aligned otherwise)
constexpr unsigned VScroll = 1u << 6;   ///< vertical scroll bar
constexpr unsigned OwnerDrawFixed = 1u
                                    << 7;  ///< list items drawn by the control object, one height
constexpr unsigned HasStrings = 1u << 8;   ///< list items carry their texts
constexpr unsigned NotifyOwner = 1u << 9;  ///< list box tells its dialog of the user's actions
constexpr unsigned NoIntegralHeight = 1u << 10;  ///< list box keeps its template height exactly
constexpr unsigned AutoHScroll =
    1u << 11;  ///< edit box scrolls; without it, typing stops at its width
}  // namespace CtlStyle

/// Style flags of a dialog in a template.
namespace DlgStyle {
constexpr unsigned Caption = 1u << 0;      ///< a title bar
constexpr unsigned SysMenu = 1u << 1;      ///< a system menu and close box
constexpr unsigned MinimizeBox = 1u << 2;  ///< a minimise box
constexpr unsigned ModalFrame = 1u << 3;   ///< a dialog frame
constexpr unsigned Popup = 1u << 4;        ///< a window of its own (not a child)
}  // namespace DlgStyle

/// One control of a template; position and size in dialog units. Id -1 is a label with no id.
struct ControlTemplate {
  int Id = -1;
  ControlKind Kind = ControlKind::Static;
  std::string Text;  ///< the lab's bytes; '&' marks the mnemonic letter
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  unsigned Style = 0;
};

/// A dialog template: the dialog and its controls in template order, which is the tab order.
/// Every dialog uses the one dialog font (see DialogUnits.h).
struct DialogTemplate {
  int Id = 0;
  std::string Caption;
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  unsigned Style = 0;
  std::vector<ControlTemplate> Controls;
};
