#include "controls/TTaggedCombo.h"

#include <QComboBox>

#include <string>

#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/TDC.h"

TTaggedCombo::TTaggedCombo(TDialog* parent, int resourceId, int textLimit)
    : TComboBox(parent, resourceId, textLimit) {}

bool TTaggedCombo::Attach(QWidget* widget) {
  if (!TComboBox::Attach(widget)) return false;
  auto* combo = qobject_cast<QComboBox*>(widget);
  Items = new NameListModel(combo);
  combo->setModel(Items);
  return true;
}

int TTaggedCombo::AddTagged(std::string_view text, int32_t tag) {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  // Room for the name before the tag is stored, so that a tag never lacks its item.
  if (!combo || !Items || !Items->MakeRoom(text.size()) || !Tags.Add(tag)) return -1;
  const int before = combo->currentIndex();
  Items->Append(text);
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
  if (IsWindow() && Items) Items->Clear();
  CurIndex = -1;
}

void TTaggedCombo::ReserveList(int32_t count, int32_t nameWidth) {
  if (IsWindow() && Items) Items->Reserve(count, nameWidth);
}

void TTaggedCombo::SetTextColour(uint8_t red, uint8_t green, uint8_t blue) { TextColour = TColor{red, green, blue}; }

void TTaggedCombo::SetBackColour(uint8_t red, uint8_t green, uint8_t blue) { BackColour = TColor{red, green, blue}; }

void TTaggedCombo::SetSelColour(uint8_t red, uint8_t green, uint8_t blue) { SelColour = TColor{red, green, blue}; }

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
