#pragma once

// The program entry: command line, configuration file, main window, event loop.
int RunQuillora(int argc, char **argv);

// SIGTERM, SIGINT and SIGHUP end the program from the event loop, not the
// handler, in every state: boxes on screen are closed and no later one is
// shown, then the main window's one close path runs (settings written, a
// modified text kept as its recovery copy) and the event loops end. Installed
// first thing after the application object exists.
void InstallTerminationHandling();

class TMainForm;
struct StartupValues;
// Opens the files named on the command line in a shown window, as a drop would:
// the first image in the image pane, then the first other file as the text (or a
// new text with --new-text); the keyboard goes to the editor.
void OpenStartupFiles(TMainForm &window, const StartupValues &values);
