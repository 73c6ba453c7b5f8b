#pragma once
// TSpeller: one or more Hunspell dictionaries checked together (a word is right
// when any of them knows it), with the words a project adds (its word list), the
// words ignored for the session and the words of the auto-replacement list. Each
// dictionary is spoken to in its own encoding (the SET line of its .aff file).
// Safe to use from several threads: every call takes the one lock.
#include "spelling/dictionaries.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TSpeller {
public:
    TSpeller();
    ~TSpeller();
    TSpeller(const TSpeller &) = delete;
    TSpeller &operator=(const TSpeller &) = delete;

    // Loads the dictionaries in place of those loaded. A dictionary that is not
    // installed, cannot be read or has an encoding this program cannot convert
    // makes the whole load fail: nothing is loaded and *error names it.
    bool Load(const QList<TDictionaryFiles> &dictionaries, QString *error = nullptr);
    void Unload();
    // Whether every dictionary is installed and readable; else false, *error naming it.
    static bool Available(const QList<TDictionaryFiles> &dictionaries, QString *error = nullptr);
    bool IsLoaded() const;
    QStringList Codes() const;
    // The joining characters (apostrophes, hyphens) of all loaded dictionaries.
    QString Joiners() const;

    bool IsCorrect(const QString &word);
    // Up to max suggestions, taken in turn from each dictionary, without repeats.
    QStringList Suggest(const QString &word, int max = 5);

    // The project's word list, the session's ignored words, the auto-replacement words.
    void SetWordList(const QStringList &words);
    void AddWord(const QString &word);
    void Ignore(const QString &word);
    void ClearIgnored();
    void SetExtraWords(const QSet<QString> &words);

    // The words remembered from earlier checks (for the memory measure).
    qsizetype CachedWords() const;

private:
    struct Dictionary;
    bool KnownLocked(const QString &word) const;
    bool CheckLocked(const QString &word);

    mutable QMutex m_lock;
    std::vector<std::unique_ptr<Dictionary>> m_dictionaries;
    QStringList m_codes;
    QString m_joiners;
    QSet<QString> m_wordList;
    QSet<QString> m_ignored;
    QSet<QString> m_extra;
    // Answers of the dictionaries by word; a text repeats its words, so most
    // checks end here. Emptied when it grows past its bound.
    QHash<QString, bool> m_cache;
};
