#include "PVXStrings.h"

#include "AppStrings.h"
#include "PVXPaths.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// A table value equal to this is treated as missing, as the system's own
// lookup with this placeholder did; so it can never reach a caller.
const char kMissingMarker[] = "@@%%**%%@@";
constexpr size_t kMaxChain = 64;

std::mutex g_chainMutex;
std::vector<std::string> g_chain;  // front is searched first

}  // namespace

namespace PVX {

void RegisterStringFile(const std::string& table) {
    std::lock_guard<std::mutex> lock(g_chainMutex);
    // A table registered again moves to the front; the chain holds each
    // name once.
    const auto known = std::find(g_chain.begin(), g_chain.end(), table);
    if (known != g_chain.end())
        g_chain.erase(known);
    else if (g_chain.size() >= kMaxChain)
        return;
    g_chain.insert(g_chain.begin(), table);
}

std::string GetResString(const std::string& key, const std::string& def) {
    std::vector<std::string> chain;
    {
        std::lock_guard<std::mutex> lock(g_chainMutex);
        chain = g_chain;
    }
    const std::string resources = GetResourcesFolder();
    for (const std::string& table : chain) {
        std::string value;
        if (appservices::AppStrings::Lookup(resources, table, key, value) && value != kMissingMarker)
            return value;
    }
    return def;
}

}  // namespace PVX
