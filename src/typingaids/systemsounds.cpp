#include "typingaids/systemsounds.h"

#include <QApplication>
#include <QFile>

#include <canberra.h>

TSystemSounds::TSystemSounds() = default;

TSystemSounds::~TSystemSounds()
{
    if (m_context)
        ca_context_destroy(m_context);
}

ca_context *TSystemSounds::Context()
{
    // Made at the first sound: opening the audio driver costs time the start does not need.
    if (!m_context && !m_contextFailed) {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            m_contextFailed = true;
        } else {
            ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Quillora", nullptr);
        }
    }
    return m_context;
}

void TSystemSounds::DefaultBeep()
{
    QApplication::beep();
}

void TSystemSounds::Exclamation()
{
    if (ca_context *context = Context())
        ca_context_play(context, 0, CA_PROP_EVENT_ID, "dialog-warning", CA_PROP_EVENT_DESCRIPTION,
                        "Correction while typing", nullptr);
}

void TSystemSounds::PlayWaveFile(const QString &path)
{
    if (ca_context *context = Context())
        ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData(), nullptr);
}
