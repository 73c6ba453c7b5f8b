/*
 * Builds the lines of the system, module, process and program sections used by the error report
 * and the about dialog. It reads /proc, /etc/os-release, uname and the linked libraries' own
 * version calls. Each section returns or appends plain lines with headings from Heading, and every
 * label goes through Tr, so one flag chooses translated text or English. Program facts come from
 * the callback set by SetProgramFactsSource; the configuration path and language are filled in
 * when it leaves them empty. DisplayMessage shapes the error text for the dialog.
 */
#include "diagnostics/systemreport.h"

#include "acquisition/ghostscriptlibrary.h"
#include "common/appinfo.h"
#include "common/textmark.h"
#include "common/translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>
#include <QtGlobal>

#include <boost/version.hpp>
#include <canberra.h>
#include <jconfig.h>
#include <leptonica/allheaders.h>
#include <png.h>
#include <sane/sane.h>
#include <sqlite3.h>
#include <tesseract/capi.h>
#include <unicode/uversion.h>
#include <zlib.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <algorithm>
#include <map>

namespace Diagnostics {

namespace {

// Headings and labels: translated for the about dialog, English in the error report.
QString Tr(bool translate, const char *english)
{
    // With translate false the English literal is shown exactly as written.
    return translate ? _(english) : QString::fromLatin1(english);
}

// Two levels, so that a macro argument such as LIBJPEG_TURBO_VERSION is expanded before it is
// turned into a string.
#define QUILLORA_STRINGIFY2(x) #x
#define QUILLORA_STRINGIFY(x) QUILLORA_STRINGIFY2(x)

QByteArray ReadSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // /proc files report a size of 0: read until the end.
    return file.readAll();
}

// "key : value" lines of /proc/cpuinfo and /proc/meminfo (the first processor only).
QMap<QString, QString> KeyValues(const QByteArray &text, QChar separator)
{
    QMap<QString, QString> values;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // In /proc/cpuinfo blank lines separate processor blocks. Leading blanks are skipped and
        // the first blank after any key ends the scan, so only the first processor is read;
        // /proc/meminfo has no blank lines and is read whole.
        if (line.trimmed().isEmpty()) {
            if (!values.isEmpty())
                break; // the end of the first processor's block
            continue;
        }
        const int colon = line.indexOf(separator);
        // colon > 0 drops lines with no separator and lines with an empty key.
        if (colon > 0) {
            const QString key = line.left(colon).trimmed();
            // The first value wins when a key repeats.
            if (!values.contains(key))
                values.insert(key, line.mid(colon + 1).trimmed());
        }
    }
    return values;
}

// Takes the number before the first space and divides by 1024, truncating: "16318828 kB" gives
// 15936. A missing key gives 0.
qint64 MemInfoMB(const QMap<QString, QString> &info, const QString &key)
{
    // "16318828 kB"
    return info.value(key).section(QLatin1Char(' '), 0, 0).toLongLong() / 1024;
}

