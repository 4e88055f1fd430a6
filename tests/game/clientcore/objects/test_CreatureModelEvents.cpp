// What a creature's model events do beyond sounds: weapon switches moving
// the item models between the hands, impact visual slots, the target's hit
// reaction, and the event table the client installs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCCreatureModelEvents.h"
#include "CQVCItem.h"
#include "CQVCObjectServices.h"
#include "CTwoDimArrays.h"
#include "RecordingModel.h"
#include "TwinWorld.h"

namespace {

using twintest::TwinWorld;

// One recorded PowerItem call. The equality operator lets a test compare a whole history, or its
// last entry, in a single expectation.
struct Power {
    int on;
    int animate;
    int silent;
    bool operator==(const Power& o) const { return on == o.on && animate == o.animate && silent == o.silent; }
};

// An item that only logs its power calls. The base PowerItem is not called, so the log is the sole
// effect of a power change.
class WieldItem : public CQVCItem {
public:
    // The unnamed second argument is dropped here, so no expectation covers it.
    void PowerItem(int on, int, int animate, int silent) override { m_vPowered.push_back({on, animate, silent}); }
    std::vector<Power> m_vPowered;
};

struct Wielded {
    uint64_t item;
    std::string hook;
    int hand;
    float scale;
};

// A wrapper recording what it wields; the items' models sit at 247 / 251.
class WieldWrapper : public twintest::RecordingWrapper {
public:
    // Reports success with 1 and attaches nothing. A test that needs a model in a hand must
    // therefore put it into m_pHands itself.
    int Wield(uint64_t item, const CQelString& hook, unsigned char hand, float scale) override {
        m_vWielded.push_back({item, hook.CStr(), hand, scale});
        return 1;
    }
    // Part 247 answers with m_pHands[0] and 251 with m_pHands[1], which is null until a test fills
    // it. Other parts fall through to the recording base.
    COzmObject* GetModel(unsigned char part) override {
        if (part == 247 || part == 251) {
            return m_pHands[part == 247 ? 0 : 1];
        }
        return RecordingWrapper::GetModel(part);
    }
    std::vector<Wielded> m_vWielded;
    COzmObject* m_pHands[2] = {nullptr, nullptr};
};

class ReactingCreature : public CQVCCreature {
public:
    void PlaySoundSetSound(int entry, int) override { m_vShouts.push_back(entry); }
    std::vector<int> m_vShouts;
};

// Takes its arguments by value and moves them into the table. Row labels are passed explicitly
// because the impact rows carry labels such as 4003, which are not their positions.
qeltest::TwoDATable Rows(std::vector<std::string> columns, std::vector<std::string> labels,
                         std::vector<std::vector<std::string>> rows) {
    qeltest::TwoDATable table;
    table.columns = std::move(columns);
    table.rowLabels = std::move(labels);
    table.cells = std::move(rows);
    return table;
}

// Puts one creature into a twin world and swaps its animation base for the recording wrapper, so
// that wield calls and overlays can be read back from m_pWrapper.
class ModelEventTest : public ::testing::Test {
protected:
    ModelEventTest() {
        m_world.SetTable(&CTwoDimArrays::m_pAppearanceTable,
                         Rows({"WEAPONSCALE", "MODELTYPE"}, {"0"}, {{"1.25", "L"}}));
        m_pCreature = new ReactingCreature();
        m_world.Enter(m_pCreature, 1);
        // The base the creature already has must go first, because the next assignment overwrites
        // the only pointer used to reach it.
        delete m_pCreature->m_pAnimBase;
        m_pWrapper = new WieldWrapper();
        m_pCreature->m_pAnimBase = m_pWrapper;
        // Selects the table's single row, whose WEAPONSCALE of 1.25 comes back as the scale of the
        // Wield call.
        m_pCreature->m_nAppearanceType = 0;
    }
    WieldItem* Item(uint64_t serverId) {
        WieldItem* item = new WieldItem();
        m_world.Enter(item, serverId);
        // The model gets a pointer back to its item, stored as a CQVCObject pointer. Whoever reads
        // it must take it back as that type before going on to the item.
        item->GetModel(255, 0)->SetExternalData(static_cast<CQVCObject*>(item));
        item->GetModel(255, 0)->SetExternalDataType(6);
        return item;
    }

