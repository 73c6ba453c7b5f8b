/*
 * Keeps the folder's image paths in one collated, duplicate-free order and builds the entries and
 * visible items that the image list shows. Copies of an ImageList share one ICU collator through a
 * shared_ptr. The collator gives both the pairwise comparison used by the binary search and the
 * sort keys used for the bulk sort in Assign. FindImageFiles lists the folder's matching files.
 * BuildImageEntries sorts them, adds the current file if the search missed it, and splits a
 * multi-page current file into per-page entries. ImageEntryName and SplitImageEntry write and read
 * the page suffix that those entries carry.
 */
#include "imageview/imagelist.h"

#include <QDir>
#include <QFileInfo>

#include <unicode/ucol.h>

#include <algorithm>

struct ImageList::Collator {
    UCollator *collator = nullptr;
    Collator()
    {
        UErrorCode status = U_ZERO_ERROR;
        // An empty locale name opens ICU's root collation. On failure the member stays null, and
        // every comparison falls back to Qt's case-insensitive compare.
        collator = ucol_open("", &status);
        if (U_FAILURE(status)) {
            collator = nullptr;
            return;
        }
        // Secondary strength ignores letter case but keeps accents, so a.jpg and A.jpg collate as
        // equal and need the tie-break in compare.
        ucol_setStrength(collator, UCOL_SECONDARY);
        // Numbers by value, as file managers show them: scan9 before scan10, p. 999 before p. 1000.
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    }
    ~Collator()
    {
        if (collator)
            ucol_close(collator);
    }
    int compare(const QString &a, const QString &b) const
    {
        int result = 0;
        if (collator) {
            result = ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                                  reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()));
        } else {
            result = a.compare(b, Qt::CaseInsensitive);
        }
        // The result is normalised to -1, 0 or 1. An ICU tie is broken by the exact UTF-16
        // comparison, so two different names never compare equal.
        if (result != 0)
            return result < 0 ? -1 : 1;
        return a.compare(b);
    }
    QByteArray sortKey(const QString &s) const
    {
        // Without ICU, the case-folded text in UTF-8 serves as the key.
        if (!collator)
            return s.toCaseFolded().toUtf8();
        const auto *text = reinterpret_cast<const UChar *>(s.utf16());
        // The first guess is four bytes per UTF-16 unit plus 16. ucol_getSortKey returns the
        // length it needs, including its terminating zero; when that exceeds the buffer, the key
        // is computed again at the right size.
        QByteArray key(int(s.size()) * 4 + 16, Qt::Uninitialized);
        int32_t n = ucol_getSortKey(collator, text, int32_t(s.size()), reinterpret_cast<uint8_t *>(key.data()),
                                    int32_t(key.size()));
        if (n > key.size()) {
            key.resize(n);
            n = ucol_getSortKey(collator, text, int32_t(s.size()), reinterpret_cast<uint8_t *>(key.data()), n);
        }
        key.resize(std::max(0, n - 1)); // without the terminating zero
        return key;
    }
};

QString ImageEntryName(const QString &file, int page, int pageCount)
{
    if (pageCount < 2)
        return file;
    // The page is padded to three digits: page 2 of 12 gives "scan.tif [p. 002]".
    return file + QStringLiteral(" [p. ") + QStringLiteral("%1").arg(page, 3, 10, QLatin1Char('0')) + QLatin1Char(']');
}

ImageEntry SplitImageEntry(const QString &entry)
{
    const qsizetype marker = entry.lastIndexOf(QStringLiteral(" [p."));
    if (!entry.endsWith(QLatin1Char(']')) || marker < 0)
        return {entry, 1};
    bool ok = false;
    // Takes the text between " [p." and the closing "]". For "a.tif [p. 002]" (14 characters,
    // marker at 5), mid(9, 4) is " 002", which trims to 2. A non-number still cuts off the suffix
    // but gives page 1.
    const int page = entry.mid(marker + 4, entry.size() - marker - 5).trimmed().toInt(&ok);
    return {entry.left(marker), ok ? page : 1};
}

ImageList::ImageList()
    : m_collator(std::make_shared<Collator>())
{
}

ImageList::~ImageList() = default;
// Copies share the one Collator object through the shared_ptr; the entry list itself is copied.
ImageList::ImageList(const ImageList &other) = default;
ImageList &ImageList::operator=(const ImageList &other) = default;

int ImageList::Compare(const QString &a, const QString &b) const
{
    return m_collator->compare(a, b);
}

void ImageList::Assign(QStringList entries)
{
    // Sort keys are computed once per entry: far cheaper than collating in every comparison.
    struct Keyed {
        QByteArray key;
        QString text;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (QString &e : entries)
        keyed.push_back({m_collator->sortKey(e), std::move(e)});
    // With the collator open, ICU sort keys compare as bytes in the order ucol_strcoll gives. The
    // exact-text tie-break mirrors Compare, so the list ends up in the order LowerBound expects.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.text < b.text;
    });
    m_entries.clear();
    m_entries.reserve(qsizetype(keyed.size()));
    for (Keyed &k : keyed) {
        // Equal texts have equal keys and end up next to each other, so comparing with the last
        // kept entry drops every exact duplicate.
        if (!m_entries.isEmpty() && m_entries.last() == k.text)
            continue;
        m_entries.append(std::move(k.text));
    }
}

