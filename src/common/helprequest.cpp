/*
 * Holds the single registered handler and forwards each topic to it when set.
 */
#include "common/helprequest.h"

namespace HelpRequest {

namespace {
Handler &handler()
{
    static Handler registered;
    return registered;
}
}

void SetHandler(Handler h)
{
    handler() = std::move(h);
}

void ShowTopic(int topic)
{
    if (handler())
        handler()(topic);
}

}
