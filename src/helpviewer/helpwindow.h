#pragma once
// THelpWindow: the program's help, from a Qt Help file: the contents tree, the
// index, full-text search, back and forward, and topics by context number.
#include "common/vylform.h"

#include <QTextBrowser>

#include <functional>

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QAction;

class THelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit THelpBrowser(QHelpEngine *engine, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;

    // Pages may be rewritten as they are shown (the shortcut table with the keys in effect).
    using PageFilter = std::function<QByteArray(const QUrl &page, const QByteArray &html)>;
    void SetPageFilter(PageFilter filter) { m_filter = std::move(filter); }

private:
    QHelpEngine *m_engine;
    PageFilter m_filter;
};

class THelpWindow : public TVylMainWindow {
    Q_OBJECT
public:
    // The window of one help file (a .qch).
    explicit THelpWindow(const QString &compiledHelp, QWidget *parent = nullptr);
    ~THelpWindow() override;

    // False when the help file could not be read.
    bool IsValid() const { return !m_namespace.isEmpty(); }
    QString HelpFile() const { return m_helpFile; }
    // The contents page (0) or the topic filed under a context number; false when
    // no topic has that number (the contents are shown then).
    bool ShowTopic(int context);
    // The page shown now.
    QUrl CurrentPage() const;
    bool HasTopic(int context) const;
    QString CurrentTitle() const;

    THelpBrowser *Browser() const { return m_browser; }
    QTabWidget *Navigation() const { return m_navigation; }
    QHelpEngine *Engine() const { return m_engine; }
    QAction *BackAction() const { return m_back; }
    QAction *ForwardAction() const { return m_forward; }

    void Retranslate() override;

signals:
    void SearchIndexReady();

private:
    void ShowUrl(const QUrl &url);
    void Search();
    QUrl HomePage() const;

    QHelpEngine *m_engine = nullptr;
    THelpBrowser *m_browser = nullptr;
    QTabWidget *m_navigation = nullptr;
    QLineEdit *m_indexFilter = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
    QString m_helpFile;
    QString m_namespace;
    QWidget *m_contentsPage = nullptr;
    QWidget *m_indexPage = nullptr;
    QWidget *m_searchPage = nullptr;
};
