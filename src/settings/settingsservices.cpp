// Project scope and the shared services of the settings manager: projects,
// the project timer's storage, the counter, units, quick-text slots, the
// auto-replacement database file, the help file and the file-dialog filters.
#include "settings/settingsmanager.h"

#include "common/translator.h"
#include "settings/inistorage.h"
#include "common/appinfo.h"

#include <QFileInfo>

#include <cmath>

namespace {
// Holds the list of project names that WriteProjectList stores with writeList.
const QString kProjects = QStringLiteral("TMainForm\\Projects");
}

// ---- projects -------------------------------------------------------------------

int TSettingsManager::ProjectIndex(const QString &name) const
{
    // Blanks around a name are no part of it (older files may hold them).
    const QString wanted = name.trimmed();
    // Linear scan returning the first match; " Book " and "book" both match a listed "Book".
    for (int i = 0; i < m_projectNames.size(); ++i) {
        if (m_projectNames[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    // Callers treat any negative result as not found.
    return -1;
}

void TSettingsManager::WriteProjectList()
{
    // Writes the whole list each time, so the stored order follows m_projectNames.
    m_storage.writeList(kProjects, m_projectNames);
}

void TSettingsManager::AddProjectName(const QString &name)
{
    // A name that differs from a listed one only in case or blanks is not added again.
    if (ProjectIndex(name) >= 0)
        return;
    m_projectNames << name;
    // Without sorting, new names go to the end of the list.
    if (SortProjects())
        m_projectNames.sort(Qt::CaseInsensitive);
}

QString TSettingsManager::ReadProjectText(const QString &project, const QString &key) const
{
    // The key is joined under the project's section with a backslash, as in the storage's other
    // paths.
    return m_storage.readString(ProjectSection(project) + QLatin1Char('\\') + key);
}

void TSettingsManager::WriteProjectText(const QString &project, const QString &key, const QString &text)
{
    m_storage.writeString(ProjectSection(project) + QLatin1Char('\\') + key, text);
}

void TSettingsManager::CreateProject(const QString &entered)
{
    // Blanks around the name are dropped before it is listed or stored.
    const QString name = entered.trimmed();
    if (name.isEmpty())
        return;
    // 1. Values of the current scope that are not cached.
    QStringList texts;
    // These values are read before m_projectName changes, because ScopedPath would afterwards
    // point at the new project's section.
    for (int i = 0; i < 10; ++i)
        texts << AutoText(i);
    const bool alternate = AlternateLeftRightRotation();
    const QString autoReplaceFile = AutoReplaceFile();
    const int pdfResolution = PdfResolution();
    const int jpegQuality = JpegQuality();
    const bool deleteAfterLast = DeleteAfterLastImage();
    const bool deleteAfterDirChange = DeleteAfterDirectoryChange();

    // 2.
    AddProjectName(name);
    // This runs even when the name was already listed, and the writes below then overwrite that
    // project's values.
    m_projectName = name;
    m_storage.writeString(GlobalPath(QStringLiteral("ProjectName")), name);
    WriteProjectList();

    // 3. The new project starts as a copy of the current working settings.
    auto writeInt = [this](const char *key, int value) { m_storage.writeInteger(ScopedPath(QLatin1String(key)), value); };
    // The translated "(new)" placeholder is stored as an empty path.
    m_storage.writeString(ScopedPath(QStringLiteral("LastEditFile")), m_lastEditFile == _("(new)") ? QString() : m_lastEditFile);
    m_storage.writeString(ScopedPath(QStringLiteral("LastPictFile")), m_lastPictFile);
    writeInt("DefVertPictPos", m_defVertPictPos);
    writeInt("HorStartPosLeft", m_horStartPosLeft);
    writeInt("HorStartPosRight", m_horStartPosRight);
    writeInt("HorizontalPositioningType", m_horizontalPositioningType);
    writeInt("IsLeftPage", m_isLeftPage ? 1 : 0);
    writeInt("RememberPictSettings", m_rememberPictSettings ? 1 : 0);
    writeInt("MoveOnEnter", m_moveOnEnter ? 1 : 0);
    writeInt("MoveOnWrap", m_moveOnWrap ? 1 : 0);
    writeInt("NumPixels2Move", m_numPixels2Move);
    writeInt("TwoPageImage", m_twoPageImage ? 1 : 0);
    m_storage.writeString(ScopedPath(QStringLiteral("InsertFileDefinition")), m_insertFileDefinition);
    writeInt("InsertFileOnNextImage", m_insertFileOnNextImage ? 1 : 0);
    writeInt("CounterType", m_counterType);
    writeInt("CounterValue", m_counterValue);
    // Values in their plain state are not written, so the new section holds only what differs from
    // them.
    if (alternate)
        writeInt("AlternateLeftRightRotation", 1);
    if (!autoReplaceFile.isEmpty()) {
        // Through the store, the path written is the one the store reports back after SetFileName;
        // without a store the text is written as it is.
        if (m_store)
            SetAutoReplaceFile(autoReplaceFile);
        else
            m_storage.writeString(ScopedPath(QStringLiteral("AutoReplaceFile")), autoReplaceFile);
    }
    if (pdfResolution != 75)
        SetPdfResolution(pdfResolution);
    if (jpegQuality != 80)
        SetJpegQuality(jpegQuality);
    if (deleteAfterLast)
        SetDeleteAfterLastImage(true);
    if (deleteAfterDirChange)
        SetDeleteAfterDirectoryChange(true);
    // Empty quick-text slots are skipped.
    for (int i = 0; i < 10; ++i) {
        if (!texts[i].isEmpty())
            SetAutoText(i, texts[i]);
    }
    // 4.
    SaveWorkState(true);
}

void TSettingsManager::DeleteProject(const QString &name)
{
    const int index = ProjectIndex(name);
    // The current project cannot be deleted; this check ignores case but not surrounding blanks.
    if (index < 0 || name.compare(m_projectName, Qt::CaseInsensitive) == 0)
        return;
    // Erases the section under the listed spelling, which may differ from the given name in case
    // or blanks.
    m_storage.eraseSection(ProjectSection(m_projectNames[index]), true);
    m_projectNames.removeAt(index);
    WriteProjectList();
}

void TSettingsManager::RenameProject(const QString &oldName, const QString &entered)
{
    const QString newName = entered.trimmed();
    const int index = ProjectIndex(oldName);
    if (index < 0 || newName.isEmpty())
        return;
    // A rename never merges two projects.
    if (const int other = ProjectIndex(newName); other >= 0 && other != index)
        return;
    // The listed spelling, which can differ from oldName in case or blanks, names the section to
    // move.
    const QString listedName = m_projectNames[index];
    // 1. and 2.: copy the values as text, then erase the old section only.
    IniFile &file = m_storage.file();
    const QString oldSection = ProjectSection(listedName);
    const QString newSection = ProjectSection(newName);
    // "Book" to "Novel" copies every key and erases the old section; "book" to "Book" compares
    // equal and takes the other branch.
    if (oldSection.compare(newSection, Qt::CaseInsensitive) != 0) {
        for (const QString &key : file.keys(oldSection))
            file.setValue(newSection, key, file.value(oldSection, key, QString()));
        m_storage.eraseSection(oldSection, false);
    } else {
        // Only the letter case changes: keep the values under the new spelling.
        for (const QString &key : file.keys(oldSection)) {
            // Read before deleteKey removes the value.
            const QString value = file.value(oldSection, key, QString());
            file.deleteKey(oldSection, key);
            file.setValue(newSection, key, value);
        }
    }
    // 3.
    if (listedName == m_projectName) {
        // Only an exact match with the current name moves the selection to the new name.
        m_projectName = newName;
        m_storage.writeString(GlobalPath(QStringLiteral("ProjectName")), newName);
    }
    // 4.
    m_projectNames.removeAt(index);
    // The renamed entry goes to the end and returns to its place only when the list is sorted.
    m_projectNames << newName;
    if (SortProjects())
        m_projectNames.sort(Qt::CaseInsensitive);
    WriteProjectList();
}

void TSettingsManager::SwitchProject(const QString &name)
{
    // An exact comparison, so a name differing only in case still saves and reloads.
    if (name == m_projectName)
        return;
    // Saving before the name changes keeps the work state in the old project's section.
    SaveWorkState(true);
    m_projectName = name;
    m_storage.writeString(GlobalPath(QStringLiteral("ProjectName")), name);
    // Now reads from the new project's section.
    LoadProjectSettings();
}

void TSettingsManager::SelectStartupProject(const QString &name)
{
    // Unlike SwitchProject, unknown names are ignored and the listed spelling is used.
    if (name.compare(m_projectName, Qt::CaseInsensitive) == 0)
        return;
    const int index = ProjectIndex(name);
    if (index < 0)
        return;
    m_projectName = m_projectNames[index];
    m_storage.writeString(GlobalPath(QStringLiteral("ProjectName")), m_projectName);
    LoadProjectSettings();
}

// ---- project timer ----------------------------------------------------------------

void TSettingsManager::SetTimerEnabled(bool on)
{
    m_storage.writeInteger(ScopedPath(QStringLiteral("TimerEnabled")), on ? 1 : 0);
    // A fresh start: the time spent is cleared and the interval begins now.
    if (on) {
        SetTimeSpent(0.0);
        m_timerStart = Now();
    }
}

void TSettingsManager::SetTimerPaused(bool on)
{
    m_storage.writeInteger(ScopedPath(QStringLiteral("TimerPaused")), on ? 1 : 0);
    // Pausing banks the running interval; resuming restarts it without adding anything.
    if (on)
        AccumulateTime();
    else
        m_timerStart = Now();
}

namespace {
// Converts milliseconds to days: 6 hours is 21,600,000 ms, giving 0.25.
double DaysBetween(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return 0.0;
    return double(from.msecsTo(to)) / 86400000.0;
}
}

void TSettingsManager::AccumulateTime()
{
    const QDateTime now = Now();
    // Moving m_timerStart to now keeps the next call from counting the same interval twice.
    SetTimeSpent(TimeSpent() + DaysBetween(m_timerStart, now));
    m_timerStart = now;
}

double TSettingsManager::ElapsedTime() const
{
    // Disabled gives 0; paused gives only the stored time, without the running interval.
    if (!TimerEnabled())
        return 0.0;
    if (TimerPaused())
        return TimeSpent();
    return TimeSpent() + DaysBetween(m_timerStart, Now());
}

QString TSettingsManager::FormatElapsedDays(double days)
{
    // Hours are not wrapped at 24. For 0.05 days, 4,320,000 ms gives " 1:12:00 "; for 0.01 days,
    // 864,000 ms gives " 14:24 ", with the blanks on both sides.
    const double ms = days * 86400000.0;
    const auto seconds = static_cast<long long>(std::trunc(ms / 1000.0)) % 60;
    const auto minutes = static_cast<long long>(std::trunc(ms / 60000.0)) % 60;
    const auto hours = static_cast<long long>(std::trunc(ms / 3600000.0));
    if (hours == 0)
        return QString::asprintf(" %lld:%.2lld ", minutes, seconds);
    return QString::asprintf(" %lld:%.2lld:%.2lld ", hours, minutes, seconds);
}

QString TSettingsManager::FormatElapsedTime() const
{
    return FormatElapsedDays(ElapsedTime());
}

// ---- other services ---------------------------------------------------------------

int TSettingsManager::UnitsToPoints(double length) const
{
    // 2.5 inches gives 180 points; 1 cm gives 28.35, truncated to 28.
    if (m_measurementType == 0)
        return static_cast<int>(std::trunc(length * 72.0));
    return static_cast<int>(std::trunc(length / 2.54 * 72.0));
}

double TSettingsManager::PointsToUnits(double points) const
{
    switch (m_measurementType) {
    case 0:
        return points / 72.0;
    case 1:
        return points / 72.0 * 2.54;
    default:
        return 0.0;
    }
}

QString TSettingsManager::NextCounterText()
{
    // Type 1 numbers the sides of each leaf: 1 gives "1", 2 gives "1v", 3 gives "2", 4 gives "2v".
    QString text;
    const int value = m_counterValue;
    switch (m_counterType) {
    case 0:
        text = QString::number(value);
        break;
    case 1:
        if (value <= 0)
            text = QStringLiteral("Unsupported value!");
        else if (value % 2 == 1)
            text = QString::number((value + 1) / 2);
        else
            text = QString::number(value / 2) + QLatin1Char('v');
        break;
    default:
        text = QStringLiteral("ERROR: unknown counter type");
        break;
    }
    // The counter advances even when an error text was returned.
    SetCounterValue(value + 1);
    return text;
}

QString TSettingsManager::AutoText(int index) const
{
    // Only slots 0 to 9 exist; other indexes read as empty, and SetAutoText ignores them.
    if (index < 0 || index > 9)
        return QString();
    return m_storage.readString(ScopedPath(QStringLiteral("Text") + QString::number(index)));
}

void TSettingsManager::SetAutoText(int index, const QString &text)
{
    if (index < 0 || index > 9)
        return;
    m_storage.writeString(ScopedPath(QStringLiteral("Text") + QString::number(index)), text);
}

void TSettingsManager::SetAutoReplaceFile(const QString &path)
{
    // Without a store nothing is written.
    if (!m_store)
        return;
    m_store->SetFileName(path);
    m_storage.writeString(ScopedPath(QStringLiteral("AutoReplaceFile")), m_store->FileName());
}

QString TSettingsManager::HelpFilePath()
{
    // "docs\manual.rtf" becomes "manual.chm" and is written back; a missing or empty value gives
    // "help.chm"; the ".rtf" test is case-sensitive.
    const QString stored = m_storage.readString(GlobalPath(QStringLiteral("HelpFile")), QStringLiteral("help.chm"));
    QString name = stored.isEmpty() ? QStringLiteral("help.chm") : stored;
    if (name.endsWith(QLatin1String(".rtf")))
        name = name.left(name.size() - 4) + QStringLiteral(".chm");
    // Keep the file-name part only (either separator may have been written).
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    // Writes only when the cleaned name differs from what was stored.
    if (name != stored)
        m_storage.writeString(GlobalPath(QStringLiteral("HelpFile")), name);
    m_helpFile = AppInfo::ProgramFolder() + QLatin1Char('/') + name;
    return m_helpFile;
}

void TSettingsManager::SetHelpFilePath(const QString &path)
{
    // Only the file name is stored, so HelpFilePath later joins it to the program folder whatever
    // folder was given here.
    if (path == m_helpFile)
        return;
    m_helpFile = path;
    m_storage.writeString(GlobalPath(QStringLiteral("HelpFile")), QFileInfo(path).fileName());
}

QString TSettingsManager::FilterEntry(const QString &description, const QString &patterns)
{
    // "Png files" with "*.png" gives "Png files (*.png)|*.png"; joining entries with '|' keeps
    // descriptions and patterns alternating.
    return description + QStringLiteral(" (") + patterns + QStringLiteral(")|") + patterns;
}

QString TSettingsManager::ImageFilesFilter(bool withPdf)
{
    QString patterns = QStringLiteral("*.jpg;*.jpeg;*.tif;*.tiff;*.bmp;*.gif;*.png;*.ppm;*.pgm;*.pbm;*.psd;*.pdd;*.psp;*.pcd");
    if (withPdf)
        patterns += QStringLiteral(";*.pdf");
    return FilterEntry(_("Image files"), patterns);
}

QString TSettingsManager::ImageFilterList(bool withPdf, bool allFormats)
{
    QStringList entries;
    // The short list has three entries, and withPdf is ignored there.
    if (!allFormats) {
        entries << FilterEntry(_("Jp(e)g files"), QStringLiteral("*.jpg;*.jpeg"))
                << FilterEntry(_("Bmp files"), QStringLiteral("*.bmp"))
                << FilterEntry(_("Png files"), QStringLiteral("*.png"));
        return entries.join(QLatin1Char('|'));
    }
    entries << ImageFilesFilter(withPdf)
            << FilterEntry(_("Jp(e)g files"), QStringLiteral("*.jpg;*.jpeg"))
            << FilterEntry(_("Tif(f) files"), QStringLiteral("*.tif;*.tiff"))
            << FilterEntry(_("Png files"), QStringLiteral("*.png"))
            << FilterEntry(_("Bmp files"), QStringLiteral("*.bmp"))
            << FilterEntry(_("Gif files"), QStringLiteral("*.gif"))
            << FilterEntry(_("Portabe map files"), QStringLiteral("*.ppm;*.pgm;*.pbm"))
            << FilterEntry(_("PhotoShop files"), QStringLiteral("*.psd;*.pdd"))
            << FilterEntry(_("PaintShop files"), QStringLiteral("*.psp"))
            << FilterEntry(_("PhotoCD files"), QStringLiteral("*.pcd"));
    if (withPdf)
        entries << FilterEntry(_("Pdf files"), QStringLiteral("*.pdf"));
    return entries.join(QLatin1Char('|'));
}

QString TSettingsManager::TextOpenFilter()
{
    // Rich text first, then the image files without PDF, then all files.
    return QStringList{FilterEntry(_("Rich Text files"), QStringLiteral("*.rtf")), ImageFilesFilter(false),
                       FilterEntry(_("All files"), QStringLiteral("*.*"))}
        .join(QLatin1Char('|'));
}
