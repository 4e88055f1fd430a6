// Writes a saved faction file of three factions with changed cells, and one
// without a cell list, into the corpus folder given as the argument.
#include <string>
#include <vector>

#include "CFactionManager.h"
#include "CQVSFaction.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Factions(int withCells) {
    CFactionManager manager;
    for (const char* name : {"player", "hostile_1", "friendly_1"}) {
        CQVSFaction* faction = new CQVSFaction(&manager);
        faction->m_sName = name;
    }
    manager.LoadReputations();
    manager.SetNPCFactionReputation(0, 1, 0);
    manager.SetNPCFactionReputation(2, 1, 35);
    return qeltest::WriteGffBytes("FAC ", [&](CResGFF& gff, CResStruct& top) {
        CResList list;
        gff.AddList(&list, &top, "FactionList");
        manager.SaveFactions(&gff, &list);
        if (withCells) {
            gff.AddList(&list, &top, "RepList");
            manager.SaveReputations(&gff, &list);
        }
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<qeltest::NamedSeed> seeds = {
        {"repute.fac", Factions(1)},
        {"repute_nocells.fac", Factions(0)},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
