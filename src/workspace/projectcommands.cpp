/*
 * Runs the project commands of the toolbar and the tools menu: the project combo, the new and
 * manage dialogs, the project timer and the per-image time log. The settings hold the project's
 * name and the timer's enabled and paused state. RefreshTimerDisplay keeps the one-second QTimer
 * and the time label in step with them, and each tick feeds the log for the current image. Each
 * project has its own log file in the time log folder, and it is saved before another project's
 * log replaces it. A log that cannot be written stays in m_unsavedLogs. An application-wide event
 * filter and the application's active state drive input tracking and the automatic pause and
 * resume.
 */
#include "workspace/projectcommands.h"

#include "common/actionmanager.h"
#include "common/appinfo.h"
#include "common/inputbox.h"
#include "common/messagebox.h"
#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "common/translator.h"
#include "settings/settingsmanager.h"
#include "workspace/imagepanecommands.h"
#include "workspace/desktopshortcut.h"
#include "workspace/imagetimereport.h"
#include "workspace/manageprojectsform.h"
#include "workspace/textdocuments.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {
// The time label reacts to a click like the start/pause button.
class TClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Called on a left-button release inside the label; when unset, a click does nothing.
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The release must land inside the label, so a press dragged out and released elsewhere
        // does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
            clicked();
    }
};
} // namespace

ProjectCommands::ProjectCommands(TSettingsManager &settings, TextDocuments &texts, ImagePaneCommands &images,
                                 TVylImgView &view, TVylRichEdit &editor, TActionManager &actions, QWidget *parent)
    : QObject(parent), m_settings(settings), m_texts(texts), m_images(images), m_view(view), m_editor(editor),
      m_parent(parent)
{
    m_new = actions.Create(QStringLiteral("NewProjectActn"), "&New project...",
                           "Make a new project using the current settings", QKeySequence(QStringLiteral("Ctrl+Alt+N")),
                           QStringLiteral("folder-new"));
    m_manage = actions.Create(QStringLiteral("ManageProjectsActn"), "&Manage projects...",
                              "Manage projects (rename, delete, set sorted)", QKeySequence(QStringLiteral("Ctrl+Alt+M")),
                              QStringLiteral("document-properties"));
    m_toggle = actions.Create(QStringLiteral("actToggleProjectTimer"), "Start/pause project timer",
                              "Start or pause the project timer which measures the time spent on this project",
                              QKeySequence(), QStringLiteral("chronometer|appointment-soon"));
    m_toggle->setCheckable(true);
    m_stop = actions.Create(QStringLiteral("actStopProjectTimer"), "Stop project timer",
                            "This stops the project timer if it is running and resets the time spent working on "
                            "this project to 0");
    m_reset = actions.Create(QStringLiteral("actResetProjectTimer"), "Reset project timer",
                             "Resets the time spent working on this project to 0");
    m_resumeWhenTyping = actions.Create(QStringLiteral("actResumeTimerWhenTyping"), "Resume timer when typing",
                                        "Resume manually paused timer when you start typing");
    m_resumeWhenTyping->setCheckable(true);
    m_report = actions.Create(QStringLiteral("actImageTimeReport"), "&Time per image...",
                              "Time, lines typed and lines per hour for each image of this project");

    connect(m_new, &QAction::triggered, this, &ProjectCommands::NewProjectActnExecute);
    connect(m_manage, &QAction::triggered, this, &ProjectCommands::ManageProjectsActnExecute);
    // The button's own toggling is undone: the timer's state decides the pressed look.
    connect(m_toggle, &QAction::triggered, this, &ProjectCommands::actToggleProjectTimerExecute);
    connect(m_stop, &QAction::triggered, this, &ProjectCommands::actStopProjectTimerExecute);
    connect(m_reset, &QAction::triggered, this, &ProjectCommands::actResetProjectTimerExecute);
    connect(m_resumeWhenTyping, &QAction::triggered, this, &ProjectCommands::actResumeTimerWhenTypingExecute);
    connect(m_report, &QAction::triggered, this, &ProjectCommands::actImageTimeReportExecute);

    m_label = new QLabel(parent);
    m_label->setObjectName(QStringLiteral("ProjectLabel"));
    m_combo = new QComboBox(parent);
    m_combo->setObjectName(QStringLiteral("ProjectsCombo"));
    m_combo->setMaxVisibleItems(20);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_combo->setMinimumContentsLength(12);
    // Click focus only, so Tab never moves the keyboard into the combo.
    m_combo->setFocusPolicy(Qt::ClickFocus);
    connect(m_combo, &QComboBox::activated, this, &ProjectCommands::ProjectsComboClick);
    auto *time = new TClickLabel(parent);
    time->clicked = [this] { actToggleProjectTimerExecute(); };
    m_lblTime = time;
    m_lblTime->setObjectName(QStringLiteral("lblTime"));
    m_lblTime->setText(QStringLiteral("0:00"));
    // 4 pixels right of the button; one pixel lower than centred.
    m_lblTime->setContentsMargins(4, 1, 4, 0);
    // Wide enough for the paused form of a long time, so the toolbar does not shift as the text
    // grows.
    m_lblTime->setMinimumWidth(m_lblTime->fontMetrics().horizontalAdvance(QStringLiteral(" 00:00:00 (paused) ")));

    m_projTime = new QTimer(this);
    m_projTime->setObjectName(QStringLiteral("ProjTime"));
    // One tick per second; the label's seconds and the time log advance with it.
    m_projTime->setInterval(1000);
    connect(m_projTime, &QTimer::timeout, this, &ProjectCommands::TimerTick);

    // The foreground decides the automatic pause and resume.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ProjectCommands::ApplicationStateChanged);
    // An application filter sees every event of every object before delivery, which is why the
    // destructor removes it.
    qApp->installEventFilter(this);

    // The idle limit is read in minutes, with a default of 5 and a floor of 1. A stored 0 gives 60
    // seconds; the default gives 300.
    m_timeLog.SetIdleLimitSeconds(
        std::max(1, m_settings.Storage().readInteger(m_settings.GlobalPath(QStringLiteral("ImageTimeIdleMinutes")), 5)) *
        60);
}

