// One recognizer: Tesseract's LSTM engine for a set of languages, reading the text of
// line rectangles of a page. Not thread-safe: each thread that recognises owns one.
#pragma once

#include "imageview/textlines.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>

namespace tesseract {
class TessBaseAPI;
}

struct TRecognisedWord {
    QString Text;
    QRect Box;               // in the page's pixels
    float Confidence = 0;    // 0 to 100, Tesseract's own measure
    bool operator==(const TRecognisedWord &) const = default;
};

struct TRecognisedLine {
    QString Text;            // the words joined by single spaces
    QList<TRecognisedWord> Words;
    bool operator==(const TRecognisedLine &) const = default;
};

class TTextRecogniser
{
public:
    TTextRecogniser();
    ~TTextRecogniser();
    TTextRecogniser(const TTextRecogniser &) = delete;
    TTextRecogniser &operator=(const TTextRecogniser &) = delete;

    // Loads the languages ("deu+frk") from the data folder; false with error (the message
    // for the user) when a data file is missing or Tesseract refuses them.
    bool Init(const QString &languages, const QString &folder, QString *error);
    bool Ready() const { return m_ready; }
    QString Languages() const { return m_languages; }

    // The page to read lines from (kept until the next page; any format, read as grey).
    // inverted: the picture is light on dark, and is read as dark on light.
    void SetPage(const QImage &page, bool inverted = false);
    // The text of one line: box in the page's pixels (clipped to the page, a few pixels of
    // room added). An empty result for an empty box or an unready recognizer.
    TRecognisedLine RecogniseLine(const QRect &box);
    // The same for a line found on the page: a sloping line (a skewed page) is read from a
    // strip along its baseline, so the neighbouring lines inside its box do not disturb it.
    TRecognisedLine RecogniseLine(const TTextLine &line);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_ready = false;
    QString m_languages;
    QImage m_page;   // Format_Grayscale8
    QImage m_strip;  // the line being read, alive while Tesseract reads it
    qint64 m_pageKey = 0;
    bool m_pageInverted = false;
};
