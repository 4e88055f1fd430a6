#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "StoreInterfaces.h"

// The file-backed store. In its folder: "store.ini" ([Store] AccountId,
// Language), "achievements.ini" ([Achievements] <name>=1), "workshop.ini"
// (one [<item id>] section per subscribed item, in subscription order, with
// an optional Title) and the item folders "workshop/<item id>/". A change to
// workshop.ini or to the workshop folder is noticed by the pump and each item
// that became installed is announced. Game thread only.
class CStoreLocal : public IStoreApps, public IStoreUserStats, public IStoreWorkshop {
public:
    static const uint32_t kMaxItems = 256;

    explicit CStoreLocal(const std::string& folder);

    void Load();
    void RunCallbacks(StoreItemInstalledFn installed, void* context);

    const char* GetCurrentGameLanguage() override { return m_language.c_str(); }
    uint64_t GetAccountId() override { return m_account; }

    int SetAchievement(const char* name) override;
    int GetAchievement(const char* name, bool* unlocked) override;
    int StoreStats() override;

    uint32_t GetSubscribedItems(StoreItemId* ids, uint32_t max) override;
    int GetItemInstallInfo(StoreItemId item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                           uint32_t* timestamp) override;
    StoreCallHandle RequestItemDetails(StoreItemId item, uint32_t maxAgeSeconds, StoreItemDetailsFn handler,
                                       void* context) override;
    void CancelCall(StoreCallHandle call) override;

    static bool ParseId(const std::string& text, uint64_t* id);

private:
    struct Item {
        StoreItemId id;
        std::string title;
    };
    struct Pending {
        bool details;  // else an installed notice
        StoreItemDetails record;
        StoreItemDetailsFn handler;
        void* context;
    };

    void LoadWorkshop();
    std::string ItemFolder(StoreItemId item) const;
    bool IsInstalled(StoreItemId item) const;
    std::string WorkshopStamp() const;
    // Refreshes the installed set; with announce, queues a notice for each newcomer.
    void NoteInstalled(bool announce);

    std::string m_folder;
    std::string m_language = "english";
    uint64_t m_account = 0;
    std::vector<std::pair<std::string, bool>> m_achievements;
    std::vector<Item> m_items;
    std::vector<StoreItemId> m_installed;
    std::string m_workshopStamp;
    std::deque<Pending> m_pending;
    StoreCallHandle m_nextCall = 1;
};
