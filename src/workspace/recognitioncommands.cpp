/*
 * Offers text recognised from the page image in two ways. One is a grey suggestion drawn after the
 * caret, taken with Alt+Right or Alt+End. The other reads the whole page, or the selection, and
 * inserts it at the caret with one paragraph per line. Signals from the editor, scroll bar, image
 * view and line follower all go through ScheduleUpdate, which merges them into one UpdateGhost per
 * event-loop turn. UpdateGhost anchors on the band's line, asks the recogniser for its text and
 * shows what remains after the text typed since the anchor. A page read runs on a worker thread
 * through a shared PageJob; a timer polls its atomic counters, and PageJobDone inserts the result.
 */
#include "workspace/recognitioncommands.h"

#include "common/actionmanager.h"
#include "common/messagebox.h"
#include "common/textmark.h"
#include "common/translator.h"
#include "editor/documentswap.h"
#include "editor/richedit.h"
#include "imageview/imageprefetch.h"
#include "imageview/imgview.h"
#include "imageview/linefollower.h"
#include "imageview/textlines.h"
#include "recognition/ghostmatch.h"
#include "recognition/tessdata.h"
#include "recognition/textrecogniser.h"
#include "settings/settingsmanager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

// The suggestion, drawn over the editor's viewport; it lets every mouse event through.
class TGhostTextOverlay : public QWidget {
public:
    // Parenting to the viewport keeps the overlay clipped to it and moving with it. It takes no
    // mouse events and no focus, so clicks and keys reach the editor. The filter below keeps it
    // the viewport's size.
    TGhostTextOverlay(TVylRichEdit &editor, TRecognitionCommands &commands)
        : QWidget(editor.viewport()), m_editor(editor), m_commands(commands)
    {
        setObjectName(QStringLiteral("GhostTextOverlay"));
        // A screen reader finds the suggestion by name, its text as the description.
        setAccessibleName(_("Suggested text"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(editor.viewport()->rect());
        editor.viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_editor.viewport() && event->type() == QEvent::Resize)
            setGeometry(m_editor.viewport()->rect());
        // Returns false so the viewport still handles its own resize.
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        const QString text = m_commands.GhostText();
        if (text.isEmpty())
            return;
        QPainter painter(this);
        // The caret's font is scaled by the editor's zoom. Point sizes are multiplied by the
        // factor, so 12 pt at zoom 150 draws at 18 pt. Pixel sizes are truncated but kept at least
        // 1, so 10 px at zoom 25 draws at 2 px.
        QFont font = m_editor.currentCharFormat().font();
        const double z = m_editor.Zoom() / 100.0;
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * z);
        else if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(font.pixelSize() * z)));
        font.setUnderline(false);
        font.setStrikeOut(false);
        painter.setFont(font);
        const QFontMetricsF fm(font);
        const QRect caret = m_editor.CaretRect();
        // The text starts 2 px right of the caret. caret.bottom() + 1 is the first pixel below the
        // caret, so taking off the descent puts the descenders' end level with the caret's bottom.
        const double x = caret.right() + 2;
        const double baseline = caret.bottom() + 1 - fm.descent();
        // Half way between the text and the background: seen, but never taken for text.
        QColor grey = palette().color(QPalette::Text);
        const QColor base = m_editor.palette().color(QPalette::Base);
        // Each channel is the average of the overlay's text colour and the editor's base colour,
        // so black on white gives (127, 127, 127).
        grey.setRgb((grey.red() + base.red()) / 2, (grey.green() + base.green()) / 2, (grey.blue() + base.blue()) / 2);
        painter.setPen(grey);
        // 4 px are kept free at the right edge. Text that does not fit is elided on the right.
        const double room = width() - x - 4;
        const QString shown = fm.horizontalAdvance(text) <= room ? text : fm.elidedText(text, Qt::ElideRight, room);
        painter.drawText(QPointF(x, baseline), shown);
        QPen dotted(grey, std::max(1.0, z));
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        // The dotted line sits at least 2 px, or half the descent, below the baseline, with a pen
        // at least 1 px wide that grows with the zoom.
        const double underline = baseline + std::max(2.0, fm.descent() / 2);
        for (const auto &[start, length] : m_commands.UncertainRanges()) {
            // Ranges come in word order, so once one runs past the shown (possibly elided) string,
            // every later one would too.
            if (start + length > shown.size())
                break;
            const double x0 = x + fm.horizontalAdvance(shown.left(start));
            const double x1 = x + fm.horizontalAdvance(shown.left(start + length));
            painter.drawLine(QPointF(x0, underline), QPointF(x1, underline));
        }
    }

