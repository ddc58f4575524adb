#pragma once

#include <QAbstractListModel>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "refdata/NameList.h"
#include "refdata/NameSearch.h"

/// The items of a drop-down list as a Qt model over one NameList: the box's names stay in one
/// buffer, in the lab's bytes, and are decoded for the screen only when Qt asks for one.
class NameListModel : public QAbstractListModel {
 public:
  explicit NameListModel(QObject* parent);

  /// Makes room for one more name of length bytes, so that the next Append of a name that long
  /// cannot fail; false when the room cannot be had.
  bool MakeRoom(std::size_t length) { return Names.MakeRoom(length); }
  /// Makes room ahead for count more names of at most width bytes each (see NameList::Reserve).
  void Reserve(std::int32_t count, std::int32_t width) { Names.Reserve(count, width); }
  /// Appends name as the last row; false, and nothing added, when it cannot be stored.
  bool Append(std::string_view name);
  /// Removes every row.
  void Clear();
  /// The name of row (empty out of range), as stored.
  std::string_view Name(int row) const { return Names.Get(row); }
  /// The row to go to for text typed in the lab's bytes, current being the current row (see
  /// FindTypedName): searched in the stored bytes, nothing decoded.
  int FindTyped(std::string_view text, int current, TypedKey key) const {
    return FindTypedName(Names, text, current, key);
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  /// Qt's own addItem on the box inserts an empty row at the end and then sets its text: only
  /// that is taken (one row added at the end, the text of the last row).
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  NameList Names;
};
