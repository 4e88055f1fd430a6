// The sounds a creature's model events choose: footsteps by surface, group
// and distance, stealth, and the material a blow sounds of.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCItem.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"
#include "WaveWriter.h"
#include "WorldSoundWorld.h"

namespace {

using worldsoundtest::WorldSoundWorld;

// A creature that records its footstep visuals.
class StepCreature : public CQVCCreature {
public:
    // Packs both arguments into one number, kind in the tens and force in the units, so kind 1
    // with force 0 is recorded as 10. No visual is made; the tests only look at this list.
    void DoFootstepVisual(int kind, int force) override { m_vVisuals.push_back(kind * 10 + force); }
    std::vector<int> m_vVisuals;
};

// The area's surface is the test's.
class SurfaceArea : public twintest::RecordingArea {
public:
    // The position is ignored, so the whole area has one surface and a test changes the ground by
    // writing m_nSurface. The value is a row of the surface table: 1 is Dirt, 0 the row without a
    // name.
    int GetSurfaceMaterial(const Vector&) override { return m_nSurface; }
    int m_nSurface = 1;
};

// Builds a world with a small set of 2DA tables and recorded audio, in which a sound is recognised
// by the size of its wave file. The tests trigger an event on a creature and compare the names
// from Played() with the table cells that should have been chosen.
class ModelEventSoundTest : public ::testing::Test {
protected:
    ModelEventSoundTest() {
        // Groups 18, 19 and 20 fall silent beyond 10, 20 and 30 m.
        qeltest::TwoDATable groups =
            qeltest::NumberedTable({"Priority", "Volume_PC", "MaxPlaying", "Interrupt", "MaxVolumeDist_PC",
                                    "MinVolumeDist_PC", "PlaybackVariance"},
                                   qeltest::DefaultGroupRows());
        // Column 5 is MinVolumeDist_PC. The three groups get three different distances, so the
        // distance at which a step falls silent tells which group it was given.
        groups.cells[18][5] = "10";
        groups.cells[19][5] = "20";
        groups.cells[20][5] = "30";
        for (auto& row : groups.cells) {
            // Column 2 is MaxPlaying, set to 16 in every row in place of the default rows' own
            // limits.
            row[2] = "16";
        }
        m_world.AddFile("prioritygroups.2da", qeltest::WriteTwoDAText(groups));
        uint32_t ms = 100;
        for (const char* name : {"fs_d0", "fs_d1", "fs_d2", "fs_quiet", "hit_ff", "hit_stone", "hit_wood", "hit_plate",
                                 "hit_chain", "hit_leather", "hit_parry"}) {
            // Each sound is 10 ms longer than the one before, from 100 ms for fs_d0 to 200 ms for
            // hit_parry, about 440 bytes more each time. That makes every size unique, which
            // Played() relies on to get from a size back to a name. A new sound must keep to this,
            // and the format here has to match the one AddSound writes.
            m_world.AddSound(name, ms);
            m_mSizes[qeltest::WritePcmWave(22050, 1, 16, ms).size()] = name;
            ms += 10;
        }
        m_world.StartEngine();
        g_pQelSound->SetListenerPosition(Vector(0.0f, 0.0f, 0.0f));
        m_world.SetTable(&CTwoDimArrays::m_pSurfaceMaterialTable,
                         qeltest::NumberedTable({"Name"}, {{"****"}, {"Dirt"}, {"Stone"}}));
        // Row 0 is the stealthy step, row 1 the creatures'.
        m_world.SetTable(&CTwoDimArrays::m_pFootstepSoundsTable,
                         qeltest::NumberedTable({"Rolling", "PitchOffset", "Dirt0", "Dirt1", "Dirt2"},
                                                {{"****", "0", "fs_quiet", "fs_quiet", "fs_quiet"},
                                                 {"****", "0.1", "fs_d0", "fs_d1", "fs_d2"}}));
        // Appearance rows: 0 size 2, 1 size 5, 2 size 2 with armour
        // sounds.
        m_world.SetTable(&CTwoDimArrays::m_pAppearanceTable,
                         qeltest::NumberedTable({"FootstepType", "SIZECATEGORY", "SoundAppType"},
                                                {{"1", "2", "0"}, {"1", "5", "0"}, {"1", "2", "1"}}));
        m_world.SetTable(&CTwoDimArrays::m_pAppearanceSoundsTable,
                         qeltest::NumberedTable({"Weapon", "ArmorType"}, {{"0", "****"}, {"0", "plate"}}));
        // The two variants of each material hold the same sound, so a random choice between them
        // cannot change the result. A blow is then identified by its material alone.
        m_world.SetTable(
            &CTwoDimArrays::m_pWeaponSoundsTable,
            qeltest::NumberedTable(
                {"forcefield0", "forcefield1", "stone0", "stone1", "wood0", "wood1", "plate0", "plate1",
                 "chain0", "chain1", "leather0", "leather1", "Parry0", "Parry1", "PitchOffset"},
                {{"hit_ff", "hit_ff", "hit_stone", "hit_stone", "hit_wood", "hit_wood", "hit_plate",
                  "hit_plate", "hit_chain", "hit_chain", "hit_leather", "hit_leather", "hit_parry",
                  "hit_parry", "0"}}));
        m_pArea = new SurfaceArea();
        // Both service tables are globals that the tests overwrite with their own functions. The
        // copies taken here are put back in the destructor, so that a replaced function does not
        // reach the next test.
        m_saved = g_cQVCObjectServices;
        m_savedCreature = g_cQVCCreatureServices;
        // The player is a static member because the lambda below captures nothing and so has no
        // fixture to ask. A static outlives the fixture, hence the reset before each test.
        s_pPlayer = nullptr;
        g_cQVCObjectServices.GetPlayerCreature = [] { return s_pPlayer; };
    }
    ~ModelEventSoundTest() override {
        for (StepCreature* creature : m_vCreatures) {
            // Some creatures are attached to a made-up server object and all of them point at
            // m_pArea, which is deleted at the end of this body. m_world is a member and is
            // destroyed only after the body, so both links are cut first to leave no creature with
            // a dangling area.
            creature->DetachFromServerObject();
            creature->m_pArea = nullptr;
        }
        g_cQVCObjectServices = m_saved;
        g_cQVCCreatureServices = m_savedCreature;
        delete m_pArea;
    }