private:
    TVylRichEdit &m_editor;
    TRecognitionCommands &m_commands;
};

// A page read into the text: the worker's side and what the window shows of it.
struct TRecognitionCommands::PageJob {
    QImage Image;
    bool Inverted = false;
    // The worker writes the counters and the Cancel flag while the window's timer reads them,
    // hence the atomics.
    QRect Area;               // the selection, empty for the whole page
    QList<TTextLine> Lines;   // known lines of the page (empty: found by the job)
    QString Languages, Folder;
    std::atomic<bool> Cancel{false};
    std::atomic<int> Done{0};
    std::atomic<int> Total{0};
    // Guards Texts and Error, which the worker fills and PageJobDone copies out.
    std::mutex Mutex;
    QStringList Texts;
    QString Error;
    // Its finished signal calls PageJobDone on this object's thread.
    QFutureWatcher<void> Watcher;
    QTimer Progress;
};

namespace {
// The names of the languages Debian's packages bring; others show as their code.
QString LanguageName(const QString &code)
{
    // N_ only marks the names for translation; _ translates them when looked up. For example,
    // "deu" shows as "German (deu)" in English, and a code not listed shows as itself.
    static const std::pair<const char *, const char *> names[] = {
        {"eng", N_("English")}, {"deu", N_("German")}, {"nld", N_("Dutch")},
        {"fra", N_("French")},  {"lat", N_("Latin")},  {"frk", N_("German Fraktur")}};
    for (const auto &[c, name] : names)
        if (code == QLatin1String(c))
            return QStringLiteral("%1 (%2)").arg(_(name), code);
    return code;
}
}

