#pragma once
// The sounds of the typing aids: the desktop's default beep (a failed write to the
// replacement list), the exclamation sound and a chosen wave file (a correction made
// while typing). The program installs the real player; tests install a recorder and
// check what was asked for. Without an installed player nothing is heard.
#include <QString>

class TTypingSounds {
public:
    virtual ~TTypingSounds() = default;
    virtual void DefaultBeep() = 0;
    virtual void Exclamation() = 0;
    // Plays the file without waiting for it to end.
    virtual void PlayWaveFile(const QString &path) = 0;
};

// The installed player (a silent one until something is installed). Not owned.
TTypingSounds &TypingSounds();
// Installs a player; null goes back to silence.
void SetTypingSounds(TTypingSounds *sounds);
