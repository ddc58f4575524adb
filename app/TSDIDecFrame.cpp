/*
 * Forwards the constructor's arguments unchanged to the decorated frame.
 */
#include "app/TSDIDecFrame.h"

TSDIDecFrame::TSDIDecFrame(TWindow* parent, std::string_view title, TWindow* client,
                           TrackMenuSelect track)
    : TDecoratedFrame(parent, title, client, track) {}
