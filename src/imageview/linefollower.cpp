#include "imageview/linefollower.h"

#include "common/actionmanager.h"
#include "imageview/highlighterband.h"
#include "imageview/imageprefetch.h"
#include "imageview/imgview.h"
#include "settings/settingsmanager.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

namespace {
qint64 FileStamp(const QString &file)
{
    return file.isEmpty() ? 0 : QFileInfo(file).lastModified().toMSecsSinceEpoch();
}
}

TTextLineFollower::TTextLineFollower(TVylImgView &view, TSettingsManager &settings, QObject *parent)
    : QObject(parent), m_view(view), m_settings(settings)
{
    m_action = new QAction(qobject_cast<QWidget *>(parent) ? parent : &view);
    m_action->setObjectName(QStringLiteral("actFollowTextLines"));
    m_action->setProperty("Category", QStringLiteral("Image"));
    TActionManager::SetTexts(m_action, "Follow text lines",
                             "Enter and line wraps move the image to the next text line found on the page");
    m_action->setCheckable(true);
    m_action->setChecked(settings.FollowTextLines());
    m_followLines = settings.FollowTextLines();
    connect(m_action, &QAction::triggered, this, [this](bool on) { SetEnabled(on); });

    m_finder.SetOnReady([this](const TTextLineKey &) {
        QMetaObject::invokeMethod(this, [this] { emit LinesReady(); }, Qt::QueuedConnection);
    });
    connect(this, &TTextLineFollower::LinesReady, this, &TTextLineFollower::StartPage);
    connect(&view, &TVylImgView::ImageLoaded, this, &TTextLineFollower::NewPicture);
    // A picture shown from a first frame: its lines are looked for once its pixels are there.
    connect(&view, &TVylImgView::PictureCompleted, this, [this] {
        if (Enabled())
            RequestCurrent();
    });
    connect(&view, &TVylCustomImgView32::MousePressed, this, &TTextLineFollower::ViewMousePressed);
    connect(&view, &TVylCustomImgView32::MouseReleased, this, &TTextLineFollower::ViewMouseReleased);
}

TTextLineFollower::~TTextLineFollower() = default;

void TTextLineFollower::AddToMenu(QMenu *menu)
{
    menu->addAction(m_action);
    connect(menu, &QMenu::aboutToShow, this, [this] { m_action->setChecked(Enabled()); });
}

bool TTextLineFollower::Enabled() const
{
    const bool on = m_settings.FollowTextLines();
    m_followLines = on;
    return on;
}

void TTextLineFollower::SetEnabled(bool on)
{
    if (on != m_settings.FollowTextLines())
        m_settings.SetFollowTextLines(on);
    m_followLines = on;
    m_action->setChecked(on);
    if (on)
        RequestCurrent();
}

TTextLineKey TTextLineFollower::CurrentKey() const
{
    TTextLineKey key;
    key.File = m_view.FileName();
    key.Page = m_view.CurrentPage();
    key.Rotation = static_cast<int>(m_view.Rotation());
    key.Inverted = m_view.Inverted();
    // A picture without a file is told apart by the bitmap's generation.
    key.Stamp = key.File.isEmpty() ? static_cast<qint64>(m_view.BitmapGeneration()) : FileStamp(key.File);
    return key;
}

void TTextLineFollower::NewPicture()
{
    m_lineKey = CurrentKey();
    m_lineIndex = -1;
    m_pendingSteps = 0;
    m_startPending = false;
    if (!Enabled())
        return;
    m_startPending = true;
    RequestCurrent();
    // After the rest of the image change (start position, band offset) has run.
    QMetaObject::invokeMethod(this, &TTextLineFollower::StartPage, Qt::QueuedConnection);
}

void TTextLineFollower::StartPage()
{
    if (!m_startPending || !Enabled() || m_view.BitmapEmpty() || !(CurrentKey() == m_lineKey))
        return;
    const std::optional<QList<TTextLine>> lines = m_finder.Lines(m_lineKey);
    if (!lines)
        return;
    m_startPending = false;
    const int steps = m_pendingSteps;
    m_pendingSteps = 0;
    if (lines->isEmpty())
        return;
    PlaceBandOnLine(lines->at(std::clamp(steps, 0, int(lines->size()) - 1)));
}

std::optional<double> TTextLineFollower::BandCentreInImage() const
{
    const TLayerPaintContext c = m_view.PaintContext();
    if (c.Scale <= 0)
        return std::nullopt;
    const THighlighterBand &band = m_view.Highlighter();
    const double offset = band.Visible() ? band.Offset() : band.StoredOffset();
    const double height = band.Visible() ? band.Height() : 0;
    return (c.Viewport.top() + offset + height / 2 - c.Offset.y()) / c.Scale;
}

bool TTextLineFollower::BandOnLine(const TTextLine &line) const
{
    const std::optional<double> centre = BandCentreInImage();
    return centre && *centre >= line.Box.top() && *centre <= line.Box.bottom() + 1;
}

int TTextLineFollower::BandLineIndex()
{
    const std::optional<QList<TTextLine>> lines = CurrentLines();
    if (!lines || lines->isEmpty())
        return -1;
    if (CurrentKey() == m_lineKey && m_lineIndex >= 0 && m_lineIndex < lines->size() &&
        BandOnLine(lines->at(m_lineIndex)))
        return m_lineIndex;
    const std::optional<double> centre = BandCentreInImage();
    return centre ? LineAtBand(*lines, *centre) : -1;
}

