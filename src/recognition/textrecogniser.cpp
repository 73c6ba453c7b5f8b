#include "recognition/textrecogniser.h"

#include "recognition/tessdata.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QFile>

#include <algorithm>

TTextRecogniser::TTextRecogniser() = default;

TTextRecogniser::~TTextRecogniser()
{
    if (m_api)
        m_api->End();
}

bool TTextRecogniser::Init(const QString &languages, const QString &folder, QString *error)
{
    m_ready = false;
    m_languages.clear();
    m_pageKey = 0;
    const QStringList missing = TessData::MissingLanguages(languages, folder);
    if (!missing.isEmpty()) {
        if (error)
            *error = TessData::MissingDataMessage(missing, folder);
        return false;
    }
    const QString list = TessData::SplitLanguages(languages).join(QLatin1Char('+'));
    if (m_api)
        m_api->End();
    m_api = std::make_unique<tesseract::TessBaseAPI>();
    // The LSTM engine only: the Debian data carries no models for the older one.
    if (m_api->Init(QFile::encodeName(folder).constData(), list.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        m_api.reset();
        if (error)
            *error = TessData::MissingDataMessage(TessData::SplitLanguages(list), folder);
        return false;
    }
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    // No debugging output of Tesseract's own on the terminal.
    m_api->SetVariable("debug_file", "/dev/null");
    m_languages = list;
    m_ready = true;
    return true;
}

void TTextRecogniser::SetPage(const QImage &page, bool inverted)
{
    if (page.cacheKey() == m_pageKey && inverted == m_pageInverted && !m_page.isNull())
        return;
    m_pageKey = page.cacheKey();
    m_pageInverted = inverted;
    m_page = page.convertToFormat(QImage::Format_Grayscale8);
    if (inverted)
        m_page.invertPixels();
    if (m_api && !m_page.isNull()) {
        m_api->SetImage(m_page.constBits(), m_page.width(), m_page.height(), 1, int(m_page.bytesPerLine()));
        // Scans are usually 300 dpi; stating it spares the estimate.
        m_api->SetSourceResolution(300);
    }
}

TRecognisedLine TTextRecogniser::RecogniseLine(const QRect &box)
{
    TRecognisedLine line;
    if (!m_ready || m_page.isNull() || box.isEmpty())
        return line;
    // Room around the box: the analysis' boxes cut close to the ink.
    const int pad = std::max(4, box.height() / 6);
    const QRect area = box.adjusted(-pad, -pad, pad, pad).intersected(m_page.rect());
    if (area.width() < 4 || area.height() < 4)
        return line;
    m_api->SetRectangle(area.x(), area.y(), area.width(), area.height());
    if (m_api->Recognize(nullptr) != 0)
        return line;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it)
        return line;
    QStringList texts;
    do {
        std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!utf8)
            continue;
        const QString text = QString::fromUtf8(utf8.get()).trimmed();
        if (text.isEmpty())
            continue;
        TRecognisedWord word;
        word.Text = text;
        int l = 0, t = 0, r = 0, b = 0;
        if (it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b))
            word.Box = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
        word.Confidence = it->Confidence(tesseract::RIL_WORD);
        line.Words.append(word);
        texts.append(text);
    } while (it->Next(tesseract::RIL_WORD));
    line.Text = texts.join(QLatin1Char(' '));
    return line;
}
