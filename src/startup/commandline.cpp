#include "startup/commandline.h"

#include "common/appinfo.h"

#include <QFileInfo>

void ParseCommandLine(const QStringList &arguments, StartupValues &values)
{
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            // An existing file wins over the "/" form of an option: "/photos/p1.jpg"
            // opens the picture instead of selecting the project "hotos/p1.jpg".
            const QFileInfo file(argument);
            if (!argument.isEmpty() && file.isFile()) {
                values.StartupFiles << file.absoluteFilePath();
                continue;
            }
            if (optionsEnded)
                continue;
        }
        if (argument == QLatin1String("--new-text")) {
            values.StartWithNewText = true;
            continue;
        }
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

InformationRequest FindInformationRequest(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        // Only the dash forms: "/h..." is as likely the start of a path (/home).
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return InformationRequest::Help;
        if (argument == QLatin1String("--version"))
            return InformationRequest::Version;
    }
    return InformationRequest::None;
}

QString UsageText()
{
    // Printed before a language is chosen (the settings are not read yet), so in English.
    return QStringLiteral(
        "Usage: quillora [OPTION]... [FILE]...\n"
        "Transcribe documents: the scan, photo or pdf page in the image pane, the\n"
        "text typed into the rich-text editor below or beside it.\n"
        "\n"
        "Files named on the command line are opened as if they were dropped on the\n"
        "window: the first image or pdf in the image pane, the first other file as\n"
        "the text. An argument that names an existing file is always a file.\n"
        "\n"
        "Options (\"/\" may stand for \"-\", letter case does not matter, the value\n"
        "follows the letter without a space):\n"
        "  -iFILE         use FILE as the configuration file instead of\n"
        "                 ~/.config/Quillora/Quillora.ini (when FILE exists)\n"
        "  -pNAME         start in the project NAME\n"
        "  -dN            show N levels of diagnostic information in the about dialog\n"
        "      --new-text start with a new text instead of the last one\n"
        "  -h, --help     print this help and exit\n"
        "      --version  print the version and exit\n"
        "  --             every later argument is a file to open\n"
        "\n"
        "Examples:\n"
        "  quillora -pBaptisms1780 page001.jpg\n"
        "  quillora /I/home/anna/Other.ini -d1\n");
}

QString VersionText()
{
    return AppInfo::ApplicationTitle();
}

StartupFileChoice ChooseStartupFiles(const QStringList &files, bool (*isImage)(const QString &))
{
    StartupFileChoice choice;
    for (const QString &file : files) {
        QString &slot = isImage(file) ? choice.image : choice.text;
        if (slot.isEmpty())
            slot = file;
    }
    return choice;
}
