#pragma once
// Roles for the widgets Qt gives none: a toolbar's separator is a separator to a
// screen reader (not an unnamed "filler"), a splitter's handle a separator between
// the panes. Installed once; later calls do nothing.
void InstallAccessibleRoles();
