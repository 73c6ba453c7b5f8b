/*
 * Load reads the whole file as UTF-8, drops a leading byte-order mark, and splits the text on LF.
 * Each line is trimmed, which also removes a CR, and blank lines and repeated words are skipped,
 * so earlier words keep their place. Save creates the folder and writes every word followed by LF
 * through SaveBytesAtomically.
 */
#include "spelling/wordlist.h"

#include "common/fileutil.h"
#include "common/translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace WordListFile {

QStringList Load(const QString &path)
{
    QFile file(path);
    QStringList words;
    if (!file.open(QIODevice::ReadOnly))
        return words;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        // For example, "cat\r\n\r\ncat\n" gives the single word "cat".
        if (!word.isEmpty() && !words.contains(word))
            words << word;
    }
    return words;
}

bool Save(const QString &path, const QStringList &words, QString *reason)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (reason)
            *reason = _("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return false;
    }
    QByteArray bytes;
    for (const QString &word : words)
        bytes += word.toUtf8() + '\n';
    QString why;
    if (!SaveBytesAtomically(path, bytes, &why)) {
        if (reason)
            *reason = why;
        return false;
    }
    return true;
}

}
