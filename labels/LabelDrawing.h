#pragma once

#include <QRectF>

#include "labels/BagLabel.h"
#include "labels/QrMatrix.h"

class QPainter;

/// Draws label on painter's device inside page (device pixels; the device's resolution gives
/// the millimetres): the QR code as a square beside the texts (above them on a label taller
/// than wide), the bag number large and never cut (its font shrinks until it fits), each other
/// line in one row, ellipsised where it is wider than the label. Black on white, in Liberation
/// Sans.
void DrawLabel(QPainter& painter, const QRectF& page, const BagLabel& label, const QrMatrix& qr);
