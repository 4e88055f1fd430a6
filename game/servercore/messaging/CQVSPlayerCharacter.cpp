// Loading a player's character from a character file or a module's player
// list, saving it into the server vault and packing it for the client.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQelLocString.h"
#include "CQelFile.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResHelper.h"
#include "CResIFO.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"
#include "PVXPaths.h"
#include "QelNames.h"

namespace {

// Characters come in by two routes, a whole character file or one element of a module player list,
// and both fill a creature from NewCharacterCreature through the optional s_cCalls readers,
// statistics first. A creature whose statistics reader reports an error is dropped before the
// loader returns. On the way out, saving and packing build a "QIC " GFF from the controlled
// creature while its disguise is lifted. m_cCharacterFile links the two directions: a file load
// records the name, and a later save writes back under it or, failing that, makes a new vault file
// and records that name instead.
const uint64_t kPlayerCharacterNoObject = CGameObject::INVALID_OBJECT_ID;
const char kTemp[] = "TEMP:";
const char kPlayerCharacterVault[] = "SERVERVAULT:";

CServerQelAppInternal* PlayerCharacterServer() {
    return CServerQelAppInternal::s_pInternal;
}

// With no reader installed the answer is the same 0 as after a good read, so callers need no null
// test of their own and carry on with the remaining readers.
int ReadStats(CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
    return CQVSPlayer::s_cCalls.ReadStats != nullptr ? CQVSPlayer::s_cCalls.ReadStats(creature, gff, s) : 0;
}

void ReadItems(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int keepObjectIds) {
    if (CQVSPlayer::s_cCalls.ReadItems != nullptr) {
        CQVSPlayer::s_cCalls.ReadItems(creature, gff, s, keepObjectIds);
    }
}

void ReadRest(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int fromPlayerList) {
    if (CQVSPlayer::s_cCalls.ReadRest != nullptr) {
        CQVSPlayer::s_cCalls.ReadRest(creature, gff, s, fromPlayerList);
    }
}

void UpdateCombatInformation(CQVSCreature* creature) {
    if (CQVSPlayer::s_cCalls.UpdateCombatInformation != nullptr) {
        CQVSPlayer::s_cCalls.UpdateCombatInformation(creature);
    }
}

void PostProcess(CQVSCreature* creature) {
    if (CQVSPlayer::s_cCalls.PostProcess != nullptr) {
        CQVSPlayer::s_cCalls.PostProcess(creature);
    }
}

void AddToParty(CQVSCreature* creature) {
    if (CQVSPlayer::s_cCalls.AddToParty != nullptr) {
        CQVSPlayer::s_cCalls.AddToParty(creature);
    }
}

// The fields every character loader reads beside the creature's own readers.
void ReadModes(CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
    int found = 0;
    // Detect mode is not taken from the stored data: each load turns it on.
    creature->SetDetectMode(1);
    // found is not looked at afterwards, so a missing field and a stored default count the same:
    // stealth 0 here, size 3 below.
    creature->m_nStealthMode = gff->ReadFieldBYTE(s, "StealthMode", found, 0);
    creature->m_nCreatureSize = gff->ReadFieldINT(s, "CreatureSize", found, 3);
}

void ReadDisguise(CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
    int found = 0;
    creature->m_bIsDisguised = gff->ReadFieldBYTE(s, "PM_IsDisguised", found, 0);
    // The appearance is read only for a disguised creature; otherwise m_nDisguiseAppearance keeps
    // what the creature already had.
    if (creature->m_bIsDisguised) {
        creature->m_nDisguiseAppearance = gff->ReadFieldWORD(s, "PM_Appearance", found, 0);
    }
}

// "TEMP:" in the resource search for as long as this lives.
class TempSource {
public:
    TempSource() {
        if (g_pQelResMan != nullptr) {
            g_pQelResMan->AddResourceDirectory(CQelString(kTemp));
        }
    }
    ~TempSource() {
        if (g_pQelResMan != nullptr) {
            g_pQelResMan->RemoveResourceDirectory(CQelString(kTemp));
        }
    }
    TempSource(const TempSource&) = delete;
    TempSource& operator=(const TempSource&) = delete;
};

// A module player list demanded for as long as this lives: the stored
// player characters "pifo" (made empty when there is none) or the loaded
// module's "Module".
class PlayerList {
public:
    // Whichever source is used, m_pRes may end up null or its demand may fail; m_bDemanded records
    // the one case in which Find may read and the destructor must release. For the stored list,
    // "TEMP:" must already be in the resource search, so the caller builds its TempSource first.
    explicit PlayerList(bool stored) {
        if (stored) {
            if (g_pQelResMan == nullptr) {
                return;
            }
            m_cHelper.SetResRef(CResRef("pifo"));
            m_pRes = m_cHelper.m_pRes;
        } else {
            CServerQelAppInternal* server = PlayerCharacterServer();
            CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
            m_pRes = module != nullptr ? module->m_pRes : nullptr;
        }
        if (m_pRes != nullptr && m_pRes->Demand() != nullptr) {
            m_bDemanded = true;
        }
    }
    ~PlayerList() {
        if (m_bDemanded) {
            m_pRes->Release();
        }
    }
    // A copy would release the same demand a second time.
    PlayerList(const PlayerList&) = delete;
    PlayerList& operator=(const PlayerList&) = delete;

