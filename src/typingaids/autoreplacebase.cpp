/*
 * This is a base for a store of auto-replace entries; its lookups answer nothing and its entry
 * count is zero. Init names the file and deactivates the store. SetFileName creates a file that
 * does not exist, then reopens the store when it is active or resets the cache when it is not.
 * SetActive opens the store, or closes the editor and resets the cache.
 */
#include "typingaids/autoreplacebase.h"

#include <QFileInfo>

TVylAutoReplaceBase::TVylAutoReplaceBase(const QString &fileName)
{
    // A derived store names its file in its own constructor (Init), when its slots exist.
    Q_UNUSED(fileName);
}

void TVylAutoReplaceBase::Init(const QString &fileName)
{
    SetFileName(fileName);
    SetActive(false);
}

int TVylAutoReplaceBase::EntryCount()
{
    return 0;
}

void TVylAutoReplaceBase::SetFileName(const QString &fileName)
{
    // The same name returns early, so the store is not reopened and the editor stays open.
    if (fileName == m_fileName)
        return;
    m_editorOpen = false;
    m_fileName = fileName;
    // An empty name leaves the store without a file and does not create one.
    if (!fileName.isEmpty() && !QFileInfo::exists(fileName))
        CreateNewFile();
    if (m_active)
        Open();
    else
        ResetCache();
}

QString TVylAutoReplaceBase::Lookup(const QString &, bool)
{
    return QString();
}

bool TVylAutoReplaceBase::Exists(const QString &)
{
    return false;
}

bool TVylAutoReplaceBase::First(TAutoReplaceInfo &)
{
    return false;
}

bool TVylAutoReplaceBase::Next(TAutoReplaceInfo &)
{
    return false;
}

bool TVylAutoReplaceBase::Get(const QString &, TAutoReplaceInfo &)
{
    return false;
}

void TVylAutoReplaceBase::SetActive(bool active)
{
    m_active = active;
    if (active) {
        Open();
    } else {
        // Deactivating closes the editor as well as clearing the cache.
        m_editorOpen = false;
        ResetCache();
    }
}
