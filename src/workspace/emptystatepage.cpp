#include "workspace/emptystatepage.h"

#include "common/helprequest.h"
#include "common/translator.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
QString KeyText(const QAction *action)
{
    return action ? action->shortcut().toString(QKeySequence::NativeText) : QString();
}

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}
}

TEmptyStatePage::TEmptyStatePage(QWidget *view, QAction *openImage, QAction *nextImage)
    : QWidget(view), m_view(view), m_openImage(openImage), m_nextImage(nextImage)
{
    setObjectName(QStringLiteral("EmptyStatePage"));
    // Nothing here takes the keyboard: the editor keeps it.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setForegroundRole(QPalette::Text);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("EmptyStateText"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A column of reading width in the middle of the pane.
    m_text->setMaximumWidth(m_text->fontMetrics().averageCharWidth() * 70);
    m_text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // After the flags, which would make the label take a click's focus.
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setOpenExternalLinks(false);
    m_text->setForegroundRole(QPalette::Text);
    connect(m_text, &QLabel::linkActivated, this, &TEmptyStatePage::LinkActivated);
    // A click here lands in the image view below, which would keep the focus it takes.
    m_text->installEventFilter(this);
    installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    // Centred by stretches, not by an alignment: an aligned label gets its one-line height
    // and the wrapped text is cut off.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_text, 100);
    row->addStretch(1);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    view->installEventFilter(this);
    for (QAction *action : {m_openImage, m_nextImage}) {
        // A key changed in the shortcut editor shows here at once.
        if (action)
            connect(action, &QAction::changed, this, &TEmptyStatePage::Retranslate);
    }
    setGeometry(view->rect());
    Retranslate();
}

bool TEmptyStatePage::HasOptionsLink() const
{
    return m_findOptions && m_findOptions();
}

void TEmptyStatePage::Retranslate()
{
    QString html;
    html += QStringLiteral("<p>%1</p>").arg(Escaped(
        _("Quillora shows the page you transcribe here and keeps your transcription in the text pane below. "
          "The picture moves along as you type, so that the line you read stays in sight.")));
    html += QStringLiteral("<p><b>%1</b></p><ol>").arg(Escaped(_("To begin:")));
    html += QStringLiteral("<li>%1</li>")
                .arg(Escaped(_("Open a folder of images with %1, or drop image or pdf files on the window.")
                                 .arg(KeyText(m_openImage))));
    html += QStringLiteral("<li>%1</li>").arg(Escaped(_("Type the transcription in the text pane below.")));
    html += QStringLiteral("<li>%1</li></ol>")
                .arg(Escaped(_("Press %1 for the next image.").arg(KeyText(m_nextImage))));
    QStringList links;
    if (HasOptionsLink())
        links << QStringLiteral("<a href='options'>%1</a>").arg(Escaped(_("Options")));
    links << QStringLiteral("<a href='help'>%1</a>").arg(Escaped(_("Help")));
    html += QStringLiteral("<p>%1</p>").arg(links.join(QStringLiteral(" &nbsp;&middot;&nbsp; ")));
    m_text->setText(html);
    setAccessibleName(_("No image open"));
    m_text->setAccessibleName(_("Getting started"));
}

void TEmptyStatePage::SetViewEmpty(bool empty)
{
    if (empty) {
        setGeometry(m_view->rect());
        // The options command may have come since the page was made.
        Retranslate();
        raise();
    }
    setVisible(empty);
}

void TEmptyStatePage::LinkActivated(const QString &link)
{
    if (link == QLatin1String("options"))
        OpenOptions();
    else if (link == QLatin1String("help"))
        OpenHelp();
}

void TEmptyStatePage::OpenOptions()
{
    QAction *options = m_findOptions ? m_findOptions() : nullptr;
    if (options && options->isEnabled())
        options->trigger();
    if (m_focusEditor)
        m_focusEditor();
}

void TEmptyStatePage::OpenHelp()
{
    HelpRequest::ShowTopic(0);
    if (m_focusEditor)
        m_focusEditor();
}

bool TEmptyStatePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        setGeometry(m_view->rect());
    if ((watched == m_text || watched == this) && event->type() == QEvent::MouseButtonRelease)
        QTimer::singleShot(0, this, [this] {
            if (m_focusEditor)
                m_focusEditor();
        });
    if (watched == this && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        // Nothing to drag or select on an empty pane.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
