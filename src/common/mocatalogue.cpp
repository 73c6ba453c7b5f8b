/*
 * Reads the header of a gettext .mo catalogue from memory or from a file. Words takes the byte
 * order from the magic number and reads bounds-checked 32-bit words and table strings. ReadHeader
 * uses it to find the first original string and to parse that string's translation into named
 * fields.
 */
#include "common/mocatalogue.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace {
// The .mo magic number; a byte-swapped match means the catalogue was written in the other byte
// order.
constexpr std::uint32_t kMagic = 0x950412deu;
constexpr qint64 kMaxCatalogueSize = 64 * 1024 * 1024;

// Reads the 32-bit words of a catalogue in the byte order its magic number gives.
class Words {
public:
    explicit Words(const QByteArray &data) : data_(data) {}

    bool readOrder()
    {
        if (data_.size() < 4)
            return false;
        std::uint32_t raw;
        std::memcpy(&raw, data_.constData(), 4);
        if (raw == kMagic) {
            swap_ = false;
            return true;
        }
        if (raw == __builtin_bswap32(kMagic)) {
            swap_ = true;
            return true;
        }
        return false;
    }

    // The word at a byte offset; nullopt past the end.
    std::optional<std::uint32_t> at(std::uint64_t offset) const
    {
        // Offsets are 64-bit, so offset + 4 cannot wrap for any 32-bit value read from the data.
        if (offset + 4 > std::uint64_t(data_.size()))
            return std::nullopt;
        std::uint32_t raw;
        std::memcpy(&raw, data_.constData() + offset, 4);
        return swap_ ? __builtin_bswap32(raw) : raw;
    }

    // The bytes of a (length, offset) table entry; nullopt when they lie outside.
    std::optional<QByteArray> string(std::uint64_t entry) const
    {
        const auto length = at(entry);
        const auto offset = at(entry + 4);
        // The sum is taken in 64 bits, so an offset of 0xFFFFFFF0 with a length of 0x20 fails the
        // check instead of wrapping to a small value.
        if (!length || !offset || std::uint64_t(*offset) + *length > std::uint64_t(data_.size()))
            return std::nullopt;
        return data_.mid(qsizetype(*offset), qsizetype(*length));
    }

private:
    // Held by reference: a Words must not outlive the array it reads.
    const QByteArray &data_;
    bool swap_ = false;
};
}

namespace MoCatalogue {

std::optional<QHash<QString, QString>> ReadHeader(const QByteArray &data)
{
    Words words(data);
    if (!words.readOrder())
        return std::nullopt;
    // Header words: the revision at 4, the string count at 8, and the offsets of the original and
    // translation tables at 12 and 16.
    const auto revision = words.at(4);
    const auto count = words.at(8);
    const auto originals = words.at(12);
    const auto translations = words.at(16);
    // Major revisions 0 and 1 share the layout read here.
    if (!revision || (*revision >> 16) > 1 || !count || !originals || !translations)
        return std::nullopt;
    // Each table entry is a length word and an offset word, and both tables must fit whole inside
    // the data.
    const std::uint64_t tableBytes = std::uint64_t(*count) * 8;
    if (std::uint64_t(*originals) + tableBytes > std::uint64_t(data.size()) ||
        std::uint64_t(*translations) + tableBytes > std::uint64_t(data.size()))
        return std::nullopt;

    // Originals are sorted, so the header (the empty original) comes first.
    QHash<QString, QString> fields;
    if (*count == 0)
        return fields;
    const auto original = words.string(*originals);
    if (!original)
        return std::nullopt;
    if (!original->isEmpty())
        return fields;
    const auto header = words.string(*translations);
    if (!header)
        return std::nullopt;
    // Lines without a colon, or starting with one, are skipped. "Content-Type: text/plain" becomes
    // CONTENT-TYPE -> text/plain, and a repeated name keeps its first value.
    for (const QByteArray &line : header->split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString name = QString::fromUtf8(line.left(colon)).trimmed().toUpper();
        if (!name.isEmpty() && !fields.contains(name))
            fields.insert(name, QString::fromUtf8(line.mid(colon + 1)).trimmed());
    }
    return fields;
}

std::optional<QHash<QString, QString>> ReadHeaderFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCatalogueSize)
        return std::nullopt;
    return ReadHeader(file.readAll());
}

}
