// Shared by the seed writers that save server creatures with the creature's
// own writer. A server (DemoServer) must be running.
#pragma once

#include <functional>
#include <string>

#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "GffWriter.h"

namespace qelfuzz {

// The creature saved into a GFF of the file type; extra, when given, writes
// more fields into the top struct after the creature's own.
inline std::string SavedCreatureBytes(CQVSCreature& creature, const char* fileType,
                                      const std::function<void(CResGFF&, CResStruct&)>& extra = {}) {
    return qeltest::WriteGffBytes(fileType, [&](CResGFF& gff, CResStruct& top) {
        creature.SaveCreature(&gff, &top);
        if (extra) {
            extra(gff, top);
        }
    });
}

// A creature that is no player's, of class 1 at level 2, with a constitution
// of 14 and 20 of its 30 hit points.
inline CQVSCreature* NewClassedCreature() {
    auto* creature = new CQVSCreature();
    creature->m_pStats->m_bIsPC = 0;
    creature->m_pStats->AddClass(1, 2);
    creature->m_pStats->SetCONBase(14);
    creature->m_nBaseHitPoints = 30;
    creature->m_nCurrentHitPoints = 20;
    return creature;
}

}  // namespace qelfuzz
