/*
 * THelpBrowser reads qthelp: addresses from the help engine and passes HTML pages through an
 * optional filter; other addresses go to QTextBrowser. THelpWindow sets up a QHelpEngine on the
 * file's own collection and leaves exactly this .qch registered in it, then places contents, index
 * and search tabs beside the browser. Every way of navigating (a tab, a toolbar button, ShowTopic)
 * ends in ShowUrl, which sets the browser's source; sourceChanged then sets the title and selects
 * the page in the contents tree. m_namespace is set only when registration succeeds, and IsValid,
 * ShowTopic and the building of contents and index depend on it.
 */
#include "helpviewer/helpwindow.h"

#include "common/actionmanager.h"
#include "common/translator.h"
#include "helpviewer/helpfiles.h"

#include <QAction>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

THelpBrowser::THelpBrowser(QHelpEngine *engine, QWidget *parent) : QTextBrowser(parent), m_engine(engine)
{
    // External links are handed to the desktop instead of being loaded into this browser.
    setOpenExternalLinks(true);
}

QVariant THelpBrowser::loadResource(int type, const QUrl &name)
{
    if (name.scheme() == QLatin1String("qthelp")) {
        const QByteArray data = m_engine->fileData(name);
        // Only HTML pages pass through the filter; images and style sheets come back as stored.
        if (m_filter && type == QTextDocument::HtmlResource)
            return m_filter(name, data);
        return data;
    }
    return QTextBrowser::loadResource(type, name);
}

THelpWindow::THelpWindow(const QString &compiledHelp, QWidget *parent) : TVylMainWindow(parent), m_helpFile(compiledHelp)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing only hides the window, so the engine, its index and the browser history are kept for
    // the next time it is shown.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(900, 640);

    m_engine = new QHelpEngine(HelpFiles::CollectionFileFor(compiledHelp), this);
    // Writing must be allowed, or the collection could not register or unregister help files
    // below.
    m_engine->setReadOnly(false);
    if (m_engine->setupData()) {
        // The namespace is read from the .qch itself; when it cannot be read it is empty, every
        // registration is removed and the window stays invalid.
        const QString wanted = QHelpEngineCore::namespaceName(compiledHelp);
        // A collection that points at another copy of the same help is pointed at this one.
        for (const QString &registered : m_engine->registeredDocumentations())
            if (registered != wanted || m_engine->documentationFileName(registered) != compiledHelp)
                m_engine->unregisterDocumentation(registered);
        // The help counts as available when it survived the loop above (same namespace and same
        // path) or registers now.
        if (!wanted.isEmpty() && (m_engine->registeredDocumentations().contains(wanted) ||
                                  m_engine->registerDocumentation(compiledHelp)))
            m_namespace = wanted;
    }

    m_browser = new THelpBrowser(m_engine, this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));

    m_navigation = new QTabWidget(this);
    m_navigation->setObjectName(QStringLiteral("HelpNavigation"));
    // The tabs must stay in this order, contents 0, index 1, search 2, because Retranslate and
    // ShowTopic address them by index.
    m_contentsPage = m_engine->contentWidget();
    m_contentsPage->setObjectName(QStringLiteral("HelpContents"));
    m_navigation->addTab(m_contentsPage, QString());

    m_indexPage = new QWidget(this);
    auto *indexLayout = new QVBoxLayout(m_indexPage);
    m_indexFilter = new QLineEdit(m_indexPage);
    m_indexFilter->setObjectName(QStringLiteral("HelpIndexFilter"));
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(m_engine->indexWidget());
    m_navigation->addTab(m_indexPage, QString());

    m_searchPage = new QWidget(this);
    auto *searchLayout = new QVBoxLayout(m_searchPage);
    QHelpSearchEngine *search = m_engine->searchEngine();
    searchLayout->addWidget(search->queryWidget());
    // The result list takes the height the query field does not need.
    searchLayout->addWidget(search->resultWidget(), 1);
    m_navigation->addTab(m_searchPage, QString());

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_navigation);
    splitter->addWidget(m_browser);
    // The browser gets any extra width; the navigation side starts at 260 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    setCentralWidget(splitter);

    m_toolBar = addToolBar(QString());
    m_toolBar->setObjectName(QStringLiteral("HelpToolBar"));
    m_back = m_toolBar->addAction(TActionManager::ThemeIcon(QStringLiteral("go-previous")), QString());
    m_back->setShortcut(QKeySequence::Back);
    // Back and forward stay disabled until the browser reports history through backwardAvailable
    // and forwardAvailable.
    m_back->setEnabled(false);
    m_forward = m_toolBar->addAction(TActionManager::ThemeIcon(QStringLiteral("go-next")), QString());
    m_forward->setShortcut(QKeySequence::Forward);
    m_forward->setEnabled(false);
    m_home = m_toolBar->addAction(TActionManager::ThemeIcon(QStringLiteral("go-home")), QString());
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_home, &QAction::triggered, this, [this] { ShowTopic(0); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    // The title follows each page; the contents entry of the page is selected when the page is in
    // the tree.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        setWindowTitle(_("Quillora help") + QStringLiteral(" - ") + m_browser->documentTitle());
        const QModelIndex item = m_engine->contentWidget()->indexOf(m_browser->source());
        if (item.isValid())
            m_engine->contentWidget()->setCurrentIndex(item);
    });

    connect(m_engine->contentWidget(), &QHelpContentWidget::linkActivated, this, &THelpWindow::ShowUrl);
    // One link opens directly; for several links the first one is shown.
    connect(m_engine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink &link, const QString &) { ShowUrl(link.url); });
    connect(m_engine->indexWidget(), &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink> &links, const QString &) {
                if (!links.isEmpty())
                    ShowUrl(links.constFirst().url);
            });
    // The index list is narrowed on every keystroke; Return opens the item that is current.
    connect(m_indexFilter, &QLineEdit::textChanged, m_engine->indexWidget(),
            [this](const QString &text) { m_engine->indexWidget()->filterIndices(text); });
    connect(m_indexFilter, &QLineEdit::returnPressed, m_engine->indexWidget(), &QHelpIndexWidget::activateCurrentItem);
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this, &THelpWindow::Search);
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, &THelpWindow::ShowUrl);
    // The window passes the end of background indexing on as its own SearchIndexReady.
    connect(search, &QHelpSearchEngine::indexingFinished, this, &THelpWindow::SearchIndexReady);
    // The contents open one level deep: the topics under the start page are visible at once.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
        m_engine->contentWidget()->expandToDepth(0);
        // A page shown before the contents model was built could not be selected then, so the
        // selection is done again here.
        const QModelIndex item = m_engine->contentWidget()->indexOf(m_browser->source());
        if (item.isValid())
            m_engine->contentWidget()->setCurrentIndex(item);
    });

    // Called for its effect alone: it creates the status bar now, where ShowTopic later shows its
    // messages.
    statusBar();
    Retranslate();
    if (IsValid()) {
        // Contents and index are built with an empty filter name, so they are only built when the
        // help file was registered.
        m_engine->contentModel()->createContents(QString());
        m_engine->indexModel()->createIndex(QString());
        // The full-text index is made in the background the first time (kept with the collection).
        search->scheduleIndexDocumentation();
    }
}

