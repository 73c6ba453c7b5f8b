/*
 * Pure conversions behind the options dialog: indent lengths between points and inches or
 * centimetres, the counter between its stored number and the text shown for number or folio
 * counting, the completion of a replacement-file path, the numeric pdf field and the help topic of
 * each page. No function keeps state, and any unit or counter type other than 1 is handled like
 * type 0.
 */
#include "options/optionrules.h"

#include <QDir>
#include <QFileInfo>

#include <cfenv>
#include <cmath>

namespace OptionRules {

QString UnitSuffix(int measurementType)
{
    return measurementType == 1 ? QStringLiteral("cm") : QStringLiteral("in");
}

double PointsToLength(int points, int measurementType)
{
    // For example 36 points are 0.5 in, or 0.5 * 2.54 = 1.27 cm.
    const double inches = points / 72.0;
    return measurementType == 1 ? inches * 2.54 : inches;
}

int LengthToPoints(double length, int measurementType)
{
    const double points = measurementType == 1 ? length / 2.54 * 72.0 : length * 72.0;
    // nearbyint follows the rounding mode, which is to-nearest-even unless changed.
    const int saved = std::fegetround();
    // Forced to nearest for this call only and restored afterwards, so 36.5 points give 36 and
    // 37.5 give 38 whatever mode the caller had set.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(points);
    std::fesetround(saved);
    return static_cast<int>(rounded);
}

double ConvertLength(double length, int fromType, int toType)
{
    if (fromType == toType)
        return length;
    // Inches to centimetres multiplies by 2.54; any other switch divides.
    return toType == 1 ? length * 2.54 : length / 2.54;
}

QString CounterText(int counterType, int value)
{
    if (counterType != 1)
        return QString::number(value);
    // Folio counting has no leaf zero: zero or negative stored values show as leaf 1.
    if (value <= 0)
        return QStringLiteral("1");
    // Odd values are front sides: 5 gives (5 + 1) / 2 = "3".
    if (value % 2 == 1)
        return QString::number((value + 1) / 2);
    return QString::number(value / 2) + QLatin1Char('v');
}

int CounterValue(int counterType, const QString &text)
{
    bool ok = false;
    if (counterType != 1) {
        const int value = text.trimmed().toInt(&ok);
        return ok ? value : 1;
    }
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 1;
    // "3v" or "3V" give 2 * 3 = 6; a leaf that is not a positive number gives 1.
    if (t.endsWith(QLatin1Char('v'), Qt::CaseInsensitive)) {
        const int leaf = t.left(t.size() - 1).toInt(&ok);
        return ok && leaf > 0 ? 2 * leaf : 1;
    }
    int leaf = t.toInt(&ok);
    if (!ok)
        leaf = 1;
    // A front side: "3" gives 2 * 3 - 1 = 5; unreadable text counts as leaf 1, and a leaf of zero
    // or less also gives 1.
    return leaf > 0 ? 2 * leaf - 1 : 1;
}

QString TidyReplacementFileName(const QString &text, const QString &dataFolder, bool databaseAvailable)
{
    if (text.isEmpty())
        return text;
    QString name = text;
    // Only a name with no '/' at all goes into the data folder: "list" with "/d" becomes
    // "/d/list.qad".
    if (!name.contains(QLatin1Char('/')))
        name = dataFolder + QLatin1Char('/') + name;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension and becomes
    // "a.b/c.qad", while "a/b.txt" becomes "a/b.qad".
    const bool hasExtension = dot > slash;
    const QString extension = hasExtension ? name.mid(dot) : QString();
    if (extension != QLatin1String(".qad") && extension != QLatin1String(".qac")) {
        if (hasExtension)
            name.truncate(dot);
        name += databaseAvailable ? QStringLiteral(".qad") : QStringLiteral(".qac");
    }
    return name;
}

QString ReplacementDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the freedesktop base-directory specification
    // requires.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Quillora"));
}

int ResolutionValue(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

int PageHelpContext(int pageIndex)
{
    // Index 0 gives 310 and 5 gives 360; -1 (no page) or any larger index gives the dialog's own
    // topic.
    return pageIndex >= 0 && pageIndex <= 5 ? 310 + 10 * pageIndex : DialogHelpContext;
}

}
