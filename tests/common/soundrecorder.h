#pragma once
// Records the typing aids' sounds instead of playing them: installed for its lifetime.
#include "typingaids/sounds.h"

#include <QStringList>

class TSoundRecorder : public TTypingSounds {
public:
    TSoundRecorder() { SetTypingSounds(this); }
    ~TSoundRecorder() override { SetTypingSounds(nullptr); }
    void DefaultBeep() override { played.append(QStringLiteral("beep")); }
    void Exclamation() override { played.append(QStringLiteral("exclamation")); }
    void PlayWaveFile(const QString &path) override { played.append(QStringLiteral("wave:") + path); }
    int Count(const QString &sound) const { return int(played.count(sound)); }

    QStringList played;
};
