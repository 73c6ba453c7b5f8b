#include "common/actionmanager.h"

#include "common/translator.h"

#include <QAction>
#include <QFile>

namespace {
const char *const CaptionProperty = "quilloraCaption";
const char *const HintProperty = "quilloraHint";

QString AdwaitaSymbolicFile(const QString &name)
{
    static const QStringList contexts = {QStringLiteral("actions"), QStringLiteral("apps"),
                                         QStringLiteral("status"), QStringLiteral("places")};
    for (const QString &root : QIcon::themeSearchPaths()) {
        for (const QString &context : contexts) {
            const QString file =
                QStringLiteral("%1/Adwaita/scalable/%2/%3-symbolic.svg").arg(root, context, name);
            if (QFile::exists(file))
                return file;
        }
    }
    return QString();
}

void ApplyTexts(QAction *action)
{
    const QString caption = action->property(CaptionProperty).toString();
    const QString hint = action->property(HintProperty).toString();
    action->setText(caption.isEmpty() ? QString() : _(caption));
    action->setIconText(caption.isEmpty() ? QString() : _(caption));
    if (!hint.isEmpty()) {
        action->setToolTip(_(hint));
        action->setStatusTip(_(hint));
    } else {
        // The tooltip of a command without a hint is its caption without the accelerator.
        action->setToolTip(QString());
        action->setStatusTip(QString());
    }
}
}

TActionManager::TActionManager(QObject *parent) : QObject(parent) {}

QAction *TActionManager::Create(const QString &name, const char *caption, const char *hint,
                                const QKeySequence &shortcut, const QString &iconName)
{
    auto *action = new QAction(this);
    action->setObjectName(name);
    SetTexts(action, caption, hint);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    if (!iconName.isEmpty())
        action->setIcon(ThemeIcon(iconName));
    m_actions.append(action);
    return action;
}

void TActionManager::Adopt(QAction *action)
{
    if (action && !m_actions.contains(action))
        m_actions.append(action);
}

QAction *TActionManager::Action(const QString &name) const
{
    for (QAction *action : m_actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void TActionManager::Retranslate()
{
    for (QAction *action : m_actions) {
        if (action->property(CaptionProperty).isValid())
            ApplyTexts(action);
    }
}

void TActionManager::SetTexts(QAction *action, const char *caption, const char *hint)
{
    action->setProperty(CaptionProperty, QString::fromUtf8(caption ? caption : ""));
    action->setProperty(HintProperty, QString::fromUtf8(hint ? hint : ""));
    ApplyTexts(action);
}

QIcon TActionManager::ThemeIcon(const QString &names)
{
    const QStringList candidates = names.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The monochrome "-symbolic" pictures first: themes that keep the coloured ones
    // only as a legacy set have them in a few sizes and an older style.
    for (const QString &name : candidates) {
        const QString symbolic = name + QStringLiteral("-symbolic");
        if (QIcon::hasThemeIcon(symbolic))
            return QIcon::fromTheme(symbolic);
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    // A desktop without an icon theme of its own still has Adwaita's pictures; they are
    // taken by file so that no other part of the program changes its look.
    for (const QString &name : candidates) {
        const QString file = AdwaitaSymbolicFile(name);
        if (!file.isEmpty())
            return QIcon(file);
    }
    for (const QString &name : candidates) {
        const QString bundled = QStringLiteral(":/icons/%1.svg").arg(name);
        if (QFile::exists(bundled))
            return QIcon(bundled);
    }
    return QIcon();
}
