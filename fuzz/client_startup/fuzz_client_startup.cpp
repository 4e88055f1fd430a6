// Feeds arbitrary bytes to the client's start-up settings: the settings file
// and the "texpacks" and "inventorysnds" tables, as three parts separated by
// "\n===\n". The sound start, the display-mode choice, the texture pack, the
// item drop sounds and the mouse and tool-tip settings read them; every
// result must stay within its bounds.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/FuzzClientSettings.h"
#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQelAliasList.h"
#include "COzmInternal.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelIniInternal.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CResRef.h"
#include "../common/FuzzInput.h"
#include "PVXPaths.h"

namespace {

// The override tables an input writes.
const std::initializer_list<const char*> kTables = {"texpacks", "inventorysnds"};

std::string g_settings;
std::filesystem::path g_override;

BOOL FakeEnum(LPCSTR, DWORD index, DEVMODEA* mode) {
    static const unsigned kModes[][4] = {{1024, 768, 32, 60}, {1920, 1080, 32, 50}, {2560, 1440, 16, 1}};
    const unsigned* found = nullptr;
    if (index == ENUM_CURRENT_SETTINGS)
        found = kModes[1];
    else if (index < 3)
        found = kModes[index];
    if (found == nullptr)
        return 0;
    mode->dmPelsWidth = found[0];
    mode->dmPelsHeight = found[1];
    mode->dmBitsPerPel = found[2];
    mode->dmDisplayFrequency = found[3];
    return 1;
}

LONG FakeChange(DEVMODEA*, DWORD) {
    return 0;
}

const OzmDisplayModeSource kModes = {FakeEnum, FakeChange};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    g_bDisableSound = 1;
    g_settings = qelfuzz::StartClientSettings("fuzz_client_startup");
    qelfuzz::KeepSettingsWritesInMemory();
    g_override = qelfuzz::AddScratchOverride("fuzz_client_startup");
    qelfuzz::MountScratchOverride(g_override, kTables);
    COzmInternal::SetDisplayModeSource(&kModes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t row = data[0];
    const uint8_t category = data[1];
    const char* cursor = reinterpret_cast<const char*>(data) + 2;
    const char* end = reinterpret_cast<const char*>(data) + size;
    const std::string settings = qelfuzz::NextPart(cursor, end);
    const std::string texpacks = qelfuzz::NextPart(cursor, end);
    const std::string sounds = qelfuzz::NextPart(cursor, end);
    if (!qelfuzz::WriteBytes(g_settings, settings.data(), settings.size()) ||
        !qelfuzz::WriteBytes(g_override / "texpacks.2da", texpacks.data(), texpacks.size()) ||
        !qelfuzz::WriteBytes(g_override / "inventorysnds.2da", sounds.data(), sounds.size())) {
        return 0;
    }
    qelfuzz::ForgetSettings();
    {
        CClientQelAppInternal client;
        client.InitializeSoundOptions();
        unsigned width = 0, height = 0, refresh = 0;
        uint8_t depth = 0;
        client.ReadVideoModeSettings(&width, &height, &depth, &refresh);
        if (depth != 32 || (refresh < 60 && width < 2000)) {
            std::abort();
        }
        client.ReadAndSetVideoMode(0, data[0] & 1);
        client.SetTexturePack(row, 0);
        client.LoadItemDropSoundList();
        if (client.m_nNumItemDropSounds > 256) {
            std::abort();
        }
        (void)client.GetItemDropSound(category);
        client.InitializeClientOptions();
        delete g_pQelSound;
        g_pQelSound = nullptr;
    }
    qelfuzz::CheckOverrideTablesLetGo(kTables);
    // The settings read stay cached until dropped: nothing an input made
    // outlives it, so libFuzzer's leak check has nothing to look into.
    qelfuzz::ForgetSettings();
    return 0;
}
