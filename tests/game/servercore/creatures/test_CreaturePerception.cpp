// Perception and visibility: spot and listen checks, the per-pair update and
// its events, the perception passes, the vision effects, sanctuary,
// immunities and the creature queries that read the visible list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVBaseItemArray.h"
#include "CQVRules.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionNode.h"
#include "CQVVisibilityNode.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"

namespace perception_test {

using qeltest::CreatureSandbox;
using qeltest::SandboxEvent;
using qeltest::SandboxRules;
using qeltest::TwoDATable;
using H = CQVSEffectListHandler;

constexpr uint64_t kNone = CGameObject::INVALID_OBJECT_ID;
constexpr int32_t kMovingAnimation = 10050;  // neither still nor searching
constexpr int kAnyRace = 7;
// Test positions are offsets from a point inside the sandbox's rooms.
constexpr float kX0 = 1.0f;
constexpr float kY0 = 5.0f;

Vector At(float x, float y) {
    return Vector(kX0 + x, kY0 + y, 0.0f);
}

// Skills 0 to 3 usable untrained on Constitution (2 stealth, 3 awareness);
// seven races; "GameEffects" rows 0 to 26 where row 19 (set state 4) is
// stopped by the stun immunity (12) and row 22 (set state 1) by confusion
// (16); base item 0 a 1d8 weapon wielded as type 2; damage-cost ranks.
SandboxRules PerceptionRules() {
    SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.tables["Skills"] = qeltest::NumberedTable(
        {"Name", "KeyAbility", "Untrained", "ArmorCheckPenalty"},
        {{"1", "CON", "1", "0"}, {"1", "CON", "1", "0"}, {"1", "CON", "1", "0"}, {"1", "CON", "1", "0"}});
    rules.tables["RacialTypes"] =
        qeltest::NumberedTable({"Name"}, std::vector<std::vector<std::string>>(kAnyRace, {"1"}));
    std::vector<std::string> columns = {"Label"};
    for (int c = 0; c < 34; ++c) {
        columns.push_back("Imm" + std::to_string(c));
    }
    std::vector<std::vector<std::string>> rows(27, std::vector<std::string>(35, "0"));
    rows[19][13] = "1";
    rows[22][17] = "1";
    rules.tables["GameEffects"] = qeltest::NumberedTable(columns, rows);
    rules.tables["BASEITEMS"] = qeltest::NumberedTable(
        {"label", "ItemType", "Stacking", "Container", "WeaponWield", "DamageFlags", "TenthLBS", "BaseAC",
         "ModelType", "AC_Enchant", "NumDice", "DieToRoll", "RangedWeapon"},
        {{"sword", "4", "1", "0", "2", "4", "50", "0", "0", "0", "1", "8", "0"}});
    rules.tables["IPRP_DAMAGECOST"] =
        qeltest::NumberedTable({"Label", "Rank"}, {{"a", "1"}, {"b", "5"}, {"c", "3"}});
    return rules;
}

// A creature whose will saves come out as the test says.
class ScriptedSaver : public CQVSCreature {
public:
    int SavingThrowRoll(uint8_t, uint16_t, uint8_t, uint64_t, int, int, int) override {
        ++m_nSaves;
        return m_nSave;
    }
    int m_nSave = 0;
    int m_nSaves = 0;
};

class PerceptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = std::make_unique<CreatureSandbox>(PerceptionRules());
        CTwoDimArrays* tables = g_pRules->m_p2DArrays;
        tables->Load2DArrays_GameEffects();
        tables->Load2DArrays_IPRPDamage();
        g_pRules->m_pBaseItemArray->Load();
        // The running game's module, which keeps the invisible creatures.
        module = new CQVSModule(CQelString("mod"), 0);
        uint64_t id = kNone;
        sandbox->Internal()->m_pGameObjectArray->AddInternalObject(id, module, 0);
        module->m_idSelf = id;
        sandbox->Internal()->m_oidModule = id;
    }
    void TearDown() override {
        CQVSObjectActionHandlers::s_nOverrideReputation = -1;
        sandbox->Internal()->m_oidModule = kNone;
        sandbox->Internal()->ClearLastModuleFound();
        delete module;
        sandbox.reset();
    }

    CQVSCreature* Prepare(CQVSCreature* c, float x, float y) {
        c->AddToArea(sandbox->Area(), kX0 + x, kY0 + y, 0.0f, 0, 0);
        c->m_pStats->m_bIsPC = 0;
        c->m_fSpotRange = 20.0f;
        c->m_fListenRange = 20.0f;
        c->m_pStats->SetCONBase(10);
        c->m_pStats->SetSkillRank(2, 0);
        c->m_pStats->SetSkillRank(3, 0);
        c->m_nAnimation = kMovingAnimation;
        c->m_nDetectMode = 0;
        c->m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
        c->m_nCurrentHitPoints = c->m_nBaseHitPoints = 10;
        return c;
    }
    CQVSCreature* Make(float x, float y) { return Prepare(sandbox->NewCreature(), x, y); }
    ScriptedSaver* MakeSaver(float x, float y, int save) {
        ScriptedSaver* c = new ScriptedSaver();
        c->m_nSave = save;
        Prepare(c, x, y);
        return c;
    }
    // A player-steered creature hiding with stealth rank 1 and both stealth
    // dice at 11: it costs a searcher 12 points.
    CQVSCreature* Hider(float x, float y) {
        CQVSCreature* c = Make(x, y);
        c->m_bPlayerControlled = 1;
        c->m_nStealthMode = 1;
        c->m_pStats->SetSkillRank(2, 1);
        c->m_nPerceptionDice[0] = 11;
        c->m_nPerceptionDice[1] = 11;
        return c;
    }
    static CGameEffect* Effect(uint16_t type, std::vector<int32_t> integers = {}) {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = type;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        for (size_t i = 0; i < integers.size(); ++i) {
            effect->SetInteger(static_cast<int>(i), integers[i]);
        }
        return effect;
    }
    static std::vector<uint16_t> Types(CQVSObject* o) {
        std::vector<uint16_t> types;
        for (int i = 0; i < o->m_appliedEffects.m_nCount; ++i) {
            types.push_back(o->m_appliedEffects[i]->m_nType);
        }
        return types;
    }
    static CGameEffect* Find(CQVSObject* o, uint16_t type) {
        for (int i = 0; i < o->m_appliedEffects.m_nCount; ++i) {
            if (o->m_appliedEffects[i]->m_nType == type) {
                return o->m_appliedEffects[i];
            }
        }
        return nullptr;
    }
    // The perception kinds posted to the perceiver, in order.
    std::vector<int> Perceptions(uint64_t perceiver) {
        std::vector<int> kinds;
        for (const SandboxEvent& e : sandbox->TakeEvents()) {
            if (e.kind == CServerAIMaster::EVENT_SIGNAL_EVENT && e.scriptEventType == 1 && e.target == perceiver) {
                kinds.push_back(e.integer0);
            }
        }
        return kinds;
    }
    int InvisibleListed(uint64_t id) { return module->m_aInvisibleCreatures.Contains(id); }
    static int Sanctuary(CQVSCreature* observer, uint64_t id) {
        CQVVisibilityNode* node = observer->GetVisibleListElement(id);
        return node == nullptr ? -1 : (node->m_nFlags >> 2) & 3;
    }
    void Party(std::vector<CQVSCreature*> members) {
        for (CQVSCreature* c : members) {
            CServerPartySlot slot;
            slot.m_bHasClientCreature = 1;
            slot.m_pServerCreature = c;
            sandbox->m_lPartySlots.push_back(slot);
        }
    }
    // Scripts the area's sight: blocked lines hit at a going one way and b
    // coming back, with no object hit.
    void Obstruct(Vector a, Vector b) {
        sandbox->Area()->m_fnLineOfSight = [a, b](const Vector& from, const Vector& to, Vector* hit, uint64_t* by) {
            if (hit != nullptr) {
                *hit = from.x < to.x ? a : b;
            }
            if (by != nullptr) {
                *by = kNone;
            }
            return 0;
        };
    }

    std::unique_ptr<CreatureSandbox> sandbox;
    CQVSModule* module = nullptr;
};

