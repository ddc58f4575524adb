/*
 * Works directly on the attached QComboBox, which holds the items and the selection; nothing is
 * cached here. Each method looks the widget up again and falls back to -1, 0, false or an empty
 * result when there is none. Text passes through FromLab on the way in and ToLab on the way out.
 */
#include "platform/ui/TComboBox.h"

#include <QComboBox>

#include "platform/ui/LabText.h"
#include "platform/ui/OwnerDrawCombo.h"

TComboBox::TComboBox(TDialog* parent, int id, int) : TControl(parent, id) {}

bool TComboBox::Attach(QWidget* widget) {
  if (!qobject_cast<QComboBox*>(widget)) return false;
  return TControl::Attach(widget);
}

int TComboBox::AddString(std::string_view text) {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  if (!combo) return -1;
  // Noted before the item goes in, because adding it may change the selection; an existing
  // selection is left alone.
  const int before = combo->currentIndex();
  combo->addItem(FromLab(text));
  // Qt selects the first item added to an empty box; a new list has no selection.
  if (before < 0) combo->setCurrentIndex(-1);
  return combo->count() - 1;
}

int TComboBox::GetCount() const {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  return combo ? combo->count() : 0;
}

std::string TComboBox::GetString(int index) const {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  if (!combo || index < 0 || index >= combo->count()) return {};
  return ToLab(combo->itemText(index));
}

int TComboBox::GetSelIndex() const {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  return combo ? combo->currentIndex() : -1;
}

int TComboBox::SetSelIndex(int index) {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  if (!combo) return -1;
  if (index < 0 || index >= combo->count()) {
    combo->setCurrentIndex(-1);
    return -1;
  }
  // Signals are not blocked here: Qt emits currentIndexChanged for this call, but activated only
  // for a choice by the user.
  combo->setCurrentIndex(index);
  return index;
}

void TComboBox::ClearList() {
  if (auto* combo = qobject_cast<QComboBox*>(GetWidget())) combo->clear();
}

int TComboBox::FindString(int startAfter, std::string_view prefix) const {
  auto* combo = qobject_cast<QComboBox*>(GetWidget());
  if (!combo) return -1;
  const int count = combo->count();
  // An out-of-range start becomes -1, so that the first step lands on item 0.
  const int start = startAfter < 0 || startAfter >= count ? -1 : startAfter;
  const QString wanted = FromLab(prefix);
  for (int step = 1; step <= count; ++step) {
    // With 4 items and start 2 the order is 3, 0, 1, 2. An empty list never enters the loop, so
    // the remainder by zero cannot happen.
    const int index = (start + step) % count;
    if (combo->itemText(index).startsWith(wanted, Qt::CaseInsensitive)) return index;
  }
  return -1;
}

bool TComboBox::GetDroppedState() const {
  auto* drawn = dynamic_cast<OwnerDrawCombo*>(GetWidget());
  return drawn && drawn->Dropped();
}

void TComboBox::EvSelChange(int) {}
