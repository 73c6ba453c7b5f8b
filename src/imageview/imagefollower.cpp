/*
 * Keeps the picture in step with the editor. Key presses are recorded as codes from
 * VirtualKeyCode, and caret moves are measured in display (wrapped) lines. When typing or Enter
 * carries the caret to a new line, the view advances by LineStep or by NumPixels2Move pixels.
 * EditorSelectionChange uses the last key to tell typing from navigation and then clears it.
 * Ctrl+Alt keys drive the view directly, and ScrollWithBand moves the band on when the picture
 * stops short.
 */
#include "imageview/imagefollower.h"

#include "editor/richedit.h"
#include "imageview/imgview.h"
#include "settings/settingsmanager.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

// Known keys map to fixed codes, and letters and digits keep their Qt value; for example, Key_A
// gives 65.
int VirtualKeyCode(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default:
        break;
    }
    if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return event->key();
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9)
        return event->key();
    // Any other key: a code outside the ones the wrap rule tests.
    return 255;
}

// The starting caret line is recorded so that the first caret change is compared against it.
TImageFollower::TImageFollower(TVylRichEdit &editor, TVylImgView &view, const TSettingsManager &settings,
                               QObject *parent)
    : QObject(parent), m_editor(editor), m_view(view), m_settings(settings)
{
    m_editor.installEventFilter(this);
    connect(&m_editor, &QTextEdit::cursorPositionChanged, this, &TImageFollower::EditorSelectionChange);
    RecordCaretLine();
}

// Sums the laid-out line counts of every block before the caret's block, counting an unlaid block
// as one, then adds the caret's line inside its block. For example, blocks of 3 and 2 lines with
// the caret on the second line of the third block give 3 + 2 + 1 = 6, counted from zero.
int TImageFollower::CaretDisplayLine() const
{
    const QTextCursor caret = m_editor.textCursor();
    const QTextBlock current = caret.block();
    int line = 0;
    for (QTextBlock b = m_editor.document()->begin(); b.isValid() && b != current; b = b.next()) {
        const QTextLayout *layout = b.layout();
        line += (layout && layout->lineCount() > 0) ? layout->lineCount() : 1;
    }
    if (const QTextLayout *layout = current.layout(); layout && layout->lineCount() > 0) {
        const QTextLine l = layout->lineForTextPosition(caret.position() - current.position());
        if (l.isValid())
            line += l.lineNumber();
    }
    return line;
}

void TImageFollower::RecordCaretLine()
{
    m_lastCaretLine = CaretDisplayLine();
    m_endedLine = m_lastCaretLine;
    m_lastKey = 0;
}

// For example, with n = 20 and p0 = 100, if the picture only reaches 110 the band moves down the
// missing 10.
void TImageFollower::ScrollWithBand(int n, const std::function<void()> &scroll)
{
    const int p0 = m_view.VertImagePos();
    scroll();
    const int p1 = m_view.VertImagePos();
    // The picture could not move the full n (usually at its bottom): the band goes on.
    if (m_view.RulerVisible() && p1 < p0 + n)
        m_view.MoveHighlighterBy(p0 + n - p1);
}

bool TImageFollower::eventFilter(QObject *watched, QEvent *event)
{
    // The key handler's result is returned; true swallows the key.
    if (watched == &m_editor && event->type() == QEvent::KeyPress)
        return EditorKeyDown(static_cast<QKeyEvent *>(event));
    // A new width wraps the text anew: that is no typing, the picture stays.
    if (watched == &m_editor && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { m_endedLine = m_lastCaretLine = CaretDisplayLine(); });
    return false;
}