    // The element at index of "Mod_PlayerList"; 0 when there is none.
    int Find(int32_t index, CResStruct* element) {
        // The tests run left to right and stop at the first failure, so nothing is read from a
        // list that was not demanded and loaded. A negative index is refused before the cast:
        // m_nPlayerListIndex is -1 for none, which as uint32_t would ask for element 4294967295.
        CResStruct top;
        CResList list;
        return m_bDemanded && m_pRes->m_bLoaded && index >= 0 && m_pRes->GetTopLevelStruct(&top) &&
               m_pRes->GetList(&list, &top, "Mod_PlayerList") &&
               m_pRes->GetListElement(element, &list, static_cast<uint32_t>(index));
    }

    // Belongs to the helper or to the module and is not deleted here; use it only while this
    // object lives.
    CResIFO* m_pRes = nullptr;

private:
    // Members are destroyed after the destructor body, so the helper still stands when Release is
    // called.
    CResHelper<CResIFO, CResIFO::RESOURCE_TYPE> m_cHelper;
    bool m_bDemanded = false;
};

// A creature's disguise taken off while a copy of the creature is written:
// the first disguise effect gets integer 2 set to 1 and is removed; it is
// put back, with the disguise fields, when this ends.
class DisguiseLift {
public:
    // Must not outlive the creature, which the destructor writes to. Keep it in a block around the
    // writing alone, so that the disguise returns on each way out, early returns included.
    explicit DisguiseLift(CQVSCreature* creature) : m_pCreature(creature) {
        // Both fields are noted before RemoveEffect runs, so they can be put back whatever the
        // removal does to them.
        m_bWasDisguised = creature->m_bIsDisguised;
        m_nAppearance = creature->m_nDisguiseAppearance;
        if (!m_bWasDisguised) {
            return;
        }
        CGameEffect* effect = nullptr;
        for (int i = 0; i < creature->m_appliedEffects.m_nCount && effect == nullptr; ++i) {
            if (creature->m_appliedEffects[i]->m_nType == CQVSPlayer::kEffectDisguise) {
                effect = creature->m_appliedEffects[i];
            }
        }
        if (effect == nullptr) {
            return;
        }
        m_nInteger2 = effect->GetInteger(2);
        // Copied before integer 2 changes and before the removal: after a successful removal the
        // old effect is not touched again, and this copy goes back on in its place.
        m_pCopy = Copy(*effect);
        effect->SetInteger(2, 1);
        creature->RemoveEffect(effect);
        if (creature->m_appliedEffects.Contains(effect)) {
            // Not removed: it stays, and nothing is put back.
            effect->SetInteger(2, m_nInteger2);
            // Without a copy the destructor applies no effect, so the one that stayed is not
            // doubled.
            delete m_pCopy;
            m_pCopy = nullptr;
        }
    }
    ~DisguiseLift() {
        if (m_pCopy != nullptr) {
            m_pCopy->SetInteger(2, m_nInteger2);
            // The copy is handed over here and not deleted by this class.
            m_pCreature->ApplyEffect(m_pCopy, 1, 0);
        }
        // Written after ApplyEffect, so the noted values win over anything that applying the
        // effect sets.
        m_pCreature->m_bIsDisguised = m_bWasDisguised;
        m_pCreature->m_nDisguiseAppearance = m_nAppearance;
    }
    // Two lifts holding one copy would apply the same effect twice.
    DisguiseLift(const DisguiseLift&) = delete;
    DisguiseLift& operator=(const DisguiseLift&) = delete;

private:
    static CGameEffect* Copy(const CGameEffect& from) {
        auto* to = new CGameEffect(0);
        to->CopyEffect(&from, 0);
        // Carried over by hand, so the copy has the original's flag whatever CopyEffect does with
        // it.
        to->m_bSkipOnLoad = from.m_bSkipOnLoad;
        return to;
    }

