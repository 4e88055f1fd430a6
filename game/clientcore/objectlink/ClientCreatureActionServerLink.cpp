// The server half of what the creature's action menus, handlers and speech
// ask (CQVCCreatureActionServices): the server creature's statistics, items,
// reputation and form, the story's global numbers and scripts, and the
// party table's solo mode.
#include <cmath>

#include "CGameObject.h"
#include "CQVCCreatureActionServices.h"
#include "CQVGlobalVariableTable.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSModuleServices.h"
#include "CQVSObject.h"
#include "CQVSObjectActionHandlers.h"
#include "CServerQelAppInternal.h"
#include "ClientObjectServerLink.h"

namespace {

// Null when there is no server application, so the callers below check it before use.
CServerQelAppInternal* Server() {
    return CServerQelAppInternal::s_pInternal;
}

CQVSCreature* AsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Null for a missing object, for one that is not a creature and for a creature without statistics;
// the entries below turn that into their default answer.
CQVSCreatureStats* StatsOf(CQVSObject* object) {
    CQVSCreature* creature = AsCreature(object);
    return creature != nullptr ? creature->m_pStats : nullptr;
}

// Takes the client's id of an item and converts it before asking the server. Null comes back
// without a server, for the invalid id, for an unknown object and for one that is not an item.
CQVSItem* ItemById(uint64_t id) {
    CServerQelAppInternal* server = Server();
    if (server == nullptr || id == CQVSObject::INVALID_OBJECT_ID) {
        return nullptr;
    }
    CGameObject* found = server->GetGameObject(CServerQelAppInternal::ClientToServerObjectId(id));
    return found != nullptr ? found->AsQVSItem() : nullptr;
}

}  // namespace

