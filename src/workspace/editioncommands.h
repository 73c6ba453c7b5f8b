#pragma once
// The text as an edition: the TEI converter of File > Export (the current text, or in
// one-text-per-image mode every text of the image folder in list order), the PAGE XML
// export and the PAGE XML offered as a starting text when an image has one.
#include "exchange/editionexport.h"
#include "workspace/textconverters.h"

#include <QObject>
#include <QSet>

#include <functional>

class ImagePaneCommands;
class QAction;
class QMenu;
class TVylImgView;
class TActionManager;
class TSettingsManager;
class TVylRichEdit;
class TextDocuments;

class TEditionCommands : public QObject
{
    Q_OBJECT
public:
    TEditionCommands(TVylRichEdit &editor, TVylImgView &view, TSettingsManager &settings, TextDocuments &texts,
                     ImagePaneCommands &images, TActionManager &actions, QWidget *parent);

    void SetFocusEditor(std::function<void()> f) { m_focusEditor = std::move(f); }
    // While it answers true (the window starts, the remembered image of a start or project
    // switch opens) no PAGE file is offered: the user did not open that image now.
    void SetQuietImageChange(std::function<bool()> f) { m_quietImageChange = std::move(f); }
    // "Export PAGE XML": the PAGE file of every image the text is anchored to.
    QAction *actExportPageXml() const { return m_exportPage; }
    void actExportPageXmlExecute();
    // An image was shown: when a PAGE file lies beside it and it was not offered yet,
    // offers its lines as text.
    void OfferPageLines();

    // The editorial marks: "Editorial marks" submenu (Format menu and the editor's
    // context menu), Ctrl+Alt+1..4. A command marks the selection (the word at the caret
    // without one), or takes the mark off where all of it has that mark already.
    QMenu *MarksMenu() const { return m_marksMenu; }
    void ToggleMark(int mark);

    // "TEI XML (*.xml)" for the export dialog.
    TextConverterInfo TeiConverter();
    // The texts an export covers, current standing for the text in the editor.
    TEditionSources Sources(const QTextDocument *current);
    // The folder the current text's anchors are relative to (empty for a new text).
    QString TextFolder() const;

private:
    // The text file that goes with an image in one-text-per-image mode.
    QString PairedText(const QString &imagePath) const;

    TVylRichEdit &m_editor;
    TVylImgView &m_view;
    TSettingsManager &m_settings;
    TextDocuments &m_texts;
    ImagePaneCommands &m_images;
    QWidget *m_dialogParent;
    QAction *m_exportPage = nullptr;
    QMenu *m_marksMenu = nullptr;
    std::function<void()> m_focusEditor;
    std::function<bool()> m_quietImageChange;
    // The image pages whose PAGE file was offered in this session.
    QSet<QString> m_offered;
};
