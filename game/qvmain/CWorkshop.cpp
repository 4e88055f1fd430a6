/*
 * Keeps a fixed list of installed workshop folders and turns it into an ordered list of override
 * directories. LoadItems feeds LoadItem, which adds a folder only when it fits whole;
 * GetOverridePath then numbers the localised folder, the items and the mods folder as one
 * sequence.
 */
#include "CWorkshop.h"

#include <cstdio>

#include "CStore.h"
#include "OverrideDirectories.h"

CWorkshop g_cWorkshop;

CWorkshop::CWorkshop() : m_aFolders{}, m_nCount(0), m_szFirstPath{}, m_szLastPath{} {}

void CWorkshop::LoadItems(IStoreWorkshop* workshop) {
    if (!workshop)
        return;
    StoreItemId ids[kMaxItems];
    uint32_t count = workshop->GetSubscribedItems(ids, kMaxItems);
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kMaxItems); ++i)
        LoadItem(workshop, ids[i]);
}

bool CWorkshop::LoadItem(IStoreWorkshop* workshop, StoreItemId item) {
    if (!workshop || m_nCount >= kMaxItems)
        return false;
    char folder[kFolderSize] = {};
    uint64_t size = 0;
    uint32_t timestamp = 0;
    if (!workshop->GetItemInstallInfo(item, &size, folder, sizeof folder, &timestamp))
        return false;
    folder[kFolderSize - 1] = 0;
    // A cut folder would name some other place: such an item is left out.
    int n = std::snprintf(m_aFolders[m_nCount], kFolderSize, "FULLPATH:%s", folder);
    // The prefix takes 9 characters, so a folder of up to 1014 fits with its terminator. The count
    // has not risen yet, so clearing the slot leaves it free for the next item.
    if (n < 0 || n >= kFolderSize) {
        m_aFolders[m_nCount][0] = 0;
        return false;
    }
    ++m_nCount;
    return true;
}

const char* CWorkshop::GetFolder(int index) const {
    return index >= 0 && index < m_nCount ? m_aFolders[index] : nullptr;
}

const char* CWorkshop::GetOverridePath(int index, bool fromEnd, bool useModFolder, const char* language) {
    // The last valid index is count itself, because index 0 is the localised folder. With two
    // items and the mods folder, count is 3: indices 1 and 2 are the items, 3 is the mods folder,
    // and fromEnd turns 0 into 3.
    int count = m_nCount + (useModFolder ? 1 : 0);
    if (index < 0 || index > count)
        return nullptr;
    if (fromEnd)
        index = count - index;
    if (!language)
        language = "";
    if (index == 0) {
        std::snprintf(m_szFirstPath, sizeof m_szFirstPath, "HD0:localized\\%s", language);
        return m_szFirstPath;
    }
    if (index == count && useModFolder) {
        std::snprintf(m_szLastPath, sizeof m_szLastPath, "DOCMODS:%s", language);
        return m_szLastPath;
    }
    return m_aFolders[index - 1];
}

void LoadStoreMods() {
    g_cWorkshop.LoadItems(CStore::Workshop());
}

bool LoadWorkshopItem(unsigned long long item) {
    return g_cWorkshop.LoadItem(CStore::Workshop(), item);
}

bool IsGameModded() {
    return g_useModFolder != 0 || g_cWorkshop.GetCount() > 0;
}
