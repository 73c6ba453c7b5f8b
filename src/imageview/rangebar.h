// A scroll bar whose position is floating point: the image view scrolls by fractions of a
// pixel (zoom anchors, centring) and reads positions back truncated.
//
// The bar covers positions 0 .. Range - visible length, where the visible length is Window,
// or the bar's own length while Window is 0. Setting Position clamps it: first to at most
// Range minus the visible length, then to at least 0. Arrow buttons and arrow keys move by
// Increment, the page areas by the visible length. Only changes the user makes raise
// UserChange; positions set in code never do.
#pragma once

#include <QScrollBar>

class TVylRangeBar : public QScrollBar
{
    Q_OBJECT
    Q_PROPERTY(double Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Range READ Range WRITE SetRange)
    Q_PROPERTY(int Window READ Window WRITE SetWindow)
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(bool Centered READ Centered WRITE SetCentered)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)

public:
    explicit TVylRangeBar(Qt::Orientation orientation, QWidget *parent = nullptr);

    double Position() const { return m_position; }
    void SetPosition(double position);
    int Range() const { return m_range; }
    void SetRange(int range);
    int Window() const { return m_window; }
    void SetWindow(int window);
    // Window, or the bar's own length when Window is 0.
    int EffectiveWindow() const;
    int Increment() const { return m_increment; }
    void SetIncrement(int increment);
    bool Centered() const { return m_centered; }
    void SetCentered(bool centered) { m_centered = centered; }
    // 1 draws the style's frame around the bar, 0 none.
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int style);

signals:
    // The user moved the bar (arrows, page areas, handle, keys or wheel on the bar).
    void UserChange();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnAction(int action);
    void SyncSlider();

    double m_position = 0;
    int m_range = 0;
    int m_window = 0;
    int m_increment = 8;
    bool m_centered = true;
    int m_borderStyle = 1;
    bool m_syncing = false;
};
