#pragma once
// The edition formats behind File > Export: TEI XML as a text converter (one document
// for the texts the provider names), and the PAGE XML files of every image.
#include "editor/textconverter.h"
#include "exchange/edition.h"
#include "exchange/teiwriter.h"

#include <functional>

// What an export covers: the texts (the one being exported, or every text of the
// image folder) and the document's header.
struct TEditionSources {
    QList<TEditionText> Texts;
    TTeiInfo Info;
};
using TEditionSourceProvider = std::function<TEditionSources(const QTextDocument *current)>;

class TTeiConverter : public TTextConverter
{
public:
    explicit TTeiConverter(TEditionSourceProvider provider) : m_provider(std::move(provider)) {}
    bool CanHandle(TConversionDirection direction) const override { return direction == TConversionDirection::Export; }
    bool CanOpen(const QString &fileName, TConversionDirection direction) const override;
    bool Import(const QString &, QTextDocument *, QString *error) override;
    bool Export(const QTextDocument *document, const QString &fileName, QString *error) override;

private:
    TEditionSourceProvider m_provider;
};