// A searcher with spot die 14 and no awareness scores 2 against the hider,
// before distance and the blind spot.
TEST_F(PerceptionTest, SpotScoreCountsDistanceBlindSpotAndTrueSeeing) {
    CQVSCreature* spotter = Make(0.0f, 0.0f);
    spotter->m_pStats->m_fBlindSpot = 60.0f;
    const struct {
        float x, y;
        int trueSeeing;
        int seen;
    } cases[] = {
        {11.9f, 0.0f, 0, 1},   // m just under 4: -1
        {12.0f, 0.0f, 0, 0},   // m = 4: -2
        {-5.0f, 0.0f, 0, 0},   // straight behind, inside the 60 degree cone: -10
        {0.0f, 5.0f, 0, 1},    // at the side: nothing
        {-12.0f, 0.0f, 1, 1},  // true seeing needs no roll
        {25.0f, 0.0f, 1, 0},   // but not beyond the spot distance
    };
    for (const auto& c : cases) {
        CQVSCreature* hider = Hider(c.x, c.y);
        spotter->m_nPerceptionDice[2] = 14;
        spotter->m_nVisionFlags = c.trueSeeing ? 4 : 0;
        EXPECT_EQ(spotter->DoSpotDetection(hider, 0), c.seen) << c.x << "," << c.y;
        EXPECT_EQ(spotter->DoSpotDetection(hider, 1), 0) << "invisible";
        hider->m_nStealthMode = 0;
        EXPECT_EQ(spotter->DoSpotDetection(hider, 0), c.x == 25.0f ? 0 : 1) << "not hiding";
        delete hider;
    }
}

// Listening at 3 m: -12 for the hider, -1 for the distance.
TEST_F(PerceptionTest, ListenScoreCountsObstructionSoundPathAndSilence) {
    CQVSCreature* listener = Make(0.0f, 0.0f);
    CQVSCreature* hider = Hider(3.0f, 0.0f);
    const struct {
        const char* name;
        int listenDie;
        int obstruction;  // 0 clear, else the gap between the two hit points
        int soundPaths;   // -1 no sound-path flags, 0 no path, 1 a path
        int silenced;
        int heard;
    } cases[] = {
        {"clear, 14", 14, 0, -1, 0, 1},
        {"clear, 13", 13, 0, -1, 0, 0},
        {"gap 1: -5", 20, 1, -1, 0, 1},
        {"gap 2: -10", 20, 2, -1, 0, 0},
        {"sound path: -2, 16", 16, 1, 1, 0, 1},
        {"sound path: -2, 15", 15, 1, 1, 0, 0},
        {"no sound path", 20, 1, 0, 0, 0},
        {"silenced", 20, 0, -1, 1, 0},
    };
    for (const auto& c : cases) {
        listener->m_nPerceptionDice[3] = static_cast<uint8_t>(c.listenDie);
        hider->m_bSilenced = c.silenced;
        sandbox->Area()->m_fnLineOfSight = nullptr;
        if (c.obstruction) {
            Obstruct(Vector(2.0f, kY0, 1.5f), Vector(2.0f + float(c.obstruction), kY0, 1.5f));
        }
        sandbox->Area()->m_nSoundPathFlags = c.soundPaths >= 0 ? 3 : 0;
        const int path = c.soundPaths;
        sandbox->Area()->m_fnSoundPath = [path](const Vector&, const Vector&) { return path; };
        EXPECT_EQ(listener->DoListenDetection(hider, 0), c.heard) << c.name;
    }
    // Out of stealth a creature is heard, unless silenced.
    sandbox->Area()->m_fnLineOfSight = nullptr;
    sandbox->Area()->m_nSoundPathFlags = 0;
    listener->m_nPerceptionDice[3] = 1;
    hider->m_nStealthMode = 0;
    hider->m_bSilenced = 0;
    EXPECT_EQ(listener->DoListenDetection(hider, 0), 1);
    hider->m_bSilenced = 1;
    EXPECT_EQ(listener->DoListenDetection(hider, 0), 0);
}

