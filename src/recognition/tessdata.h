// The recognition language data: Tesseract's trained data files ("deu.traineddata"),
// found where Tesseract itself looks for them. Nothing is ever downloaded.
#pragma once

#include <QString>
#include <QStringList>

namespace TessData {
// The folder of the trained data: TESSDATA_PREFIX when set (Tesseract's own
// override), else the folder Debian's Tesseract 5 is built to read.
QString Folder();
// The languages with a data file in folder, sorted ("deu", "eng", "frk" ...); the script
// and orientation data ("osd") and the equation model ("equ") are no languages.
QStringList InstalledLanguages(const QString &folder = Folder());
// A language list as Tesseract takes it ("deu+frk"): names split on '+', blanks dropped.
QStringList SplitLanguages(const QString &languages);
// The named languages without a data file in folder.
QStringList MissingLanguages(const QString &languages, const QString &folder = Folder());
// The message for languages without data, naming them and the Debian packages to install;
// empty when none is missing.
QString MissingDataMessage(const QStringList &missing, const QString &folder = Folder());
// The languages used when a project names none: English when installed, else the first installed.
QString DefaultLanguages(const QString &folder = Folder());
}
