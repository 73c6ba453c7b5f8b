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

// Without a sound device every play fails and the audio library writes a dozen lines to
// stderr each time; a sound that failed once is not tried again in this session.
void TSystemSounds::Exclamation()
{
    ca_context *context = m_exclamationFailed ? nullptr : Context();
    if (context && ca_context_play(context, 0, CA_PROP_EVENT_ID, "dialog-warning", CA_PROP_EVENT_DESCRIPTION,
                                   "Correction while typing", nullptr) != CA_SUCCESS)
        m_exclamationFailed = true;
}

void TSystemSounds::PlayWaveFile(const QString &path)
{
    ca_context *context = m_failedFiles.contains(path) ? nullptr : Context();
    if (context &&
        ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, QFile::encodeName(path).constData(), nullptr) != CA_SUCCESS)
        m_failedFiles.insert(path);
}
