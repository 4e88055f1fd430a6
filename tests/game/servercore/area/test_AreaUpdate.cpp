// Area run time: the weather roll and weather messages, transition ids and
// the two-stage transition, stealth experience, mines, fog colour and the
// reach of visual effects.
#include <map>
#include <string>
#include <vector>

#include "AreaWorld.h"
#include "CGameEffect.h"
#include "CQVSArea.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "WinRuntimeExtras.h"

namespace {

using areatest::AreaTest;

// One weather message as a pair of kind and start flag; the comparison lets whole vectors of them
// be checked in order.
struct Sent {
    int kind;
    int started;
    bool operator==(const Sent& o) const { return kind == o.kind && started == o.started; }
};

// Records what the area sends to players.
class RecordingMessage : public CQVSMessage {
public:
    // Nothing goes out, and the player is not recorded, so the tests keep a single player in the
    // area to get one entry per message.
    int SendServerToPlayerArea_Weather(CQVSPlayer*, uint8_t kind, int started, uint8_t) override {
        weather.push_back({kind, started});
        return 1;
    }
    int SendServerToPlayerArea_VisualEffect(CQVSPlayer*, int row, const Vector&) override {
        effects.push_back(row);
        return 1;
    }
    std::vector<Sent> weather;
    std::vector<int> effects;
};

// Collects what the replaced services are asked to do. Event integers are keyed by the event's
// address alone, so each event holds one value whatever index is used.
struct Recorder {
    std::map<const CScriptEvent*, int32_t> integers;
    std::vector<int> input;  // 1 on, 0 off
    std::vector<uint32_t> experience;
    std::vector<std::string> scripts;
    float radius = 0.0f;
};
// The service lambdas capture nothing and reach the running test's recorder through this pointer,
// so it has to be set for as long as they are installed.
Recorder* gRec = nullptr;

class AreaUpdateTest : public AreaTest {
public:
    void SetUp() override {
        AreaTest::SetUp();
        rec = Recorder{};
        gRec = &rec;
        // The base set-up already made a message object, so it is deleted before its place is
        // taken. The test keeps its own pointer only to read the records.
        delete Internal()->m_pQVSMessage;
        message = new RecordingMessage();
        Internal()->m_pQVSMessage = message;
        CQVSAreaUpdateServices calls;
        // Reading an event that was never given a number yields 0, because the map creates the
        // entry.
        calls.GetEventInteger = [](CScriptEvent* e, int) { return gRec->integers[e]; };
        calls.SetEventInteger = [](CScriptEvent* e, int, int32_t v) { gRec->integers[e] = v; };
        calls.SetInputActive = [](int active, int) { gRec->input.push_back(active); };
        calls.DistributeExperience = [](uint32_t value, int) { gRec->experience.push_back(value); };
        calls.RunScript = [](const CQelString& name, uint64_t) { gRec->scripts.push_back(name.CStr()); };
        calls.GetVisualEffectRadius = [](int) { return gRec->radius; };
        g_cQVSAreaUpdateServices = calls;
        area = NewArea("runtime");
    }
    void TearDown() override {
        // The recording services go first, so that none of them can run once the recorder pointer
        // is null.
        g_cQVSAreaUpdateServices = CQVSAreaUpdateServices{};
        gRec = nullptr;
        AreaTest::TearDown();
    }
    // A creature in the area, controlled by a player, at p.
    uint64_t PlayerAt(const Vector& p) {
        CQVSCreature* creature = new CQVSCreature();
        // Put receives only the x coordinate, so the full position is written afterwards, before
        // the creature joins the area's list and gets its player.
        uint64_t id = Put(creature, p.x);
        creature->m_vPosition = p;
        creature->SetAreaId(area->m_idSelf);
        area->AddObjectToArea(id, 0);
        MakePlayer(id);
        return id;
    }
    void SetWorldTime(unsigned day, unsigned ms) { Internal()->m_pWorldTimer->SetWorldTime(day, ms, 0); }

