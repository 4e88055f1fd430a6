// Power use: the range rule, the save DC, queueing a cast and the cast over
// frames (paid once, entangled, catch window, fake casts), skills.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CQVBaseItemArray.h"
#include "CQVInventory.h"
#include "CItemRepository.h"
#include "CQVItemProperty.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSItem.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSObjectActionNode.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVVisibilityNode.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;

// Stands for "no object" in target, item and area arguments. It is below 2^31, so CastNode can
// narrow it to int32_t and the value survives.
constexpr uint64_t kPowerUseNone = 0x7F000000;
constexpr int kPowerUseInProgress = CQVSObject::ACTION_IN_PROGRESS;
constexpr int kPowerUseComplete = CQVSObject::ACTION_COMPLETE;
constexpr int kPowerUseFailed = CQVSObject::ACTION_FAILED;
constexpr int kPower = 3;  // row of the test power table

// Builds the two tables the power tests run on. Row numbers are the ids used in the tests, so the
// SPELLS loops have to reach row 246 for the launcher form to have a row of its own.
qeltest::SandboxRules PowerUseRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    TwoDATable spells;
    spells.columns = {"Label", "Range", "ConjTime", "CastTime", "CatchTime", "CastAnim", "UserType"};
    // Rows 0 to 5 include kPower. Conjuring and casting take 500 ms apiece, so a plain cast lasts
    // 1000 ms, which is four steps of 250 ms after the first frame.
    for (int i = 0; i < 6; ++i) {
        spells.cells.push_back({"p", "M", "500", "500", "0", "self", "1"});
        spells.rowLabels.push_back(std::to_string(i));
    }
    // Row 87 is a grenade, 246 its launcher form.
    for (int i = 6; i < 250; ++i) {
        spells.cells.push_back({"p", "L", "0", "500", "0", "throw", "1"});
        spells.rowLabels.push_back(std::to_string(i));
    }
    rules.tables["SPELLS"] = spells;
    TwoDATable items;
    items.columns = {"label", "ItemType", "EquipableSlots", "Stacking"};
    // The row index is what the tests store in m_nBaseItem: 0 grenade, 1 launcher, 3 kit. The
    // launcher's slot value 256 equals the 0x100 passed to PutItemInSlot later.
    items.cells = {{"grenade", "6", "0", "10"},
                   {"launcher", "48", "256", "1"},
                   {"stim", "25", "0", "10"},
                   {"kit", "20", "0", "10"}};
    items.rowLabels = {"0", "1", "2", "3"};
    rules.tables["BASEITEMS"] = items;
    return rules;
}

class PowerUseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sandbox brings the test tables with it, so it has to exist before the power and base
        // item arrays load.
        sandbox = std::make_unique<CreatureSandbox>(PowerUseRules());
        g_pRules->m_pSpellArray->Load();
        g_pRules->m_pBaseItemArray->Load();
        // Spreads the ranges as 1, 11, 21, 31, 41, 51 and so on. No two are alike, so a range
        // letter that picks the wrong index gives a visibly wrong sum. The old values are kept
        // first for TearDown.
        for (int i = 0; i < CQVRules::kNumRanges; ++i) {
            savedRanges[i] = g_pRules->m_fPrimaryRanges[i];
            g_pRules->m_fPrimaryRanges[i] = 1.0f + static_cast<float>(i) * 10.0f;
        }
        sandbox->SetWorldTime(1, 0);
    }
    void TearDown() override {
        // Puts the ranges back while the sandbox still exists, since g_pRules is used here.
        for (int i = 0; i < CQVRules::kNumRanges; ++i) {
            g_pRules->m_fPrimaryRanges[i] = savedRanges[i];
        }
        sandbox.reset();
    }

    // A Psi user with 20 Psi points at (x, 5).
    CQVSCreature* Caster(float x) {
        // With y fixed at 5, the distance between two casters is just the difference of their x
        // values: x = 1 and x = 60 are 59 m apart.
        CQVSCreature* c = sandbox->NewCreature(sandbox->Area(), x, 5.0f);
        c->m_pStats->m_nCurrentPsiPoints = 20;
        // Zero temporary points leave the 20 current points as the whole budget, so a cost shows
        // up directly in m_nCurrentPsiPoints.
        c->m_pStats->m_nTemporaryPsiPoints = 0;
        c->m_bCommandable = 1;
        return c;
    }
    CQVSpell* Spell(int id) { return g_pRules->m_pSpellArray->GetSpell(id); }

    // A cast-power node: power, class 0, target, flags, feat -1.
    static std::unique_ptr<CQVSObjectActionNode> CastNode(uint64_t target, uint32_t flags, uint8_t classIndex = 0) {
        auto node = std::make_unique<CQVSObjectActionNode>(15);
        // The order is positional: entry 5 is the target, 9 the flags, 10 the feat and 11 the
        // closing 255. Moving an entry changes what the action handler reads.
        const int32_t ints[12] = {kPower, classIndex, 0, 0, 0, static_cast<int32_t>(target), 0, 0, 0,
                                  static_cast<int32_t>(flags), -1, 255};
        for (int i = 0; i < 12; ++i) {
            // Entry 5 alone is marked as an object id; the other eleven are plain integers.
            node->m_nParamType[i] = i == 5 ? CQVSObjectActionNode::PARAMETER_OBJECT
                                           : CQVSObjectActionNode::PARAMETER_INTEGER;
            node->m_pParameter[i] = ints[i];
        }
        node->m_nNumParams = 12;
        return node;
    }
    // Collects the feedback ids of the "cc" messages, oldest first. The log keeps growing during a
    // test, so callers note its size before an action and expect one more afterwards. Tests that
    // read it make their caster a player first.
    std::vector<int32_t> Feedback() const {
        std::vector<int32_t> ids;
        for (const auto& sent : sandbox->m_pMessage->m_lSent) {
            if (sent.kind == "cc") {
                ids.push_back(sent.feedbackId);
            }
        }
        return ids;
    }
    // Runs the node every 250 ms until it ends; the results in order.
    std::vector<int> Run(CQVSCreature* c, CQVSObjectActionNode* node, std::vector<int16_t>* psi) {
        // Results are returned fresh, but the point totals are appended to the caller's vector,
        // which must be cleared between two runs.
        std::vector<int> results;
        c->m_nFrameDelta = 250;
        // Twenty frames, or 5 seconds, cap a node that never ends. In that case the last result is
        // still "in progress" and the caller's check on it fails.
        for (int frame = 0; frame < 20; ++frame) {
            const int result = CQVSCreature::AIActionCastSpell(c, node);
            results.push_back(result);
            // Read after the frame has run, so entry i shows the points left by frame i.
            psi->push_back(c->m_pStats->m_nCurrentPsiPoints);
            if (result != kPowerUseInProgress) {
                break;
            }
        }
        return results;
    }

    std::unique_ptr<CreatureSandbox> sandbox;
    float savedRanges[CQVRules::kNumRanges] = {};
};

