/*
 * Reads and writes a window's placement and stored control properties in an IniStorage section,
 * with each key formed as section, backslash, property. WindowPlacement::Read checks NormPos
 * before changing any field. The StoredProperties helpers store colours as the 0x00BBGGRR integer
 * and fonts as a section of their own. On reading, they fall back to given defaults for missing or
 * out-of-range values.
 */
#include "settings/windowplacement.h"

#include "settings/inistorage.h"

namespace {
// *ok is true only when there are exactly count parts and each one parses as an integer. The
// parsed values are returned either way, so callers check *ok before indexing.
QList<int> readInts(const IniStorage &storage, const QString &path, int count, bool *ok)
{
    QList<int> values;
    const QStringList parts = storage.readString(path).split(QLatin1Char(','));
    *ok = parts.size() == count;
    for (const QString &part : parts) {
        bool partOk = false;
        values << part.trimmed().toInt(&partOk);
        *ok = *ok && partOk;
    }
    return values;
}
}

bool WindowPlacement::Read(const IniStorage &storage, const QString &section)
{
    const QString base = section + QLatin1Char('\\');
    if (!storage.valueExists(base + QStringLiteral("NormPos")))
        return false;
    bool ok = false;
    const QList<int> norm = readInts(storage, base + QStringLiteral("NormPos"), 4, &ok);
    // Rejects an empty or inverted rectangle. Since NormPos is checked first, a false result
    // leaves every field as it was.
    if (!ok || norm[2] <= norm[0] || norm[3] <= norm[1])
        return false;
    // NormPos keeps right and bottom exclusive while QRect's corners are inclusive, so
    // "10,20,110,220" becomes a 100 by 200 rectangle from (10,20) to (109,219); Write adds the 1
    // back.
    NormalRect = QRect(QPoint(norm[0], norm[1]), QPoint(norm[2] - 1, norm[3] - 1));
    // The defaults passed match the struct's initial values, and the values read are not
    // range-checked.
    ShowCmd = storage.readInteger(base + QStringLiteral("ShowCmd"), Normal);
    Flags = storage.readInteger(base + QStringLiteral("Flags"), 0);
    PixelsPerInch = storage.readInteger(base + QStringLiteral("PixelsPerInch"), 96);
    const QList<int> minMax = readInts(storage, base + QStringLiteral("MinMaxPos"), 4, &ok);
    // A missing or malformed MinMaxPos keeps the earlier positions, (-1,-1) in a fresh struct.
    if (ok) {
        MinPosition = QPoint(minMax[0], minMax[1]);
        MaxPosition = QPoint(minMax[2], minMax[3]);
    }
    return true;
}

void WindowPlacement::Write(IniStorage &storage, const QString &section) const
{
    const QString base = section + QLatin1Char('\\');
    storage.writeInteger(base + QStringLiteral("Flags"), Flags);
    storage.writeInteger(base + QStringLiteral("ShowCmd"), ShowCmd);
    storage.writeInteger(base + QStringLiteral("PixelsPerInch"), PixelsPerInch);
    storage.writeString(base + QStringLiteral("MinMaxPos"), QString::asprintf("%d,%d,%d,%d", MinPosition.x(),
                                                                             MinPosition.y(), MaxPosition.x(),
                                                                             MaxPosition.y()));
    storage.writeString(base + QStringLiteral("NormPos"),
                        QString::asprintf("%d,%d,%d,%d", NormalRect.left(), NormalRect.top(),
                                          NormalRect.right() + 1, NormalRect.bottom() + 1));
}

namespace StoredProperties {

int ColorToInt(const QColor &color)
{
    // Red goes into the lowest byte, so QColor(0x12, 0x34, 0x56) becomes 0x563412; alpha is not
    // kept.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor IntToColor(int value)
{
    // Bits above the third byte are masked off, and the colour comes back opaque.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QColor ReadColor(const IniStorage &storage, const QString &path, const QColor &defaultColor)
{
    // A missing key gives the default without reading any value.
    if (!storage.valueExists(path))
        return defaultColor;
    const int value = storage.readInteger(path, -1);
    // Negative values are the system colours of the older layout: use the default.
    return value < 0 ? defaultColor : IntToColor(value);
}

void WriteColor(IniStorage &storage, const QString &path, const QColor &color)
{
    storage.writeInteger(path, ColorToInt(color));
}

StoredFont ReadFont(const IniStorage &storage, const QString &section, const StoredFont &defaultFont)
{
    StoredFont font = defaultFont;
    const QString base = section + QLatin1Char('\\');
    const QString name = storage.readString(base + QStringLiteral("Name"));
    // An empty or missing name keeps the default name, and a longer one is cut to 31 characters.
    if (!name.isEmpty())
        font.Name = name.left(31);
    const int size = storage.readInteger(base + QStringLiteral("Size"), font.Size);
    // A size outside 1 to 1638 keeps the default size.
    if (size >= 1 && size <= 1638)
        font.Size = size;
    // Style falls back to 0, not to the default font's flags, so a section without Style clears
    // any bold or italic the default carried. Style 5 gives bold and underline.
    const int style = storage.readInteger(base + QStringLiteral("Style"), 0);
    font.Bold = style & 1;
    font.Italic = style & 2;
    font.Underline = style & 4;
    font.StrikeOut = style & 8;
    // Colour, charset and pitch each fall back to the default font's own values.
    font.Color = ReadColor(storage, base + QStringLiteral("Color"), font.Color);
    font.Charset = storage.readInteger(base + QStringLiteral("Charset"), font.Charset);
    font.Pitch = storage.readInteger(base + QStringLiteral("Pitch"), font.Pitch);
    return font;
}

void WriteFont(IniStorage &storage, const QString &section, const StoredFont &font)
{
    const QString base = section + QLatin1Char('\\');
    storage.writeString(base + QStringLiteral("Name"), font.Name);
    storage.writeInteger(base + QStringLiteral("Size"), font.Size);
    // Flags are packed the way ReadFont unpacks them, so a bold italic font writes Style 3.
    storage.writeInteger(base + QStringLiteral("Style"),
                         (font.Bold ? 1 : 0) | (font.Italic ? 2 : 0) | (font.Underline ? 4 : 0) | (font.StrikeOut ? 8 : 0));
    WriteColor(storage, base + QStringLiteral("Color"), font.Color);
    storage.writeInteger(base + QStringLiteral("Charset"), font.Charset);
    storage.writeInteger(base + QStringLiteral("Pitch"), font.Pitch);
}

}