    Recorder rec;
    RecordingMessage* message = nullptr;
    CQVSArea* area = nullptr;
};

// The first chance that applies also sets the odds: with rain 30 and snow 50, a roll of 40 starts
// nothing, since snow is not tried after rain. Lightning without rain or snow starts kind 1, the
// same as rain.
TEST_F(AreaUpdateTest, WeatherRollsOnlyOutsideWithoutOverrideAndPrefersRain) {
    struct Case {
        const char* name;
        uint8_t rain, snow, lightning;
        uint32_t flags;
        uint8_t override;
        int chance;  // 0: never rolls
        uint8_t kind;
    } cases[] = {
        {"lightning alone is rain", 0, 0, 40, 0, 255, 40, 1},
        {"rain wins over snow", 30, 50, 0, 0, 255, 30, 1},
        {"snow alone", 0, 50, 0, 0, 255, 50, 2},
        {"no chances", 0, 0, 0, 0, 255, 0, 0},
        {"interior", 30, 0, 0, 1, 255, 0, 0},
        {"override", 30, 0, 0, 0, 1, 0, 0},
    };
    // Without a player in the area there would be nobody to send weather to, and the message
    // checks would have nothing to see.
    PlayerAt(Vector(1, 1, 0));
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            // AIUpdate changes the timer, the kind and the started flag, so each seed begins again
            // from the same state.
            area->m_nChanceRain = c.rain;
            area->m_nChanceSnow = c.snow;
            area->m_nChanceLightning = c.lightning;
            area->m_nFlags = c.flags;
            area->m_nWeatherOverride = c.override;
            area->m_nWeatherTimer = 0;
            area->m_bWeatherStarted = 0;
            area->m_nWeatherKind = 0;
            message->weather.clear();
            // Draws the number that AIUpdate is about to draw, then seeds again so that it gets
            // the same one. This holds only while the weather roll is the first random number
            // taken in the update. With a chance of 30, a roll of 29 starts rain and a roll of 30
            // does not.
            srand_wincompatible(seed);
            const int roll = rand_wincompatible() % 100;
            srand_wincompatible(seed);
            area->AIUpdate();
            const bool starts = roll < c.chance;
            EXPECT_EQ(area->m_bWeatherStarted, starts ? 1 : 0) << c.name << " roll " << roll;
            if (starts) {
                EXPECT_EQ(area->m_nWeatherKind, c.kind) << c.name;
                EXPECT_EQ(message->weather, (std::vector<Sent>{{c.kind, 1}})) << c.name;
            } else {
                EXPECT_TRUE(message->weather.empty()) << c.name;
            }
            // The timer restarts whenever a roll takes place, even if all chances are 0; an
            // interior or an override skips the roll and leaves the timer at 0.
            const bool rolled = c.flags == 0 && c.override == 255;
            EXPECT_EQ(area->m_nWeatherTimer, rolled ? CQVSArea::kWeatherRollInterval : 0u) << c.name;
        }
    }
}

TEST_F(AreaUpdateTest, WeatherRollsAgainAfterThreeHundredSecondsAndEnds) {
    // A roll lies between 0 and 99, so a chance of 100 starts rain whatever the seed.
    area->m_nChanceRain = 100;
    SetWorldTime(1, 1000);
    // Sets the last update to the present moment, so that no time counts as passed and the fresh
    // timer starts with its full interval.
    area->m_nLastUpdateDay = 1;
    area->m_nLastUpdateTime = 1000;
    area->m_nWeatherTimer = 0;
    area->AIUpdate();
    ASSERT_EQ(area->m_bWeatherStarted, 1);
    area->m_nChanceRain = 0;
    area->m_nChanceSnow = 0;
    area->m_nChanceLightning = 1;
    struct Step {
        unsigned at;
        int started;
    } steps[] = {{1000 + 299999, 1}, {1000 + 300000, 1}};
    // A chance of 1 lets most rolls end the rain once the timer runs out.
    SetWorldTime(1, steps[0].at);
    // After 299999 of 300000 ms no new roll may happen, so the rain goes on although its chance is
    // already 0.
    area->AIUpdate();
    EXPECT_EQ(area->m_bWeatherStarted, steps[0].started) << "the timer has 1 ms left";
    EXPECT_EQ(area->m_nWeatherTimer, 1u);
    // Only the update at the full interval rolls, so the seed is set right before it; weather then
    // stays on only for a roll of 0.
    srand_wincompatible(7);
    const int roll = rand_wincompatible() % 100;
    srand_wincompatible(7);
    SetWorldTime(1, steps[1].at);
    area->AIUpdate();
    EXPECT_EQ(area->m_bWeatherStarted, roll < 1 ? 1 : 0);
    EXPECT_EQ(area->m_nWeatherTimer, CQVSArea::kWeatherRollInterval);
}