TRecognitionCommands::TRecognitionCommands(TVylRichEdit &editor, TVylImgView &view, TTextLineFollower &lines,
                                           TSettingsManager &settings, TActionManager &actions, QWidget *window)
    : QObject(window), m_editor(editor), m_view(view), m_lines(lines), m_settings(settings), m_window(window)
{
    // Toggling goes through SetSuggesting, which can refuse and clear the check mark again.
    m_suggest = actions.Create(QStringLiteral("actSuggestRecognisedText"), "Suggest recognised text",
                               "Show the recognised text of the band's line after the caret (Alt+Right takes a word, "
                               "Alt+End the rest of the line)");
    m_suggest->setProperty("Category", QStringLiteral("Image"));
    m_suggest->setCheckable(true);
    connect(m_suggest, &QAction::triggered, this, [this](bool on) {
        SetSuggesting(on);
        FocusEditor();
    });
    m_recognisePage = actions.Create(QStringLiteral("actRecognisePage"), "Recognise page text",
                                     "Read the page (or the selection) into the text at the caret, a paragraph per line");
    m_recognisePage->setProperty("Category", QStringLiteral("Image"));
    connect(m_recognisePage, &QAction::triggered, this, [this] { RecognisePage(); });
    // The languages menu is rebuilt from the installed data every time it opens.
    m_languagesMenu = new QMenu(window);
    m_languagesMenu->setObjectName(QStringLiteral("RecognitionLanguagesMenu"));
    TActionManager::SetTexts(m_languagesMenu->menuAction(), "Recognition languages", nullptr);
    m_languagesMenu->menuAction()->setObjectName(QStringLiteral("actRecognitionLanguages"));
    actions.Adopt(m_languagesMenu->menuAction());
    connect(m_languagesMenu, &QMenu::aboutToShow, this, &TRecognitionCommands::FillLanguagesMenu);

    // The overlay stays hidden until SetGhost gives it text.
    m_overlay = new TGhostTextOverlay(editor, *this);
    m_overlay->hide();
    // The filter on the editor picks up Alt+Right, Alt+End and Escape while a suggestion shows.
    m_editor.installEventFilter(this);
    connect(&m_editor, &QTextEdit::cursorPositionChanged, this, &TRecognitionCommands::ScheduleUpdate);
    DocumentSwap::Follow(m_editor, this, [this](QTextDocument *document, bool replaced) {
        // Every document the editor is given gets this connection. A replaced document also drops
        // the anchor, which belonged to the old one.
        connect(document, &QTextDocument::contentsChanged, this, &TRecognitionCommands::ScheduleUpdate);
        if (replaced) {
            // The line's anchor was a cursor in the old document: take the line afresh.
            m_haveLine = false;
            ScheduleUpdate();
        }
    });
    connect(m_editor.verticalScrollBar(), &QScrollBar::valueChanged, this, &TRecognitionCommands::ScheduleUpdate);
    connect(&m_lines, &TTextLineFollower::BandPlaced, this, &TRecognitionCommands::ScheduleUpdate);
    connect(&m_lines, &TTextLineFollower::LinesReady, this, &TRecognitionCommands::ScheduleUpdate);
    connect(&m_lines, &TTextLineFollower::LinesReady, this, &TRecognitionCommands::RequestNeighbours);
    connect(&m_view, &TVylImgView::ImageLoaded, this, &TRecognitionCommands::ScheduleUpdate);
    connect(&m_view, &TVylCustomImgView32::Scrolled, this, &TRecognitionCommands::ScheduleUpdate);
    // The ready callback is posted as a queued call, so ScheduleUpdate runs on this object's
    // thread.
    m_recogniser.SetOnReady([this](const TTextLineKey &, const QRect &) {
        QMetaObject::invokeMethod(this, &TRecognitionCommands::ScheduleUpdate, Qt::QueuedConnection);
    });
}

TRecognitionCommands::~TRecognitionCommands()
{
    // The callback is cleared first so it can post nothing more to this object. A running page job
    // is cancelled and waited for, because its worker holds a raw pointer into the job that m_job
    // keeps alive.
    m_recogniser.SetOnReady(nullptr);
    if (m_job) {
        m_job->Cancel = true;
        m_job->Watcher.waitForFinished();
    }
}

void TRecognitionCommands::FillImageMenu(QMenu *menu)
{
    menu->addSeparator();
    menu->addAction(m_suggest);
    menu->addAction(m_recognisePage);
    menu->addMenu(m_languagesMenu);
    // The check mark is re-read each time the image menu opens, because SetSuggesting can turn
    // suggesting off by itself.
    connect(menu, &QMenu::aboutToShow, this, [this] { m_suggest->setChecked(m_on); });
}

void TRecognitionCommands::FillLanguagesMenu()
{
    m_languagesMenu->clear();
    const QStringList chosen = TessData::SplitLanguages(Languages());
    const QStringList installed = TessData::InstalledLanguages();
    // With no data installed, the menu holds one disabled item and no languages can be chosen.
    if (installed.isEmpty()) {
        m_languagesMenu->addAction(_("No recognition data installed"))->setEnabled(false);
        return;
    }
    for (const QString &code : installed) {
        QAction *item = m_languagesMenu->addAction(LanguageName(code));
        item->setObjectName(QStringLiteral("actRecognitionLanguage_") + code);
        item->setCheckable(true);
        item->setChecked(chosen.contains(code));
        // The stored list is read again at click time. For example, unticking "deu" in "eng+deu"
        // stores "eng". Unticking the only language stores nothing.
        connect(item, &QAction::triggered, this, [this, code](bool on) {
            QStringList now = TessData::SplitLanguages(Languages());
            if (on && !now.contains(code))
                now.append(code);
            else if (!on)
                now.removeAll(code);
            // At least one language is always read.
            if (!now.isEmpty())
                SetLanguages(now.join(QLatin1Char('+')));
            FocusEditor();
        });
    }
}

