#pragma once
#include <QStringList>

struct StartupValues;

// Reads -i (configuration file), -p (project) and -d (diagnostic level) from the
// arguments (without the program name). "/" may stand for "-", letter case does
// not matter, the value follows the letter without a separator, the last one wins.
void ParseCommandLine(const QStringList &arguments, StartupValues &values);