    CQVSCreature* m_pCreature;
    CGameEffect* m_pCopy = nullptr;
    int32_t m_nInteger2 = 0;
    int32_t m_bWasDisguised = 0;
    uint16_t m_nAppearance = 0;
};

// The space is added even when a part is empty: first name "Ann" with no last name gives "Ann "
// with a trailing space.
CQelString FullName(CQVSCreature* creature) {
    CQelString first;
    CQelString last;
    creature->GetFirstName().GetString(0, &first);
    creature->GetLastName().GetString(0, &last);
    return first + " " + last;
}

}  // namespace

int CQVSPlayer::LoadCreatureData(const CQelString& aliasPath, const CResRef& file, CQVSCreature* creature) {
    std::vector<uint8_t> bytes;
    // The callers take this 0 as success: after a missing or oversized file they keep a creature
    // with its defaults, and m_cCharacterFile keeps its former name.
    if (!ReadFileBytes(aliasPath, kCharacterResourceType, bytes)) {
        return 0;
    }
    // Recorded as soon as the bytes are in, before they are parsed, so the name is set even if the
    // reader then returns an error.
    m_cCharacterFile = file;
    return ReadCharacterFile(creature, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The size limit is tested before the parser sees the bytes. After an error from the statistics
// reader nothing further is read, and the caller has to dispose of the creature.
int CQVSPlayer::ReadCharacterFile(CQVSCreature* creature, const void* data, uint32_t size) {
    CResGFF gff;
    CResStruct top;
    // Bytes that are no character file are refused like a failed read.
    if (data == nullptr || size > kMaxCharacterFileSize || !gff.LoadGFFFromMemory("QIC ", data, size) ||
        !gff.GetTopLevelStruct(&top)) {
        return 1;
    }
    if (int result = ReadStats(creature, &gff, &top)) {
        return result;
    }
    // Needs the statistics, because the maximum is worked out from what they set.
    creature->SetCurrentHitPoints(creature->GetMaxHitPoints(1));
    ReadModes(creature, &gff, &top);
    ReadDisguise(creature, &gff, &top);
    ReadRest(creature, &gff, &top, 0);
    // The 0 gives the items new ids: a character file can be loaded more than once, and stored ids
    // could clash with objects already present.
    ReadItems(creature, &gff, &top, 0);
    // Comes last, when the statistics, modes, powers and items are all in place.
    PostProcess(creature);
    return 0;
}

int CQVSPlayer::LoadLocalCharacter() {
    CQVSCreature* creature = NewCharacterCreature(kPlayerCharacterNoObject, CHARACTER_LOCAL);
    if (creature == nullptr) {
        return 1;
    }
    int result = LoadCreatureData(CQelString("TEMP:temp_char"), CResRef("temp_char"), creature);
    AddToParty(creature);
    if (CServerQelAppInternal* server = PlayerCharacterServer()) {
        const CQVSCreatureStats* stats = creature->m_pStats;
        // Sums the levels of all classes: levels 7 and 4 give 11.
        int level = 0;
        // The second bound keeps the loop inside the class slots even if the stored count is
        // larger.
        for (uint8_t slot = 0; slot < stats->m_nNumMultiClasses && slot < CQVSCreatureStats::kMaxClasses; ++slot) {
            level += stats->GetClassLevel(slot, 0);
        }
        server->m_cGlobalVariableTable.SetValueNumber(CQelString("G_PC_LEVEL"), static_cast<char>(level));
        server->m_cGlobalVariableTable.SetValueNumber(CQelString("G_PC_Align_Val"),
                                                     static_cast<char>(stats->m_nGoodEvil));
    }
    // The creature must not be used after this; only the error code leaves the method.
    if (result != 0) {
        DropCharacterCreature(creature);
    }
    return result;
}

int CQVSPlayer::LoadServerCharacter(const CResRef& file, int inPlayerFolder) {
    // Names are checked before a creature exists, so a refusal leaves nothing to undo. The folder
    // name matters only with inPlayerFolder.
    CQelString name;
    file.CopyToString(name);
    // The file name and the player's folder come from the client.
    if (!IsSafePathComponent(name.CStr()) || (inPlayerFolder && !IsSafeFolderName(GetPlayerName()))) {
        return 1;
    }
    CQVSCreature* creature = NewCharacterCreature(kPlayerCharacterNoObject, CHARACTER_SERVER_VAULT);
    if (creature == nullptr) {
        return 1;
    }
    // Files written since the vault was listed are found.
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->RemoveResourceDirectory(CQelString(kPlayerCharacterVault));
        g_pQelResMan->AddResourceDirectory(CQelString(kPlayerCharacterVault));
    }
    CQelString path =
        CharacterFolder(inPlayerFolder ? CHARACTER_PLAYER_FOLDER : CHARACTER_SERVER_VAULT) + name;
    int result = LoadCreatureData(path, file, creature);
    if (result != 0) {
        DropCharacterCreature(creature);
    }
    return result;
}

int CQVSPlayer::LoadCharacterFromIFO(int32_t index, int useSavedPosition, int postProcess) {
    const bool stored = index == kStoredPlayers;
    // Declared before the player list on purpose: locals are destroyed in reverse order, so the
    // list is released while "TEMP:" is still in the resource search.
    std::unique_ptr<TempSource> temp(stored ? new TempSource() : nullptr);
    PlayerList file(stored);
    CResStruct element;
    if (!file.Find(stored ? m_nSavedCharacterIndex : index, &element)) {
        return 0;
    }
    CResGFF* gff = file.m_pRes;
    int found = 0;
    // Without the field the id is the no-object id, the same value that stored characters are
    // given below.
    uint64_t id =
        gff->ReadFieldDWORD(&element, "ObjectId", found, static_cast<uint32_t>(kPlayerCharacterNoObject));
    // The stored player characters enter a new module, where their old ids
    // may be taken: they get new ones, as their items do.
    CQVSCreature* creature = NewCharacterCreature(stored ? kPlayerCharacterNoObject : id, CHARACTER_NONE);
    if (creature == nullptr) {
        return 0;
    }
    uint32_t areaId = gff->ReadFieldDWORD(&element, "AreaId", found, 0);
    AddToParty(creature);
    if (ReadStats(creature, gff, &element) != 0) {
        DropCharacterCreature(creature);
        return 0;
    }
    // Unlike ReadCharacterFile, this path does not refill the hit points.
    ReadModes(creature, gff, &element);
    // Items keep their ids from the module's own list.
    ReadItems(creature, gff, &element, !stored);
    ReadRest(creature, gff, &element, 1);
    ReadDisguise(creature, gff, &element);
    Vector position(gff->ReadFieldFLOAT(&element, "XPosition", found, 0.0f),
                    gff->ReadFieldFLOAT(&element, "YPosition", found, 0.0f),
                    gff->ReadFieldFLOAT(&element, "ZPosition", found, 0.0f));
    // Missing fields give (1, 0, 0), a usable unit direction, where zeros would give none.
    Vector orientation(gff->ReadFieldFLOAT(&element, "XOrientation", found, 1.0f),
                       gff->ReadFieldFLOAT(&element, "YOrientation", found, 0.0f),
                       gff->ReadFieldFLOAT(&element, "ZOrientation", found, 0.0f));
    creature->SetPosition(position, 0, 0, 0);
    creature->SetOrientation(orientation);
    // Stored characters clear the flag even when useSavedPosition is set, since their saved place
    // belongs to the module they left.
    m_bRestoredFromPlayerList = useSavedPosition && !stored;
    if (postProcess) {
        PostProcess(creature);
    }
    if (!stored) {
        // For the same reason only a character from the module's own list is sent to its saved
        // area; a missing "AreaId" leaves 0 here.
        creature->m_oidDesiredArea = areaId;
        creature->m_vDesiredAreaLocation = position;
    }
    return 1;
}

int CQVSPlayer::GetCharacterInfoFromIFO(uint8_t& classCount, int32_t* classes, uint8_t* classLevels,
                                        uint32_t& experience) {
    PlayerList file(false);
    CResStruct element;
    // On failure the four outputs are left untouched, so the caller must test the result before
    // using them.
    if (!file.Find(m_nPlayerListIndex, &element)) {
        return 0;
    }
    ReadCharacterInfo(file.m_pRes, &element, classCount, classes, classLevels, experience);
    return 1;
}

void CQVSPlayer::ReadCharacterInfo(const CResGFF* gff, const CResStruct* element, uint8_t& classCount,
                                   int32_t* classes, uint8_t* classLevels, uint32_t& experience) {
    int found = 0;
    experience = gff->ReadFieldDWORD(element, "Experience", found, 0);
    // Set before the list is looked up, so an element without "ClassList" reports its experience
    // and no classes.
    classCount = 0;
    CResList list;
    if (!gff->GetList(&list, element, "ClassList")) {
        return;
    }
    uint32_t count = gff->GetListCount(&list);
    // A creature has two classes at most.
    for (uint32_t i = 0; i < count && classCount < 2; ++i) {
        CResStruct entry;
        if (!gff->GetListElement(&entry, &list, i)) {
            break;
        }
        // An entry without these fields still counts, as class -1 at level 0. With three entries
        // only the first two are taken, which keeps the writes inside two-element arrays.
        classes[classCount] = gff->ReadFieldINT(&entry, "Class", found, -1);
        classLevels[classCount] = static_cast<uint8_t>(gff->ReadFieldSHORT(&entry, "ClassLevel", found, 0));
        ++classCount;
    }
}

CQelString CQVSPlayer::MakeVaultFileName(const CQelString& fullName, const CQelArrayList<CQelString>& taken) {
    // The lambda captures nothing so that it can be passed as a plain function pointer; the list
    // travels through context instead.
    auto inUse = [](const CQelString& name, void* context) {
        // The taken names carry their extension and the candidate does not: "bob" is in use when
        // the list holds "bob.qic".
        return static_cast<const CQelArrayList<CQelString>*>(context)->Contains(name + ".qic") ? 1 : 0;
    };
    // The cast only fits the list to the untyped context; inUse reads it as const again.
    return QelCharacterFileName(fullName, inUse, const_cast<CQelArrayList<CQelString>*>(&taken));
}

// Writes the character as a new file in the player's own folder.
int CQVSPlayer::WriteNewVaultFile(CResGFF& gff) {
    CQelString player = GetPlayerName();
    CQVSObject* object = GetGameObject();
    if (!IsSafeFolderName(player) || g_pQelBase == nullptr || object == nullptr) {
        return 0;
    }
    // From here on saves follow the player-folder rules, including the folder-name check in
    // SaveServerCharacter.
    m_nCharacterType = CHARACTER_PLAYER_FOLDER;
    CQelString folder = CQelString(kPlayerCharacterVault) + player;
    if (g_pQelResMan != nullptr) {
        g_pQelResMan->CreateDirectory2(folder);
    }
    CQelArrayList<CQelString> taken;
    g_pQelBase->GetDirectoryList(&taken, folder + "\\", kCharacterResourceType, 0, 1);
    // The object must be a creature, which SaveServerCharacter has checked before calling.
    CQelString name = MakeVaultFileName(FullName(object->AsQVSCreature()), taken);
    if (!gff.WriteGFFFile(folder + "\\" + name, kCharacterResourceType)) {
        return 0;
    }
    // Set only after a successful write, so the next save goes to this same file instead of making
    // another.
    m_cCharacterFile = CResRef(name.CStr());
    return 1;
}

int CQVSPlayer::SaveServerCharacter() {
    if (m_nCharacterType != CHARACTER_SERVER_VAULT && m_nCharacterType != CHARACTER_PLAYER_FOLDER) {
        return 0;
    }
    CQVSObject* object = GetGameObject();
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (creature == nullptr || s_cCalls.SaveCreature == nullptr) {
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    {
        // The block ends before any file is written: the fields are in the GFF by then, and the
        // disguise is back on the creature.
        DisguiseLift lift(creature);
        if (!gff.CreateGFFFile(&top, "QIC ", "V2.0") || !s_cCalls.SaveCreature(creature, &gff, &top)) {
            return 0;
        }
    }
    CQelString name;
    m_cCharacterFile.CopyToString(name);
    int written = 0;
    // An empty name means no character file was read or written yet. That case, an unusable name
    // and a failed write all leave written at 0 and fall through to a new vault file.
    if (name.CStr()[0] != '\0' && IsSafePathComponent(name.CStr()) &&
        (m_nCharacterType != CHARACTER_PLAYER_FOLDER || IsSafeFolderName(GetPlayerName()))) {
        written = gff.WriteGFFFile(CharacterFolder(m_nCharacterType) + name, kCharacterResourceType);
    }
    if (!written && !WriteNewVaultFile(gff)) {
        return 0;
    }
    if (g_pQelResMan != nullptr) {
        // Listing the vault again lets the resource search find the file just written.
        g_pQelResMan->RemoveResourceDirectory(CQelString(kPlayerCharacterVault));
        g_pQelResMan->AddResourceDirectory(CQelString(kPlayerCharacterVault));
    }
    return 1;
}

int CQVSPlayer::PackCreatureIntoMessage() {
    CServerQelAppInternal* server = PlayerCharacterServer();
    CQVSObject* object = GetGameObject();
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    CQVSMessage* message = server != nullptr ? server->m_pQVSMessage : nullptr;
    if (creature == nullptr || message == nullptr || s_cCalls.SaveCreature == nullptr) {
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "QIC ", "V2.0")) {
        return 0;
    }
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    {
        DisguiseLift lift(creature);
        // Runs with the disguise already lifted, so the packed combat values are those of the
        // undisguised creature.
        UpdateCombatInformation(creature);
        int saved = s_cCalls.SaveCreature(creature, &gff, &top) && gff.WriteGFFData(bytes, size);
        if (!saved || size > bytes.size()) {
            UpdateCombatInformation(creature);
            return 0;
        }
    }
    // The disguise is back on here, so the values are computed once more for the creature as it
    // now stands.
    UpdateCombatInformation(creature);
    // Started only once the bytes are ready, so the failures above leave the server's message
    // untouched.
    message->CreateWriteMessage(4096, 0xFFFFFFFFu, 1);
    CQelLocString first = creature->GetFirstName();
    CQelLocString last = creature->GetLastName();
    message->WriteCQelLocStringServer(first, 0);
    message->WriteCQelLocStringServer(last, 0);
    // A frame may carry 65,536 bytes: a larger character is refused, not cut.
    if (static_cast<uint64_t>(message->PeekAtWriteMessageSize()) + 4 + size > CQVMessage::kMaxMessageSize) {
        // The sum counts what is written so far, 4 bytes for the size and the file itself: after
        // 100 bytes, a file of up to 65,432 fits. It is done in 64 bits so that a huge size cannot
        // wrap round and pass.
        CQelDebug::Warning(__LINE__, __FILE__, "Character file too large for one message; not sent");
        // Starts over with an empty message, dropping the two names already written.
        message->CreateWriteMessage(0, 0xFFFFFFFFu, 1);
        return 0;
    }
    // The size goes ahead of the bytes so that the receiver knows how many to read; the order is
    // first name, last name, size, file.
    message->WriteDWORD(size);
    message->WriteVOIDPtr(bytes.data(), size);
    return 1;
}