    // Enters a creature into the world under the next free id and puts it in the test's area. The
    // appearance is a row of the appearance table and decides footstep row, size and armour
    // sounds. The fixture keeps the pointer for its teardown but does not delete the creature.
    StepCreature* Creature(uint16_t appearance, const Vector& position) {
        StepCreature* creature = new StepCreature();
        m_world.Enter(creature, m_nextId++);
        creature->m_nAppearanceType = appearance;
        creature->m_vPosition = position;
        creature->m_pArea = m_pArea;
        m_vCreatures.push_back(creature);
        return creature;
    }
    // The names of the one-shot sounds loaded since the last call.
    std::vector<std::string> Played() {
        // The last word of each "file" line is the size of the loaded wave, which the map turns
        // into a name. An unknown size gives "?" instead of being dropped, so an unexpected sound
        // makes a comparison fail. Clearing the record at the end is what limits the next call to
        // newer sounds.
        std::vector<std::string> names;
        for (const std::string& line : m_world.Audio()->Lines("file ")) {
            const size_t size = std::stoul(line.substr(line.rfind(' ') + 1));
            auto found = m_mSizes.find(size);
            names.push_back(found != m_mSizes.end() ? found->second : "?");
        }
        m_world.Audio()->Clear();
        return names;
    }

    static CQVCCreature* s_pPlayer;
    WorldSoundWorld m_world;
    SurfaceArea* m_pArea = nullptr;
    std::map<size_t, std::string> m_mSizes;
    std::vector<StepCreature*> m_vCreatures;
    // Creature ids count up from 40, which keeps the few creatures of a test clear of id 90, used
    // for the armour.
    uint64_t m_nextId = 40;
    CQVCObjectServices m_saved;
    CQVCCreatureServices m_savedCreature;
};

CQVCCreature* ModelEventSoundTest::s_pPlayer = nullptr;

// The surface number leads to the name Dirt, and that name with a digit appended is the column to
// read in the creature's footstep row. Thirty steps are enough to hear all three variants: if they
// are equally likely, one of them is missing in fewer than 1 of 50,000 runs.
TEST_F(ModelEventSoundTest, FootstepTakesTheSurfaceColumnAndARandomVariant) {
    StepCreature* creature = Creature(0, Vector(1.0f, 0.0f, 0.0f));
    std::set<std::string> heard;
    for (int i = 0; i < 30; ++i) {
        creature->PlayFootstep();
        for (const std::string& name : Played()) {
            heard.insert(name);
        }
    }
    EXPECT_EQ(heard, (std::set<std::string>{"fs_d0", "fs_d1", "fs_d2"}));
    EXPECT_EQ(creature->m_vVisuals, std::vector<int>(30, 10));  // dust on surface 1
    // A surface without a name has no column and plays nothing.
    m_pArea->m_nSurface = 0;
    // Row 0 of the surface table is "****", so no column name can be built from it. The step has
    // to end quietly instead of picking some other column.
    creature->PlayFootstep();
    EXPECT_TRUE(Played().empty());
}

// Each pair of cases lies on either side of a group's distance plus 2 m: 22 m for group 19, 32 m
// for group 20 and 12 m for group 18. The player uses the large appearance and still gets a step
// at 21.9 m, far past the 12 m of a large creature, so being the player counts before size.
TEST_F(ModelEventSoundTest, FootstepGroupAndDistanceCutOff) {
    struct Case {
        bool player;
        uint16_t appearance;  // 0 size 2 (group 20), 1 size 5 (group 18)
        float distance;
        bool heard;
    };
    // Each group falls silent 2 m beyond its distance: 19 the player, 20 a
    // small creature, 18 a large one.
    const Case cases[] = {{true, 1, 21.9f, true},  {true, 1, 22.5f, false}, {false, 0, 31.5f, true},
                          {false, 0, 32.5f, false}, {false, 1, 11.5f, true}, {false, 1, 12.5f, false}};
    for (const Case& c : cases) {
        StepCreature* creature = Creature(c.appearance, Vector(c.distance, 0.0f, 0.0f));
        // Has to be set before the step, because PlayFootstep learns whether the creature is the
        // player through GetPlayerCreature.
        s_pPlayer = c.player ? creature : nullptr;
        creature->PlayFootstep();
        // Past the cut-off nothing happens at all; the engine itself keeps
        // quiet beyond the group's distance.
        EXPECT_EQ(!creature->m_vVisuals.empty(), c.heard) << c.distance;
        // Sound is checked only for the silent cases. At 21.9 m the step passes the cut-off of 22
        // m and shows its visual, yet it is beyond the group's own 20 m, so a missing sound there
        // would prove nothing.
        if (!c.heard) {
            EXPECT_TRUE(Played().empty());
        }
        // Drops whatever a case within the cut-off recorded, so that the next case's check sees
        // only its own step.
        Played();
    }
}

TEST_F(ModelEventSoundTest, StealthySilentMoverShowsStepsWithoutSound) {
    // Only the address matters: it gives the creature a server object that is not null. The
    // functions installed by this test ignore their argument, so the memory behind it is not read
    // by them.
    static int token = 0;
    g_cQVCObjectServices.GetSilentMove = [](CQVSObject*) { return 1; };
    StepCreature* creature = Creature(0, Vector(1.0f, 0.0f, 0.0f));
    creature->m_nStealthState = 1;
    creature->AttachmentFromServerObject(reinterpret_cast<CQVSObject*>(&token));
    creature->PlayFootstep();
    EXPECT_TRUE(Played().empty());
    // The step was taken all the same: silence removes the sound but leaves the visual.
    EXPECT_EQ(creature->m_vVisuals.size(), 1u);
    // Stealthy but not silent: the stealth row's step.
    g_cQVCObjectServices.GetSilentMove = [](CQVSObject*) { return 0; };
    creature->PlayFootstep();
    // The stealth row has fs_quiet in all three Dirt columns, so the random variant cannot matter.
    // The creature's own row would have given one of the fs_d sounds.
    EXPECT_EQ(Played(), std::vector<std::string>{"fs_quiet"});
}

// Walks down the order in which the struck creature's material is chosen: force field, stone,
// wood, the armour type of its appearance, the armour it wears, and leather when none applies.
// Each stage removes the cause that won before, so the next one in line has to show.
TEST_F(ModelEventSoundTest, HitMaterialOrder) {
    static int token = 0;
    CQVBaseItemArray* items = m_world.m_pRules->m_pBaseItemArray;
    // The rules' base items are replaced by two rows, and the count has to change together with
    // the array. Row 1 is the armour's kind and names "chain"; row 0 keeps its defaults.
    delete[] items->m_pBaseItems;
    items->m_pBaseItems = new CQVBaseItem[2];
    items->m_nNumBaseItems = 2;
    items->m_pBaseItems[1].m_sArmorType = CQelString("chain");
    StepCreature* attacker = Creature(0, Vector(1.0f, 0.0f, 0.0f));
    CQVCItem* armour = new CQVCItem();
    armour->m_nBaseItem = 1;
    // The armour must be in the world under its own id, since a creature refers to its equipment
    // by object id and not by pointer.
    m_world.Enter(armour, 90);
    // Lets the first creature strike the target and returns the sounds of that blow alone, because
    // Played() empties the record each time. The two creatures are passed as ids, as in a real
    // attack record.
    auto attack = [&](CQVCCreature* target, uint8_t result) {
        CQVCCombatAttackData data;
        data.m_oidAttacker = attacker->m_idSelf;
        data.m_oidTarget = target->m_idSelf;
        data.m_nAttackResult = result;
        EXPECT_EQ(attacker->PlayHitSound(&data, 0), 1);
        return Played();
    };
    // Reports a single effect of type 107 at index 0; the 0 returned for other indexes says that
    // there is no further one. It answers alike for any server object, but among these creatures
    // only the shielded one has one.
    g_cQVCCreatureServices.GetEffect = [](CQVSObject*, int index, int* type, int* value) {
        *type = 107;
        *value = 1;
        return index == 0 ? 1 : 0;
    };
    StepCreature* shielded = Creature(2, Vector());
    shielded->AttachmentFromServerObject(reinterpret_cast<CQVSObject*>(&token));
    // This creature also has the stone effect and an appearance with plate sounds, so hit_ff shows
    // that the force field goes before both.
    shielded->m_bStoneEffect = 1;
    EXPECT_EQ(attack(shielded, 1), std::vector<std::string>{"hit_ff"});
    StepCreature* target = Creature(2, Vector());
    // Shade and bark are set together, so the first blow shows that stone goes before wood.
    // Clearing shade then lets bark through, and clearing bark leaves the plate of appearance row
    // 2.
    target->m_bShadeEffect = 1;
    target->m_bBarkEffect = 1;
    EXPECT_EQ(attack(target, 1), std::vector<std::string>{"hit_stone"});
    target->m_bShadeEffect = 0;
    EXPECT_EQ(attack(target, 1), std::vector<std::string>{"hit_wood"});
    target->m_bBarkEffect = 0;
    EXPECT_EQ(attack(target, 1), std::vector<std::string>{"hit_plate"});
    // Appearance row 0 leads to an armour type of "****", so the choice moves on to the item in
    // slot 0x2, whose base item row gives chain.
    StepCreature* plain = Creature(0, Vector());
    plain->SetEquippedItemID(0x2, armour->m_idSelf);
    EXPECT_EQ(attack(plain, 1), std::vector<std::string>{"hit_chain"});
    // No object in the test has this id, so the slot leads to no armour and the blow falls back to
    // leather.
    plain->SetEquippedItemID(0x2, 0x7F000000);
    EXPECT_EQ(attack(plain, 1), std::vector<std::string>{"hit_leather"});
    // Ranged blows and suppressed sounds play nothing.
    CQVCCombatAttackData ranged;
    // The target is the one that has just sounded of leather, so the silence comes from m_bRanged
    // and not from a creature without a material.
    ranged.m_oidTarget = plain->m_idSelf;
    ranged.m_bRanged = 1;
    attacker->PlayHitSound(&ranged, 0);
    EXPECT_TRUE(Played().empty());
}

}  // namespace
