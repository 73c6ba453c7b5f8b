#include "startup/commandline.h"

#include "common/appinfo.h"

void ParseCommandLine(const QStringList &arguments, StartupValues &values)
{
    for (const QString &argument : arguments) {
        if (argument.size() < 2)
            continue;
        if (argument[0] != QLatin1Char('-') && argument[0] != QLatin1Char('/'))
            continue;
        // The argument is lower-cased, value included (project names are matched
        // without regard to case). A path keeps the case it was typed in: this
        // file system tells letter cases apart.
        const QString lower = argument.toLower();
        const QString value = lower.mid(2);
        switch (lower[1].unicode()) {
        case 'd': {
            bool ok = false;
            const int level = value.toInt(&ok, 10);
            values.DebugLevel = ok ? level : 0;
            break;
        }
        case 'i':
            values.StartupConfigurationFile = argument.mid(2);
            break;
        case 'p':
            values.StartupProjectName = value;
            break;
        default:
            break;
        }
    }
}
