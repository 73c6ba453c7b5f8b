/*
 * Builds the About dialog from three bands: a white one with the icon and version, a shaded one
 * with a notice, and a shaded one whose Credits and Info tabs switch between a link browser and a
 * read-only system report. Retranslate sets every text and refills the credits, and refills the
 * report only while its tab is current; TabChanged fills the report each time the Info tab opens.
 * The report adds modules and processes when the startup debug level is above zero, and Ctrl+D
 * refills it untranslated with both. The font grows once, on the first show.
 */
#include "diagnostics/aboutdialog.h"

#include "common/appinfo.h"
#include "common/translator.h"
#include "diagnostics/systemreport.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Diagnostics;

namespace {

// A band that shades from white at the top to sky blue at the bottom.
class TShadedBand : public QWidget {
public:
    explicit TShadedBand(bool shaded, QWidget *parent = nullptr) : QWidget(parent), m_shaded(shaded) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_shaded) {
            painter.fillRect(rect(), Qt::white);
            return;
        }
        // A vertical gradient from the top edge to the bottom, filled across the whole width.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, QColor(0x87, 0xce, 0xeb));
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_shaded;
};

}

TAboutForm::TAboutForm(QWidget *parent) : TVylDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    // CustomizeWindowHint with only the title and close hints leaves out the minimize and maximize
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setProperty("helpContext", HelpContext);
    // Tahoma at 14 pixels replaces the desktop font the base class set.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(14);
    setFont(font);

    auto *top = new TShadedBand(false, this);
    top->setObjectName(QStringLiteral("TopBand"));
    auto *topLayout = new QHBoxLayout(top);
    m_icon = new QLabel(top);
    // The icon falls back from the theme icon named by the desktop id, to the application's window
    // icon, and then to a generic editor icon.
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(AppInfo::DesktopId));
    if (icon.isNull())
        icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("accessories-text-editor"));
    m_icon->setPixmap(icon.pixmap(32, 32));
    m_icon->setFixedSize(32, 32);
    m_versionLabel = new QLabel(top);
    m_versionLabel->setObjectName(QStringLiteral("VersionLabel"));
    QFont bold = m_versionLabel->font();
    bold.setBold(true);
    m_versionLabel->setFont(bold);
    topLayout->addWidget(m_icon);
    topLayout->addWidget(m_versionLabel, 1);

    auto *middle = new TShadedBand(true, this);
    auto *middleLayout = new QVBoxLayout(middle);
    m_notice = new QLabel(middle);
    m_notice->setWordWrap(true);
    m_notice->setOpenExternalLinks(true);
    middleLayout->addWidget(m_notice);

    auto *bottom = new TShadedBand(true, this);
    auto *bottomLayout = new QVBoxLayout(bottom);
    m_tabs = new QTabBar(bottom);
    m_tabs->setObjectName(QStringLiteral("AboutTabs"));
    // Two untitled tabs: Retranslate names them, and their indexes 0 and 1 match the order the
    // pages are added below.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    m_pages = new QStackedWidget(bottom);
    m_credits = new QTextBrowser(m_pages);
    m_credits->setObjectName(QStringLiteral("CreditsText"));
    m_credits->setOpenExternalLinks(true);
    m_credits->setFrameShape(QFrame::NoFrame);
    m_infoMemo = new QPlainTextEdit(m_pages);
    m_infoMemo->setObjectName(QStringLiteral("InfoMemo"));
    m_infoMemo->setReadOnly(true);
    m_infoMemo->setFrameShape(QFrame::NoFrame);
    m_infoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_infoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report uses the tooltip colours for its background and text.
    QPalette tip = m_infoMemo->palette();
    tip.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    m_infoMemo->setPalette(tip);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Courier New is preferred, with the system fixed family as the fallback.
    fixed.setFamilies({QStringLiteral("Courier New"), fixed.family()});
    fixed.setPixelSize(11);
    m_infoMemo->setFont(fixed);
    // The filter serves Ctrl+A, Ctrl+C and Ctrl+D inside the report.
    m_infoMemo->installEventFilter(this);
    m_pages->addWidget(m_credits);
    m_pages->addWidget(m_infoMemo);
    bottomLayout->addWidget(m_tabs);
    bottomLayout->addWidget(m_pages, 1);

    m_closeBtn = new QPushButton(this);
    m_closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    m_closeBtn->setDefault(true);
    connect(m_closeBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(middle);
    layout->addWidget(bottom, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 0);
    buttons->addStretch();
    buttons->addWidget(m_closeBtn);
    layout->addLayout(buttons);

    // addTab made tab 0 current before this connection existed, and setCurrentIndex(0) then
    // changes nothing and emits no signal, so TabChanged is called directly.
    connect(m_tabs, &QTabBar::currentChanged, this, &TAboutForm::TabChanged);
    resize(560, 480);
    Retranslate();
    m_tabs->setCurrentIndex(0);
    TabChanged(0);
}

