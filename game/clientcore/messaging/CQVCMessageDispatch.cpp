// The dispatch of server-to-player frames by major, and the client items
// the item and creature readers make.
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCItem.h"
#include "CQVCMessage.h"
#include "CQVRules.h"
#include "CQelResMan.h"

namespace {

// Compared with the first byte of a frame; any other value there makes the dispatcher return 0.
constexpr uint8_t kDirectionServerToPlayer = 'P';
// CreateItem accepts an icon found under either of the first two types, but a model only under
// kModelResType.
constexpr unsigned short kTgaResType = 3;
constexpr unsigned short kTpcResType = 3007;
constexpr unsigned short kModelResType = 2002;

}  // namespace

// Majors 1 to 50 at index major - 1; null rows are refused.
CQVCMessage::Handler CQVCMessage::GetHandler(uint8_t major) {
    // Position is what binds a handler to its major, so a row may be replaced but never inserted
    // or removed without shifting all that follow. Major 33 reads index 32. The trailing numbers
    // are only a reading aid. Majors 20, 22 and 49 share one handler that accepts them without
    // reading the body.
    static const Handler kTable[kNumMajors] = {
        &CQVCMessage::HandleServerToPlayerServerStatus,               // 1
        &CQVCMessage::HandleServerToPlayerLogin,                      // 2
        &CQVCMessage::HandleServerToPlayerModule,                     // 3
        &CQVCMessage::HandleServerToPlayerArea,                       // 4
        &CQVCMessage::HandleServerToPlayerGameObjectUpdate,           // 5
        nullptr,                                                      // 6
        nullptr,                                                      // 7
        nullptr,                                                      // 8
        &CQVCMessage::HandleServerToPlayerChat,                       // 9
        &CQVCMessage::HandleServerToPlayerPlayerList,                 // 10
        nullptr,                                                      // 11
        &CQVCMessage::HandleServerToPlayerInventory,                  // 12
        &CQVCMessage::HandleServerToPlayerGuiInventory,               // 13
        &CQVCMessage::HandleServerToPlayerParty,                      // 14
        &CQVCMessage::HandleServerToPlayerCheatMessage,               // 15
        &CQVCMessage::HandleServerToPlayerCamera,                     // 16
        nullptr,                                                      // 17 character list
        &CQVCMessage::HandleServerToPlayerCCMessage,                  // 18
        &CQVCMessage::HandleServerToPlayerCombatRound,                // 19
        &CQVCMessage::HandleServerToPlayerAcceptedMajor,              // 20 dialog
        &CQVCMessage::HandleServerToPlayerGUICharacterSheet,          // 21
        &CQVCMessage::HandleServerToPlayerAcceptedMajor,              // 22 quick chat
        &CQVCMessage::HandleServerToPlayerSound,                      // 23
        &CQVCMessage::HandleServerToPlayerActiveItemPropertyUpdate,   // 24
        &CQVCMessage::HandleServerToPlayerGuiContainerObjectMessage,  // 25
        &CQVCMessage::HandleServerToPlayerVoiceChatMessage,           // 26
        &CQVCMessage::HandleServerToPlayerGuiInfoPopup,               // 27
        &CQVCMessage::HandleServerToPlayerJournalMessage,             // 28
        &CQVCMessage::HandleServerToPlayerLevelUpMessage,             // 29
        &CQVCMessage::HandleServerToPlayerGuiQuickbar,                // 30
        nullptr,                                                      // 31
        &CQVCMessage::HandleServerToPlayerMapPin,                     // 32
        &CQVCMessage::HandleServerToPlayerDebugInfoMajor,             // 33
        &CQVCMessage::HandleServerToPlayerSafeProjectile,             // 34
        nullptr,                                                      // 35
        &CQVCMessage::HandleServerToPlayerPopUpGUIPanel,              // 36
        nullptr,                                                      // 37
        nullptr,                                                      // 38
        nullptr,                                                      // 39
        &CQVCMessage::HandleServerToPlayerAmbient,                    // 40
        nullptr,                                                      // 41
        nullptr,                                                      // 42
        &CQVCMessage::HandleServerToPlayerCharacterDownload,          // 43
        &CQVCMessage::HandleServerToPlayerLoadBar,                    // 44
        &CQVCMessage::HandleServerToPlayerSaveLoad,                   // 45
        nullptr,                                                      // 46
        &CQVCMessage::HandleServerToPlayerShutDownMajor,              // 47
        &CQVCMessage::HandleServerToPlayerGuiTimingEvent,             // 48
        &CQVCMessage::HandleServerToPlayerAcceptedMajor,              // 49 play-module character list
        &CQVCMessage::HandleServerToPlayerSetCustomToken,             // 50
    };
    // The table is indexed by major - 1: major 0 would wrap.
    if (major == 0 || major > kNumMajors) {
        return nullptr;
    }
    // The result may still be null, as for major 6, so the caller has to test it before the call.
    return kTable[major - 1];
}

