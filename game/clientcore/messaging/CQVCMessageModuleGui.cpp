// Server-to-player handlers of the module's clock and character export,
// developer commands, item-property uses and the GUI notices: container,
// level-up, pop-up panels, character download, save and load status and
// GUI timing.
#include <cmath>
#include <cstring>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCItem.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "Gob.h"
#include "NewCOzmObject.h"
#include "QelNames.h"
#include "Quaternion.h"

namespace {

constexpr unsigned short kCharacterFileType = 2015;
constexpr uint16_t kFeedbackExportDone = 216;
constexpr uint16_t kFeedbackExportFailed = 217;
constexpr int kBloodSoundSetEntry = 10;
// The property masks are single bytes, so an update reaches the first eight properties of an item
// at most.
constexpr int kNumItemPropertyBits = 8;

// Without the vault's alias a file name would resolve against the working
// folder.
int VaultDefined() {
    // The tests run from left to right, so the alias list is touched only if it exists. An alias
    // with an empty path counts as undefined.
    return g_pQelBase != nullptr && g_pQelBase->m_pcAliasList != nullptr &&
           g_pQelBase->m_pcAliasList->GetAliasPath(CQelString("LOCALVAULT"), 0).CStr()[0] != 0;
}

}  // namespace

// The flag byte tells which values follow. Flags 0x06, for instance, bring one byte for the hour
// and one for the day. All values are read before the first is applied, so a short body leaves the
// clock alone.
int CQVCMessage::HandleServerToPlayerModuleUpdate_Time() {
    const uint8_t flags = ReadBYTE();
    uint8_t state = 0;
    uint32_t transition = 0;
    if (flags & 0x1) {
        state = ReadBYTE();
        // Only states 3 and 4 are followed by a transition value. Reading it for another state
        // would swallow the hour and what comes after it.
        if (state == 3 || state == 4) {
            transition = ReadDWORD();
        }
    }
    const uint8_t hour = (flags & 0x2) ? ReadBYTE() : 0;
    const uint8_t day = (flags & 0x4) ? ReadBYTE() : 0;
    const uint8_t month = (flags & 0x8) ? ReadBYTE() : 0;
    const uint32_t year = (flags & 0x10) ? ReadDWORD() : 0;
    if (MessageReadOverflow()) {
        return 0;
    }
    CQVCModule* module = App() != nullptr ? App()->GetModule() : nullptr;
    if (module == nullptr) {
        return 1;
    }
    // The flags are tested again because an absent value is held as 0 in its local, and storing
    // that would reset the field.
    if (flags & 0x1) {
        module->SetTimeOfDayState(state, transition);
    }
    if (flags & 0x2) {
        module->m_nCurrentHour = hour;
    }
    if (flags & 0x4) {
        module->m_nCurrentDay = day;
    }
    if (flags & 0x8) {
        module->m_nCurrentMonth = month;
    }
    if (flags & 0x10) {
        module->m_nCurrentYear = year;
    }
    return 1;
}

// Writes the character the server sent into the local vault. The answer is 1 whatever happens;
// success or failure reaches the player as a feedback message.
int CQVCMessage::HandleServerToPlayerExportReply() {
    const CQelString first = ReadCQelLocStringClient();
    const CQelString last = ReadCQelLocStringClient();
    const uint32_t size = ReadDWORD();
    const uint8_t* bytes = ReadVOIDPtr(size);
    if (App() == nullptr) {
        return 1;
    }
    CQVCCreature* player = App()->GetPlayerCreature();
    int written = 0;
    if (ReadExactly() && player != nullptr) {
        // The file name comes from the character's name: only the letters,
        // digits and marks a file name may keep. Checked again here so that
        // nothing but a plain name ever reaches the vault folder.
        const CQelString name = player->GetSaveCreatureFilename(first, last);
        if (QelIsResourceName(name) && VaultDefined()) {
            CQelFile file(CQelString("LOCALVAULT:") + name, kCharacterFileType, CQelString("wb"), 1);
            // Counts as written only if the file opened, took all the bytes and closed without
            // error. For size 0 the write is skipped and an empty file is a success.
            written = file.FileOpened() && (size == 0 || file.Write(bytes, 1, size) == size) && file.Close();
        }
    }
    App()->AddFeedbackMessage(written ? kFeedbackExportDone : kFeedbackExportFailed, nullptr, CQelString());
    return 1;
}