ProjectCommands::~ProjectCommands()
{
    // Without this, the application would go on calling a destroyed filter.
    qApp->removeEventFilter(this);
}

void ProjectCommands::SetClock(std::function<QDateTime()> clock)
{
    // The settings get the same clock, so elapsed time and the log count on one time source.
    m_clock = clock;
    m_settings.SetClock(std::move(clock));
}

void ProjectCommands::SetTimeLogFolder(const QString &folder)
{
    m_timeLogFolder = folder;
    // The current project's log is read again from the new folder.
    LoadTimeLog();
}

QString ProjectCommands::TimeLogPath(const QString &project) const
{
    // No folder means no log on disk. A project without a name writes "_none.tsv", and project
    // "Book" writes "Book.tsv".
    if (m_timeLogFolder.isEmpty())
        return QString();
    // Project names hold no separator, full stop or wildcard: they are safe file names.
    return QDir(m_timeLogFolder).filePath((project.isEmpty() ? QStringLiteral("_none") : project) +
                                         QStringLiteral(".tsv"));
}

QString ProjectCommands::UnsavedLogKey(const QString &project)
{
    // Case and outer blanks are ignored, so " book" and "Book" share one kept log, just as the
    // duplicate check treats them as one name.
    return project.trimmed().toCaseFolded();
}

void ProjectCommands::LoadTimeLog()
{
    // The order is: a log kept from a failed save, else an empty log when there is no folder, else
    // the file.
    const QString path = TimeLogPath(m_settings.ProjectName());
    // A log that could not be written earlier in this run is the newest there is.
    if (const auto kept = m_unsavedLogs.constFind(UnsavedLogKey(m_settings.ProjectName()));
        kept != m_unsavedLogs.cend())
        m_timeLog = *kept;
    else if (path.isEmpty())
        m_timeLog.Clear();
    else
        m_timeLog.Load(path);
    // A new interval starts now, so time from before the load is not booked.
    m_timeLog.Restart(Now());
}

