/*
 * Turns a dialog template into Qt widgets and runs the result either modeless, inside a parent, or
 * modally. Create and Execute both build the widgets, attach the control objects and then call
 * SetupWindow, in that order, since control objects have no window until they are attached.
 * Ordered holds one widget per template control at the same index, which the group, default-button
 * and label code depends on, while Items finds a widget by id. Notifications end in Command, which
 * prefers a registered handler to the built-in OK and Cancel. Modal, Ended and Result carry the
 * state of a modal run.
 */
#include "platform/ui/TDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/DialogWidget.h"
#include "platform/ui/FittingLineEdit.h"
#include "platform/ui/LabText.h"
#include "platform/ui/LineListWidget.h"
#include "platform/ui/OwnerDrawButton.h"
#include "platform/ui/OwnerDrawCombo.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TRowList.h"
#include "platform/ui/UiScript.h"

namespace {

bool Has(const ControlTemplate& control, unsigned style) { return (control.Style & style) != 0; }

Qt::WindowFlags TopLevelFlags(unsigned style) {
  // CustomizeWindowHint switches off Qt's default title bar parts, so the window gets just the
  // ones the template's style asks for.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (style & DlgStyle::Caption) flags |= Qt::WindowTitleHint;
  if (style & DlgStyle::SysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & DlgStyle::MinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

// The height of one item of a drop-down list, and of the closed box: the selection field (as
// tall as an item) in the box's frame.
int ComboItemHeight() { return DialogBaseUnits().cy + 2; }
int ClosedComboHeight(int itemHeight) { return itemHeight + 4; }

QLabel* MakeLabel(const ControlTemplate& control, QWidget* dialog) {
  auto* label = new QLabel(dialog);
  // Plain text keeps Qt from guessing that a text with tags in it is rich text and interpreting
  // them.
  label->setTextFormat(Qt::PlainText);
  label->setText(FromLab(control.Text));
  label->setAlignment((Has(control, CtlStyle::Centred) ? Qt::AlignHCenter : Qt::AlignLeft) |
                      Qt::AlignTop);
  return label;
}

QListWidget* MakeList(const ControlTemplate& control, QWidget* dialog) {
  auto* list = new LineListWidget(dialog);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  list->setSortingEnabled(false);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Has(control, CtlStyle::VScroll) ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
  if (!Has(control, CtlStyle::Border)) list->setFrameShape(QFrame::NoFrame);
  return list;
}

// The application's style with one change: a drop-down list opens as a plain list of the
// number of items set (its template's height) with a scroll bar. The menu-like popup that the
// style would use shows every item down the screen, with only arrows to scroll a long list.
class ListPopupStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// One for every box; it lives as long as the process, since widgets do not own their style.
QStyle* ListPopup() {
  // The base style is given by name, so the proxy makes its own instance; given the application's
  // style object, it would take ownership of it. The first call fixes the style and needs a
  // running QApplication.
  static QStyle* const style = new ListPopupStyle(QApplication::style()->name());
  return style;
}

// What a screen reader says for a label: its text without the mnemonic mark ("&&" is one '&')
// and without the blanks that pad it.
QString SpokenLabel(const QString& text) {
  QString spoken;
  spoken.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A '&' is skipped and the character after it is kept whatever it is: "&Name" gives "Name" and
    // "R&&D" gives "R&D". A '&' at the very end has nothing after it and is dropped.
    if (text[i] == QChar('&') && ++i == text.size()) break;
    spoken += text[i];
  }
  return spoken.trimmed();
}

QComboBox* MakeCombo(const ControlTemplate& control, QWidget* dialog, int itemHeight) {
  QComboBox* combo = Has(control, CtlStyle::OwnerDrawFixed)
                         ? new OwnerDrawCombo(control.Id, itemHeight, dialog)
                         : new QComboBox(dialog);
  combo->setEditable(false);
  combo->setStyle(ListPopup());
  // A list made before the style was set had its scroll bar taken away for the menu-like popup.
  combo->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return combo;
}

}  // namespace

TDialog::TDialog(TWindow* parent, const DialogTemplate& tmpl)
    : TWindow(parent), Template(tmpl), Caption(tmpl.Caption) {}

TDialog::~TDialog() {
  if (DialogWidget* widget = GetDialogWidget()) widget->Forget();
}

// Null both without a window and when the window is some other kind of widget, so callers test the
// result.
DialogWidget* TDialog::GetDialogWidget() const { return dynamic_cast<DialogWidget*>(GetWidget()); }

bool TDialog::Create() {
  if (IsWindow()) return true;
  Modal = false;
  BuildWindow();
  AttachControls();
  SetupWindow();
  // SetupWindow may already have closed the dialog, so success is judged by whether a window is
  // left.
  return IsWindow();
}

// Runs the dialog modally and returns its result, or -1 at once when it already has a window.
// Result starts as 2, the Cancel answer, which stands if nothing else is chosen.
int TDialog::Execute() {
  if (IsWindow()) return -1;
  Modal = true;
  Ended = false;
  Result = 2;
  BuildWindow();
  AttachControls();
  SetupWindow();
  // An answer given during SetupWindow skips the loop altogether.
  if (!Ended) Result = UiScript::Headless() ? RunScripted() : RunOnScreen();
  // Ended is true by now on each path, so the EndModal(2) inside Destroy returns early and cannot
  // replace the answer: a Result of 1 stays 1.
  Destroy();
  Modal = false;
  return Result;
}

int TDialog::RunScripted() {
  // With no script step for this dialog it is cancelled, and a step that leaves it open is
  // reported and then cancelled, so a scripted run never waits for a user.
  if (!UiScript::TakeDialog(*this)) {
    EndModal(2);
    return Result;
  }
  if (!Ended) {
    UiScript::Fail("dialog \"" + Caption + "\" was left open by its script step");
    EndModal(2);
  }
  return Result;
}

int TDialog::RunOnScreen() {
  // The value of exec is ignored because EndModal stores the answer in Result before it stops the
  // loop.
  if (DialogWidget* widget = GetDialogWidget()) widget->exec();
  Ended = true;
  return Result;
}

void TDialog::SetupWindow() {}

// The first answer wins. Ended is set before done is called, so a further call made while the
// widget closes returns at once.
void TDialog::EndModal(int result) {
  if (Ended) return;
  Ended = true;
  Result = result;
  if (DialogWidget* widget = GetDialogWidget()) widget->done(result);
}

void TDialog::CloseWindow(int result) {
  // A modal dialog only ends its loop here; its window lives on until Execute destroys it after
  // the loop returns.
  if (Modal) {
    EndModal(result);
    return;
  }
  TWindow::CloseWindow(result);
}

void TDialog::CmOk() { CloseWindow(1); }

void TDialog::CmCancel() { CloseWindow(2); }

void TDialog::Destroy() {
  if (Modal) EndModal(2);
  TWindow::Destroy();
}

void TDialog::DetachWidget() {
  // The modal run ends first because EndModal needs the widget still attached to stop its loop.
  // Clearing the two tables afterwards makes GetItem answer null.
  if (Modal) EndModal(2);
  if (DialogWidget* widget = GetDialogWidget()) widget->Forget();
  Items.clear();
  Ordered.clear();
  TWindow::DetachWidget();
}

void TDialog::SetCaption(std::string_view caption) {
  // Stored even without a window, since BuildWindow takes the title from Caption.
  Caption = std::string(caption);
  if (QWidget* widget = GetWidget()) widget->setWindowTitle(FromLab(Caption));
}

std::string TDialog::GetCaption() const { return Caption; }

void TDialog::SetCommandHandler(int id, Notify what, std::function<void()> handler) {
  // A second handler for the same id and notification replaces the first. An empty function is
  // stored too, and then silences the built-in action for ids 1 and 2.
  Handlers[{id, what}] = std::move(handler);
}

void TDialog::PressButton(int id) {
  // The click goes through the button's own signal, as a user's would; Qt ignores it on a disabled
  // button.
  if (auto* button = qobject_cast<QAbstractButton*>(GetItem(id))) button->click();
}

void TDialog::SelectLine(int id, int index) {
  QWidget* item = GetItem(id);
  if (auto* combo = qobject_cast<QComboBox*>(item)) {
    if (index < 0 || index >= combo->count()) return;
    // Setting the index from code does not emit activated, the signal that reports a user's
    // choice, so UserChoseItem is called directly.
    combo->setCurrentIndex(index);
    UserChoseItem(id, index);
    return;
  }
  if (auto* list = qobject_cast<QListWidget*>(item)) {
    if (index < 0 || index >= list->count()) return;
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);  // notifies like a click
  }
}

