#pragma once
#include <QString>
#include <QStringList>

#include <memory>

// The list of images of the current folder: full paths, and for the pages of
// the current multi-page file the path followed by " [p. 002]". Kept sorted
// without regard to letter case and free of duplicates. Two names that differ
// only in letter case are two files here, and both stay listed.
//
// Order: ICU's root collation at secondary strength (letter case ignored,
// accents counted), ties broken by the exact text so the order is total and
// stable. Blanks sort before punctuation, digits and letters, so a file's page
// entries stay directly after one another.

// "file" while pageCount is below 2, else "file [p. 00N]".
QString ImageEntryName(const QString &file, int page, int pageCount);
struct ImageEntry {
    QString file;
    int page = 1;
};
ImageEntry SplitImageEntry(const QString &entry);

class ImageList {
public:
    ImageList();
    ~ImageList();
    ImageList(const ImageList &other);
    ImageList &operator=(const ImageList &other);

    // Negative when a is ordered before b.
    int Compare(const QString &a, const QString &b) const;
    void Assign(QStringList entries); // sorts, drops exact duplicates
    // Adds at the sorted place; returns the index (of the existing entry when already listed).
    int Add(const QString &entry);
    void RemoveAt(int index);
    void Clear() { m_entries.clear(); }
    // The exact entry, else one equal but for letter case; -1 when not listed.
    int IndexOf(const QString &entry) const;
    int Count() const { return int(m_entries.size()); }
    const QString &At(int index) const { return m_entries[index]; }
    const QStringList &Entries() const { return m_entries; }

private:
    int LowerBound(const QString &entry) const;
    struct Collator;
    std::shared_ptr<Collator> m_collator;
    QStringList m_entries;
};

// The file masks of the folder search, in order; "*.pdf" last when withPdf.
QStringList ImageFileMasks(bool withPdf);
// Files (not folders, not recursive) of the folder matching the masks, letter
// case ignored, as full paths. ok is false when the folder cannot be searched.
QStringList FindImageFiles(const QString &folder, bool withPdf, bool *ok = nullptr);

// The lists after a folder search, built as the image list rules say: the
// current file is added when the search missed it, and a multi-page current
// file is replaced by one entry per page.
struct BuiltImageList {
    ImageList entries;
    QStringList items;  // what the visible list shows: the entries without folder
    int current = -1;   // index of the current entry, -1 when there is none
};
BuiltImageList BuildImageEntries(const QStringList &found, const QString &lastPictFile, int pageCount,
                                 int currentPage);
