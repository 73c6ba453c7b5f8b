#pragma once
// The report builders shared by the error report and the about dialog's Info
// page: the computer (system, processor, memory, screens), the loaded modules,
// the running processes, and the program's own state. Each section is a list of
// lines; `translate` passes headings and labels through _() (the about dialog),
// the error report keeps them in English.
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace Diagnostics {

// A line of 78 "-", between the report's sections.
QString SeparatorLine();
// A heading and its underline of "-" as long as the heading.
QStringList Heading(const QString &text);

QStringList SystemSection(bool translate);
// False (and nothing added) when the list of modules cannot be read.
bool ModulesSection(QStringList &lines, bool translate);
bool ProcessesSection(QStringList &lines, bool translate);

// What the program section tells about the program's state; the main window fills it.
struct TProgramFacts {
    QString configurationFile;
    QString language;
    QString helpFile;
    QString editFile;
    QString imageFile;
    int imagePage = 0;      // 1-based; shown with the count when the image has several pages
    int imagePageCount = 0;
    bool hasImageView = false;
    QSize imageSize;
    QString projectName;
    QString autoReplaceFile;
};
using ProgramFactsSource = std::function<TProgramFacts()>;
// The main window registers where the facts come from; without it the section names no files.
void SetProgramFactsSource(ProgramFactsSource source);
TProgramFacts CurrentProgramFacts();

// "Quillora version 2.5.0.0", or "<unknown>" when the version is not known.
QString ProgramVersionLine();
QStringList ProgramSection(const TProgramFacts &facts, bool translate);

// One library the program uses: its name, its version (read at run time where the
// library tells it) and its web address.
struct TLibraryInfo {
    QString name;
    QString version;
    QString address;
    QString detail; // for example the library file of Ghostscript
};
QList<TLibraryInfo> UsedLibraries();

// Message text as the dialog shows it: a final "." added when missing, every
// line break as CR LF; an error without a message shows its class name.
QString DisplayMessage(const QString &message, const QString &className);

// The version in a shared object's file name: "libpng16.so.16.39.0" gives "16.39.0".
QString VersionFromSoname(const QString &path);
}