TEST_F(PerceptionTest, PairUpdatePostsHeardThenSeenAndTheLossBothWays) {
    CQVSCreature* watcher = Make(0.0f, 0.0f);
    CQVSCreature* walker = Make(5.0f, 0.0f);
    sandbox->TakeEvents();
    watcher->DoPerceptionUpdateOnCreature(walker);
    EXPECT_EQ(Perceptions(watcher->m_idSelf), (std::vector<int>{0, 2}));
    ASSERT_NE(watcher->GetVisibleListElement(walker->m_idSelf), nullptr);
    watcher->DoPerceptionUpdateOnCreature(walker);
    EXPECT_TRUE(Perceptions(watcher->m_idSelf).empty());

    walker->SetPosition(At(25.0f, 0.0f), 1, 1, 0);
    watcher->DoPerceptionUpdateOnCreature(walker);
    EXPECT_EQ(Perceptions(watcher->m_idSelf), (std::vector<int>{1, 3}));
    EXPECT_EQ(watcher->GetVisibleListElement(walker->m_idSelf), nullptr);
}

// A pair update tests the segment between the two eyes once each way: the
// hearing test takes its way there from the sight test, and hears what a
// hearing test of its own hears.
TEST_F(PerceptionTest, PairUpdateTestsTheSegmentOnceEachWay) {
    CQVSCreature* listener = Make(0.0f, 0.0f);
    CQVSCreature* hider = Hider(3.0f, 0.0f);
    for (int gap : {1, 2}) {
        std::vector<std::pair<Vector, Vector>> segments;
        const Vector there(2.0f, kY0, 1.5f);
        const Vector back(2.0f + float(gap), kY0, 1.5f);
        sandbox->Area()->m_fnLineOfSight = [&](const Vector& from, const Vector& to, Vector* hit, uint64_t* by) {
            segments.emplace_back(from, to);
            if (hit != nullptr) {
                *hit = from.x < to.x ? there : back;
            }
            if (by != nullptr) {
                *by = kNone;
            }
            return 0;
        };
        listener->RemoveFromVisibleList(hider->m_idSelf);
        listener->m_nPerceptionDice[3] = 20;
        // Dice rolled just now: the update keeps them.
        listener->m_nLastRollDay = 1;
        listener->m_nLastRollTime = 1000;
        listener->DoPerceptionUpdateOnCreature(hider);
        ASSERT_EQ(segments.size(), 2u) << "gap " << gap;
        EXPECT_TRUE(segments[0].first == segments[1].second && segments[0].second == segments[1].first);
        EXPECT_LT(segments[0].first.x, segments[0].second.x);
        CQVVisibilityNode* node = listener->GetVisibleListElement(hider->m_idSelf);
        const int heard = node != nullptr && node->GetHeard();
        EXPECT_EQ(heard, gap == 1) << "gap " << gap;
        segments.clear();
        EXPECT_EQ(listener->DoListenDetection(hider, 0), heard) << "gap " << gap;
        EXPECT_EQ(segments.size(), 2u);
    }
    sandbox->Area()->m_fnLineOfSight = nullptr;
}

// A long or short visible list answers each id as a walk of it would,
// through adds, removals, a clearing, a taken-over list and a node added behind the
// creature's back; also from a pass over the list, which asks first at its
// own position.
TEST_F(PerceptionTest, LongVisibleListFindsEveryEntryThroughEveryChange) {
    CQVSCreature* c = Make(0.0f, 0.0f);
    auto walk = [c](uint64_t id) -> CQVVisibilityNode* {
        for (int i = 0; i < c->m_lstVisibleList.m_nCount; ++i) {
            if (c->m_lstVisibleList[i]->m_nObjectId == id) {
                return c->m_lstVisibleList[i];
            }
        }
        return nullptr;
    };
    auto check = [&](const char* step) {
        for (uint64_t id = 1000; id < 1080; ++id) {
            ASSERT_EQ(c->GetVisibleListElement(id), walk(id)) << step << ", id " << id;
        }
        ASSERT_EQ(c->GetVisibleListElement(c->m_idSelf), walk(c->m_idSelf)) << step;
        // A pass over the list at each position finds the first node of the
        // id there, also where the id is listed twice.
        for (int i = 0; i < c->m_lstVisibleList.m_nCount; ++i) {
            const uint64_t id = c->m_lstVisibleList[i]->m_nObjectId;
            c->m_nVisibleProbe = i;
            CQVVisibilityNode* found = c->GetVisibleListElement(id);
            c->m_nVisibleProbe = -1;
            ASSERT_EQ(found, walk(id)) << step << ", at " << i;
        }
    };
    for (uint64_t id = 1000; id < 1040; ++id) {
        c->AddToVisibleList(id, 1, 0, 0, 0);
        if (id % 7 == 0) {
            check("adding");
        }
    }
    c->AddToVisibleList(1003, 3);  // known: only its flags change
    check("flags");
    EXPECT_EQ(c->GetVisibleListElement(1003)->m_nFlags, 3);
    for (uint64_t id = 1000; id < 1040; id += 3) {
        c->RemoveFromVisibleList(id);
    }
    check("removed");
    c->m_lstVisibleList.Add(new CQVVisibilityNode(1070, 1));
    c->m_lstVisibleList.Add(new CQVVisibilityNode(1005, 2));  // a second node of a listed id
    check("added behind its back");
    for (uint64_t id = 1040; id < 1060; ++id) {
        c->AddToVisibleList(id, 1);
    }
    check("added again");
    c->ClearVisibleList();
    check("cleared");
    // A short list, which keeps its ids inline up to a few entries, through
    // the same changes while it grows past them and shrinks back.
    for (uint64_t id = 1000; id < 1012; ++id) {
        c->AddToVisibleList(id, 1);
        check("short, adding");
    }
    for (uint64_t id = 1011; id > 1002; --id) {
        c->RemoveFromVisibleList(id);
        check("short, removing");
    }
    c->m_lstVisibleList.Add(new CQVVisibilityNode(1075, 1));
    check("short, added behind its back");
    c->AddToVisibleList(1076, 1);
    check("short, added after");
    c->ClearVisibleList();
    check("cleared again");
    for (int i = 0; i < c->m_lstVisibleList.m_nCount; ++i) {
        delete c->m_lstVisibleList[i];  // the list taken over drops its nodes
    }
    CQelArrayList<CQVVisibilityNode*> list;
    for (uint64_t id = 1050; id < 1080; ++id) {
        list.Add(new CQVVisibilityNode(id, 1));
    }
    c->SetVisibilityList(&list);
    check("taken over");
}

