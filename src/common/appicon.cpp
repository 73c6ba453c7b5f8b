/*
 * Uses the theme icon named by the desktop id, else the bundled SVG.
 */
#include "common/appicon.h"

#include "common/appinfo.h"

QIcon ApplicationIcon()
{
    const QString name = QString::fromLatin1(AppInfo::DesktopId);
    return QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
}
