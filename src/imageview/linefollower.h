// "Follow text lines": the image follows the lines found on the page instead of moving by
// a fixed number of pixels. At Enter, at a wrap and with Ctrl+Alt+Up/Down the picture
// scrolls so that the highlighter band sits on the next (or previous) line, and the band
// takes the line's height; a click on a line (move mode, no drag) puts the band on it.
// Where no lines are known the caller keeps its fixed step.
#pragma once

#include <atomic>
#include <optional>

#include "imageview/textlinefinder.h"

#include <QObject>
#include <QPointF>

class QAction;
class QMenu;
class QMouseEvent;
class TSettingsManager;
class TVylImgView;
struct TImagePageKey;

class TTextLineFollower : public QObject
{
    Q_OBJECT
public:
    TTextLineFollower(TVylImgView &view, TSettingsManager &settings, QObject *parent = nullptr);
    ~TTextLineFollower() override;

    // The check item "Follow text lines" (parent owns it).
    QAction *actFollowTextLines() const { return m_action; }
    // Adds the check item to a menu, whose opening brings its check mark in line.
    void AddToMenu(QMenu *menu);
    TTextLineFinder &Finder() { return m_finder; }

    bool Enabled() const;
    void SetEnabled(bool on);
    // Whether the view is in move mode (a click puts the band on a line only then).
    void SetMoveMode(std::function<bool()> f) { m_moveMode = std::move(f); }

    // The key of the picture the view shows now.
    TTextLineKey CurrentKey() const;
    // The shown picture's lines when known; asks for them otherwise.
    std::optional<QList<TTextLine>> CurrentLines();
    // Moves to the next (+1) or previous (-1) line; false when the option is off, no lines
    // are known or there is no line that way (the caller then uses its fixed step).
    bool Step(int direction);
    // Puts the band on a line of the shown picture.
    void PlaceBandOnLine(const TTextLine &line);
    // The line of the shown picture the band was put on last (reading order), -1 when none.
    int CurrentLineIndex() const { return m_lineIndex; }
    // The line of the shown picture the band sits on now (the one it was put on, else the
    // one holding its centre), -1 when none or the lines are not known yet.
    int BandLineIndex();
    // The line under a control point, -1 when none.
    int LineAt(QPointF control);
    // A page the prefetcher decoded (any thread): its lines are found ahead.
    void NeighbourDecoded(const TImagePageKey &page, const QImage &image);

signals:
    // The lines of a page became known.
    void LinesReady();
    // The band was put on a line.
    void BandPlaced();

private:
    void ViewMousePressed(QMouseEvent *event);
    void ViewMouseReleased(QMouseEvent *event);
    void RequestCurrent();
    // A new picture: the band goes to its first line once the lines are known.
    void NewPicture();
    // The lines of the shown picture arrived: the band to the first line, and on by
    // the Enters pressed meanwhile.
    void StartPage();
    // The height in the image that the band's middle lies at; none before the view is laid out.
    std::optional<double> BandCentreInImage() const;
    bool BandOnLine(const TTextLine &line) const;

    TVylImgView &m_view;
    TSettingsManager &m_settings;
    // The setting as the decoding thread may read it.
    mutable std::atomic<bool> m_followLines{false};
    TTextLineFinder m_finder;
    QAction *m_action = nullptr;
    std::function<bool()> m_moveMode;
    std::optional<QPointF> m_press;
    // Where the band is in the shown picture's lines: the line it was put on and the
    // steps asked for before the lines were known.
    TTextLineKey m_lineKey;
    int m_lineIndex = -1;
    int m_pendingSteps = 0;
    bool m_startPending = false;
};
