#pragma once
// A long text is read into a document of its own, away from the editor, and then
// shown in one step: read into the editor's document it would be laid out as a whole
// before the window could answer again (minutes for a few hundred thousand paragraphs).
#include <functional>
#include <memory>

class QObject;
class QTextDocument;
class QTextEdit;

namespace DocumentSwap {

// A blank document with the settings of model: default font, text options, indent,
// margin, style sheet, undo and the root frame's format. Nothing is laid out while it
// is filled.
std::unique_ptr<QTextDocument> BlankLike(const QTextDocument &model);

// Shows document in editor in place of its current document, which is deleted.
// The layout starts at the text's beginning and goes on in steps between events, so
// the first page shows at once. The editor emits textChanged; whoever watches the
// document's own signals connects to the new one then.
void Show(QTextEdit &editor, std::unique_ptr<QTextDocument> document);

// Qt 6.4 lays out a line that ends past 8,388,607 pixels (its "unlimited" page height)
// by asking for a new page that never comes, for ever: a text of some 380,000 lines
// hangs. A tall text without page breaks gets pages just short of that instead, whose
// only trace is the margin between them; a page break would jump to the next such page,
// so a text with page breaks keeps the unlimited height. QTextEdit resets the height
// whenever it sets the text width: call this after each time.
void LimitPageHeight(QTextDocument *document);

// Calls watch(document, false) for the editor's document now and watch(document, true)
// each time Show puts another in its place, as long as context lives. The connections
// made to a document end with it.
void Follow(QTextEdit &editor, QObject *context, const std::function<void(QTextDocument *, bool replaced)> &watch);

}
