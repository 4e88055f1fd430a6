// Feeds arbitrary bytes to the input layer's event descriptions: the
// settings file (its "Keymapping" bindings) and the "keymap" table, as two
// parts separated by "\n===\n", with the client language in the first
// byte. Every event made from them must be a game action or axis bound to a
// key code of the keyboard.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/FuzzClientSettings.h"
#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelIniInternal.h"
#include "CQelInput.h"
#include "CQelResMan.h"
#include "CTwoDimArrays.h"
#include "../common/FuzzInput.h"
#include "PVXPaths.h"

namespace {

std::string g_settings;
// The client of the run: making the descriptions reads nothing of it but
// the language, which every input sets.
CClientQelAppInternal* g_pClient = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        std::abort();
    g_settings = qelfuzz::StartClientSettings("fuzz_keymap");
    qelfuzz::KeepSettingsWritesInMemory();
    g_pQelResMan = new CQelResMan();
    g_pRules = new CQVRules();
    g_pQelInput = new CQelInput();
    g_pClient = new CClientQelAppInternal();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const char* cursor = reinterpret_cast<const char*>(data) + 1;
    const char* end = reinterpret_cast<const char*>(data) + size;
    const std::string settings = qelfuzz::NextPart(cursor, end);
    const std::string table = qelfuzz::NextPart(cursor, end);
    if (!qelfuzz::WriteBytes(g_settings, settings.data(), settings.size()))
        return 0;
    qelfuzz::ForgetSettings();
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    delete arrays->m_pKeymapTable;
    arrays->m_pKeymapTable = new C2DA();
    arrays->m_pKeymapTable->Load2DArrayFromMemory(table.data(), static_cast<uint32_t>(table.size()));
    g_pClient->m_nClientLanguage = data[0];
    g_pClient->SetEventDescriptions();
    for (int id = 200; id <= 286; ++id) {
        CQelInputEventDesc* desc = g_pQelInput->GetEvent(id, -1);
        if (desc == nullptr)
            continue;
        if (id > 269 && id < 280)
            std::abort();
        if (desc->m_nDevice != CQelInput::INPUTDEVICE_KEYBOARD || desc->m_nControl < 0 ||
            desc->m_nControl > 255)
            std::abort();
    }
    // Nothing an input made outlives it, so that the next input starts from
    // the same state and libFuzzer's leak check has nothing to look into.
    g_pQelInput->ClearAllInputEventDescriptions();
    // Forgotten descriptions are freed at the next frame's event read.
    int count = 0;
    (void)g_pQelInput->GetEvents(count, 0);
    delete arrays->m_pKeymapTable;
    arrays->m_pKeymapTable = nullptr;
    qelfuzz::ForgetSettings();
    return 0;
}
