// Writes the seed corpus of fuzz_saved_game into the folder given as the
// argument: the "REPUTE" file of the demo module stored as a game in progress
// by the server's own save, a character file, a stored party table and the
// area's explored map as the area saves it; a sound-object and a waypoint
// template as their objects save them.
#include <string>
#include <vector>

#include "../common/FuzzDemoServer.h"
#include "../common/FuzzServerObjects.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSModule.h"
#include "CQVSModuleSave.h"
#include "CQVSSoundObject.h"
#include "CQVSWaypoint.h"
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

int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::DemoServer server;
    server.Start();
    if (!server.LoadModule("demo") || CServerQelAppSave::StoreCurrentModule(server.App()) != 1) {
        return 1;
    }
    CQVSModuleSave save(server.App(), *server.App().GetModule());
    if (!save.SaveModuleFAC()) {
        return 1;
    }
    const std::string repute = qelfuzz::DemoServer::ReadAliasFile("GAMEINPROGRESS:REPUTE", CQVSModuleSave::kTypeFac);
    CQVSModule* module = server.App().GetModule();
    CQVSAreaMap* map = module->GetAreaMap();
    map->Initialize(1, 88, 0, 0, 0, 0.0f, 0.0f, 20.0f, 10.0f, 588, 294, 1);
    map->SetWorldPointExplored(Vector(4.0f, 6.0f, 0.0f), 5);
    CQVSArea* area = module->GetArea();
    const std::string mapBytes = qelfuzz::SavedGffBytes("GIT ", [&](CResGFF* gff, CResStruct* top) {
        return area->SaveMaps(gff, top);
    });
    CQVSSoundObject sound;
    sound.m_sTag = CQelString("snd_fuzz");
    sound.m_bLooping = 1;
    sound.m_aSounds.Add(CResRef("beep"));
    CQVSWaypoint waypoint;
    waypoint.m_sTag = CQelString("wp_fuzz");
    waypoint.m_bHasMapNote = 1;
    const std::vector<qeltest::NamedSeed> seeds = {
        {"sound", std::string(1, '\3') +
                      qelfuzz::SavedGffBytes("UTS ", [&](CResGFF* g, CResStruct* t) { return sound.Save(g, t); })},
        {"waypoint", std::string(1, '\3') + qelfuzz::SavedGffBytes("UTW ", [&](CResGFF* g, CResStruct* t) {
                         return waypoint.SaveWaypoint(g, t);
                     })},
        {"map", std::string(1, '\2') + mapBytes},
        {"repute", std::string(1, '\0') + repute},
        {"character", std::string(1, '\1') + qeltest::WriteGffBytes("QIC ", Character)},
        {"party", std::string(1, '\1') + qeltest::WriteGffBytes("IFO ", PartyTable)},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