    TwinWorld m_world;
    ReactingCreature* m_pCreature = nullptr;
    WieldWrapper* m_pWrapper = nullptr;
};

TEST_F(ModelEventTest, WeaponSwitchWieldsWhatChangedAndForcedUpdatesReWield) {
    WieldItem* blade = Item(10);
    // Slot 0x10 is the right hand: the wield that follows names the hook "rhand" and hand 1.
    m_pCreature->SetEquippedItemID(0x10, blade->m_idSelf);
    m_pCreature->SwitchWeaponEvent();
    ASSERT_EQ(m_pWrapper->m_vWielded.size(), 1u);
    EXPECT_EQ(m_pWrapper->m_vWielded[0].item, blade->m_idSelf);
    EXPECT_EQ(m_pWrapper->m_vWielded[0].hook, "rhand");
    EXPECT_EQ(m_pWrapper->m_vWielded[0].hand, 1);
    EXPECT_FLOAT_EQ(m_pWrapper->m_vWielded[0].scale, 1.25f);
    EXPECT_EQ(blade->GetEquippedBy(), m_pCreature->m_idSelf);
    // An ordinary switch powers the new item on, with animation and with sound.
    EXPECT_EQ(blade->m_vPowered, (std::vector<Power>{{1, 1, 0}}));
    // Nothing changed: nothing happens.
    m_pCreature->SwitchWeaponEvent();
    EXPECT_EQ(m_pWrapper->m_vWielded.size(), 1u);
    // After a body build both hands are wielded again, powered as the
    // combat state says and silently.
    SwitchWeaponEvent(nullptr, "AppearanceForceUpdate", m_pCreature);
    // One earlier wield plus two forced ones makes three. The empty left hand is wielded too,
    // although nothing in it changed.
    EXPECT_EQ(m_pWrapper->m_vWielded.size(), 3u);  // right again, left emptied
    // The combat state has not been set yet, so the item ends up off; the same call after setting
    // it to 1 gives on.
    EXPECT_EQ(blade->m_vPowered.back(), (Power{0, 1, 1}));
    m_pCreature->m_bCombatState = 1;
    SwitchWeaponEvent(nullptr, "AppearanceForceUpdate", m_pCreature);
    EXPECT_EQ(blade->m_vPowered.back(), (Power{1, 1, 1}));
    // Recorded while loading: unpowered and silent.
    WieldItem* other = Item(11);
    m_pCreature->SetEquippedItemID(0x10, other->m_idSelf);
    m_pCreature->SwitchWeaponEvent("Loading");
    // The item was never wielded before, so its whole history is this one entry. Comparing the
    // full vector also rules out an extra power-on before it.
    EXPECT_EQ(other->m_vPowered, (std::vector<Power>{{0, 1, 1}}));
}

// Both hands are filled, then emptied one after the other. Opposite instant flags on the two slots
// show that each hand uses its own flag and not its neighbour's.
TEST_F(ModelEventTest, UnequippingPowersDownWithTheSlotsOwnInstantFlag) {
    WieldItem* right = Item(10);
    WieldItem* left = Item(11);
    m_pCreature->SetEquippedItemID(0x10, right->m_idSelf);
    m_pCreature->SetEquippedItemID(0x20, left->m_idSelf);
    m_pCreature->SwitchWeaponEvent();
    // The recording wrapper attaches nothing on Wield, so the test places the item models where
    // GetModel finds them as parts 247 and 251.
    m_pWrapper->m_pHands[0] = right->GetModel(255, 0);
    m_pWrapper->m_pHands[1] = left->GetModel(255, 0);
    m_pCreature->SetLastInstant(0x10, 0);
    m_pCreature->SetLastInstant(0x20, 1);
    // 0x7F000000 is the id for no object. Storing it empties the slot, and the same value is
    // expected afterwards as the item's wielder and as the item handed to Wield.
    m_pCreature->SetEquippedItemID(0x20, 0x7F000000);
    m_pCreature->SwitchWeaponEvent();
    EXPECT_EQ(left->m_vPowered.back(), (Power{0, 0, 0}));  // instant: no power-down animation
    EXPECT_EQ(left->GetEquippedBy(), 0x7F000000u);
    EXPECT_EQ(m_pWrapper->m_vWielded.back().item, 0x7F000000u);
    // Hand 0 is the left one, where the right hand was reported as 1.
    EXPECT_EQ(m_pWrapper->m_vWielded.back().hand, 0);
    m_pCreature->SetEquippedItemID(0x10, 0x7F000000);
    m_pCreature->SwitchWeaponEvent();
    // This slot's flag is 0, so the power-down is animated: the middle value is 1 where the left
    // item had 0.
    EXPECT_EQ(right->m_vPowered.back(), (Power{0, 1, 0}));
}

// Stands in for the model factory. A model with an "impact" time counts as still playing, and the
// test ends an effect by clearing m_mTimes.
COzmObject* PlayingModel(const char* model, const char* object) {
    auto* made = new qeltest::RecordingModel(model, object);
    made->m_mTimes["impact"] = 0.1f;
    return made;
}

// Follows one attack record through HitEvent and SpawnHitVisuals: the reaction overlay, the choice
// of effect, the filling of the twelve slots, the full state, and the reuse of a finished slot.
TEST_F(ModelEventTest, HitsReactAndFillTwelveImpactSlots) {
    m_world.SetTable(&CTwoDimArrays::m_pVisualEffectTable,
                     Rows({"imp_impact_node"}, {"4003", "4004", "4024"}, {{"fx_punch"}, {"fx_blood"}, {"fx_shot"}}));
    // The factory is a global, so the earlier one is kept and put back at the end for the tests
    // that run after this one.
    AnimModelFactory saved = g_pfnNewAnimModel;
    g_pfnNewAnimModel = PlayingModel;
    ReactingCreature* attacker = new ReactingCreature();
    m_world.Enter(attacker, 2);
    attacker->m_vPosition = Vector(1.0f, 0.0f, 0.0f);
    m_pCreature->m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
    CQVCCombatAttackData attack;
    attack.m_oidAttacker = attacker->m_idSelf;
    attack.m_oidTarget = m_pCreature->m_idSelf;
    attack.m_nAttackResult = 1;
    attack.m_nAttackType = 1;
    HitEvent(nullptr, "hit", &attack);
    ASSERT_EQ(m_pWrapper->m_vOverlays.size(), 1u);
    EXPECT_EQ(m_pWrapper->m_vOverlays[0].first, 10302);
    COzmObject* first = m_pCreature->m_cModelEvents.m_pHitVisuals[0];
    ASSERT_NE(first, nullptr);
    // With the weapon attack type untouched the effect comes from the row labelled 4004. Type 7,
    // set further down, takes the one labelled 4003 instead.
    EXPECT_EQ(static_cast<qeltest::RecordingModel*>(first)->m_sModel, "fx_blood");
    EXPECT_EQ(static_cast<qeltest::RecordingModel*>(first)->m_nAttachMode, 3);
    // The first hit took slot 0, so eleven more fill slots 1 to 11.
    for (int i = 1; i < 12; ++i) {
        HitEvent(nullptr, "hit", &attack);
    }
    // The pointers are copied so that a replaced model shows up as a changed address.
    COzmObject* slots[12];
    for (int i = 0; i < 12; ++i) {
        slots[i] = m_pCreature->m_cModelEvents.m_pHitVisuals[i];
        ASSERT_NE(slots[i], nullptr);
    }
    // All twelve still play: a thirteenth blow shows nothing new.
    EXPECT_EQ(m_pCreature->SpawnHitVisuals(1, &attack, Vector(1.0f, 0.0f, 0.0f), CQelString("")), 1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(m_pCreature->m_cModelEvents.m_pHitVisuals[i], slots[i]);
    }
    // Once one has played out, its slot takes the next.
    static_cast<qeltest::RecordingModel*>(slots[4])->m_mTimes.clear();
    attack.m_nWeaponAttackType = 7;
    EXPECT_EQ(m_pCreature->SpawnHitVisuals(1, &attack, Vector(0.0f, 0.0f, 0.0f), CQelString("")), 1);
    EXPECT_EQ(static_cast<qeltest::RecordingModel*>(m_pCreature->m_cModelEvents.m_pHitVisuals[4])->m_sModel,
              "fx_punch");
    EXPECT_EQ(m_pCreature->SpawnHitVisuals(2, &attack, Vector(), CQelString("")), 0);
    // A miss against a creature that is not parrying does nothing.
    const size_t overlays = m_pWrapper->m_vOverlays.size();
    attack.m_nAttackResult = 4;
    HitEvent(nullptr, "hit", &attack);
    EXPECT_EQ(m_pWrapper->m_vOverlays.size(), overlays);
    g_pfnNewAnimModel = saved;
}

// The test body installs nothing itself, so the table and the services must be filled by the time
// the fixture is built. The positions matter as much as the functions, since the table is read by
// index.
TEST_F(ModelEventTest, ClientStartInstallsTheEventTable) {
    EXPECT_EQ(g_pfnCreatureModelEvents[0], &FootstepEvent);
    EXPECT_EQ(g_pfnCreatureModelEvents[1], &HitEvent);
    EXPECT_EQ(g_pfnCreatureModelEvents[8], &HitParryEvent);
    EXPECT_EQ(g_pfnCreatureModelEvents[12], &Unblur);
    EXPECT_NE(g_cQVCObjectServices.PerformRumbleWithCutOff, nullptr);
    EXPECT_NE(g_cQVCObjectServices.GetHighQualityEffects, nullptr);
}

}  // namespace