TEST_F(AreaUpdateTest, EndingWeatherSendsThePairForWhatWasLastSent) {
    // With flag 1 the message carries the kind last sent, not the current one, and the current
    // kind becomes 255: last 1 and current 2 send {1, 0}. With flags 0 a new kind simply replaces
    // the old: last 2 and current 1 send only {1, 1}, while a current kind of 255 ends the old one
    // with {2, 0}. A last kind of 0 appears in the message as 255.
    struct Case {
        uint32_t flags;
        uint8_t lastSent, current;
        int started;
        std::vector<Sent> sent;
        uint8_t kindAfter;
        uint8_t lastAfter;
    } cases[] = {
        {0, 1, 1, 0, {}, 1, 1},  // nothing new to say
        {1, 1, 2, 0, {{1, 0}}, 255, 0},
        {1, 2, 1, 0, {{2, 0}}, 255, 0},
        {1, 0, 1, 1, {{255, 1}}, 255, 255},
        {0, 2, 1, 0, {{1, 1}}, 1, 1},
        {0, 2, 255, 0, {{2, 0}}, 255, 0},
        {0, 1, 2, 0, {{2, 1}}, 2, 2},
        {0, 1, 255, 0, {{1, 0}}, 255, 0},
        {0, 0, 1, 0, {{255, 0}}, 1, 0},
    };
    PlayerAt(Vector(1, 1, 0));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        area->m_nFlags = c.flags;
        area->m_nLastWeatherSent = c.lastSent;
        area->m_nWeatherKind = c.current;
        message->weather.clear();
        // The kind passed is 255 in each case, so the outcome depends on the flags, the two stored
        // kinds and the start flag.
        area->SetCurrentWeather(255, c.started);
        EXPECT_EQ(message->weather, c.sent) << "case " << i;
        EXPECT_EQ(area->m_nWeatherKind, c.kindAfter) << "case " << i;
        EXPECT_EQ(area->m_nLastWeatherSent, c.lastAfter) << "case " << i;
    }
}

// The area keeps its heartbeat time between the steps, so their order matters and the script count
// is cumulative. The update at 7000 is due but runs nothing; 12999 is 5999 ms later and too early,
// and 13000 runs the script for the first time.
TEST_F(AreaUpdateTest, HeartbeatRunsEverySixSecondsButNotOnTheFirstDueUpdate) {
    area->m_sScripts[CQVSArea::kScriptHeartbeat] = "area_hb";
    area->m_nFlags = 1;  // no weather
    struct Step {
        unsigned ms;
        int due;
        size_t scripts;
    } steps[] = {{7000, 1, 0}, {12999, 0, 0}, {13000, 1, 1}, {18999, 0, 1}, {19000, 1, 2}};
    for (const Step& s : steps) {
        SetWorldTime(2, s.ms);
        EXPECT_EQ(area->AIUpdate(), s.due) << s.ms;
        EXPECT_EQ(rec.scripts.size(), s.scripts) << s.ms;
    }
}

// The id skips 0 when it wraps, because 0 is what the current id holds when no transition is
// pending, as the next test checks at its end.
TEST_F(AreaUpdateTest, TransitionIdsWrapPast255ToOne) {
    const uint8_t cases[][2] = {{0, 1}, {1, 2}, {254, 255}, {255, 1}};
    for (const auto& c : cases) {
        area->m_nTransPendNextID = c[0];
        EXPECT_EQ(area->GetNextTransitionPendingID(), c[1]) << int(c[0]);
    }
}

