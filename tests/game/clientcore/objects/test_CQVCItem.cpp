/*
 * Checks how an item settles on the ground, spends its properties, powers up in a wielder's hand,
 * and makes its drop sound and attack effect. The tests create items through the fixture, which
 * enters them into a test world and keeps the recording wrapper, so results are read from the
 * item's own fields and from what the wrapper was told to play or turn. Answers from the
 * surrounding game come from lambdas put into global service tables. Those globals outlive a test,
 * so changes to them have to be undone.
 */
#include <gtest/gtest.h>

#include "CQVCArea.h"
#include "CQVCCreatureServices.h"
#include "CQVCItem.h"
#include "Quaternion.h"
#include "SceneBSP.h"
#include "WorldObjectWorld.h"

namespace worldobjecttest {
namespace {

class ItemTest : public WorldObjectTest {
protected:
    // Copies the creature services before a test body can replace ComputeHeight; the destructor
    // puts the copy back even when an ASSERT ends the test early.
    ItemTest() : m_cSavedCreature(g_cQVCCreatureServices) {}
    ~ItemTest() override { g_cQVCCreatureServices = m_cSavedCreature; }
    CQVCItem* Item(uint32_t baseItem, uint64_t serverId) {
        CQVCItem* item = new CQVCItem(baseItem, CResRef("icon"), CResRef("model"), 1, 'M');
        m_pWrapper = Enter(item, serverId);
        return item;
    }
    CQVCCreatureServices m_cSavedCreature;
    // Belongs to the item created last: a further Item() call overwrites it, so check one item
    // before making the next.
    PartWrapper* m_pWrapper = nullptr;
};

TEST_F(ItemTest, DroppedItemLiesOnTheWalkmeshWithTheTrimeshSwitchRestored) {
    CQVCItem* item = Item(5, 300);
    // Static because a lambda without captures can't reach ordinary locals; reset below since
    // statics keep their values if the test is repeated.
    static int s_switchDuringQuery;
    static std::string s_area;
    // -1 means that no height query has been made.
    s_switchDuringQuery = -1;
    s_area.clear();
    g_cQVCCreatureServices.ComputeHeight = [](const CQelString& area, const Vector& point) {
        s_switchDuringQuery = hitcheck_static_trimesh_parts;
        s_area = area.CStr();
        return point.x + 2.0f;
    };
    item->SetPosition(Vector(1.0f, 2.0f, 50.0f));
    // The z of 50 that was passed in is dropped: with no area the ground counts as 0, and the item
    // lies 0.1 above it.
    EXPECT_EQ(item->m_vPosition, Vector(1.0f, 2.0f, 0.1f)) << "without an area";
    EXPECT_EQ(s_switchDuringQuery, -1);

    twintest::RecordingArea area;
    area.m_cAreaResRef = CResRef("area01");
    // 7 is neither the 1 expected during the query nor a likely default, so finding it afterwards
    // shows the old value was restored rather than a constant written.
    hitcheck_static_trimesh_parts = 7;
    item->SetArea(&area);
    item->SetPosition(Vector(1.0f, 2.0f, 50.0f));
    // The lambda answers 1 + 2 = 3 for x = 1, and the 0.1 lift gives 3.1.
    EXPECT_FLOAT_EQ(item->m_vPosition.z, 3.1f);
    EXPECT_EQ(s_switchDuringQuery, 1);
    EXPECT_EQ(hitcheck_static_trimesh_parts, 7);
    EXPECT_EQ(s_area, "area01");
    hitcheck_static_trimesh_parts = 0;
    // The area is a local of this test, so the item must let go of its pointer before the area is
    // destroyed.
    item->SetArea(nullptr);
}

TEST_F(ItemTest, LieOnTheGroundFollowsRotateOnGround) {
    const struct {
        uint32_t baseItem;
        float pitch;
        // Base item 3 is rolled onto its side, 4 is pitched, and 5 keeps just the yaw of its
        // facing.
        float roll;
    } cases[] = {{3, 0.0f, 90.0f}, {4, 90.0f, 0.0f}, {5, 0.0f, 0.0f}};
    uint64_t id = 310;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseItem);
        CQVCItem* item = Item(c.baseItem, ++id);
        const Vector facing(1.0f, 0.0f, 0.0f);
        item->SetOrientation(facing);
        ASSERT_EQ(m_pWrapper->m_vOrientations.size(), 1u);
        const Quaternion expected = YawPitchRoll(Yaw(facing), c.pitch, c.roll);
        const Quaternion got = m_pWrapper->m_vOrientations[0];
        // Compared by component, so a negated quaternion would fail although it describes the same
        // rotation.
        EXPECT_FLOAT_EQ(got.w, expected.w);
        EXPECT_FLOAT_EQ(got.x, expected.x);
        EXPECT_FLOAT_EQ(got.y, expected.y);
        EXPECT_FLOAT_EQ(got.z, expected.z);
    }
}

