/*
 * Drives the developer commands and object edits by handing complete client frames to the server's
 * message handler inside a creature sandbox, with no client layer in between. Results are read
 * from the state they change: queued actions, pending events, recorded effects, server tells and
 * sent messages. Frames are built by small byte helpers that must match the order and width in
 * which the handler reads its fields, because leftover or missing bytes make a command return 0.
 * Several switches are global to the process, so the fixture sets them up and resets them around
 * each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CPathfindInformation.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CreatureSandbox.h"
#include "WinRuntimeExtras.h"

// The developer commands (major 15) and the object edits (major 5).

namespace {

typedef std::vector<uint8_t> Bytes;
// This id is sent as it stands, without bit 31.
const uint64_t kNone = 0x7F000000;

Bytes DeveloperCommandsDword(uint32_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 24)};
}
Bytes Word(uint16_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
Bytes Byte(uint8_t v) {
    return Bytes{v};
}
Bytes Float(float f) {
    uint32_t bits = 0;
    // Copies the bit pattern, not the value: 6.0 is 0x40C00000 and is sent as 00 00 C0 40.
    std::memcpy(&bits, &f, sizeof(bits));
    return DeveloperCommandsDword(bits);
}
Bytes DeveloperCommandsText(const std::string& text) {
    Bytes out = DeveloperCommandsDword(static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}
Bytes Name16(const std::string& text) {
    Bytes out(text.begin(), text.end());
    // Fills short names with zeros up to 16 bytes and cuts longer ones.
    out.resize(16, 0);
    return out;
}
// Object ids go in the client's form, bit 31 set.
Bytes Id(uint64_t id) {
    // Id 5 becomes 0x80000005 and is sent as 05 00 00 80, then widened with four zero bytes to the
    // eight an id takes.
    const uint32_t wire = static_cast<uint32_t>(id == kNone ? id : id | 0x80000000u);
    Bytes out = DeveloperCommandsDword(wire);
    out.resize(8, 0);
    return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

qeltest::SandboxRules Rules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    // The edits of an appearance are checked against these rows: choosing row 1 must give a
    // personal space of 0.8, row 2 one of 1.25.
    rules.appearance.columns = {"LABEL", "PERSPACE"};
    rules.appearance.rowLabels = {"0", "1", "2"};
    rules.appearance.cells = {{"a", "0.5"}, {"b", "0.8"}, {"c", "1.25"}};
    qeltest::TwoDATable& experience = rules.tables["EXPTABLE"];
    experience.columns = {"XP"};
    // Row n holds n * 1000 for the levels 0 to 50, so a creature of level 1 has experience left to
    // gain.
    for (int level = 0; level <= 50; ++level) {
        experience.rowLabels.push_back(std::to_string(level));
        experience.cells.push_back({std::to_string(level * 1000)});
    }
    return rules;
}

// Kept outside the fixture because the callback that reads it has no captures and so cannot reach
// a fixture member.
int s_nCheats = 0;

// Effects applied to objects while a recorder is installed: the object, the
// type and integers 0 and 16. The server's own handler still runs.
struct Applied {
    uint64_t object;
    uint16_t type;
    int32_t integer0;
    int32_t integer16;
    bool operator==(const Applied& o) const {
        return object == o.object && type == o.type && integer0 == o.integer0 && integer16 == o.integer16;
    }
};
std::vector<Applied> s_lApplied;
// The handler that was installed before the recorder. It is static because the hook has no
// captures to hold it.
int (*s_pfnApply)(CQVSObject*, CGameEffect*, int) = nullptr;

class EffectRecorder {
public:
    // Copies the whole call table and replaces one entry; the destructor puts the saved table
    // back. Only one recorder may be alive at a time: a second one would save the first one's hook
    // as the handler to call, and the hook would then call itself without end.
    EffectRecorder() : m_cSaved(CQVSObject::GetServerCalls()) {
        s_lApplied.clear();
        s_pfnApply = m_cSaved.OnEffectApplied;
        CQVSObject::ServerCalls calls = m_cSaved;
        calls.OnEffectApplied = [](CQVSObject* object, CGameEffect* effect, int loading) {
            // The values are noted before the real handler runs, so the record does not depend on
            // what the handler does with the effect.
            s_lApplied.push_back({object->m_idSelf, effect->m_nType, effect->GetInteger(0), effect->GetInteger(16)});
            return s_pfnApply != nullptr ? s_pfnApply(object, effect, loading) : 0;
        };
        CQVSObject::SetServerCalls(calls);
    }
    ~EffectRecorder() { CQVSObject::SetServerCalls(m_cSaved); }

private:
    CQVSObject::ServerCalls m_cSaved;
};

class DeveloperCommands : public ::testing::Test {
protected:
    DeveloperCommands() : sandbox(Rules()) {
        // The player's creature stands at (5, 5). Distances and expected coordinates in the tests
        // are worked out from this point.
        creature = sandbox.NewCreature(sandbox.Area(), 5.0f, 5.0f);
        player = sandbox.MakePlayer(creature->m_idSelf);
        // Cheats start out allowed; a test that needs the refusal sets this to 0 itself.
        s_nCheats = 1;
        // The shell's gate reads the settings; here a switch stands in.
        g_cServerQelAppServices.GetCheatsTurnedOn = [] { return s_nCheats; };
    }
    // This body runs before the sandbox member is destroyed, so App() can still be used. Flags
    // left at 1 would carry over into the next test.
    ~DeveloperCommands() override {
        App()->m_nDebugMode = 0;
        App()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
        if (m_pModule != nullptr) {
            // The sandbox's area is not the module's to destroy.
            m_pModule->m_oidArea = CGameObject::INVALID_OBJECT_ID;
            delete m_pModule;
        }
        g_bEnableCombatDebugging = 0;
        g_bEnableSavingThrowDebugging = 0;
        g_bEnableMovementSpeedDebugging = 0;
        App()->m_pNetLayer->m_cPlayerInfo.m_bSysAdmin = 0;
    }
    CServerQelAppInternal* App() const { return sandbox.Internal(); }
    int Send(uint8_t major, uint8_t minor, const Bytes& body) {
        // Builds the same layout a client sends: 'p', major, minor, body. The handler is called
        // directly, so its return value is available to the test.
        Bytes frame = Cat({Bytes{'p', major, minor}, body});
        return sandbox.m_pMessage->HandlePlayerToServerMessage(player->m_nPlayerID, frame.data(),
                                                               static_cast<uint32_t>(frame.size()));
    }
    int Cheat(uint8_t minor, const Bytes& body = {}) { return Send(15, minor, body); }
    // Every edit shares minor 1; the letter in front of the body selects which one it is.
    int Edit(char letter, const Bytes& body) { return Send(5, 1, Cat({Byte(static_cast<uint8_t>(letter)), body})); }
    // A module whose current area is the sandbox's.
    CQVSModule* MakeModule() {
        auto* module = new CQVSModule(CQelString("m"), 0);
        uint64_t id = 0;
        // The array chooses the id and returns it through the parameter; the module and the server
        // need it before the module can be found.
        EXPECT_EQ(App()->m_pGameObjectArray->AddInternalObject(id, module, 0), CGameObjectArray::SUCCESS);
        module->m_idSelf = id;
        module->m_oidArea = sandbox.Area()->m_idSelf;
        App()->m_oidModule = id;
        // The destructor deletes what this pointer holds, so call this at most once in a test: a
        // second call would lose the first module.
        m_pModule = module;
        return module;
    }
    struct Queued {
        uint32_t type;
        std::vector<int32_t> ints;
    };
    static std::vector<Queued> Queue(CQVSObject* object) {
        std::vector<Queued> out;
        // Walks the queue without removing anything, so it can be read more than once.
        for (CQelLinkedListNode* pos = object->m_lQueuedActions.GetHeadPos(); pos != nullptr;
             pos = pos->m_pNext) {
            CQVSObjectActionNode* node = object->m_lQueuedActions.GetAtPos(pos);
            Queued q{node->m_nActionId, {}};
            for (int i = 0; i < node->m_nNumParams; ++i) {
                // Each parameter is read as an integer. Coordinates therefore show up as float bit
                // patterns and have to be compared with Bits().
                q.ints.push_back(node->GetInteger(i));
            }
            out.push_back(q);
        }
        return out;
    }
    static int32_t Bits(float f) {
        int32_t bits = 0;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    }
    std::vector<std::string> TakeTells() {
        // Hands over the tells and empties the list, so the next call sees only new ones. Each
        // tell must be addressed to the test's player.
        std::vector<std::string> out;
        for (const auto& tell : sandbox.m_pMessage->m_lServerTells) {
            EXPECT_EQ(tell.playerId, player->m_nPlayerID);
            out.push_back(tell.text);
        }
        sandbox.m_pMessage->m_lServerTells.clear();
        return out;
    }
    // Every queued event with its delay from now in milliseconds.
    struct Event {
        uint32_t kind;
        uint64_t caller;
        uint64_t target;
        int64_t delayMs;
        uint16_t effectType;
        int32_t integer0;
    };
    std::vector<Event> TakeEvents() {
        std::vector<Event> out;
        uint32_t day = 0, time = 0, kind = 0;
        uint64_t caller = 0, target = 0;
        void* data = nullptr;
        // Takes events off the queue until none is left. Tests also call this just to discard what
        // earlier steps queued.
        while (App()->m_pServerAIMaster->GetPendingEvent(&day, &time, &caller, &target, &kind, &data)) {
            // Signed 64-bit arithmetic carries the delay across midnight: an event on the next day
            // at 1000 ms, seen at 86399000 ms today, gives 86400000 + 1000 - 86399000 = 2000 ms.
            const int64_t delay = (static_cast<int64_t>(day) - sandbox.Day()) * 86400000LL + time - sandbox.Time();
            Event event{kind, caller, target, delay, 0, 0};
            if (kind == CServerAIMaster::EVENT_APPLY_EFFECT) {
                // The fields must be copied here, because the event data is deleted at the end of
                // this pass.
                auto* effect = static_cast<CGameEffect*>(data);
                event.effectType = effect->m_nType;
                event.integer0 = effect->GetInteger(0);
            }
            out.push_back(event);
            CServerAIMaster::DeleteEventData(kind, data);
        }
        return out;
    }

    // Declared first and therefore destroyed last among the members.
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* creature = nullptr;
    CQVSPlayer* player = nullptr;
    CQVSModule* m_pModule = nullptr;
};

// Test 1: debug mode off, every command but healing, invulnerability and the
// debug-mode switch is discarded; the switch needs the administrator flag.
TEST_F(DeveloperCommands, DebugModeOffDiscardsAllButHealInvulnerabilityAndTheSwitch) {
    CQVSModule* module = MakeModule();
    CQVSCreature* victim = sandbox.NewCreature(sandbox.Area(), 9.0f, 5.0f);
    creature->m_pStats->m_nNumMultiClasses = 1;
    // A single class at level 1 leaves room for the level-up command to add experience.
    creature->m_pStats->SetClassLevel(0, 1);
    const uint32_t experience = creature->m_pStats->m_nExperience;
    // The bodies are complete, so the same frame must return 0 with debug mode off and 1 with it
    // on. The difference can come only from the switch.
    struct Case {
        uint8_t minor;
        Bytes body;
    } cases[] = {
        {1, Cat({DeveloperCommandsText(""), Float(6.0f), Float(5.0f), Float(0.0f)})},
        {3, Cat({DeveloperCommandsDword(7), Byte(0)})},
        {7, Cat({Id(kNone), Id(victim->m_idSelf)})},
        {8, DeveloperCommandsText("k_script")},
        {9, DeveloperCommandsDword(1)},
        {10, Cat({Id(creature->m_idSelf), Word(5), Float(0.0f), Id(kNone), Byte(0)})},
        {11, DeveloperCommandsDword(0)},
        {13, DeveloperCommandsDword(0)},
        {14, Cat({Id(kNone), Byte(1), Name16("")})},
        {15, {}},
        {18, {}},
        {22, DeveloperCommandsDword(1)},
        {25, Byte(9)},
        {32, {}},
    };
    // Off runs first, so that nothing done in the permitted round can hide a command that acted
    // without permission.
    for (int debug : {0, 1}) {
        App()->m_nDebugMode = debug;
        // Drops events from the setup or the previous round, so that the storm's effects are
        // counted alone.
        TakeEvents();
        // The storm passes over each creature by a roll: from this seed on it
        // strikes the victim, whichever tests ran before in the process.
        srand_wincompatible(1);
        // The spot offered lies 1 m away. The unstick command ignores a spot within 0.1 m and
        // would then queue nothing.
        sandbox.Area()->m_fnSafeLocation = [](const Vector& p, float, uint64_t, Vector* out) {
            *out = Vector(p.x + 1.0f, p.y, p.z);
            return 1;
        };
        for (const Case& c : cases) {
            EXPECT_EQ(Cheat(c.minor, c.body), debug) << "minor " << int(c.minor) << " debug " << debug;
        }
        const bool acted = debug == 1;
        EXPECT_EQ(!Queue(creature).empty(), acted) << "teleport, cast, unstick";
        bool ran = false;
        for (const auto& run : sandbox.m_cVirtualMachine.m_lRuns) {
            ran = ran || (run.name == "k_script" && run.caller == creature->m_idSelf);
        }
        EXPECT_EQ(ran, acted);
        EXPECT_EQ(g_bEnableCombatDebugging, debug);
        EXPECT_EQ(g_bEnableSavingThrowDebugging, debug);
        EXPECT_EQ(g_bEnableMovementSpeedDebugging, debug);
        EXPECT_EQ(player->m_bCheatFlag, debug);
        // 9 is the byte sent with minor 25.
        EXPECT_EQ(module->m_nDeveloperValue, acted ? 9 : 0);
        EXPECT_EQ(creature->m_pStats->m_nExperience > experience, acted);
        int effects = 0;
        for (const Event& e : TakeEvents()) {
            effects += e.kind == CServerAIMaster::EVENT_APPLY_EFFECT ? 1 : 0;
        }
        EXPECT_EQ(effects > 0, acted) << "the storm's volleys";
        // Empties the queue, so the next round does not find this round's actions in it.
        creature->ClearAllActions(1);
    }

    // The switch itself: only an administrator's connection sets it.
    App()->m_nDebugMode = 0;
    sandbox.m_pMessage->m_lSent.clear();
    EXPECT_EQ(Cheat(21, DeveloperCommandsDword(1)), 0);
    EXPECT_EQ(App()->m_nDebugMode, 0);
    App()->m_pNetLayer->m_cPlayerInfo.m_bSysAdmin = 1;
    // The administrator flag is set here, so this refusal is due to the extra byte alone.
    EXPECT_EQ(Cheat(21, Cat({DeveloperCommandsDword(1), Byte(0)})), 0) << "a byte left over";
    EXPECT_EQ(Cheat(21, DeveloperCommandsDword(1)), 1);
    EXPECT_EQ(App()->m_nDebugMode, 1);
    // A single reply: the two refused attempts sent nothing.
    ASSERT_EQ(sandbox.m_pMessage->m_lSent.size(), 1u);
    EXPECT_EQ(sandbox.m_pMessage->m_lSent[0].kind, "debugmode");
    EXPECT_EQ(sandbox.m_pMessage->m_lSent[0].minor, 1);
}

// Healing and invulnerability run whatever the debug mode, but only while
// the settings enable cheats.
TEST_F(DeveloperCommands, HealAndInvulnerabilityObeyTheCheatSetting) {
    creature->m_pStats->m_bIsPC = 0;  // its maximum is its base hit points
    creature->m_nMultiplierSet = 0;
    creature->m_nBaseHitPoints = 40;
    // Far below the maximum of 40, so the amount in the heal effect shows which figure the command
    // uses.
    creature->SetCurrentHitPoints(3);
    creature->m_pStats->m_nCurrentPsiPoints = 0;
    EffectRecorder recorder;
    s_nCheats = 0;
    EXPECT_EQ(Cheat(2), 0);
    EXPECT_TRUE(s_lApplied.empty());
    s_nCheats = 1;
    EXPECT_EQ(Cheat(2), 1);
    const uint64_t self = creature->m_idSelf;
    // The order counts: the resurrection is applied before the heal. The heal carries the full
    // maximum of 40, not the 37 points missing.
    EXPECT_EQ(s_lApplied, (std::vector<Applied>{{self, CQVSEffectListHandler::EFFECT_RESURRECTION, 0, 0},
                                                 {self, CQVSEffectListHandler::EFFECT_HEAL, 40, 0}}));
    EXPECT_EQ(creature->m_pStats->m_nCurrentPsiPoints, creature->GetMaxPsiPoints());

    // Test 3: the party's Plot flags follow the player character's, twice.
    CQVSCreature* first = sandbox.NewCreature(sandbox.Area(), 6.0f, 5.0f);
    CQVSCreature* second = sandbox.NewCreature(sandbox.Area(), 7.0f, 5.0f);
    creature->m_bPlotObject = 0;
    first->m_bPlotObject = 0;
    // Starts out different from the other two on purpose. If each member flipped its own flag,
    // this one would go to 0 while the others went to 1.
    second->m_bPlotObject = 1;
    for (CQVSCreature* member : {creature, first, second}) {
        CServerPartySlot slot;
        slot.m_bHasClientCreature = 1;
        slot.m_pServerCreature = member;
        sandbox.m_lPartySlots.push_back(slot);
    }
    s_nCheats = 0;
    EXPECT_EQ(Cheat(4), 0);
    EXPECT_EQ(creature->m_bPlotObject, 0);
    s_nCheats = 1;
    // The first run turns the flag on for the whole party, the second turns it off again.
    for (int32_t expected : {1, 0}) {
        EXPECT_EQ(Cheat(4), 1);
        EXPECT_EQ(creature->m_bPlotObject, expected);
        EXPECT_EQ(first->m_bPlotObject, expected);
        EXPECT_EQ(second->m_bPlotObject, expected) << "members end equal";
    }
    sandbox.m_lPartySlots.clear();
    EXPECT_EQ(Cheat(4), 0) << "no client party";
}

// Test 2: the teleport's refusals are exact server tells; a point inside
// the area queues a jump to the safe spot.
TEST_F(DeveloperCommands, TeleportAnswersRefusalsAndJumpsToTheSafeSpot) {
    App()->m_nDebugMode = 1;
    qeltest::SandboxArea* area = sandbox.Area();
    char width[64];
    char height[64];
    // The expected text is built with the same number format as the tell. A grid cell is 10 m
    // wide, so a width of 4 would read "[0.000000, 40.000000]".
    std::snprintf(width, sizeof(width), "[%f, %f]", 0.0, area->m_nGridWidth * 10.0);
    std::snprintf(height, sizeof(height), "[%f, %f]", 0.0, area->m_nGridHeight * 10.0);
    // Any comparison with NaN is false, so a check that only looks for values too small or too
    // large would let it pass. It must be refused like a point outside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string name;
        float x;
        float y;
        std::string tell;
    } cases[] = {
        {"", -1.0f, 5.0f, std::string("X co-ordinate outside of area, should be in ") + width},
        {"", nan, 5.0f, std::string("X co-ordinate outside of area, should be in ") + width},
        {"", 5.0f, area->m_nGridHeight * 10.0f + 1.0f,
         std::string("Y co-ordinate outside of area, should be in ") + height},
        {"elsewhere", 5.0f, 5.0f, "Area elsewhere is not a valid area."},
    };
    for (const Case& c : cases) {
        // The command returns 1 even when the target is refused; the refusal is seen in the tell
        // and the empty queue.
        EXPECT_EQ(Cheat(1, Cat({DeveloperCommandsText(c.name), Float(c.x), Float(c.y), Float(0.0f)})), 1);
        EXPECT_EQ(TakeTells(), std::vector<std::string>{c.tell}) << c.x << "," << c.y;
        EXPECT_TRUE(Queue(creature).empty());
    }

    // With a current module area the name is not looked at.
    MakeModule();
    // Puts the search radius into the x coordinate, so the queued jump reveals it: an x of 20
    // means the search was made with a radius of 20.
    area->m_fnSafeLocation = [](const Vector&, float radius, uint64_t, Vector* out) {
        *out = Vector(radius, 3.0f, 0.0f);
        return 1;
    };
    EXPECT_EQ(Cheat(1, Cat({DeveloperCommandsText("elsewhere"), Float(8.0f), Float(6.0f), Float(0.0f)})), 1);
    EXPECT_TRUE(TakeTells().empty());
    std::vector<Queued> queue = Queue(creature);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].type, 5u);
    // The parameters are x, y, z, the area's id and a last flag, which is 0 for a teleport.
    EXPECT_EQ(queue[0].ints, (std::vector<int32_t>{Bits(20.0f), Bits(3.0f), Bits(0.0f),
                                                   static_cast<int32_t>(area->m_idSelf), 0}));
    creature->ClearAllActions(1);
    area->m_fnSafeLocation = [](const Vector&, float, uint64_t, Vector*) { return 0; };
    Cheat(1, Cat({DeveloperCommandsText(""), Float(8.0f), Float(6.0f), Float(0.0f)}));
    queue = Queue(creature);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].ints[0], Bits(8.0f)) << "no safe spot: the point itself";
    creature->ClearAllActions(1);
    // The third coordinate is missing, so the body ends before the last read.
    EXPECT_EQ(Cheat(1, Cat({DeveloperCommandsText(""), Float(8.0f), Float(6.0f)})), 0) << "short";

    // Neither a module area nor one of the creature's own.
    App()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
    // Out of its area and without a module, the creature leaves the command no area at all. The
    // tell for this case is worded differently from the one for an unknown name.
    creature->RemoveFromArea(0);
    Cheat(1, Cat({DeveloperCommandsText("gone"), Float(1.0f), Float(1.0f), Float(0.0f)}));
    EXPECT_EQ(TakeTells(), std::vector<std::string>{"Area gone not valid."});
    // Puts the creature back where the fixture placed it before the teardown runs.
    creature->AddToArea(area, 5.0f, 5.0f, 0.0f, 0, 0);
}

// Test 4: the storm's delays are finite and at least 3000 ms, also for a
// creature where 3 ln d + 2 is 0; unstick within 0.1 m queues nothing.
TEST_F(DeveloperCommands, EffectStormDelaysStayBoundedAndUnstickIgnoresTinyMoves) {
    App()->m_nDebugMode = 1;
    creature->m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
    // 0.5134 m: e^(-2/3), where the curve's denominator vanishes.
    const std::vector<float> distances = {0.2f, 0.5134f, 1.0f, 3.0f, 12.0f};
    std::vector<CQVSCreature*> targets;
    for (float d : distances) {
        targets.push_back(sandbox.NewCreature(sandbox.Area(), 5.0f + d, 5.0f));
    }
    // Time of flight at d metres (at least 1 m): d / (3 ln d + 2) seconds.
    auto flight = [](float d) {
        // Below 1 m the distance counts as 1, which keeps the formula away from its zero. At 1 m
        // the flight takes 1 / 2 s = 500 ms, at 3 m about 3 / 5.3 s, or 566 ms.
        const double m = d < 1.0f ? 1.0 : d;
        return static_cast<int64_t>(m / (3.0 * std::log(m) + 2.0) * 1000.0);
    };
    std::vector<int> volleys(targets.size(), 0);
    // The storm can pass over a creature by a roll, so a single seed proves little. Over eight
    // seeds the creature at 0.5134 m has to be struck at least once.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        srand_wincompatible(seed);
        ASSERT_EQ(Cheat(13, DeveloperCommandsDword(0)), 1);
        const std::vector<Event> events = TakeEvents();
        ASSERT_FALSE(events.empty()) << seed;
        std::vector<int> perTarget(targets.size(), 0);
        for (const Event& e : events) {
            if (e.kind != CServerAIMaster::EVENT_APPLY_EFFECT) {
                continue;
            }
            EXPECT_EQ(e.caller, creature->m_idSelf);
            size_t which = 0;
            // The caster is not in this list, so an effect aimed at it runs to the end and fails
            // the check below.
            while (which < targets.size() && targets[which]->m_idSelf != e.target) {
                ++which;
            }
            ASSERT_LT(which, targets.size()) << "only other creatures are struck";
            EXPECT_GE(e.delayMs, 3000) << seed;
            // The upper bound is the fixed 3000 ms, up to 2299 ms of spread and the flight time:
            // 5799 ms for the creature at 1 m.
            EXPECT_LE(e.delayMs, 3000 + 2299 + flight(distances[which])) << seed << " at " << distances[which];
            ++perTarget[which];
        }
        // A volley is a flash at the cast and three effects at the arrival.
        for (size_t i = 0; i < targets.size(); ++i) {
            EXPECT_EQ(perTarget[i] % 4, 0) << seed << " at " << distances[i];
            volleys[i] += perTarget[i] / 4;
        }
    }
    EXPECT_GT(volleys[1], 0) << "the creature where the curve breaks was struck";

    // Unstick: the search runs with a 0.1 m personal space, restored after.
    CPathfindInformation* path = creature->m_pcPathfindInformation;
    // Saved to prove that the narrow value used during the search does not stay on the creature.
    const float personalSpace = path->m_fPersonalSpace;
    float seen = 0.0f;
    Vector offset(0.05f, 0.0f, 0.0f);
    // The personal space is narrowed only while the search runs, so it has to be observed from
    // inside this callback. The offset is captured by reference, and changing it later moves the
    // spot for the second call.
    sandbox.Area()->m_fnSafeLocation = [&](const Vector& p, float radius, uint64_t, Vector* out) {
        EXPECT_EQ(radius, 10.0f);
        seen = path->m_fPersonalSpace;
        *out = Vector(p.x + offset.x, p.y, p.z);
        return 1;
    };
    // A marker action: if it is still there afterwards, the command neither cleared the queue nor
    // added to it.
    creature->AddAction(30, 0xFFFF, nullptr, nullptr, 0);
    EXPECT_EQ(Cheat(32), 1);
    EXPECT_FLOAT_EQ(seen, 0.1f);
    EXPECT_EQ(path->m_fPersonalSpace, personalSpace);
    ASSERT_EQ(Queue(creature).size(), 1u);
    EXPECT_EQ(Queue(creature)[0].type, 30u) << "a spot within 0.1 m leaves the queue as it was";
    offset.x = 2.0f;
    EXPECT_EQ(Cheat(32), 1);
    const std::vector<Queued> queue = Queue(creature);
    // The marker is gone, so the jump replaced the queue. Its x is 5 + 2 = 7, and the last flag is
    // 1, unlike a teleport's 0.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].type, 5u);
    EXPECT_EQ(queue[0].ints[0], Bits(7.0f));
    EXPECT_EQ(queue[0].ints[4], 1);
}

// The other debug-mode commands act on the player's creature and its area.
TEST_F(DeveloperCommands, DebugCommandsActOnTheCreatureAndItsArea) {
    App()->m_nDebugMode = 1;
    // Level-up: experience to the next level's need, none at level 50.
    CQVSCreatureStats* stats = creature->m_pStats;
    stats->m_nNumMultiClasses = 1;
    for (uint8_t level : {3, 50}) {
        stats->SetClassLevel(0, level);
        // Starting from 0, a refused level-up at level 50 is seen as experience that stays 0.
        stats->m_nExperience = 0;
        EXPECT_EQ(Cheat(18), level < 50 ? 1 : 0);
        EXPECT_EQ(stats->m_nExperience,
                  level < 50 ? static_cast<uint32_t>(g_pRules->m_nExperienceTable[level]) : 0u);
    }

    // Run a script: only a resource name runs, with the creature as caller.
    sandbox.m_cVirtualMachine.m_lRuns.clear();
    // A path is not a resource name, so nothing runs; the run list below holds just the second
    // call.
    EXPECT_EQ(Cheat(8, DeveloperCommandsText("../k_evil")), 0);
    EXPECT_EQ(Cheat(8, DeveloperCommandsText("k_Test_1")), 1);
    ASSERT_EQ(sandbox.m_cVirtualMachine.m_lRuns.size(), 1u);
    EXPECT_EQ(sandbox.m_cVirtualMachine.m_lRuns[0].name, "k_Test_1");
    EXPECT_EQ(sandbox.m_cVirtualMachine.m_lRuns[0].caller, creature->m_idSelf);

    // Damage box: 2.5 m behind the creature, others in it are hit and told.
    creature->m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
    // The creature faces along x from x = 5, so the box lies around x = 2.5. This one at x = 3 is
    // in it; the next, at x = 9, stands in front.
    CQVSCreature* inside = sandbox.NewCreature(sandbox.Area(), 3.0f, 5.0f);
    CQVSCreature* outside = sandbox.NewCreature(sandbox.Area(), 9.0f, 5.0f);
    for (CQVSCreature* c : {creature, inside, outside}) {
        // Plenty of hit points, so that the 10 points of damage kill nobody.
        c->m_nBaseHitPoints = 100;
        c->SetCurrentHitPoints(100);
    }
    // Gives the struck creature a player of its own, to check that both players in the area are
    // told.
    CQVSPlayer* other = sandbox.MakePlayer(inside->m_idSelf);
    sandbox.m_pMessage->m_lSent.clear();
    {
        // The inner block ends the recorder early, so the commands after it run with the server's
        // own call table again.
        EffectRecorder recorder;
        EXPECT_EQ(Cheat(11, DeveloperCommandsDword(0)), 1);
        EXPECT_EQ(s_lApplied, (std::vector<Applied>{{inside->m_idSelf, CQVSEffectListHandler::EFFECT_DAMAGE, 10, 1000}}));
    }
    EXPECT_EQ(creature->m_nAnimation, 10005);
    // Only messages of this kind are compared; others sent by the command do not matter here.
    std::vector<std::pair<uint32_t, uint64_t>> nasty;
    for (const auto& sent : sandbox.m_pMessage->m_lSent) {
        if (sent.kind == "nasty") {
            nasty.push_back({sent.playerId, sent.objectId});
        }
    }
    EXPECT_EQ(nasty, (std::vector<std::pair<uint32_t, uint64_t>>{{player->m_nPlayerID, creature->m_idSelf},
                                                                  {other->m_nPlayerID, creature->m_idSelf}}));

    // Spawn a test enemy: a hostile creature at its hiding place, which the
    // player's creature names.
    MakeModule();
    sandbox.Area()->m_fnLineOfSight = [](const Vector&, const Vector&, Vector*, uint64_t*) { return 1; };
    // Counted before the command, because it adds two objects to the area: the goon and its
    // encounter.
    const int before = sandbox.Area()->m_aGameObjects.m_nCount;
    EXPECT_EQ(Cheat(14, Cat({Id(kNone), Byte(2), Name16("")})), 1);
    CQVSCreature* goon = nullptr;
    for (int i = 0; i < sandbox.Area()->m_aGameObjects.m_nCount; ++i) {
        CQVSCreature* c = App()->GetCreatureByGameObjectID(sandbox.Area()->m_aGameObjects[i]);
        // The command gives no id back, so the new creature is found by its appearance, 2.
        if (c != nullptr && c->m_nAppearance == 2) {
            goon = c;
        }
    }
    ASSERT_NE(goon, nullptr);
    EXPECT_EQ(sandbox.Area()->m_aGameObjects.m_nCount, before + 2) << "the goon and its encounter";
    EXPECT_EQ(std::string(goon->m_sScripts[CQVSCreature::SCRIPT_HEARTBEAT].CStr()), "b_heart");
    EXPECT_EQ(std::string(goon->m_sScripts[CQVSCreature::SCRIPT_DEATH].CStr()), "b_death");
    const std::vector<Queued> said = Queue(creature);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].type, 14u);
    const char* line = creature->m_lQueuedActions.GetAtPos(creature->m_lQueuedActions.GetHeadPos())->GetString(0);
    char place[64];
    // The coordinates are cut to whole numbers, not rounded: 7.9 is printed as 7.
    std::snprintf(place, sizeof(place), "(%d, %d, %d)", static_cast<int>(goon->m_vPosition.x),
                  static_cast<int>(goon->m_vPosition.y), static_cast<int>(goon->m_vPosition.z));
    // A std::string must not be built from a null pointer, so a missing line becomes an empty text
    // that fails the check with a readable message.
    const std::string said0 = line != nullptr ? line : "";
    // Either sentence will do, whether or not a hiding place was found. The first ends in a full
    // stop and the second does not.
    EXPECT_TRUE(said0 == std::string("My spider sense tells me the goon is hiding at ") + place + "." ||
                said0 == std::string("The goon couldn't find a place to hide, he's at ") + place)
        << said0;
}

// Major 5: debug mode only; 'D' keeps the module, areas and the own
// creature and destroys other objects; appearance edits by kind.
TEST_F(DeveloperCommands, ObjectEditsNeedDebugModeAndDeleteOnlyWhatMayGo) {
    CQVSModule* module = MakeModule();
    CQVSCreature* other = sandbox.NewCreature(sandbox.Area(), 8.0f, 5.0f);
    CQVSCreatureStats* stats = other->m_pStats;
    // A known value other than the 9 sent next, so that a refused edit can be told from one that
    // was carried out.
    stats->m_nPhenotype = 4;
    EXPECT_EQ(Edit('T', Cat({Id(other->m_idSelf), Byte(9)})), 0);
    EXPECT_EQ(stats->m_nPhenotype, 4) << "debug mode off";
    App()->m_nDebugMode = 1;

    // The body is the object id, the extra bytes and the new value. For 'L' the extra byte says
    // which colour is meant; the other letters have none.
    struct ByteCase {
        char letter;
        Bytes extra;
        uint8_t* field;
    } bytes[] = {
        {'T', {}, &stats->m_nPhenotype},     {'G', {}, &stats->m_nGender},
        {'H', {}, &stats->m_nAppearanceHead}, {'L', Byte(0), &stats->m_nColourSkin},
        {'L', Byte(1), &stats->m_nColourHair}, {'L', Byte(6), &stats->m_nColourTattoo1},
        {'L', Byte(7), &stats->m_nColourTattoo2},
    };
    for (const ByteCase& c : bytes) {
        *c.field = 0;
        // The field was set to 0 just before, so 33 can only come from this edit.
        EXPECT_EQ(Edit(c.letter, Cat({Id(other->m_idSelf), c.extra, Byte(33)})), 1) << c.letter;
        EXPECT_EQ(*c.field, 33) << c.letter;
    }
    const uint8_t skin = stats->m_nColourSkin;
    // The return value is left unchecked for these kinds; what counts is that skin and hair keep
    // their colours.
    for (uint8_t kind : {2, 3, 5, 8}) {
        Edit('L', Cat({Id(other->m_idSelf), Byte(kind), Byte(77)}));
        EXPECT_EQ(stats->m_nColourSkin, skin);
        EXPECT_NE(stats->m_nColourHair, 77) << "kind " << int(kind) << " changes nothing";
    }

    // 'P' and 'R': the look and the personal space of its appearance row.
    EXPECT_EQ(Edit('P', Cat({Id(other->m_idSelf), Word(1), Byte(1), Byte(2), Byte(3), Byte(4)})), 1);
    EXPECT_EQ(other->m_nAppearance, 1);
    // The last of the four bytes after the row number ends up as the hair colour.
    EXPECT_EQ(stats->m_nColourHair, 4);
    // 0.8 is the PERSPACE cell of row 1 in Rules(), so the edit must refresh the pathfinding data
    // along with the look.
    EXPECT_FLOAT_EQ(other->m_pcPathfindInformation->m_fPersonalSpace, 0.8f);
    EXPECT_EQ(Edit('P', Cat({Id(module->m_idSelf), Word(2)})), 0) << "no creature: the body is dropped";
    EXPECT_EQ(Edit('R', Cat({Id(other->m_idSelf), Word(2)})), 1);
    EXPECT_EQ(other->m_nAppearance, 2);
    // 'R' has to change the row number in two places, on the creature and in its stats.
    EXPECT_EQ(stats->m_nAppearanceType, 2);
    EXPECT_FLOAT_EQ(other->m_pcPathfindInformation->m_fPersonalSpace, 1.25f);
    EXPECT_EQ(Edit('R', Cat({Id(other->m_idSelf), Word(2), Byte(0)})), 0) << "a byte left over";

    // 'D': refused for the module, an area and the own creature.
    TakeEvents();
    for (uint64_t id : {module->m_idSelf, sandbox.Area()->m_idSelf, creature->m_idSelf}) {
        EXPECT_EQ(Edit('D', Id(id)), 0);
        EXPECT_NE(App()->GetGameObject(id), nullptr);
    }
    // A refusal must not leave a delayed destruction behind either, and the event queue would show
    // it.
    EXPECT_TRUE(TakeEvents().empty());
    // An item goes at once; a placeable or creature by its own destruction.
    CQVSItem* item = new CQVSItem();
    // The id is kept because the item itself no longer exists after the edit.
    const uint64_t itemId = item->m_idSelf;
    item->AddToArea(sandbox.Area(), 6.0f, 5.0f, 0.0f, 0);
    EXPECT_EQ(Edit('D', Id(itemId)), 1);
    EXPECT_EQ(App()->GetGameObject(itemId), nullptr);
    // The area's own list must lose the id too, or it would still name an object that is gone.
    EXPECT_EQ(sandbox.Area()->m_aGameObjects.Contains(itemId), 0);
    CQVSPlaceable* placeable = new CQVSPlaceable();
    const uint64_t placeableId = placeable->m_idSelf;
    EXPECT_EQ(Edit('D', Id(placeableId)), 1);
    EXPECT_EQ(Edit('D', Id(other->m_idSelf)), 1);
    std::vector<std::pair<uint64_t, uint32_t>> destroyed;
    // Taking the events off the queue discards them without running them, so neither object is
    // really destroyed here.
    for (const Event& e : TakeEvents()) {
        destroyed.push_back({e.target, e.kind});
    }
    EXPECT_EQ(destroyed, (std::vector<std::pair<uint64_t, uint32_t>>{
                             {placeableId, CServerAIMaster::EVENT_DESTROY_OBJECT},
                             {other->m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT}}));
    // Its destruction event was taken off the queue above, so the placeable still exists and the
    // test has to delete it.
    delete placeable;

    // 'C' summons through an effect on the player's own creature; a template
    // that is no resource name summons nothing.
    sandbox.m_pMessage->m_lSent.clear();
    // A summons works through an effect on the player's creature, so an unchanged count shows that
    // the refused template started none.
    const int effects = creature->m_appliedEffects.m_nCount;
    EXPECT_EQ(
        Edit('C', Cat({Id(kNone), Float(1.0f), Float(2.0f), Float(0.0f), DeveloperCommandsText("../x")})), 0);
    EXPECT_EQ(creature->m_appliedEffects.m_nCount, effects);
}

}  // namespace
