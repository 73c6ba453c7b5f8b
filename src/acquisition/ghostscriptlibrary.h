#pragma once
// The Ghostscript library, found once at start and loaded at run time (dlopen)
// when the first conversion needs it. An empty GhostscriptLibraryPath() means
// Ghostscript is not installed, and every pdf feature is hidden or refused.
#include <QString>
#include <QStringList>

struct GhostscriptEntryPoints {
    int (*new_instance)(void **instance, void *callerHandle) = nullptr;
    void (*delete_instance)(void *instance) = nullptr;
    int (*set_stdio)(void *instance, int (*in)(void *, char *, int), int (*out)(void *, const char *, int),
                     int (*err)(void *, const char *, int)) = nullptr;
    int (*set_poll)(void *instance, int (*poll)(void *)) = nullptr;
    int (*set_arg_encoding)(void *instance, int encoding) = nullptr; // may be missing in old libraries
    int (*init_with_args)(void *instance, int argc, char **argv) = nullptr;
    int (*run_string)(void *instance, const char *text, int userErrors, int *exitCode) = nullptr;
    int (*exit)(void *instance) = nullptr;
};

// The names the dynamic loader is asked for, newest first.
QStringList DefaultGhostscriptLibraryNames();
// Finds the library through the loader's search (the ldconfig names), and reads its
// product name and version. Runs once at start; tests call it with other names.
void LocateGhostscriptLibrary(const QStringList &names = DefaultGhostscriptLibraryNames());
// Full path of the library file; empty when none was found.
QString GhostscriptLibraryPath();
// "GPL Ghostscript" and "10.00.0", as the library reports them.
QString GhostscriptProductName();
QString GhostscriptVersion();
// Loads the located library once and resolves its entry points; true when loaded.
bool LoadGhostscriptLibrary();
// The entry points of the loaded library, or null.
const GhostscriptEntryPoints *GhostscriptApi();
void UnloadGhostscriptLibrary();
