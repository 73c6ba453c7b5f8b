#pragma once
#include "settings/windowplacement.h"

#include <QRect>

class QWidget;

// Saves and restores a top-level window's position, size and state in the
// window-storage layout (see WindowPlacement).
namespace WindowStorage {
WindowPlacement Capture(const QWidget *window);
// Restores the placement. The rectangle is in logical pixels (as Qt gives them at any
// scale factor) and is fitted into the available area of the screen it lies on most,
// else the primary screen's (a screen that was unplugged).
void Apply(QWidget *window, const WindowPlacement &placement);
// Once the window has its frame (after it is shown): the frame, too, inside the
// available area of its screen.
void KeepOnScreen(QWidget *window);
// The rectangle made no larger than the area and moved inside it.
QRect FitInto(const QRect &rect, const QRect &area);
}
