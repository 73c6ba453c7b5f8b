/*
 * Wraps one Tesseract API object set to read single lines with the LSTM engine. Init loads the
 * languages and must succeed before anything is read. SetPage converts a page to grey once and
 * keeps it. Each RecogniseLine call copies a padded strip of that page, whites out what lies
 * beside a sloping line, hands the strip to Tesseract and collects its words in page coordinates.
 */
#include "recognition/textrecogniser.h"

#include "recognition/tessdata.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QFile>

#include <algorithm>
#include <cmath>

TTextRecogniser::TTextRecogniser() = default;

TTextRecogniser::~TTextRecogniser()
{
    if (m_api)
        m_api->End();
}

bool TTextRecogniser::Init(const QString &languages, const QString &folder, QString *error)
{
    // Ready is cleared first, so any failure below leaves the recogniser unusable rather than on
    // the old languages; the zeroed page key makes the next SetPage convert the page again.
    m_ready = false;
    m_languages.clear();
    m_pageKey = 0;
    const QStringList missing = TessData::MissingLanguages(languages, folder);
    if (!missing.isEmpty()) {
        if (error)
            *error = TessData::MissingDataMessage(missing, folder);
        return false;
    }
    // The list is rebuilt from its parts, so blanks and repeated names do not reach Tesseract.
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
    // The grey copy is reused while the same image (same cacheKey) comes again with the same
    // inversion.
    if (page.cacheKey() == m_pageKey && inverted == m_pageInverted && !m_page.isNull())
        return;
    m_pageKey = page.cacheKey();
    m_pageInverted = inverted;
    m_page = page.convertToFormat(QImage::Format_Grayscale8);
    if (inverted)
        m_page.invertPixels();
}

TRecognisedLine TTextRecogniser::RecogniseLine(const QRect &box)
{
    TTextLine line;
    line.Box = box;
    // A flat baseline on the box's bottom gives no rise, so this strip is never masked.
    line.Baseline = QLineF(box.left(), box.bottom(), box.right(), box.bottom());
    return RecogniseLine(line);
}

TRecognisedLine TTextRecogniser::RecogniseLine(const TTextLine &textLine)
{
    TRecognisedLine line;
    const QRect box = textLine.Box;
    if (!m_ready || m_page.isNull() || box.isEmpty())
        return line;
    // Room around the box: the analysis' boxes cut close to the ink.
    const int pad = std::max(4, box.height() / 6);
    // The padded box is clipped to the page: a 30-pixel box gets 5 pixels of room, a 12-pixel one
    // the minimum 4; a strip under 4 pixels either way is not read.
    const QRect area = box.adjusted(-pad, -pad, pad, pad).intersected(m_page.rect());
    if (area.width() < 4 || area.height() < 4)
        return line;
    m_strip = m_page.copy(area);
    const double dx = textLine.Baseline.dx();
    // rise is how far the baseline climbs across the box: slope 0.02 over 1000 pixels gives 20; a
    // dx under 1 pixel counts as flat, which also keeps the division away from zero.
    const double rise = std::abs(dx) < 1 ? 0 : std::abs(textLine.Baseline.dy() / dx) * box.width();
    if (rise >= box.height() / 4.0) {
        // A sloping line: its own height is the box's less the rise. Ascenders reach about
        // three quarters of it above the baseline, descenders a third below.
        const double own = std::max(8.0, box.height() - rise);
        // For a 60-pixel box with rise 20 and pad 10: own is 40, the band reaches 42 pixels above
        // the baseline and 24 below, and every pixel outside it is set to white (255), column by
        // column.
        const double above = own * 0.8 + pad, below = own * 0.35 + pad;
        for (int x = 0; x < m_strip.width(); ++x) {
            const double base = textLine.BaselineAt(area.left() + x) - area.top();
            const int top = int(std::floor(base - above)), bottom = int(std::ceil(base + below));
            for (int y = 0; y < m_strip.height(); ++y)
                if (y < top || y > bottom)
                    m_strip.scanLine(y)[x] = 255;
        }
    }
    // One byte per pixel matches the Grayscale8 strip; the row stride is passed because Qt rows
    // can be padded.
    m_api->SetImage(m_strip.constBits(), m_strip.width(), m_strip.height(), 1, int(m_strip.bytesPerLine()));
    // Scans are usually 300 dpi; stating it spares the estimate.
    m_api->SetSourceResolution(300);
    if (m_api->Recognize(nullptr) != 0)
        return line;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it)
        return line;
    QStringList texts;
    do {
        std::unique_ptr<char[]> utf8(it->GetUTF8Text(tesseract::RIL_WORD));
        // A continue in a do-while jumps to the Next test, so a skipped word still moves the
        // iterator on.
        if (!utf8)
            continue;
        const QString text = QString::fromUtf8(utf8.get()).trimmed();
        if (text.isEmpty())
            continue;
        TRecognisedWord word;
        word.Text = text;
        int l = 0, t = 0, r = 0, b = 0;
        // Right and bottom are taken as one past the word, hence the -1; the box moves from strip
        // to page coordinates by the strip's top-left.
        if (it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b))
            word.Box = QRect(QPoint(l, t), QPoint(r - 1, b - 1)).translated(area.topLeft());
        word.Confidence = it->Confidence(tesseract::RIL_WORD);
        line.Words.append(word);
        texts.append(text);
    } while (it->Next(tesseract::RIL_WORD));
    line.Text = texts.join(QLatin1Char(' '));
    return line;
}
