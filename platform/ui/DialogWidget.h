#pragma once

#include <QDialog>

class TDialog;
enum class Notify;

// Internal to the window layer: the widget of a TDialog. It passes the dialog keys (Enter,
// Escape, the arrow keys between push buttons) and close requests to its dialog object, and
// makes a label's mnemonic select the whole text of the edit box it leads to.
class DialogWidget : public QDialog {
 public:
  DialogWidget(TDialog& owner, QWidget* parent);
  ~DialogWidget() override;

  // The dialog object goes away before its widget: forget it.
  void Forget() { Owner = nullptr; }

  // A control's notification, passed to the dialog object while there is one; every
  // connection goes through here so that nothing reaches a dialog object that has gone.
  void Send(int id, Notify what);
  // The user chose item index of the combo box id.
  void Chose(int id, int index);

  void reject() override;
  void setVisible(bool visible) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TDialog* Owner;
  QMetaObject::Connection FocusWatch;  // keeps the default look where Enter acts
};
