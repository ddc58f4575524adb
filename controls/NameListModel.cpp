#include "controls/NameListModel.h"

#include "platform/ui/LabText.h"

NameListModel::NameListModel(QObject* parent) : QAbstractListModel(parent) {}

bool NameListModel::Append(std::string_view name) {
  // Room first, so that rows announced to the views are always rows stored.
  if (!Names.MakeRoom(name.size())) return false;
  // The count before the add is the new row's number: with 3 names stored, row 3 is announced.
  const int row = Names.Count();
  beginInsertRows(QModelIndex(), row, row);
  Names.Add(name);
  endInsertRows();
  return true;
}

void NameListModel::Clear() {
  beginResetModel();
  Names.Clear();
  endResetModel();
}

int NameListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Names.Count();
}

QVariant NameListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Names.Count()) return {};
  // A screen reader reads a row of the open list by this role: the name, without the padding
  // that fills its column.
  if (role == Qt::AccessibleTextRole) {
    QString name = FromLab(Names.Get(index.row()));
    while (name.endsWith(' ')) name.chop(1);
    return name;
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  return FromLab(Names.Get(index.row()));
}

bool NameListModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row != Names.Count() || count != 1) return false;
  return Append({});
}

bool NameListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::DisplayRole && role != Qt::EditRole) return false;
  // With 5 names only row 4 can be changed, since ReplaceLast reaches no other.
  if (!index.isValid() || index.row() != Names.Count() - 1) return false;
  if (!Names.ReplaceLast(ToLab(value.toString()))) return false;
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
  return true;
}
