// Effects placed in the world on their own: the area's fire-and-forget
// effects end and delete themselves, owned ones go dormant, the phases'
// timing and speed, the low-quality model, ground tilt and the creature's
// footstep visuals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCVisualEffect.h"
#include "CTwoDimArrays.h"
#include "EffectWorld.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"

namespace effecttest {
namespace {

class WorldEffectTest : public ::testing::Test {
protected:
    WorldEffectTest() {
        m_world.SetTable(
            &CTwoDimArrays::m_pVisualEffectTable,
            {"Imp_HeadCon_Node", "Imp_Impact_Node", "LowQuality", "OrientWithGround", "SoundImpact"},
            {{"500", {"****", "fx_boom", "****", "0", "****"}},
             {"40", {"****", "fx_face", "****", "0", "****"}},
             {"41", {"fx_full", "fx_other", "fx_low", "0", "****"}},
             {"42", {"****", "****", "****", "0", "s_bang"}},
             {"43", {"****", "fx_tilt", "****", "1", "****"}}});
        m_world.m_mLengths["fx_boom"] = {{"impact", 1.2f}, {"cessation", 0.4f}};
        m_world.m_mLengths["fx_face"] = {{"impact", 0.5f}};
    }

    CQVCArea* Area() { return m_world.m_pModule->m_pArea; }