bool ProjectCommands::SaveTimeLog()
{
    // A running timer books its time up to now before the save.
    if (m_projTime->isActive())
        m_timeLog.Tick(Now(), m_images.CurrentEntry(), true);
    const QString key = UnsavedLogKey(m_settings.ProjectName());
    const QString path = TimeLogPath(m_settings.ProjectName());
    QString reason;
    // No folder, nothing changed, or a save that works all count as saved, and any kept copy is
    // dropped.
    if (path.isEmpty() || !m_timeLog.IsDirty() || m_timeLog.Save(path, &reason)) {
        m_unsavedLogs.remove(key);
        return true;
    }
    // The log stays in memory for the rest of the run. The user hears of it once; after
    // that it never keeps them from leaving the project.
    const bool told = m_unsavedLogs.contains(key);
    m_unsavedLogs.insert(key, m_timeLog);
    // The first failure for "Book" shows the message and returns false, which stops a switch. A
    // later failure for it returns true without a word.
    if (told)
        return true;
    ShowMessage(_("The time per image could not be saved to %1:").arg(QDir::toNativeSeparators(path)) +
                    QLatin1Char('\n') + reason + QStringLiteral("\n\n") +
                    _("The times are kept while the program runs and saved when the file can be written."),
                _("Time per image"), QMessageBox::Ok, QMessageBox::Warning, m_parent);
    return false;
}

void ProjectCommands::FillToolBar(QToolBar *bar)
{
    bar->addWidget(m_label);
    bar->addWidget(m_combo);
    bar->addSeparator();
    bar->addAction(m_new);
    bar->addAction(m_manage);
    bar->addAction(m_toggle);
    // The button exists only once the action is on the bar.
    if (QWidget *button = bar->widgetForAction(m_toggle))
        button->setObjectName(QStringLiteral("btnToggleTimer"));
    bar->addWidget(m_lblTime);
}

void ProjectCommands::FillToolsMenu(QMenu *menu)
{
    menu->addAction(m_new);
    menu->addAction(m_manage);
    menu->addAction(m_toggle);
    menu->addAction(m_stop);
    menu->addAction(m_reset);
    menu->addAction(m_resumeWhenTyping);
    menu->addAction(m_report);
}

void ProjectCommands::Retranslate()
{
    m_label->setText(_("Project:"));
    m_label->setToolTip(_("Current project (choose from the list to open another project)"));
    m_lblTime->setToolTip(_("hours:minutes:seconds worked on this project"));
    // The "(none)" entry is translated text, so the combo is refilled.
    FillProjectsCombo();
    RefreshTimerDisplay();
}

bool ProjectCommands::IsValidProjectName(const QString &name)
{
    static const QString invalid = QStringLiteral(":\\/.[]*?");
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (invalid.contains(c))
            return false;
    }
    return true;
}

bool ProjectCommands::NameFitsFiles(const QString &name)
{
    // A project's name is part of its files' names: the time per image and the desktop
    // shortcut. Each is written through a temporary name up to seven bytes longer, and a
    // name in a folder holds at most 255 bytes.
    constexpr qsizetype MaxName = 255 - 7;
    const QStringList files = {name + QStringLiteral(".tsv"),
                               DesktopShortcut::FileName(AppInfo::ApplicationTitle(), name)};
    // encodeName gives the name in the file system's encoding, so a character of several bytes
    // counts each byte. "Book.tsv" is 8 bytes, far below 248.
    return std::all_of(files.begin(), files.end(),
                       [](const QString &file) { return QFile::encodeName(file).size() <= MaxName; });
}

