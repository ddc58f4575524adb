#include "controls/TTaggedCombo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <chrono>
#include <string>
#include <utility>

#include "platform/ui/AccessibleInterface.h"
#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/LabText.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/TDC.h"
#include "platform/ui/TDialog.h"

namespace {

std::int64_t SteadyMilliseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// A tagged list as a screen reader sees it. Qt's own interface names a list by its current item
// on this platform, padding included; this one names it by its label and gives the item, without
// its padding, as the value and as its read-only text. The open list is its one child, as in
// Qt's.
class TaggedListAccessible : public LabelledAccessible {
 public:
  explicit TaggedListAccessible(QComboBox* box) : LabelledAccessible(box, QAccessible::ComboBox) {}

  // The current item, as the closed list shows it (also the text a reader reviewing the screen
  // reads).
  QString ShownText() const override {
    QString item = Box()->currentText();
    while (item.endsWith(QChar(' '))) item.chop(1);
    return item;
  }

  int childCount() const override { return List() ? 1 : 0; }
  QAccessibleInterface* child(int index) const override { return index == 0 ? List() : nullptr; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child == List() ? 0 : -1;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != showMenuAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    Box()->showPopup();
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
  QAccessibleInterface* List() const {
    return QAccessible::queryAccessibleInterface(Box()->view());
  }
};

}  // namespace

// Hands the key presses of the closed box and of its open list to the box's control first.
class TTaggedCombo::TypingFilter : public QObject {
 public:
  explicit TypingFilter(TTaggedCombo& owner) : Owner(owner) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::ShortcutOverride) return false;
    auto* box = qobject_cast<QComboBox*>(Owner.GetWidget());
    if (!box || (watched != box && watched != box->view())) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (!press) {
      // The open list closes on Esc before the key is pressed: while typing, Esc is this box's.
      if (key.key() != Qt::Key_Escape || !Owner.IsTyping()) return false;
      event->accept();
      return true;
    }
    return Owner.KeyPressed(key, watched == box ? ListShown::Closed : ListShown::Open);
  }

 private:
  TTaggedCombo& Owner;
};

TTaggedCombo::TTaggedCombo(TDialog* parent, int resourceId, int textLimit)
    : TComboBox(parent, resourceId, textLimit), Clock(SteadyMilliseconds) {}

bool TTaggedCombo::Attach(QWidget* widget) {
  if (!TComboBox::Attach(widget)) return false;
  auto* combo = qobject_cast<QComboBox*>(widget);
  ReplaceAccessibleInterface(new TaggedListAccessible(combo));
  Items = new NameListModel(combo);
  combo->setModel(Items);
  // Installed after the list's own filter, so that a typed key reaches this box before Qt's
  // search by the start of a name, and a blank before it opens the list.
  if (!Typing) Typing = std::make_unique<TypingFilter>(*this);
  combo->installEventFilter(Typing.get());
  combo->view()->installEventFilter(Typing.get());
  return true;
}

void TTaggedCombo::SetTypingClock(std::function<std::int64_t()> clock) { Clock = std::move(clock); }

bool TTaggedCombo::IsTyping() const {
  return !Typed.empty() && Clock() - LastKeyAt <= QApplication::keyboardInputInterval();
}

bool TTaggedCombo::KeyPressed(const QKeyEvent& key, ListShown shown) {
  if (!Items) return false;
  const bool typing = IsTyping();
  if (!typing) Typed.clear();
  // Shortcuts and mnemonics stay Qt's.
  const bool plain =
      !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plain && key.key() == Qt::Key_Escape) {
    Typed.clear();
    return typing;
  }
  if (plain && typing && key.key() == Qt::Key_Backspace) {
    Typed.pop_back();
    LastKeyAt = Clock();
    return true;
  }
  const QString text = key.text();
  const bool printable = !text.isEmpty() && text.front().isPrint();
  // With nothing typed, a blank opens the closed list, as it always did.
  if (!plain || !printable || (!typing && text == QLatin1String(" "))) {
    Typed.clear();
    return false;
  }
  Typed += ToLab(text);
  LastKeyAt = Clock();
  auto* box = qobject_cast<QComboBox*>(GetWidget());
  const int current =
      shown == ListShown::Open ? box->view()->currentIndex().row() : box->currentIndex();
  GoToTyped(Items->FindTyped(Typed, current, typing ? TypedKey::Further : TypedKey::First), shown);
  return true;
}