// The range is a base distance plus the caster's personal space less 0.1, plus the same term for a
// target creature. Touch on b, for instance, is 11 + own + theirs. A letter outside the known set
// gives 0 even when a target is named.
TEST_F(PowerUseTest, RangeByLetterAndTarget) {
    CQVSCreature* a = Caster(1.0f);
    CQVSCreature* b = Caster(3.0f);
    const float own = a->PersonalSpace() - 0.1f;
    const float theirs = b->PersonalSpace() - 0.1f;
    struct Case {
        char letter;
        uint64_t target;
        float expected;
    };
    const Case cases[] = {
        {'P', b->m_idSelf, 11.0f + own + theirs},  // touch, as "T"
        {'T', b->m_idSelf, 11.0f + own + theirs},
        {'S', kPowerUseNone, 21.0f + own},  // a location adds no target term
        {'M', kPowerUseNone, 31.0f + own},
        {'L', kPowerUseNone, 41.0f + own},
        {'W', kPowerUseNone, 51.0f + own},  // row 19
        {'X', b->m_idSelf, 0.0f},
        {'\0', kPowerUseNone, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(a->ComputeSpellRange(c.letter, c.target), c.expected) << c.letter;
    }
}

// Compares differences from a base DC rather than fixed totals, so the checks don't depend on the
// sandbox creature's level or abilities.
TEST_F(PowerUseTest, SaveDCTakesTheBestFocusFeatOnly) {
    CQVSCreature* a = Caster(1.0f);
    // Taken before any feat is added; the later sums would be off if it were read afterwards.
    const int base = a->CalculateSpellSaveDC(kPower);
    EXPECT_EQ(a->CalculateSpellSaveDC(160), base + 5) << "the three strong powers add 10";
    a->m_pStats->m_lstFeats.push_back(88);
    EXPECT_EQ(a->CalculateSpellSaveDC(kPower), base + 2);
    // Feat 88 stays in the list, so this step has both feats present. The bonus goes from 2 to 4,
    // showing that the better feat replaces the lesser one.
    a->m_pStats->m_lstFeats.push_back(90);
    EXPECT_EQ(a->CalculateSpellSaveDC(kPower), base + 4) << "feat 90 with 88 gives 4, not 6";
}

TEST_F(PowerUseTest, CastIsPaidOnceAtTheEndOfConjuring) {
    CQVSCreature* a = Caster(1.0f);
    // The test SPELLS table has no cost column, so the cost is set on the loaded power itself.
    Spell(kPower)->m_nPsiPoints = 4;
    auto node = CastNode(kPowerUseNone, 0);
    std::vector<int16_t> psi;
    const std::vector<int> results = Run(a, node.get(), &psi);
    // 0, 250: conjuring; 500: paid, impact posted; 750: casting; 1000: done.
    ASSERT_EQ(results, (std::vector<int>{kPowerUseInProgress, kPowerUseInProgress, kPowerUseInProgress,
                                         kPowerUseInProgress, kPowerUseComplete}));
    // The third frame, at 500 ms, takes 20 - 4 = 16, and the casting frames after it leave the
    // total alone.
    EXPECT_EQ(psi, (std::vector<int16_t>{20, 20, 16, 16, 16}));
    // A mark left behind here could make the next cast look as if it had been paid already.
    EXPECT_EQ(a->m_nPowerProgress, 0) << "the paid mark ends with the cast";
    EXPECT_EQ(a->m_nLastSpellId, kPower);
    EXPECT_EQ(a->m_pcCombatRound->m_nActionsStarted, 1) << "the round counts the cast it started";

    // A fake cast spends nothing and still runs its course.
    auto fake = CastNode(kPowerUseNone, 0x80000000u);
    // Run appends to this vector, so the first cast's totals have to go before the fake cast is
    // measured.
    psi.clear();
    EXPECT_EQ(Run(a, fake.get(), &psi).back(), kPowerUseComplete);
    EXPECT_EQ(psi.back(), 16);

}

TEST_F(PowerUseTest, EntangledCasterFailsAfterPayingAndCatchEndsFailed) {
    CQVSCreature* a = Caster(1.0f);
    sandbox->MakePlayer(a->m_idSelf);
    Spell(kPower)->m_nPsiPoints = 4;
    // The effect is put straight into the creature's list, so the test keeps the pointer and takes
    // it out again itself.
    CGameEffect* entangle = new CGameEffect(1);
    entangle->m_nType = 18;
    entangle->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    a->m_appliedEffects.Add(entangle);
    auto node = CastNode(kPowerUseNone, 0);
    std::vector<int16_t> psi;
    const size_t before = Feedback().size();
    // The failure comes in the very frame that pays: two conjuring frames at 0 and 250 ms, then
    // payment and refusal at 500 ms.
    EXPECT_EQ(Run(a, node.get(), &psi),
              (std::vector<int>{kPowerUseInProgress, kPowerUseInProgress, kPowerUseFailed}));
    EXPECT_EQ(psi.back(), 16) << "the payment is not refunded";
    ASSERT_EQ(Feedback().size(), before + 1);
    EXPECT_EQ(Feedback().back(), 65);
    // A failed cast has to clear the paid mark as well, or the second cast below would not be
    // charged.
    EXPECT_EQ(a->m_nPowerProgress, 0);
    // Removed from the list before the delete, so the creature never holds a dangling pointer
    // during the next cast.
    a->m_appliedEffects.Remove(entangle);
    delete entangle;

    // A catch window: the first frame in it ends the cast as failed.
    Spell(kPower)->m_nCatchTime = 400;
    auto caught = CastNode(kPowerUseNone, 0);
    psi.clear();
    const std::vector<int> results = Run(a, caught.get(), &psi);
    // The window opens when the 500 ms of conjuring and 500 ms of casting are over. The fifth
    // frame, at 1000 ms, falls inside its 400 ms and ends the cast.
    EXPECT_EQ(results, (std::vector<int>{kPowerUseInProgress, kPowerUseInProgress, kPowerUseInProgress,
                                         kPowerUseInProgress, kPowerUseFailed}));
    // The first cast left 16 points and this one paid 4 more, so a caught cast is charged like any
    // other.
    EXPECT_EQ(psi.back(), 12);
}

TEST_F(PowerUseTest, QueueingChecksUsesTargetsAndRange) {
    CQVSCreature* a = Caster(1.0f);
    // 59 m away, well past the 31 m base range of "M" even with personal space added, so a move
    // has to be queued.
    CQVSCreature* far = Caster(60.0f);
    Spell(kPower)->m_nPsiPoints = 4;
    // Not seen: refused for a creature that is not in the party.
    EXPECT_EQ(a->AddCastSpellActions(kPower, 0, 0, 0, 0, Vector(), far->m_idSelf, 0, 0, 0, 0, 0, 0, -1, 255, 1), 0);
    // Being seen is the one thing that changes between the refused call above and the accepted one
    // below.
    a->AddToVisibleList(far->m_idSelf, CQVVisibilityNode::kSeen);
    ASSERT_EQ(a->AddCastSpellActions(kPower, 0, 0, 0, 0, Vector(), far->m_idSelf, 0, 0, 0, 0, 0, 0, -1, 255, 1), 1);
    // Out of range ("M" 31 m): move, check, face, cast.
    std::vector<uint32_t> types;
    for (CQelLinkedListNode* pos = a->m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        types.push_back(a->m_lQueuedActions.GetAtPos(pos)->m_nActionId);
    }
    // The order matters: the cast, 15, comes last, after the approach and the checks, because
    // actions are taken from the front of the queue.
    EXPECT_EQ(types, (std::vector<uint32_t>{1, 17, 19, 15}));
    EXPECT_EQ(a->m_oidAttemptedSpellTarget, far->m_idSelf);
    // Empties the queue so the next list of ids holds entries from the next call alone.
    a->ClearAllActions(1);

    // Without the points for it: refused.
    a->m_pStats->m_nCurrentPsiPoints = 3;
    // Three points against a cost of 4. The location is 1 m from the caster, so range cannot be
    // the cause of this refusal.
    EXPECT_EQ(a->AddCastSpellActions(kPower, 0, 0, 0, 0, Vector(2, 5, 0), kPowerUseNone, 0, 1, 0, 0, 0, 0, -1,
                                     255, 1),
              0);
    // Spontaneous: no uses check; near enough, no move.
    ASSERT_EQ(a->AddCastSpellActions(kPower, 0, 0, 0, 1, Vector(2, 5, 0), kPowerUseNone, 0, 1, 0, 0, 0, 0, -1,
                                     255, 1),
              1);
    types.clear();
    for (CQelLinkedListNode* pos = a->m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        types.push_back(a->m_lQueuedActions.GetAtPos(pos)->m_nActionId);
    }
    // Id 1, the move of the far case, is absent.
    EXPECT_EQ(types, (std::vector<uint32_t>{49, 15}));
    a->ClearAllActions(1);

    // Not direct: the round keeps the request and a combat action is queued.
    ASSERT_EQ(a->AddCastSpellActions(kPower, 0, 0, 0, 1, Vector(2, 5, 0), kPowerUseNone, 0, 1, 0, 0, 0, 0, -1,
                                     255, 0),
              1);
    EXPECT_TRUE(a->m_pcCombatRound->GetSpellActionPending());
    EXPECT_TRUE(a->HasAction(63));
    // The combat round holds its own list beside the creature's queue, so both have to be emptied.
    a->m_pcCombatRound->RemoveAllActions();
    a->ClearAllActions(1);
}

TEST_F(PowerUseTest, ItemPowersByItemType) {
    CQVSCreature* a = Caster(1.0f);
    CQVSCreature* b = Caster(4.0f);
    sandbox->MakePlayer(a->m_idSelf);
    CQVSItem* grenade = new CQVSItem();
    grenade->m_nBaseItem = 0;
    grenade->m_nStackSize = 1;
    // The property slots have to be made before GetActiveProperty(0) can be filled in.
    grenade->SetNumActiveProperties(1);
    CQVItemProperty* property = grenade->GetActiveProperty(0);
    property->m_nPropertyName = 10;
    property->m_nSubType = 87;
    property->m_nCostValue = 1;  // single use: the stack
    EXPECT_EQ(a->GetItemPowerId(grenade->m_idSelf, 0), 87);
    // The item has one property, so index 1 is past the end and gives -1 instead of a power.
    EXPECT_EQ(a->GetItemPowerId(grenade->m_idSelf, 1), -1);

    auto Node = [&](uint64_t target) {
        auto node = std::make_unique<CQVSObjectActionNode>(46);
        // Seven positional values for action 46: entry 0 is the item, entry 1 the property index
        // and entry 3 the target. The loop below marks entries 0 and 3 as object ids.
        const int32_t ints[7] = {static_cast<int32_t>(grenade->m_idSelf), 0, 0, static_cast<int32_t>(target), 0, 0, 0};
        for (int i = 0; i < 7; ++i) {
            node->m_nParamType[i] = i == 0 || i == 3 ? CQVSObjectActionNode::PARAMETER_OBJECT
                                                     : CQVSObjectActionNode::PARAMETER_INTEGER;
            node->m_pParameter[i] = ints[i];
        }
        node->m_nNumParams = 7;
        return node;
    };
    // The item counterpart of Run: the same 250 ms steps and 20-frame cap, without the point
    // totals, since an item power is paid in uses.
    auto RunItem = [&](CQVSObjectActionNode* node) {
        std::vector<int> results;
        a->m_nFrameDelta = 250;
        for (int frame = 0; frame < 20; ++frame) {
            results.push_back(CQVSCreature::AIActionItemCastSpell(a, node));
            if (results.back() != kPowerUseInProgress) {
                break;
            }
        }
        return results;
    };
    // A grenade (ItemType 6, power 87 <= 245) lands on the location: the
    // impact names no target object; one use is spent.
    auto thrown = Node(b->m_idSelf);
    // Frames fall at 0, 250 and so on up to 1500 ms, which makes seven results with the last one
    // complete.
    const std::vector<int> results = RunItem(thrown.get());
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back(), kPowerUseComplete);
    EXPECT_EQ(results.size(), 7u) << "a 1500 ms action in 250 ms frames";
    EXPECT_EQ(a->m_oidLastSpellItem, grenade->m_idSelf);
    // The stack held one grenade and the cost value is single use, so 1 - 1 = 0. The item object
    // itself is still read and used below.
    EXPECT_EQ(grenade->GetUsedActivePropertyUsesLeft(0), 0) << "the use is spent";
    EXPECT_EQ(a->m_pcCombatRound->m_nActionsStarted, 1) << "the round counts the throw";

    // No uses left: feedback 23 and failure, unless the cost value is 7 or 13.
    const size_t before = Feedback().size();
    auto empty = Node(b->m_idSelf);
    // Refused in the first frame, before any action time passes.
    EXPECT_EQ(RunItem(empty.get()), (std::vector<int>{kPowerUseFailed}));
    ASSERT_EQ(Feedback().size(), before + 1);
    EXPECT_EQ(Feedback().back(), 23);
    property->m_nCostValue = 13;
    // The stack is still used up; the changed cost value alone lets this throw through.
    auto unlimited = Node(b->m_idSelf);
    EXPECT_EQ(RunItem(unlimited.get()).back(), kPowerUseComplete);

    // With a launcher worn the grenade becomes its launcher form.
    CQVSItem* launcher = new CQVSItem();
    launcher->m_nBaseItem = 1;
    a->m_pInventory->PutItemInSlot(0x100, launcher->m_idSelf);
    // The mapping is not a fixed offset: 87 goes up by 159 and 187 by 69, while 96 has no launcher
    // form and comes back unchanged.
    EXPECT_EQ(a->ConvertGrenadeSpellID(87), 246);
    EXPECT_EQ(a->ConvertGrenadeSpellID(187), 256);
    EXPECT_EQ(a->ConvertGrenadeSpellID(96), 96);
    // The lookup applies the same conversion, so callers that ask for an item's power get the
    // launcher form without converting it themselves.
    EXPECT_EQ(a->GetItemPowerId(grenade->m_idSelf, 0), 246);
    // Putting "no object" in the slot takes the launcher off. It happens before the delete, so the
    // inventory does not keep the id of a deleted item.
    a->m_pInventory->PutItemInSlot(0x100, kPowerUseNone);
    EXPECT_EQ(a->ConvertGrenadeSpellID(87), 87);
    delete launcher;
    delete grenade;
}

