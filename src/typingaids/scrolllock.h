// Whether Scroll Lock is on: while it is, the typing aids and the autotext after the next
// image stand still.
//
// Under X11 the keyboard's "Scroll Lock" indicator is read through XKB when the session's
// keymap drives it from a locked modifier (the key locks a modifier the indicator shows).
// Many keymaps give the key no modifier at all, and Wayland and the offscreen platform offer
// no indicator to a client; there the key's presses that reach this program are counted
// instead, starting from off.
#pragma once

bool ScrollLockOn();

// Starts counting the key's presses. Done by the application object's construction in every
// program that calls ScrollLockOn; calling it again does nothing.
void InstallScrollLockTracker();
