// Writes saved combat rounds into the corpus folder given as the argument:
// a round not started and a running one with records and queued actions.
#include "CQVSCombatRound.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Save(CQVSCombatRound& round) {
    return qeltest::WriteGffBytes("BIC ", [&](CResGFF& gff, CResStruct& top) { round.SaveCombatRound(&gff, &top); });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    CQVSCombatRound idle(nullptr);
    CQVSCombatRound running(nullptr);
    running.m_bRoundStarted = 1;
    running.m_nRoundLength = 3000;
    running.m_nTimer = 1200;
    running.m_bRoundPaused = 1;
    running.m_nPauseTimer = 700;
    running.m_pcAttackData[0].m_nDamage[2] = 9;
    running.m_lstSpecialAttacks = {11, 26};
    running.m_lstSpecialAttackIds = {1};
    for (uint8_t kind : {1, 6, 13}) {
        auto* action = new CQVSCombatRoundAction();
        action->m_nActionType = kind;
        action->m_nActionTimer = 100 * kind;
        running.m_lstScheduledActions.push_back(action);
    }
    return qeltest::WriteSeedCorpus(argc, argv, {{"idle.gff", Save(idle)}, {"running.gff", Save(running)}});
}
