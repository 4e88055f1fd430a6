// Hands the player records to the module, the saves and the placed objects
// that ask about them; installed when the server starts its services.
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

}  // namespace

void CQVSPlayer::InstallCalls() {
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
