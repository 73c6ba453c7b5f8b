#pragma once
// Recognised text as a starting point. Joins the image's text lines, the recognizer and
// the editor:
// - "Suggest recognised text" (Image menu, per project, off by default): the text of the
//   line the band sits on is drawn in grey after the caret, over the editor and never in
//   the document (not saved, undone, copied or seen by the typing aids). What the user
//   types is matched loosely against it and the part typed disappears. Alt+Right takes
//   the next word, Alt+End the rest of the line, each through the editor's own typing
//   and as one undo step; Escape hides the suggestion for the line. Words read with low
//   confidence get a dotted underline.
// - "Recognise page text": the page (or the image selection) read into the text at the
//   caret, one paragraph per line, with a progress window whose Cancel keeps the lines
//   read so far.
// - "Recognition languages": the installed language data, per project ("deu+frk").
// Lines are read on a worker thread from the band's line onwards, so the next line's text
// is there when Enter is pressed.
#include "imageview/textlinefinder.h"
#include "recognition/linerecogniser.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTextCursor>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QAction;
class QMenu;
class QWidget;
class TActionManager;
struct TImagePageKey;
class TGhostTextOverlay;
class TSettingsManager;
class TTextLineFollower;
class TVylImgView;
class TVylRichEdit;

class TRecognitionCommands : public QObject {
    Q_OBJECT
public:
    // Words read with less confidence (Tesseract's 0 to 100) are underlined.
    static constexpr float LowConfidence = 70.0f;

    TRecognitionCommands(TVylRichEdit &editor, TVylImgView &view, TTextLineFollower &lines, TSettingsManager &settings,
                         TActionManager &actions, QWidget *window);
    ~TRecognitionCommands() override;

    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }
    // The image selection in the picture's pixels, empty when there is none (select mode).
    void SetImageSelection(std::function<QRect()> f) { m_selection = std::move(f); }
    void FillImageMenu(QMenu *menu);
    // The project's settings (after the start or a switch).
    void ApplyProjectSettings();

    // Turns the suggestions on (false, with a message, when language data is missing) or off.
    bool SetSuggesting(bool on);
    bool Suggesting() const { return m_on; }
    // The project's languages ("deu+frk"), English when it names none.
    QString Languages() const;
    // Sets the project's languages; false with a message when data is missing.
    bool SetLanguages(const QString &languages);

    // A page the prefetcher decoded (any thread): with the suggestions on, its lines are
    // found and read ahead, so that the next page's first line is ready when it is shown.
    void NeighbourDecoded(const TImagePageKey &page, const QImage &image);

    // ---- state (tests, benchmarks)
    // The suggestion shown after the caret, empty when none.
    QString GhostText() const { return m_ghost; }
    // The low-confidence words of the suggestion shown: ranges in GhostText().
    QList<std::pair<int, int>> UncertainRanges() const;
    TLineRecogniser &Recogniser() { return m_recogniser; }
    // Brings the suggestion in line with the band and the caret now.
    void UpdateGhost();

    // ---- commands
    QAction *actSuggestRecognisedText() const { return m_suggest; }
    QAction *actRecognisePage() const { return m_recognisePage; }
    // Accept keys: the next word, the rest of the line (false when nothing is shown).
    bool AcceptNextWord();
    bool AcceptRestOfLine();
    // Reads the page (or selection) into the text with the progress window; returns at
    // once, PageRecognised tells the end. False (with a message) when it cannot start.
    bool RecognisePage();
    // The progress window of a page being read (null when none).
    QProgressDialog *PageProgress() const { return m_progress; }

signals:
    void GhostChanged();
    // The page's lines were read and put in: how many, and whether Cancel stopped it.
    void PageRecognised(int lines, bool cancelled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PageJob;
    void ScheduleUpdate();
    void SetGhost(const QString &text, int offset);
    bool Accept(const QString &text);
    // Moves the anchor back over words typed before the band came to the line.
    void SettleAnchor(int caret);
    void PageJobDone();
    void FillLanguagesMenu();
    // Neighbours whose lines became known go to the recognizer, after the shown page.
    void RequestNeighbours();
    void FocusEditor();

    TVylRichEdit &m_editor;
    TVylImgView &m_view;
    TTextLineFollower &m_lines;
    TSettingsManager &m_settings;
    QWidget *m_window;
    TLineRecogniser m_recogniser;
    TGhostTextOverlay *m_overlay = nullptr;
    QAction *m_suggest = nullptr;
    QAction *m_recognisePage = nullptr;
    QMenu *m_languagesMenu = nullptr;
    bool m_on = false;
    // The setting as the decoding thread may read it.
    std::atomic<bool> m_onForNeighbours{false};
    std::mutex m_neighboursMutex;
    QList<std::pair<TTextLineKey, QImage>> m_neighbours;
    bool m_updatePending = false;
    bool m_accepting = false;
    // The band's line the suggestion belongs to, where its typing started, and whether
    // Escape hid it.
    TTextLineKey m_lineKey;
    QRect m_lineBox;
    bool m_haveLine = false;
    QTextCursor m_anchor;
    bool m_anchorSettled = true;
    bool m_dismissed = false;
    TRecognisedLine m_line;
    QString m_ghost;
    int m_ghostOffset = 0;  // where m_ghost starts in m_line.Text
    std::shared_ptr<PageJob> m_job;
    QPointer<QProgressDialog> m_progress;
    std::function<void()> m_focusEditor;
    std::function<QRect()> m_selection;
};
