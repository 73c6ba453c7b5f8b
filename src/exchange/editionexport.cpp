/*
 * Makes TEI XML an export-only text converter. CanOpen accepts any name ending in .xml, in any
 * letter case, for export. Import always refuses with a message. Export writes what the provider
 * supplies.
 */
#include "exchange/editionexport.h"

#include "common/translator.h"

#include <QFileInfo>

bool TTeiConverter::CanOpen(const QString &fileName, TConversionDirection direction) const
{
    return direction == TConversionDirection::Export && QFileInfo(fileName).suffix().compare(u"xml", Qt::CaseInsensitive) == 0;
}

bool TTeiConverter::Import(const QString &, QTextDocument *, QString *error)
{
    if (error)
        *error = _("TEI XML files cannot be imported.");
    return false;
}

bool TTeiConverter::Export(const QTextDocument *document, const QString &fileName, QString *error)
{
    TEditionSources sources = m_provider(document);
    // Image URLs are made relative to the folder the XML file goes into.
    sources.Info.BaseFolder = QFileInfo(fileName).absolutePath();
    return TeiWriter::WriteFile(fileName, sources.Texts, sources.Info, error);
}
