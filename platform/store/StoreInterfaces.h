#pragma once
#include <cstdint>

// The store services the game may use. Each accessor of CStore returns null
// when no store is running; callers then skip the operation.

typedef uint64_t StoreItemId;
typedef uint64_t StoreCallHandle;  // 0: no call

enum StoreResult {
    kStoreResultOK = 1,
    kStoreResultFileNotFound = 9,
};

struct StoreItemInstalled {
    StoreItemId item;
};

struct StoreItemDetails {
    StoreCallHandle call;
    StoreItemId item;
    int result;       // StoreResult
    char title[129];  // UTF-8, always terminated
};

// Handlers run on the thread that calls CStore::RunCallbacks.
typedef void (*StoreItemInstalledFn)(const StoreItemInstalled* notice, void* context);
typedef void (*StoreItemDetailsFn)(const StoreItemDetails* details, bool ioFailure, void* context);

class IStoreApps {
public:
    virtual ~IStoreApps() = default;
    // Lower-case language name made of letters, digits, '_' and '-' only.
    virtual const char* GetCurrentGameLanguage() = 0;
    // The signed-in account, 0 when unknown.
    virtual uint64_t GetAccountId() = 0;
};

class IStoreUserStats {
public:
    virtual ~IStoreUserStats() = default;
    // Marks an achievement unlocked in memory; 1, or 0 for a bad name.
    virtual int SetAchievement(const char* name) = 0;
    // 1 and *unlocked when the name is valid, else 0.
    virtual int GetAchievement(const char* name, bool* unlocked) = 0;
    // Writes the unlocked achievements out; 1 on success.
    virtual int StoreStats() = 0;
};

class IStoreWorkshop {
public:
    virtual ~IStoreWorkshop() = default;
    // Writes up to max subscribed item ids in subscription order; returns how many.
    virtual uint32_t GetSubscribedItems(StoreItemId* ids, uint32_t max) = 0;
    // 1 when the item is installed: its folder (terminated, no trailing '/'),
    // its size in bytes and its time stamp (seconds since 1970). 0 when not
    // installed or the folder does not fit folderSize.
    virtual int GetItemInstallInfo(StoreItemId item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                   uint32_t* timestamp) = 0;
    // Asks for an item's details; the answer goes to handler from a later
    // CStore::RunCallbacks. Returns the call handle, 0 when refused.
    virtual StoreCallHandle RequestItemDetails(StoreItemId item, uint32_t maxAgeSeconds,
                                               StoreItemDetailsFn handler, void* context) = 0;
    // Drops a pending answer so its handler never runs.
    virtual void CancelCall(StoreCallHandle call) = 0;
};
