#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/TWindow.h"

class TControl;
class DialogWidget;

/// The notifications a dialog's command handlers answer.
enum class Notify {
  Clicked,        ///< a push button was pressed (also Enter for the default button, Escape for 2)
  SelChange,      ///< the user chose another line of a list or combo box
  DoubleClicked,  ///< the user double-clicked a line of a row list
};

/// A dialog built from a template. Control objects made with this dialog as parent are attached
/// to the template's control of their id when the window is created, before SetupWindow.
/// Ids 1 and 2 are the Ok and Cancel commands: Enter gives the focused push button, else the
/// default button, else command 1; Escape and a close request give command 2.
class TDialog : public TWindow {
 public:
  /// The template is copied; parent may be none.
  TDialog(TWindow* parent, const DialogTemplate& tmpl);
  ~TDialog() override;

  /// Creates the window non-modally (a child of the parent's widget when there is one, else a
  /// window of its own, not shown): widgets, control objects attached, then SetupWindow.
  /// True when the window still exists afterwards (SetupWindow may have closed it).
  bool Create() override;
  /// Runs the dialog modally: creates it, SetupWindow, then the user (or the installed UiScript)
  /// until CloseWindow; destroys the window and returns the result. A dialog closed during
  /// SetupWindow returns at once with its result, and is never shown. -1 when the dialog
  /// already has a window (made by Create).
  int Execute();

  /// The dialog's own set-up; the controls exist. The base does nothing.
  virtual void SetupWindow();
  /// Modal: ends Execute with result. Non-modal: asks CanClose and destroys the window only
  /// when it agrees. Only the first end of a modal run counts.
  void CloseWindow(int result) override;
  /// Command 1 when no handler is set for it: CloseWindow(1).
  virtual void CmOk();
  /// Command 2 (the Cancel button, Escape, a close request) when no handler is set for it:
  /// CloseWindow(2).
  virtual void CmCancel();

  /// Destroys the window; a modal run still going ends with 2 unless it has already ended.
  void Destroy() override;

  /// The title bar text (the lab's bytes).
  void SetCaption(std::string_view caption);
  /// The title bar text; the template's caption until SetCaption.
  std::string GetCaption() const;

  /// Sets the handler of one notification of one control id (replacing an earlier one).
  void SetCommandHandler(int id, Notify what, std::function<void()> handler);

  /// Presses push button id as the user would, handler and all; nothing when the button is
  /// missing or disabled.
  void PressButton(int id);
  /// Chooses line index of the list or combo box id as the user would: the control's own
  /// reaction, then the SelChange handler. Nothing when there is no such control or line.
  void SelectLine(int id, int index);
  /// The widget of the template's control id, or none. For the window layer and tests.
  QWidget* GetItem(int id) const;
  /// Where the mnemonic of label id leads: the next control in tab order that can take the
  /// focus; none when there is none.
  QWidget* MnemonicBuddy(int id) const;
  /// Gives the control that label id names its accessible name: the label's text as shown,
  /// without the mnemonic mark and the blanks around it. A label names the next control in
  /// template order unless that is a static text or has a text of its own (a button, a check
  /// box). Nothing when the label names no control.
  void NameLabelledControl(int id);

  /// The template the dialog was made from.
  const DialogTemplate& GetTemplate() const { return Template; }

 protected:
  void DetachWidget() override;

 private:
  friend class DialogWidget;
  enum class GroupStep { Next, Previous };

  void BuildWindow();
  QWidget* BuildControl(const ControlTemplate& control, QWidget* dialog);
  void SetTabOrderAndMnemonics();
  QWidget* NextFocusable(size_t index) const;
  QWidget* LabelledControl(size_t index) const;
  void NameFromLabel(size_t index);
  void AttachControls();
  void Command(int id, Notify what);
  void PressDefault();
  void ShowDefaultLook();
  void MoveInGroup(QWidget* from, GroupStep step);
  void UserChoseItem(int id, int index);
  void EndModal(int result);
  DialogWidget* GetDialogWidget() const;
  int RunScripted();
  int RunOnScreen();

  DialogTemplate Template;
  std::string Caption;
  std::map<std::pair<int, Notify>, std::function<void()>> Handlers;
  std::map<int, QPointer<QWidget>> Items;
  std::vector<QPointer<QWidget>> Ordered;  // one per template control, in template order
  bool Modal = false;
  bool Ended = false;
  int Result = 2;
};