void InstallClientCreatureActionServerLink() {
    // The entries capture nothing and look the server up at each call, so they follow a server
    // that starts or ends after this installation.
    CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    a.GetPsiItemMask = [](CQVSObject* object) {
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        return creature != nullptr ? creature->GetPsiItemMask() : 0;
    };
    a.IsPlotItem = [](uint64_t id) {
        CQVSItem* item = ItemById(id);
        return item != nullptr && item->m_bPlotObject ? 1 : 0;
    };
    // The creature comes as a server object but the item as a client id, so only the item goes
    // through the lookup. Either one missing answers 0.
    a.CanUseItem = [](CQVSObject* object, uint64_t id, int ignoreLevel, int flag) {
        CQVSCreature* creature = AsCreature(object);
        CQVSItem* item = ItemById(id);
        return creature != nullptr && item != nullptr ? creature->CanUseItem(item, ignoreLevel, flag) : 0;
    };
    a.GetCanUseSkill = [](CQVSObject* object, uint8_t skill) {
        CQVSCreatureStats* stats = StatsOf(object);
        return stats != nullptr ? stats->GetCanUseSkill(skill) : 0;
    };
    a.HasSpell = [](CQVSObject* object, uint32_t power) {
        CQVSCreatureStats* stats = StatsOf(object);
        return stats != nullptr ? stats->HasSpell(0, static_cast<int32_t>(power), 0) : 0;
    };
    // The state is written only when 1 is returned; after a 0 the caller's variable holds its old
    // value.
    a.GetAIState = [](CQVSObject* object, uint16_t* state) {
        CQVSCreatureStats* stats = StatsOf(object);
        if (stats == nullptr) {
            return 0;
        }
        *state = stats->m_nAIState;
        return 1;
    };
    a.SetAIState = [](CQVSObject* object, uint16_t state) {
        if (CQVSCreatureStats* stats = StatsOf(object)) {
            stats->m_nAIState = state;
        }
    };
    a.SetCurrentForm = [](CQVSObject* object, int form) {
        if (CQVSCreature* creature = AsCreature(object)) {
            creature->m_nCurrentForm = form;
        }
    };
    a.GetGlobalNumber = [](const char* name) { return CQVSCreature::GetGlobalNumber(name); };
    // The number is narrowed to a char before it is stored, so callers must keep to that range:
    // 300 would arrive as 44. Without a server the call does nothing.
    a.SetGlobalNumber = [](const char* name, int value) {
        if (CServerQelAppInternal* server = Server()) {
            server->m_cGlobalVariableTable.SetValueNumber(CQelString(name), static_cast<char>(value));
        }
    };
    // The script gets the caller's server id, so a call without a caller runs nothing.
    a.RunScript = [](const char* script, CQVSObject* caller) {
        if (g_cQVSModuleServices.RunScript != nullptr && caller != nullptr) {
            g_cQVSModuleServices.RunScript(CQelString(script), caller->m_idSelf);
        }
    };
    a.GetSoloMode = [] {
        CServerQelAppInternal* server = Server();
        return server != nullptr && server->m_cPartyTable.m_bSoloMode ? 1 : 0;
    };
    // An object that is not a creature gets the fixed rate 37, not 0.
    a.GetGlowBladeThrowRate = [](CQVSObject* object) {
        CQVSCreature* creature = AsCreature(object);
        return creature != nullptr ? creature->m_fGlowBladeThrowRate : 37.0f;
    };
    a.GetDead = [](CQVSObject* object) { return object != nullptr ? object->GetDead() : 0; };
    // With either side missing the answer is 50, so a caller can't tell that case from a real
    // reputation of 50.
    a.GetReputation = [](CQVSObject* object, CQVSObject* creature) {
        return object != nullptr && creature != nullptr
                   ? CQVSObjectActionHandlers::GetReputation(object, creature->m_idSelf, 0)
                   : 50;
    };
    // An object that is not a door answers 1, the same as a door whose state is 1.
    a.GetDoorOpenState = [](CQVSObject* object) {
        CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr;
        return door != nullptr ? static_cast<int>(door->GetOpenState()) : 1;
    };
    // The null checks come first because the later tests read both items; two ids that find
    // nothing do not match. CompareItem runs only when base item and model variation already
    // agree.
    a.ItemsMatch = [](uint64_t first, uint64_t second) {
        CQVSItem* a1 = ItemById(first);
        CQVSItem* a2 = ItemById(second);
        return a1 != nullptr && a2 != nullptr && a1->m_nBaseItem == a2->m_nBaseItem &&
                       a1->m_nModelVariation == a2->m_nModelVariation && a1->CompareItem(a2)
                   ? 1
                   : 0;
    };
    a.GetTag = [](CQVSObject* object) { return object != nullptr ? object->m_sTag : CQelString(); };
    // A script's SetOrientOnClick sets the "NotReorienting" switch: such an
    // object turns to whoever starts talking to it, while it takes orders.
    a.GetOrientOnClick = [](CQVSObject* object) {
        return object != nullptr && !object->m_bReorienting && object->m_bCommandable ? 1 : 0;
    };
    // Turns a server object toward a creature given by its client id; when either can't be found,
    // the orientation stays.
    a.FaceObject = [](CQVSObject* object, uint64_t creature) {
        CServerQelAppInternal* server = Server();
        CGameObject* found =
            server != nullptr ? server->GetGameObject(CServerQelAppInternal::ClientToServerObjectId(creature)) : nullptr;
        CQVSObject* target = found != nullptr ? found->AsQVSObject() : nullptr;
        if (object == nullptr || target == nullptr) {
            return;
        }
        Vector facing = target->m_vPosition - object->m_vPosition;
        // Dropping the height keeps the facing level: an offset of (3, 4, 5) becomes (3, 4, 0),
        // with length 5 and facing (0.6, 0.8, 0).
        facing.z = 0.0f;
        const float length = std::sqrt(facing.x * facing.x + facing.y * facing.y);
        // Two objects at the same spot on the ground give length 0 and no direction, so the
        // division is skipped and the old orientation kept.
        if (length > 0.0f) {
            object->SetOrientation(facing * (1.0f / length));
        }
    };
}
