#pragma once
// TVylRichEditRuler: the ruler above the editor. It shows the first-line, hanging,
// left and right indents and the tab stops of the paragraph at the caret on a
// scale in inches or centimetres that follows the editor's zoom and horizontal
// scroll, and writes a dragged marker back to the selected paragraphs. While a
// marker is dragged a dotted guide line stands over the text. The geometry is
// RulerGeometry's; this widget paints it and forwards the mouse.
#include "editor/rulergeometry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class TVylRichEdit;

class TVylRichEditRuler : public QWidget {
    Q_OBJECT
public:
    explicit TVylRichEditRuler(QWidget *parent = nullptr);
    ~TVylRichEditRuler() override;

    TVylRichEdit *RichEdit() const { return m_editor; }
    // Attaches to the editor (detaching from the previous one).
    void SetRichEdit(TVylRichEdit *editor);
    // The window's one way of giving the keyboard back to the text (else the editor's own).
    void SetFocusEditor(std::function<void()> focus) { m_focusEditor = std::move(focus); }
    // 0 inches, 1 centimetres.
    void SetUnit(int unit);
    int Unit() const { return m_unit; }
    Qt::PenStyle LineStyle() const { return m_lineStyle; }
    void SetLineStyle(Qt::PenStyle style) { m_lineStyle = style; }

    // Fills the ruler from the paragraph at the caret; never writes back.
    void UpdateFromEditor();
    // The scale as it stands now (the editor's zoom, scroll and text width).
    RulerGeometry::Scale CurrentScale() const;
    RulerGeometry::Indents ShownIndents() const { return m_indents; }
    QList<TextFormat::TabStop> ShownTabs() const { return m_tabs; }
    // The guide line's x in editor viewport pixels, -1 while no marker is dragged.
    int GuideLineX() const { return m_guideX; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void Retranslate();

signals:
    // A marker drag or a tab change has been written to the paragraphs.
    void ParagraphChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_focusEditor;
    void Detach();
    void MarkerPickedUp(double x);
    void MarkerMoved(double x, bool off);
    void MarkerReleased();
    void WriteIndents(const RulerGeometry::Indents &indents);
    void WriteTabs(const QList<TextFormat::TabStop> &tabs);
    QString HintAt(const QPoint &pos) const;

    QPointer<TVylRichEdit> m_editor;
    QWidget *m_guide = nullptr;
    int m_unit = 0;
    Qt::PenStyle m_lineStyle = Qt::DotLine;
    bool m_updating = false;
    RulerGeometry::Indents m_indents;
    QList<TextFormat::TabStop> m_tabs;

    // The drag under way.
    RulerGeometry::Hit m_drag;
    RulerGeometry::Indents m_dragStartIndents;
    bool m_tabOff = false;
    bool m_newTab = false;
    int m_guideX = -1;
};
