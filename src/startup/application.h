#pragma once

// The program entry: command line, configuration file, main window, event loop.
int RunQuillora(int argc, char **argv);

// SIGTERM, SIGINT and SIGHUP ask the given window to close through its normal
// close path (so settings are written), from the event loop, not the handler.
class QWidget;
void CloseOnTerminationSignals(QWidget *window);
