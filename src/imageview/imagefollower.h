// The image follows the typing: at every Enter (and, when wanted, at every line wrap)
// in the editor the picture scrolls up by NumPixels2Move pixels; when it cannot scroll
// any further the highlighter band moves down instead. Also the keys that move the
// picture while the editor keeps the focus.
#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class TSettingsManager;
class TVylImgView;
class TVylRichEdit;

class TImageFollower : public QObject
{
    Q_OBJECT
public:
    // The settings are read at each event, so option changes apply at once.
    TImageFollower(TVylRichEdit &editor, TVylImgView &view, const TSettingsManager &settings,
                   QObject *parent = nullptr);

    // While it answers true (a typing aid rewrites text) the wrap rule does nothing.
    void SetTypingAidActive(std::function<bool()> active) { m_typingAidActive = std::move(active); }
    // Ctrl+Alt with keypad plus or minus: the window's zoom step (true zooms in), so the
    // zoom box follows.
    void SetZoomStep(std::function<void(bool)> step) { m_zoomStep = std::move(step); }
    // Steps to the next (+1) or previous (-1) text line of the page; answers false where
    // it did not (then the fixed step of NumPixels2Move applies).
    void SetLineStep(std::function<bool(int)> step) { m_lineStep = std::move(step); }
    // Told just before the picture moves on from the line being read: at Enter (before
    // the editor takes the key; whatever the options say) and at a wrap made by typing
    // (the text already wrapped).
    void SetLineEnded(std::function<void(bool wrap)> ended) { m_lineEnded = std::move(ended); }

    // Records the caret's display line and forgets the last key, so that the next
    // selection change does not move the picture (after the options, a zoom change of
    // the editor, an inserted autotext).
    void RecordCaretLine();
    // The display line of the editor's caret: lines made by word wrap count.
    int CaretDisplayLine() const;

    int LastEditorKey() const { return m_lastKey; }
    int LastCaretLine() const { return m_lastCaretLine; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool EditorKeyDown(QKeyEvent *event);
    void EditorSelectionChange();
    // Scrolls the picture down by n (it moves up) and moves the band by what it could not.
    void ScrollWithBand(int n, const std::function<void()> &scroll);
    bool LineStep(int direction) { return m_lineStep && m_lineStep(direction); }

    TVylRichEdit &m_editor;
    TVylImgView &m_view;
    const TSettingsManager &m_settings;
    std::function<bool()> m_typingAidActive;
    std::function<void(bool)> m_zoomStep;
    std::function<bool(int)> m_lineStep;
    std::function<void(bool)> m_lineEnded;
    int m_lastKey = 0;
    int m_lastCaretLine = 0;
    int m_endedLine = 0; // the caret's display line as the line-ended rule last saw it
};

// The Windows virtual-key code of a key event for the keys the wrap rule names
// (8, 13, 33..40); another non-zero code for any other key.
int VirtualKeyCode(const QKeyEvent *event);
