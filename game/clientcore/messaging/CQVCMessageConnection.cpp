// The handlers of the connection and world-entry majors: server status,
// login, module, area, player list, party, camera, load bar and custom
// tokens.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "COzmCamera.h"
#include "CQVCArea.h"
#include "CQVCAreaServices.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCPlayer.h"
#include "CQVReentrantServerStats.h"
#include "CQVRules.h"
#include "CQelLinkedList.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "WinRuntimeExtras.h"

// Set to 1 by login minor 5 and tested by module minor 1, which loads nothing until then.
int32_t g_bLoggedIn = 0;

namespace {

// Used with kHalfPi to turn the yaw of a camera message from radians into the degrees the camera
// command takes.
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kHalfPi = 1.5707964f;
// Custom portrait ids travel with the portrait's name; 0xFFFE is female.
constexpr uint16_t kCustomPortraitFemale = 0xFFFE;
// Either of the two values means that a resource name follows the id in the body; any other id
// stands alone.
constexpr uint16_t kCustomPortraitMale = 0xFFFF;
// A total with this value means no change, so the total from an earlier message stays in force.
constexpr uint32_t kNoTotal = 0xFFFFFFFFu;

// The "BMPResRef" cell of a "Loadscreens" row: selector 0 picks a random
// row from 2 on (row 0 when the table is that short), any other the row it
// names.
CQelString LoadScreenImage(uint8_t selector) {
    // The result is empty when the rules or the table are missing, and the load bar is then
    // started with an empty image name.
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pAreaTransitionTable
                      : nullptr;
    CQelString image;
    if (table == nullptr) {
        return image;
    }
    int row = selector;
    if (selector == 0) {
        const int rows = table->GetNumRows();
        // With 10 rows the remainder runs from 0 to 7 and the row from 2 to 9; with 3 rows it is
        // always 2. The test for at least 3 rows also keeps the divisor from being zero.
        row = rows >= 3 ? 2 + rand_wincompatible() % (rows - 2) : 0;
    }
    table->GetCQelStringEntry(row, CQelString("BMPResRef"), &image);
    return image;
}

}  // namespace

// The body must be empty for each of these minors, so the length check stands before the switch.
// Minors 1, 2 and 3 set the server modes 1, 0 and 2.
int CQVCMessage::HandleServerToPlayerServerStatus(uint8_t minor) {
    if (!ReadExactly() || App() == nullptr) {
        return 0;
    }
    switch (minor) {
        case 1: {
            App()->ServerModeChange(1);
            // The run request: 's' and the text, no terminator.
            char text[32];
            // Yields "sModule.Run", 1 + 6 + 1 + 3 = 11 characters. The return value of snprintf
            // leaves out the terminator, so exactly these 11 bytes are sent.
            const int length = std::snprintf(text, sizeof(text), "%c%s.%s", 's', "Module", "Run");
            if (m_pNetLayer != nullptr) {
                m_pNetLayer->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER, reinterpret_cast<uint8_t*>(text),
                                                 static_cast<uint32_t>(length), 0);
            }
            return 1;
        }
        case 2:
            App()->ServerModeChange(0);
            return 1;
        case 3:
            App()->ServerModeChange(2);
            // The flag works once: it is cleared here and suppresses the character login for this
            // message only. The next minor 3 logs the chosen character in, provided one is set.
            if (App()->GetLoadFromIFO()) {
                App()->SetLoadFromIFO(0);
            } else if (App()->GetPlayerCharacterSet()) {
                SendPlayerToServerLogin_LoginLocalCharacter(CResRef(App()->GetPlayerCharacterName()), 0);
            }
            return 1;
        default:
            return 0;
    }
}

int CQVCMessage::HandleServerToPlayerLogin(uint8_t minor) {
    switch (minor) {
        case 5:
            if (!ReadExactly()) {
                return 0;
            }
            g_bLoggedIn = 1;
            return 1;
        case 6:
            return ReadExactly();
        case 10: {
            // A class count and (class, level) pairs, then the experience;
            // all dropped.
            const uint8_t count = ReadBYTE();
            // Stops at the end of the body even when the count promises more pairs. The result
            // stays 1 in that case, since none of the values is used.
            for (int i = 0; i < count && !MessageReadOverflow(); ++i) {
                ReadINT();
                ReadBYTE();
            }
            ReadDWORD();
            return 1;
        }
        case 16:
            if (App() != nullptr) {
                App()->EndLoadBar();
            }
            return 1;
        case 18:
            ReadDWORD();
            return ReadExactly();
        default:
            return 0;
    }
}