// Two members of the player's party see and hear each other through walls,
// stealth and silence, and never lose each other.
TEST_F(PerceptionTest, PartyMembersAlwaysPerceiveEachOther) {
    CQVSCreature* a = Make(0.0f, 0.0f);
    CQVSCreature* b = Hider(15.0f, 0.0f);
    b->m_bSilenced = 1;
    b->m_pStats->SetSkillRank(2, 40);
    Party({a, b});
    Obstruct(Vector(1.0f, 0.0f, 1.5f), Vector(9.0f, 0.0f, 1.5f));
    sandbox->TakeEvents();
    a->DoPerceptionUpdateOnCreature(b);
    EXPECT_EQ(Perceptions(a->m_idSelf), (std::vector<int>{0, 2}));
    b->SetPosition(At(60.0f, 0.0f), 1, 1, 0);
    for (int i = 0; i < 3; ++i) {
        a->DoPerceptionUpdateOnCreature(b);
    }
    EXPECT_TRUE(Perceptions(a->m_idSelf).empty());
    CQVVisibilityNode* node = a->GetVisibleListElement(b->m_idSelf);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->GetSeen() && node->GetHeard());
}

TEST_F(PerceptionTest, InvisibilityHidesUnlessTheObserverSeesThroughIt) {
    CQVSCreature* observer = Make(0.0f, 0.0f);
    CQVSCreature* hidden = Make(4.0f, 0.0f);
    observer->m_pStats->m_nRace = 3;
    observer->m_pStats->m_nGoodEvil = 80;
    const struct {
        int kind, race, goodEvil;
        uint8_t vision;
        int invisible;
    } cases[] = {
        {1, kAnyRace, 0, 0, 1}, {1, kAnyRace, 0, 1, 0}, {1, kAnyRace, 0, 4, 0}, {4, kAnyRace, 0, 2, 1},
        {2, kAnyRace, 0, 1, 1}, {2, kAnyRace, 0, 2, 0}, {3, kAnyRace, 0, 4, 1}, {1, 3, 0, 0, 1},
        {1, 2, 0, 0, 0},        {1, kAnyRace, 80, 0, 1}, {1, kAnyRace, 79, 0, 0},
    };
    for (const auto& c : cases) {
        CGameEffect* effect = Effect(H::EFFECT_INVISIBILITY, {c.kind, c.race, 0, c.goodEvil});
        const uint64_t id = effect->m_nID;
        hidden->ApplyEffect(effect, 0, 0);
        EXPECT_TRUE(InvisibleListed(hidden->m_idSelf));
        observer->m_nVisionFlags = c.vision;
        EXPECT_EQ(hidden->GetInvisible(observer), c.invisible) << c.kind << " " << c.race << " " << c.goodEvil;
        hidden->RemoveEffectById(id);
        EXPECT_FALSE(InvisibleListed(hidden->m_idSelf));
    }
}

// An attacker that loses sight of its target drops its attacks on it.
TEST_F(PerceptionTest, BecomingInvisibleClearsTheAttacksAgainstIt) {
    CQVSCreature* attacker = Make(0.0f, 0.0f);
    CQVSCreature* target = Make(4.0f, 0.0f);
    CQVSCreature* other = Make(6.0f, 0.0f);
    attacker->DoPerceptionUpdateOnCreature(target);
    for (uint64_t aim : {target->m_idSelf, other->m_idSelf}) {
        uint32_t flag = 0;  // an attack's target follows its scripted-attack flag
        uint32_t bits = static_cast<uint32_t>(aim);
        const uint32_t types[] = {CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_OBJECT};
        void* values[] = {&flag, &bits};
        attacker->AddAction(12, 0xFFFF, types, values, 2);
    }
    target->ApplyEffect(Effect(H::EFFECT_INVISIBILITY, {1, kAnyRace, 0, 0}), 0, 0);
    attacker->DoPerceptionUpdateOnCreature(target);
    ASSERT_EQ(attacker->m_lQueuedActions.Count(), 1);
    EXPECT_EQ(static_cast<uint32_t>(attacker->m_lQueuedActions.GetAtPos(attacker->m_lQueuedActions.GetHeadPos())
                                        ->m_pParameter[1]),
              static_cast<uint32_t>(other->m_idSelf));
    CQVVisibilityNode* node = attacker->GetVisibleListElement(target->m_idSelf);
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->GetSeen());
    EXPECT_TRUE(node->m_nFlags & CQVVisibilityNode::kInvisible);
}

