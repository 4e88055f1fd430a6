#pragma once
// What the items and their script commands ask of the client half: its
// options and the in-game GUI's screens and lists. The client installs the
// calls when it starts; a call left null acts as absent, with the neutral
// answer given beside it. Game thread only.
#include <cstdint>

#include "CQelLocString.h"
#include "CQelString.h"

struct CQVSItemServices {
    // The client's GUI text of a talk-table reference, tokens expanded;
    // null: the talk table's own text, tokens expanded (empty without one).
    CQelString (*GetGUIString)(uint32_t stringRef) = nullptr;
    // The client options' unlimited-uses switch ("infiniteuses"); 0.
    int (*GetInfiniteUses)() = nullptr;
    // The in-game GUI adds the name to its list of received items; nothing.
    void (*AddReceivedItem)(const CQelLocString& name) = nullptr;
    // The store screen for the store and the customer; nothing.
    void (*ShowStoreGui)(uint64_t storeId, uint64_t customerId) = nullptr;
    // The workbench's upgrade screens; nothing.
    void (*ShowUpgradeScreen)(uint64_t itemId, uint64_t characterId, int disableItemCreation,
                              int disableUpgrade, const CQelString& override2DA) = nullptr;
    void (*ShowChemicalUpgradeScreen)(uint64_t characterId) = nullptr;
    void (*ShowSkimmerUpgradeScreen)(uint64_t id) = nullptr;
    // The creature's client twin overrides its energy-blade state; nothing.
    void (*SetGlowbladePowered)(uint64_t creatureId, int a, int b, int c) = nullptr;
};

extern CQVSItemServices g_cQVSItemServices;
