// Reads the input as a player's level-up request for a creature the first
// byte describes (LevelUpFuzzRules.h) and checks and applies it. A refused
// level leaves the creature as it was; an applied one is taken back at
// once, which for a player character must restore every statistic the
// level touched.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CQVLevelStats.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"
#include "LevelUpFuzzRules.h"

namespace {

// What a level changes and taking it back restores (not the current hit
// and Psi points, the unspent skill points or the number of class slots).
struct Snapshot {
    std::vector<int> values;
    std::vector<int8_t> ranks;
    std::vector<uint16_t> feats;
    std::vector<int32_t> known[CQVSCreatureStats::kMaxClasses];
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(CQVSCreature* creature) {
    CQVSCreatureStats* s = creature->m_pStats;
    Snapshot snapshot;
    snapshot.values = {s->GetClassLevel(0, 0),
                       s->GetClassLevel(1, 0),
                       creature->m_nBaseHitPoints,
                       s->m_nBasePsiPoints,
                       s->m_nStrengthBase,
                       s->m_nDexterityBase,
                       s->m_nConstitutionBase,
                       s->m_nIntelligenceBase,
                       s->m_nWisdomBase,
                       s->m_nCharismaBase,
                       static_cast<int>(s->m_lstFeatUses.size()),
                       static_cast<int>(s->m_lstLevelStats.size())};
    snapshot.ranks = s->m_lstSkillRanks;
    snapshot.feats = s->m_lstFeats;
    // A power given up and learned back returns at the end of its list.
    for (int slot = 0; slot < CQVSCreatureStats::kMaxClasses; ++slot) {
        snapshot.known[slot] = s->m_ClassInfo[slot].m_lstKnownPowers[0];
        std::sort(snapshot.known[slot].begin(), snapshot.known[slot].end());
    }
    return snapshot;
}

CQVSCreature* NewCreature(uint8_t selector) {
    CQVSCreature* creature = new CQVSCreature();
    CQVSCreatureStats* stats = creature->m_pStats;
    creature->m_nMultiplierSet = 0;
    creature->m_nBaseHitPoints = 20;
    creature->m_nCurrentHitPoints = 20;
    stats->m_bIsPC = (selector & levelupfuzz::kCompanion) ? 0 : 1;
    stats->m_nRace = 0;
    stats->m_ClassInfo[0].m_nClass = (selector & levelupfuzz::kPsiClass) ? 3 : 0;
    stats->m_ClassInfo[0].m_nLevel = static_cast<uint8_t>((selector & levelupfuzz::kLevelMask) + 1);
    if (selector & levelupfuzz::kSecondClass) {
        stats->AddClass(1, 1);
    }
    stats->SetSTRBase(12);
    stats->SetINTBase(12);
    stats->SetWISBase(14);
    stats->SetSkillRank(0, 2);
    stats->m_nSkillPoints = 3;
    stats->AddFeat(0);
    stats->AddFeat(4);
    stats->AddKnownSpell(0, 0);
    stats->AddKnownSpell(0, 1);
    stats->m_nCurrentPsiPoints = 40;
    stats->m_nExperience = 100000;
    return creature;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qeltest::CreatureSandbox* sandbox = [] {
        auto* world = new qeltest::CreatureSandbox(levelupfuzz::Rules(), 1);
        std::atexit([] { delete sandbox; });
        return world;
    }();
    if (size < 1 || size > 4096) {
        return 0;
    }
    CQVSCreature* creature = NewCreature(data[0]);
    CQVSCreatureStats* stats = creature->m_pStats;
    CQVSMessage* message = sandbox->Internal()->m_pQVSMessage;
    std::vector<uint8_t> body(data + 1, data + size);
    message->SetReadMessage(body.data(), static_cast<uint32_t>(body.size()), 0, 0);
    auto* record = new CQVLevelStats();
    const Snapshot before = Take(creature);
    if (!message->ReadLevelUpRequest(creature, record) || !stats->ValidateLevelUp(record)) {
        delete record;
        if (!(Take(creature) == before)) {
            std::abort();  // a refused level changed the creature
        }
    } else {
        if (stats->m_lstLevelStats.empty() || stats->m_lstLevelStats.back() != record) {
            std::abort();  // the history owns an applied level
        }
        stats->LevelDown(record);
        if (stats->m_bIsPC && !(Take(creature) == before)) {
            std::abort();  // taking the level back is not its inverse
        }
    }
    delete creature;
    sandbox->TakeEvents();
    return 0;
}
