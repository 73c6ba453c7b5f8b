#pragma once
// TVylForm: the base of every window of the program, over QMainWindow or
// QDialog. A window takes the desktop's user-interface font, sets all of its
// texts in Retranslate (called once by the window's own constructor when its
// controls exist) and is retranslated with every other open window after a
// change of the interface language (RetranslateAll).
#include <QDialog>
#include <QFont>
#include <QList>
#include <QMainWindow>

class TVylFormBase {
public:
    virtual ~TVylFormBase();
    TVylFormBase(const TVylFormBase &) = delete;
    TVylFormBase &operator=(const TVylFormBase &) = delete;

    // Sets every user-visible text of the window through _().
    virtual void Retranslate() {}

    // The windows that exist now, oldest first.
    static QList<TVylFormBase *> OpenForms();
    static void RetranslateAll();
    // The font the desktop gives ordinary controls.
    static QFont DesktopFont();

protected:
    TVylFormBase();
};

template <class Base>
class TVylForm : public Base, public TVylFormBase {
public:
    explicit TVylForm(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : Base(parent, flags)
    {
        Base::setFont(DesktopFont());
    }
};

using TVylMainWindow = TVylForm<QMainWindow>;
using TVylDialog = TVylForm<QDialog>;