bool ProjectCommands::CheckNewProjectName(const QString &name, const QStringList &others, const QString &caption,
                                          QWidget *parent)
{
    // Characters are tested first, then length, then duplicates. The first test that fails shows
    // its own message and returns false.
    if (!IsValidProjectName(name)) {
        ShowMessage(_("This project name contains one or more invalid characters"), _("Invalid project name"),
                    QMessageBox::Ok, QMessageBox::Critical, parent);
        return false;
    }
    if (!NameFitsFiles(name)) {
        ShowMessage(_("This project name is too long: the files that carry it (the time per image, the desktop "
                      "shortcut) cannot be made. Choose a shorter name."),
                    _("Invalid project name"), QMessageBox::Ok, QMessageBox::Critical, parent);
        return false;
    }
    for (const QString &other : others) {
        // Other names are trimmed and compared without case; name is compared as given.
        if (other.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            ShowMessage(_("Project %1 already exists").arg(name), caption, QMessageBox::Ok, QMessageBox::Warning,
                        parent);
            return false;
        }
    }
    return true;
}

// ---- the combo -----------------------------------------------------------------------------

QString ProjectCommands::CurrentComboName() const
{
    // An empty project name shows as the translated "(none)".
    return m_settings.ProjectName().isEmpty() ? _("(none)") : m_settings.ProjectName();
}

void ProjectCommands::SelectComboEntry(const QString &name)
{
    // The blocker keeps the change from emitting the combo's signals. A name not in the list gives
    // index -1, so no entry is selected.
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(m_combo->findText(name, Qt::MatchExactly));
}

void ProjectCommands::UpdateComboHint()
{
    m_combo->setToolTip(m_settings.ProjectName() + QLatin1Char('\n') + m_settings.Description());
}

