#include "CQVSPlayer.h"

#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQelFile.h"
#include "CResGFF.h"
#include "CResIFO.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"
#include "PVXPaths.h"

CQVSPlayer::Calls CQVSPlayer::s_cCalls;

namespace {

const uint64_t kNoObject = CGameObject::INVALID_OBJECT_ID;

CServerQelAppInternal* Server() {
    return CServerQelAppInternal::s_pInternal;
}

// An element of a "Mod_PlayerList": of "TEMP:pifo" read into memory, or of
// the loaded module's own information resource, demanded while this lives.
struct PlayerListElement {
    std::vector<uint8_t> bytes;
    CResGFF pifo;
    CResGFF* gff = nullptr;
    CResIFO* demanded = nullptr;
    CResStruct element;

    ~PlayerListElement() {
        if (demanded != nullptr) {
            demanded->Release();
        }
    }

    int OpenPifo(int32_t index) {
        if (!CQVSPlayer::ReadFileBytes(CQelString("TEMP:pifo"), CResIFO::RESOURCE_TYPE, bytes) ||
            !pifo.LoadGFFFromMemory("IFO ", bytes.data(), static_cast<uint32_t>(bytes.size()))) {
            return 0;
        }
        gff = &pifo;
        return Find(index);
    }

    int OpenModule(int32_t index) {
        CServerQelAppInternal* server = Server();
        CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
        if (module == nullptr || module->m_pRes == nullptr || module->m_pRes->Demand() == nullptr) {
            return 0;
        }
        demanded = module->m_pRes;
        if (!demanded->m_bLoaded) {
            return 0;
        }
        gff = demanded;
        return Find(index);
    }

    int Find(int32_t index) {
        CResStruct top;
        CResList list;
        return index >= 0 && gff->GetTopLevelStruct(&top) && gff->GetList(&list, &top, "Mod_PlayerList") &&
               gff->GetListElement(&element, &list, static_cast<uint32_t>(index));
    }
};

}  // namespace

CQVSPlayer::CQVSPlayer(uint32_t playerId)
    : m_nPlayerID(playerId),
      m_nLanguage(0),
      m_nLoginState(LOGIN_NONE),
      m_bModuleReady(0),
      m_oidNWSObject(kNoObject),
      m_oidPCObject(kNoObject),
      m_oidLastObjectControlled(kNoObject),
      m_nLastUpdateTime(0),
      m_bAllowedToSave(1),
      m_nPlayerListIndex(-1),
      m_bRestoredFromPlayerList(0),
      m_nSavedCharacterIndex(-1),
      m_nCharacterType(CHARACTER_NONE),
      m_bPlayModuleCharacterListSubscribed(0) {}

CQVSPlayer::~CQVSPlayer() = default;

