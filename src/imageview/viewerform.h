// The extra image window: a second top-level window with its own image view, for an
// index page, a key of abbreviations or the other side of a sheet kept open beside the
// main window. At most one exists; it remembers the image it showed last.
//
// The view acts as the main window's in move mode, without select mode, highlighter,
// context menu or focus changes: the keys scroll, the wheel scrolls and (with Ctrl)
// zooms at the pointer, dragging scrolls. F5 and F6 step through the images of the
// shown image's folder.
#pragma once

#include "common/vylform.h"

#include <QPoint>
#include <QString>

#include <functional>

class QAction;
class QToolBar;
class TActionManager;
class TSettingsManager;
class TVylImgView;

class TVylViewerForm : public TVylMainWindow
{
    Q_OBJECT
public:
    // Designed client size.
    static constexpr int DesignWidth = 696;
    static constexpr int DesignHeight = 480;

    // The current file is read from the settings ("ImageViewer\CurrentImage").
    explicit TVylViewerForm(TSettingsManager &settings, QWidget *parent = nullptr);
    ~TVylViewerForm() override;

    // The one window while it exists, else nullptr.
    static TVylViewerForm *Instance();

    TVylImgView *ImgView() const { return m_view; }
    QString CurrentFile() const { return m_currentFile; }
    // Loads the file into the view; a missing file gives a warning box and keeps the
    // picture shown. The file becomes the current one (and is remembered) whenever it
    // exists, also when it cannot be decoded.
    bool LoadFile(const QString &file);

    QAction *Action(const QString &name) const;
    void actImgFileOpenExecute();
    void actRotateLeftExecute();
    void actRotateRightExecute();
    // Steps through the images of the current file's folder; at either end it beeps.
    void actNextImageExecute();
    void actPrevImageExecute();

    // Called when the window closes, before it is released (the window's placement is
    // stored there).
    void SetOnClose(std::function<void(TVylViewerForm *)> f) { m_onClose = std::move(f); }

    void Retranslate() override;

signals:
    void Beeped();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *Make(const char *name, const char *caption, const char *hint, const QKeySequence &key,
                  const char *icon);
    void StepImage(int direction);
    bool ViewKey(int key);
    void Beep();

    TSettingsManager &m_settings;
    TVylImgView *m_view = nullptr;
    QToolBar *m_toolBar = nullptr;
    TActionManager *m_actionManager = nullptr;
    QList<QAction *> m_actions;
    QString m_currentFile;
    bool m_shownOnce = false;
    bool m_dragging = false;
    QPoint m_lastPos;
    int m_wheelRest = 0;
    std::function<void(TVylViewerForm *)> m_onClose;
};
