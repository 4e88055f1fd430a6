// Shared by the fuzz programs that run script commands in a small world.
#pragma once

#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"
#include "Vector.h"

namespace qelfuzz {

struct CommandObjects {
    CQVSModule* module = nullptr;
    CQVSCreature* creature = nullptr;
    CQVSPlaceable* placeable = nullptr;
    CQVSDoor* door = nullptr;
};

// Adds to the sandbox a module whose area is the sandbox's, the player's
// creature (10 hit points) at (1, 1), a placeable at (3, 3) and a door at
// (5, 3).
inline CommandObjects AddCommandObjects(qeltest::CreatureSandbox& sandbox) {
    CommandObjects made;
    made.module = new CQVSModule(CQelString("fuzzmod"), 0);
    sandbox.Internal()->m_pGameObjectArray->AddInternalObject(made.module->m_idSelf, made.module, 0);
    made.module->m_oidArea = sandbox.Area()->m_idSelf;
    sandbox.Internal()->m_oidModule = made.module->m_idSelf;
    sandbox.Internal()->ClearLastModuleFound();
    made.creature = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
    made.creature->m_nCurrentHitPoints = made.creature->m_nBaseHitPoints = 10;
    sandbox.MakePlayer(made.creature->m_idSelf);
    made.placeable = new CQVSPlaceable();
    made.placeable->AddToArea(sandbox.Area(), Vector(3.0f, 3.0f, 0.0f), 0);
    made.door = new CQVSDoor();
    made.door->AddToArea(sandbox.Area(), 5.0f, 3.0f, 0.0f, 0);
    return made;
}

}  // namespace qelfuzz
