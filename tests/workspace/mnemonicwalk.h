#pragma once
// Walks a window as the keyboard sees it: the underlined letters (mnemonics) of
// its menu bar, labels, buttons, group boxes and tabs, and those of each menu's
// entries; reports two controls of one window, or two entries of one menu, that
// claim the same letter.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace MnemonicWalk {

// The underlined letter of a caption ("For&mat" gives 'm'), or a null character.
inline QChar LetterOf(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return QChar();
}

struct Claim {
    QChar letter;
    QString what;
    QWidget *target = nullptr;  // the widget that shows it (the menu bar's menu, a label's buddy ...)
};

inline QString Describe(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text);
}

// The letters the visible controls of the window claim now.
inline QList<Claim> WindowClaims(QWidget *window)
{
    QList<Claim> claims;
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->menuWidget()) {
        for (QAction *action : main->menuBar()->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const QChar letter = LetterOf(action->text());
            if (!letter.isNull())
                claims.append({letter, QStringLiteral("menu \"%1\"").arg(action->text()), action->menu()});
        }
    }
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        QString text;
        QWidget *target = w;
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            // A label claims its letter only when it has a control to give the focus to.
            if (!label->buddy() || label->textFormat() == Qt::RichText)
                continue;
            text = label->text();
            target = label->buddy();
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            text = box->title();
        } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QChar letter = LetterOf(tabs->tabText(i));
                if (!letter.isNull() && tabs->isTabVisible(i))
                    claims.append({letter, Describe(w, tabs->tabText(i)), w});
            }
            continue;
        }
        const QChar letter = LetterOf(text);
        if (!letter.isNull())
            claims.append({letter, Describe(w, text), target});
    }
    return claims;
}

// "letter: a, b" for each letter claimed twice.
inline QStringList Clashes(const QList<Claim> &claims)
{
    QStringList clashes;
    for (int i = 0; i < claims.size(); ++i) {
        for (int j = i + 1; j < claims.size(); ++j) {
            if (claims[i].letter == claims[j].letter)
                clashes << QStringLiteral("Alt+%1: %2 and %3").arg(claims[i].letter.toUpper(), claims[i].what,
                                                                     claims[j].what);
        }
    }
    return clashes;
}

// The window's clashes in every page of its tab widgets.
inline QStringList WindowClashes(QWidget *window)
{
    QStringList clashes = Clashes(WindowClaims(window));
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            for (const QString &clash : Clashes(WindowClaims(window)))
                if (!clashes.contains(clash))
                    clashes << clash;
        }
        tabs->setCurrentIndex(current);
    }
    return clashes;
}

// The controls the Tab key visits, in its order, from the first one.
inline QList<QWidget *> TabChain(QWidget *window)
{
    QList<QWidget *> chain;
    QWidget *start = window;
    QWidget *w = start->nextInFocusChain();
    while (w && w != start && chain.size() < 500) {
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy())
            chain << w;
        w = w->nextInFocusChain();
    }
    return chain;
}

// Steps of the Tab key that go back up within one column of the window (the next
// control lies wholly above the current one and overlaps it sideways): visual order
// read top to bottom, column by column, never does that.
inline QStringList FocusOrderFaults(QWidget *window)
{
    QStringList faults;
    const QList<QWidget *> chain = TabChain(window);
    for (int i = 0; i + 1 < chain.size(); ++i) {
        const QRect a(chain[i]->mapTo(window, QPoint(0, 0)), chain[i]->size());
        const QRect b(chain[i + 1]->mapTo(window, QPoint(0, 0)), chain[i + 1]->size());
        const bool above = b.bottom() < a.top();
        const bool sameColumn = b.left() < a.right() && a.left() < b.right();
        if (above && sameColumn)
            faults << QStringLiteral("%1 -> %2").arg(
                Describe(chain[i], chain[i]->objectName()), Describe(chain[i + 1], chain[i + 1]->objectName()));
    }
    return faults;
}

// Clashes among the entries of this menu and, separately, of each of its submenus.
inline QStringList MenuClashes(QMenu *menu, const QString &path = QString())
{
    QStringList clashes;
    const QString here = path.isEmpty() ? menu->title() : path + QStringLiteral(" > ") + menu->title();
    QList<Claim> claims;
    for (QAction *action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QChar letter = LetterOf(action->text());
        if (!letter.isNull())
            claims.append({letter, QStringLiteral("%1: \"%2\"").arg(here, action->text()), nullptr});
        if (action->menu())
            clashes << MenuClashes(action->menu(), here);
    }
    return Clashes(claims) + clashes;
}
}
