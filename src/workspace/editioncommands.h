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
    // "Export PAGE XML": the PAGE file of every image the text is anchored to.
    QAction *actExportPageXml() const { return m_exportPage; }
    void actExportPageXmlExecute();
    // An image was shown: when a PAGE file lies beside it and it was not offered yet,
    // offers its lines as text.
    void OfferPageLines();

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
    std::function<void()> m_focusEditor;
    // The image pages whose PAGE file was offered in this session.
    QSet<QString> m_offered;
};