void TRecognitionCommands::FocusEditor()
{
    if (m_focusEditor)
        m_focusEditor();
}

// ---- settings ----------------------------------------------------------------------------------

QString TRecognitionCommands::Languages() const
{
    // Splitting and rejoining with '+' normalises the stored string, and an empty result falls
    // back to TessData's default languages.
    const QString stored = TessData::SplitLanguages(m_settings.RecognitionLanguages()).join(QLatin1Char('+'));
    return stored.isEmpty() ? TessData::DefaultLanguages() : stored;
}

bool TRecognitionCommands::SetLanguages(const QString &languages)
{
    // The setting is stored first and the recogniser reloaded from the normalised Languages(). On
    // an error the setting stays stored, the message is shown, and false is returned. Dropping the
    // line makes the next update ask for it again in the new languages.
    m_settings.SetRecognitionLanguages(languages);
    const QString error = m_recogniser.SetLanguages(Languages(), TessData::Folder());
    m_haveLine = false;
    ScheduleUpdate();
    if (!error.isEmpty()) {
        ShowMessage(error, _("Recognition languages"), QMessageBox::Ok, QMessageBox::Warning, m_window);
        return false;
    }
    return true;
}

void TRecognitionCommands::ApplyProjectSettings()
{
    const bool wanted = m_settings.SuggestRecognisedText();
    // SetSuggesting is called only when the project wants suggestions or they are on now, so a
    // project without them does not load the recogniser.
    if (wanted || m_on)
        SetSuggesting(wanted);
    m_suggest->setChecked(m_on);
}

bool TRecognitionCommands::SetSuggesting(bool on)
{
    // Turning on loads the languages first. On failure everything is turned off, the setting is
    // stored as off, the suggestion is cleared and the reason is shown.
    if (on) {
        const QString error = m_recogniser.SetLanguages(Languages(), TessData::Folder());
        if (!error.isEmpty()) {
            m_on = false;
            m_onForNeighbours = false;
            m_settings.SetSuggestRecognisedText(false);
            m_suggest->setChecked(false);
            SetGhost(QString(), 0);
            ShowMessage(error + QLatin1Char('\n') + _("No recognised text is suggested."), _("Suggest recognised text"),
                        QMessageBox::Ok, QMessageBox::Warning, m_window);
            return false;
        }
    }
    m_on = on;
    m_onForNeighbours = on;
    // The setting is written only when it changes.
    if (on != m_settings.SuggestRecognisedText())
        m_settings.SetSuggestRecognisedText(on);
    m_suggest->setChecked(on);
    // Clearing m_haveLine makes the next UpdateGhost set the anchor again and request the band's
    // line.
    m_haveLine = false;
    if (on)
        UpdateGhost();
    else
        SetGhost(QString(), 0);
    return true;
}

void TRecognitionCommands::NeighbourDecoded(const TImagePageKey &page, const QImage &image)
{
    if (!m_onForNeighbours || image.isNull())
        return;
    // Keyed as the page will be when shown: unturned and not inverted.
    TTextLineKey key;
    key.File = page.File;
    key.Page = page.Page;
    // The stamp is the file's modification time in milliseconds, or 0 without a file, matching how
    // the key of a shown page is built.
    key.Stamp = page.File.isEmpty() ? 0 : QFileInfo(page.File).lastModified().toMSecsSinceEpoch();
    {
        // The list is shared with RequestNeighbours under this mutex. A page already listed is
        // replaced, and when a third page arrives the oldest is dropped.
        std::lock_guard lock(m_neighboursMutex);
        m_neighbours.removeIf([&](const auto &n) { return n.first == key; });
        m_neighbours.append({key, image});
        // The two neighbours of the shown page at most.
        while (m_neighbours.size() > 2)
            m_neighbours.removeFirst();
    }
    // A queued RequestNeighbours follows because lines that are already known produce no
    // LinesReady.
    m_lines.Finder().Request(key, image, false);
    // Lines already known give no LinesReady.
    QMetaObject::invokeMethod(this, &TRecognitionCommands::RequestNeighbours, Qt::QueuedConnection);
}