TEST_F(PerceptionTest, DarknessThenUltravisionThenItsRemoval) {
    CQVSCreature* c = Make(0.0f, 0.0f);
    CGameEffect* darkness = Effect(H::EFFECT_DARKNESS);
    c->ApplyEffect(darkness, 0, 0);
    EXPECT_EQ(Types(c), (std::vector<uint16_t>{30, 47, 73, 74, 75}));
    EXPECT_EQ(Find(c, 47)->GetInteger(0), 2);
    EXPECT_EQ(Find(c, 47)->GetInteger(1), kAnyRace);
    EXPECT_EQ(Find(c, 73)->GetInteger(0), 8);
    EXPECT_EQ(Find(c, 75)->GetInteger(0), 50);
    EXPECT_EQ(Find(c, 75)->GetInteger(1), 1);
    EXPECT_EQ(Find(c, 30)->GetInteger(0), 5002);
    EXPECT_EQ(c->m_nVisionFlags, 8);
    EXPECT_EQ(c->GetBlind(), 1);
    EXPECT_TRUE(InvisibleListed(c->m_idSelf));

    CGameEffect* ultravision = Effect(H::EFFECT_ULTRAVISION);
    c->ApplyEffect(ultravision, 0, 0);
    EXPECT_EQ(Types(c), (std::vector<uint16_t>{71, 73}));
    EXPECT_EQ(c->m_nVisionFlags, 8 | 2);
    EXPECT_EQ(c->GetBlind(), 0);
    EXPECT_FALSE(InvisibleListed(c->m_idSelf));

    c->RemoveEffect(Find(c, 71));
    EXPECT_EQ(Types(c), (std::vector<uint16_t>{30, 73, 75}));
    EXPECT_EQ(c->m_nVisionFlags, 8);
    EXPECT_EQ(c->GetBlind(), 1);
}

TEST_F(PerceptionTest, BlindnessKindsImmunityAndMissChanceBounds) {
    CQVSCreature* target = Make(0.0f, 0.0f);
    CQVSCreature* creator = Make(2.0f, 0.0f);
    sandbox->MakePlayer(target->m_idSelf);
    sandbox->MakePlayer(creator->m_idSelf);
    target->ApplyEffect(Effect(H::EFFECT_IMMUNITY, {7, kAnyRace, 0}), 0, 0);
    CGameEffect* blind = Effect(H::EFFECT_BLINDNESS, {16});
    blind->m_oidCreator = creator->m_idSelf;
    target->ApplyEffect(blind, 0, 0);
    EXPECT_EQ(Find(target, 73), nullptr);
    int immune = 0;
    for (const auto& sent : sandbox->m_pMessage->m_lSent) {
        immune += sent.kind == "cc" && sent.feedbackId == 139;
    }
    EXPECT_EQ(immune, 2);
    sandbox->m_pMessage->m_lSent.clear();
    target->ApplyEffect(Effect(H::EFFECT_BLINDNESS, {12}), 0, 0);
    EXPECT_EQ(Find(target, 73), nullptr);
    EXPECT_TRUE(sandbox->m_pMessage->m_lSent.empty());
    // Blindness by darkness is not stopped by the immunity.
    target->ApplyEffect(Effect(H::EFFECT_BLINDNESS, {8}), 0, 0);
    EXPECT_NE(Find(target, 73), nullptr);

    for (const auto& c : {std::pair<int, bool>{0, false}, {1, true}, {100, true}, {101, false}}) {
        for (uint16_t type : {H::EFFECT_MISS_CHANCE, H::EFFECT_CONCEALMENT}) {
            CQVSCreature* o = Make(4.0f, 0.0f);
            o->ApplyEffect(Effect(type, {c.first}), 0, 0);
            EXPECT_EQ(Find(o, type) != nullptr, c.second) << type << " " << c.first;
            delete o;
        }
    }
}

TEST_F(PerceptionTest, InvisibilityListKeepsTheCreatureWhileAnyEffectRemains) {
    CQVSCreature* c = Make(0.0f, 0.0f);
    CGameEffect* first = Effect(H::EFFECT_INVISIBILITY, {1, kAnyRace, 0, 0});
    CGameEffect* second = Effect(H::EFFECT_SANCTUARY, {0, kAnyRace, 0, 0, 10});
    const uint64_t firstId = first->m_nID;
    const uint64_t secondId = second->m_nID;
    c->ApplyEffect(first, 0, 0);
    c->ApplyEffect(second, 0, 0);
    c->RemoveEffectById(firstId);
    EXPECT_TRUE(InvisibleListed(c->m_idSelf));
    c->RemoveEffectById(secondId);
    EXPECT_FALSE(InvisibleListed(c->m_idSelf));
}

