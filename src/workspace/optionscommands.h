#pragma once
// The "&Options..." command: makes the options dialog, fills it from the store,
// shows it modally and, after OK, writes every control back in a fixed order,
// applying each effect at once (timers, hints, ruler units, image view,
// pairing check, replacement list, Pdf menu), then writes the configuration
// file. Also applies the stored hint settings to the application at start.
#include <QObject>
#include <QString>

#include <functional>

class IniStorage;
class ImagePaneCommands;
class PdfExtraction;
class QAction;
class QTimer;
class QWidget;
class TActionManager;
class TImageFollower;
class TImageViewCommands;
class TOptionsForm;
class TParagraphCommands;
class TSettingsManager;
class TVylImgView;
class TextDocuments;

class OptionsCommands : public QObject {
    Q_OBJECT
public:
    // What the options reach in the window; each may be null in a test.
    struct Targets {
        QTimer *autoSaveTimer = nullptr;
        TParagraphCommands *paragraphs = nullptr;
        ImagePaneCommands *images = nullptr;
        TImageViewCommands *viewCommands = nullptr;
        TVylImgView *imgView = nullptr;
        TImageFollower *follower = nullptr;
        TextDocuments *texts = nullptr;
        PdfExtraction *pdf = nullptr;
    };

    OptionsCommands(TSettingsManager &settings, IniStorage &storage, TActionManager &actions, QWidget *window);

    QAction *OptionsActn() const { return m_options; }
    void SetTargets(const Targets &targets) { m_targets = targets; }
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }

    // Hints on or off and their pause, from the store, for every window.
    void ApplyStoredHints();
    // Writes the dialog's controls back in order and applies them (after OK).
    void ApplyOptions(const TOptionsForm &form);

    // The switch of the whole interface to a language chosen in the dialog (after
    // OK). By default the translation layer changes and every open window is
    // retranslated.
    using LanguageSwitch = std::function<void(const QString &code)>;
    static void SetLanguageSwitch(LanguageSwitch languageSwitch);

    void OptionsActnExecute();

private:
    void FocusEditor();

    TSettingsManager &m_settings;
    IniStorage &m_storage;
    QWidget *m_window;
    QAction *m_options = nullptr;
    Targets m_targets;
    std::function<void()> m_focusEditor;
};