void TAboutForm::Retranslate()
{
    setWindowTitle(_("About"));
    m_versionLabel->setText(ProgramVersionLine());
    m_notice->setText(_("Quillora: the scanned page beside the text you type.") + QStringLiteral("<br>") +
                      _("Made by the Quillora developers. Bug reports and questions are welcome through the "
                        "address in Help > Open Quillora website."));
    m_tabs->setTabText(0, _("Credits"));
    m_tabs->setTabText(1, _("Info"));
    m_closeBtn->setText(_("&Close"));
    FillCredits();
    // A hidden report is left alone; TabChanged fills it when its tab opens.
    if (m_tabs->currentIndex() == 1)
        FillInfo(true, Startup().DebugLevel > 0);
}

void TAboutForm::FillCredits()
{
    // Every text goes in escaped, so a translation or library name containing < or & cannot break
    // the HTML.
    QString html = QStringLiteral("<p>%1</p>").arg(_("This program uses code and components from").toHtmlEscaped());
    for (const TLibraryInfo &library : UsedLibraries()) {
        html += QStringLiteral("<p><b>%1 %2</b>").arg(library.name.toHtmlEscaped(), library.version.toHtmlEscaped());
        if (!library.detail.isEmpty())
            html += QStringLiteral(" (%1)").arg(library.detail.toHtmlEscaped());
        // The address is both the link target and its visible text.
        html += QStringLiteral("<br><a href=\"%1\">%1</a></p>").arg(library.address.toHtmlEscaped());
    }
    m_credits->setHtml(html);
}

void TAboutForm::showEvent(QShowEvent *event)
{
    // 1. The font grows by two points, once.
    if (!m_grown) {
        m_grown = true;
        QFont grown = font();
        // The font was set in pixels, so QFontInfo supplies its point size: 10.5 pt becomes 12.5
        // pt.
        grown.setPointSizeF(QFontInfo(grown).pointSizeF() + 2);
        setFont(grown);
        // The report is pinned back to 11 pixels and the version label is rebuilt bold from the
        // grown font, since both carry fonts of their own.
        QFont fixed = m_infoMemo->font();
        fixed.setPixelSize(11);
        m_infoMemo->setFont(fixed);
        QFont bold = grown;
        bold.setBold(true);
        m_versionLabel->setFont(bold);
    }
    TVylDialog::showEvent(event);
}

void TAboutForm::TabChanged(int index)
{
    // Any index but 1 shows the credits page.
    m_pages->setCurrentIndex(index == 1 ? 1 : 0);
    if (index == 1)
        FillInfo(true, Startup().DebugLevel > 0);
}

void TAboutForm::FillInfo(bool translate, bool withModules)
{
    // Painting is paused while the whole text is replaced.
    m_infoMemo->setUpdatesEnabled(false);
    QStringList lines = SystemSection(translate);
    lines << ProgramSection(CurrentProgramFacts(), translate);
    if (withModules) {
        ModulesSection(lines, translate);
        ProcessesSection(lines, translate);
    }
    m_infoMemo->setPlainText(lines.join(QLatin1Char('\n')));
    m_infoMemo->setUpdatesEnabled(true);
}

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is accepted too, so a window shortcut on the same keys does not take them
    // first; the action runs only on KeyPress.
    if (watched == m_infoMemo && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is ignored, while any other modifier beside Ctrl, such as Shift, lets
        // the key through.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
            (key->key() == Qt::Key_A || key->key() == Qt::Key_C || key->key() == Qt::Key_D)) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                if (key->key() == Qt::Key_A)
                    m_infoMemo->selectAll();
                else if (key->key() == Qt::Key_C)
                    m_infoMemo->copy();
                else
                    FillInfo(false, true); // untranslated, with modules and processes
            }
            // The event is consumed either way, so the memo never handles these keys itself.
            return true;
        }
    }
    return TVylDialog::eventFilter(watched, event);
}
