#pragma once
#include "settings/windowplacement.h"

class QWidget;

// Saves and restores a top-level window's position, size and state in the
// window-storage layout (see WindowPlacement).
namespace WindowStorage {
WindowPlacement Capture(const QWidget *window);
// Restores the placement; a normal rectangle that lies off every screen is moved onto the primary one.
void Apply(QWidget *window, const WindowPlacement &placement);
}