QWidget* TDialog::GetItem(int id) const {
  const auto found = Items.find(id);
  return found == Items.end() ? nullptr : found->second.data();
}

void TDialog::Command(int id, Notify what) {
  const auto found = Handlers.find({id, what});
  if (found != Handlers.end()) {
    const std::function<void()> handler = found->second;  // the handler may replace itself
    if (handler) handler();
    return;
  }
  // Without a handler only a click has a built-in meaning: id 1 acts as OK and id 2 as Cancel.
  if (what != Notify::Clicked) return;
  if (id == 1) CmOk();
  if (id == 2) CmCancel();
}

void TDialog::PressDefault() {
  for (size_t i = 0; i < Template.Controls.size() && i < Ordered.size(); ++i) {
    const ControlTemplate& control = Template.Controls[i];
    if (control.Kind != ControlKind::PushButton || !Has(control, CtlStyle::Default)) continue;
    // The search ends at the first button marked default even when it is disabled, so Enter then
    // does nothing rather than falling through to id 1. That fallback is for templates without a
    // default button.
    if (auto* button = qobject_cast<QPushButton*>(Ordered[i].data()); button && button->isEnabled())
      button->click();
    return;
  }
  Command(1, Notify::Clicked);
}

// Enter presses the focused push button, else the template's default button. Qt moves the
// default look on its own: onto the first push button after the focus when a dialog is shown,
// back onto a button it once chose when the focus leaves another, and off the template's default
// for good in a dialog that is a frame's client. So after every move of the focus the look is
// put back where Enter acts, as the window system keeps it.
void TDialog::ShowDefaultLook() {
  QPushButton* focused = nullptr;
  std::vector<std::pair<QPushButton*, bool>> buttons;
  for (size_t i = 0; i < Template.Controls.size() && i < Ordered.size(); ++i) {
    const ControlTemplate& control = Template.Controls[i];
    auto* button = qobject_cast<QPushButton*>(Ordered[i].data());
    if (control.Kind != ControlKind::PushButton || !button) continue;
    if (button->hasFocus()) focused = button;
    buttons.emplace_back(button, Has(control, CtlStyle::Default));
  }
  // The look is taken off first: giving it to a button may hand it on to another.
  for (const auto& [button, isDefault] : buttons) {
    // With OK the template's default and Help focused, OK loses the look here and Help gains it
    // below. Once the focus moves to an edit box, focused is null, so Help loses it and OK gets it
    // back.
    if (button != focused && (focused || !isDefault)) button->setDefault(false);
  }
  for (const auto& [button, isDefault] : buttons) {
    if (button == focused || (!focused && isDefault)) button->setDefault(true);
  }
}