    EffectWorld m_world;
};

TEST_F(WorldEffectTest, AreaEffectPlaysItsImpactAndIsDeletedAboutThreeSecondsAfter) {
    ASSERT_EQ(Area()->ApplyFireAndForgetVisualEffect(500, Vector(1.0f, 2.0f, 3.0f)), 1);
    EffectModel* model = m_world.LastModel("fx_boom");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->m_sObject, "visualeffect");
    EXPECT_EQ(model->GetScene(), m_world.m_pScene);
    EXPECT_EQ(model->GetPosition(), Vector(1.0f, 2.0f, 3.0f));
    ASSERT_FALSE(model->m_vPlays.empty());
    EXPECT_EQ(model->m_vPlays.back().name, "impact");
    EXPECT_EQ(model->m_vPlays.back().flags, 1);
    EXPECT_FLOAT_EQ(model->m_vPlays.back().speed, 1.0f);
    // 1200 ms of impact, then 3000 ms of ending from the frame that ended it.
    m_world.Frames(100, 40);
    EXPECT_EQ(m_world.Models("fx_boom").size(), 1u);
    m_world.Frames(100, 2);
    EXPECT_TRUE(m_world.Models("fx_boom").empty());
    // A row whose model cannot be had places nothing.
    m_world.m_sMissing.insert("fx_boom");
    EXPECT_EQ(Area()->ApplyFireAndForgetVisualEffect(500, Vector()), 0);
    EXPECT_EQ(m_world.Registered(), 0);
}

TEST_F(WorldEffectTest, OwnedEffectRunsItsPhasesAndGoesDormant) {
    auto effect = std::make_unique<CQVCVisualEffect>(0);
    EXPECT_FALSE(m_world.InTable(effect.get()));
    ASSERT_EQ(effect->LoadModel(CResRef("fx_boom"), 255, 8), 1);
    EffectModel* model = m_world.LastModel("fx_boom");
    effect->m_bEndAfterImpact = 0;
    effect->m_bDeleteWhenDone = 0;
    effect->SetAnimation(static_cast<uint16_t>(1));
    m_world.Advance(1199);
    effect->AIUpdate();
    EXPECT_EQ(effect->m_nPhase, 1);
    // A frame equal to the time left ends the phase.
    m_world.Advance(1);
    effect->AIUpdate();
    EXPECT_EQ(effect->m_nPhase, 2);
    EXPECT_EQ(model->m_vPlays.back().name, "duration");
    EXPECT_EQ(model->m_vPlays.back().flags, 0);
    m_world.Advance(60000);
    effect->AIUpdate();
    EXPECT_EQ(effect->m_nPhase, 2);
    EXPECT_EQ(effect->m_bEnding, 0);
    effect->SetAnimation(static_cast<uint16_t>(3));
    EXPECT_EQ(model->m_vPlays.back().name, "cessation");
    EXPECT_EQ(effect->m_nPhaseTimeLeft, 400u);
    m_world.Advance(400);
    effect->AIUpdate();
    EXPECT_EQ(effect->m_bEnding, 1);
    m_world.Advance(3000);
    effect->AIUpdate();
    EXPECT_EQ(effect->m_bDormant, 1);
    const uint32_t day = effect->m_nUpdateTimes[0];
    const uint32_t time = effect->m_nUpdateTimes[1];
    m_world.Advance(500);
    effect->AIUpdate();
    EXPECT_EQ(effect->m_nUpdateTimes[0], day);
    EXPECT_EQ(effect->m_nUpdateTimes[1], time);
    EXPECT_EQ(m_world.Models("fx_boom").size(), 1u);
}

TEST_F(WorldEffectTest, PhaseWithoutAnimationStillEnds) {
    // Row 42 names no model: the effect plays its sounds only, and its
    // impact ends at the next update instead of never.
    ASSERT_EQ(Area()->ApplyFireAndForgetVisualEffect(42, Vector()), 1);
    EXPECT_EQ(m_world.Registered(), 1);
    m_world.Frame(1);
    m_world.Frame(2998);
    EXPECT_EQ(m_world.Registered(), 1);
    m_world.Frame(1);
    EXPECT_EQ(m_world.Registered(), 0);
}

TEST_F(WorldEffectTest, SpeedModelChoiceAndFacing) {
    // Effect 40 plays at 0.8 and faces the player.
    ASSERT_EQ(Area()->ApplyFireAndForgetVisualEffect(40, Vector(0.0f, 0.0f, 0.0f)), 1);
    EXPECT_FLOAT_EQ(m_world.LastModel("fx_face")->m_vPlays.back().speed, 0.8f);
    ASSERT_EQ(Area()->ApplyFireAndForgetVisualEffect(500, Vector()), 1);
    EXPECT_FLOAT_EQ(m_world.LastModel("fx_boom")->m_vPlays.back().speed, 1.0f);

    // "LowQuality" wins over the other cells only with the option off.
    struct Case {
        bool highQuality;
        const char* model;
    };
    for (const Case& c : {Case{true, "fx_full"}, Case{false, "fx_low"}}) {
        m_world.SetHighQuality(c.highQuality);
        CQVCVisualEffect effect(0);
        ASSERT_EQ(effect.LoadEffect(41), 1);
        EXPECT_EQ(effect.m_nEffectId, 41);
        EXPECT_NE(m_world.LastModel(c.model), nullptr) << c.model;
    }

    // Orient with ground: the tilt of the ground's normal.
    m_world.m_pScene->m_vNormal = normalize(Vector(0.0f, 1.0f, 1.0f));
    CQVCVisualEffect tilted(0);
    ASSERT_EQ(tilted.LoadEffect(43), 1);
    tilted.SetPosition(Vector(4.0f, 4.0f, 0.0f));
    const Quaternion expected = RotationArc(Vector(0.0f, 0.0f, 1.0f), m_world.m_pScene->m_vNormal);
    const Quaternion got = m_world.LastModel("fx_tilt")->GetOrientation();
    EXPECT_NEAR(got.w, expected.w, 1e-5f);
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

// A creature that stands in the effects' area with a body model.
class FootstepVisualTest : public WorldEffectTest {
protected:
    CQVCCreature* Creature() {
        CQVCCreature* creature = new CQVCCreature();
        m_world.m_world.Enter(creature, 77);
        creature->m_pArea = Area();
        creature->m_vPosition = Vector(10.0f, 10.0f, 0.5f);
        creature->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
        return creature;
    }
};

TEST_F(FootstepVisualTest, FootstepVisualsStandAtTheFootOnTheGround) {
    CQVCCreature* creature = Creature();
    m_world.m_pScene->m_fHeight = 0.25f;
    // Kinds 0 to 2 each place their model; any other kind nothing.
    creature->m_nCurrentAnimation = 10000;
    creature->DoFootstepVisual(1, 0);
    EffectModel* dust = m_world.LastModel("fx_step_dust");
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->GetPosition(), creature->m_vPosition);
    EXPECT_EQ(dust->m_vPlays.back().name, "impact");
    creature->DoFootstepVisual(2, 0);
    EXPECT_NE(m_world.LastModel("fx_step_leaf"), nullptr);
    const int32_t count = m_world.Registered();
    creature->DoFootstepVisual(3, 0);
    EXPECT_EQ(m_world.Registered(), count);

    // Walking backwards (10003): a splash half a unit behind, on the ground,
    // pushed less than 0.2 to a side.
    creature->m_nCurrentAnimation = 10003;
    srand_wincompatible(5);
    creature->DoFootstepVisual(0, 1);
    EffectModel* splash = m_world.LastModel("fx_step_splash");
    ASSERT_NE(splash, nullptr);
    const Vector at = splash->GetPosition();
    EXPECT_FLOAT_EQ(at.y, 9.5f);
    EXPECT_LT(std::fabs(at.x - 10.0f), 0.2f);
    EXPECT_FLOAT_EQ(at.z, 0.26f);
    // The steps end by themselves.
    m_world.Frames(1000, 5);
    EXPECT_TRUE(m_world.Models("fx_step_splash").empty());
    EXPECT_TRUE(m_world.Models("fx_step_dust").empty());
    // Without an area nothing is placed.
    creature->m_pArea = nullptr;
    creature->DoFootstepVisual(1, 0);
    EXPECT_TRUE(m_world.Models("fx_step_dust").empty());
}

}  // namespace
}  // namespace effecttest
