/*
 * Keeps one unowned pointer to the installed player; TypingSounds returns that player, or a
 * file-local one whose three sounds do nothing.
 */
#include "typingaids/sounds.h"

namespace {

class TSilence : public TTypingSounds {
public:
    void DefaultBeep() override {}
    void Exclamation() override {}
    void PlayWaveFile(const QString &) override {}
};

TSilence silence;
TTypingSounds *installed = nullptr;

} // namespace

TTypingSounds &TypingSounds()
{
    return installed ? *installed : silence;
}

void SetTypingSounds(TTypingSounds *sounds)
{
    installed = sounds;
}