TEST_F(AreaUpdateTest, TransitionMovesOnlyOnTheMatchingSecondStage) {
    // Starting from 255 makes the first stage hand out id 1, so the wrap is covered here too.
    area->m_nTransPendNextID = 255;
    area->EventHandler(CServerAIMaster::EVENT_AREA_TRANSITION, 0, new CScriptEvent(), 0, 0);
    ASSERT_EQ(area->m_bTransPending, 1);
    EXPECT_EQ(area->m_nTransPendCurrID, 1);
    EXPECT_EQ(rec.input, std::vector<int>{0});
    uint32_t day = 0, time = 0, kind = 0;
    uint64_t caller = 0, target = 0;
    void* data = nullptr;
    // The first stage queues the second one with the AI master. The event is fetched from there
    // instead of being built by hand, so the id it carries is the one the area wrote.
    ASSERT_TRUE(Internal()->m_pServerAIMaster->GetPendingEvent(&day, &time, &caller, &target, &kind, &data));
    EXPECT_EQ(kind, uint32_t(CServerAIMaster::EVENT_AREA_TRANSITION));
    EXPECT_EQ(target, area->m_idSelf);
    CScriptEvent* second = static_cast<CScriptEvent*>(data);
    EXPECT_EQ(rec.integers[second], 1);

    // An outdated id and an empty one must leave the transition pending. The matching id comes
    // last, because it ends the pending state that the other two are tested against.
    struct Stage {
        int32_t id;
        int moves;
    } stages[] = {{255, 0}, {0, 0}, {1, 1}};
    for (const Stage& s : stages) {
        CScriptEvent* event = s.id == 1 ? second : new CScriptEvent();
        rec.integers[event] = s.id;
        area->EventHandler(CServerAIMaster::EVENT_AREA_TRANSITION, area->m_idSelf, event, day, time);
        EXPECT_EQ(Internal()->m_bMoveToModulePending, s.moves) << "id " << s.id;
        EXPECT_EQ(area->m_bTransPending, 1 - s.moves) << "id " << s.id;
    }
    // Input was switched off once and on once, so the two rejected stages did not touch it.
    EXPECT_EQ(rec.input, (std::vector<int>{0, 1}));
    EXPECT_EQ(area->m_nTransPendCurrID, 0);
}

// An award pays out the current value, then sets it to 0 and disables further awards. With nothing
// to pay, or an id that belongs to no creature, the enabled flag stays as it was.
TEST_F(AreaUpdateTest, StealthExperienceIsCappedAndAwardedOnce) {
    struct Case {
        uint32_t max, current;
        int enabled;
        bool creature;
        uint32_t awarded, currentAfter;
        int enabledAfter;
    } cases[] = {
        {100, 40, 1, true, 40, 0, 0},  {100, 0, 1, true, 0, 0, 1},  {100, 40, 0, true, 0, 40, 0},
        {100, 40, 1, false, 0, 40, 1}, {30, 40, 1, true, 30, 0, 0},  // the cap lowers the current value
    };
    const uint64_t creature = Put(new CQVSCreature(), 0.0f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The maximum is raised first, or the limit left by the previous case would cut the new
        // current value. Lowering it afterwards is what trims 40 to 30 in the last case.
        area->m_nStealthXPMax = 1000;
        area->SetCurrentStealthXP(c.current);
        area->SetMaxStealthXP(c.max);
        area->m_bStealthXPEnabled = c.enabled;
        rec.experience.clear();
        area->AwardStealthXP(c.creature ? creature : 0x7F00ABCDu);
        // An expected award of 0 means no call to the service at all, not a call with the value 0.
        EXPECT_EQ(rec.experience, c.awarded ? std::vector<uint32_t>{c.awarded} : std::vector<uint32_t>{})
            << "case " << i;
        EXPECT_EQ(area->m_nStealthXPCurrent, c.currentAfter) << "case " << i;
        EXPECT_EQ(area->m_bStealthXPEnabled, c.enabledAfter) << "case " << i;
    }
    // The last case left the maximum at 30.
    area->SetCurrentStealthXP(500);
    EXPECT_EQ(area->m_nStealthXPCurrent, 30u) << "the current value never passes the maximum";
}

