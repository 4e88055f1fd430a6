#pragma once
#include "StoreInterfaces.h"

class CQVGuiControl;
class CQVGuiManager;
class CQVGuiMessageBox;

// The store notices the game answers: a workshop item installed while the
// game runs asks for the item's details, and its title is shown in a box
// that offers to quit (the workshop list is only read at start-up). One
// global instance; constructing it registers the item-installed handler and
// hands the override list to the resource manager and the achievements to
// the talk table. Handlers run on the game thread inside CStore::RunCallbacks.
class StoreCallbacks {
public:
    StoreCallbacks();
    ~StoreCallbacks();
    StoreCallbacks(const StoreCallbacks&) = delete;
    StoreCallbacks& operator=(const StoreCallbacks&) = delete;

    void OnWorkshopItemInstalled(const StoreItemInstalled* notice);
    void OnItemDetailsResult(const StoreItemDetails* details, bool ioFailure);
    void OnModsDialogPressed(CQVGuiControl* control);

    // The manager notices are shown in; null shows none.
    static CQVGuiManager* GetNoticeManager();

    // The box last shown (the manager owns it).
    CQVGuiMessageBox* m_pMessageBox;

private:
    StoreCallHandle m_hDetailsCall;
};

extern StoreCallbacks g_cStoreCallbacks;