THelpWindow::~THelpWindow() = default;

void THelpWindow::Retranslate()
{
    setWindowTitle(_("Quillora help"));
    m_navigation->setTabText(0, _("Contents"));
    m_navigation->setTabText(1, _("Index"));
    m_navigation->setTabText(2, _("Search"));
    m_indexFilter->setPlaceholderText(_("Look for:"));
    m_toolBar->setWindowTitle(_("Navigation"));
    m_back->setText(_("Back"));
    m_forward->setText(_("Forward"));
    m_home->setText(_("Contents"));
}

QUrl THelpWindow::HomePage() const
{
    return QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(m_namespace));
}

void THelpWindow::ShowUrl(const QUrl &url)
{
    // An invalid address is ignored and the current page stays.
    if (url.isValid())
        m_browser->setSource(url);
}

bool THelpWindow::ShowTopic(int context)
{
    // Nothing is shown for a window without help.
    if (!IsValid())
        return false;
    // A context that has no topic gets a five-second message, then falls through to the start page
    // and returns false.
    if (context != 0) {
        const QList<QHelpLink> links = m_engine->documentsForIdentifier(HelpFiles::TopicIdentifier(context));
        if (!links.isEmpty()) {
            ShowUrl(links.constFirst().url);
            return true;
        }
        statusBar()->showMessage(_("There is no help topic %1.").arg(context), 5000);
    }
    ShowUrl(HomePage());
    // Only the start page switches to the contents tab; a topic leaves the tab the user chose.
    if (context == 0)
        m_navigation->setCurrentIndex(0);
    return context == 0;
}

bool THelpWindow::HasTopic(int context) const
{
    // Context 0 always counts as present, since it stands for the start page.
    return context == 0 || !m_engine->documentsForIdentifier(HelpFiles::TopicIdentifier(context)).isEmpty();
}

QUrl THelpWindow::CurrentPage() const
{
    return m_browser->source();
}

QString THelpWindow::CurrentTitle() const
{
    return m_browser->documentTitle();
}

void THelpWindow::Search()
{
    QHelpSearchEngine *search = m_engine->searchEngine();
    // The text of the query field is searched; hits appear in the result widget, whose links go to
    // ShowUrl.
    search->search(search->queryWidget()->searchInput());
}
