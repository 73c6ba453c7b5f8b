#pragma once
// The auto-replacement list: a typed word (the source) and the text that replaces it
// while typing, with the date it was added, the date of its last use and how often it
// was used. TVylAutoReplaceBase holds the file name and the active state and answers
// every operation with "nothing"; TVylAutoReplaceSql keeps the list in SQLite.
#include "settings/settingstargets.h"

#include <QDate>
#include <QString>

#include <functional>

struct TAutoReplaceInfo {
    QString Source;
    QString Replacement;
    qint32 UsageCount = 0;
    qint32 DateAdded = 0; // yyyymmdd
    qint32 LastUsed = 0;  // yyyymmdd, 0 = never used
    qint32 Removable = 0; // the can_remove column
};

class TVylAutoReplaceBase : public AutoReplaceStoreHandle {
public:
    explicit TVylAutoReplaceBase(const QString &fileName = QString());
    ~TVylAutoReplaceBase() override = default;

    virtual int EntryCount();
    virtual void SetEditorOpen(bool open) { m_editorOpen = open; }
    void SetFileName(const QString &fileName) override;
    virtual void CreateNewFile() {}
    virtual void Open() {}
    virtual void ResetCache() {}
    // The replacement of a source, empty when there is none; counting the use records it.
    virtual QString Lookup(const QString &source, bool countUse);
    virtual bool Exists(const QString &source);
    // The ordered walk through the whole list.
    virtual bool First(TAutoReplaceInfo &entry);
    virtual bool Next(TAutoReplaceInfo &entry);
    virtual bool Get(const QString &source, TAutoReplaceInfo &entry);
    virtual void Delete(const QString &source) {}
    virtual void Add(const QString &source, const QString &replacement) {}
    virtual void Change(const QString &source, const QString &replacement) {}
    // Writes the uses counted while typing (at a pause), where a store keeps them.
    virtual void Checkpoint() {}
    // Counted uses wait to be written, or the last write failed: Checkpoint again later.
    virtual bool HasPendingWrites() const { return false; }
    void DeleteUnused(int weeks) override {}
    void DeleteNeverUsed(int weeks) override {}

    QString FileName() const override { return m_fileName; }
    bool Active() const { return m_active; }
    void SetActive(bool active) final;
    bool EditorOpen() const { return m_editorOpen; }
    bool ResetUsageOnChange() const { return m_resetUsageOnChange; }
    void SetResetUsageCount(bool reset) override { m_resetUsageOnChange = reset; }
    bool IsOpen() const override { return false; }

    // Where the store tells the user of a list it cannot open or write (once for each
    // problem); the text says which file and why. duringTyping: found while the user
    // types (the message must not take the keyboard).
    using ProblemHandler = std::function<void(const QString &text, bool duringTyping)>;
    void SetProblemHandler(ProblemHandler handler) { m_problemHandler = std::move(handler); }

    // Today as the store writes dates; tests set their own day.
    void SetToday(std::function<QDate()> today) { m_today = std::move(today); }
    QDate Today() const { return m_today ? m_today() : QDate::currentDate(); }
    static qint32 DateNumber(const QDate &date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

protected:
    // Called by the constructors of derived stores once their own state exists.
    void Init(const QString &fileName);
    void ReportProblem(const QString &text, bool duringTyping)
    {
        if (m_problemHandler)
            m_problemHandler(text, duringTyping);
    }

private:
    QString m_fileName;
    bool m_active = false;
    bool m_editorOpen = false;
    bool m_resetUsageOnChange = false;
    std::function<QDate()> m_today;
    ProblemHandler m_problemHandler;
};
