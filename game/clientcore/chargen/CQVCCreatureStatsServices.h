#pragma once
// What a client creature's statistics ask of the parts of the program above
// them: the owner's server twin (auto-balanced level, the body armour of the
// armour class), the story globals, the portrait table's names and the
// platform achievements. The server link installs the server half
// (InstallClientObjectServerLink), the client application the portrait
// names, the application manager the achievements. A call left null acts as
// absent, with the neutral answer beside it. Game thread only.
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

class CQVCCreature;

struct CQVCCreatureStatsServices {
    // The owner's server twin: 1 with its level-balance row ("MultiplierSet";
    // 0 for a player character or a party member) and its player level at
    // spawn (signed); 0 without a twin.
    int (*GetTwinLevelBalance)(CQVCCreature* owner, int* multiplierSet, int* levelAtSpawn) = nullptr;
    // The twin's body slot: 1 empty or an item whose base item has "BaseAC"
    // 0, 0 armour, -1 without a twin.
    int (*GetTwinBodyUnarmoured)(CQVCCreature* owner) = nullptr;
    // 1 with the tag of the owner's server twin; 0 without a twin.
    int (*GetTwinTag)(CQVCCreature* owner, CQelString* tag) = nullptr;
    // The story global's number; 0.
    int (*GetGlobalNumber)(const CQelString& name) = nullptr;
    // The same through a handle the caller keeps for that one name, so that
    // the name is looked up only when the globals changed; 0.
    struct GlobalHandle {
        uint64_t stamp = 0;
        int index = -1;
    };
    int (*GetGlobalNumberByHandle)(const CQelString& name, GlobalHandle* handle) = nullptr;
    // 1 with the base resource name of a "Portraits" row; 0 for an id that
    // names no row (0xFFFE and above) and the name unchanged.
    int (*GetPortraitName)(uint16_t id, CResRef* name) = nullptr;
    // The player restrict mode of the server module's current area; 0.
    int (*GetPlayerRestrictMode)() = nullptr;
    // The GUI text of a talk-table string; empty.
    CQelString (*GetGUIString)(uint32_t strRef) = nullptr;
    // Reports a platform achievement; nothing.
    void (*UnlockAchievement)(int id) = nullptr;
};

extern CQVCCreatureStatsServices g_cQVCCreatureStatsServices;