// Observers with an entry roll at once; the one that fails is pacified and
// keeps the protected creature unseen until the last sanctuary ends.
TEST_F(PerceptionTest, SanctuarySavesPacifyAndAreForgottenOnRemoval) {
    CQVSObjectActionHandlers::s_nOverrideReputation = 5;  // everyone hostile
    CQVSCreature* guarded = Make(0.0f, 0.0f);
    ScriptedSaver* saves = MakeSaver(3.0f, 0.0f, 1);
    ScriptedSaver* fails = MakeSaver(4.0f, 0.0f, 0);
    ScriptedSaver* immune = MakeSaver(5.0f, 0.0f, 2);
    ScriptedSaver* unaware = MakeSaver(6.0f, 0.0f, 1);
    for (CQVSCreature* o : {static_cast<CQVSCreature*>(saves), static_cast<CQVSCreature*>(fails),
                            static_cast<CQVSCreature*>(immune)}) {
        o->AddToVisibleList(guarded->m_idSelf, 1, 1, 0, 0);
    }
    fails->SetCombatState(1, 0, 0);
    fails->m_oidAttemptedAttackTarget = guarded->m_idSelf;
    uint32_t flag = 0;
    uint32_t bits = static_cast<uint32_t>(guarded->m_idSelf);
    const uint32_t types[] = {CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_OBJECT};
    void* values[] = {&flag, &bits};
    fails->AddAction(12, 0xFFFF, types, values, 2);

    guarded->ApplyEffect(Effect(H::EFFECT_SANCTUARY, {0, kAnyRace, 0, 0, 15}), 0, 0);
    EXPECT_EQ(Sanctuary(saves, guarded->m_idSelf), 2);
    EXPECT_EQ(Sanctuary(fails, guarded->m_idSelf), 1);
    EXPECT_EQ(Sanctuary(immune, guarded->m_idSelf), 2);
    EXPECT_EQ(Sanctuary(unaware, guarded->m_idSelf), -1);
    EXPECT_EQ(unaware->m_nSaves, 0);
    EXPECT_EQ(fails->m_bCombatState, 0);
    EXPECT_EQ(fails->m_lQueuedActions.Count(), 0);
    EXPECT_TRUE(InvisibleListed(guarded->m_idSelf));

    EXPECT_EQ(guarded->GetInvisible(saves), 0);
    EXPECT_EQ(guarded->GetInvisible(fails), 1);
    fails->m_nVisionFlags = 4;
    EXPECT_EQ(guarded->GetInvisible(fails), 0);
    // A creature met later saves once, and the result holds.
    EXPECT_EQ(guarded->GetInvisible(unaware), 0);
    EXPECT_EQ(guarded->GetInvisible(unaware), 0);
    EXPECT_EQ(unaware->m_nSaves, 1);
    EXPECT_EQ(Sanctuary(unaware, guarded->m_idSelf), 2);

    guarded->RemoveEffect(Find(guarded, H::EFFECT_SANCTUARY));
    EXPECT_EQ(Sanctuary(saves, guarded->m_idSelf), 0);
    EXPECT_EQ(Sanctuary(immune, guarded->m_idSelf), 0);
    EXPECT_EQ(Sanctuary(fails, guarded->m_idSelf), -1);
    EXPECT_FALSE(InvisibleListed(guarded->m_idSelf));
}

// An observer with an entry still undecided makes one save, not one every
// update.
TEST_F(PerceptionTest, AnUndecidedEntryKeepsItsSanctuaryResult) {
    CQVSObjectActionHandlers::s_nOverrideReputation = 5;
    CQVSCreature* guarded = Make(0.0f, 0.0f);
    guarded->ApplyEffect(Effect(H::EFFECT_SANCTUARY, {0, kAnyRace, 0, 0, 15}), 0, 0);
    ScriptedSaver* observer = MakeSaver(3.0f, 0.0f, 1);
    observer->AddToVisibleList(guarded->m_idSelf, 0, 1, 0, 0);
    for (int i = 0; i < 3; ++i) {
        observer->DoPerceptionUpdateOnCreature(guarded);
    }
    EXPECT_EQ(observer->m_nSaves, 1);
    EXPECT_EQ(Sanctuary(observer, guarded->m_idSelf), 2);
}

TEST_F(PerceptionTest, ImmunitiesByRaceAlignmentAndAll) {
    const struct {
        int goodEvil, group;
    } groups[] = {{0, 3}, {40, 3}, {41, 1}, {50, 1}, {59, 1}, {60, 2}, {100, 2}};
    for (const auto& g : groups) {
        EXPECT_EQ(CQVSCreatureStats::GetAlignmentGroup(g.goodEvil), g.group) << g.goodEvil;
    }
    CQVSCreature* c = Make(0.0f, 0.0f);
    CQVSCreature* attacker = Make(2.0f, 0.0f);
    c->ApplyEffect(Effect(H::EFFECT_IMMUNITY, {2, 3, 0}), 0, 0);   // poison, race 3 only
    c->ApplyEffect(Effect(H::EFFECT_IMMUNITY, {9, kAnyRace, 2}), 0, 0);  // slow, against the good
    CQVSCreatureStats* stats = c->m_pStats;
    EXPECT_EQ(stats->GetEffectImmunity(2, nullptr), 0);
    attacker->m_pStats->m_nRace = 3;
    EXPECT_EQ(stats->GetEffectImmunity(2, attacker), 1);
    attacker->m_pStats->m_nRace = 4;
    EXPECT_EQ(stats->GetEffectImmunity(2, attacker), 0);
    attacker->m_pStats->m_nGoodEvil = 60;
    EXPECT_EQ(stats->GetEffectImmunity(9, attacker), 1);
    attacker->m_pStats->m_nGoodEvil = 59;
    EXPECT_EQ(stats->GetEffectImmunity(9, attacker), 0);
    EXPECT_EQ(stats->GetEffectImmunity(9, nullptr), 0);
    c->ApplyEffect(Effect(H::EFFECT_IMMUNITY, {0, kAnyRace, 0}), 0, 0);
    for (int type : {1, 7, 12, 33}) {
        EXPECT_EQ(stats->GetEffectImmunity(static_cast<uint8_t>(type), nullptr), 1) << type;
    }
}