TEST_F(PowerUseTest, SkillWithoutTargetOrLocationDoesNothing) {
    CQVSCreature* a = Caster(1.0f);
    // The target is "no object" and the position a default Vector, which leaves the skill nothing
    // to act on.
    EXPECT_EQ(a->UseSkill(2, 0, kPowerUseNone, Vector(), 0, kPowerUseNone, 0), 0);
    EXPECT_EQ(a->UseFeat(8, 0, kPowerUseNone, kPowerUseNone), 0) << "a feat the creature lacks";
}

// Feat 25 sets the mode to 25; feat 2 then clears it to 0 instead of switching to 2; feat 54 sets
// 54, and feat 7 leaves it. UseFeat returns 0 in all four calls, so m_nActiveModeFeat is the value
// to check.
TEST_F(PowerUseTest, ModeFeatsToggleOneActiveModeFeat) {
    CQVSCreature* a = Caster(1.0f);
    a->m_pStats->m_lstFeats = {2, 25, 54, 7};
    EXPECT_EQ(a->UseFeat(25, 0, kPowerUseNone, kPowerUseNone), 0);
    EXPECT_EQ(a->m_nActiveModeFeat, 25);
    EXPECT_EQ(a->UseFeat(2, 0, kPowerUseNone, kPowerUseNone), 0);
    EXPECT_EQ(a->m_nActiveModeFeat, 0) << "an active mode feat is switched off first";
    EXPECT_EQ(a->UseFeat(54, 0, kPowerUseNone, kPowerUseNone), 0);
    EXPECT_EQ(a->m_nActiveModeFeat, 54);
    EXPECT_EQ(a->UseFeat(7, 0, kPowerUseNone, kPowerUseNone), 0);
    EXPECT_EQ(a->m_nActiveModeFeat, 54) << "other feats leave it";
}

