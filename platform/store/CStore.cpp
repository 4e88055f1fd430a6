/*
 * Holds one process-wide CStoreLocal in static state and hands it out under three interfaces. Init
 * reads the environment, picks a folder and loads the store; until it returns 1, and again after
 * Shutdown, the accessors give null and RunCallbacks does nothing. The item-installed handler is
 * kept outside the store object, so it can be set before Init and outlasts a restart.
 */
#include "CStore.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "CStoreLocal.h"

CStoreLocal* CStore::s_local = nullptr;
std::string CStore::s_appName;
StoreItemInstalledFn CStore::s_installedHandler = nullptr;
void* CStore::s_installedContext = nullptr;

bool CStore::IsSafeAppName(const char* name) {
    if (!name || !*name || std::strlen(name) > 255 || !std::strcmp(name, ".") || !std::strcmp(name, ".."))
        return false;
    return std::strchr(name, '/') == nullptr;
}

int CStore::GetDataHome(std::string& path) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        path = xdg;
        return 1;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return 0;
    path = std::string(home) + "/.local/share";
    return 1;
}

// Shutdown comes first, so a 0 from any later check leaves no earlier store running.
int CStore::Init(const char* appName) {
    Shutdown();
    const char* mode = std::getenv("PVX_STORE");
    if (!mode || std::strcmp(mode, "local") != 0 || !IsSafeAppName(appName))
        return 0;
    s_appName = appName;
    std::string dir;
    const char* over = std::getenv("PVX_STORE_DIR");
    if (over && *over) {
        dir = over;
    } else {
        std::string data;
        if (!GetDataHome(data))
            return 0;
        dir = data + "/" + s_appName + "/store";
    }
    s_local = new CStoreLocal(dir);
    s_local->Load();
    return 1;
}

void CStore::Shutdown() {
    delete s_local;
    s_local = nullptr;
}

// Converting to a base pointer keeps null as null, so callers can test the result even though the
// three bases sit at different addresses.
IStoreApps* CStore::Apps() {
    return s_local;
}
IStoreUserStats* CStore::UserStats() {
    return s_local;
}
IStoreWorkshop* CStore::Workshop() {
    return s_local;
}

void CStore::RunCallbacks() {
    if (s_local)
        s_local->RunCallbacks(s_installedHandler, s_installedContext);
}

void CStore::SetItemInstalledHandler(StoreItemInstalledFn handler, void* context) {
    s_installedHandler = handler;
    s_installedContext = context;
}

int CStore::GetCloudSaveFolder(std::string& path) {
    if (!s_local || !s_local->GetAccountId())
        return 0;
    std::string data;
    if (!GetDataHome(data))
        return 0;
    std::string dir = data + "/" + s_appName + "/cloudsaves/" + std::to_string(s_local->GetAccountId());
    std::error_code ec;
    // create_directories gives true only when it made a folder, so an existing one keeps its mode;
    // the is_directory test below decides success.
    if (std::filesystem::create_directories(dir, ec))
        ::chmod(dir.c_str(), 0700);
    if (!std::filesystem::is_directory(dir, ec))
        return 0;
    path = dir + "/";
    return 1;
}
