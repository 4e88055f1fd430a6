#pragma once
#include "StoreInterfaces.h"

// The installed workshop items, in subscription order, as "FULLPATH:"
// folders, and the override directory list built from them. Filled once at
// start-up; an item installed later is only announced. Game thread only.
class CWorkshop {
public:
    static const int kMaxItems = 30;
    static const int kFolderSize = 1024;
    static const int kPathSize = 256;

    CWorkshop();

    // Asks for at most kMaxItems subscribed items and records each installed
    // one. Does nothing without a workshop.
    void LoadItems(IStoreWorkshop* workshop);
    // Records the item when the store reports it installed and its folder
    // fits; false otherwise, and when the list is full.
    bool LoadItem(IStoreWorkshop* workshop, StoreItemId item);

    int GetCount() const { return m_nCount; }
    // The index-th recorded folder ("FULLPATH:..."), null past the end.
    const char* GetFolder(int index) const;

    // The override directories from the front: the localised folder, the
    // items, then the user mods folder when in use; fromEnd walks them
    // backwards. Null past the end. The localised and mods paths live in
    // buffers that the next call rewrites.
    const char* GetOverridePath(int index, bool fromEnd, bool useModFolder, const char* language);

private:
    char m_aFolders[kMaxItems][kFolderSize];
    int m_nCount;
    char m_szFirstPath[kPathSize];
    char m_szLastPath[kPathSize];
};

// The workshop list of the process.
extern CWorkshop g_cWorkshop;

// Records the installed workshop items of the running store (start-up).
void LoadStoreMods();
bool LoadWorkshopItem(unsigned long long item);
// The game uses the user mods folder or at least one workshop item.
bool IsGameModded();