TEST_F(PowerUseTest, CounterPowerWalksIntoRangeAndCounters) {
    CQVSCreature* a = Caster(1.0f);
    CQVSCreature* far = Caster(60.0f);  // the counter range ("L") is 41 m
    // Made without an area or position, unlike the creatures from Caster, to serve as a target
    // that cannot be reached.
    CQVSCreature* lost = sandbox->NewCreature();
    auto types = [&]() {
        std::vector<uint32_t> out;
        for (CQelLinkedListNode* pos = a->m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            out.push_back(a->m_lQueuedActions.GetAtPos(pos)->m_nActionId);
        }
        return out;
    };
    // Four kinds of bad target: no object, the creature itself, a creature outside the area, and
    // an object that is not a creature.
    for (uint64_t refused : {kPowerUseNone, a->m_idSelf, lost->m_idSelf, sandbox->Area()->m_idSelf}) {
        EXPECT_EQ(a->AddCounterSpellActions(refused), 0) << refused;
    }
    // Clears bit 0x2 alone, giving 0xFFFD, so the refusal comes from the movement bit and not from
    // another state.
    a->m_nAIStateMask = static_cast<uint16_t>(0xFFFF & ~0x2);
    EXPECT_EQ(a->AddCounterSpellActions(far->m_idSelf), 0) << "a creature that may not move";
    a->m_nAIStateMask = 0xFFFF;
    // Checked after all five refusals: none of them may leave a partly built chain in the queue.
    EXPECT_TRUE(types().empty());
    ASSERT_EQ(a->AddCounterSpellActions(far->m_idSelf), 1);
    // The same approach as a far cast, 1 and 17, but ending in the counter action 50.
    EXPECT_EQ(types(), (std::vector<uint32_t>{1, 17, 50}));
    EXPECT_EQ(a->m_oidCounterSpellTarget, far->m_idSelf);
    a->ClearAllActions(1);

    auto node = std::make_unique<CQVSObjectActionNode>(50);
    node->m_nParamType[0] = CQVSObjectActionNode::PARAMETER_OBJECT;
    node->m_pParameter[0] = static_cast<int32_t>(far->m_idSelf);
    node->m_nNumParams = 1;
    // Out of range: walk there again (a path wait first) and counter.
    EXPECT_EQ(CQVSCreature::AIActionCounterSpell(a, node.get()), kPowerUseComplete);
    EXPECT_EQ(types(), (std::vector<uint32_t>{30, 1, 17, 50}));
    a->ClearAllActions(1);
    // Out of range and unable to move: feedback 7, failed.
    sandbox->MakePlayer(a->m_idSelf);
    a->m_nAIStateMask = static_cast<uint16_t>(0xFFFF & ~0x2);
    EXPECT_EQ(CQVSCreature::AIActionCounterSpell(a, node.get()), kPowerUseFailed);
    EXPECT_EQ(Feedback().back(), 7);
    // The failure must not queue a walk the creature cannot make.
    EXPECT_TRUE(types().empty());
    a->m_nAIStateMask = 0xFFFF;
    // In range: counter mode, facing the target, and on it goes.
    far->SetPosition(Vector(30.0f, 5.0f, 0.0f), 1, 0, 0);
    // The target now stands 29 m away, within the 41 m base range. The action stays in progress so
    // that it keeps watching the target.
    EXPECT_EQ(CQVSCreature::AIActionCounterSpell(a, node.get()), kPowerUseInProgress);
    EXPECT_EQ(a->m_nCombatMode, 4);
    EXPECT_EQ(a->m_oidCounterSpellTarget, far->m_idSelf);
    EXPECT_EQ(a->m_oidLockOrientationToObject, far->m_idSelf);
    // A dead target ends it.
    far->m_nCurrentHitPoints = 0;
    EXPECT_EQ(CQVSCreature::AIActionCounterSpell(a, node.get()), kPowerUseFailed);
}