void TTextLineFollower::RequestCurrent()
{
    if (!m_view.BitmapEmpty() && !m_view.PicturePending())
        m_finder.Request(CurrentKey(), m_view.Bitmap(), true);
}

std::optional<QList<TTextLine>> TTextLineFollower::CurrentLines()
{
    if (m_view.BitmapEmpty() || m_view.PicturePending())
        return std::nullopt;
    const TTextLineKey key = CurrentKey();
    std::optional<QList<TTextLine>> lines = m_finder.Lines(key);
    if (!lines)
        m_finder.Request(key, m_view.Bitmap(), true);
    return lines;
}

void TTextLineFollower::NeighbourDecoded(const TImagePageKey &page, const QImage &image)
{
    // Called on the decoding thread: the settings belong to the interface thread (and
    // may already be gone while the window closes), so the flag is read from its copy.
    if (!m_followLines)
        return;
    // As a new image starts: unturned and not inverted (other settings find their lines
    // when the page is shown).
    TTextLineKey key;
    key.File = page.File;
    key.Page = page.Page;
    key.Stamp = FileStamp(page.File);
    m_finder.Request(key, image, false);
}

bool TTextLineFollower::Step(int direction)
{
    if (!Enabled())
        return false;
    const std::optional<QList<TTextLine>> lines = CurrentLines();
    // A new page whose lines are still being found: the steps are kept and taken when
    // they arrive, so no Enter moves by the fixed step and then by a line as well.
    if (!lines && m_startPending && CurrentKey() == m_lineKey) {
        m_pendingSteps = std::max(0, m_pendingSteps + direction);
        return true;
    }
    if (!lines || lines->isEmpty())
        return false;
    // Columns: lines of two columns lie at the same height, so the band's height alone
    // does not tell which of them it is on; the line it was put on does.
    if (CurrentKey() == m_lineKey && m_lineIndex >= 0 && m_lineIndex < lines->size() &&
        BandOnLine(lines->at(m_lineIndex))) {
        const int next = m_lineIndex + direction;
        if (next < 0 || next >= lines->size())
            return false;
        PlaceBandOnLine(lines->at(next));
        return true;
    }
    const std::optional<double> centre = BandCentreInImage();
    if (!centre)
        return false;
    const int next = NextTextLine(*lines, *centre, direction);
    if (next < 0)
        return false;
    PlaceBandOnLine(lines->at(next));
    return true;
}

void TTextLineFollower::PlaceBandOnLine(const TTextLine &line)
{
    m_startPending = false;
    m_lineKey = CurrentKey();
    m_lineIndex = -1;
    if (const std::optional<QList<TTextLine>> lines = m_finder.Lines(m_lineKey))
        m_lineIndex = int(lines->indexOf(line));
    TLayerPaintContext c = m_view.PaintContext();
    const double s = c.Scale;
    if (s <= 0)
        return;
    // A little room above the ascenders and below the descenders.
    const double pad = std::max(2.0, line.Box.height() * 0.15);
    const double top = line.Box.top() - pad;
    const double bottom = line.Box.bottom() + 1 + pad;
    THighlighterBand &band = m_view.Highlighter();
    const bool visible = band.Visible();
    if (visible)
        m_view.SetRulerHeight(std::min<int>(int(std::ceil((bottom - top) * s)), c.Viewport.height()));
    const int offset = visible ? band.Offset() : band.StoredOffset();
    const double lineTop = c.Offset.y() + top * s - c.Viewport.top();
    m_view.ScrollBy(0, int(std::lround(lineTop - offset)));
    // Where the picture cannot scroll that far, the band goes to the line.
    c = m_view.PaintContext();
    const double after = c.Offset.y() + top * s - c.Viewport.top();
    if (visible && std::abs(after - offset) >= 1)
        m_view.MoveHighlighterTo(int(std::lround(after)));
    emit BandPlaced();
}

int TTextLineFollower::LineAt(QPointF control)
{
    const std::optional<QList<TTextLine>> lines = CurrentLines();
    if (!lines)
        return -1;
    const TLayerPaintContext c = m_view.PaintContext();
    if (c.Scale <= 0)
        return -1;
    const QPointF p((control.x() - c.Offset.x()) / c.Scale, (control.y() - c.Offset.y()) / c.Scale);
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < lines->size(); ++i) {
        const TTextLine &l = lines->at(i);
        if (p.y() < l.Box.top() || p.y() > l.Box.bottom() + 1)
            continue;
        // Of overlapping boxes (a skewed page), the line whose baseline is nearest below.
        const double d = std::abs(l.BaselineAt(p.x()) - l.Box.height() / 3.0 - p.y());
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TTextLineFollower::ViewMousePressed(QMouseEvent *event)
{
    m_press.reset();
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ControlModifier))
        m_press = event->position();
}

void TTextLineFollower::ViewMouseReleased(QMouseEvent *event)
{
    const std::optional<QPointF> press = m_press;
    m_press.reset();
    if (!press || event->button() != Qt::LeftButton || !Enabled() || (m_moveMode && !m_moveMode()))
        return;
    // A click, not a drag: the pointer stayed where it was pressed.
    if ((event->position() - *press).manhattanLength() > 3)
        return;
    const int index = LineAt(event->position());
    if (index < 0)
        return;
    if (const std::optional<QList<TTextLine>> lines = CurrentLines())
        PlaceBandOnLine(lines->at(index));
}
