// Writes creature templates into the corpus folder given as the argument, as
// the creature's own writer saves them: a plain creature and one with two
// classes, scripts, a disguise, stealth and a position.
#include "../common/FuzzCreatureSeeds.h"
#include "../common/FuzzDemoServer.h"
#include "CQVSCreature.h"
#include "SeedCorpus.h"

namespace {

// A disguise, stealth, a position and joining experience.
void TemplateExtras(CResGFF& gff, CResStruct& top) {
    gff.WriteFieldBYTE(&top, 1, "PM_IsDisguised");
    gff.WriteFieldWORD(&top, 3, "PM_Appearance");
    gff.WriteFieldBYTE(&top, 1, "StealthMode");
    gff.WriteFieldFLOAT(&top, 4.0f, "XPosition");
    gff.WriteFieldFLOAT(&top, 1.0f, "YOrientation");
    gff.WriteFieldINT(&top, 250, "JoiningXP");
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::DemoServer server;
    server.Start();
    auto* plain = new CQVSCreature();
    CQVSCreature* full = qelfuzz::NewClassedCreature();
    const std::string plainBytes = qelfuzz::SavedCreatureBytes(*plain, "UTC ");
    const std::string fullBytes = qelfuzz::SavedCreatureBytes(*full, "UTC ", TemplateExtras);
    delete plain;
    delete full;
    return qeltest::WriteSeedCorpus(argc, argv,
                                    {{"plain.utc", std::string(1, '\0') + plainBytes},
                                     {"plain_items.utc", std::string(1, '\1') + plainBytes},
                                     {"full.utc", std::string(1, '\1') + fullBytes}});
}