void TDialog::UserChoseItem(int id, int index) {
  // The list of children is copied because EvSelChange may change it while the loop runs. The
  // control hears of the choice before the dialog's handler does, so the handler sees the control
  // already updated.
  for (TWindow* child : std::vector<TWindow*>(GetChildren())) {
    auto* combo = dynamic_cast<TComboBox*>(child);
    if (combo && combo->GetId() == id && combo->IsWindow()) combo->EvSelChange(index);
  }
  Command(id, Notify::SelChange);
}

void TDialog::MoveInGroup(QWidget* from, GroupStep step) {
  const int count = static_cast<int>(Ordered.size());
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (Ordered[i] == from) at = i;
  }
  if (at < 0) return;
  // The group runs from the nearest control at or before this one with the Group style up to, but
  // not including, the next such control.
  int first = at;
  while (first > 0 && !Has(Template.Controls[first], CtlStyle::Group)) --first;
  int end = at + 1;
  while (end < count && !Has(Template.Controls[end], CtlStyle::Group)) ++end;
  const int size = end - first;
  for (int k = 1; k < size; ++k) {
    // Both directions wrap within the group. With first 2 and size 4, Next from index 5 gives (3 +
    // 1) % 4 = 0, so index 2; the other way from index 2 gives (0 + 3) % 4 = 3, so index 5.
    // Stopping k before size leaves out the starting control.
    const int offset = step == GroupStep::Next ? k : size - k;
    QWidget* candidate = Ordered[first + (at - first + offset) % size].data();
    if (candidate && candidate->isEnabled() && candidate->focusPolicy() != Qt::NoFocus) {
      candidate->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void TDialog::BuildWindow() {
  QWidget* parentWidget = GetParent() ? GetParent()->GetWidget() : nullptr;
  auto* widget = new DialogWidget(*this, parentWidget);
  const TRect size = MapDialogRect(TRect{0, 0, Template.w, Template.h});
  // A modeless dialog with a parent widget becomes a plain child at the parent's corner, which is
  // how it fills a frame; others become windows of their own.
  if (!Modal && parentWidget) {
    widget->setWindowFlags(Qt::Widget);
    widget->move(0, 0);
  } else {
    widget->setWindowFlags(TopLevelFlags(Template.Style));
    // Placed from the owner's client area while the owner is on screen; else where the
    // window system puts new windows.
    if (parentWidget && parentWidget->isVisible()) {
      // Only a point is needed, so an empty rectangle carries x and y through the conversion to
      // pixels.
      const TRect at = MapDialogRect(TRect{Template.x, Template.y, Template.x, Template.y});
      widget->move(parentWidget->mapToGlobal(QPoint(at.left, at.top)));
    }
  }
  widget->setFont(DialogFont());
  widget->setFixedSize(size.Width(), size.Height());
  widget->setWindowTitle(FromLab(Caption));
  AttachWidget(widget, WidgetOwnership::Owned);
  Items.clear();
  Ordered.clear();
  for (const ControlTemplate& control : Template.Controls) {
    QWidget* item = BuildControl(control, widget);
    Ordered.emplace_back(item);
    // Id -1 is never entered, so such controls cannot be looked up, and of several controls
    // sharing an id the first one is found.
    if (control.Id != -1 && !Items.count(control.Id)) Items[control.Id] = item;
  }
  SetTabOrderAndMnemonics();
}

QWidget* TDialog::BuildControl(const ControlTemplate& control, QWidget* dialog) {
  auto* owner = static_cast<DialogWidget*>(dialog);
  const int id = control.Id;
  const int itemHeight = ComboItemHeight();
  TRect px =
      MapDialogRect(TRect{control.x, control.y, control.x + control.w, control.y + control.h});
  QWidget* item = nullptr;
  switch (control.Kind) {
    case ControlKind::Static:
      item = MakeLabel(control, dialog);
      item->installEventFilter(dialog);  // its mnemonic, should it have one
      break;
    case ControlKind::PushButton: {
      auto* button = new QPushButton(FromLab(control.Text), dialog);
      button->setAutoDefault(true);
      button->setDefault(Has(control, CtlStyle::Default));
      button->installEventFilter(dialog);
      // The dialog's widget is the connection's context object, so the connection ends when that
      // widget is deleted.
      QObject::connect(button, &QPushButton::clicked, owner,
                       [owner, id] { owner->Send(id, Notify::Clicked); });
      item = button;
      break;
    }
    case ControlKind::OwnerDrawButton: {
      auto* button = new OwnerDrawButton(id, Has(control, CtlStyle::Border), dialog);
      QObject::connect(button, &QPushButton::clicked, owner,
                       [owner, id] { owner->Send(id, Notify::Clicked); });
      item = button;
      break;
    }
    case ControlKind::Edit: {
      QLineEdit* edit =
          Has(control, CtlStyle::AutoHScroll) ? new QLineEdit(dialog) : new FittingLineEdit(dialog);
      edit->setFrame(Has(control, CtlStyle::Border));
      edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      item = edit;
      break;
    }
    case ControlKind::DropDownList: {
      QComboBox* combo = MakeCombo(control, dialog, itemHeight);
      const int closed = ClosedComboHeight(itemHeight);
      // The template's height covers the box with its list open. With items of 18 pixels the
      // closed box takes 22, so a height of 130 shows (130 - 22) / 18 = 6 items; one too small for
      // any still shows 1.
      combo->setMaxVisibleItems(std::max(1, (px.Height() - closed) / itemHeight));
      px.bottom = px.top + closed;
      // The activated signal comes from the user's choice alone, so selecting an item from code
      // sends no notification.
      QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), owner,
                       [owner, id](int index) { owner->Chose(id, index); });
      item = combo;
      break;
    }
    case ControlKind::ListBox: {
      QListWidget* list = MakeList(control, dialog);
      // Unlike the combo's signal, this one also fires when code changes the selection, which
      // SelectLine relies on.
      QObject::connect(list, &QListWidget::itemSelectionChanged, owner,
                       [owner, id] { owner->Send(id, Notify::SelChange); });
      item = list;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(FromLab(control.Text), dialog);
      QObject::connect(box, &QCheckBox::clicked, owner,
                       [owner, id] { owner->Send(id, Notify::Clicked); });
      item = box;
      break;
    }
    case ControlKind::RowList: {
      QListView* list = MakeRowList(dialog, Has(control, CtlStyle::Border));
      QObject::connect(list, &QListView::doubleClicked, owner,
                       [owner, id] { owner->Send(id, Notify::DoubleClicked); });
      item = list;
      break;
    }
  }
  item->setGeometry(px.left, px.top, px.Width(), px.Height());
  const bool focusable = control.Kind != ControlKind::Static && !Has(control, CtlStyle::Disabled);
  // Without TabStop a control takes the focus by mouse but is passed over by Tab. One disabled in
  // the template gets NoFocus, so enabling it is not enough to let it take the focus.
  item->setFocusPolicy(!focusable                        ? Qt::NoFocus
                       : Has(control, CtlStyle::TabStop) ? Qt::StrongFocus
                                                         : Qt::ClickFocus);
  item->setEnabled(!Has(control, CtlStyle::Disabled));
  return item;
}

