#include "common/actionmanager.h"

#include "common/tintedicon.h"
#include "common/translator.h"

#include <QAction>
#include <QFile>

namespace {
const char *const CaptionProperty = "quilloraCaption";
const char *const HintProperty = "quilloraHint";
const char *const DefaultKeysProperty = "quilloraDefaultKeys";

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
    // The button text is made from the caption without its accelerator: a toolbar
    // button carrying "&Bold" would claim Alt+B in the whole window.
    action->setIconText(QString());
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
            return TintedIcon(QIcon::fromTheme(symbolic));
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    // A desktop without an icon theme of its own still has Adwaita's pictures; they are
    // taken by file so that no other part of the program changes its look.
    for (const QString &name : candidates) {
        const QString file = AdwaitaSymbolicFile(name);
        if (!file.isEmpty())
            return TintedIcon(file);
    }
    for (const QString &name : candidates) {
        const QString bundled = QStringLiteral(":/icons/%1.svg").arg(name);
        // The bundled pictures are drawn in one colour, as the symbolic ones are.
        if (QFile::exists(bundled))
            return TintedIcon(bundled);
    }
    return QIcon();
}

void TActionManager::RecordDefaultKeys()
{
    for (QAction *action : m_actions) {
        if (!action->property(DefaultKeysProperty).isValid())
            action->setProperty(DefaultKeysProperty, QVariant::fromValue(action->shortcuts()));
    }
}

QList<QKeySequence> TActionManager::DefaultKeys(const QAction *action)
{
    const QVariant stored = action->property(DefaultKeysProperty);
    if (!stored.isValid())
        return action->shortcuts();
    return stored.value<QList<QKeySequence>>();
}

QString TActionManager::PlainCaption(const QAction *action)
{
    // A command known only by its button shows its hint.
    QString caption = action->text().isEmpty() ? action->toolTip() : action->text();
    // "&&" stands for one ampersand; a single one marks the accelerator.
    caption.replace(QLatin1String("&&"), QString(QChar(0x1)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0x1), QLatin1Char('&'));
    const int tab = caption.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        caption.truncate(tab);
    return caption;
}