int ImageList::LowerBound(const QString &entry) const
{
    // Needs m_entries sorted by Compare, as Assign and Add keep it.
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), entry,
                                     [this](const QString &a, const QString &b) { return Compare(a, b) < 0; });
    return int(it - m_entries.cbegin());
}

int ImageList::IndexOf(const QString &entry) const
{
    // An exact match first: on this file system a.jpg and A.jpg can both exist.
    const int at = LowerBound(entry);
    if (at < Count() && m_entries[at] == entry)
        return at;
    // Entries equal but for letter case sort next to each other.
    for (int i = std::max(0, at - 1); i < Count(); ++i) {
        const int c = m_entries[i].compare(entry, Qt::CaseInsensitive);
        if (c == 0)
            return i;
        if (i > at && Compare(m_entries[i], entry) > 0)
            break;
    }
    return -1;
}

int ImageList::Add(const QString &entry)
{
    const int at = LowerBound(entry);
    // An exact duplicate is not inserted; a case variant is inserted, as a separate file.
    if (at < Count() && m_entries[at] == entry)
        return at;
    m_entries.insert(at, entry);
    return at;
}

void ImageList::RemoveAt(int index)
{
    if (index >= 0 && index < Count())
        m_entries.removeAt(index);
}

QStringList ImageFileMasks(bool withPdf)
{
    QStringList masks{QStringLiteral("*.jp*g"), QStringLiteral("*.bmp"), QStringLiteral("*.gif"),
                      QStringLiteral("*.png"),  QStringLiteral("*.tif*"), QStringLiteral("*.pcd"),
                      QStringLiteral("*.ppm"),  QStringLiteral("*.pgm"), QStringLiteral("*.pbm"),
                      QStringLiteral("*.psp"),  QStringLiteral("*.psd"), QStringLiteral("*.pdd")};
    if (withPdf)
        masks << QStringLiteral("*.pdf");
    return masks;
}

QStringList FindImageFiles(const QString &folder, bool withPdf, bool *ok)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isReadable()) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    QDir dir(folder);
    // Name filters match without regard to letter case unless asked otherwise.
    const QStringList names = dir.entryList(ImageFileMasks(withPdf), QDir::Files | QDir::Hidden, QDir::NoSort);
    QStringList paths;
    paths.reserve(names.size());
    const QString prefix = dir.absolutePath() + QLatin1Char('/');
    for (const QString &name : names)
        paths << prefix + name;
    return paths;
}

namespace {
QString FileNameOf(const QString &path)
{
    // With no slash, lastIndexOf gives -1, so the whole string is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
}

BuiltImageList BuildImageEntries(const QStringList &found, const QString &lastPictFile, int pageCount,
                                 int currentPage)
{
    BuiltImageList built;
    built.entries.Assign(found);
    const auto pageItems = [&](const QString &file) {
        QStringList items;
        const QString name = FileNameOf(file);
        // A single-page file is one item. A multi-page file gives one item per page, named the way
        // its entries will be.
        if (pageCount < 2)
            items << name;
        for (int p = 1; pageCount >= 2 && p <= pageCount; ++p)
            items << ImageEntryName(name, p, pageCount);
        return items;
    };

    // 3. The visible items; the current file may stand for several pages.
    int c = -1;
    for (int i = 0; i < built.entries.Count(); ++i) {
        const QString &entry = built.entries.At(i);
        // Only an exact path match counts as the current file here.
        if (entry == lastPictFile) {
            c = i;
            built.items << pageItems(entry);
        } else {
            built.items << FileNameOf(entry);
        }
    }
    // Without a current file nothing more is done, and current stays -1.
    if (lastPictFile.isEmpty())
        return built;
    // 4. A current file that the search did not find joins at its sorted place.
    if (c < 0) {
        c = built.entries.Add(lastPictFile);
        // The items are rebuilt, since the insertion shifted every item after c.
        built.items = QStringList();
        for (int i = 0; i < built.entries.Count(); ++i)
            built.items << (i == c ? pageItems(lastPictFile) : QStringList{FileNameOf(built.entries.At(i))});
    }
    // 5. A multi-page current file: one entry per page in place of the file's entry.
    if (pageCount > 1) {
        built.entries.RemoveAt(c);
        for (int p = 1; p <= pageCount; ++p)
            built.entries.Add(ImageEntryName(lastPictFile, p, pageCount));
        // The page entries sort directly after one another, so the wanted page is page 1's index
        // plus the clamped page minus 1. For example, currentPage 5 of 3 pages lands on page 3.
        c = built.entries.IndexOf(ImageEntryName(lastPictFile, 1, pageCount)) + std::clamp(currentPage, 1, pageCount) - 1;
    }
    built.current = c;
    return built;
}
