/*
 * Works out the application's names, folders and language id once per process and hands every
 * caller the same record. Get gathers the values, Build applies the name fallbacks, and
 * LanguageFromText turns the language string into an id.
 */
#include "PreMain.h"

#include <mutex>
#include <strings.h>

#include "AppInfo.h"
#include "PVXStrings.h"

namespace {

// The index is the language id, so the order must stay; entry 0 is null and must be skipped when
// comparing.
const char* const kLanguageNames[] = {
    nullptr,  // 0: English, the default
    "Traditional Chinese",
    "Simplified Chinese",
    "French",
    "German",
    "Italian",
    "Japanese",
    "Korean",
    "Russian",
    "Spanish",
    "Polish",
};

}  // namespace

int PreMain::LanguageFromText(const char* text) {
    if (text == nullptr)
        return 0;
    for (int id = 1; id < static_cast<int>(sizeof(kLanguageNames) / sizeof(kLanguageNames[0])); ++id) {
        if (strcasecmp(text, kLanguageNames[id]) == 0)
            return id;
    }
    return 0;
}

PreMain PreMain::Build(const std::string& displayName, const std::string& name,
                       const std::string& nameForFiles, const std::string& bundlePath,
                       const std::string& gameDataPath) {
    PreMain record;
    record.mAppName = !displayName.empty() ? displayName : name;
    std::string forFiles = !nameForFiles.empty() ? nameForFiles : record.mAppName;
    // Colons are dropped, so "Game: Two" becomes "Game Two".
    for (char c : forFiles) {
        if (c != ':')
            record.mAppNameForFiles += c;
    }
    record.mBundlePath = bundlePath;
    record.mGameDataPath = gameDataPath;
    return record;
}

const PreMain& PreMain::Get() {
    static std::once_flag once;
    static PreMain record;
    std::call_once(once, [] {
        // Comes before the GetResString call below, so the file is registered by the time LANGUAGE
        // is looked up.
        PVX::RegisterStringFile("PVXCore");
        const appservices::AppInfo& info = appservices::AppInfo::Get();
        record = Build(info.displayName, info.name, info.nameForFiles, info.installPath, info.gameDataPath);
        std::string language = PVX::GetResString("LANGUAGE", "");
        record.mLanguage = LanguageFromText(language.c_str());
    });
    return record;
}