// A link of a stun (set state 4) and a damage decrease on a creature immune
// to stun: refused, with message 138 to the creator and the target.
TEST_F(PerceptionTest, LinkImmunityReportsToBothSides) {
    CQVSCreature* target = Make(0.0f, 0.0f);
    CQVSCreature* creator = Make(2.0f, 0.0f);
    sandbox->MakePlayer(target->m_idSelf);
    sandbox->MakePlayer(creator->m_idSelf);
    CGameEffect link(0);
    link.m_nType = 40;
    CGameEffect* stun = new CGameEffect(0);
    stun->m_nType = H::EFFECT_SETSTATE;
    stun->SetInteger(0, 4);
    CGameEffect* weaker = new CGameEffect(0);
    weaker->m_nType = H::EFFECT_DAMAGE_DECREASE;
    link.SetLinked(stun, weaker);
    link.m_oidCreator = creator->m_idSelf;
    link.UpdateLinked();
    EXPECT_EQ(target->m_pStats->GetEffectLinkImmunity(&link), 0);
    target->ApplyEffect(Effect(H::EFFECT_IMMUNITY, {12, kAnyRace, 0}), 0, 0);
    EXPECT_EQ(target->m_pStats->GetEffectLinkImmunity(&link), 1);
    std::vector<uint64_t> told;
    for (const auto& sent : sandbox->m_pMessage->m_lSent) {
        if (sent.kind == "cc" && sent.feedbackId == 138) {
            told.push_back(sent.playerId);
        }
    }
    EXPECT_EQ(told.size(), 2u);
    // Confusion (set state 1) is stopped by the confusion immunity only.
    stun->SetInteger(0, 1);
    EXPECT_EQ(target->m_pStats->GetEffectLinkImmunity(&link), 0);
}

TEST_F(PerceptionTest, NearestEnemyNeedsSightAndAReference) {
    CQVSObjectActionHandlers::s_nOverrideReputation = 5;
    CQVSCreature* self = Make(0.0f, 0.0f);
    CQVSCreature* near = Make(2.0f, 0.0f);
    CQVSCreature* far = Make(8.0f, 0.0f);
    self->AddToVisibleList(far->m_idSelf, 1, 1, 0, 0);
    EXPECT_EQ(self->GetNearestEnemy(30.0f, kNone, kNone), far->m_idSelf);
    self->AddToVisibleList(near->m_idSelf, 1, 1, 0, 0);
    EXPECT_EQ(self->GetNearestEnemy(30.0f, kNone, kNone), near->m_idSelf);
    EXPECT_EQ(self->GetNearestEnemy(30.0f, near->m_idSelf, kNone), far->m_idSelf);
    EXPECT_EQ(self->GetNearestEnemy(5.0f, near->m_idSelf, kNone), kNone);
    // A reference that is gone measures from nowhere: none.
    EXPECT_EQ(self->GetNearestEnemy(30.0f, kNone, 0x7EEEEEEE), kNone);
    CQVSObjectActionHandlers::s_nOverrideReputation = 50;
    EXPECT_EQ(self->GetNearestEnemy(30.0f, kNone, kNone), kNone);
}

TEST_F(PerceptionTest, PassiveSelectionRangesAndAngleOrder) {
    CQVSCreature* self = Make(0.0f, 0.0f);
    CQVSCreature* other = Make(9.0f, 0.0f);
    self->AddToVisibleList(other->m_idSelf, 1, 1, 0, 0);
    CQelArrayList<uint64_t> ahead;
    CQelArrayList<uint64_t> around;
    CQVSObjectActionHandlers::s_nOverrideReputation = 5;
    self->GetNearestObjects(10.0f, 5.0f, ahead, around);
    ASSERT_EQ(around.m_nCount, 1);
    EXPECT_EQ(around[0], other->m_idSelf);
    ASSERT_EQ(ahead.m_nCount, 1);
    CQVSObjectActionHandlers::s_nOverrideReputation = 50;
    ahead.SetSize(0);
    self->GetNearestObjects(10.0f, 5.0f, ahead, around);
    EXPECT_EQ(around.m_nCount, 0);

    // Just under 360 degrees sorts before a small positive angle.
    other->SetPosition(At(4.0f, 0.014f), 1, 1, 0);
    CQVSCreature* under = Make(3.0f, -0.035f);
    self->AddToVisibleList(under->m_idSelf, 1, 1, 0, 0);
    ahead.SetSize(0);
    self->GetNearestObjects(10.0f, 5.0f, ahead, around);
    ASSERT_EQ(around.m_nCount, 2);
    EXPECT_EQ(around[0], under->m_idSelf);
    EXPECT_EQ(around[1], other->m_idSelf);
    ASSERT_EQ(ahead.m_nCount, 2);
    EXPECT_EQ(ahead[0], under->m_idSelf);  // nearer first
}

TEST_F(PerceptionTest, DamageRangeAndFilteredEffects) {
    CQVSCreature* c = Make(0.0f, 0.0f);
    c->m_pStats->SetSTRBase(14);  // modifier 2
    CQVSItem* sword = new CQVSItem();
    sword->m_nBaseItem = 0;
    int minimum = 0;
    int maximum = 0;
    c->m_pStats->GetTotalDamageRange(c, sword, minimum, maximum, 0, 0);
    EXPECT_EQ(minimum, 4);
    EXPECT_EQ(maximum, 11);
    c->m_pStats->GetTotalDamageRange(c, sword, minimum, maximum, 1, 0);  // off hand: half
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 9);
    c->m_pStats->SetSTRBase(1);  // score at least 3, modifier -4: the shown ends stay 1
    c->m_pStats->GetTotalDamageRange(c, nullptr, minimum, maximum, 0, 0);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 1);
    delete sword;

    auto attack = [&](int32_t amount, int32_t power) {
        CGameEffect* e = Effect(H::EFFECT_ATTACK_INCREASE, {amount, 1, 0, 0, 0});
        e->m_nSpellId = power;
        c->ApplyEffect(e, 0, 0);
    };
    attack(2, 7);
    attack(3, 7);
    attack(1, 8);
    CQelArrayList<CGameEffect*>* list = c->GetFilteredEffectList(1);
    ASSERT_EQ(list->m_nCount, 2);
    EXPECT_EQ((*list)[0]->GetInteger(0), 3);
    EXPECT_EQ((*list)[1]->GetInteger(0), 1);
    delete list;
    auto damage = [&](int32_t row) { c->ApplyEffect(Effect(H::EFFECT_DAMAGE_INCREASE, {row, 1, 0, 0, 0, 0}), 0, 0); };
    damage(1);
    damage(2);  // rank 3 below rank 5
    list = c->GetFilteredEffectList(2);
    ASSERT_EQ(list->m_nCount, 1);
    EXPECT_EQ((*list)[0]->GetInteger(0), 1);
    delete list;
    list = c->GetFilteredEffectList(3);
    EXPECT_EQ(list->m_nCount, 0);
    delete list;
}

