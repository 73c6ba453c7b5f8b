/*
 * Spell-checks words against several Hunspell dictionaries and the user's word sets. Load builds
 * one Dictionary per file pair away from the lock, then swaps them in under m_lock. IsCorrect goes
 * through CheckLocked, which asks KnownLocked, then the cache, then each dictionary in its own
 * encoding. Suggest merges every dictionary's proposals in turns. All shared state sits behind the
 * single mutex, and the *Locked helpers expect it to be held already.
 */
#include "spelling/speller.h"

#include "common/translator.h"
#include "spelling/spellingwords.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

namespace {

// About 100 bytes a word: small beside a dictionary (en_US takes about 8 MB).
constexpr qsizetype CacheBound = 8192;

// Hunspell's names for the Windows code pages are not the usual ones.
QByteArray EncodingName(const std::string &set)
{
    // Hunspell reports its code page as "microsoft-cp1252", which becomes "windows-1252". The
    // mid(12) skips exactly the twelve characters of the prefix.
    QByteArray name = QByteArray::fromStdString(set).trimmed();
    if (name.isEmpty())
        return QByteArrayLiteral("ISO-8859-1"); // Hunspell's default without a SET line
    if (name.toLower().startsWith("microsoft-cp"))
        return "windows-" + name.mid(12);
    return name;
}

QString Decapitalised(const QString &word)
{
    QString lower = word;
    // Only the first character is lowered, so "Hello" gives "hello" and "NATO" gives "nATO". The
    // word must not be empty.
    lower[0] = lower[0].toLower();
    return lower;
}

}

// Holds one Hunspell engine and the encoding that words are passed to it in. Utf8 lets Encode and
// Decode avoid a converter for the common case.
struct TSpeller::Dictionary {
    std::unique_ptr<Hunspell> Engine;
    bool Utf8 = true;
    QByteArray Encoding;

    // The word in the dictionary's encoding; false when it has characters the
    // encoding lacks (then this dictionary does not know the word).
    bool Encode(const QString &word, std::string *bytes) const
    {
        if (Utf8) {
            *bytes = word.toStdString();
            return true;
        }
        QStringEncoder encoder(Encoding.constData());
        const QByteArray encoded = encoder.encode(word);
        // The word has letters this dictionary's code page cannot hold. Callers then skip this
        // dictionary rather than check mangled bytes.
        if (encoder.hasError())
            return false;
        *bytes = encoded.toStdString();
        return true;
    }
    QString Decode(const std::string &bytes) const
    {
        if (Utf8)
            return QString::fromStdString(bytes);
        QStringDecoder decoder(Encoding.constData());
        return decoder.decode(QByteArray::fromStdString(bytes));
    }
};

TSpeller::TSpeller() = default;

bool TSpeller::Available(const QList<TDictionaryFiles> &dictionaries, QString *error)
{
    for (const TDictionaryFiles &files : dictionaries) {
        // An empty Aff is what Find returns for an uninstalled code. The first missing or
        // unreadable dictionary stops the loop, and *error names only that one.
        if (files.Aff.isEmpty() || !QFileInfo(files.Aff).isReadable() || !QFileInfo(files.Dic).isReadable()) {
            if (error)
                *error = _("The spelling dictionary for %1 is not installed.")
                             .arg(SpellingDictionaries::DisplayName(files.Code));
            return false;
        }
    }
    return true;
}
TSpeller::~TSpeller() = default;

bool TSpeller::Load(const QList<TDictionaryFiles> &dictionaries, QString *error)
{
    std::vector<std::unique_ptr<Dictionary>> loaded;
    QStringList codes;
    QString wordChars;
    if (!Available(dictionaries, error))
        return false;
    for (const TDictionaryFiles &files : dictionaries) {
        auto d = std::make_unique<Dictionary>();
        // The files are read before the lock is taken, so checks from other threads are not held
        // up while a large dictionary loads.
        d->Engine = std::make_unique<Hunspell>(QFile::encodeName(files.Aff).constData(),
                                               QFile::encodeName(files.Dic).constData());
        d->Encoding = EncodingName(d->Engine->get_dict_encoding());
        d->Utf8 = d->Encoding.compare("UTF-8", Qt::CaseInsensitive) == 0 ||
                  d->Encoding.compare("UTF8", Qt::CaseInsensitive) == 0;
        // Any early return leaves the members untouched, so the previously loaded dictionaries
        // keep working.
        if (!d->Utf8 && !QStringEncoder(d->Encoding.constData()).isValid()) {
            if (error)
                *error = _("The spelling dictionary for %1 uses an encoding that cannot be read (%2).")
                             .arg(SpellingDictionaries::DisplayName(files.Code), QString::fromLatin1(d->Encoding));
            return false;
        }
        // The word characters come in UTF-16 whatever the dictionary's encoding.
        for (const w_char &c : d->Engine->get_wordchars_utf16())
            wordChars.append(QChar(char16_t((c.h << 8) | c.l)));
        codes << files.Code;
        loaded.push_back(std::move(d));
    }
    const QMutexLocker locker(&m_lock);
    m_dictionaries = std::move(loaded);
    m_codes = codes;
    m_joiners = SpellingWords::JoinersOf(wordChars);
    // Cached answers came from the old dictionaries, so they are dropped together with them.
    m_cache.clear();
    return true;
}

