#pragma once
// The program's file dialogs: a thin layer over QFileDialog that takes filters
// written as "description|patterns|description|patterns" (patterns separated
// by ";"), a 1-based filter index and a read-only box, and that tests answer
// without a modal loop (SetFileDialogAnswerer, like SetMessageAnswerer).
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct FileDialogOptions {
    enum Mode { Open, Save };
    Mode mode = Open;
    QString caption;
    // Folder the dialog starts in and the name it proposes (either may be empty).
    QString directory;
    QString fileName;
    QString filter;
    // 1-based, as the filter's entries are counted.
    int filterIndex = 1;
    // Appended (with a full stop) to a typed name without extension; empty: nothing.
    QString defaultExtension;
    bool showReadOnly = false;
    bool fileMustExist = false;
    bool confirmOverwrite = false;
};

struct FileDialogResult {
    bool accepted = false;
    QString fileName;
    int filterIndex = 1;
    bool readOnly = false;
};

// Shows the dialog modally (or asks the test answerer).
FileDialogResult ShowFileDialog(const FileDialogOptions &options, QWidget *parent = nullptr);

using FileDialogAnswerer = std::function<FileDialogResult(const FileDialogOptions &)>;
// While an answerer is set, every file dialog goes to it instead of the screen.
void SetFileDialogAnswerer(FileDialogAnswerer answerer);

// The entries of a "description|patterns|..." filter in Qt's form
// "description (*.a *.b)"; a description that already ends with its patterns
// in brackets keeps them once.
QStringList QtNameFilters(const QString &filter);
// The patterns of the 1-based entry ("*.rtf;*.txt"), empty when there is none.
QString FilterPatterns(const QString &filter, int filterIndex);
// The extension of the entry's first pattern: the characters after the full
// stop up to a ";" ("rtf" for "*.rtf;*.txt"); empty for "*.*" and "*".
QString FilterExtension(const QString &filter, int filterIndex);