bool TImageFollower::EditorKeyDown(QKeyEvent *event)
{
    // The key is recorded before anything else, so the cursorPositionChanged handling this key
    // causes can read it.
    m_lastKey = VirtualKeyCode(event);
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = event->key();

    // Ctrl+Alt keys navigate the picture and are swallowed. The keypad plus and minus keys zoom
    // through m_zoomStep when it is set, otherwise by ZoomStep within 20..1000, and return false
    // so the editor still gets the key.
    if (mods == (Qt::ControlModifier | Qt::AltModifier)) {
        switch (key) {
        case Qt::Key_PageUp: m_view.PageUp(); return true;
        case Qt::Key_PageDown: m_view.PageDown(); return true;
        case Qt::Key_Home: m_view.ScrollToTop(); return true;
        case Qt::Key_End: m_view.ScrollToBottom(); return true;
        case Qt::Key_Left: m_view.ScrollLeft(); return true;
        case Qt::Key_Right: m_view.ScrollRight(); return true;
        case Qt::Key_Up:
            if (!LineStep(-1))
                m_view.ScrollUp();
            return true;
        case Qt::Key_Down:
            if (!LineStep(1))
                ScrollWithBand(m_settings.NumPixels2Move(), [this] { m_view.ScrollDown(); });
            return true;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            if (event->modifiers() & Qt::KeypadModifier && m_zoomStep) {
                m_zoomStep(key == Qt::Key_Plus);
            } else if (event->modifiers() & Qt::KeypadModifier) {
                const int zoom = m_view.Zoom() + (key == Qt::Key_Plus ? 1 : -1) * m_settings.ZoomStep();
                // Steps beyond the zoom range do nothing.
                if (zoom >= 20 && zoom <= 1000)
                    m_view.SetZoom(zoom);
            }
            return false;
        default:
            return false;
        }
    }
    if (mods == Qt::ControlModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        // The editor's text scrolls one line; the caret stays where it is.
        m_editor.verticalScrollBar()->triggerAction(key == Qt::Key_Up ? QAbstractSlider::SliderSingleStepSub
                                                                       : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
    // Enter reports the line as ended with false (caret wraps report true), and only when the
    // editor is editable.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier && m_lineEnded &&
        !m_editor.isReadOnly())
        m_lineEnded(false);
    // With MoveOnEnter, LineStep is tried first; otherwise the picture moves n pixels and the band
    // covers any shortfall. The key is not swallowed, so Enter still breaks the line.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier && m_settings.MoveOnEnter()) {
        const int n = m_settings.NumPixels2Move();
        if (!LineStep(1) && n != 0)
            ScrollWithBand(n, [this, n] { m_view.ScrollBy(0, n); });
    }
    return false;
}

void TImageFollower::EditorSelectionChange()
{
    // While the typing aid is active, caret changes move nothing, and m_lastKey is left as it is.
    if (m_typingAidActive && m_typingAidActive())
        return;
    const int k = m_lastKey;
    // Navigation means no key was recorded (0), Enter (13), or the codes 33..40 that PageUp
    // through Down map to. Backspace (8) counts as typing, but it is kept from moving the picture
    // forward.
    const bool navigation = k == 0 || k == 13 || (k >= 33 && k <= 40);
    if (!m_settings.MoveOnWrap()) {
        // The picture stays, but the line read still ended.
        if (m_lineEnded) {
            const int line = CaretDisplayLine();
            if (!navigation && k != 8 && line > m_endedLine)
                m_lineEnded(true);
            m_endedLine = line;
        }
        return;
    }
    const int line = CaretDisplayLine();
    const int n = m_settings.NumPixels2Move();
    if (line > m_lastCaretLine && !navigation && k != 8) {
        if (m_lineEnded)
            m_lineEnded(true);
        if (!LineStep(1) && n != 0)
            m_view.ScrollBy(0, n);
    } else if (line < m_lastCaretLine && !navigation) {
        // Deleting back over a wrap moves the picture back.
        if (!LineStep(-1) && n != 0)
            m_view.ScrollBy(0, -n);
    }
    // Line and key are reset so that the next change is compared against this position.
    m_lastCaretLine = line;
    m_endedLine = line;
    m_lastKey = 0;
}
