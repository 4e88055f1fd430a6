// Writes saved creatures into the corpus folder given as the argument: a
// plain one and one with two classes, perceptions and special abilities.
#include "../common/FuzzDemoServer.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Save(CQVSCreature& creature) {
    return qeltest::WriteGffBytes("UTC ", [&](CResGFF& gff, CResStruct& top) { creature.SaveCreature(&gff, &top); });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::DemoServer server;
    server.Start();
    auto* plain = new CQVSCreature();
    auto* full = new CQVSCreature();
    full->m_pStats->m_bIsPC = 0;
    full->m_pStats->AddClass(1, 2);
    full->m_pStats->SetCONBase(14);
    full->m_nBaseHitPoints = 30;
    full->m_nCurrentHitPoints = 20;
    full->AddToVisibleList(0x7F000010, 1, 1, 2, 1);
    CQVSCreatureStats_SpecialAbility ability;
    ability.m_nPower = 7;
    full->m_pStats->m_lstSpecialAbilities.push_back(ability);
    const std::string plainBytes = Save(*plain);
    const std::string fullBytes = Save(*full);
    delete plain;
    delete full;
    return qeltest::WriteSeedCorpus(argc, argv, {{"plain.gff", plainBytes}, {"full.gff", fullBytes}});
}
