#include "platform/ui/OwnerDrawCombo.h"

#include <QAbstractItemView>
#include <QListView>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "platform/ui/DrawItemStruct.h"
#include "platform/ui/TControl.h"
#include "platform/ui/TPainterDC.h"

namespace {

// Hands the drawing of each list item to the combo's control.
class ItemDelegate : public QStyledItemDelegate {
 public:
  ItemDelegate(OwnerDrawCombo& combo) : QStyledItemDelegate(&combo), Combo(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (!Combo.Target) return;
    painter->save();
    painter->setClipRect(option.rect);
    TPainterDC dc(*painter);
    const DrawItemState state{(option.state & QStyle::State_Selected) != 0,
                              (option.state & QStyle::State_Enabled) == 0,
                              (option.state & QStyle::State_HasFocus) != 0};
    const QRect r = option.rect;
    const DrawItemStruct info{Combo.CtlId,
                              index.row(),
                              DrawAction::DrawEntire,
                              state,
                              TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                              dc};
    Combo.Target->EvDrawItem(Combo.CtlId, info);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), Combo.ItemHeight());
  }

 private:
  OwnerDrawCombo& Combo;
};

}  // namespace

OwnerDrawCombo::OwnerDrawCombo(int ctlId, int itemHeight, QWidget* parent)
    : QComboBox(parent), Height(itemHeight) {
  CtlId = ctlId;
  setItemDelegate(new ItemDelegate(*this));
  if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
}

bool OwnerDrawCombo::Dropped() const { return view() && view()->isVisible(); }

void OwnerDrawCombo::showPopup() {
  QComboBox::showPopup();
  if (currentIndex() >= 0) return;
  // With nothing chosen the list opens at its top with no current row, so the first Down picks
  // the first item; Qt would keep the stretch and row of the list's earlier contents.
  view()->setCurrentIndex(QModelIndex());
  view()->scrollToTop();
}

void OwnerDrawCombo::hidePopup() {
  QComboBox::hidePopup();
  update();  // the closed field is drawn in the box's own colours again
}

void OwnerDrawCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (!Target) return;
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.setClipRect(field);
  TPainterDC dc(painter);
  const int index = currentIndex();
  // The field shows the current item selected while the box has the keyboard: with the focus,
  // and while its list is open (Qt gives the open list the focus; the window system does not).
  const bool keyboard = hasFocus() || Dropped();
  const DrawItemState state{keyboard && index >= 0, !isEnabled(), keyboard};
  const DrawItemStruct info{
      CtlId,
      index,
      DrawAction::DrawEntire,
      state,
      TRect{field.left(), field.top(), field.left() + field.width(), field.top() + field.height()},
      dc};
  Target->EvDrawItem(CtlId, info);
}