void TRecognitionCommands::RequestNeighbours()
{
    QList<std::pair<TTextLineKey, QImage>> ready;
    {
        std::lock_guard lock(m_neighboursMutex);
        // Walking backwards keeps the earlier indexes valid across removeAt. Pages whose lines are
        // known leave the list even when suggesting is off.
        for (qsizetype i = m_neighbours.size() - 1; i >= 0; --i)
            if (m_lines.Finder().Lines(m_neighbours[i].first)) {
                ready.append(m_neighbours[i]);
                m_neighbours.removeAt(i);
            }
    }
    if (!m_on)
        return;
    for (const auto &[key, image] : ready)
        if (const std::optional<QList<TTextLine>> lines = m_lines.Finder().Lines(key))
            m_recogniser.Request(key, image, *lines, 0, false);
}

// ---- the suggestion ----------------------------------------------------------------------------

void TRecognitionCommands::ScheduleUpdate()
{
    // m_updatePending merges signals. For example, one keystroke that fires both contentsChanged
    // and cursorPositionChanged gives a single UpdateGhost. While accepting, Accept calls
    // UpdateGhost itself at the end.
    if (!m_on || m_updatePending || m_accepting)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        UpdateGhost();
    });
}

void TRecognitionCommands::SetGhost(const QString &text, int offset)
{
    // An unchanged suggestion causes no repaint and no GhostChanged.
    if (text == m_ghost && offset == m_ghostOffset)
        return;
    m_ghost = text;
    m_ghostOffset = offset;
    // Screen readers get the text as the overlay's description, and the overlay shows only when
    // there is text.
    m_overlay->setAccessibleDescription(text);
    m_overlay->setVisible(!text.isEmpty());
    m_overlay->update();
    emit GhostChanged();
}

QList<std::pair<int, int>> TRecognitionCommands::UncertainRanges() const
{
    QList<std::pair<int, int>> ranges;
    if (m_ghost.isEmpty())
        return ranges;
    // The line's text is its words joined by single blanks.
    int at = 0;
    // Word offsets follow the line's text. Take line "The qiuck fox" with offset 2 (suggestion "e
    // qiuck fox"). "The" spans 0..3 with high confidence and is skipped. The low-confidence
    // "qiuck" spans 4..9, giving from = 4 − 2 = 2 and length 9 − 2 − 2 = 5, which underlines
    // "qiuck" in the suggestion. A word that straddles the offset is cut to start at 0.
    for (const TRecognisedWord &word : m_line.Words) {
        const int start = at, end = at + int(word.Text.size());
        at = end + 1;
        if (word.Confidence >= LowConfidence || end <= m_ghostOffset)
            continue;
        const int from = std::max(start, m_ghostOffset) - m_ghostOffset;
        ranges.append({from, end - m_ghostOffset - from});
    }
    return ranges;
}

