/*
 * Routes language changes: Switch defers to the handler set through SetSwitchHandler, and
 * otherwise previews the language and retranslates every open window; Preview only reloads the
 * translation layer.
 */
#include "common/interfacelanguage.h"

#include "common/translator.h"
#include "common/vylform.h"

namespace {
InterfaceLanguage::Handler &handler()
{
    static InterfaceLanguage::Handler h;
    return h;
}
}

namespace InterfaceLanguage {

bool Preview(const QString &code)
{
    return Translator::setLanguage(code);
}

void Switch(const QString &code, const QString &helpFileName)
{
    if (handler()) {
        handler()(code, helpFileName);
        return;
    }
    Preview(code);
    TVylFormBase::RetranslateAll();
}

void SetSwitchHandler(Handler h)
{
    handler() = std::move(h);
}

}
