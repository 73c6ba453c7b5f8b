#pragma once
// The page the image pane shows while no image is open: what the program does,
// the three first steps (with the keys in effect) and links to the options and
// the help. It covers the empty pane, follows its size, and never takes the
// keyboard: a click on a link gives it back to the editor.
#include <QWidget>

#include <functional>

class QAction;
class QLabel;

class TEmptyStatePage : public QWidget {
    Q_OBJECT
public:
    // view: the image view it covers. openImage, nextImage: the commands whose keys it names.
    TEmptyStatePage(QWidget *view, QAction *openImage, QAction *nextImage);

    // The options command, looked up when its link is used (absent: no link).
    void SetOptionsAction(std::function<QAction *()> find) { m_findOptions = std::move(find); }
    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }
    // Shown when the view holds no picture, hidden otherwise.
    void SetViewEmpty(bool empty);
    void Retranslate();

    // The links, as a click on them does.
    void OpenOptions();
    void OpenHelp();
    bool HasOptionsLink() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LinkActivated(const QString &link);

    QWidget *m_view;
    QAction *m_openImage;
    QAction *m_nextImage;
    QLabel *m_text = nullptr;
    std::function<QAction *()> m_findOptions;
    std::function<void()> m_focusEditor;
};
