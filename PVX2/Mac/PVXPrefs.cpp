/*
 * Reads preferences by looking a key up as text in the current domain and parsing it, with the
 * caller's default covering a missing or unparsable value. The domain is process-wide, guarded by
 * a mutex and fixed by the first SetPrefsAppId call.
 */
#include "PVXPrefs.h"

#include "AppDefaults.h"
#include "PVXRuntime.h"

#include <mutex>

namespace {

std::mutex g_domainMutex;
std::string g_domain;
bool g_domainSet = false;

std::string OwnAppId() {
    const char* name = PVX::GetAppNameForFiles();
    return name ? name : "";
}

bool Lookup(const char* key, std::string& value) {
    return key && appservices::AppDefaults::Lookup(PVX::GetPrefsAppId(), key, value);
}

}  // namespace

namespace PVX {

void SetPrefsAppId(const std::string& appId) {
    std::lock_guard<std::mutex> lock(g_domainMutex);
    if (g_domainSet)
        return;
    g_domainSet = true;
    g_domain = appId;
}

std::string GetPrefsAppId() {
    {
        std::lock_guard<std::mutex> lock(g_domainMutex);
        // An empty id still uses up the one allowed set, but reads then fall back to the
        // application's own id.
        if (g_domainSet && !g_domain.empty())
            return g_domain;
    }
    return OwnAppId();
}

bool GetPrefAsBool(const char* key, bool def) {
    std::string text;
    bool value = def;
    if (Lookup(key, text) && appservices::AppDefaults::ParseBool(text, value))
        return value;
    // Returns def and not value, so the result does not depend on what a failed parse left there.
    return def;
}

unsigned GetPrefAsUInt32(const char* key, unsigned def) {
    std::string text;
    uint32_t value = def;
    if (Lookup(key, text) && appservices::AppDefaults::ParseUInt32(text, value))
        return value;
    return def;
}

int ComputeLauncherStatus(const std::string& ownChildApp, bool hasParentBundle,
                          const std::string& parentChildApp) {
    // Under a parent, only an unnamed own child with a named parent child gives kLauncherChild; if
    // both are named the answer is standalone.
    if (hasParentBundle) {
        if (ownChildApp.empty() && !parentChildApp.empty())
            return kLauncherChild;
    } else if (!ownChildApp.empty()) {
        return kLauncherParent;
    }
    return kLauncherStandalone;
}

int GetLauncherStatus() {
    static const int status = ComputeLauncherStatus("", false, "");
    return status;
}

std::string GetParentAppBundleId() {
    return OwnAppId();
}

}  // namespace PVX
