#pragma once
// The desktop's sounds: the default beep through the toolkit, the exclamation sound and
// wave files through libcanberra (freedesktop sound-theme events, played asynchronously).
// Without a sound server or device every play fails quietly: nothing is heard, nothing
// is reported.
#include "typingaids/sounds.h"

#include <QSet>

struct ca_context;

class TSystemSounds : public TTypingSounds {
public:
    TSystemSounds();
    ~TSystemSounds() override;
    void DefaultBeep() override;
    void Exclamation() override;
    void PlayWaveFile(const QString &path) override;

private:
    ca_context *Context();

    ca_context *m_context = nullptr;
    bool m_contextFailed = false;
    bool m_exclamationFailed = false;
    QSet<QString> m_failedFiles;
};
