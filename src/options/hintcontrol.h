#pragma once
// Hints (tooltips) for every window of the program: switched on or off, and
// hidden after a set pause. One filter on the application sees each tooltip
// request before the widget does.
namespace HintControl {
// Installs the filter on the application (once) and applies the two settings.
void Apply(bool show, int hidePauseMilliseconds);
bool Enabled();
int HidePause();
}
