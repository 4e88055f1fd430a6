// Feeds arbitrary bytes to the load screens' readers and the movie-name
// check: a module name, the settings file, the "loadstoryhints" and
// "loadscreenhints" tables and a movie name, as five parts separated by
// "\n===\n". Every hint request must keep the planets' counters in their
// array; the planet-song mask must only gain the module's planet bit; a
// movie name let through must stay inside the movie folders.
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/FuzzInput.h"
#include "../common/FuzzClientSettings.h"
#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelIniInternal.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "PVXPaths.h"
#include "QelNumbers.h"

namespace {

// The override tables an input writes.
const std::initializer_list<const char*> kTables = {"loadstoryhints", "loadscreenhints"};

std::string g_settings;
std::filesystem::path g_override;

int SongMask() {
    CQelString text;
    if (!g_pQelBase->m_pcIni->ReadIniEntry(text, CQelString(CClientOptions::kSettingsFile),
                                           CQelString("Game Options"), CQelString("UnlockedPlanetSongs")))
        return 0;
    return QelParseInt(text.CStr());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    g_bDisableSound = 1;
    g_settings = qelfuzz::StartClientSettings("fuzz_load_hints");
    qelfuzz::KeepSettingsWritesInMemory();
    g_override = qelfuzz::AddScratchOverride("fuzz_load_hints");
    qelfuzz::MountScratchOverride(g_override, kTables);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* cursor = reinterpret_cast<const char*>(data);
    const char* end = cursor + size;
    const std::string module = qelfuzz::NextPart(cursor, end);
    const std::string settings = qelfuzz::NextPart(cursor, end);
    const std::string story = qelfuzz::NextPart(cursor, end);
    const std::string gameplay = qelfuzz::NextPart(cursor, end);
    const std::string movie = qelfuzz::NextPart(cursor, end);
    if (!qelfuzz::WriteBytes(g_settings, settings.data(), settings.size()) ||
        !qelfuzz::WriteBytes(g_override / "loadstoryhints.2da", story.data(), story.size()) ||
        !qelfuzz::WriteBytes(g_override / "loadscreenhints.2da", gameplay.data(), gameplay.size())) {
        return 0;
    }
    qelfuzz::ForgetSettings();
    {
        CClientQelAppInternal client;
        const CQelString name(module.c_str());
        const int planet = CClientQelAppInternal::PlanetNumber(name);
        if (planet < -1 || planet >= CClientQelAppInternal::kPlanetCount) {
            std::abort();
        }
        const int before = SongMask();
        for (uint8_t kind = 0; kind < 4; ++kind) {
            (void)client.GetNextLoadScreenHintSTRREF(name, kind);
        }
        const int after = SongMask();
        const int allowed = planet >= 0 && planet <= 9 && !CClientQelAppInternal::SameNoCase(name, CQelString("950QYN")) ? 1 << planet : 0;
        if (after != before && after != (before | allowed)) {
            std::abort();
        }
        const CQelString path(movie.c_str());
        if (CClientQelAppInternal::IsAllowedMoviePath(path)) {
            const char* rest = std::strchr(path.CStr(), ':');
            if (rest == nullptr || std::strstr(rest, "..") != nullptr || std::strchr(rest, '/') != nullptr ||
                std::strchr(rest + 1, ':') != nullptr) {
                std::abort();
            }
        }
    }
    qelfuzz::CheckOverrideTablesLetGo(kTables);
    // The settings read and written stay cached until dropped: nothing an
    // input made outlives it, so libFuzzer's leak check has nothing to look
    // into.
    qelfuzz::ForgetSettings();
    return 0;
}
