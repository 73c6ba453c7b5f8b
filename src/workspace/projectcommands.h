#pragma once
// Projects and the project timer: the projects toolbar (label, combo, new, manage,
// start/pause and the time label), the Tools menu's project commands, switching
// projects (save question first; a failed or cancelled save stops the switch), the
// timer's pause when the program loses the foreground and its resume, and the time
// spent per image.
#include "workspace/imagetimelog.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ImagePaneCommands;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QWidget;
class TActionManager;
class TSettingsManager;
class TVylImgView;
class TVylRichEdit;
class TextDocuments;

class ProjectCommands : public QObject {
    Q_OBJECT
public:
    // parent owns the actions, the toolbar's controls and the timer.
    ProjectCommands(TSettingsManager &settings, TextDocuments &texts, ImagePaneCommands &images, TVylImgView &view,
                    TVylRichEdit &editor, TActionManager &actions, QWidget *parent);
    ~ProjectCommands() override;

    // Hooks to the rest of the window.
    void SetSaveQuestion(std::function<bool()> f) { m_saveQuestion = std::move(f); }
    void SetStoreHighlighterSettings(std::function<void()> f) { m_storeHighlighter = std::move(f); }
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }
    // True for a key that is being handed on a second time (by the typing aids): not counted again.
    void SetKeyHandedOn(std::function<bool()> f) { m_keyHandedOn = std::move(f); }
    // Writes the configuration file to disk.
    void SetFlush(std::function<bool()> f) { m_flush = std::move(f); }
    // The clock of the timer and of the time per image (tests set their own).
    void SetClock(std::function<QDateTime()> clock);
    // Where the time-per-image files live (one per project).
    void SetTimeLogFolder(const QString &folder);

    void FillToolBar(QToolBar *bar);
    void FillToolsMenu(QMenu *menu);

    QComboBox *ProjectsCombo() const { return m_combo; }
    QLabel *ProjectLabel() const { return m_label; }
    QLabel *lblTime() const { return m_lblTime; }
    QTimer *ProjTime() const { return m_projTime; }
    bool TimerAutoPaused() const { return m_autoPaused; }
    ImageTimeLog &TimeLog() { return m_timeLog; }

    // ---- operations
    void FillProjectsCombo();
    void RefreshTimerDisplay();
    // After the window is shown: a running timer is paused until the program has the foreground.
    void StartupTimer();
    // The project of the combo's entry index (the "(none)" entry gives the empty name).
    bool SwitchToProject(const QString &name);
    void ResumeTimerOnTyping();
    void PauseTimerOnDeactivate();
    // The application became active or inactive (QGuiApplication::applicationStateChanged).
    void ApplicationStateChanged(Qt::ApplicationState state);
    // Every second while running: the time label and the time of the current image.
    void TimerTick();
    // Writes the time per image of the current project; a failure is shown with the file
    // and the system's reason, and the log stays in memory (false).
    bool SaveTimeLog();
    QString TimeLogPath(const QString &project) const;

    void NewProjectActnExecute();
    void ProjectsComboClick(int index);
    void ManageProjectsActnExecute();
    void actToggleProjectTimerExecute();
    void actStopProjectTimerExecute();
    void actResetProjectTimerExecute();
    void actResumeTimerWhenTypingExecute();
    void actImageTimeReportExecute();

    void Retranslate();

    // Whether name may name a project: not empty, none of :\/.[]*?
    static bool IsValidProjectName(const QString &name);
    // Whether the files named after the project (time per image, desktop shortcut) can be made.
    static bool NameFitsFiles(const QString &name);
    // A new name (trimmed) for a project, checked against the others (trimmed, letter case
    // ignored); a refused name is explained in a message. True when it may be used.
    static bool CheckNewProjectName(const QString &name, const QStringList &others, const QString &caption,
                                    QWidget *parent);

signals:
    // Another project is selected (a switch or a new project); its settings are loaded.
    void ProjectChanged();
    // A project was renamed or deleted in the manage-projects dialog.
    void ProjectRenamed(const QString &from, const QString &to);
    void ProjectDeleted(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString CurrentComboName() const;
    void SelectComboEntry(const QString &name);
    void UpdateComboHint();
    QDateTime Now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    void LoadTimeLog();
    static QString UnsavedLogKey(const QString &project);

    TSettingsManager &m_settings;
    TextDocuments &m_texts;
    ImagePaneCommands &m_images;
    TVylImgView &m_view;
    TVylRichEdit &m_editor;
    QWidget *m_parent;
    QLabel *m_label = nullptr;
    QComboBox *m_combo = nullptr;
    QLabel *m_lblTime = nullptr;
    QTimer *m_projTime = nullptr;
    QAction *m_new = nullptr;
    QAction *m_manage = nullptr;
    QAction *m_toggle = nullptr;
    QAction *m_stop = nullptr;
    QAction *m_reset = nullptr;
    QAction *m_resumeWhenTyping = nullptr;
    QAction *m_report = nullptr;
    bool m_autoPaused = false;
    // The foreground test of the timer: on while a timer exists for the project.
    bool m_testForeground = false;
    std::function<bool()> m_saveQuestion;
    std::function<void()> m_storeHighlighter;
    std::function<void()> m_focusEditor;
    std::function<bool()> m_keyHandedOn;
    std::function<bool()> m_flush;
    std::function<QDateTime()> m_clock;
    ImageTimeLog m_timeLog;
    // Logs that could not be written, by project (trimmed, case-folded): kept for the run.
    QHash<QString, ImageTimeLog> m_unsavedLogs;
    QString m_timeLogFolder;
};
