/*
 * Checks how the animation wrappers turn a server animation id into a table row, the row into a
 * name, and the name into a play on the model, with the speed, flags and return value that go with
 * it. Further tests cover highlights, texture and environment map replay, the shadow blob, ground
 * tilt and the screen rectangle. Tests that need names or models hold an AnimWorld, declared
 * before the wrappers so that it outlives them. Calls on a wrapper are judged by what its
 * recording model stored last, so the order of calls within a test matters. The rectangle tests
 * use box models and a flat camera instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "AnimWorld.h"
#include "CQVCAnimBase.h"
#include "COzmCamera.h"
#include "CQVCAnimBaseDoor.h"
#include "CQVCAnimBaseHeadWield.h"
#include "CQVCAnimBasePlaceable.h"
#include "CQVCAnimBaseProjectile.h"
#include "CQVCAnimBaseTrigger.h"
#include "CQVCAnimBaseVisualEffect.h"
#include "CQVGuiObject.h"

using animtest::AnimWorld;
using animtest::Model;
using qeltest::RecordingModel;

namespace {

// Rows of the fixture table that have names.
const std::map<int, std::string> kNames = {
    {2, "run"},        {6, "pause_a"},     {18, "talk_loop"},  {25, "talk_sad"},    {57, "taunt"},
    {249, "unarmed"},  {253, "c2_pause"},  {256, "c2_idle"},   {278, "c2_attack"},  {305, "use"},
    {308, "on2"},      {320, "custom11"},  {327, "open_bad"},  {328, "opened1"},    {330, "destroy"},
    {333, "close2"},   {347, "trig_on"},   {350, "trig_off"},  {375, "c1_special"},
};

// Compares each component with an absolute tolerance. A NaN in either vector makes a comparison
// false, so it counts as different.
bool Near(const Vector& a, const Vector& b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f;
}

}  // namespace

// Checks the two fixed tables in both directions: ids listed in the data file must give their row,
// and ids not listed must give -1, so an extra entry in the code fails as well as a missing one.
TEST(AnimBaseRows, FixedTablesMatchTheDataFileExactly) {
    AnimWorld world(kNames);
    std::ifstream in(QEL_ANIM_ROWS);
    ASSERT_TRUE(in.good());
    std::map<uint16_t, int> rows[2];
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        int type = 0, id = 0, row = 0;
        fields >> type >> id >> row;
        // The type is used directly as an index into two maps, so the data file may hold only 0
        // and 1 there. A repeated id overwrites the earlier row and makes the size checks below
        // come out short.
        rows[type][static_cast<uint16_t>(id)] = row;
    }
    ASSERT_EQ(rows[1].size(), 135u);
    ASSERT_EQ(rows[0].size(), 66u);
    CQVCAnimBase creature;
    // Creature type 1 goes with the first table and type 2 with the other one. The public mapping
    // is checked through these two wrappers, so it must agree with the static lookups for the
    // listed ids.
    creature.m_nCreatureType = 1;
    CQVCAnimBase other;
    other.m_nCreatureType = 2;
    // Every id the tables could hold: listed ids map to their rows, others
    // have no fixed row.
    for (int id = 0; id <= 0xFFFF; ++id) {
        const uint16_t a = static_cast<uint16_t>(id);
        auto one = rows[1].find(a);
        auto zero = rows[0].find(a);
        ASSERT_EQ(CQVCAnimBase::FixedCreatureRow(a), one != rows[1].end() ? one->second : -1) << id;
        ASSERT_EQ(CQVCAnimBase::FixedOtherRow(a), zero != rows[0].end() ? zero->second : -1) << id;
        if (one != rows[1].end()) {
            ASSERT_EQ(creature.ServerToClientAnimation(a), one->second) << id;
        }
        if (zero != rows[0].end()) {
            ASSERT_EQ(other.ServerToClientAnimation(a), zero->second) << id;
        }
    }
}

// Covers ids whose row depends on the state of the wrapper. No AnimWorld is built here, so the
// mapping has to work without the rule tables; those are needed for names, not for rows.
TEST(AnimBaseRows, DependentRowsFollowWieldClassAndFlags) {
    struct Case {
        uint8_t type, wield;
        int unarmed, awful, powered, glow;
        uint16_t id;
        int row;
    };
    // Columns are type, wield, unarmed, awful, powered, glow, id and expected row. For type 1 and
    // id 10001, wield class 8 gives 249, the unarmed feat turns that into 535, and wield class 0
    // has no row, so the id comes back unchanged. Types 0 and 2 both give 278 for the same id,
    // even with wield class 8 and the feat set in the type 0 case.
    const Case cases[] = {
        {1, 8, 0, 0, 0, 0, 10001, 249}, {1, 8, 1, 0, 0, 0, 10001, 535}, {1, 0, 0, 0, 0, 0, 10001, 10001},
        {1, 7, 0, 0, 0, 0, 10148, 245}, {1, 8, 1, 0, 0, 0, 10246, 534}, {1, 8, 0, 0, 0, 0, 10246, 373},
        {1, 1, 0, 0, 0, 0, 10158, 10158}, {1, 9, 0, 0, 0, 0, 10157, 476}, {1, 8, 1, 0, 0, 0, 10302, 526},
        {1, 3, 0, 0, 0, 1, 10300, 150}, {1, 3, 0, 0, 0, 0, 10300, 455}, {1, 8, 1, 0, 0, 0, 10301, 493},
        {1, 4, 0, 0, 0, 0, 10429, 391}, {1, 5, 0, 0, 0, 0, 10429, 10429}, {1, 9, 0, 0, 0, 0, 10002, 340},
        {1, 2, 0, 0, 1, 0, 10003, 338}, {1, 2, 0, 0, 0, 0, 10003, 0},   {1, 4, 0, 0, 1, 0, 10004, 3},
        {1, 7, 0, 1, 0, 0, 10004, 0},   {1, 0, 0, 0, 0, 0, 10004, 2},   {1, 0, 0, 1, 0, 0, 10094, 1},
        {1, 0, 0, 0, 0, 0, 10094, 4},   {2, 0, 0, 0, 0, 0, 10001, 278}, {0, 8, 1, 0, 0, 0, 10001, 278},
        {2, 0, 0, 1, 0, 0, 10004, 253}, {2, 0, 0, 0, 0, 0, 10094, 255}, {2, 8, 0, 0, 0, 0, 10246, 10246},
        {2, 6, 0, 0, 0, 0, 10246, 236}, {2, 0, 0, 0, 0, 0, 10300, 10300},
    };
    for (const Case& c : cases) {
        CQVCAnimBase wrapper;
        wrapper.m_nCreatureType = c.type;
        wrapper.m_nWeaponWieldClass = c.wield;
        wrapper.m_bUnarmedFeat = c.unarmed;
        wrapper.m_bRunLooksAwful = c.awful;
        // The powered column is a yes or no, while the field is a number; 4 stands here for a
        // non-zero value.
        wrapper.m_nPoweredWeapons = c.powered ? 4 : 0;
        wrapper.m_bGlowbladeWielded = static_cast<uint8_t>(c.glow);
        EXPECT_EQ(wrapper.ServerToClientAnimation(c.id), c.row)
            << "type " << int(c.type) << " w " << int(c.wield) << " id " << c.id;
    }
}

// Each kind of wrapper has its own map, and an id outside it passes through unchanged: 10072 is
// row 330 for a door but stays 10072 for a trigger.
TEST(AnimBaseRows, KindMapsForDoorsPlaceablesAndTriggers) {
    CQVCAnimBaseDoor door;
    EXPECT_EQ(door.ServerToClientAnimation(10072), 330);
    // The destroyed row depends on this field: with its initial value 10072 gives 330, with 0 it
    // gives 327. The other door ids below are asked with the field still at 0.
    door.m_nDestroyedModelChoice = 0;
    EXPECT_EQ(door.ServerToClientAnimation(10072), 327);
    EXPECT_EQ(door.ServerToClientAnimation(10215), 328);
    EXPECT_EQ(door.ServerToClientAnimation(10000), 10000);
    CQVCAnimBasePlaceable placeable;
    // Seven ids in a row map to seven rows in a row, 10110 to 319 up to 10116 to 325. The id just
    // below, 10109, is checked further down to pin the lower edge.
    for (uint16_t id = 10110; id <= 10116; ++id) {
        EXPECT_EQ(placeable.ServerToClientAnimation(id), 319 + (id - 10110));
    }
    EXPECT_EQ(placeable.ServerToClientAnimation(10000), 304);
    EXPECT_EQ(placeable.ServerToClientAnimation(10076), 311);
    EXPECT_EQ(placeable.ServerToClientAnimation(10109), 10109);
    CQVCAnimBaseTrigger trigger;
    EXPECT_EQ(trigger.ServerToClientAnimation(10144), 350);
    EXPECT_EQ(trigger.ServerToClientAnimation(10072), 10072);
}

// Cut scene names are built from the id, not read from the table. The number is the offset in its
// block plus one: 1205 is 5 past 1200 and gives "cut006w", 1727 is 127 past 1600 and gives
// "cut128wl". Id 1128 lies just past the first block of 128 and falls back to the name of row 256.
TEST(AnimBaseNames, CutSceneNamesAndFallbacks) {
    AnimWorld world(kNames);
    CQVCAnimBase wrapper;  // kind 0, no creature: 10000 is row 256
    const std::pair<uint16_t, const char*> cases[] = {
        {1000, "cut001"}, {1205, "cut006w"}, {1600, "cut001wl"}, {1727, "cut128wl"},
        {1128, "c2_idle"}, {10098, ""}, {10001, "c2_attack"}, {305, "use"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_STREQ(wrapper.GetAnimationName(id).CStr(), name) << id;
    }
    CQVCAnimBasePlaceable placeable;
    // A plain id whose row has no name gives "default" for a placeable, while 1150, which lies
    // between two cut scene blocks, gives an empty name.
    EXPECT_STREQ(placeable.GetAnimationName(5).CStr(), "default");
    // The block with the "l" ending starts at 1400, so 1500 is number 101.
    EXPECT_STREQ(placeable.GetAnimationName(1500).CStr(), "cut101l");
    EXPECT_STREQ(placeable.GetAnimationName(1150).CStr(), "");
    EXPECT_STREQ(placeable.GetAnimationName(10073).CStr(), "on2");
    CQVCAnimBaseDoor door;
    EXPECT_STREQ(door.GetAnimationName(10000).CStr(), "");
    CQVCAnimBaseTrigger trigger;
    EXPECT_STREQ(trigger.GetAnimationName(10143).CStr(), "trig_on");
    CQVCAnimBaseVisualEffect effect;
    EXPECT_STREQ(effect.GetAnimationName(3).CStr(), "cessation");
    EXPECT_STREQ(effect.GetAnimationName(4).CStr(), "");
}

// Follows one wrapper through its plays. The model keeps each play, and back() is the one from the
// call just before it.
TEST(AnimBasePlay, ReversedOverlayAndEndingFlags) {
    AnimWorld world(kNames);
    CQVCAnimBase wrapper;
    wrapper.m_nCreatureType = 1;
    EXPECT_EQ(wrapper.SetAnimation(10000, 1.0f, 0, 0.0f), 0);  // no model yet
    ASSERT_EQ(wrapper.LoadModel(CResRef("Body01"), 255), 1);
    RecordingModel* model = Model(wrapper);
    EXPECT_EQ(model->m_sModel, "body01");
    EXPECT_EQ(model->m_sObject, "body");

    // The requested speed of 2 is recorded as -2, because this id plays backwards. The fallback
    // changes the name alone and leaves the reversal in place.
    EXPECT_EQ(wrapper.SetAnimation(10003, 2.0f, 0, 0.0f), 1);  // w 0: row 0, empty: 10000's row 6
    EXPECT_EQ(model->m_vPlays.back().name, "pause_a");
    EXPECT_FLOAT_EQ(model->m_vPlays.back().speed, -2.0f);
    // This id is played as an overlay: the speed 3, flag 0x40 and start 0.5 passed in are dropped
    // for speed 1, flags 8 and start 0.
    EXPECT_EQ(wrapper.SetAnimation(10030, 3.0f, 0x40, 0.5f), 1);
    EXPECT_EQ(model->m_vPlays.back().name, "talk_loop");
    EXPECT_FLOAT_EQ(model->m_vPlays.back().speed, 1.0f);
    EXPECT_EQ(model->m_vPlays.back().flags, 8);
    EXPECT_FLOAT_EQ(model->m_vPlays.back().start, 0.0f);
    // A speed of 0 is replaced by 1, while the flags of an ordinary animation are handed on as
    // given.
    EXPECT_EQ(wrapper.SetAnimation(10156, 0.0f, 4, 0.25f), 1);
    EXPECT_EQ(model->m_vPlays.back().name, "c1_special");
    EXPECT_FLOAT_EQ(model->m_vPlays.back().speed, 1.0f);
    EXPECT_EQ(model->m_vPlays.back().flags, 4);

    wrapper.SetOverlayAnimation(10038, 0);
    EXPECT_EQ(model->m_vPlays.back().name, "talk_sad");
    EXPECT_EQ(model->m_vPlays.back().flags, 0x400);
    wrapper.SetOverlayAnimation(10129, 0);
    EXPECT_EQ(model->m_vPlays.back().name, "taunt");
    EXPECT_EQ(model->m_vPlays.back().flags, 0x80 | 1);
    // Row 373 has no name in the fixture table, so only the flags and the reversed speed are
    // checked here.
    wrapper.SetOverlayAnimation(373, 1);
    EXPECT_EQ(model->m_vPlays.back().flags, 8 | 1);
    EXPECT_FLOAT_EQ(model->m_vPlays.back().speed, -1.0f);
}

// Row 18 is the one named row in this world and holds "pause1". The overlay call must answer 0 and
// leave the list of plays empty, so nothing reaches the model.
TEST(AnimBasePlay, PauseOverlayAnswersZero) {
    AnimWorld world({{18, "pause1"}});
    CQVCAnimBase wrapper;
    ASSERT_EQ(wrapper.LoadModel(CResRef("m"), 255), 1);
    EXPECT_EQ(wrapper.SetOverlayAnimation(10030, 1), 0);
    EXPECT_TRUE(Model(wrapper)->m_vPlays.empty());
}

TEST(AnimBasePlay, DoorFlagSets) {
    AnimWorld world(kNames);
    CQVCAnimBaseDoor door;
    // A door accepts only its main part: the same model is refused for part 254 and taken for 255.
    EXPECT_EQ(door.LoadModel(CResRef("door01"), 254), 0);
    ASSERT_EQ(door.LoadModel(CResRef("door01"), 255), 1);
    EXPECT_EQ(door.m_nKind, 5);
    RecordingModel* model = Model(door);
    EXPECT_EQ(model->m_sObject, "door");
    const struct {
        uint16_t id;
        std::string name;
        int flags;
    } cases[] = {{10014, "opened1", 3}, {336, "", 3}, {10072, "destroy", 2}, {10022, "close2", 2}, {10000, "", 0}};
    // The flags passed, 0x77, appear in none of the results, so a door picks its flags from the id
    // alone. Id 336 has no name but still gets flags 3, which shows that the choice does not
    // depend on the name. The speed 0 becomes 1 in each case.
    for (const auto& c : cases) {
        EXPECT_EQ(door.SetAnimation(c.id, 0.0f, 0x77, 0.0f), 1);
        EXPECT_EQ(model->m_vPlays.back().name, c.name) << c.id;
        EXPECT_EQ(model->m_vPlays.back().flags, c.flags) << c.id;
        EXPECT_FLOAT_EQ(model->m_vPlays.back().speed, 1.0f);
    }
    door.m_nDestroyedModelChoice = 0;
    door.SetAnimation(10072, 2.0f, 0, 0.0f);
    EXPECT_EQ(model->m_vPlays.back().name, "open_bad");
}

// The answer is not a sign of success: 10073 plays "on2" and still answers 0, and 5 plays an empty
// name and answers 1. Callers must not read 0 as "nothing was played" once a model is loaded.
TEST(AnimBasePlay, PlaceableRuleTable) {
    AnimWorld world(kNames);
    CQVCAnimBasePlaceable placeable;
    EXPECT_EQ(placeable.SetAnimation(10073, 1.0f, 0, 0.0f), 0);
    // Part 0 is accepted here, and the model is still found under part 255 by the Model helper.
    ASSERT_EQ(placeable.LoadModel(CResRef("plc"), 0), 1);
    EXPECT_EQ(placeable.m_nKind, 10);
    RecordingModel* model = Model(placeable);
    // Rows 304 (from 10000) and 313 have no name and play "default". Id 5 plays an empty name here
    // although GetAnimationName gives "default" for it, so the two paths do not share that
    // fallback. Id 1250 is 50 past 1200 and gives "cut051w"; 1350 is past the end of that block
    // and gives an empty name.
    const struct {
        uint16_t id;
        std::string name;
        int flags;
        int answer;
    } cases[] = {
        {10073, "on2", 0, 0},       {10000, "default", 0, 0},          {10014, "use", 1, 1},    {313, "default", 1, 1},
        {10111, "custom11", 0, 1},  {1250, "cut051w", 1, 1},    {1500, "cut101l", 0, 1}, {5, "", 0, 1},
        {1350, "", 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placeable.SetAnimation(c.id, 0.0f, 0x40, 0.0f), c.answer) << c.id;
        EXPECT_EQ(model->m_vPlays.back().name, c.name) << c.id;
        EXPECT_EQ(model->m_vPlays.back().flags, c.flags) << c.id;
    }
}

TEST(AnimBasePlay, ProjectileAndVisualEffectWrappers) {
    AnimWorld world(kNames);
    CQVCAnimBaseProjectile projectile;
    EXPECT_EQ(projectile.SetAnimation(2, 0.0f, 0, 0.0f), 0);
    ASSERT_EQ(projectile.LoadModel(CResRef("arrow"), 0), 1);
    RecordingModel* model = Model(projectile);
    EXPECT_EQ(projectile.m_nKind, 7);
    EXPECT_EQ(model->m_sObject, "projectile");
    // The flags recorded are 1 although 0 was passed, and the speed 0 becomes 1.
    EXPECT_EQ(projectile.SetAnimation(2, 0.0f, 0, 0.0f), 1);
    EXPECT_EQ(model->m_vPlays.back().name, "impact01");
    EXPECT_EQ(model->m_vPlays.back().flags, 1);
    EXPECT_FLOAT_EQ(model->m_vPlays.back().speed, 1.0f);
    EXPECT_EQ(projectile.SetAnimation(9, 2.0f, 1, 0.0f), 1);
    EXPECT_EQ(model->m_vPlays.back().name, "");
    // Starts from a rotation that is not the identity, so that a zero direction which reset the
    // model would be noticed. A zero vector has no direction and must be refused with the rotation
    // untouched.
    model->SetOrientation(Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(projectile.SetOrientation(Vector(0.0f, 0.0f, 0.0f)), 0);
    EXPECT_TRUE(model->GetOrientation() == Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    // The direction climbs as much as it goes forward, 1 against 1, which is a pitch of 45
    // degrees.
    EXPECT_EQ(projectile.SetOrientation(Vector(0.0f, 1.0f, 1.0f)), 1);
    EXPECT_NEAR(Pitch(model->GetOrientation()), 45.0f, 1e-3f);

    CQVCAnimBaseVisualEffect effect;
    ASSERT_EQ(effect.LoadModel(CResRef("fx"), 0), 1);
    RecordingModel* fx = Model(effect);
    EXPECT_TRUE(fx->m_bFogOff);
    EXPECT_EQ(effect.m_nKind, 8);
    // Unlike the projectile, a visual effect hands on the speed and flags it is given.
    effect.SetAnimation(1, 0.5f, 9, 0.25f);
    EXPECT_EQ(fx->m_vPlays.back().name, "impact");
    EXPECT_EQ(fx->m_vPlays.back().flags, 9);
    EXPECT_FLOAT_EQ(fx->m_vPlays.back().speed, 0.5f);
    effect.SetAnimation(7, 1.0f, 0, 0.0f);
    EXPECT_EQ(fx->m_vPlays.back().name, "");
}

// Highlights are kept per slot and the model shows one of them. Removing the one shown has to
// bring back the next, so a slot must keep its colour while it is covered.
TEST(AnimBaseHilite, SlotsAlphaAndLean) {
    AnimWorld world(kNames);
    CQVCAnimBase wrapper;
    EXPECT_EQ(wrapper.Hilite(Vector(1, 0, 0), 1, 0), 0);  // no model
    ASSERT_EQ(wrapper.LoadModel(CResRef("m"), 255), 1);
    RecordingModel* model = Model(wrapper);
    const Vector red(1, 0, 0), blue(0, 0, 1);
    EXPECT_EQ(wrapper.Hilite(blue, 3, 7), 1);
    EXPECT_EQ(wrapper.Hilite(red, 1, 0), 1);
    ASSERT_GE(model->m_vColours.size(), 2u);
    EXPECT_TRUE(Near(model->m_vColours.back().colour, red));  // slot 1 wins
    EXPECT_EQ(wrapper.UnHilite(1), 1);
    EXPECT_TRUE(Near(model->m_vColours.back().colour, blue));
    EXPECT_EQ(wrapper.UnHilite(3), 1);
    // Clearing the last highlight sends two colours, so the last two entries are read from the
    // end: first black with alpha -1, then white with alpha 1. The size is also used below to show
    // that the refused calls sent nothing.
    const size_t n = model->m_vColours.size();
    EXPECT_TRUE(Near(model->m_vColours[n - 2].colour, Vector(0, 0, 0)));  // black illumination
    EXPECT_FLOAT_EQ(model->m_vColours[n - 2].alpha, -1.0f);
    EXPECT_TRUE(Near(model->m_vColours[n - 1].colour, Vector(1, 1, 1)));  // white shifting
    EXPECT_FLOAT_EQ(model->m_vColours[n - 1].alpha, 1.0f);

    // Slot 5 does not exist, and setting and clearing it are both refused.
    EXPECT_EQ(wrapper.Hilite(red, 5, 0), 0);
    EXPECT_EQ(wrapper.UnHilite(5), 0);
    // The wrapper has no part 254, so the call must change neither the stored alpha nor the model.
    EXPECT_EQ(wrapper.SetAlpha(0.5f, 254), 0);
    EXPECT_FLOAT_EQ(wrapper.m_fAlpha, 1.0f);
    EXPECT_EQ(model->m_vColours.size(), n);
    EXPECT_EQ(wrapper.SetAlpha(0.25f, 255), 1);
    EXPECT_FLOAT_EQ(model->m_vColours.back().alpha, 0.25f);

    wrapper.SetLean(3.0f);
    EXPECT_FLOAT_EQ(wrapper.m_fLean, 5.0f);
    wrapper.SetLean(-0.5f);
    EXPECT_FLOAT_EQ(wrapper.m_fLean, -2.5f);
}

TEST(AnimBaseTextures, ColourReplayReadsTheWindowThatWasCopied) {
    AnimWorld world(kNames);
    CQVCAnimBase wrapper;
    ASSERT_EQ(wrapper.LoadModel(CResRef("m"), 255), 1);
    RecordingModel* model = Model(wrapper);
    // From index 2 on, each entry is its index plus 18, so a replay from the wrong place shows up
    // in the numbers. With 14 entries, asking for 12 from index 2 ends exactly at the last one.
    unsigned short colours[14] = {0, 1, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    // 12 asked from index 2: only the 8 entries up to index 9 are kept.
    EXPECT_EQ(wrapper.ReplaceTexture(CResRef("Old"), CResRef("NewTex"), 8, colours, 1, 2), 1);
    EXPECT_EQ(model->m_vTextures.back(), "old>newtex#2:20,21,22,23,24,25,26,27");
    // The replay repeats the colours with an empty old name, which is why the record starts with
    // ">".
    EXPECT_EQ(wrapper.RestoreTexture(), 1);
    EXPECT_EQ(model->m_vTextures.back(), ">newtex#2:20,21,22,23,24,25,26,27");
    // The copy ends after index 9, so a start of 2 leaves room for 10 - 2 = 8 of the 12 colours
    // asked for.
    wrapper.ReplaceTexture(CResRef("a"), CResRef("b"), 12, colours, 1, 2);
    EXPECT_EQ(wrapper.m_nColourCount, 8);
    wrapper.RestoreTexture(255);
    EXPECT_EQ(model->m_vTextures.back(), ">b#2:20,21,22,23,24,25,26,27");
    // A start past the copy keeps nothing and replays nothing.
    wrapper.ReplaceTexture(CResRef("a"), CResRef("c"), 1, colours, 1, 11);
    wrapper.RestoreTexture();
    // The start 11 is brought down to 10, the end of the copy, and the list after the colon is
    // empty.
    EXPECT_EQ(model->m_vTextures.back(), ">c#10:");
    // Plain replacements: RestoreTexture() does nothing, the part form
    // gives back the model's own textures.
    wrapper.ReplaceTexture(CResRef("a"), CResRef("d"), 1);
    const size_t n = model->m_vTextures.size();
    EXPECT_EQ(wrapper.RestoreTexture(), 1);
    EXPECT_EQ(model->m_vTextures.size(), n);
    EXPECT_EQ(wrapper.RestoreTexture(255), 1);
    EXPECT_EQ(model->m_vTextures.back(), "restore");
    EXPECT_EQ(wrapper.RestoreTexture(254), 0);
    // Environment maps remember the switch.
    wrapper.SetEnvMap(1, 1, CResRef("EnvA"));
    wrapper.SetEnvMap(0, 0, CResRef("EnvB"));
    // The call that switched the map off sent an empty name and did not remember "EnvB", so
    // restoring brings back "enva".
    wrapper.RestoreEnvMap();
    EXPECT_EQ(model->m_vEnvMaps, (std::vector<std::string>{"enva", "", "enva"}));
}

TEST(AnimBaseModel, ShadowBlobGroundTiltAndOwnership) {
    AnimWorld world(kNames);
    // Declared outside the block because both models count their deletion here while the wrapper
    // is being destroyed.
    int deleted = 0;
    {
        CQVCAnimBase wrapper;
        // The blob is made before there is a body, so it waits unattached until LoadModel hooks it
        // to the "root" part. Applying it first is therefore a valid order.
        ASSERT_EQ(wrapper.ApplyShadowBlob(CQelString("shadow01")), 1);
        RecordingModel* blob = AnimWorld::Made().back();
        blob->m_pDeleted = &deleted;
        EXPECT_EQ(blob->m_sObject, "shadowblob");
        EXPECT_EQ(wrapper.m_bShadowBlobAttached, 0);
        ASSERT_EQ(wrapper.LoadModel(CResRef("m"), 255), 1);
        RecordingModel* model = Model(wrapper);
        model->m_pDeleted = &deleted;
        EXPECT_EQ(blob->m_pParent, model);
        EXPECT_EQ(blob->m_sParentPart, "root");
        EXPECT_EQ(blob->m_nAttachMode, 3);
        // Hiding only detaches the blob. The wrapper still owns it, as the count of two deletions
        // after the block shows.
        wrapper.HideShadowBlob();
        EXPECT_EQ(blob->m_pParent, nullptr);

        // Vertical and zero normals leave the model level at its heading.
        for (const Vector& normal : {Vector(0, 0, 1), Vector(0, 0, 0), Vector(0, 0, -1)}) {
            wrapper.SetGroundTilt(normal, Vector(1, 0, 0));
            const Quaternion q = model->GetOrientation();
            // A zero normal cannot be scaled to length one, and dividing by its length would give
            // NaN, so that is checked before the angles.
            EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
            EXPECT_NEAR(Yaw(q), -90.0f, 1e-3f);
            EXPECT_NEAR(Pitch(q), 0.0f, 1e-3f);
        }
        // A slope tilts halfway on the first call, fully on the second.
        wrapper.SetGroundTilt(Vector(0, -1, 1), Vector(0, 1, 0));
        const float half = Pitch(model->GetOrientation());
        wrapper.SetGroundTilt(Vector(0, -1, 1), Vector(0, 1, 0));
        EXPECT_NEAR(std::fabs(Pitch(model->GetOrientation())), 45.0f, 1e-2f);
        EXPECT_NEAR(std::fabs(half), 22.5f, 1e-2f);
    }
    EXPECT_EQ(deleted, 2);  // model and blob go with the wrapper

    // The refusal stays on for the rest of this test and is reset when the world goes. A refused
    // model must give 0 and leave the wrapper without one.
    AnimWorld::Refuse() = 1;
    CQVCAnimBase refused;
    EXPECT_EQ(refused.LoadModel(CResRef("m"), 255), 0);
    EXPECT_EQ(refused.GetModel(255), nullptr);
    EXPECT_EQ(refused.ApplyShadowBlob(CQelString("s")), 0);
    CQVAnimBase root;
    EXPECT_EQ(root.Set(3, 3.3f), 1);
    // Index 3 is accepted and 4 is refused; the refused call must not disturb the value stored at
    // 3.
    EXPECT_EQ(root.Set(4, 1.0f), 0);
    EXPECT_FLOAT_EQ(root.Get(3), 3.3f);
}

namespace {

// A camera at the origin looking down the negative z axis, with a near clip
// plane; a point's screen place is its own x and y.
class FlatCamera : public COzmObject, public COzmCamera {
public:
    Vector GetPosition() override { return Vector(0.0f, 0.0f, 0.0f); }
    Quaternion GetOrientation() override { return Quaternion(); }
    // Screen places are fractions of the screen size: x 0.125 on a width of 800 is pixel 100.
    Vector MapToScreen(const Vector& point, bool) override { return Vector(point.x, point.y, 0.0f); }
    void GetClipDist(float& nearClip, float& farClip) override {
        nearClip = m_fNear;
        farClip = 100.0f;
    }
    float m_fNear = 1.0f;
};
// The hooks are lambdas without captures, so they reach the fixture's camera through this pointer.
// It is valid only between SetUp and TearDown.
FlatCamera* g_pFlatCamera = nullptr;

// A model whose box is given, placed at a point.
class BoxModel : public COzmObject {
public:
    BoxModel(const Vector& low, const Vector& high, const Vector& at) : m_vLow(low), m_vHigh(high) {
        SetPosition(at);
    }
    // The box is given relative to the model, so its place has to be added to get the corners in
    // the world.
    void GetBoundingBox(Vector& low, Vector& high) override {
        low = m_vLow;
        high = m_vHigh;
    }
    Vector m_vLow;
    Vector m_vHigh;
};

// A body box 10 in front of the camera, 2 deep either way: on an 800 by 600
// screen it covers x 100 to 300 and y 150 to 450.
BoxModel* NewBody() {
    // With the position added, x runs from 0.125 to 0.375, y from 0.25 to 0.75 and z from -12 to
    // -8. The nearest corners are therefore 8 from the camera.
    return new BoxModel(Vector(0.0f, 0.0f, -2.0f), Vector(0.25f, 0.5f, 2.0f), Vector(0.125f, 0.25f, -10.0f));
}

class ScreenRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saves the whole set of hooks, since a test may also clear one, and TearDown puts them
        // back for the tests that follow.
        m_cSaved = g_cQVCAnimScreen;
        g_pFlatCamera = &m_cCamera;
        g_cQVCAnimScreen.GetCamera = []() -> COzmObject* { return g_pFlatCamera; };
        g_cQVCAnimScreen.GetScreenSize = [](int* width, int* height) {
            *width = 800;
            *height = 600;
        };
    }
    void TearDown() override {
        g_cQVCAnimScreen = m_cSaved;
        g_pFlatCamera = nullptr;
    }
    CQVCAnimScreen m_cSaved;
    FlatCamera m_cCamera;
};

}  // namespace

// The rectangle spans the screen places of the box's eight corners, moved
// to the model's place; a corner on or behind the near clip plane refuses
// the rectangle and leaves the extent as it was, and so does a missing
// camera or model.
TEST_F(ScreenRectTest, BoundingRectSpansTheBoxCornersInFrontOfTheNearPlane) {
    AnimWorld world(kNames);
    CQVCAnimBase wrapper;
    // The body is passed in and not given to the wrapper, so the test keeps ownership.
    std::unique_ptr<BoxModel> body(NewBody());
    const CQVGuiExtent old(1, 2, 3, 4);
    struct Case {
        float nearClip;
        int result;
        CQVGuiExtent extent;
    };
    const Case cases[] = {
        {7.5f, 1, CQVGuiExtent(100, 150, 200, 300)},
        {8.0f, 0, old},  // the nearest corner lies on the plane
        {9.0f, 0, old},
    };
    for (const Case& c : cases) {
        m_cCamera.m_fNear = c.nearClip;
        // Starts each case from the same known extent, so an unwanted write in a refused case can
        // be seen.
        CQVGuiExtent extent = old;
        EXPECT_EQ(wrapper.GetBoundingRect(body.get(), extent), c.result) << c.nearClip;
        EXPECT_EQ(extent, c.extent) << c.nearClip;
    }
    m_cCamera.m_fNear = 1.0f;
    CQVGuiExtent extent = old;
    EXPECT_EQ(wrapper.GetBoundingRect(extent), 0);  // no model loaded
    EXPECT_EQ(wrapper.GetBoundingRect(nullptr, extent), 0);
    g_cQVCAnimScreen.GetCamera = nullptr;
    EXPECT_EQ(wrapper.GetBoundingRect(body.get(), extent), 0);
    EXPECT_EQ(extent, old);
}

// With a head the rectangle is the union of the head's and the body's; a
// head that cannot be placed refuses it; without a head it is the body's.
TEST_F(ScreenRectTest, HeadAndWieldRectangleIsTheUnionOfHeadAndBody) {
    AnimWorld world(kNames);
    CQVCAnimBaseHeadWield wrapper;
    // The models are set directly because the world's factory makes recording models, not models
    // with a chosen box.
    wrapper.m_pModel = NewBody();
    CQVGuiExtent extent;
    EXPECT_EQ(wrapper.GetBoundingRect(extent), 1);
    EXPECT_EQ(extent, CQVGuiExtent(100, 150, 200, 300));

    // The head covers x 100 to 200 and y 450 to 525.
    wrapper.m_pHead = new BoxModel(Vector(0.0f, 0.0f, -1.0f), Vector(0.125f, 0.125f, 1.0f),
                                   Vector(0.125f, 0.75f, -10.0f));
    EXPECT_EQ(wrapper.GetBoundingRect(extent), 1);
    // The union runs from x 100 to 300 and y 150 to 525, so it is 200 wide and 525 - 150 = 375
    // high.
    EXPECT_EQ(extent, CQVGuiExtent(100, 150, 200, 375));

    // Only the body reaches the near plane.
    m_cCamera.m_fNear = 8.5f;
    // The body's nearest corner is at 8 and the head's at 9, so a near distance of 8.5 rejects the
    // body alone. The extent is reset first to show that no partial result is written.
    extent = CQVGuiExtent(1, 2, 3, 4);
    EXPECT_EQ(wrapper.GetBoundingRect(extent), 0);
    EXPECT_EQ(extent, CQVGuiExtent(1, 2, 3, 4));
}
