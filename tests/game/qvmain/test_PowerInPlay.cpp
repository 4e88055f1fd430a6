// The demo's power in the running game: a new game's warden (a class
// that learns powers) enters the demo, whose enter script gives it the
// flare; the player casts it at itself through the client's cast path,
// the server runs its impact script, whose visual effect reaches the
// player's twin, and the effect's emitter model hangs on the twin's model
// in the area's scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CLoopingVisualEffect.h"
#include "COzmObject.h"
#include "Gob.h"
#include "Part.h"
#include "PartEmitter.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCModule.h"
#include "CQVCVisualEffectOnObject.h"
#include "CQVSCreature.h"
#include "CQVGuiClassSelection.h"
#include "CQVSCreatureStats.h"
#include "NewGameFixture.h"

namespace newgame {
namespace {

// The demo's flare: power row 0, visual effect row 1.
constexpr uint32_t kFlarePower = 0;
constexpr uint16_t kFlareVisual = 1;
// The demo's warden: class row 3.
constexpr uint8_t kWarden = 3;

class PowerInPlay : public NewGame {
protected:
    // The new-game road of the title menu's class selection, with a
    // warden, into the demo area.
    void EnterAsWarden() {
        RecordAdmin();
        CQVCCreature* candidate = CQVGuiClassSelection::NewCandidate(kWarden, 0);
        ASSERT_NE(candidate, nullptr);
        const int started = m_client->m_pcInternal->StartNewGame(CQelString("demo"), candidate, nullptr);
        delete candidate;
        ASSERT_EQ(started, 1);
        ASSERT_TRUE(WaitForReply("SServerStatus.ModuleRunning demo"));
        ASSERT_TRUE(RunUntil([&] {
            return FirstPlayer() != nullptr && FirstPlayer()->m_nLoginState == CQVSPlayer::LOGIN_IN_GAME &&
                   m_client->GetPlayerCreature() != nullptr;
        }));
    }
    // Runs frames until done() holds (at most 120).
    template <typename Done>
    bool RunUntil(Done done) {
        for (int i = 0; i < 120; ++i) {
            if (done()) {
                return true;
            }
            usleep(25000);
            Frame();
        }
        return done();
    }
    static bool HasLoopingVisual(CQVSCreature* creature, uint16_t id) {
        for (int i = 0; i < creature->m_lstLoopingVisualEffects.m_nCount; ++i) {
            if (creature->m_lstLoopingVisualEffects[i]->m_nId == id) {
                return true;
            }
        }
        return false;
    }
    static CQVCVisualEffectOnObject* TwinVisual(CQVCCreature* twin, uint16_t id) {
        for (CQVCVisualEffectOnObject* effect : twin->GetVisualEffects()) {
            if (effect->m_nVisualId == id) {
                return effect;
            }
        }
        return nullptr;
    }
};

TEST_F(PowerInPlay, PlayerCastsTheFlareAndItsEffectShowsOnTheTwin) {
    EnterAsWarden();
    if (HasFatalFailure()) {
        return;
    }
    CQVCCreature* twin = m_client->GetPlayerCreature();
    CQVSCreature* player = FirstPlayer()->GetCreature();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->m_pStats, nullptr);
    ASSERT_GT(player->m_pStats->m_nNumMultiClasses, 0);
    const uint8_t slot = static_cast<uint8_t>(player->m_pStats->m_nNumMultiClasses - 1);
    EXPECT_EQ(player->m_pStats->GetKnownSpell(slot, 0, 0), static_cast<int32_t>(kFlarePower))
        << "the module's enter script grants the flare";
    EXPECT_TRUE(RunUntil([&] {
        return twin->m_pStats != nullptr && twin->m_pStats->HasKnownSpell(slot, kFlarePower);
    })) << "the player's twin learns of it";
    ASSERT_FALSE(HasLoopingVisual(player, kFlareVisual));

    twin->PerformCastSpell(kFlarePower, twin->m_idSelf, Vector(0.0f, 0.0f, 0.0f), slot, 0, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return HasLoopingVisual(player, kFlareVisual); }))
        << "the server runs the impact script, which puts the flare on the target";
    ASSERT_TRUE(RunUntil([&] { return TwinVisual(twin, kFlareVisual) != nullptr; }))
        << "the effect reaches the player's twin";
    // The flare's model hangs on the twin's model, which stands in the
    // area's scene, and its emitter throws sparks.
    CQVCArea* area = m_client->GetModule()->m_pArea;
    ASSERT_NE(area, nullptr);
    auto* body = dynamic_cast<Gob*>(twin->GetModel(255, 1));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetScene(), area->m_pScene);
    Gob* flare = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        CQVCVisualEffectOnObject* effect = TwinVisual(twin, kFlareVisual);
        flare = effect != nullptr && effect->m_bAttached ? dynamic_cast<Gob*>(effect->m_pModels[0]) : nullptr;
        return flare != nullptr;
    })) << "the twin shows the flare's model";
    bool attached = false;
    for (int i = 0; i < body->m_pAttachments.count; ++i) {
        attached = attached || body->m_pAttachments[i] == flare;
    }
    EXPECT_TRUE(attached) << "the flare hangs on the player's model";
    Part* part = FindPart(flare->m_pRootPart, "demo_flare_sparks");
    PartEmitter* sparks = part != nullptr ? part->AsPartEmitter() : nullptr;
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE(RunUntil([&] { return sparks->m_pParticles.count > 0; })) << "its emitter throws sparks";
}

}  // namespace
}  // namespace newgame