void ProjectCommands::FillProjectsCombo()
{
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    QStringList names = m_settings.ProjectNames();
    const QString none = _("(none)");
    // "(none)" goes last. With sorting on, the stable sort without case moves it among the names.
    names << none;
    if (m_settings.SortProjects())
        std::stable_sort(names.begin(), names.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_combo->addItems(names);
    // Each project entry's tooltip holds its name and, when one is set, its description on a
    // second line.
    for (int i = 0; i < m_combo->count(); ++i) {
        const QString name = m_combo->itemText(i);
        if (name == none && i == names.indexOf(none))
            continue;
        const QString description = m_settings.ReadProjectText(name, QStringLiteral("Description"));
        m_combo->setItemData(i, description.isEmpty() ? name : name + QLatin1Char('\n') + description,
                             Qt::ToolTipRole);
    }
    SelectComboEntry(CurrentComboName());
    UpdateComboHint();
}

void ProjectCommands::NewProjectActnExecute()
{
    QString name;
    const bool entered =
        InputQuery(_("Enter a name for this project"), _("Name of project:") + QLatin1Char(' '), name, m_parent);
    // Blanks around a name are no part of it: it names a section, files and a shortcut.
    name = name.trimmed();
    // The others come from the combo with "(none)" included, so that text cannot name a new
    // project either.
    QStringList others;
    for (int i = 0; i < m_combo->count(); ++i)
        others << m_combo->itemText(i);
    if (!entered || !CheckNewProjectName(name, others, _("New project"), m_parent)) {
        if (m_focusEditor)
            m_focusEditor();
        return;
    }
    // The new project starts a log of its own: the old one must be on disk first.
    if (!SaveTimeLog()) {
        if (m_focusEditor)
            m_focusEditor();
        return;
    }
    // After CreateProject the log is emptied and restarts now, so no time of the old project is
    // booked to the new one.
    m_settings.CreateProject(name);
    m_timeLog.Clear();
    m_timeLog.Restart(Now());
    RefreshTimerDisplay();
    FillProjectsCombo();
    emit ProjectChanged();
    if (m_focusEditor)
        m_focusEditor();
}

void ProjectCommands::ProjectsComboClick(int index)
{
    // Indexes outside the combo are ignored.
    if (index < 0 || index >= m_combo->count())
        return;
    const QString picked = m_combo->itemText(index);
    // The "(none)" entry is the one that is not a project of the list.
    const bool pickedNone = picked == _("(none)") && !m_settings.ProjectNames().contains(picked);
    // The "(none)" entry switches to the empty project name.
    SwitchToProject(pickedNone ? QString() : picked);
}

// Returns false only when the save question or the log save stops the switch. Picking the current
// name again runs only step 9.
bool ProjectCommands::SwitchToProject(const QString &name)
{
    // 1.
    if (name != m_settings.ProjectName()) {
        // 2.
        const QString oldText = m_settings.LastEditFile();
        const QString oldImage = m_settings.LastPictFile();
        // 3. A cancelled or failed save keeps the project.
        if (m_saveQuestion && !m_saveQuestion()) {
            // The combo already shows the picked entry, so it is set back to the current project.
            SelectComboEntry(CurrentComboName());
            if (m_focusEditor)
                m_focusEditor();
            return false;
        }
        // 4.
        if (m_storeHighlighter)
            m_storeHighlighter();
        // 5. The other project's log replaces this one: it must be on disk first.
        if (!SaveTimeLog()) {
            SelectComboEntry(CurrentComboName());
            if (m_focusEditor)
                m_focusEditor();
            return false;
        }
        // An automatic pause in the old project is not carried over, so a return to the foreground
        // does not resume the new project's timer.
        m_autoPaused = false;
        // SwitchProject comes first, because LoadTimeLog reads the new name for its path and kept
        // copy.
        m_settings.SwitchProject(name);
        LoadTimeLog();
        // 6.
        SelectComboEntry(CurrentComboName());
        UpdateComboHint();
        m_texts.SetReadOnly(false);
        // 7.
        if (m_settings.LastEditFile() != oldText)
            m_texts.OpenText(m_settings.LastEditFile(), false, false, false);
        // The caret goes to the remembered position, clamped to the text: position 500 in a text
        // of 320 characters becomes 320.
        m_editor.SetSelection(std::min(m_settings.LastEditPos(), m_editor.TextLength()), 0, true);
        m_texts.CheckPairing();
        // 8.
        const QString newImage = m_settings.LastPictFile();
        if (newImage != oldImage) {
            bool shown = false;
            if (!newImage.isEmpty()) {
                m_images.OpenRememberedImage(newImage, m_settings.CurrentImagePage());
                // Counts as shown only when a bitmap is there and the last image is still the one
                // asked for.
                shown = !m_view.BitmapEmpty() && m_settings.LastPictFile() == newImage;
            }
            if (!shown) {
                // No image in this project (or it cannot be read): an empty pane and list.
                m_view.ClearBitmap();
                m_images.Prefetcher().Clear();
                m_settings.SetLastPictFile(QString());
                m_images.BuildImageList(QString());
            }
            m_images.UpdateImageListHint();
        }
        emit ProjectChanged();
    }
    // 9.
    if (m_focusEditor)
        m_focusEditor();
    // The timer state of the project now current is applied to the commands and the label.
    m_testForeground = m_settings.TimerEnabled();
    m_reset->setEnabled(m_settings.TimerEnabled());
    m_resumeWhenTyping->setChecked(m_settings.TimerResumeWhenTyping());
    RefreshTimerDisplay();
    if (m_flush)
        m_flush();
    return true;
}

void ProjectCommands::ManageProjectsActnExecute()
{
    // Saved first, so a rename moves the latest file.
    SaveTimeLog();
    TManageProjectsForm form(m_settings, m_parent);
    connect(&form, &TManageProjectsForm::ProjectRenamed, this, [this](const QString &from, const QString &to) {
        // A kept unsaved log follows the project to its new name.
        if (const auto kept = m_unsavedLogs.constFind(UnsavedLogKey(from)); kept != m_unsavedLogs.cend()) {
            const ImageTimeLog log = *kept;
            m_unsavedLogs.remove(UnsavedLogKey(from));
            m_unsavedLogs.insert(UnsavedLogKey(to), log);
        }
        const QString oldPath = TimeLogPath(from);
        if (!oldPath.isEmpty() && QFile::exists(oldPath)) {
            // QFile::rename does not overwrite, so any file already carrying the new name is
            // removed first.
            QFile::remove(TimeLogPath(to));
            QFile::rename(oldPath, TimeLogPath(to));
        }
        emit ProjectRenamed(from, to);
    });
    connect(&form, &TManageProjectsForm::ProjectDeleted, this, [this](const QString &name) {
        // The deleted project's kept log and its file go with it.
        m_unsavedLogs.remove(UnsavedLogKey(name));
        const QString path = TimeLogPath(name);
        if (!path.isEmpty())
            QFile::remove(path);
        emit ProjectDeleted(name);
    });
    form.exec();
    // Names may have changed or gone, so the combo is rebuilt.
    FillProjectsCombo();
    if (m_focusEditor)
        m_focusEditor();
}

// ---- the timer -----------------------------------------------------------------------------

void ProjectCommands::RefreshTimerDisplay()
{
    const bool enabled = m_settings.TimerEnabled();
    const bool running = enabled && !m_settings.TimerPaused();
    // Starting restarts the log's interval, so paused time is not counted. Stopping books the time
    // up to now first.
    if (running && !m_projTime->isActive()) {
        m_timeLog.Restart(Now());
        m_projTime->start();
    } else if (!running && m_projTime->isActive()) {
        m_timeLog.Tick(Now(), m_images.CurrentEntry(), true);
        m_projTime->stop();
    }
    m_toggle->setChecked(running);
    // A disabled timer leaves the label empty; a paused one adds the translated "(paused)".
    if (!enabled)
        m_lblTime->clear();
    else if (!running)
        m_lblTime->setText(m_settings.FormatElapsedTime() + QLatin1Char(' ') + _("(paused)"));
    else
        m_lblTime->setText(m_settings.FormatElapsedTime());
}

void ProjectCommands::TimerTick()
{
    const bool running = m_settings.TimerEnabled() && !m_settings.TimerPaused();
    // The label moves only while running, but the log is ticked every time and told whether the
    // timer runs.
    if (running)
        m_lblTime->setText(m_settings.FormatElapsedTime());
    m_timeLog.Tick(Now(), m_images.CurrentEntry(), running);
}

void ProjectCommands::StartupTimer()
{
    // The project of the start is settled now.
    LoadTimeLog();
    // A return to the foreground may resume the timer only while the timer is enabled.
    m_testForeground = m_settings.TimerEnabled();
    m_reset->setEnabled(m_settings.TimerEnabled());
    // A timer running at start is paused as if the application had left the foreground, so it
    // resumes only once the application is active.
    if (m_settings.TimerEnabled() && !m_settings.TimerPaused()) {
        m_settings.SetTimerPaused(true);
        m_autoPaused = true;
    }
    m_resumeWhenTyping->setChecked(m_settings.TimerResumeWhenTyping());
    RefreshTimerDisplay();
    // Already in the foreground: no change of state will come to resume it.
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        ApplicationStateChanged(Qt::ApplicationActive);
}

void ProjectCommands::actToggleProjectTimerExecute()
{
    // A disabled timer is enabled; an enabled one flips between paused and running.
    if (m_settings.TimerEnabled())
        m_settings.SetTimerPaused(!m_settings.TimerPaused());
    else
        m_settings.SetTimerEnabled(true);
    // A pause made here is manual, so the foreground never undoes it.
    m_autoPaused = false;
    RefreshTimerDisplay();
    m_reset->setEnabled(true);
    m_testForeground = true;
}

void ProjectCommands::actStopProjectTimerExecute()
{
    if (ShowMessage(_("Are you really sure?"), _("Stop project timer"), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Question, m_parent) != QMessageBox::Yes)
        return;
    // Stopping leaves the timer off and not paused, and the foreground is no longer watched.
    m_settings.SetTimerEnabled(false);
    m_settings.SetTimerPaused(false);
    m_autoPaused = false;
    RefreshTimerDisplay();
    m_reset->setEnabled(false);
    m_testForeground = false;
}

void ProjectCommands::actResetProjectTimerExecute()
{
    if (ShowMessage(_("Are you really sure?"), _("Reset project timer"), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Question, m_parent) != QMessageBox::Yes)
        return;
    // The pair leaves the timer enabled whatever it was before, and the foreground is watched
    // again.
    m_settings.SetTimerEnabled(false);
    m_settings.SetTimerEnabled(true);
    m_testForeground = true;
    RefreshTimerDisplay();
}

void ProjectCommands::actResumeTimerWhenTypingExecute()
{
    m_settings.SetTimerResumeWhenTyping(!m_settings.TimerResumeWhenTyping());
    // The check is set from the setting, not from the action's own toggling.
    m_resumeWhenTyping->setChecked(m_settings.TimerResumeWhenTyping());
}

void ProjectCommands::ResumeTimerOnTyping()
{
    // Resumes only an enabled, paused timer with the option on, and the resume counts as manual.
    if (m_settings.TimerEnabled() && m_settings.TimerPaused() && m_settings.TimerResumeWhenTyping()) {
        m_settings.SetTimerPaused(false);
        m_autoPaused = false;
        RefreshTimerDisplay();
    }
}

void ProjectCommands::PauseTimerOnDeactivate()
{
    // Marked automatic, so ApplicationStateChanged resumes it when the application becomes active
    // again.
    if (m_settings.TimerEnabled() && !m_settings.TimerPaused()) {
        m_settings.SetTimerPaused(true);
        m_autoPaused = true;
        RefreshTimerDisplay();
    }
}

void ProjectCommands::ApplicationStateChanged(Qt::ApplicationState state)
{
    // Any state other than active pauses the timer.
    if (state != Qt::ApplicationActive) {
        PauseTimerOnDeactivate();
        return;
    }
    // Only an automatic pause with the foreground watched is undone; a manual pause stays.
    if (m_autoPaused && m_testForeground) {
        m_autoPaused = false;
        m_settings.SetTimerPaused(false);
        RefreshTimerDisplay();
    }
}

void ProjectCommands::actImageTimeReportExecute()
{
    // Saving also books the running time, so the report includes it.
    SaveTimeLog();
    TImageTimeReportForm report(m_timeLog, m_settings.ProjectName().isEmpty() ? _("(none)") : m_settings.ProjectName(),
                                m_parent);
    report.exec();
    if (m_focusEditor)
        m_focusEditor();
}

bool ProjectCommands::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Every key press anywhere counts as input for the log.
        m_timeLog.Input(Now());
        // Typing and lines count only for keys aimed at the editor, and not when m_keyHandedOn
        // returns true.
        if (watched != &m_editor || (m_keyHandedOn && m_keyHandedOn()))
            break;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const QString text = key->text();
        // Enter counts as typing, as does text that starts with a printable character or a tab,
        // without Ctrl or Alt. Shift+A gives "A" and counts; Ctrl+C gives a control character
        // below 32 and does not.
        const bool typed = enter || (!text.isEmpty() && (text.at(0).unicode() >= 32 || text.at(0) == QLatin1Char('\t')) &&
                                     !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
        if (typed && !m_editor.isReadOnly())
            ResumeTimerOnTyping();
        // Enter in a writable editor adds a line to the current image, but only while the timer
        // runs.
        if (enter && !m_editor.isReadOnly() && m_projTime->isActive())
            m_timeLog.AddLine(m_images.CurrentEntry());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        m_timeLog.Input(Now());
        break;
    default:
        break;
    }
    // The base filter returns false, so this filter never stops an event.
    return QObject::eventFilter(watched, event);
}
