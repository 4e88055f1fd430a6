// Writes character files into the corpus folder given as the argument, as the
// server's own writer saves a player's creature: a plain one and one with a
// class, each sent under both names and both login kinds.
#include "../common/FuzzCreatureSeeds.h"
#include "../common/FuzzDemoServer.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "SeedCorpus.h"

namespace {

std::string CharacterFile(CQVSCreature& creature) {
    return qelfuzz::SavedCreatureBytes(creature, "QIC ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString("Tamsin"), "FirstName");
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::DemoServer server;
    server.Start();
    auto* plain = new CQVSCreature();
    auto* classed = new CQVSCreature();
    classed->m_pStats->m_bIsPC = 1;
    classed->m_pStats->AddClass(1, 3);
    classed->m_nBaseHitPoints = 12;
    const std::string plainBytes = CharacterFile(*plain);
    const std::string classedBytes = CharacterFile(*classed);
    delete plain;
    delete classed;
    return qeltest::WriteSeedCorpus(argc, argv,
                                    {{"plain_temp.qic", std::string(1, '\0') + plainBytes},
                                     {"plain_vault.qic", std::string(1, '\1') + plainBytes},
                                     {"classed_temp_new.qic", std::string(1, '\2') + classedBytes},
                                     {"classed_vault_new.qic", std::string(1, '\3') + classedBytes}});
}
