#pragma once
// PdfExtraction: the workspace side of turning a pdf into page images. It decides
// when a pdf entry of the image list is converted, runs one TGhostScript at a
// time with its progress dialog, brings each finished page into the image list
// (the first one is shown at once), and owns the "Pdf" submenu: the resolution,
// deleting the extracted pages and inserting the text of a page.
#include "workspace/imagepanecommands.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TGhostScript;
class TPdfPageText;
class TSettingsManager;
class TVylProgressDialog;
struct TWorkspaceFlags;

class PdfExtraction : public QObject, public TPdfEntryHandler {
    Q_OBJECT
public:
    // parent (the main window) owns the actions, the menu and the progress dialog.
    PdfExtraction(ImagePaneCommands &images, TSettingsManager &settings, TWorkspaceFlags &flags, QWidget *parent);
    ~PdfExtraction() override;

    QMenu *Menu() const { return m_menu; }
    QList<QAction *> Actions() const;
    // Inserts text at the editor's caret (the page text command).
    void SetInsertText(std::function<void(const QString &)> f) { m_insertText = std::move(f); }
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }

    // TPdfEntryHandler
    bool PrepareEntry(int &index, bool backwards) override;
    bool Converting() const override;
    bool MayOpenPdf(const QString &pdf) override;

    // The dialog of the running conversion, or null.
    TVylProgressDialog *ProgressDialog() const;
    // Stops the running conversion at once; the pages done stay.
    void Cancel();
    // The page text being read, or null.
    TPdfPageText *PageTextReader() const { return m_pageTextReader; }
    TVylProgressDialog *PageTextDialog() const;

    void actPdfResolutionExecute(int dpi);
    void actDeletePdfImagesExecute();
    void actInsertPdfTextExecute();
    // Checks the resolution item equal to the setting (none for other values).
    void UpdateResolutionChecks();
    void Retranslate();

signals:
    // A conversion ended and the busy flag is clear again.
    void ConversionFinished();

private:
    void PdfPagesAnnounced(int first, int last);
    void PdfPageExtracted(int page);
    void PdfConversionDone();
    // Starts the component; missingOnly finishes an earlier, interrupted run, quietly
    // until it turns out that pages are missing.
    void StartConversion(const QString &pdf, bool missingOnly);
    void ShowDialog();
    void PageTextDone(bool found, const QString &text, bool cancelled);
    void ShowOutcome(int outcome, const QString &details);
    QString StatusText(int page) const;
    void UpdatePageTextCommand();
    // The main window active again and the editor focused.
    void KeepKeyboard();
    void GiveKeyboardBack(QWidget *dialog);

    ImagePaneCommands &m_images;
    TSettingsManager &m_settings;
    TWorkspaceFlags &m_flags;
    QWidget *m_parent;
    QMenu *m_menu = nullptr;
    QAction *m_75 = nullptr;
    QAction *m_150 = nullptr;
    QAction *m_300 = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_pageText = nullptr;
    std::unique_ptr<TGhostScript> m_gs;
    QPointer<TVylProgressDialog> m_dialog;
    QString m_pdf;
    int m_total = 0;
    int m_lastPage = -1;
    bool m_requestAutotext = false;
    // Finishing an earlier run: the dialog shows only when pages are missing.
    bool m_missingOnly = false;
    int m_made = 0;
    // Pdfs found whole this session: their modification times and page counts (no
    // second look while the pdf is unchanged and its pages are there).
    struct WholePdf {
        QDateTime modified;
        int pages = 0;
    };
    QHash<QString, WholePdf> m_whole;
    bool KnownWhole(const QString &pdf) const;
    TPdfPageText *m_pageTextReader = nullptr;
    QPointer<TVylProgressDialog> m_pageTextDialog;
    std::function<void(const QString &)> m_insertText;
    std::function<void()> m_focusEditor;
};