void TDialog::SetTabOrderAndMnemonics() {
  QWidget* previous = nullptr;
  for (size_t i = 0; i < Ordered.size(); ++i) {
    QWidget* item = Ordered[i].data();
    if (item->focusPolicy() == Qt::NoFocus) continue;
    // Tab order follows template order, linking each focusable control to the one before it: for
    // edit, label, list the link goes from edit to list.
    if (previous) QWidget::setTabOrder(previous, item);
    previous = item;
  }
  // A label's mnemonic focuses the next control that can take the focus.
  for (size_t i = 0; i < Ordered.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(Ordered[i].data());
    if (!label || Template.Controls[i].Text.find('&') == std::string::npos) continue;
    // The buddy comes later in the template than its label, so this needs all the widgets built.
    label->setBuddy(NextFocusable(i));
  }
  for (size_t i = 0; i < Ordered.size(); ++i) NameFromLabel(i);
}

QWidget* TDialog::LabelledControl(size_t index) const {
  if (index + 1 >= Ordered.size() || index + 1 >= Template.Controls.size()) return nullptr;
  if (Template.Controls[index].Kind != ControlKind::Static) return nullptr;
  const ControlTemplate& next = Template.Controls[index + 1];
  // Only a control without text of its own is named by the label just before it; a button with a
  // caption keeps that as its name.
  if (next.Kind == ControlKind::Static || !next.Text.empty()) return nullptr;
  return Ordered[index + 1].data();
}