int CQVCMessage::HandleServerToPlayerModule_EndStartNewModule() {
    const int login = ReadBOOL();
    if (App() != nullptr) {
        // Cleared before the length check, so even a malformed message ends the waiting state.
        App()->SetInStartNewModule(0);
    }
    if (!ReadExactly()) {
        return 0;
    }
    // The login goes out only for a body that passed the check.
    if (login == 1) {
        SendPlayerToServerLogin_LoginIFOCharacter();
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerSaveGameStatus() {
    ReadBYTE();
    return ReadExactly();
}

int CQVCMessage::HandleServerToPlayerCheatMessage(uint8_t minor) {
    switch (minor) {
        case 11:
            return HandleServerToPlayerCheat_DoNasty();
        case 12:
            // Minor 12 is read to check its length and has no effect on the client.
            ReadOBJECTIDClient();
            ReadBOOL();
            return !MessageReadOverflow();
        case 21:
            return HandleServerToPlayerCheat_DebugMode();
        default:
            return 0;
    }
}

int CQVCMessage::HandleServerToPlayerCheat_DebugMode() {
    const int on = ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (App() != nullptr) {
        App()->SetDebugMode(on);
    }
    return 1;
}

// Puts a blood effect on a creature, replacing the one it may already have. An unknown creature is
// no error, but an effect that cannot be made answers 0.
int CQVCMessage::HandleServerToPlayerCheat_DoNasty() {
    const uint64_t id = ReadOBJECTIDClient();
    if (MessageReadOverflow()) {
        return 0;
    }
    CGameObject* object = FindObject(id);
    CQVCCreature* creature = object != nullptr ? object->AsQVCCreature() : nullptr;
    if (creature == nullptr) {
        return 1;
    }
    // The creature keeps the effect in m_pCheatEffect. The old one is freed first, and the field
    // is overwritten at once, so it does not go on pointing to freed memory.
    delete creature->m_pCheatEffect;
    creature->m_pCheatEffect = NewCOzmObject("VWP_L_Blood_nast", "blood", nullptr, nullptr);
    COzmObject* blood = creature->m_pCheatEffect;
    if (blood == nullptr) {
        return 0;
    }
    creature->PlaySoundSetSound(kBloodSoundSetEntry, 1);
    Vector local;
    Quaternion turn;
    if (blood->GetPartLocalPosition("root", local, turn)) {
        // Minus pi over two is a quarter turn back around the x axis. Multiplied on the right, it
        // turns the part within its own frame.
        const Quaternion tilt(Vector(1.0f, 0.0f, 0.0f), -static_cast<float>(M_PI) / 2.0f);
        blood->SetPartLocalPosition("root", local, turn * tilt);
    }
    Vector root;
    Quaternion rootTurn;
    blood->GetPartPosition("root", root, rootTurn);
    root.z += 0.4f;
    // The root's place is read before the effect is moved and serves as an offset. With the root
    // at height 1.0 and the creature at 2.0, the effect ends up at 1.0 + 0.4 + 2.0 = 3.4.
    blood->SetPosition(root + creature->m_vPosition);
    // The effect faces the opposite way to the creature, with no roll.
    const Vector away = -creature->m_vOrientation;
    blood->SetOrientation(YawPitchRoll(Yaw(away), Pitch(away), 0.0f));
    CQVCArea* area = creature->m_pArea;
    blood->AttachToScene(area != nullptr ? area->m_pScene : nullptr);
    blood->PlayAnimation("impact", 1.0f, 1, 0.0f);
    return 1;
}

int CQVCMessage::HandleServerToPlayerCombatRound(uint8_t minor) {
    if (minor == 1) {
        ReadBYTE();
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerGUICharacterSheet(uint8_t minor) {
    if (minor == 2) {
        ReadOBJECTIDClient();
    }
    return ReadExactly();
}

// Updates which properties of an item can be used and how many uses they have left. Other minors
// than 1 are answered 1 once the id and both masks have been read.
int CQVCMessage::HandleServerToPlayerActiveItemPropertyUpdate(uint8_t minor) {
    const uint64_t id = ReadOBJECTIDClient();
    const uint8_t active = ReadBYTE();
    const uint8_t usesMask = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (minor != 1) {
        return 1;
    }
    uint8_t usesLeft[kNumItemPropertyBits] = {};
    for (int i = 0; i < kNumItemPropertyBits; ++i) {
        // Bytes follow only for the bits that are set: mask 0x05 brings two, for properties 0 and
        // 2. They are gathered first, so a short body leaves the item unchanged.
        if (usesMask & (1u << i)) {
            usesLeft[i] = ReadBYTE();
            if (MessageReadOverflow()) {
                return 0;
            }
        }
    }
    CQVCItem* item = App() != nullptr ? App()->GetItemByGameObjectID(id) : nullptr;
    if (item == nullptr) {
        return 1;
    }
    // Each property covered by the mask is written, so a clear bit makes it unusable: 0x02 leaves
    // only property 1 usable among the first eight. The count check keeps the index valid for
    // GetActiveProperty.
    for (int i = 0; i < item->GetNumActiveProperties() && i < kNumItemPropertyBits; ++i) {
        item->GetActiveProperty(i)->m_bUsable = (active >> i) & 1;
    }
    for (int i = 0; i < kNumItemPropertyBits; ++i) {
        if (usesMask & (1u << i)) {
            item->SetItemPropertyUsesLeft(i, usesLeft[i]);
        }
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerGuiContainerObjectMessage(uint8_t minor) {
    const uint64_t container = ReadOBJECTIDClient();
    const int32_t value = ReadINT();
    if (!ReadExactly()) {
        return 0;
    }
    CGuiInGame* gui = App() != nullptr ? App()->GetInGameGui() : nullptr;
    // The body is checked for all minors, but only minor 1 with a real container id opens the
    // panel.
    if (minor == 1 && container != kNoObject && gui != nullptr) {
        gui->ShowContainerGui(container, value);
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerJournalMessage(uint8_t minor) {
    switch (minor) {
        case 1:
            return HandleServerToPlayerJournalMessage_AddWorld();
        case 2:
            return HandleServerToPlayerJournalMessage_AddWorldStrref();
        case 3:
            return HandleServerToPlayerJournalMessage_DeleteWorld();
        case 4:
            return HandleServerToPlayerJournalMessage_DeleteWorldStrref();
        case 5:
            return HandleServerToPlayerJournalMessage_DeleteWorldAll();
        case 6:
            return HandleServerToPlayerJournalMessage_AddQuest();
        case 7:
            return HandleServerToPlayerJournalMessage_RemoveQuest();
        case 8:
            return HandleServerToPlayerJournalMessage_SetQuestPicture();
        case 9:
            return HandleServerToPlayerJournalMessage_FullQuestUpdate();
        case 12:
            return HandleServerToPlayerJournalMessage_Updated();
        // Numbers without a case, such as 10 and 11, are answered 0 with their body unread.
        default:
            return 0;
    }
}

int CQVCMessage::HandleServerToPlayerLevelUpMessage(uint8_t minor) {
    if (minor == 1) {
        // Takes effect before the length check, so the level-up mode ends even if the body is then
        // refused.
        if (CGuiInGame* gui = App() != nullptr ? App()->GetInGameGui() : nullptr) {
            gui->SetLevelUpMode(0);
        }
    }
    return ReadExactly();
}

int CQVCMessage::HandleServerToPlayerPopUpGUIPanel(uint8_t minor) {
    switch (minor) {
        case 1:
            // The panel's contents are read for the length check and not shown.
            ReadBOOL();
            ReadBOOL();
            ReadINT();
            ReadCQelString();
            return ReadExactly();
        case 2:
            if (CGuiInGame* gui = App() != nullptr ? App()->GetInGameGui() : nullptr) {
                gui->DestroyDeathMenuGUI();
            }
            return 1;
        case 3:
            ReadCQelString();
            return 1;
        default:
            return 1;
    }
}

// Takes the character file in two forms. Minor 2 brings two names, which are dropped, then a size
// and that many bytes; minor 3 brings a text with a flag of its own.
int CQVCMessage::HandleServerToPlayerCharacterDownload(uint8_t minor) {
    if (minor == 2) {
        ReadCQelLocStringClient();
        ReadCQelLocStringClient();
        const uint32_t size = ReadDWORD();
        const uint8_t* bytes = ReadVOIDPtr(size);
        if (!ReadExactly()) {
            return 0;
        }
        if (App() != nullptr) {
            App()->SetCharacterFile(size, bytes, 0);
        }
        return 1;
    }
    if (minor == 3) {
        const CQelString text = ReadCQelString();
        const int flag = ReadBOOL();
        if (App() != nullptr) {
            // The length leaves out the closing zero, so a text of three characters is passed on
            // as 3 bytes.
            const uint32_t length = static_cast<uint32_t>(std::strlen(text.CStr()));
            App()->SetCharacterFile(length, reinterpret_cast<const uint8_t*>(text.CStr()), flag);
        }
        return 1;
    }
    return 0;
}

int CQVCMessage::HandleServerToPlayerSaveLoad(uint8_t minor) {
    if (minor != 1) {
        return 1;
    }
    const uint8_t kind = ReadBYTE();
    const uint32_t value = ReadDWORD();
    if (!ReadExactly()) {
        return 0;
    }
    // A value of 0 means nothing went wrong and nothing is done. Otherwise kind 2 is a failed
    // save, handled further down, and other kinds end the load bar here.
    if (value != 0 && kind != 2 && App() != nullptr) {
        App()->ShutDownLoadGameLoadBar();
        // A module load refused before any game ran (the title menu's warp
        // list, a new game): the client leaves the load it waits for.
        if (App()->m_pcInternal->m_pModule == nullptr) {
            App()->m_pcInternal->m_bLoadRefused = 1;
        }
    }
    // A save that failed left the saves as they were; the player is told
    // and plays on, also where a module move stopped for it (its load
    // screen goes, talking is allowed again).
    if (value != 0 && kind == 2 && App() != nullptr) {
        // The load screen is taken down only if it is up, while the dialog permission and the
        // notice follow for a failed save in either case.
        if (App()->GetLoadScreenVisible()) {
            App()->HideLoadScreen(0, 1, 0);
        }
        App()->SetCanSendDialog(1);
        if (CGuiInGame* gui = App()->GetInGameGui()) {
            gui->ShowFaultMessage(CQelString(CGuiInGame::kSaveFailedText));
        }
    }
    return 1;
}

int CQVCMessage::HandlePlayerToServerShutDownServer() {
    // The value is read for the length check only; nothing is shut down here.
    ReadDWORD();
    return ReadExactly();
}

int CQVCMessage::HandleServerToPlayerGuiTimingEvent(uint8_t minor) {
    if (minor == 1) {
        return HandleServerToPlayerGuiTimingEvent_Info();
    }
    return ReadExactly();
}

int CQVCMessage::HandleServerToPlayerGuiTimingEvent_Info() {
    // The timing bar is never shown, whatever the client option says.
    if (ReadBOOL() == 1) {
        // These two values follow only when the flag is 1. They are dropped, but have to be read
        // for the closing length check to hold.
        ReadDWORD();
        ReadBYTE();
    }
    return ReadExactly();
}