void TRecognitionCommands::UpdateGhost()
{
    // Nothing is suggested with suggesting off, a read-only editor or no image.
    if (!m_on || m_editor.isReadOnly() || m_view.BitmapEmpty()) {
        SetGhost(QString(), 0);
        return;
    }
    const int index = m_lines.BandLineIndex();
    const std::optional<QList<TTextLine>> lines = m_lines.CurrentLines();
    if (index < 0 || !lines || index >= lines->size()) {
        SetGhost(QString(), 0);
        return;
    }
    const TTextLineKey key = m_lines.CurrentKey();
    const QRect box = lines->at(index).Box;
    QTextCursor caret = m_editor.textCursor();
    // A new line is taken when none is held, or when the page key or the band's line box changed.
    if (!m_haveLine || !(key == m_lineKey) || box != m_lineBox) {
        // The band came to another line: its typing starts with the word at the caret.
        m_haveLine = true;
        m_lineKey = key;
        m_lineBox = box;
        m_dismissed = false;
        int start = caret.position();
        const QTextBlock block = caret.block();
        const QString text = block.text();
        // Walks back to the start of the word at the caret. For example, with "foo ba|" the anchor
        // goes before "ba".
        while (start > block.position() && !text[start - block.position() - 1].isSpace())
            --start;
        m_anchor = QTextCursor(m_editor.document());
        m_anchor.setPosition(start);
        // Typing starts at the anchor: it stays before what is typed.
        m_anchor.setKeepPositionOnInsert(true);
        // After Enter nothing of the line is typed yet; elsewhere (a wrap, a click) the
        // line's first words may already stand before the word at the caret.
        m_anchorSettled = start == block.position();
        // This line first, then on down the page.
        m_recogniser.Request(key, m_view.Bitmap(), *lines, index, true);
    }
    // Until the recogniser has the line, it is asked again and the suggestion is cleared. Its
    // ready callback then schedules another update.
    std::optional<TRecognisedLine> line = m_recogniser.Line(key, box);
    if (!line) {
        m_recogniser.Request(key, m_view.Bitmap(), *lines, index, true);
        SetGhost(QString(), 0);
        return;
    }
    m_line = *line;
    // Only at the end of a paragraph, so that no text of the document lies under it.
    if (m_dismissed || caret.hasSelection() || !caret.atBlockEnd() || caret.block() != m_anchor.block() ||
        caret.position() < m_anchor.position()) {
        SetGhost(QString(), 0);
        return;
    }
    if (!m_anchorSettled)
        SettleAnchor(caret.position());
    // Remainder is the part of the line not yet matched by the typed text. The offset is where
    // that part starts, so a 13-character line with 8 characters left gives 5.
    const QString typed = m_editor.TextRange(m_anchor.position(), caret.position());
    const QString rest = GhostMatch::Remainder(m_line.Text, typed);
    SetGhost(rest, int(m_line.Text.size() - rest.size()));
}

void TRecognitionCommands::SettleAnchor(int caret)
{
    // The farthest word start of the paragraph (a few words back at most) from which the
    // text typed still follows the line: at a wrap the words of the new line that went on
    // the line above count as typed.
    m_anchorSettled = true;
    const QTextBlock block = m_anchor.block();
    const QString text = block.text();
    int best = m_anchor.position();
    int words = 0;
    // A word start is a non-blank character at the block's start or after a blank. At most 12 are
    // checked. Because the scan runs backwards and best is overwritten, it ends at the farthest
    // start from which GhostMatch::Consumed reports a positive count. Example: anchor at "brown",
    // line "quick brown fox", and "quick" already ending the paragraph; the anchor moves back to
    // "quick".
    for (int p = m_anchor.position() - 1; p >= block.position() && words < 12; --p) {
        const int i = p - block.position();
        if (text[i].isSpace() || (i > 0 && !text[i - 1].isSpace()))
            continue;
        ++words;
        if (GhostMatch::Consumed(m_line.Text, m_editor.TextRange(p, caret)) > 0)
            best = p;
    }
    m_anchor.setPosition(best);
}

bool TRecognitionCommands::Accept(const QString &text)
{
    // An empty text returns false, so the key goes on to the editor.
    if (text.isEmpty())
        return false;
    // Typed as keys, so the typing aids, the autotext and the image see it as typing; one
    // edit block makes it one undo step.
    m_accepting = true;
    QTextCursor block = m_editor.textCursor();
    block.beginEditBlock();
    for (const QChar c : text) {
        // A blank is sent as Key_Space. Other characters go as key 0 and carry only their text.
        const int key = c == QLatin1Char(' ') ? int(Qt::Key_Space) : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&m_editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&m_editor, &release);
    }
    block.endEditBlock();
    m_accepting = false;
    UpdateGhost();
    return true;
}