void TTaggedCombo::GoToTyped(int index, ListShown shown) {
  auto* box = qobject_cast<QComboBox*>(GetWidget());
  if (!box || index < 0) return;
  if (shown == ListShown::Open) {
    // Only highlighted: a list closed without a choice still keeps the item shown before.
    QAbstractItemView* list = box->view();
    const QModelIndex row = box->model()->index(index, box->modelColumn(), box->rootModelIndex());
    list->setCurrentIndex(row);
    list->scrollTo(row);
    return;
  }
  // Chosen as Qt's own search chose it: only a move to another item is a choice.
  if (index == box->currentIndex()) return;
  if (auto* dialog = dynamic_cast<TDialog*>(GetParent())) dialog->SelectLine(GetId(), index);
}

int TTaggedCombo::AddTagged(std::string_view text, int32_t tag) {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  // The model once: each read of the QPointer could give another answer, as far as the
  // compiler knows.
  NameListModel* items = Items.data();
  // Room for the name before the tag is stored, so that a tag never lacks its item.
  if (!combo || !items || !items->MakeRoom(text.size()) || !Tags.Add(tag)) return -1;
  const int before = combo->currentIndex();
  items->Append(text);
  // Qt selects the first item added to an empty box; a new list has no selection.
  if (before < 0) combo->setCurrentIndex(-1);
  return combo->count() - 1;
}

void TTaggedCombo::SelectText(std::string_view text) {
  // When this wrapping search finds nothing, a search of the whole list cannot find anything
  // either, so the shown selection stays as it was.
  CurIndex = FindString(0, text);
  if (CurIndex >= 0) SetSelIndex(CurIndex);
}

void TTaggedCombo::SelectIndex(int index) {
  CurIndex = index;
  SetSelIndex(index);
}

int32_t TTaggedCombo::GetTag() const { return Tags.Get(CurIndex); }

void TTaggedCombo::ClearList() {
  Tags.Clear();
  Typed.clear();
  if (IsWindow() && Items) Items->Clear();
  CurIndex = -1;
}

void TTaggedCombo::ReserveList(int32_t count, int32_t nameWidth) {
  if (IsWindow() && Items) Items->Reserve(count, nameWidth);
}

void TTaggedCombo::SetTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  TextColour = TColor{red, green, blue};
}

void TTaggedCombo::SetBackColour(uint8_t red, uint8_t green, uint8_t blue) {
  BackColour = TColor{red, green, blue};
}

void TTaggedCombo::SetSelColour(uint8_t red, uint8_t green, uint8_t blue) {
  SelColour = TColor{red, green, blue};
}

void TTaggedCombo::EvSelChange(int index) { CurIndex = index; }

void TTaggedCombo::EvDrawItem(int ctrlId, const DrawItemStruct& info) {
  // In an open list the row under the pointer or the keys is drawn selected before anything is
  // chosen, and a list closed without a choice keeps the item shown before; a choice made there
  // arrives through EvSelChange.
  if (info.State.Selected && !GetDroppedState()) CurIndex = info.ItemId;
  TComboBox::EvDrawItem(ctrlId, info);
  switch (info.Action) {
    case DrawAction::DrawEntire:
    case DrawAction::SelectChange:
      DrawListItem(info);
      break;
    case DrawAction::FocusChange:
      DrawFocusMark(info);
      break;
  }
}

void TTaggedCombo::DrawListItem(const DrawItemStruct& info) {
  const bool selected = info.State.Selected;
  TColor fill = selected ? SelColour : BackColour;
  TColor text = TextColour;
  if (GetDroppedState()) {
    fill = GetSysColor(selected ? SysColor::Highlight : SysColor::Window);
    text = GetSysColor(selected ? SysColor::HighlightText : SysColor::WindowText);
  }
  TDC& dc = info.DC;
  dc.SelectSolidBrush(fill);
  dc.SelectPen(fill, PenStyle::Solid);
  dc.Rectangle(info.Rect);
  if (info.ItemId != -1) {
    const std::string itemText = GetString(info.ItemId);
    dc.SelectFont("Courier New", info.Rect.bottom - info.Rect.top, 700);
    const TColor previousColour = dc.SetTextColor(text);
    const BkMode previousMode = dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(info.Rect.left + 2, info.Rect.top, itemText, static_cast<int>(itemText.size()));
    dc.SetTextColor(previousColour);
    dc.SetBkMode(previousMode);
    dc.ReleaseFont();
  }
  if (info.State.Focus && !selected) DrawFocusMark(info);
}

void TTaggedCombo::DrawFocusMark(const DrawItemStruct& info) {
  if (info.State.Selected) return;
  TDC& dc = info.DC;
  dc.SelectNullBrush();
  dc.SelectPen(info.State.Disabled ? SelColour : GetSysColor(SysColor::Window), PenStyle::Dotted);
  dc.Rectangle(info.Rect);
}