TEST_F(PowerUseTest, PurePowersFollowTheAlignmentExtremes) {
    CQVSCreature* a = Caster(1.0f);
    auto count = [&](uint16_t type) {
        int n = 0;
        for (int i = 0; i < a->m_appliedEffects.m_nCount; ++i) {
            // The comparison adds 1 for a matching effect and 0 otherwise.
            n += a->m_appliedEffects[i]->m_nType == type;
        }
        return n;
    };
    struct Step {
        int16_t alignment;
        int good;
        int evil;
    };
    // The repeated 100 checks that a second update adds no duplicate. Going to 0 swaps one effect
    // for the other, 50 removes both, and the last 100 shows that the effect can return after
    // removal.
    const Step steps[] = {{100, 1, 0}, {100, 1, 0}, {0, 0, 1}, {50, 0, 0}, {100, 1, 0}};
    for (const Step& step : steps) {
        a->m_pStats->m_nGoodEvil = step.alignment;
        a->UpdatePureGoodEvilPowers();
        EXPECT_EQ(count(108), step.good) << step.alignment;
        EXPECT_EQ(count(109), step.evil) << step.alignment;
    }
    // The loop ended at 100, so the good effect is in place here. Counting the whole list, not
    // just types 108 and 109, also catches linked effects left behind.
    a->m_pStats->m_nGoodEvil = 50;
    a->UpdatePureGoodEvilPowers();
    EXPECT_EQ(a->m_appliedEffects.m_nCount, 0) << "the parts built with it go too";
}