// Minor 1 does the real work of loading; most of the others only forward to the app or to a
// handler of their own.
int CQVCMessage::HandleServerToPlayerModule(uint8_t minor) {
    switch (minor) {
        case 1: {
            // Module data that arrives before the login, or without an app, is dropped unread
            // instead of being loaded.
            if (!g_bLoggedIn || App() == nullptr) {
                return SkipBody(1);
            }
            CQVCModule* module = App()->GetModule();
            if (module == nullptr) {
                module = App()->CreateModule();
            }
            // An existing module object is reused, so its old content has to go before LoadModule
            // reads the new one from this message.
            module->UnloadModule();
            if (!module->LoadModule(this)) {
                return 0;
            }
            // The GUI is set up only after the module has loaded, and the server is told last,
            // when module and GUI are both in place.
            App()->InitializeInGameGUI();
            if (CGuiInGame* gui = App()->GetInGameGui()) {
                gui->ClearMapDisplays();
            }
            return SendPlayerToServerModule_ModuleLoaded();
        }
        case 3:
            return HandleServerToPlayerModuleUpdate_Time();
        case 6:
            return 1;
        case 8:
            if (App() != nullptr) {
                App()->UnloadModule();
            }
            return 1;
        case 10:
            // The handler's own result is not passed on; the message counts as handled either way.
            HandleServerToPlayerExportReply();
            return 1;
        case 11:
            if (App() != nullptr) {
                App()->SetInStartNewModule(1);
            }
            return 1;
        case 12:
            return HandleServerToPlayerModule_EndStartNewModule();
        case 13:
            return HandleServerToPlayerSaveGameStatus();
        case 14:
            ReadCQelString();
            return 1;
        default:
            return 0;
    }
}

