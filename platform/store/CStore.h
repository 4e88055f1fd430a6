#pragma once
#include <string>

#include "StoreInterfaces.h"

class CStoreLocal;

// The process's store connection. PVX_STORE picks the back end: "none" (the
// default) runs no store, "local" keeps everything in files under
// PVX_STORE_DIR, else under $XDG_DATA_HOME/<app>/store. Game thread only.
class CStore {
public:
    // Starts the store for the application's file name (used in folder
    // names). Returns 1 when a store runs, 0 when none does.
    static int Init(const char* appName);
    static void Shutdown();

    static IStoreApps* Apps();
    static IStoreUserStats* UserStats();
    static IStoreWorkshop* Workshop();

    // Runs the pending notices and answers on the calling thread. Handlers
    // may queue further calls; those run on the next pump.
    static void RunCallbacks();
    // One handler for item-installed notices (null clears it); kept across Init.
    static void SetItemInstalledHandler(StoreItemInstalledFn handler, void* context);

    // "$XDG_DATA_HOME/<app>/cloudsaves/<account>/", created (mode 0700) when
    // missing. 1 with the path, 0 when no store runs or no account is known.
    static int GetCloudSaveFolder(std::string& path);

    // The user data folder: $XDG_DATA_HOME when absolute, else $HOME/.local/share.
    static int GetDataHome(std::string& path);
    // An application name usable as one folder name.
    static bool IsSafeAppName(const char* name);

private:
    static CStoreLocal* s_local;
    static std::string s_appName;
    static StoreItemInstalledFn s_installedHandler;
    static void* s_installedContext;
};