bool TRecognitionCommands::AcceptNextWord()
{
    return Accept(GhostMatch::NextWord(m_ghost));
}

bool TRecognitionCommands::AcceptRestOfLine()
{
    return Accept(m_ghost);
}

bool TRecognitionCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Filters only key presses on the editor while suggesting and not accepting.
    if (watched != &m_editor || event->type() != QEvent::KeyPress || !m_on || m_accepting)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Only the four main modifiers count, so keypad or other flags do not stop Alt+Right from
    // matching.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!m_ghost.isEmpty()) {
        if (mods == Qt::AltModifier && key->key() == Qt::Key_Right)
            return AcceptNextWord();
        if (mods == Qt::AltModifier && key->key() == Qt::Key_End)
            return AcceptRestOfLine();
        if (mods == Qt::NoModifier && key->key() == Qt::Key_Escape) {
            // The dismissal lasts until the band moves to another line, where UpdateGhost resets
            // it.
            m_dismissed = true;
            SetGhost(QString(), 0);
            return true;
        }
    }
    // Keys that move the band without touching the text (Ctrl+Alt+Up/Down).
    ScheduleUpdate();
    return false;
}

// ---- the page into the text ---------------------------------------------------------------------

bool TRecognitionCommands::RecognisePage()
{
    const QString caption = _("Recognise page text");
    // One read at a time: a second request while a job runs is ignored.
    if (m_job)
        return false;
    if (m_view.BitmapEmpty()) {
        ShowMessage(_("There is no image to recognise."), caption, QMessageBox::Ok, QMessageBox::Information, m_window);
        FocusEditor();
        return false;
    }
    if (m_editor.isReadOnly()) {
        ShowMessage(_("The text is read-only."), caption, QMessageBox::Ok, QMessageBox::Information, m_window);
        FocusEditor();
        return false;
    }
    const QString languages = Languages();
    const QString error = TessData::MissingDataMessage(TessData::MissingLanguages(languages));
    if (!error.isEmpty()) {
        ShowMessage(error, caption, QMessageBox::Ok, QMessageBox::Warning, m_window);
        FocusEditor();
        return false;
    }
    auto job = std::make_shared<PageJob>();
    job->Image = m_view.Bitmap();
    job->Inverted = m_view.Inverted();
    job->Languages = languages;
    job->Folder = TessData::Folder();
    // The selection is clipped to the image. Without an area, the lines already found for the
    // current page are passed on so the worker skips detection.
    if (m_selection)
        job->Area = m_selection().intersected(job->Image.rect());
    if (job->Area.isEmpty())
        if (const std::optional<QList<TTextLine>> lines = m_lines.Finder().Lines(m_lines.CurrentKey()))
            job->Lines = *lines;
    m_job = job;

    // Range (0, 0) shows a busy bar until the total is known. Auto-close and auto-reset are off,
    // so the window stays until PageJobDone hides it.
    m_progress = new QProgressDialog(m_window);
    m_progress->setObjectName(QStringLiteral("RecognisePageProgress"));
    m_progress->setWindowTitle(caption);
    m_progress->setLabelText(_("Finding the text lines..."));
    m_progress->setCancelButtonText(_("Cancel"));
    m_progress->setMinimumDuration(0);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setRange(0, 0);
    m_progress->setWindowModality(Qt::WindowModal);
    // These lambdas capture the shared job, so it outlives m_job being moved out.
    connect(m_progress, &QProgressDialog::canceled, this, [job] { job->Cancel = true; });
    // Escape closes the window as Cancel does.
    connect(m_progress, &QDialog::rejected, this, [job] { job->Cancel = true; });
    m_progress->show();

    job->Progress.setInterval(100);
    connect(&job->Progress, &QTimer::timeout, this, [this, job] {
        if (m_progress && m_progress->wasCanceled())
            job->Cancel = true;
        if (!m_progress || job->Total == 0 || job->Cancel)
            return;
        m_progress->setRange(0, job->Total);
        m_progress->setValue(job->Done);
        m_progress->setLabelText(_("Line %1 of %2").arg(job->Done + 1).arg(job->Total.load()));
    });
    job->Progress.start();
    connect(&job->Watcher, &QFutureWatcher<void>::finished, this, &TRecognitionCommands::PageJobDone);

    // The worker holds a raw pointer and no ownership. m_job, and the destructor's wait, keep the
    // job alive until it finishes.
    PageJob *raw = job.get();
    job->Watcher.setFuture(QtConcurrent::run([raw] {
        QList<TTextLine> lines = raw->Lines;
        if (!raw->Area.isEmpty()) {
            // The lines of the selection, in the page's pixels.
            lines = DetectTextLines(raw->Image.copy(raw->Area));
            for (TTextLine &l : lines) {
                l.Box.translate(raw->Area.topLeft());
                l.Baseline.translate(raw->Area.topLeft());
            }
        } else if (lines.isEmpty()) {
            lines = DetectTextLines(raw->Image);
        }
        // Total is set even when zero, so PageJobDone can report that no lines were found.
        raw->Total = int(lines.size());
        if (lines.isEmpty() || raw->Cancel)
            return;
        // The job uses its own recogniser, separate from the suggestion's m_recogniser.
        TTextRecogniser recogniser;
        QString error;
        if (!recogniser.Init(raw->Languages, raw->Folder, &error)) {
            std::lock_guard lock(raw->Mutex);
            raw->Error = error;
            return;
        }
        recogniser.SetPage(raw->Image, raw->Inverted);
        // Cancel is checked before each line. Each text is appended under the mutex before Done
        // counts it.
        for (const TTextLine &line : lines) {
            if (raw->Cancel)
                break;
            const QString text = recogniser.RecogniseLine(line).Text;
            {
                std::lock_guard lock(raw->Mutex);
                raw->Texts.append(text);
            }
            ++raw->Done;
        }
    }));
    return true;
}

