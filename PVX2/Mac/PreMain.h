#pragma once
// The runtime information record: application names, game language,
// install ("bundle") folder and game-data folder. Built once, on first use
// from any thread.
#include <cstdint>
#include <string>

class PreMain {
public:
    std::string mAppName;
    std::string mAppNameForFiles;
    uint32_t mOsVersion = 0;
    int mLanguage = 0;
    std::string mBundlePath;
    std::string mGameDataPath;

    static const PreMain& Get();

    // Maps a "LANGUAGE" string to its id, ignoring case; unknown or null: 0.
    static int LanguageFromText(const char* text);

    // The record for the given identity (split out for tests).
    static PreMain Build(const std::string& displayName, const std::string& name,
                         const std::string& nameForFiles, const std::string& bundlePath,
                         const std::string& gameDataPath);
};
