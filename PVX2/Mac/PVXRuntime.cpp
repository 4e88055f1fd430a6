/*
 * Holds the runtime's process-wide flags and answers name, language and system-version queries
 * straight from PreMain::Get(). The two name accessors return pointers into its strings, so a
 * pointer holds only while the string behind it is unchanged.
 */
#include "PVXRuntime.h"

#include "PreMain.h"

std::atomic<int> gResetController_Mac{0};
bool gDontMoveCursor_Mac = true;

namespace PVX {

namespace {
std::atomic<bool> sInitialized{false};
}

namespace Internal {

std::atomic<bool> mWinMainRunning{false};
bool (*mPreProcessEventHook)(SDL_Event& event) = nullptr;

void SetInitialized(bool initialized) {
    sInitialized.store(initialized);
}

}  // namespace Internal

bool Initialized() {
    return sInitialized.load();
}

const char* GetAppName() {
    return PreMain::Get().mAppName.c_str();
}

const char* GetAppNameForFiles() {
    return PreMain::Get().mAppNameForFiles.c_str();
}

int GetLanguage() {
    return PreMain::Get().mLanguage;
}

uint32_t GetOsVersion() {
    return PreMain::Get().mOsVersion;
}

}  // namespace PVX
