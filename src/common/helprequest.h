#pragma once
#include <functional>

// Windows ask for help by topic number; the main window registers the one
// handler that shows the help window. Without a handler a request does nothing.
namespace HelpRequest {
// Topic 0 is the table of contents.
using Handler = std::function<void(int topic)>;
void SetHandler(Handler handler);
void ShowTopic(int topic);
}