void TDialog::NameFromLabel(size_t index) {
  QWidget* named = LabelledControl(index);
  auto* label = qobject_cast<QLabel*>(Ordered[index].data());
  // The text is read from the label widget rather than the template, so a label changed since it
  // was built gives its present text.
  if (named && label) named->setAccessibleName(SpokenLabel(label->text()));
}

void TDialog::NameLabelledControl(int id) {
  for (size_t i = 0; i < Ordered.size() && i < Template.Controls.size(); ++i) {
    // Each control with this id is tried, not just the first as in GetItem.
    if (Template.Controls[i].Id == id) NameFromLabel(i);
  }
}

QWidget* TDialog::NextFocusable(size_t index) const {
  // The search does not wrap, so a label after the last focusable control gets null.
  for (size_t j = index + 1; j < Ordered.size(); ++j) {
    if (Ordered[j] && Ordered[j]->focusPolicy() != Qt::NoFocus) return Ordered[j].data();
  }
  return nullptr;
}

QWidget* TDialog::MnemonicBuddy(int id) const {
  for (size_t i = 0; i < Ordered.size() && i < Template.Controls.size(); ++i) {
    if (Template.Controls[i].Id == id) return NextFocusable(i);
  }
  return nullptr;
}

void TDialog::AttachControls() {
  for (TWindow* child : std::vector<TWindow*>(GetChildren())) {
    auto* control = dynamic_cast<TControl*>(child);
    if (!control) continue;
    // A control object whose id is not in the template, or whose Attach refuses the widget, simply
    // stays without a window.
    if (QWidget* item = GetItem(control->GetId())) control->Attach(item);
  }
}
