// A creature's faction and its standing toward other factions.
#include "CQVSCreature.h"

#include "CFactionManager.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"

CQVSFaction* CQVSCreature::GetFaction() {
    CFactionManager* manager = CFactionManager::Current();
    return manager != nullptr && m_pStats != nullptr ? manager->GetFaction(m_pStats->m_nFactionId) : nullptr;
}

// A party member counts as faction 0 on either side, whatever its statistics say, and two party
// members get 100 without the manager being asked. The caller's otherFaction is used whenever
// otherId does not name a party member.
int CQVSCreature::GetCreatureReputation(uint64_t otherId, int otherFaction) {
    CFactionManager* manager = CFactionManager::Current();
    CQVSObject* found = LookUpServerObject(otherId);
    CQVSCreature* other = found != nullptr ? found->AsQVSCreature() : nullptr;
    if (other != nullptr && other->m_bPartyMember) {
        if (m_bPartyMember) {
            return 100;
        }
        otherFaction = 0;
    }
    if (manager == nullptr) {
        return CFactionManager::REPUTATION_NEUTRAL;
    }
    // A creature without statistics is rated as faction 0 too, so the manager still gets a valid
    // pair.
    const int own = m_bPartyMember || m_pStats == nullptr ? 0 : m_pStats->m_nFactionId;
    return manager->GetNPCFactionReputation(otherFaction, own);
}

void CQVSCreature::AdjustReputation(int faction, int delta) {
    CFactionManager* manager = CFactionManager::Current();
    if (manager == nullptr || m_pStats == nullptr || !manager->GetIsNPCFaction(faction) ||
        faction == m_pStats->m_nFactionId) {
        return;
    }
    // The new value is the current one plus delta: 50 with a delta of -20 is written as 30. No
    // limit is applied here.
    const int own = m_pStats->m_nFactionId;
    manager->SetNPCFactionReputation(own, faction, manager->GetNPCFactionReputation(faction, own) + delta);
}
