#pragma once
// A grid of character cells of one font, from code 32 upward, 16 to a row, scrolled
// vertically; one current cell; double-click or Enter asks for insertion.
#include <QAbstractScrollArea>
#include <QFont>

class TCharMap : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr char32_t FirstCode = 32;
    // Planes 0 to 2: the basic plane, historic scripts and the CJK extensions.
    static constexpr char32_t LastCode = 0x2FFFF;

    explicit TCharMap(QWidget *parent = nullptr);

    int Columns() const { return 16; }
    int CellSize() const { return m_cell; }
    void SetMapFont(const QFont &font);
    QFont MapFont() const { return m_font; }

    char32_t CurrentChar() const { return m_current; }
    // Makes c current and scrolls it into view.
    void SetCurrentChar(char32_t c);
    // The cell at row, column becomes current and is scrolled to the top.
    void SetCurrentCell(int row, int column);
    int CurrentRow() const { return int(m_current - FirstCode) / Columns(); }
    int CurrentColumn() const { return int(m_current - FirstCode) % Columns(); }
    int TopRow() const;

    QSize sizeHint() const override;

signals:
    void CurrentCharChanged(char32_t c);
    void Activated(char32_t c);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int RowCount() const;
    char32_t CodeAt(const QPoint &pos) const;
    void UpdateScrollBar();

    QFont m_font;
    int m_cell = 30;
    char32_t m_current = FirstCode;
};