// Entry point for one frame: checks its length, points the reader at the body, checks the
// direction and passes the minor to the major's handler. The handler's result is returned
// unchanged; 0 also stands for a frame refused here. The first parameter is ignored.
int CQVCMessage::HandleServerToPlayerMessage(uint32_t, uint8_t* frame, uint32_t size) {
    // Must come before the header bytes are read and before size - kHeaderSize, which is unsigned
    // and would wrap to a huge body length for a shorter frame.
    if (frame == nullptr || size < kHeaderSize) {
        return 0;
    }
    const uint8_t direction = frame[0];
    const uint8_t major = frame[1];
    const uint8_t minor = frame[2];
    // Handlers take no buffer argument; they pull their fields from the reader set up here, so
    // this has to precede the call. The header is skipped, so a handler's first read returns the
    // first body byte.
    SetReadMessage(frame + kHeaderSize, size - kHeaderSize, 0xFFFFFFFFu, 1);
    if (direction != kDirectionServerToPlayer) {
        return 0;
    }
    const Handler handler = GetHandler(major);
    // Handlers are pointers to members and need this object, which holds the read state. A null
    // row gives 0, the same result as a wrong direction.
    return handler != nullptr ? (this->*handler)(minor) : 0;
}

// Reports success whatever the minor and leaves the body unread, so these majors are not counted
// as refused.
int CQVCMessage::HandleServerToPlayerAcceptedMajor(uint8_t) {
    return 1;
}

// Minors are filtered by the examine handler, which returns 0 for anything other than 2, 3, 4 and
// 6 before reading the body.
int CQVCMessage::HandleServerToPlayerGuiInfoPopup(uint8_t minor) {
    return HandleServerToPlayerExamineGui(minor);
}

// Accepts only minors 1 and 4; any other returns 0 with the body unread.
int CQVCMessage::HandleServerToPlayerMapPin(uint8_t minor) {
    if (minor == 1) {
        return HandleServerToPlayerMapPinEnabled();
    }
    return minor == 4 ? HandleServerToPlayerMapPinReferenceNumber() : 0;
}

// Minor 1 goes to the spell reader and minor 2 to the projectile reader; the rest return 0 with
// the body unread.
int CQVCMessage::HandleServerToPlayerSafeProjectile(uint8_t minor) {
    if (minor == 1) {
        return HandleServerToPlayerSafeProjectileSpell();
    }
    return minor == 2 ? HandleServerToPlayerSafeProjectileProjectile() : 0;
}

// The table needs handlers of one signature, so this adapter takes the minor and drops it; the
// target takes no argument.
int CQVCMessage::HandleServerToPlayerDebugInfoMajor(uint8_t) {
    return HandleServerToPlayerDebugInfo();
}

int CQVCMessage::HandleServerToPlayerShutDownMajor(uint8_t) {
    return HandlePlayerToServerShutDownServer();
}

// Builds an item from its base item number, choosing its icon and model names before construction.
// Returns null if the base item cannot be found. Otherwise the object comes from new and no
// pointer to it is stored here, so the caller has to take charge of it.
CQVCItem* CQVCMessage::CreateItem(uint32_t baseItem, uint8_t modelVariation, char genderLetter) {
    CQVBaseItemArray* items = g_pRules != nullptr ? g_pRules->m_pBaseItemArray : nullptr;
    // The range test precedes the cast because 0x80000000 and above do not fit an int and would
    // arrive as negative indexes.
    CQVBaseItem* base = items != nullptr && baseItem <= 0x7FFFFFFFu
                            ? items->GetBaseItem(static_cast<int>(baseItem))
                            : nullptr;
    if (base == nullptr) {
        return nullptr;
    }
    CResRef icon = base->GetIconResRef(modelVariation, genderLetter);
    // The default icon is used only when neither image type exists under the computed name;
    // finding one is enough. Without a resource manager nothing can be looked up, so the default
    // is taken then too, and the null test must stay first.
    if (g_pQelResMan == nullptr ||
        (!g_pQelResMan->Exists(icon, kTgaResType, static_cast<unsigned*>(nullptr)) &&
         !g_pQelResMan->Exists(icon, kTpcResType, static_cast<unsigned*>(nullptr)))) {
        icon = base->m_resrefDefaultIcon;
    }
    CResRef model = base->GetModelResRef(modelVariation, genderLetter);
    // Decided separately from the icon, so an item can show its own icon while using the default
    // model, or the reverse.
    if (g_pQelResMan == nullptr ||
        !g_pQelResMan->Exists(model, kModelResType, static_cast<unsigned*>(nullptr))) {
        model = base->m_resrefDefaultModel;
    }
    // The item keeps the requested variation and gender letter even when a default name replaced
    // the computed one.
    return new CQVCItem(baseItem, icon, model, modelVariation, genderLetter);
}