CQVSObject* CQVSPlayer::GetGameObject() {
    CServerQelAppInternal* server = Server();
    if (server == nullptr) {
        return nullptr;
    }
    CGameObject* object = server->GetGameObject(m_oidNWSObject);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

void CQVSPlayer::SetGameObject(CQVSObject* object) {
    m_oidNWSObject = object != nullptr ? object->m_idSelf : kNoObject;
}

CQelString CQVSPlayer::GetPlayerName() {
    CServerQelAppInternal* server = Server();
    CNetLayerPlayerInfo* info = server != nullptr && server->m_pNetLayer != nullptr
                                    ? server->m_pNetLayer->GetPlayerInfo(m_nPlayerID)
                                    : nullptr;
    return info != nullptr ? info->m_sPlayerName : CQelString();
}

int CQVSPlayer::ReadFileBytes(const CQelString& aliasPath, uint16_t type, std::vector<uint8_t>& out) {
    out.clear();
    CQelFile file(aliasPath, type, "rb");
    if (!file.FileOpened()) {
        return 0;
    }
    uint32_t size = file.GetSize();
    if (size == 0xFFFFFFFFu || size > kMaxCharacterFileSize) {
        return 0;
    }
    out.resize(size);
    if (size > 0 && file.Read(out.data(), 1, size) != size) {
        out.clear();
        return 0;
    }
    return 1;
}

int CQVSPlayer::IsCharacterFile(const void* data, uint32_t size) {
    if (data == nullptr || size > kMaxCharacterFileSize) {
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    return gff.LoadGFFFromMemory("QIC ", data, size) && gff.GetTopLevelStruct(&top);
}

CQVSCreature* CQVSPlayer::NewCharacterCreature(uint64_t id, uint8_t type) {
    CServerQelAppInternal* server = Server();
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    if (table == nullptr) {
        return nullptr;
    }
    auto* creature = new CQVSCreature(id);
    // The table refuses an id another object holds: such a creature could
    // not be reached and is dropped.
    CGameObject* holder = nullptr;
    if (table->GetGameObject(creature->m_idSelf, holder) != CGameObjectArray::SUCCESS) {
        uint64_t given = creature->m_idSelf;
        int added = given == kNoObject ? table->AddInternalObject(given, creature, 0)
                                       : table->AddObjectAtPos(given, creature);
        if (added == CGameObjectArray::SUCCESS) {
            creature->m_idSelf = given;
            holder = creature;
        }
    }
    if (holder != creature) {
        delete creature;
        return nullptr;
    }
    SetGameObject(creature);
    m_oidPCObject = creature->m_idSelf;
    if (type != CHARACTER_NONE) {
        m_nCharacterType = type;
    }
    return creature;
}

void CQVSPlayer::DestroyCharacterObject(CQVSObject* object) {
    CServerQelAppInternal* server = Server();
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    CGameObject* holder = nullptr;
    if (object != nullptr && table != nullptr &&
        table->GetGameObject(object->m_idSelf, holder) == CGameObjectArray::SUCCESS && holder == object) {
        table->Delete(object->m_idSelf);
    }
    delete object;
}

void CQVSPlayer::DropCharacterCreature(CQVSCreature* creature) {
    SetGameObject(nullptr);
    m_oidPCObject = kNoObject;
    DestroyCharacterObject(creature);
}

int CQVSPlayer::LoadCreatureData(const CQelString& aliasPath, const CResRef& file, CQVSCreature* creature) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(aliasPath, kCharacterResourceType, bytes)) {
        return 0;
    }
    m_cCharacterFile = file;
    CResGFF gff;
    CResStruct top;
    if (!gff.LoadGFFFromMemory("QIC ", bytes.data(), static_cast<uint32_t>(bytes.size())) ||
        !gff.GetTopLevelStruct(&top)) {
        return 1;
    }
    // Without the creature reader the creature stays as created.
    if (g_cQVSModuleServices.LoadCreature != nullptr &&
        !g_cQVSModuleServices.LoadCreature(creature, &gff, &top, 0)) {
        return 1;
    }
    return 0;
}

CQelString CQVSPlayer::CharacterFolder(uint8_t type) {
    CQelString folder("SERVERVAULT:");
    if (type == CHARACTER_PLAYER_FOLDER) {
        folder = folder + GetPlayerName() + "\\";
    }
    return folder;
}

int CQVSPlayer::LoadLocalCharacter() {
    CQVSCreature* creature = NewCharacterCreature(kNoObject, CHARACTER_LOCAL);
    if (creature == nullptr) {
        return 1;
    }
    int result = LoadCreatureData(CQelString("TEMP:temp_char"), CResRef("temp_char"), creature);
    if (s_cCalls.AddToParty != nullptr) {
        s_cCalls.AddToParty(creature);
    }
    if (result != 0) {
        DropCharacterCreature(creature);
    }
    return result;
}

int CQVSPlayer::LoadServerCharacter(const CResRef& file, int inPlayerFolder) {
    CQelString name;
    file.CopyToString(name);
    // The file name and the player's folder come from the client.
    if (!IsSafePathComponent(name.CStr()) ||
        (inPlayerFolder && !IsSafePathComponent(GetPlayerName().CStr()))) {
        return 1;
    }
    CQVSCreature* creature = NewCharacterCreature(kNoObject, CHARACTER_SERVER_VAULT);
    if (creature == nullptr) {
        return 1;
    }
    CQelString path =
        CharacterFolder(inPlayerFolder ? CHARACTER_PLAYER_FOLDER : CHARACTER_SERVER_VAULT) + name;
    int result = LoadCreatureData(path, file, creature);
    if (result != 0) {
        DropCharacterCreature(creature);
    }
    return result;
}