// The disappearing creature leaves its actions and its round paused; when
// the effect ends it comes back at the stored point, at ground height when
// no safe place is found there.
TEST_F(PerceptionTest, DisappearAndAppearAgain) {
    CQVSCreature* c = Make(0.0f, 0.0f);
    CGameEffect* nowhere = Effect(79);
    nowhere->SetObjectID(0, 0x7EEEEEEE);
    c->ApplyEffect(nowhere, 0, 0);
    EXPECT_EQ(Find(c, 79), nullptr) << "no area: dropped";

    CGameEffect* effect = Effect(79);
    effect->SetObjectID(0, sandbox->Area()->m_idSelf);
    effect->SetFloat(0, kX0 + 6.0f);
    effect->SetFloat(1, kY0 + 2.0f);
    effect->SetFloat(2, 7.0f);
    sandbox->TakeEvents();
    c->ApplyEffect(effect, 0, 0);
    ASSERT_NE(Find(c, 79), nullptr);
    ASSERT_EQ(c->m_lQueuedActions.Count(), 1);
    CQVSObjectActionNode* head = c->m_lQueuedActions.GetAtPos(c->m_lQueuedActions.GetHeadPos());
    EXPECT_EQ(head->m_nActionId, 53u);
    EXPECT_EQ(head->m_bInterruptable, 0);
    EXPECT_EQ(c->m_pcCombatRound->m_bRoundPaused, 1);
    EXPECT_EQ(c->m_pcCombatRound->m_bInfinitePause, 1);
    EXPECT_EQ(c->m_oidPendingClientArea, sandbox->Area()->m_idSelf);
    int removals = 0;
    for (const SandboxEvent& e : sandbox->TakeEvents()) {
        removals += e.kind == CServerAIMaster::EVENT_REMOVE_FROM_AREA && e.target == c->m_idSelf;
    }
    EXPECT_EQ(removals, 1);

    sandbox->Area()->m_fnSafeLocation = [](const Vector&, float, uint64_t, Vector*) { return 0; };
    c->RemoveEffect(Find(c, 79));
    EXPECT_FLOAT_EQ(c->m_vPosition.x, kX0 + 6.0f);
    EXPECT_FLOAT_EQ(c->m_vPosition.y, kY0 + 2.0f);
    EXPECT_FLOAT_EQ(c->m_vPosition.z, 0.0f) << "the ground, not the stored height";
    // The disappear action may not be interrupted; the appear follows it.
    ASSERT_EQ(c->m_lQueuedActions.Count(), 2);
    EXPECT_EQ(c->m_lQueuedActions.GetAtPos(c->m_lQueuedActions.GetTailPos())->m_nActionId, 52u);
    EXPECT_EQ(c->m_pcCombatRound->m_nPauseTimer, 2000);
    EXPECT_EQ(c->m_pcCombatRound->m_bInfinitePause, 0);
}

// Resting is refused with an enemy in view within 30 m, not beyond.
TEST_F(PerceptionTest, RestWaitsForNoEnemyInView) {
    CQVSObjectActionHandlers::s_nOverrideReputation = 5;
    CQVSCreature* c = Make(0.0f, 0.0f);
    CQVSCreature* enemy = Make(10.0f, 0.0f);
    c->AddToVisibleList(enemy->m_idSelf, 1, 1, 0, 0);
    c->Rest(0);
    EXPECT_EQ(c->HasAction(42), 0);
    enemy->SetPosition(At(35.0f, 0.0f), 1, 1, 0);
    c->Rest(0);
    EXPECT_NE(c->HasAction(42), 0);
    EXPECT_TRUE(c->GetActivity(8));
}

// The quick pass's clock restarts whenever it runs, so it runs every 4 s
// and not every update; a dead creature's passes do nothing.
TEST_F(PerceptionTest, PassesKeepTheirClocksAndSkipTheDead) {
    CQVSCreature* npc = Make(0.0f, 0.0f);
    CQVSCreature* member = Make(5.0f, 0.0f);
    Party({member});
    npc->ResetUpdateTimes(sandbox->Day(), sandbox->Time());
    sandbox->Step(100, {npc});  // spawn: every pass runs
    const uint32_t first = npc->m_nPerceptionHeartbeatTime;
    EXPECT_EQ(first, sandbox->Time());
    EXPECT_NE(npc->GetVisibleListElement(member->m_idSelf), nullptr);
    sandbox->Step(1000, {npc});
    EXPECT_EQ(npc->m_nPerceptionHeartbeatTime, first);
    sandbox->Step(3000, {npc});
    EXPECT_EQ(npc->m_nPerceptionHeartbeatTime, sandbox->Time());

    CQVSCreature* corpse = Make(1.0f, 0.0f);
    corpse->m_nCurrentHitPoints = -5;
    corpse->UpdateVisibleList(0);
    corpse->UpdateVisibleList(1);
    EXPECT_EQ(corpse->m_lstVisibleList.m_nCount, 1);
}

}  // namespace perception_test