QString OsName()
{
    const QByteArray release = ReadSmallFile(QStringLiteral("/etc/os-release"));
    for (const QByteArray &raw : release.split('\n')) {
        // "PRETTY_NAME=" is 12 characters long, so mid(12) is the value.
        if (raw.startsWith("PRETTY_NAME=")) {
            QString value = QString::fromUtf8(raw.mid(12)).trimmed();
            // When the value opens with a quote, its first and last characters are dropped:
            // "\"Example Linux 1.0\"" becomes Example Linux 1.0.
            if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QString();
}

QString LibraryFileOf(const void *symbol)
{
    Dl_info info{};
    if (!symbol || !::dladdr(symbol, &info) || !info.dli_fname)
        return QString();
    // canonicalFilePath follows symlinks, so a full versioned file name is reported; it is empty
    // if the file no longer exists.
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

QString TiffVersion()
{
    // libtiff is read through Qt's image plugin, not linked to the program: ask the library itself.
    void *handle = ::dlopen("libtiff.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return QString();
    QString version;
    using GetVersion = const char *(*)();
    if (auto get = reinterpret_cast<GetVersion>(::dlsym(handle, "TIFFGetVersion"))) {
        // Keeps only the first line and, when present, the text after "Version ": a first line
        // "LIBTIFF, Version 4.5.1" gives 4.5.1.
        const QString text = QString::fromLatin1(get()).section(QLatin1Char('\n'), 0, 0);
        const int at = text.indexOf(QLatin1String("Version "));
        version = at >= 0 ? text.mid(at + 8).trimmed() : text;
    }
    ::dlclose(handle);
    return version;
}

QString LeptonicaVersion()
{
    char *text = getLeptonicaVersion();
    QString version = QString::fromLatin1(text);
    // The library allocates the string; lept_free releases it after it is copied into the QString.
    lept_free(text);
    // The 10-character prefix is removed: "leptonica-1.84.1" gives 1.84.1.
    return version.startsWith(QLatin1String("leptonica-")) ? version.mid(10) : version;
}

}

QString SeparatorLine()
{
    return QString(78, QLatin1Char('-'));
}

QStringList Heading(const QString &text)
{
    // The underline is as long as the heading: "System info" gets 11 dashes.
    return {text, QString(text.size(), QLatin1Char('-'))};
}

QStringList SystemSection(bool translate)
{
    QStringList lines = Heading(Tr(translate, N_("System info")));

    struct utsname names {};
    if (::uname(&names) == 0) {
        const QString release = QString::fromLatin1(names.release);
        // Splits the part before the first '-' on dots: release 6.8.0-45-generic gives 6, 8 and 0.
        // A missing part reads as 0.
        const QStringList numbers = release.section(QLatin1Char('-'), 0, 0).split(QLatin1Char('.'));
        const int major = numbers.value(0).toInt();
        const int minor = numbers.value(1).toInt();
        const int build = numbers.value(2).toInt();
        // Reported as 64 bits when this build uses 8-byte pointers or the machine name contains
        // "64".
        const bool wide = sizeof(void *) == 8 || QString::fromLatin1(names.machine).contains(QLatin1String("64"));
        lines << Tr(translate, N_("System: %1 %2 %3 bits, Version: %4.%5, Build: %6, \"%7\""))
                     .arg(OsName(), QString::fromLatin1(names.sysname))
                     .arg(wide ? 64 : 32)
                     .arg(major)
                     .arg(minor)
                     .arg(build, 0, 16)
                     .arg(release + QLatin1Char(' ') + QString::fromLatin1(names.version));
    }

    const QMap<QString, QString> cpu = KeyValues(ReadSmallFile(QStringLiteral("/proc/cpuinfo")), QLatin1Char(':'));
    if (!cpu.isEmpty()) {
        const QStringList flags = cpu.value(QStringLiteral("flags")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString marks;
        // Marks are appended in the table's order, not the kernel's, and each carries its own
        // leading space.
        const std::pair<const char *, const char *> known[] = {
            {"mmxext", " MMXex"}, {"mmx", " MMX"},         {"sse", " SSE"},       {"sse2", " SSE2"},
            {"pni", " SSE3"},     {"ssse3", " SSSE3"},     {"sse4_1", " SSE41"},  {"sse4_2", " SSE42"},
            {"sse4a", " SSE4A"},  {"avx", " AVX"},         {"avx2", " AVX2"},     {"3dnowext", " 3DNow!ex"},
            {"3dnow", " 3DNow!"}, {"lm", " 64 bits"},      {"nx", " DEP"}};
        for (const auto &[flag, mark] : known)
            if (flags.contains(QLatin1String(flag)))
                marks += QLatin1String(mark);
        // A value such as 2893.204 rounds to 2893; a missing entry gives 0.
        const int mhz = qRound(cpu.value(QStringLiteral("cpu MHz")).toDouble());
        lines << Tr(translate, N_("Processor: %1, %2, %3 MHz"))
                         .arg(cpu.value(QStringLiteral("vendor_id")), cpu.value(QStringLiteral("model name")))
                         .arg(mhz) +
                     marks;
    }

    const QMap<QString, QString> memory =
        KeyValues(ReadSmallFile(QStringLiteral("/proc/meminfo")), QLatin1Char(':'));
    if (!memory.isEmpty()) {
        lines << Tr(translate, N_("Memory: %1 MB; free %2 MB"))
                     .arg(MemInfoMB(memory, QStringLiteral("MemTotal")))
                     .arg(MemInfoMB(memory, QStringLiteral("MemAvailable")));
        // What the system lets processes commit: memory and swap by the kernel's rule.
        const qint64 limit = MemInfoMB(memory, QStringLiteral("CommitLimit"));
        const qint64 committed = MemInfoMB(memory, QStringLiteral("Committed_AS"));
        lines << Tr(translate, N_("Virtual")) + QLatin1Char(' ') +
                     Tr(translate, N_("Memory: %1 MB; free %2 MB")).arg(limit).arg(std::max<qint64>(0, limit - committed));
    }

    // Screens are queried only when the application object is a QGuiApplication; otherwise the
    // display lines are left out.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            lines << Tr(translate, N_("Color depth: %1 bpp")).arg(primary->depth());
        int n = 0;
        for (const QScreen *screen : QGuiApplication::screens()) {
            // Geometry is in device-independent pixels, and multiplying by the pixel ratio gives
            // physical ones: 1920x1080 at ratio 2 is reported as 3840x2160.
            const QSize size = screen->geometry().size() * screen->devicePixelRatio();
            lines << Tr(translate, N_("Display %1: %2x%3 pixels")).arg(++n).arg(size.width()).arg(size.height());
        }
    }
    return lines;
}

QString VersionFromSoname(const QString &path)
{
    // Captures the dotted digits after ".so." at the end of the name: "libz.so.1.3" gives 1.3, and
    // a bare "libfoo.so" gives an empty string.
    static const QRegularExpression version(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
    const QRegularExpressionMatch match = version.match(QFileInfo(path).fileName());
    return match.hasMatch() ? match.captured(1) : QString();
}

bool ModulesSection(QStringList &lines, bool translate)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // Each file once, at the lowest address it is mapped at.
    std::map<QString, quint64> lowest;
    const QList<QByteArray> entries = maps.readAll().split('\n');
    for (const QByteArray &raw : entries) {
        const QString line = QString::fromLocal8Bit(raw);
        // Lines without a '/' (anonymous mappings, [heap], [stack]) name no file and are skipped.
        const int slash = line.indexOf(QLatin1Char('/'));
        if (slash < 0)
            continue;
        // The path starts at the first '/', after the address, permission, offset, device and
        // inode columns.
        const QString path = line.mid(slash).trimmed();
        if (path.endsWith(QLatin1String(" (deleted)")))
            continue;
        // The mapping's start address is the hex number before the first '-'.
        const quint64 start = line.section(QLatin1Char('-'), 0, 0).toULongLong(nullptr, 16);
        auto found = lowest.find(path);
        if (found == lowest.end() || start < found->second)
            lowest[path] = start;
    }
    if (lowest.empty())
        return false;
    std::vector<std::pair<quint64, QString>> modules;
    for (const auto &[path, start] : lowest)
        modules.emplace_back(start, path);
    // Pairs compare address first, so modules are listed in load order of address, with ties
    // broken by path.
    std::sort(modules.begin(), modules.end());

    lines << QString();
    lines << Heading(Tr(translate, N_("Loaded Modules info")));
    lines << Tr(translate, N_("List of loaded modules:"));
    for (const auto &[start, path] : modules) {
        // The address is padded to at least 8 hex digits; longer addresses print in full.
        lines << QStringLiteral("[%1] %2").arg(start, 8, 16, QLatin1Char('0')).arg(path);
        // ELF libraries load wherever they are put: there is no preferred base to compare.
        const QString version = VersionFromSoname(path);
        // The version is indented by 11 spaces, under the path.
        lines << QString(11, QLatin1Char(' ')) + (version.isEmpty() ? Tr(translate, N_("(no version info)")) : version);
    }
    return true;
}

bool ProcessesSection(QStringList &lines, bool translate)
{
    QDir proc(QStringLiteral("/proc"));
    if (!proc.exists())
        return false;
    std::vector<std::pair<long, QString>> processes;
    // Only numeric entries are processes; entries such as "self" or "sys" fail toLong and are
    // skipped.
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const long pid = entry.toLong(&isNumber);
        if (!isNumber)
            continue;
        // Other users' processes do not tell their program: those are left out.
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget();
        if (!exe.isEmpty())
            processes.emplace_back(pid, exe);
    }
    if (processes.empty())
        return false;
    // Sorted by pid, but only the executable path is written.
    std::sort(processes.begin(), processes.end());
    lines << QString();
    lines << Heading(Tr(translate, N_("Running Processes info")));
    for (const auto &[pid, exe] : processes)
        lines << exe;
    return true;
}

namespace {
ProgramFactsSource &FactsSource()
{
    // Function-local static: created on first use and shared by the setter and the reader.
    static ProgramFactsSource source;
    return source;
}
}

void SetProgramFactsSource(ProgramFactsSource source)
{
    FactsSource() = std::move(source);
}

TProgramFacts CurrentProgramFacts()
{
    TProgramFacts facts;
    // With no source set, every fact stays default until the fallbacks below fill it.
    if (FactsSource())
        facts = FactsSource()();
    if (facts.configurationFile.isEmpty())
        facts.configurationFile = Startup().ConfigurationFilePath;
    // "en" is used when the translator reports no language.
    if (facts.language.isEmpty())
        facts.language = Translator::language().isEmpty() ? QStringLiteral("en") : Translator::language();
    return facts;
}

QString ProgramVersionLine()
{
    // The version as the build sets it (CMake's project version).
    const QStringList parts = QStringLiteral(QUILLORA_VERSION).split(QLatin1Char('.'));
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        // Any part that is not a number, as in "2.1-beta", makes the whole line <unknown>.
        numbers << part.toInt(&ok);
        if (!ok)
            return QStringLiteral("<unknown>");
    }
    // One to four numbers are accepted and missing ones become 0, so "2.1" prints as 2.1.0.0.
    if (numbers.isEmpty() || numbers.size() > 4)
        return QStringLiteral("<unknown>");
    while (numbers.size() < 4)
        numbers << 0;
    return QStringLiteral("%1 version %2.%3.%4.%5")
        .arg(QString::fromLatin1(AppInfo::ProgramName))
        .arg(numbers[0])
        .arg(numbers[1])
        .arg(numbers[2])
        .arg(numbers[3]);
}

QStringList ProgramSection(const TProgramFacts &facts, bool translate)
{
    QStringList lines;
    lines << QString();
    lines << Heading(Tr(translate, N_("Quillora basic info")));
    lines << ProgramVersionLine();
    lines << Tr(translate, N_("Quillora.ini path: %1")).arg(facts.configurationFile);
    lines << Tr(translate, N_("Language: %1")).arg(facts.language);
    lines << Tr(translate, N_("Help file: %1")).arg(facts.helpFile);
    lines << Tr(translate, N_("Edit file: %1")).arg(facts.editFile);
    QString image = Tr(translate, N_("Image file: %1")).arg(facts.imageFile);
    // Page position only for multi-page images, e.g. " [3/10]".
    if (facts.imagePageCount > 1)
        image += QStringLiteral(" [%1/%2]").arg(facts.imagePage).arg(facts.imagePageCount);
    lines << image;
    if (facts.hasImageView)
        lines << Tr(translate, N_("Image width x height:")) +
                     QStringLiteral(" %1x%2").arg(facts.imageSize.width()).arg(facts.imageSize.height());
    lines << QString();
    lines << Heading(Tr(translate, N_("Quillora project info")));
    lines << Tr(translate, N_("Project name: %1")).arg(facts.projectName);
    lines << Tr(translate, N_("Autoreplace file: %1")).arg(facts.autoReplaceFile);
    lines << QString();
    lines << Heading(Tr(translate, N_("External modules")));
    for (const TLibraryInfo &library : UsedLibraries()) {
        // Ghostscript is left out here and reported below, either as installed with its library
        // path or as not found.
        if (library.name == QLatin1String("Ghostscript"))
            continue;
        lines << Tr(translate, N_("%1 version %2 used.")).arg(library.name, library.version);
    }
    if (GhostscriptLibraryPath().isEmpty()) {
        lines << Tr(translate, N_("GhostScript not installed or not found."));
    } else {
        lines << Tr(translate, N_("%1 version %2 installed.")).arg(GhostscriptProductName(), GhostscriptVersion());
        lines << Tr(translate, N_("Library path: %1")).arg(GhostscriptLibraryPath());
    }
    return lines;
}

QList<TLibraryInfo> UsedLibraries()
{
    QList<TLibraryInfo> libraries;
    libraries << TLibraryInfo{QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("https://www.qt.io/"), {}};
    libraries << TLibraryInfo{QStringLiteral("Boost"),
                              QString::fromLatin1(BOOST_LIB_VERSION).replace(QLatin1Char('_'), QLatin1Char('.')),
                              QStringLiteral("https://www.boost.org/"), QStringLiteral("Locale, Stacktrace")};
    UVersionInfo icu;
    u_getVersion(icu);
    // Zero-filled buffer of ICU's maximum version length, for u_versionToString to write into.
    char icuText[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(icu, icuText);
    libraries << TLibraryInfo{QStringLiteral("ICU"), QString::fromLatin1(icuText), QStringLiteral("https://icu.unicode.org/"), {}};
    libraries << TLibraryInfo{QStringLiteral("SQLite"), QString::fromLatin1(sqlite3_libversion()),
                              QStringLiteral("https://www.sqlite.org/"), {}};
    const QString gsVersion = GhostscriptVersion();
    libraries << TLibraryInfo{QStringLiteral("Ghostscript"),
                              gsVersion.isEmpty() ? QStringLiteral("-") : gsVersion,
                              QStringLiteral("https://www.ghostscript.com/"), GhostscriptLibraryPath()};
    libraries << TLibraryInfo{QStringLiteral("SANE"),
                              VersionFromSoname(LibraryFileOf(reinterpret_cast<const void *>(&sane_init))),
                              QStringLiteral("http://www.sane-project.org/"), {}};
    libraries << TLibraryInfo{QStringLiteral("libjpeg-turbo"), QStringLiteral(QUILLORA_STRINGIFY(LIBJPEG_TURBO_VERSION)),
                              QStringLiteral("https://libjpeg-turbo.org/"), {}};
    const QString tiff = TiffVersion();
    libraries << TLibraryInfo{QStringLiteral("libtiff"), tiff.isEmpty() ? QStringLiteral("-") : tiff,
                              QStringLiteral("https://libtiff.gitlab.io/libtiff/"), {}};
    libraries << TLibraryInfo{QStringLiteral("libpng"), QString::fromLatin1(png_get_libpng_ver(nullptr)),
                              QStringLiteral("http://www.libpng.org/pub/png/libpng.html"), {}};
    libraries << TLibraryInfo{QStringLiteral("zlib"), QString::fromLatin1(zlibVersion()), QStringLiteral("https://zlib.net/"), {}};
    libraries << TLibraryInfo{QStringLiteral("Tesseract"), QString::fromLatin1(TessVersion()),
                              QStringLiteral("https://github.com/tesseract-ocr/tesseract"), {}};
    libraries << TLibraryInfo{QStringLiteral("Leptonica"), LeptonicaVersion(), QStringLiteral("http://www.leptonica.org/"), {}};
    // Taken from the header at build time, not from the loaded library.
    libraries << TLibraryInfo{QStringLiteral("libcanberra"), QStringLiteral("%1.%2").arg(CA_MAJOR).arg(CA_MINOR),
                              QStringLiteral("https://0pointer.de/lennart/projects/libcanberra/"), {}};
    return libraries;
}

QString DisplayMessage(const QString &message, const QString &className)
{
    // The class name is used when the message is empty.
    QString text = message.isEmpty() ? className : message;
    // A final period is added unless there is one already: "Disk full" becomes "Disk full.".
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    // CR LF and lone CR become LF first, so the last pass makes every break exactly CR LF without
    // doubling a CR: "a\r\nb\rc" gives "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

}