// Only traps set by the party count: 14 of them plus 5 others make 19 traps and still allow
// another mine, while 15 party mines alone forbid it.
TEST_F(AreaUpdateTest, FifteenPartyMinesForbidMore) {
    struct Case {
        int partyMines, otherTraps;
        int canSet;
    } cases[] = {{0, 3, 1}, {14, 5, 1}, {15, 0, 0}, {16, 0, 0}};
    for (const Case& c : cases) {
        // Triggers of earlier cases drop out of the count because only the ids in this list are
        // looked at.
        area->m_aTrapObjects.SetSize(0);
        for (int i = 0; i < c.partyMines + c.otherTraps; ++i) {
            CQVSTrigger* trigger = new CQVSTrigger();
            trigger->m_bTrap = 1;
            trigger->m_bSetByPlayerParty = i < c.partyMines;
            area->m_aTrapObjects.Add(Put(trigger, float(i)));
        }
        EXPECT_EQ(area->GetNumMinesSetByPlayerParty(), c.partyMines);
        EXPECT_EQ(area->GetPlayerCanSetMines(), c.canSet) << c.partyMines;
    }
}

TEST_F(AreaUpdateTest, FogColourPacksAsBlueGreenRed) {
    // The x component is red and lands in the lowest byte, z is blue in the third. Each is scaled
    // by 255 and cut off, not rounded: 0.5 gives 127.5 and so 7F, 0.25 gives 63.75 and so 3F,
    // 0.999 gives 254.7 and so FE.
    struct Case {
        Vector colour;
        uint32_t packed;
    } cases[] = {
        {Vector(1, 0, 0), 0x000000FFu},
        {Vector(0, 0, 1), 0x00FF0000u},
        {Vector(0.5f, 0.25f, 0.999f), 0x00FE3F7Fu},
    };
    for (const Case& c : cases) {
        area->SetFogColor(c.colour);
        EXPECT_EQ(area->m_nSunFogColor, c.packed) << std::hex << c.packed;
    }
}

TEST_F(AreaUpdateTest, VisualEffectReachesPlayersWithinRadiusPlus250) {
    // The limit itself still counts, as the case at exactly 250 shows. A radius of 10 moves it to
    // 260, between the two distances 259 and 261.
    struct Case {
        float radius, distance;
        bool reaches;
    } cases[] = {
        {0, 100, true}, {0, 250, true}, {0, 250.5f, false}, {10, 259, true}, {10, 261, false},
    };
    const Vector origin(1000, 1000, 0);
    for (const Case& c : cases) {
        // Removes the player of the previous case, who might be in reach and add a second message.
        area->ClearObjects();
        // The factors 0.6 and 0.8 form a right triangle with hypotenuse 1, so the player stands
        // exactly the given distance away: 250 becomes an offset of 150 and 200.
        PlayerAt(Vector(origin.x + c.distance * 0.6f, origin.y + c.distance * 0.8f, 0));
        rec.radius = c.radius;
        message->effects.clear();
        area->PlayVisualEffect(7, origin);
        EXPECT_EQ(message->effects.size(), c.reaches ? 1u : 0u) << c.radius << " at " << c.distance;
    }
}

TEST_F(AreaUpdateTest, ApplyEffectEventTakesOnlyVisualEffects) {
    // The player is one unit from (5, 6), the floats each effect carries, and the recorded radius
    // is 0 with a reach of 250. An effect that does not play was therefore refused for its type.
    PlayerAt(Vector(5, 5, 0));
    struct Case {
        uint16_t type;
        size_t played;
    } cases[] = {{30, 1}, {38, 0}, {31, 0}};
    for (const Case& c : cases) {
        message->effects.clear();
        // Each case hands a new effect to the handler and does not touch it after the call.
        CGameEffect* effect = new CGameEffect();
        effect->m_nType = c.type;
        effect->SetInteger(0, 12);
        effect->SetFloat(0, 5);
        effect->SetFloat(1, 6);
        area->EventHandler(CServerAIMaster::EVENT_APPLY_EFFECT, 0, effect, 0, 0);
        EXPECT_EQ(message->effects.size(), c.played) << c.type;
    }
}

}  // namespace