TEST_F(ItemTest, SpendingTheNextUsablePropertyMovesTheCursor) {
    CQVCItem* item = Item(5, 320);
    item->SetNumActiveProperties(5);
    // Index 1 is the odd one out: it will have uses left, yet the search for type 10 must pass
    // over it.
    const uint16_t types[5] = {10, 5, 10, 10, 10};
    for (int i = 0; i < 5; ++i) {
        item->GetActiveProperty(i)->m_nPropertyName = types[i];
        // Subtypes run from 40 to 44, so a returned spell ID tells which index it was read from.
        item->GetActiveProperty(i)->m_nSubType = static_cast<uint16_t>(40 + i);
    }
    for (int i = 0; i < 5; ++i) {
        item->SetItemPropertyUsesLeft(i, static_cast<uint8_t>(i == 1 || i == 3 ? 2 : 0));
    }
    EXPECT_EQ(item->GetActivePropertySpellID(0), 40);
    EXPECT_EQ(item->GetActivePropertySpellID(1), -1);
    EXPECT_EQ(item->GetActivePropertySpellID(5), -1);
    item->m_nNextUsableProperty = 0;
    item->SetItemPropertyUsesLeft(2, 0);
    EXPECT_EQ(item->m_nNextUsableProperty, 0) << "another property spent";
    // From 0 the search skips 1 (type 5) and 2 (no uses) and stops at 3, which has 2 uses.
    item->SetItemPropertyUsesLeft(0, 0);
    EXPECT_EQ(item->m_nNextUsableProperty, 3) << "property 1 is not of type 10";
    item->SetItemPropertyUsesLeft(3, 0);
    EXPECT_EQ(item->m_nNextUsableProperty, CQVCItem::kNoUsableProperty);
    // With five properties, 8 and -1 are out of range; the calls must simply return.
    item->SetItemPropertyUsesLeft(8, 0);
    item->SetItemPropertyUsesLeft(-1, 0);
    // Uses are counted past 255.
    const uint16_t many = 256;
    // 256 cut down to eight bits would be 0, and property 4 would then look spent when the cursor
    // moves on from 3 below.
    item->SetItemPropertyUsesLeft(4, many);
    EXPECT_EQ(item->m_nUsesLeft[4], 256);
    item->m_nNextUsableProperty = 3;
    item->SetItemPropertyUsesLeft(3, 0);
    EXPECT_EQ(item->m_nNextUsableProperty, 4);
}

TEST_F(ItemTest, PoweringSetsTheWieldersBitsAndAnimatesOnce) {
    struct Case {
        const char* name;
        uint32_t baseItem;
        uint32_t slot;
        // The bits follow the slot, not the item: slot 16 gives 1 and 4, slot 32 gives 2, even for
        // an item that has no power animations.
        int bits;
        size_t animations;
    };
    const Case cases[] = {
        {"powered rifle in the right hand", 3, 16, 1 | 4, 2},
        {"powered blade in the left hand", 2, 32, 2, 2},
        {"plain item only sets bits", 5, 16, 1 | 4, 0},
    };
    uint64_t id = 330;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVCCreature* wielder = Actor(++id);
        CQVCItem* item = Item(c.baseItem, ++id);
        // Both directions of the link are set up before powering: the creature's slot holds the
        // item's id, and the item knows its wielder.
        wielder->SetEquippedItemID(c.slot, item->m_idSelf);
        item->SetEquippedBy(wielder);
        item->PowerItem(1, 0, 1, 1);
        EXPECT_EQ(wielder->m_pAnimBase->m_nPoweredWeapons, c.bits);
        EXPECT_EQ(m_pWrapper->m_vPlayed.size(), c.animations);
        if (c.animations == 2) {
            // Order matters: 296 is played first, then 297 with different flags.
            EXPECT_EQ(m_pWrapper->m_vPlayed[0].animation, 296);
            EXPECT_EQ(m_pWrapper->m_vPlayed[0].flags, 1);
            EXPECT_EQ(m_pWrapper->m_vPlayed[1].animation, 297);
            EXPECT_EQ(m_pWrapper->m_vPlayed[1].flags, 32);
            EXPECT_EQ(m_pWrapper->m_pPartModel->m_vPlays, (std::vector<std::string>{"NULL/0"}));
        }
        // Powering again changes nothing.
        item->PowerItem(1, 0, 1, 1);
        EXPECT_EQ(m_pWrapper->m_vPlayed.size(), c.animations);
        EXPECT_EQ(wielder->m_pAnimBase->m_nPoweredWeapons, c.bits);
        // Off without animation plays the final power-down animation alone.
        item->PowerItem(0, 0, 0, 1);
        if (c.animations == 2) {
            EXPECT_EQ(m_pWrapper->m_vPlayed.back().animation, 356);
            EXPECT_EQ(m_pWrapper->m_vPlayed.back().flags, 0);
        }
        // The mask covers the two hand bits; bit 4 is left out of this check.
        EXPECT_EQ(wielder->m_pAnimBase->m_nPoweredWeapons & 3, 0);
        item->SetEquippedBy(nullptr);
        EXPECT_EQ(item->GetEquippedBy(), CGameObjectArray::INVALIDOBJID);
    }
}