void TSpeller::Unload()
{
    const QMutexLocker locker(&m_lock);
    // The word list, the ignored words and the extra words survive an unload.
    m_dictionaries.clear();
    m_codes.clear();
    m_joiners.clear();
    m_cache.clear();
}

bool TSpeller::IsLoaded() const
{
    const QMutexLocker locker(&m_lock);
    return !m_dictionaries.empty();
}

QStringList TSpeller::Codes() const
{
    const QMutexLocker locker(&m_lock);
    return m_codes;
}

QString TSpeller::Joiners() const
{
    const QMutexLocker locker(&m_lock);
    return m_joiners;
}

bool TSpeller::KnownLocked(const QString &word) const
{
    // These sets are checked before the cache, so the cache holds dictionary answers only. That is
    // why AddWord, Ignore and SetExtraWords never need to clear it.
    for (const QSet<QString> *set : {&m_wordList, &m_extra, &m_ignored}) {
        if (set->contains(word))
            return true;
    }
    // A known word may begin a sentence.
    if (word[0].isUpper()) {
        const QString lower = Decapitalised(word);
        if (m_wordList.contains(lower) || m_extra.contains(lower) || m_ignored.contains(lower))
            return true;
    }
    return false;
}

bool TSpeller::CheckLocked(const QString &word)
{
    // With nothing loaded, every word counts as correct and nothing gets marked.
    if (word.isEmpty() || m_dictionaries.empty())
        return true;
    if (KnownLocked(word))
        return true;
    const auto cached = m_cache.constFind(word);
    if (cached != m_cache.constEnd())
        return *cached;
    bool right = false;
    std::string bytes;
    for (const auto &d : m_dictionaries) {
        // The word is right as soon as one dictionary that can encode it knows it.
        if (d->Encode(word, &bytes) && d->Engine->spell(bytes)) {
            right = true;
            break;
        }
    }
    // The whole cache is emptied at the bound, which keeps its size at or below CacheBound.
    if (m_cache.size() >= CacheBound)
        m_cache.clear();
    m_cache.insert(word, right);
    return right;
}

bool TSpeller::IsCorrect(const QString &word)
{
    const QMutexLocker locker(&m_lock);
    return CheckLocked(word);
}

QStringList TSpeller::Suggest(const QString &word, int max)
{
    const QMutexLocker locker(&m_lock);
    std::vector<QStringList> lists;
    std::string bytes;
    for (const auto &d : m_dictionaries) {
        QStringList list;
        if (d->Encode(word, &bytes)) {
            for (const std::string &s : d->Engine->suggest(bytes))
                list << d->Decode(s);
        }
        lists.push_back(list);
    }
    // In turn from each dictionary: the first choice of every language comes first.
    QStringList merged;
    // Row i takes the i-th suggestion of each dictionary. With lists [a1, a2] and [b1] and max 5,
    // the result is a1, b1, a2. The loop ends when max is reached or every list is used up, so a
    // max of 0 or less gives an empty list.
    for (int i = 0; merged.size() < max; ++i) {
        bool any = false;
        for (const QStringList &list : lists) {
            if (i < list.size()) {
                any = true;
                if (!merged.contains(list[i]) && merged.size() < max)
                    merged << list[i];
            }
        }
        if (!any)
            break;
    }
    return merged;
}

void TSpeller::SetWordList(const QStringList &words)
{
    const QMutexLocker locker(&m_lock);
    // Replaces the whole list, whereas AddWord adds a single word.
    m_wordList = QSet<QString>(words.begin(), words.end());
}

void TSpeller::AddWord(const QString &word)
{
    const QMutexLocker locker(&m_lock);
    m_wordList.insert(word);
}

void TSpeller::Ignore(const QString &word)
{
    const QMutexLocker locker(&m_lock);
    m_ignored.insert(word);
}

void TSpeller::ClearIgnored()
{
    const QMutexLocker locker(&m_lock);
    m_ignored.clear();
}

void TSpeller::SetExtraWords(const QSet<QString> &words)
{
    const QMutexLocker locker(&m_lock);
    m_extra = words;
}

qsizetype TSpeller::CachedWords() const
{
    const QMutexLocker locker(&m_lock);
    return m_cache.size();
}
