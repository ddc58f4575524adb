#pragma once

#include <string_view>

#include "platform/ui/TDecoratedFrame.h"

/// The main window: a decorated frame whose whole client area is the capture form. It adds no
/// behaviour; sizing, closing and keys are the frame's own, and no decoration is ever added.
class TSDIDecFrame : public TDecoratedFrame {
 public:
  /// Passes everything on; takes ownership of client.
  TSDIDecFrame(TWindow* parent, std::string_view title, TWindow* client, TrackMenuSelect track);
};