TEST_F(ItemTest, DropSoundOfArmourComesFromItsArmourType) {
    const struct {
        const char* type;
        // Case is ignored, and an unknown or empty type falls back to 0, the same kind as leather.
        uint8_t kind;
    } kinds[] = {{"Leather", 0}, {"chainmail", 1}, {"PLATE", 2}, {"cloth", 3}, {"", 0}, {"scales", 0}};
    for (const auto& k : kinds) {
        EXPECT_EQ(CQVCItem::ArmourSoundKind(CQelString(k.type)), k.kind) << k.type;
    }
    CQVCItem* armour = Item(1, 340);
    EXPECT_EQ(armour->m_nArmourSoundKind, 2);
    EXPECT_STREQ(armour->GetDropSound().GetResRefStr(), "it_armorplate");
    // A kind outside the known ones gives an empty resource name instead of a sound.
    armour->m_nArmourSoundKind = 9;
    EXPECT_STREQ(armour->GetDropSound().GetResRefStr(), "");

    g_cQVCWorldObjectServices.GetItemDropSound = [](uint8_t type) {
        return type == 5 ? CResRef("drop_five") : CResRef();
    };
    CQVCItem* plain = Item(5, 341);
    EXPECT_STREQ(plain->GetDropSound().GetResRefStr(), "drop_five");
    plain->PlayDropSound();
    EXPECT_EQ(plain->m_nDropSoundsPlayed, 1);
}

TEST_F(ItemTest, SpecialAttackEffectGoesOnceItHasPlayed) {
    CQVCItem* item = Item(5, 350);
    static qeltest::RecordingModel* s_effect = nullptr;
    // Put back right after the spawn and ahead of the first ASSERT, so a failure can't leave this
    // factory in place for later tests.
    AnimModelFactory saved = g_pfnNewAnimModel;
    g_pfnNewAnimModel = [](const char* model, const char* object) -> COzmObject* {
        s_effect = new qeltest::RecordingModel(model, object);
        // A time above zero makes "impact" count as still playing, which keeps the effect alive
        // through the first AIUpdate.
        s_effect->m_mTimes["impact"] = 0.1f;
        return s_effect;
    };
    item->SpawnVisualEffect(CQelString("fx_hit"), "hook");
    g_pfnNewAnimModel = saved;
    ASSERT_EQ(item->m_pEffectModel, s_effect);
    EXPECT_EQ(s_effect->m_sObject, "specialattack");
    EXPECT_EQ(s_effect->m_sParentPart, "hook");
    ASSERT_EQ(s_effect->m_vPlays.size(), 1u);
    EXPECT_EQ(s_effect->m_vPlays[0].name, "impact");
    EXPECT_NE(item->m_pClientListNode, nullptr) << "updated while the effect plays";
    item->AIUpdate();
    EXPECT_EQ(item->m_pEffectModel, s_effect);
    // Without a time the animation counts as finished, so the next update drops the model and
    // takes the item off the client list. The test doesn't use s_effect after that.
    s_effect->m_mTimes.clear();
    item->AIUpdate();
    EXPECT_EQ(item->m_pEffectModel, nullptr);
    EXPECT_EQ(item->m_pClientListNode, nullptr);
}

}  // namespace
}  // namespace worldobjecttest
