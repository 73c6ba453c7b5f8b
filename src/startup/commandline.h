#pragma once
#include <QString>
#include <QStringList>

struct StartupValues;

// Reads -i (configuration file), -p (project) and -d (diagnostic level) from the
// arguments (without the program name). "/" may stand for "-", letter case does
// not matter, the value follows the letter without a separator, the last one wins.
//
// On this system "/" also begins every absolute path, so an argument that names
// an existing file is a file to open (StartupFiles, absolute), whatever its first
// character; only an argument beginning with "-" is always an option. After "--"
// every argument is a file. "--new-text" starts with a new text.
void ParseCommandLine(const QStringList &arguments, StartupValues &values);

// What is answered on the terminal before any window exists.
enum class InformationRequest { None, Help, Version };
// "--help" or "-h" asks for the usage, "--version" for the version; the first one counts.
InformationRequest FindInformationRequest(const QStringList &arguments);
// The usage with every option, as --help prints it.
QString UsageText();
// "Quillora 2.5.0", as --version prints it.
QString VersionText();

// The files to open at start, chosen as from a drop: the first image (or pdf)
// and the first other file (the text). isImage decides which is which.
struct StartupFileChoice {
    QString image;
    QString text;
};
StartupFileChoice ChooseStartupFiles(const QStringList &files, bool (*isImage)(const QString &));
