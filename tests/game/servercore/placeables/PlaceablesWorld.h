#pragma once
// Fake surroundings for triggers and placeables: an object-id table, a world
// timer and a real AI master whose event queue the tests read, a rules
// object with small "Ranges", "Traps" and "Placeables" tables, and calls that
// record scripts run, feedback, fades, moves and items.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"
#include "TempDir.h"

class CQelBase;
class CQelResMan;
class CScriptEvent;
class CQVSObject;

namespace plctest {

struct EventParams {
    uint64_t object0 = 0x7F000000;
    std::vector<int32_t> ints;
};

struct Queued {
    uint32_t kind;
    uint64_t caller;
    uint64_t object;
    uint16_t scriptType;  // 0xFFFF without a script event
    EventParams params;
};

struct World {
    std::map<CScriptEvent*, EventParams> params;
    std::vector<std::string> scripts;  // "name@caller"
    std::vector<int> feedback;
    std::set<uint64_t> players;
    std::set<uint64_t> partyMembers;
    std::set<uint64_t> keyHolders;
    std::set<uint64_t> keysDeleted;
    std::map<uint64_t, std::set<uint16_t>> feats;
    std::map<uint64_t, int> factions;
    int reputation = 50;
    int difficulty = 1;
    int dialogState = 0;
    int demolitionsRank = 0;
    int transitionPending = 0;
    uint32_t pendingId = 0;
    uint32_t nextPendingId = 1;
    int fades = 0;
    std::vector<std::string> moves;
    std::vector<std::string> messageBoxes;
    std::vector<uint64_t> containerOpens;
    std::map<uint64_t, std::string> items;  // id -> template-free name
    std::vector<uint64_t> givenItems;
    std::map<uint64_t, uint64_t> possessors;
    uint64_t nextItemId = 0x100;
};
extern World* g_world;

class PlaceablesWorld : public ::testing::Test {
public:
    PlaceablesWorld();
    ~PlaceablesWorld() override;
    // A script event with its parameters, as the story subsystem would make it.
    static CScriptEvent* Event(uint16_t type, uint64_t object0, std::vector<int32_t> ints = {});

protected:
    void SetUp() override;
    void TearDown() override;
    // Takes every queued event out (their data freed) in queue order.
    std::vector<Queued> Drain();
    CQVSObject* Creature(uint64_t id, int faction = 5);
    std::string Scripts() const;

    qeltest::IsolatedEnvironment m_env;
    qeltest::TempDir m_data;
    std::unique_ptr<CQelBase> m_base;
    std::unique_ptr<CQelResMan> m_resman;
    World m_world;
    CGameObjectArray m_cTable{1};
    CWorldTimer m_cTimer;
    CServerAIMaster m_cMaster;
    CQVSArea* m_pArea = nullptr;
    std::vector<CQVSObject*> m_lCreatures;
};

}  // namespace plctest