TEST_F(PowerUseTest, UsingAnItemChecksThePartysForfeitRules) {
    CQVSCreature* a = Caster(1.0f);
    CQVPartyTable& party = sandbox->PartyTable();
    // Makes an item the creature really owns: in its repository, with itself as possessor, and
    // with a usable power. Cost value 13 keeps it from running out over the six cases.
    auto carried = [&](int baseItem) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = baseItem;
        item->SetNumActiveProperties(1);
        CQVItemProperty* property = item->GetActiveProperty(0);
        property->m_nPropertyName = 10;
        property->m_nSubType = 87;
        property->m_nCostValue = 13;
        property->m_bUseable = 1;
        // AddItem takes the address of the pointer, so it gets a copy and the lambda's own pointer
        // stays as it was.
        CQVSItem* added = item;
        a->GetItemRepository(1)->AddItem(&added, 0, 0, 0);
        item->SetPossessor(a->m_idSelf, 0, 0, kPowerUseNone);
        return item;
    };
    CQVSItem* grenade = carried(0);
    CQVSItem* kit = carried(3);
    struct Case {
        int32_t conditions;
        int partyMember;
        CQVSItem* item;
        int32_t violation;
    };
    // Bit 0x2 forbids both items and 0x80 the grenade but not the kit, so 0x82 with the kit
    // reports just 2. Bit 0x1 is not about items, and a creature outside the party breaks no rule.
    const Case cases[] = {
        {0x2, 1, grenade, 2},     {0x82, 1, kit, 2},      {0x80, 1, grenade, 128},
        {0x80, 1, kit, 0},        {0x1, 1, grenade, 0},   {0x2, 0, grenade, 0},
    };
    for (const Case& c : cases) {
        party.m_nForfeitConditions = c.conditions;
        // Cleared for each case, or a violation from the case before would be mistaken for a new
        // one.
        party.m_nForfeitViolation = 0;
        a->m_bPartyMember = c.partyMember;
        // Drops events left from earlier steps, so the count below covers this use alone.
        sandbox->TakeEvents();
        EXPECT_EQ(
            a->UseItem(c.item->m_idSelf, 0, 0, kPowerUseNone, Vector(3.0f, 5.0f, 0.0f), kPowerUseNone, 0), 1);
        EXPECT_EQ(party.m_nForfeitViolation, c.violation) << c.conditions;
        int signalled = 0;
        for (const auto& event : sandbox->TakeEvents()) {
            // Counts events of type 11 with number 4001 sent to the area. One is expected for a
            // violation and none otherwise.
            signalled += event.scriptEventType == 11 && event.integer0 == 4001 &&
                         event.target == sandbox->Area()->m_idSelf;
        }
        EXPECT_EQ(signalled, c.violation != 0 ? 1 : 0) << c.conditions;
        a->m_pcCombatRound->RemoveAllActions();
        a->ClearAllActions(1);
    }
    // A refused use breaks no rule.
    party.m_nForfeitConditions = 0x2;
    party.m_nForfeitViolation = 0;
    a->m_bPartyMember = 1;
    // Makes UseItem refuse while the 0x2 rule is active, so a violation recorded before the
    // refusal would show up.
    grenade->GetActiveProperty(0)->m_bUseable = 0;
    EXPECT_EQ(a->UseItem(grenade->m_idSelf, 0, 0, kPowerUseNone, Vector(3.0f, 5.0f, 0.0f), kPowerUseNone, 0),
              0);
    EXPECT_EQ(party.m_nForfeitViolation, 0);
    a->m_bPartyMember = 0;
    party.m_nForfeitConditions = 0;
}

