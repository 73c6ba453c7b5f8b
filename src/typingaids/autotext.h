#pragma once
// The autotext template (the file definition) and the ten quick-text slots, without
// any window: expanding "%n[%f]%n%n" for an image, the escaped form in which quick
// texts are stored, and the captions of their menu items.
#include <QString>

#include <functional>

namespace Autotext {

// Expands the template for the image file imagePath (empty: no image, the file-name
// specifiers give nothing). nextCounter gives the counter text for each %c and
// advances the counter. Specifiers are case-sensitive:
//   %f name without folder and extension   %e extension with the dot
//   %p folder with the final separator     %F full path
//   %n line feed   %t tab   %c counter     %<other> that character; a final % is dropped.
QString Expand(const QString &templ, const QString &imagePath, const std::function<QString()> &nextCounter);

// The form in which a quick text is stored: C escapes for control characters, the
// double quote and the backslash; spaces at either end written as \x20 so that the
// configuration file keeps them.
QString EscapeQuickText(const QString &text);

// Undoes the escapes. False, with error set, for an octal escape above 255 (possible
// only in a hand-edited file): nothing is to be inserted then.
bool UnescapeQuickText(const QString &stored, QString *text, QString *error = nullptr);

// The caption of the menu item of slot n: "&n text"; a text of more than 35
// characters shows its first 40 followed by " (...)". Ampersands in the text are shown.
QString QuickTextCaption(int slot, const QString &text);

// Text as it goes into the editor: the carriage returns of stored paragraph breaks
// (CR LF, CR or LF) become line feeds, which the editor turns into paragraph breaks.
QString ToEditorText(const QString &text);

} // namespace Autotext