int CQVSPlayer::LoadCharacterFromIFO(int32_t index, int restore, int postProcess) {
    bool fromPifo = index == -1;
    PlayerListElement file;
    if (!(fromPifo ? file.OpenPifo(m_nSavedCharacterIndex) : file.OpenModule(index))) {
        return 0;
    }
    int found = 0;
    uint64_t id =
        file.gff->ReadFieldDWORD(&file.element, "ObjectId", found, static_cast<uint32_t>(kNoObject));
    // A character from "TEMP:pifo" enters the new module with a new id.
    CQVSCreature* creature = NewCharacterCreature(fromPifo ? kNoObject : id, CHARACTER_NONE);
    if (creature == nullptr) {
        return 0;
    }
    if (s_cCalls.AddToParty != nullptr) {
        s_cCalls.AddToParty(creature);
    }
    if (g_cQVSModuleServices.LoadCreature != nullptr &&
        !g_cQVSModuleServices.LoadCreature(creature, file.gff, &file.element, restore && !fromPifo)) {
        DropCharacterCreature(creature);
        return 0;
    }
    Vector position(file.gff->ReadFieldFLOAT(&file.element, "XPosition", found, 0.0f),
                    file.gff->ReadFieldFLOAT(&file.element, "YPosition", found, 0.0f),
                    file.gff->ReadFieldFLOAT(&file.element, "ZPosition", found, 0.0f));
    Vector orientation(file.gff->ReadFieldFLOAT(&file.element, "XOrientation", found, 1.0f),
                       file.gff->ReadFieldFLOAT(&file.element, "YOrientation", found, 0.0f),
                       file.gff->ReadFieldFLOAT(&file.element, "ZOrientation", found, 0.0f));
    creature->SetPosition(position, 0, 0, 0);
    creature->SetOrientation(orientation);
    m_bRestoredFromPlayerList = restore && !fromPifo;
    (void)postProcess;
    return 1;
}

int CQVSPlayer::GetCharacterInfoFromIFO(uint8_t& classCount, int32_t* classes, uint8_t* classLevels,
                                        uint32_t& experience) {
    PlayerListElement file;
    if (!file.OpenModule(m_nPlayerListIndex)) {
        return 0;
    }
    ReadCharacterInfo(file.gff, &file.element, classCount, classes, classLevels, experience);
    return 1;
}

void CQVSPlayer::ReadCharacterInfo(const CResGFF* gff, const CResStruct* element, uint8_t& classCount,
                                   int32_t* classes, uint8_t* classLevels, uint32_t& experience) {
    int found = 0;
    experience = gff->ReadFieldDWORD(element, "Experience", found, 0);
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
        classes[classCount] = gff->ReadFieldINT(&entry, "Class", found, -1);
        classLevels[classCount] = static_cast<uint8_t>(gff->ReadFieldSHORT(&entry, "ClassLevel", found, 0));
        ++classCount;
    }
}

int CQVSPlayer::SaveServerCharacter() {
    if (m_nCharacterType != CHARACTER_SERVER_VAULT && m_nCharacterType != CHARACTER_PLAYER_FOLDER) {
        return 0;
    }
    CQVSObject* object = GetGameObject();
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    CQelString name;
    m_cCharacterFile.CopyToString(name);
    if (creature == nullptr || s_cCalls.SaveCreature == nullptr || !IsSafePathComponent(name.CStr()) ||
        (m_nCharacterType == CHARACTER_PLAYER_FOLDER && !IsSafePathComponent(GetPlayerName().CStr()))) {
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "QIC ", "V2.0") || !s_cCalls.SaveCreature(creature, &gff, &top)) {
        return 0;
    }
    return gff.WriteGFFFile(CharacterFolder(m_nCharacterType) + name, kCharacterResourceType);
}