void TRecognitionCommands::PageJobDone()
{
    // Moving m_job out frees the way for a new read and makes a repeated call return.
    const std::shared_ptr<PageJob> job = std::move(m_job);
    if (!job)
        return;
    job->Progress.stop();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        // The window takes the keyboard back from the progress window.
        m_window->activateWindow();
    }
    const QString caption = _("Recognise page text");
    QStringList texts;
    QString error;
    {
        std::lock_guard lock(job->Mutex);
        texts = job->Texts;
        error = job->Error;
    }
    const bool cancelled = job->Cancel;
    // An error comes first, then the no-lines message. Otherwise the lines read are inserted, even
    // after a cancel.
    if (!error.isEmpty()) {
        ShowMessage(error, caption, QMessageBox::Ok, QMessageBox::Warning, m_window);
    } else if (job->Total == 0 && !cancelled) {
        ShowMessage(job->Area.isEmpty() ? _("No text lines were found on this page.")
                                        : _("No text lines were found in the selection."),
                    caption, QMessageBox::Ok, QMessageBox::Information, m_window);
    } else if (!texts.isEmpty() && !m_editor.isReadOnly()) {
        // One paragraph per line, as one undo step.
        QTextCursor caret = m_editor.textCursor();
        caret.beginEditBlock();
        caret.insertText(texts.join(QLatin1Char('\n')));
        caret.endEditBlock();
        m_editor.setTextCursor(caret);
    }
    // Reports the number of lines read and whether the read was cancelled.
    emit PageRecognised(int(texts.size()), cancelled);
    FocusEditor();
    // The job's watcher is emitting this very call: it goes once the emission is over.
    QMetaObject::invokeMethod(this, [job] {}, Qt::QueuedConnection);
}
