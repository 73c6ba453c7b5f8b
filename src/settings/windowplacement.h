#pragma once
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class IniStorage;

// Window placement as the window-storage layout keeps it in the window's
// section: ShowCmd (1 normal, 2 minimised, 3 maximised), Flags, PixelsPerInch,
// MinMaxPos "x,y,x,y" (minimised then maximised position) and NormPos
// "left,top,right,bottom" of the normal window (right and bottom exclusive).
struct WindowPlacement {
    enum ShowCommand { Normal = 1, Minimized = 2, Maximized = 3 };
    int ShowCmd = Normal;
    int Flags = 0;
    int PixelsPerInch = 96;
    QPoint MinPosition{-1, -1};
    QPoint MaxPosition{-1, -1};
    QRect NormalRect;

    bool Read(const IniStorage &storage, const QString &section);
    void Write(IniStorage &storage, const QString &section) const;
};

// Stored properties of a window, each key named after its control and property.
namespace StoredProperties {
// Colours in the classic 0x00BBGGRR integer form.
int ColorToInt(const QColor &color);
QColor IntToColor(int value);
QColor ReadColor(const IniStorage &storage, const QString &path, const QColor &defaultColor);
void WriteColor(IniStorage &storage, const QString &path, const QColor &color);
// A font kept as a section of its own: Name, Size, Style (bold, italic, underline
// and strike-out flags 1, 2, 4, 8), Color, Charset, Pitch.
struct StoredFont {
    QString Name = QStringLiteral("Times New Roman");
    int Size = 12;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    QColor Color = Qt::black;
    int Charset = 1;
    int Pitch = 0;
    bool operator==(const StoredFont &) const = default;
};
StoredFont ReadFont(const IniStorage &storage, const QString &section, const StoredFont &defaultFont = StoredFont());
void WriteFont(IniStorage &storage, const QString &section, const StoredFont &font);
}
