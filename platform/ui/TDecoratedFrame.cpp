/*
 * Wraps one client window in a fixed-size top-level frame and ties their lifetimes together: the
 * frame creates the client inside itself, takes its size, and destroys itself when the client's
 * window goes.
 */
#include "platform/ui/TDecoratedFrame.h"

#include <QIcon>
#include <QPixmap>

#include "platform/ui/FrameWidget.h"
#include "platform/ui/LabText.h"

TDecoratedFrame::TDecoratedFrame(TWindow* parent, std::string_view title, TWindow* client,
                                 TrackMenuSelect)
    : TWindow(parent), Title(title), Client(client) {
  if (Client) Client->SetParent(this);
}

TDecoratedFrame::~TDecoratedFrame() {
  if (auto* widget = dynamic_cast<FrameWidget*>(GetWidget())) widget->Forget();
  Client.reset();
}

bool TDecoratedFrame::Create() {
  if (IsWindow()) return true;
  auto* widget = new FrameWidget(*this);
  widget->setWindowTitle(FromLab(Title));
  if (Icon) widget->setWindowIcon(QIcon(QPixmap(Icon)));
  // Attached before the client is created, because a client such as TDialog looks up its parent's
  // widget to place itself inside it.
  AttachWidget(widget, WidgetOwnership::Owned);
  if (!Client || !Client->Create()) {
    Destroy();
    return false;
  }
  // The client may have closed during its set-up, and the frame with it.
  if (!IsWindow()) return false;
  QWidget* client = Client->GetWidget();
  client->move(0, 0);
  client->show();
  widget->setFixedSize(client->size());
  return true;
}

void TDecoratedFrame::Show() {
  if (QWidget* widget = GetWidget()) widget->showNormal();
}

void TDecoratedFrame::SetIcon(const char* const* xpm) {
  if (!xpm) return;
  Icon = xpm;
  if (QWidget* widget = GetWidget()) widget->setWindowIcon(QIcon(QPixmap(Icon)));
}

void TDecoratedFrame::ChildDestroyed(TWindow& child) {
  // This can run in the middle of Create, when the client closes during its set-up; Create
  // therefore checks IsWindow again afterwards.
  if (&child == Client.get()) Destroy();
}
