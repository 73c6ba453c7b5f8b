#include "editor/documentswap.h"

#include "editor/textformat.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

namespace DocumentSwap {

namespace {
// Below Qt's unlimited page (INT_MAX / 256 pixels) by more than any line is high.
constexpr double PageHeight = 8000000;
// Texts this long may reach the limit (a few pixels a line at the smallest sizes).
constexpr int TallBlocks = 20000;
constexpr int TallCharacters = 1000000;
}

std::unique_ptr<QTextDocument> BlankLike(const QTextDocument &model)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(model.defaultFont());
    document->setDefaultTextOption(model.defaultTextOption());
    document->setIndentWidth(model.indentWidth());
    document->setDocumentMargin(model.documentMargin());
    document->setUseDesignMetrics(model.useDesignMetrics());
    document->setDefaultStyleSheet(model.defaultStyleSheet());
    document->setDefaultCursorMoveStyle(model.defaultCursorMoveStyle());
    document->setMaximumBlockCount(model.maximumBlockCount());
    document->setUndoRedoEnabled(model.isUndoRedoEnabled());
    document->setBaseUrl(model.baseUrl());
    document->rootFrame()->setFrameFormat(model.rootFrame()->frameFormat());
    return document;
}

void Show(QTextEdit &editor, std::unique_ptr<QTextDocument> document)
{
    const QPointer<QTextDocument> old = editor.document();
    // The editor owns what it shows; the document it was made with belongs to its
    // text control, which deletes it in setDocument.
    document->setParent(&editor);
    // Marks of the old text (spelling, found words) would point nowhere.
    editor.setExtraSelections({});
    // A document that was never laid out gets its layout here: QTextEdit starts it
    // as a whole-document change, which Qt lays out lazily in steps.
    editor.setDocument(document.release());
    if (old && old->parent() == &editor)
        delete old;
    LimitPageHeight(editor.document());
}

void LimitPageHeight(QTextDocument *document)
{
    if (!document || document->pageSize().height() > 0)
        return;
    if (document->blockCount() < TallBlocks && document->characterCount() < TallCharacters)
        return;
    for (QTextBlock b = document->firstBlock(); b.isValid(); b = b.next())
        if (TextFormat::pageBreakBefore(b.blockFormat()))
            return;
    document->setPageSize(QSizeF(document->pageSize().width(), PageHeight));
}

void Follow(QTextEdit &editor, QObject *context, const std::function<void(QTextDocument *, bool replaced)> &watch)
{
    auto watched = std::make_shared<QPointer<QTextDocument>>(editor.document());
    watch(editor.document(), false);
    // setDocument ends with textChanged; so does every edit, which costs a comparison.
    QObject::connect(&editor, &QTextEdit::textChanged, context, [&editor, watched, watch] {
        if (editor.document() == *watched)
            return;
        *watched = editor.document();
        watch(editor.document(), true);
    });
}

}