// Replaces the current area in place: the same CQVCArea object is unloaded and filled again from
// this message. The steps share one read position, so the reads must keep their order: selector,
// image name if any, position, facing, a flag, then the area data that LoadArea takes.
int CQVCMessage::HandleAreaEnter() {
    CQVCModule* module = App() != nullptr ? App()->GetModule() : nullptr;
    if (module == nullptr || module->m_pArea == nullptr || module->m_pCamera == nullptr) {
        return SkipBody(0);
    }
    CQVCArea* area = module->m_pArea;
    if (CGameObjectArray* table = App()->GetGameObjectArray()) {
        // Takes the area out of the object table under the id it has now, before the unload and
        // load below work on the same object.
        table->DeleteObject(area->m_idSelf, area);
    }
    const uint8_t selector = ReadBYTE();
    // Selector 1 means that the image name itself follows in the body. Selector 0 draws a random
    // row, and from 2 up the selector is the row number.
    const CQelString image = selector == 1 ? ReadCQelString() : LoadScreenImage(selector);
    // The returned handle is passed on to LoadArea further down, so the load bar has to be started
    // first.
    void* loadScreen = App()->m_pcInternal->StartLoadBar(2, image, 1);
    // Runs one module update with practically no time passing.
    module->Update(1e-8f);
    const CQVCAreaServices& services = g_cQVCAreaServices;
    // The services are optional function pointers, so each is tested before its call and left out
    // when not set.
    if (services.SetClearColor != nullptr) {
        services.SetClearColor("0 0 0");
    }
    App()->EmptyHitcheckIgnoreList();
    if (services.UpdateScreen != nullptr) {
        services.UpdateScreen(0.05f);
    }
    area->UnloadArea();
    // Position and facing precede the area data in the body. They are read now but applied only
    // after the load, when the new area exists.
    Vector position;
    position.x = ReadFLOAT();
    position.y = ReadFLOAT();
    position.z = ReadFLOAT();
    const float facing = ReadFLOAT();
    ReadBOOL();
    // The overflow test comes first, so LoadArea is not started on a short header. The old area
    // has already been unloaded at this point, and a failure does not bring it back.
    if (MessageReadOverflow() || !area->LoadArea(this, module->m_pCamera, loadScreen, 1)) {
        return SkipBody(0);
    }
    if (CQVCCreature* player = App()->GetPlayerCreature()) {
        player->SetPosition(position);
        // The desired position is moved along with the actual one, so it does not keep a target
        // from the former area.
        player->m_vDesiredPosition = position;
        Vector direction;
        // Converts the angle into a flat unit vector: facing 0 gives (1, 0, 0) and a quarter turn,
        // about 1.5708, gives (0, 1, 0).
        direction.x = std::cos(facing);
        direction.y = std::sin(facing);
        direction.z = 0.0f;
        player->SetOrientation(direction);
        // Way points of the area left behind lead nowhere here.
        player->SetWayPoints(0, nullptr);
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerArea(uint8_t minor) {
    if (minor == 1) {
        return HandleAreaEnter();
    }
    CQVCModule* module = App() != nullptr ? App()->GetModule() : nullptr;
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    if (minor == 2) {
        const uint16_t effect = ReadWORD();
        Vector position;
        position.x = ReadFLOAT();
        position.y = ReadFLOAT();
        position.z = ReadFLOAT();
        // Checked after all reads, so a missing area and a short body are refused at the same
        // place, before the effect is applied.
        if (MessageReadOverflow() || area == nullptr) {
            return 0;
        }
        area->ApplyFireAndForgetVisualEffect(effect, position);
        return 1;
    }
    if (minor == 4) {
        const uint8_t kind = ReadBYTE();
        const int on = ReadBOOL();
        // Present in the body even when the weather is switched off, and so read in both cases;
        // only the start uses it.
        const uint8_t value = ReadBYTE();
        if (MessageReadOverflow() || area == nullptr) {
            return 0;
        }
        if (on) {
            area->StartWeather(kind);
            // Zero means that no new value is given, and the one already stored in the area is
            // kept.
            if (value != 0) {
                area->m_nWeatherValue = value;
            }
        } else {
            area->StopWeather(kind);
        }
        return 1;
    }
    return 0;
}

// One entry of the player list; 0 when the body ran short (nothing of the
// entry applied).
int CQVCMessage::ReadPlayerListEntry() {
    // Everything is read into locals first, and no player is created or changed until the overflow
    // test has passed. The app is used without a test, because the caller has checked it.
    const uint32_t playerId = ReadDWORD();
    const uint64_t object = ReadOBJECTIDClient();
    const CQelString playerName = ReadCQelString();
    const int hasCharacter = ReadBOOL();
    uint64_t character = kNoObject;
    CQelString characterName;
    uint16_t portrait = CQVPortrait::kNone;
    CResRef portraitName;
    if (hasCharacter == 1) {
        character = ReadOBJECTIDClient();
        const CQelString first = ReadCQelLocStringClient();
        const CQelString last = ReadCQelLocStringClient();
        characterName = first;
        // The space is added only when there is a last name: "Ann" and "Lee" give "Ann Lee", while
        // "Ann" alone gets no trailing blank.
        if (last.CStr()[0] != '\0') {
            characterName = first + CQelString(" ") + last;
        }
        portrait = ReadWORD();
        if (portrait == kCustomPortraitFemale || portrait == kCustomPortraitMale) {
            portraitName = ReadCResRef();
        }
    }
    if (MessageReadOverflow()) {
        return 0;
    }
    // A player already known is updated, not added a second time, so repeated entries for one id
    // leave a single player.
    CQVCPlayer* player = App()->GetPlayerByPlayerID(playerId);
    if (player == nullptr) {
        player = new CQVCPlayer();
        player->m_nPlayerId = playerId;
        if (!App()->m_pcInternal->AddPlayer(player, 1)) {
            return 0;
        }
    }
    player->m_oidPlayerObject = object;
    player->m_sPlayerName = playerName;
    // Without a character the earlier name, creature and portrait of a known player stay as they
    // were; only the player object and player name are renewed.
    if (hasCharacter == 1) {
        player->m_sCharacterName = characterName;
        player->m_oidCharacterCreature = character;
        player->SetPrimaryPCPortraitId(portrait);
        if (portrait == kCustomPortraitFemale || portrait == kCustomPortraitMale) {
            // The check runs on the name before it is stored, and its second argument is 1 for
            // 0xFFFE and 0 for 0xFFFF. For an ordinary portrait id the stored resource name is not
            // touched here.
            CQVCCreatureStats::CheckCustomPortrait(portraitName, portrait == kCustomPortraitFemale);
            player->m_cPrimaryPortrait.m_cResRef = portraitName;
        }
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerPlayerList(uint8_t minor) {
    if (App() == nullptr) {
        return 0;
    }
    switch (minor) {
        case 1: {
            // Minor 1 replaces the list, so the old players go before the first entry is read. If
            // an entry fails later, the ones before it remain and the old list does not return.
            App()->m_pcInternal->DeletePlayers();
            const uint8_t count = ReadBYTE();
            for (int i = 0; i < count; ++i) {
                if (!ReadPlayerListEntry()) {
                    return 0;
                }
            }
            return ReadExactly();
        }
        case 2:
            // The entry takes effect before the length check, so surplus bytes give the result 0
            // although the player was added or updated.
            return ReadPlayerListEntry() && ReadExactly();
        case 3: {
            const uint32_t playerId = ReadDWORD();
            if (!ReadExactly()) {
                return 0;
            }
            // Deleted only after the body proved exact; the result is whatever DeletePlayer
            // reports.
            return App()->m_pcInternal->DeletePlayer(playerId);
        }
        default:
            return 0;
    }
}

int CQVCMessage::HandleServerToPlayerParty(uint8_t minor) {
    switch (minor) {
        case 1:
        case 3:
        case 4: {
            // The count comes from the body: stop at its end.
            const int32_t count = ReadINT();
            CGameObjectArray* table = App() != nullptr ? App()->GetGameObjectArray() : nullptr;
            // A zero or negative count skips the loop. A count larger than the body ends after the
            // first read that overflows, and the message is still accepted.
            for (int32_t i = 0; i < count && !MessageReadOverflow(); ++i) {
                const uint64_t id = ReadOBJECTIDClient();
                CGameObject* object = nullptr;
                if (minor != 4 && table != nullptr && !MessageReadOverflow()) {
                    table->GetGameObject(id, object);
                }
            }
            return 1;
        }
        case 9:
            ReadOBJECTIDClient();
            return 1;
        default:
            return 0;
    }
}

// Gives 0 on each path, even when a command was carried out, so the result says nothing about
// success.
int CQVCMessage::HandleServerToPlayerCamera(uint8_t minor) {
    if (minor == 2) {
        const uint8_t mode = ReadBYTE();
        if (!MessageReadOverflow() && App() != nullptr && App()->GetClientOptions() != nullptr) {
            App()->GetClientOptions()->SetCameraMode(mode);
        }
        return 0;
    }
    if (minor == 1) {
        const uint8_t flags = ReadBYTE();
        // The flag bits tell which floats are present, and an absent one takes no bytes. Flags 0x5
        // mean a yaw followed directly by a pitch, with no distance between them.
        const float yaw = (flags & 0x1) ? ReadFLOAT() : 0.0f;
        const float distance = (flags & 0x2) ? ReadFLOAT() : 0.0f;
        const float pitch = (flags & 0x4) ? ReadFLOAT() : 0.0f;
        if (flags & 0x8) {
            // Dropped, but read so that the overflow test below covers the whole body.
            ReadBYTE();
        }
        // The commands need a COzmCamera; a camera of another kind, like a missing one, gives null
        // and ends the message.
        COzmCamera* camera = App() != nullptr ? dynamic_cast<COzmCamera*>(App()->GetModuleCamera()) : nullptr;
        if (MessageReadOverflow() || camera == nullptr) {
            return 0;
        }
        // Large enough for the longest line: a float prints at most 39 digits, a point and 6
        // decimals, which with "pitch ", a sign and the terminator makes 54 characters.
        char command[64];
        if (flags & 0x1) {
            // The zero direction is shifted by a quarter turn before the conversion: 1.5707964
            // becomes 0 degrees and 3.1415927 about 90. Distance and pitch below are passed on as
            // received.
            std::snprintf(command, sizeof(command), "yaw %f",
                          static_cast<double>((yaw - kHalfPi) * kRadiansToDegrees));
            camera->BehaviorMessage(command);
        }
        if (flags & 0x2) {
            std::snprintf(command, sizeof(command), "dist %f", static_cast<double>(distance));
            camera->BehaviorMessage(command);
        }
        if (flags & 0x4) {
            std::snprintf(command, sizeof(command), "pitch %f", static_cast<double>(pitch));
            camera->BehaviorMessage(command);
        }
    }
    return 0;
}

// Each body is read and checked even when no record is kept, so the result depends on the message
// and not on where the server runs.
int CQVCMessage::HandleServerToPlayerLoadBar(uint8_t minor) {
    const bool ownServer =
        g_cClientShellServices.GetServer != nullptr && g_cClientShellServices.GetServer() != nullptr;
    CQVReentrantServerStats* stats = g_cClientShellServices.GetReentrantServerStats != nullptr
                                         ? g_cClientShellServices.GetReentrantServerStats()
                                         : nullptr;
    // Without a server in this process the client keeps the stall record.
    CQVReentrantServerStats* own = ownServer ? nullptr : stats;
    switch (minor) {
        case 1: {
            const uint32_t kind = ReadDWORD();
            if (!ReadExactly()) {
                return 0;
            }
            if (own != nullptr) {
                own->m_bActive = 1;
                own->m_nKind = static_cast<int32_t>(kind);
                own->m_bSkipOneFrame = 1;
                // A new stall starts from zero on both counters; the total remains 0 until a
                // progress message brings one.
                own->m_nProgress = 0;
                own->m_nTotal = 0;
            }
            return 1;
        }
        case 2: {
            const uint32_t progress = ReadDWORD();
            const uint32_t total = ReadDWORD();
            if (!ReadExactly()) {
                return 0;
            }
            if (own != nullptr) {
                own->m_nProgress = static_cast<int32_t>(progress);
                // Progress 40 of total 200, followed by progress 80 with total 0xFFFFFFFF, leaves
                // the record at 80 of 200.
                if (total != kNoTotal) {
                    own->m_nTotal = static_cast<int32_t>(total);
                }
            }
            return 1;
        }
        case 3: {
            const uint32_t kind = ReadDWORD();
            const uint32_t error = ReadDWORD();
            if (!ReadExactly()) {
                return 0;
            }
            if (App() != nullptr) {
                // Set with or without a server in this process, unlike the finished mark below,
                // which goes only into the client's own record.
                App()->SetStallError(static_cast<int32_t>(error));
            }
            // The save feedback lines come with the feedback messages.
            (void)kind;
            if (own != nullptr) {
                own->m_bFinished = 1;
            }
            return 1;
        }
        default:
            return 0;
    }
}

int CQVCMessage::HandleServerToPlayerSetCustomToken(uint8_t minor) {
    if (minor == 1) {
        const int32_t number = ReadINT();
        const CQelString text = ReadCQelString();
        // The length check and the range check both come before the table is touched, so a refused
        // message sets no token.
        if (!ReadExactly() || number < 0) {
            return 0;
        }
        if (g_pTlkTable != nullptr) {
            g_pTlkTable->SetCustomToken(number, text);
        }
        return 1;
    }
    if (minor == 2) {
        const uint32_t count = ReadDWORD();
        // Tokens are stored as they are read, so a failure part way leaves the earlier ones in
        // place. The overflow test in the condition ends the loop when the count exceeds what the
        // body holds.
        for (uint32_t i = 0; i < count && !MessageReadOverflow(); ++i) {
            const int32_t number = ReadINT();
            const CQelString text = ReadCQelString();
            // A pair that was cut off is not stored; the loop ends and ReadExactly below decides
            // the result.
            if (MessageReadOverflow()) {
                break;
            }
            // A negative number ends the whole message at once, and the pairs after it are not
            // read.
            if (number < 0) {
                return 0;
            }
            if (g_pTlkTable != nullptr) {
                g_pTlkTable->SetCustomToken(number, text);
            }
        }
        return ReadExactly();
    }
    return 0;
}
