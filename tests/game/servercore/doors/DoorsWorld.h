#pragma once
// Fake surroundings for doors and the action handlers: an object-id table, a
// world timer set by hand, an AI master that collects posted events, and
// recording fakes behind the door's and the handlers' calls.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlers.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"

namespace doortest {

// Action results by value, for the assertion macros.
constexpr int kInProgress = CQVSObject::ACTION_IN_PROGRESS;
constexpr int kComplete = CQVSObject::ACTION_COMPLETE;
constexpr int kFailed = CQVSObject::ACTION_FAILED;

struct Posted {
    uint64_t caller;
    uint64_t target;
    uint32_t kind;
    uint16_t scriptType;  // 0xFFFF: not a script event
    std::vector<int32_t> ints;
    uint64_t object0;
    uint32_t day;
    uint32_t time;
};

struct Fakes {
    int difficulty = 1;
    std::map<std::string, uint64_t> tags;
    std::vector<std::string> scripts;
    int inUseRange = 1;
    int inCombat = 0;
    int skillRank = 0;
    int evaluateLock = 0;
    int playerLevel = 4;
    std::vector<int> xp;
    std::vector<CQVSObjectActionHandlers::SkillData> skillData;
    std::vector<int> feedback;
    std::map<uint64_t, int> stacks;
    std::map<uint64_t, uint64_t> possessors;
    std::vector<uint64_t> destroyed;
    std::vector<int> moveRuns;  // the run flag of each move queued
    int animationLength = -1;
    int fireAndForget = 0;
    std::vector<std::string> sounds;
    // Transition state of the area.
    int transitionPending = 0;
    uint32_t transitionId = 0;
    uint32_t nextTransitionId = 7;
    int partyHealthy = 1;
    std::vector<std::string> gui;  // "fade", "stopfade", "pause:2:0", "move:<module>:<waypoint>"
    int dialogState = 0;
    int hasPlayer = 1;
    // Factions: with a manager, every object in faction 2 (an NPC faction)
    // unless listed; NPC standing as given.
    int factionManager = 1;
    std::map<uint64_t, int> factions;
    int npcReputation = 50;
};

extern Fakes g_fakes;

class Creature : public CQVSCreature {
public:
    Creature() : CQVSCreature(0x7F000000) {
        m_nBaseHitPoints = 10;
        m_nCurrentHitPoints = 10;
    }
};

class DoorsWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the world time of day (ms) on day 10.
    void SetTime(uint32_t ms);
    // Events posted since the last call, in queue order; their data freed.
    std::vector<Posted> TakeEvents();
    static std::vector<uint32_t> QueuedTypes(CQVSObject& object);
    // Runs one handler on a node built from the object's head action.
    static int RunHead(CQVSObject& object);
    // An area owned by the object table.
    CQVSArea* MakeArea();

    CGameObjectArray m_cTable{1};
    CWorldTimer m_cTimer;
    CServerAIMaster m_cMaster;
};

}  // namespace doortest