// An instant use casts the item's power on the creature at once, spends one
// use of the stack, starts the cool-down only in combat and counts against
// the party's rule forbidding items.
TEST_F(PowerUseTest, InstantUseSpendsAUseAndFollowsTheRules) {
    CQVSCreature* a = Caster(1.0f);
    CQVPartyTable& party = sandbox->PartyTable();
    CQVSItem* item = new CQVSItem();
    item->m_nStackSize = 3;
    item->SetNumActiveProperties(2);
    // The first property is not a cast power, so the instant use has to search on to index 1
    // instead of taking index 0.
    item->GetActiveProperty(0)->m_nPropertyName = 5;
    CQVItemProperty* cast = item->GetActiveProperty(1);
    cast->m_nPropertyName = 10;
    cast->m_nSubType = 87;
    cast->m_nCostValue = 1;
    cast->m_bUseable = 1;
    CQVSItem* added = item;
    a->GetItemRepository(1)->AddItem(&added, 0, 0, 0);
    item->SetPossessor(a->m_idSelf, 0, 0, kPowerUseNone);
    struct Case {
        int combat;
        int32_t conditions;
        uint32_t timer;
        int32_t violation;
    };
    // Out of combat the timer stays 0; in combat it becomes 3000. The forbidding rule is switched
    // on in the second case alone, which reports violation 2.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0x2, 3000, 2}};
    uint32_t stack = 3;
    for (const Case& c : cases) {
        a->m_bCombatState = c.combat;
        a->m_nInstantUseTimer = 0;
        a->m_bPartyMember = 1;
        party.m_nForfeitConditions = c.conditions;
        party.m_nForfeitViolation = 0;
        a->InstantUseItem(item->m_idSelf);
        // The expected count drops before the comparison: 3 to 2, then 2 to 1. One unit is left,
        // so the item can still be read for the unknown id check.
        EXPECT_EQ(item->m_nStackSize, --stack) << c.combat;
        EXPECT_EQ(a->m_nInstantUseTimer, c.timer) << c.combat;
        EXPECT_EQ(party.m_nForfeitViolation, c.violation) << c.combat;
    }
    a->InstantUseItem(0x7F000123);
    EXPECT_EQ(item->m_nStackSize, stack) << "an unknown item changes nothing";
    a->m_bCombatState = 0;
    a->m_bPartyMember = 0;
    party.m_nForfeitConditions = 0;
    sandbox->TakeEvents();
}

}  // namespace
