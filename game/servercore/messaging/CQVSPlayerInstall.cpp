// Hands the player records to the module, the saves and the placed objects
// that ask about them; installed when the server starts its services.
#include "CLastUpdateObject.h"
#include "CQVSDoor.h"
#include "CQVSModuleServices.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"

namespace {

// The transition picture goes to the player who controls the creature.
void SetTransitionPicture(CQVSObject* creature, int mode, const CQelString& name) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSPlayer* player =
        server != nullptr && creature != nullptr ? server->GetClientObjectByObjectId(creature->m_idSelf) : nullptr;
    if (player != nullptr) {
        player->SetAreaTransitionBMP(mode, name);
    }
}

int GetContainerViewers(uint64_t placeableId, uint64_t* out, int max) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr || out == nullptr) {
        return 0;
    }
    int count = 0;
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr && count < max;
         pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        if (player->m_pContainerGUI->m_oidContainer == placeableId && player->GetGameObject() != nullptr) {
            out[count++] = player->m_oidNWSObject;
        }
    }
    return count;
}

// A delete setter's value goes to the object's record in the list of the
// player who steers a creature; 1 when such a record took it.
int SetPlayerUpdateRecordField(uint64_t objectId, int field, int32_t value) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr) {
        return 0;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        CQVSObject* object = player->GetGameObject();
        if (object == nullptr || object->AsQVSCreature() == nullptr) {
            continue;
        }
        CLastUpdateObject* record = player->GetLastUpdateObject(objectId);
        if (record == nullptr) {
            return 0;
        }
        int32_t* fields[3] = {&record->m_nFadeOutTime, &record->m_bDeleteNoFade, &record->m_bKeepCorpse};
        if (field < 0 || field > 2) {
            return 0;
        }
        *fields[field] = value;
        return 1;
    }
    return 0;
}

}  // namespace

void CQVSPlayer::InstallCalls() {
    CQVSObject::ServerCalls objects = CQVSObject::GetServerCalls();
    objects.SetPlayerUpdateRecordField = SetPlayerUpdateRecordField;
    CQVSObject::SetServerCalls(objects);
    g_cQVSModuleServices.ClearPlayerOnDestroyGame = [](CQVSPlayer* player) { player->ClearPlayerOnDestroyGame(); };
    g_cSaveGameServices.SaveServerCharacter = [](CQVSPlayer* player) { return player->SaveServerCharacter(); };
    CQVSDoor::Calls doors = CQVSDoor::GetCalls();
    doors.SetAreaTransitionBMP = SetTransitionPicture;
    CQVSDoor::SetCalls(doors);
    CQVSTrigger::Calls triggers = CQVSTrigger::GetCalls();
    triggers.SetAreaTransitionBMP = SetTransitionPicture;
    CQVSTrigger::SetCalls(triggers);
    CQVSPlaceable::Calls placeables = CQVSPlaceable::GetCalls();
    placeables.GetContainerViewers = GetContainerViewers;
    CQVSPlaceable::SetCalls(placeables);
}
