/*
 * Adds working time and line counts up per image, keeps them as tab-separated lines, and exports
 * them as CSV. Tick adds the time since the previous tick to the image, but only up to m_idleLimit
 * seconds after the last input, so idle time is not counted. Restart moves the clock on without
 * counting, while nothing is running or no image is open. Load and Save read and write the same
 * format, and m_dirty marks changes not yet saved.
 */
#include "workspace/imagetimelog.h"

#include "common/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cmath>

void ImageTimeLog::Restart(const QDateTime &now)
{
    m_lastTick = now;
    // The last input is moved up to the restart, so the idle cap counts from the restart and not
    // from input before the pause.
    if (!m_lastInput.isValid() || m_lastInput < now)
        m_lastInput = now;
}

void ImageTimeLog::Tick(const QDateTime &now, const QString &image, bool running)
{
    if (!running || image.isEmpty() || !m_lastTick.isValid()) {
        Restart(now);
        return;
    }
    QDateTime end = now;
    if (m_lastInput.isValid()) {
        // Example: idle limit 300 s, last input at 0 s, last tick at 240 s, now at 600 s: end
        // becomes 300 s and 60 s is added.
        const QDateTime idleFrom = m_lastInput.addSecs(m_idleLimit);
        if (idleFrom < end)
            end = idleFrom;
    }
    const qint64 ms = m_lastTick.msecsTo(end);
    // When the last tick is already past the idle cap, nothing is added, but m_lastTick still
    // moves on to now.
    if (ms > 0) {
        ImageTimeEntry &entry = m_entries[image];
        entry.image = image;
        entry.seconds += ms / 1000.0;
        m_dirty = true;
    }
    m_lastTick = now;
}

void ImageTimeLog::AddLine(const QString &image)
{
    if (image.isEmpty())
        return;
    ImageTimeEntry &entry = m_entries[image];
    entry.image = image;
    ++entry.lines;
    m_dirty = true;
}

QList<ImageTimeEntry> ImageTimeLog::Entries() const
{
    return m_entries.values();
}

double ImageTimeLog::TotalSeconds() const
{
    double total = 0.0;
    for (const ImageTimeEntry &e : m_entries)
        total += e.seconds;
    return total;
}

int ImageTimeLog::TotalLines() const
{
    int total = 0;
    for (const ImageTimeEntry &e : m_entries)
        total += e.lines;
    return total;
}

bool ImageTimeLog::Load(const QString &path)
{
    m_entries.clear();
    m_dirty = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return !file.exists();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() < 3 || fields[0].isEmpty())
            continue; // a damaged line costs that line only
        bool okSeconds = false;
        bool okLines = false;
        const double seconds = fields[1].toDouble(&okSeconds);
        const int lines = fields[2].toInt(&okLines);
        if (!okSeconds || !okLines || seconds < 0 || lines < 0)
            continue;
        // When an image appears on several lines, insert keeps the last one.
        m_entries.insert(fields[0], {fields[0], seconds, lines});
    }
    return true;
}

bool ImageTimeLog::Save(const QString &path, QString *error)
{
    // The folder is created first; a failure there shows up as a failed save below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray data;
    for (const ImageTimeEntry &e : m_entries) {
        // Paths with tabs or line breaks cannot be kept in this format.
        if (e.image.contains(QLatin1Char('\t')) || e.image.contains(QLatin1Char('\n')))
            continue;
        data += e.image.toUtf8() + '\t' + QByteArray::number(e.seconds, 'f', 3) + '\t' +
                QByteArray::number(e.lines) + '\n';
    }
    QString reason;
    if (!SaveBytesAtomically(path, data, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    m_dirty = false;
    return true;
}

double ImageTimeLog::LinesPerHour(double seconds, int lines)
{
    // Under one second the rate is 0; otherwise, for example, 30 lines in 1800 s give 60.0.
    if (seconds < 1.0)
        return 0.0;
    return lines * 3600.0 / seconds;
}

qint64 ImageTimeLog::WholeSeconds(double seconds)
{
    // To the nearest second, as in every column that shows a time.
    return qRound64(std::max(0.0, seconds));
}

QString ImageTimeLog::FormatSeconds(double seconds)
{
    const qint64 whole = WholeSeconds(seconds);
    // Example: 3725 s gives "1:02:05"; hours have no upper limit, and minutes and seconds take at
    // least two digits.
    return QString::asprintf("%lld:%.2lld:%.2lld", whole / 3600, (whole / 60) % 60, whole % 60);
}

namespace {
QString CsvField(const QString &text)
{
    // A field is quoted only when it holds a comma, a quote or a line break, and quotes inside it
    // are doubled.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

QString ImageTimeLog::Csv() const
{
    QString out = QStringLiteral("Image,Time,Seconds,Lines,Lines per hour\r\n");
    const auto line = [](const QString &image, double seconds, int lines) {
        return CsvField(image) + QLatin1Char(',') + FormatSeconds(seconds) + QLatin1Char(',') +
               QString::number(WholeSeconds(seconds)) + QLatin1Char(',') + QString::number(lines) + QLatin1Char(',') +
               QString::number(LinesPerHour(seconds, lines), 'f', 1) + QStringLiteral("\r\n");
    };
    for (const ImageTimeEntry &e : m_entries)
        out += line(e.image, e.seconds, e.lines);
    // The total row is built from the same entries, with the same columns.
    out += line(QStringLiteral("Total"), TotalSeconds(), TotalLines());
    return out;
}
