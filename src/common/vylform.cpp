#include "common/vylform.h"

#include <QFontDatabase>

namespace {
QList<TVylFormBase *> &forms()
{
    static QList<TVylFormBase *> list;
    return list;
}
}

TVylFormBase::TVylFormBase()
{
    forms().append(this);
}

TVylFormBase::~TVylFormBase()
{
    forms().removeOne(this);
}

QList<TVylFormBase *> TVylFormBase::OpenForms()
{
    return forms();
}

void TVylFormBase::RetranslateAll()
{
    // A window may open or close another while it retranslates: work on a copy
    // and skip windows that are gone by then.
    const QList<TVylFormBase *> snapshot = forms();
    for (TVylFormBase *form : snapshot) {
        if (forms().contains(form))
            form->Retranslate();
    }
}

QFont TVylFormBase::DesktopFont()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}
