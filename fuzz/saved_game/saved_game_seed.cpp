// Writes the seed corpus of fuzz_saved_game into the folder given as the
// argument: the demo module stored as a game in progress by the server's own
// save, its "REPUTE" file, and a character file and a stored party table.
#include <string>
#include <vector>

#include "../common/FuzzDemoServer.h"
#include "CQVSModule.h"
#include "CQVSModuleSave.h"
#include "CServerQelAppSave.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

void Character(CResGFF& gff, CResStruct& top) {
    gff.WriteFieldCQelString(&top, CQelString("Tamsin"), "FirstName");
    gff.WriteFieldDWORD(&top, 1500, "Experience");
    gff.WriteFieldINT(&top, 3, "CreatureSize");
}

void PartyTable(CResGFF& gff, CResStruct& top) {
    CResList players;
    gff.AddList(&players, &top, "Mod_PlayerList");
    for (int p = 0; p < 2; ++p) {
        CResStruct element;
        gff.AddListElement(&element, &players, 0xBEEF);
        gff.WriteFieldDWORD(&element, 7 + p, "ObjectId");
        gff.WriteFieldFLOAT(&element, 2.0f, "XPosition");
        gff.WriteFieldFLOAT(&element, 0.0f, "XOrientation");
        gff.WriteFieldFLOAT(&element, 1.0f, "YOrientation");
    }
}

}  // namespace

int main(int argc, char** argv) {
    qelfuzz::DemoServer server;
    server.Start();
    if (!server.LoadModule("demo") || CServerQelAppSave::StoreCurrentModule(server.App()) != 1) {
        return 1;
    }
    const std::string capsule = qelfuzz::DemoServer::ReadAliasFile("GAMEINPROGRESS:demo", 2057);
    CQVSModuleSave save(server.App(), *server.App().GetModule());
    if (!save.SaveModuleFAC()) {
        return 1;
    }
    const std::string repute = qelfuzz::DemoServer::ReadAliasFile("GAMEINPROGRESS:REPUTE", 2038);
    const std::vector<qeltest::NamedSeed> seeds = {
        {"capsule", std::string(1, '\0') + capsule},
        {"repute", std::string(1, '\1') + repute},
        {"character", std::string(1, '\2') + qeltest::WriteGffBytes("QIC ", Character)},
        {"party", std::string(1, '\2') + qeltest::WriteGffBytes("IFO ", PartyTable)},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
