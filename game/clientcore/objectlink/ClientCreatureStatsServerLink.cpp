// The server half of what the client statistics ask
// (CQVCCreatureStatsServices): the twin's level-balance values and body
// armour and tag, and the story globals.
#include "CQVBaseItem.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CServerQelAppInternal.h"
#include "ClientObjectServerLink.h"

namespace {

constexpr uint32_t kStatsBodySlot = 0x2;

// Returns 0 with both outputs untouched when there is no twin. A player character or party member
// always reports a multiplier set of 0, whatever the twin itself stores.
int GetTwinLevelBalance(CQVCCreature* owner, int* multiplierSet, int* levelAtSpawn) {
    CQVSCreature* twin = owner != nullptr ? owner->GetServerCreature() : nullptr;
    if (twin == nullptr) {
        return 0;
    }
    // A twin without statistics does not count as a player. The spawn level below is read as a
    // signed byte, so a stored 0xFF comes out as -1 and not 255.
    const bool player = twin->m_pStats != nullptr && twin->m_pStats->m_bIsPC;
    *multiplierSet = player || twin->m_bPartyMember ? 0 : twin->m_nMultiplierSet;
    *levelAtSpawn = static_cast<int8_t>(twin->m_nPCLevelAtSpawn);
    return 1;
}

// Three answers: -1 without a twin, 1 for unarmoured, 0 for armoured. Callers must not use the
// result as a plain truth value, since -1 would count as true.
int GetTwinBodyUnarmoured(CQVCCreature* owner) {
    CQVSCreature* twin = owner != nullptr ? owner->GetServerCreature() : nullptr;
    if (twin == nullptr) {
        return -1;
    }
    CQVSItem* body = twin->GetItemInSlot(kStatsBodySlot);
    if (body == nullptr) {
        return 1;
    }
    // A worn item still counts as unarmoured if its base armour class is 0. An item without a base
    // item counts as armoured.
    CQVBaseItem* base = body->GetBaseItem();
    return base != nullptr && base->m_nBaseAC == 0 ? 1 : 0;
}

int GetTwinTag(CQVCCreature* owner, CQelString* tag) {
    CQVSCreature* twin = owner != nullptr ? owner->GetServerCreature() : nullptr;
    if (twin == nullptr || tag == nullptr) {
        return 0;
    }
    *tag = twin->m_sTag;
    return 1;
}

}  // namespace

void InstallClientCreatureStatsServerLink() {
    CQVCCreatureStatsServices& s = g_cQVCCreatureStatsServices;
    s.GetTwinLevelBalance = GetTwinLevelBalance;
    s.GetTwinBodyUnarmoured = GetTwinBodyUnarmoured;
    s.GetTwinTag = GetTwinTag;
    // A missing server gives 0. The cast through signed char makes the result the same whether or
    // not plain char is signed: a byte of 0xFF is -1 either way.
    s.GetGlobalNumber = [](const CQelString& name) {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        char value = 0;
        if (server != nullptr) {
            server->m_cGlobalVariableTable.GetValueNumber(name, value);
        }
        return static_cast<int>(static_cast<signed char>(value));
    };
    s.GetGlobalNumberByHandle = [](const CQelString& name, CQVCCreatureStatsServices::GlobalHandle* handle) {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        char value = 0;
        // The handle is touched only when a server exists, and must not be null then.
        if (server != nullptr) {
            server->m_cGlobalVariableTable.GetValueNumber(name, handle->stamp, handle->index, value);
        }
        return static_cast<int>(static_cast<signed char>(value));
    };
}
