#pragma once
// Changing the interface language while the program runs.
//
//  - Preview(code): only the translation layer and Qt's own texts change (the
//    Language page of the options dialog shows its choice in its own window and
//    calls Preview again with the language active at opening on Cancel).
//  - Switch(code, helpFileName): the whole interface after the options dialog's
//    OK: the main window stores the language and the help file, retranslates
//    every open window (menus, toolbars, key names of shortcuts, file-dialog
//    filters, the "(new)" name, the caption, the timer's "(paused)", the colour
//    buttons' names); windows made later appear in the new language. The main
//    window registers the handler; without one, Switch changes the language and
//    retranslates the open windows.
#include <QString>

#include <functional>

namespace InterfaceLanguage {
// "en" and empty are the built-in English. False when no catalogue serves the code.
bool Preview(const QString &code);
// helpFileName: the name only, as HelpFileNameFor (options/languagelist.h) gives it.
void Switch(const QString &code, const QString &helpFileName);

using Handler = std::function<void(const QString &code, const QString &helpFileName)>;
void SetSwitchHandler(Handler handler);
}
