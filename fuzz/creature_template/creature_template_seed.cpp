// Writes creature templates into the corpus folder given as the argument, as
// the creature's own writer saves them: a plain creature and one with two
// classes, scripts, a disguise, stealth and a position.
#include "../common/FuzzDemoServer.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

std::string Template(CQVSCreature& creature, bool extra) {
    return qeltest::WriteGffBytes("UTC ", [&](CResGFF& gff, CResStruct& top) {
        creature.SaveCreature(&gff, &top);
        if (extra) {
            gff.WriteFieldBYTE(&top, 1, "PM_IsDisguised");
            gff.WriteFieldWORD(&top, 3, "PM_Appearance");
            gff.WriteFieldBYTE(&top, 1, "StealthMode");
            gff.WriteFieldFLOAT(&top, 4.0f, "XPosition");
            gff.WriteFieldFLOAT(&top, 1.0f, "YOrientation");
            gff.WriteFieldINT(&top, 250, "JoiningXP");
        }
    });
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
    const std::string plainBytes = Template(*plain, false);
    const std::string fullBytes = Template(*full, true);
    delete plain;
    delete full;
    return qeltest::WriteSeedCorpus(argc, argv,
                                    {{"plain.utc", std::string(1, '\0') + plainBytes},
                                     {"plain_items.utc", std::string(1, '\1') + plainBytes},
                                     {"full.utc", std::string(1, '\1') + fullBytes}});
}
