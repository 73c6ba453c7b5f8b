/*
 * Checks that a buffer looks like RTF, then runs a RtfParsing::Parser over it into a QTextDocument
 * through a QTextCursor. read replaces the whole document with undo turned off while it works.
 * insertFragment removes the cursor's selection and parses into one edit block. Both start the
 * parser at the first '{', so a byte order mark and leading blanks never reach it.
 */
#include "editor/rtfreader.h"

#include "editor/rtfparser.h"
#include "common/translator.h"

#include <QIODevice>
#include <QTextCursor>
#include <QTextDocument>

using RtfParsing::Parser;

// ---- public -----------------------------------------------------------------------

bool RtfReader::looksLikeRtf(const QByteArray &data)
{
    qsizetype i = 0;
    // A UTF-8 byte order mark is skipped before any blanks.
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

bool RtfReader::read(QIODevice *device, QTextDocument *document)
{
    m_error.clear();
    if (!device || !document) {
        m_error = _("Nothing to read from.");
        return false;
    }
    if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) {
        m_error = device->errorString();
        return false;
    }
    return read(device->readAll(), document);
}

bool RtfReader::read(const QByteArray &rtf, QTextDocument *document)
{
    m_error.clear();
    m_cancelled = false;
    if (!looksLikeRtf(rtf)) {
        m_error = _("The file is not an RTF document.");
        return false;
    }
    // Undo is off while loading, so the new content does not become an undo step; the previous
    // setting is restored afterwards.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    Parser parser(rtf.mid(rtf.indexOf('{')), cursor, false);
    // The callback is passed only when one is set; insertFragment never reports progress.
    if (m_progress)
        parser.setProgress(&m_progress);
    const bool ok = parser.run();
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    m_cancelled = parser.cancelled();
    if (!ok)
        m_error = parser.error();
    return ok;
}

bool RtfReader::insertFragment(const QByteArray &rtf, QTextCursor &cursor)
{
    m_error.clear();
    if (cursor.isNull()) {
        m_error = _("Nothing to insert into.");
        return false;
    }
    if (!looksLikeRtf(rtf)) {
        m_error = _("The clipboard does not hold RTF.");
        return false;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    Parser parser(rtf.mid(rtf.indexOf('{')), cursor, true);
    const bool ok = parser.run();
    cursor.endEditBlock();
    if (!ok)
        m_error = parser.error();
    return ok;
}
