#pragma once
// Typed access to the user defaults of the preference domain (see
// appservices::AppDefaults), and the launcher status that decides whose
// defaults are read. Any thread may read.
#include <string>

namespace PVX {

// Sets the preference domain once; later calls change nothing. The domain
// starts as the application's own (its name for files).
void SetPrefsAppId(const std::string& appId);
std::string GetPrefsAppId();

// The boolean default of key ("1"/"true"/"yes", "0"/"false"/"no"), else def.
bool GetPrefAsBool(const char* key, bool def);
// The unsigned default of key (decimal or 0x hex, 32 bits), else def.
unsigned GetPrefAsUInt32(const char* key, unsigned def);

enum LauncherStatus { kLauncherStandalone = 1, kLauncherParent = 2, kLauncherChild = 3 };

// Computed once. This platform installs no parent bundle around the game and
// its bundle information names no child application, so the answer is
// standalone; the rule itself is ComputeLauncherStatus.
int GetLauncherStatus();
int ComputeLauncherStatus(const std::string& ownChildApp, bool hasParentBundle,
                          const std::string& parentChildApp);

// The domain of the application whose defaults are read: the parent's when
// this one is a launched child, else this application's own.
std::string GetParentAppBundleId();

}  // namespace PVX
