#pragma once

// The program entry: command line, configuration file, main window, event loop.
int RunQuillora(int argc, char **argv);

// SIGTERM, SIGINT and SIGHUP end the program from the event loop, not the
// handler, in every state: boxes on screen are closed and no later one is
// shown, then the main window's one close path runs (settings written, a
// modified text kept as its recovery copy) and the event loops end. Installed
// first thing after the application object exists.
void InstallTerminationHandling();
