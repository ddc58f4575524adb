/*
 * Shows a list whose row texts are fetched through a callback. The model behind the view holds
 * just a row count and that callback, and TRowList looks the model up through its attached widget
 * on each call, so without a widget the calls do nothing or give empty answers. MakeRowList pairs
 * the view with its model, Attach refuses a widget lacking that pair, and detaching drops the
 * callback.
 */
#include "platform/ui/TRowList.h"

#include <QAbstractListModel>
#include <QListView>
#include <QSignalBlocker>
#include <utility>

#include "platform/ui/LabText.h"

namespace {

// Rows whose texts are asked for one at a time, as the view draws them.
class RowModel : public QAbstractListModel {
 public:
  explicit RowModel(QObject* parent) : QAbstractListModel(parent) {}

  void SetRows(int count, TRowList::RowText rowText) {
    // Count and callback change together inside the reset, so the view cannot ask the new callback
    // for a row of the old count. The reset also makes the view forget its selection.
    beginResetModel();
    Count = count;
    Text = std::move(rowText);
    endResetModel();
  }
  // A row has no rows beneath it; only the invalid root index has children in a flat list.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : Count; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count || !Text) return {};
    return FromLab(Text(index.row()));
  }
  std::string Row(int index) const {
    return index >= 0 && index < Count && Text ? Text(index) : std::string();
  }

 private:
  int Count = 0;
  TRowList::RowText Text;
};

RowModel* ModelOf(QWidget* widget) {
  auto* view = qobject_cast<QListView*>(widget);
  // RowModel has no Q_OBJECT, so qobject_cast cannot identify it.
  return view ? dynamic_cast<RowModel*>(view->model()) : nullptr;
}

}  // namespace

QListView* MakeRowList(QWidget* dialog, bool border) {
  auto* view = new QListView(dialog);
  // setModel does not take ownership; making the view the model's parent deletes them together.
  view->setModel(new RowModel(view));
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  // One height for every row: the view then never asks for the rows it does not show.
  view->setUniformItemSizes(true);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (!border) view->setFrameShape(QFrame::NoFrame);
  return view;
}

TRowList::TRowList(TDialog* parent, int id) : TControl(parent, id) {}

bool TRowList::Attach(QWidget* widget) {
  if (!ModelOf(widget)) return false;
  return TControl::Attach(widget);
}

void TRowList::SetRows(int count, RowText rowText) {
  if (RowModel* model = ModelOf(GetWidget())) model->SetRows(count, std::move(rowText));
}

int TRowList::GetCount() const {
  RowModel* model = ModelOf(GetWidget());
  return model ? model->rowCount(QModelIndex()) : 0;
}

std::string TRowList::GetString(int index) const {
  RowModel* model = ModelOf(GetWidget());
  return model ? model->Row(index) : std::string();
}

int TRowList::GetSelIndex() const {
  auto* view = qobject_cast<QListView*>(GetWidget());
  if (!view) return -1;
  const QModelIndexList selected = view->selectionModel()->selectedRows();
  return selected.isEmpty() ? -1 : selected.front().row();
}

void TRowList::SetSelIndex(int index) {
  auto* view = qobject_cast<QListView*>(GetWidget());
  if (!view) return;
  // Blocked signals keep a selection made by code from being announced like a user's choice.
  const QSignalBlocker quiet(view->selectionModel());
  if (index < 0 || index >= GetCount()) {
    view->clearSelection();
    return;
  }
  const QModelIndex row = view->model()->index(index, 0);
  view->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
  view->scrollTo(row);
  // The view listens to the same blocked signals, so the new selection has to be repainted by
  // hand.
  view->viewport()->update();
}

// The model is emptied before the base call, while GetWidget still leads to it.
void TRowList::DetachWidget() {
  // The rows' texts come from objects that may go with the dialog object; the widget may not.
  if (RowModel* model = ModelOf(GetWidget())) model->SetRows(0, nullptr);
  TControl::DetachWidget();
}
