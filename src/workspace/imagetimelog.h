#pragma once
// Time per image: while the project timer runs, each second goes to the image that is
// shown, except idle stretches (no key or mouse input for longer than the idle limit).
// Lines typed (Enter in the editor) are counted per image too. Kept per project in a
// small tab-separated file beside the configuration file.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

struct ImageTimeEntry {
    QString image;
    double seconds = 0.0;
    int lines = 0;
};

class ImageTimeLog {
public:
    // The time between the last tick and now goes to image (when running). Idle time,
    // counted from the last input plus the limit, is left out.
    void Tick(const QDateTime &now, const QString &image, bool running);
    // Counting starts anew at now (after a pause, a project switch).
    void Restart(const QDateTime &now);
    // A key or mouse input at now.
    void Input(const QDateTime &now) { m_lastInput = now; }
    void AddLine(const QString &image);
    void SetIdleLimitSeconds(int seconds) { m_idleLimit = seconds; }
    int IdleLimitSeconds() const { return m_idleLimit; }

    QList<ImageTimeEntry> Entries() const;
    double TotalSeconds() const;
    int TotalLines() const;
    void Clear() { m_entries.clear(); m_dirty = true; }
    bool IsDirty() const { return m_dirty; }

    bool Load(const QString &path);
    bool Save(const QString &path, QString *error = nullptr);

    // Lines per hour of an entry; 0 below one second.
    static double LinesPerHour(double seconds, int lines);
    // A time as whole seconds, rounded to the nearest.
    static qint64 WholeSeconds(double seconds);
    // "1:02:03", of the whole seconds.
    static QString FormatSeconds(double seconds);
    // The report as CSV (RFC 4180 quoting), with a totals line.
    QString Csv() const;

private:
    QMap<QString, ImageTimeEntry> m_entries;
    QDateTime m_lastTick;
    QDateTime m_lastInput;
    int m_idleLimit = 5 * 60;
    bool m_dirty = false;
};
