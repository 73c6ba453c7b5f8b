#pragma once
// The program's one-line input box: caption, prompt and a value to edit. Returns
// true when the user confirmed; value then holds the text.
#include <QString>

#include <functional>

class QWidget;

bool InputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *parent = nullptr);

// Tests answer input boxes without a modal loop: while an answerer is set, every box
// goes to it. It gets the caption and prompt and the value, may change the value and
// returns whether the box was confirmed.
struct ShownInput {
    QString caption;
    QString prompt;
};
using InputAnswerer = std::function<bool(const ShownInput &, QString &value)>;
void SetInputAnswerer(InputAnswerer answerer);
