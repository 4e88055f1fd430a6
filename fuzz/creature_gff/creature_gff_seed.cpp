// Writes saved creatures into the corpus folder given as the argument: a
// plain one and one with two classes, perceptions and special abilities.
#include "../common/FuzzCreatureSeeds.h"
#include "../common/FuzzDemoServer.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::DemoServer server;
    server.Start();
    auto* plain = new CQVSCreature();
    CQVSCreature* full = qelfuzz::NewClassedCreature();
    full->AddToVisibleList(0x7F000010, 1, 1, 2, 1);
    CQVSCreatureStats_SpecialAbility ability;
    ability.m_nPower = 7;
    full->m_pStats->m_lstSpecialAbilities.push_back(ability);
    const std::string plainBytes = qelfuzz::SavedCreatureBytes(*plain, "UTC ");
    const std::string fullBytes = qelfuzz::SavedCreatureBytes(*full, "UTC ");
    delete plain;
    delete full;
    return qeltest::WriteSeedCorpus(argc, argv, {{"plain.gff", plainBytes}, {"full.gff", fullBytes}});
}
