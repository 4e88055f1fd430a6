#pragma once
// Fake surroundings for waypoints, sound objects, casts and body bags: an
// object-id table, a world timer and event queue, a module for the tag
// table, an area, player creatures, tables in memory, and recorders behind
// the message senders and the sound twin.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSModule.h"
#include "CQVSObject.h"
#include "CQVSObjectCastServices.h"
#include "CQVSpell.h"
#include "GffRoundTrip.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"

namespace obj2test {

class FakeObject : public CQVSObject {
public:
    explicit FakeObject(uint8_t type, uint64_t id = INVALID_OBJECT_ID) : CQVSObject(type, id) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

// What the senders and hooks were asked.
struct Record {
    std::vector<std::string> sent;  // "play <player>", "stop <player>", "cc <player>", "proj <player>" ...
    std::vector<std::string> twin;  // "volume 127" ...
    std::vector<CQVSBodyBagSetup> bags;
};
extern Record gRecord;

// Body-bag inputs of the dead object.
struct BagInputs {
    int items = 0;
    uint32_t gold = 0;
    uint8_t row = 0;
    int loads = 1;
    uint64_t dead = 0;  // the dead object's id
};
extern BagInputs gBag;
extern std::vector<CQVSObject*> gPlayers;
extern uint64_t gFirstPC;
extern std::map<int32_t, CQVSpell*> gSpells;

class Objects2World : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Event {
        uint32_t kind;
        uint32_t delayMs;
        uint64_t target;
        int32_t psiPaid;  // of a power impact
        uint64_t bag;     // of a body bag
    };
    // Takes every queued event off the queue.
    std::vector<Event> Events();
    // Count of tag-table entries under the tag.
    int TagEntries(const char* tag);
    void Place(CQVSObject& object, const Vector& position);

    CGameObjectArray m_cTable{1};
    CWorldTimer m_cTimer;
    CServerAIMaster m_cMaster;
    CQVSModule* m_pModule = nullptr;
    CQVSArea* m_pArea = nullptr;
    C2DA m_cBodyBags;
    C2DA m_cAppearance;
    std::string m_sBodyBagBytes;
    std::string m_sAppearanceBytes;
};

}  // namespace obj2test
