#pragma once
// What the killed-saves test saves, shared by the saving child and the checking test:
// version n of each kind of file the program writes, made the same way in both.
#include "common/fileutil.h"
#include "editor/documentio.h"
#include "editor/recoveryfile.h"
#include "imageview/imagewriters.h"
#include "settings/inifile.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextDocument>
#include <QTimeZone>

namespace KilledSaves {

// Kinds of save: the text with its backup in the main window, a text document,
// the configuration file, the recovery copy, the two image writers and the whole-file
// writer of the time log, exports and desktop shortcuts.
inline QStringList Kinds()
{
    return {QStringLiteral("text"), QStringLiteral("document"), QStringLiteral("ini"), QStringLiteral("recovery"),
            QStringLiteral("jpeg"),  QStringLiteral("png"),      QStringLiteral("bytes")};
}

inline QString TargetName(const QString &kind)
{
    if (kind == QLatin1String("text") || kind == QLatin1String("document"))
        return QStringLiteral("target.rtf");
    if (kind == QLatin1String("ini"))
        return QStringLiteral("target.ini");
    if (kind == QLatin1String("recovery"))
        return QStringLiteral("target.recovery");
    if (kind == QLatin1String("jpeg"))
        return QStringLiteral("target.jpg");
    if (kind == QLatin1String("png"))
        return QStringLiteral("target.png");
    return QStringLiteral("target.tsv");
}

// The text of version n: long enough that a save takes a few milliseconds, with its
// number at both ends so that a mixed or cut file cannot pass for a version.
inline QString TextOf(int n)
{
    QString text = QStringLiteral("version %1\n").arg(n);
    for (int line = 0; line < 3000; ++line)
        text += QStringLiteral("Line %1 of version %2, the quick brown fox jumps over the lazy dog.\n").arg(line).arg(n);
    return text + QStringLiteral("end of version %1").arg(n);
}

inline QImage PictureOf(int n, int side)
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((n * 37) % 360, 120, 230));
    QPainter painter(&picture);
    for (int y = 0; y < side; y += 16)
        painter.drawLine(0, y, side, (y * (n % 7 + 1)) % side);
    return picture;
}

inline IniFile IniOf(int n)
{
    IniFile ini;
    for (int key = 0; key < 4000; ++key)
        ini.setValue(QStringLiteral("Section%1").arg(key % 20), QStringLiteral("Key%1").arg(key),
                     QStringLiteral("value %1 of version %2").arg(key).arg(n));
    return ini;
}

inline RecoveryRecord RecoveryOf(int n)
{
    RecoveryRecord record;
    record.documentPath = QStringLiteral("/home/someone/letters/page %1.rtf").arg(n);
    record.savedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + n, Qt::UTC);
    record.pid = 4242;
    record.rtf = "{\\rtf1\\ansi " + TextOf(n).toUtf8().replace('\n', "\\par\n") + "}";
    return record;
}

// Saves version n of the kind (all but "text", which needs the main window) to path.
inline bool SaveVersion(const QString &kind, int n, const QString &path, QString *error)
{
    if (kind == QLatin1String("document")) {
        QTextDocument document;
        document.setPlainText(TextOf(n));
        return DocumentIO::save(path, &document, error);
    }
    if (kind == QLatin1String("ini")) {
        IniFile ini = IniOf(n);
        const bool saved = ini.save(path);
        *error = ini.errorString();
        return saved;
    }
    if (kind == QLatin1String("recovery"))
        return Recovery::Write(path, RecoveryOf(n), error);
    if (kind == QLatin1String("jpeg"))
        return SaveJpeg(PictureOf(n, 1400), path, 90, error);
    if (kind == QLatin1String("png"))
        return SavePng(PictureOf(n, 700), path, error);
    return SaveBytesAtomically(path, TextOf(n).toUtf8(), error);
}

}
