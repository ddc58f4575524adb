/*
 * Fills a list box and reads or sets its selected line, counting lines from 0. The list's signals
 * are blocked during changes made here, so they do not reach the dialog as SelChange.
 */
#include "platform/ui/TListBox.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "platform/ui/LabText.h"

TListBox::TListBox(TDialog* parent, int id) : TControl(parent, id) {}

bool TListBox::Attach(QWidget* widget) {
  if (!qobject_cast<QListWidget*>(widget)) return false;
  return TControl::Attach(widget);
}

int TListBox::AddString(std::string_view text) {
  auto* list = qobject_cast<QListWidget*>(GetWidget());
  if (!list) return -1;
  const QSignalBlocker quiet(list);
  list->addItem(FromLab(text));
  // The new line is the last one, since it is appended and MakeList turns sorting off.
  return list->count() - 1;
}

int TListBox::GetCount() const {
  auto* list = qobject_cast<QListWidget*>(GetWidget());
  return list ? list->count() : 0;
}

std::string TListBox::GetString(int index) const {
  auto* list = qobject_cast<QListWidget*>(GetWidget());
  if (!list || index < 0 || index >= list->count()) return {};
  return ToLab(list->item(index)->text());
}

int TListBox::GetSelIndex() const {
  auto* list = qobject_cast<QListWidget*>(GetWidget());
  if (!list) return -1;
  // The selection is asked for, not the current row, because a list can keep a current row after
  // clearSelection.
  const QModelIndexList selected = list->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void TListBox::SetSelIndex(int index) {
  auto* list = qobject_cast<QListWidget*>(GetWidget());
  if (!list) return;
  const QSignalBlocker quiet(list);
  // Any index outside the list, such as -1, removes the selection.
  if (index < 0 || index >= list->count()) {
    list->clearSelection();
    return;
  }
  list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}
