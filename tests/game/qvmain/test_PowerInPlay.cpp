// The demo's power in the running game: a new game's warden (a class
// that learns powers) enters the demo, whose enter script gives it the
// flare; the player casts it at itself through the client's cast path,
// the server runs its impact script, whose visual effect reaches the
// player's twin, and the effect's emitter model hangs on the twin's model
// in the area's scene.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>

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
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVCAreaOfEffectObject.h"
#include "CQVCProjectile.h"
#include "CQVCVisualEffect.h"
#include "CQVCVisualEffectOnObject.h"
#include "COzmTexture.h"
#include "LightningEmitter.h"
#include "Material.h"
#include "CQVSCombatRound.h"
#include "CQVSEffectListHandler.h"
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
// The attack powers and the self powers the demo's enter script also grants.
constexpr uint32_t kBoltPower = 3;
constexpr uint32_t kStunFieldPower = 4;
constexpr uint32_t kVeilPower = 5;
constexpr uint32_t kPsiBodyPower = 6;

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
    // Whether the object holds an applied effect of the type.
    static bool HasEffectOfType(CQVSObject* object, uint16_t type) {
        for (int i = 0; i < object->m_appliedEffects.m_nCount; ++i) {
            if (object->m_appliedEffects[i]->m_nType == type) {
                return true;
            }
        }
        return false;
    }
    // Whether a client object the client listed from the id first onwards
    // is a projectile.
    bool ClientHasProjectileSince(uint32_t first) {
        CGameObjectArray* table = m_client->GetGameObjectArray();
        for (uint32_t id = first; id < table->m_nNextObjectArrayID[0]; ++id) {
            CGameObject* object = nullptr;
            if (table->GetGameObject(id, object) == CGameObjectArray::SUCCESS && object != nullptr &&
                object->AsQVCObject() != nullptr && object->AsQVCObject()->AsQVCProjectile() != nullptr) {
                return true;
            }
        }
        return false;
    }
    // The lightning emitter of a fire-and-forget effect of that row the
    // client shows, or null.
    PartEmitter* ClientBurstLightning(uint32_t first, int32_t row) {
        CGameObjectArray* table = m_client->GetGameObjectArray();
        for (uint32_t id = first; id < table->m_nNextObjectArrayID[0]; ++id) {
            CGameObject* object = nullptr;
            if (table->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr)
                continue;
            auto* effect = dynamic_cast<CQVCVisualEffect*>(object->AsQVCObject());
            auto* model = effect != nullptr && effect->m_nEffectId == row ? dynamic_cast<Gob*>(effect->GetModel(255, 1))
                                                                          : nullptr;
            Part* part = model != nullptr ? FindPart(model->m_pRootPart, "demo_burst_sparks") : nullptr;
            PartEmitter* emitter = part != nullptr ? part->AsPartEmitter() : nullptr;
            if (emitter != nullptr && emitter->AsLightningEmitter() != nullptr)
                return emitter;
        }
        return nullptr;
    }
    // The player, done with an earlier cast, casts the power from its Psi
    // class at the target.
    void Cast(uint32_t power, uint64_t targetId, const Vector& at) {
        CQVCCreature* twin = m_client->GetPlayerCreature();
        CQVSCreature* player = FirstPlayer()->GetCreature();
        // The earlier cast's last steps.
        for (int i = 0; i < 40; ++i) {
            usleep(25000);
            Frame();
        }
        const uint8_t slot = static_cast<uint8_t>(player->m_pStats->m_nNumMultiClasses - 1);
        ASSERT_TRUE(RunUntil([&] { return twin->m_pStats != nullptr && twin->m_pStats->HasKnownSpell(slot, power); }))
            << "the player knows power " << power;
        twin->PerformCastSpell(power, targetId, at, slot, 0, 0, 0);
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

// The attack powers on the raider: the stun field lands on it with a burst
// of lightning, as a zone the client shows, and stuns the raider standing
// in it; the bolt flies to it as a projectile the client shows and hurts it.
TEST_F(PowerInPlay, BoltAndStunFieldReachTheRaider) {
    EnterAsWarden();
    if (HasFatalFailure()) {
        return;
    }
    CGameObject* found = ServerObject("demo_raider");
    ASSERT_NE(found, nullptr);
    CQVSCreature* raider = found->AsQVSCreature();
    ASSERT_NE(raider, nullptr);
    // The field first: the raider it holds does not come to fight back
    // when the bolt hurts him, which would keep the player from casting.
    const uint32_t beforeField = m_client->GetGameObjectArray()->m_nNextObjectArrayID[0];
    Cast(kStunFieldPower, raider->m_idSelf | 0x80000000u, raider->m_vPosition);
    if (HasFatalFailure()) {
        return;
    }
    PartEmitter* lightning = nullptr;
    EXPECT_TRUE(RunUntil([&] { return (lightning = ClientBurstLightning(beforeField, 2)) != nullptr; }))
        << "the field lands with a burst of lightning";
    COzmTexture* texture = lightning != nullptr && lightning->m_pEmitterMaterial != nullptr
                               ? lightning->m_pEmitterMaterial->m_pTextures[0].Get()
                               : nullptr;
    EXPECT_TRUE(texture != nullptr && texture->GetController() != nullptr) << "its texture has a wave controller";
    CGameObject* zone = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (zone = ServerObject("demo_stunfield")) != nullptr; }))
        << "the field lies on the ground";
    EXPECT_TRUE(RunUntil([&] { return m_client->GetAreaOfEffectByGameObjectID(zone->m_idSelf | 0x80000000u) != nullptr; }))
        << "the client shows the field";
    EXPECT_TRUE(RunUntil([&] { return HasEffectOfType(raider, CQVSEffectListHandler::EFFECT_SETSTATE); }))
        << "the raider in the field is stunned";
    const int health = raider->GetCurrentHitPoints(0);
    const uint32_t firstClientObject = m_client->GetGameObjectArray()->m_nNextObjectArrayID[0];
    Cast(kBoltPower, raider->m_idSelf | 0x80000000u, raider->m_vPosition);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(RunUntil([&] { return ClientHasProjectileSince(firstClientObject); }))
        << "the client shows the bolt in flight";
    EXPECT_TRUE(RunUntil([&] { return raider->GetCurrentHitPoints(0) < health; })) << "the bolt hurts the raider";

}

// The self powers: the veil hides the player, psi body makes its powers
// cost hit points.
TEST_F(PowerInPlay, VeilAndPsiBodyTakeHoldOfThePlayer) {
    EnterAsWarden();
    if (HasFatalFailure()) {
        return;
    }
    CQVSCreature* player = FirstPlayer()->GetCreature();
    CQVCCreature* twin = m_client->GetPlayerCreature();
    Cast(kVeilPower, twin->m_idSelf, Vector(0.0f, 0.0f, 0.0f));
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(RunUntil([&] { return HasEffectOfType(player, CQVSEffectListHandler::EFFECT_INVISIBILITY); }))
        << "the veil hides the player";
    Cast(kPsiBodyPower, twin->m_idSelf, Vector(0.0f, 0.0f, 0.0f));
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(RunUntil([&] { return HasEffectOfType(player, CQVSEffectListHandler::EFFECT_PSI_BODY); }))
        << "psi body takes hold";

}

// The stun field cast at the player's own feet (as the beacon's talent may
// have it), and three attacks on the raider beside the player ordered while
// it is held: once the stun is over the player fights (a swing at the
// raider), and nothing is left waiting in its queue for good.
TEST_F(PowerInPlay, AttacksOrderedInTheStunFieldRunOnceItEnds) {
    EnterAsWarden();
    if (HasFatalFailure()) {
        return;
    }
    CQVSCreature* player = FirstPlayer()->GetCreature();
    CQVCCreature* twin = m_client->GetPlayerCreature();
    Cast(kStunFieldPower, twin->m_idSelf, player->m_vPosition);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(RunUntil([&] { return HasEffectOfType(player, CQVSEffectListHandler::EFFECT_SETSTATE); }))
        << "the player in the field is stunned";
    CQVSCreature* raider = ServerObject("demo_raider")->AsQVSCreature();
    Vector at = player->m_vPosition;
    at.y += 1.2f;
    raider->SetPosition(at, 1, 1, 0);
    raider->m_nCurrentHitPoints = 200;
    for (int attack = 0; attack < 3; ++attack)
        player->AddAttackActions(raider->m_idSelf, 0, 1, 0, 0, 0, 0, 1, 10009, 1500, 1, 0, 0, 4, 0);
    auto seconds = [&](double s, auto done) {
        for (int i = 0; i < static_cast<int>(s * 40) && !done(); ++i) {
            usleep(25000);
            Frame();
        }
        return done();
    };
    // A swing reaches the raider, hit or miss (a miss is a roll, not a fault).
    EXPECT_TRUE(seconds(30.0, [&] { return raider->m_oidLastAttacker == player->m_idSelf; }))
        << "the player fights once the stun is over; commandable " << player->m_bCommandable << ", stunned "
        << HasEffectOfType(player, CQVSEffectListHandler::EFFECT_SETSTATE) << ", round actions "
        << player->m_pcCombatRound->GetActionPending();
}

// A power the player casts at itself with the raider near but out of
// reach: the end of its round turns the player on the raider by itself,
// and that attack, on a target of the round's own choosing out of reach,
// is given up. The three attacks the player then orders on him are its
// own: it goes up to him and attacks him (they failed as well, and every
// later order out of reach with them, until a load).
TEST_F(PowerInPlay, AttacksOrderedAfterACastAtItselfGoUpToTheRaider) {
    EnterAsWarden();
    if (HasFatalFailure()) {
        return;
    }
    CQVSCreature* player = FirstPlayer()->GetCreature();
    CQVCCreature* twin = m_client->GetPlayerCreature();
    CQVSCreature* raider = ServerObject("demo_raider")->AsQVSCreature();
    // The raider 4.4 m from the player, on his own side of it: beyond the
    // player's reach, within the distance at which the round looks for a
    // foe, and beyond the one at which the raider picks a fight himself.
    Vector away = raider->m_vPosition - player->m_vPosition;
    away.z = 0.0f;
    const float length = std::sqrt(away.x * away.x + away.y * away.y);
    ASSERT_GT(length, 0.5f);
    raider->SetPosition(player->m_vPosition + away * (4.4f / length), 1, 1, 0);
    const int health = raider->GetCurrentHitPoints(0);
    Cast(kFlarePower, twin->m_idSelf, Vector(0.0f, 0.0f, 0.0f));
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(RunUntil([&] { return HasLoopingVisual(player, kFlareVisual); })) << "the flare is cast";
    // The cast's round to its end.
    for (int i = 0; i < 160; ++i) {
        usleep(25000);
        Frame();
    }
    ASSERT_EQ(raider->GetCurrentHitPoints(0), health) << "the raider stays out of the fight so far";
    ASSERT_NE(raider->m_oidLastAttacker, player->m_idSelf) << "the round's own attack on the raider is given up";
    for (int attack = 0; attack < 3; ++attack)
        player->AddAttackActions(raider->m_idSelf, 0, 1, 0, 0, 0, 0, 1, 10009, 1500, 1, 0, 0, 4, 0);
    // Each swing that reaches him counts, hit or miss: three misses in a
    // row are a roll of the dice (about one game in sixty), not a fault.
    bool attacked = false;
    for (int i = 0; i < 30 * 40 && !attacked; ++i) {
        usleep(25000);
        Frame();
        attacked = raider->m_oidLastAttacker == player->m_idSelf;
    }
    EXPECT_TRUE(attacked) << "the player goes up to the raider and attacks him; he stands "
                     << std::sqrt((raider->m_vPosition.x - player->m_vPosition.x) *
                                      (raider->m_vPosition.x - player->m_vPosition.x) +
                                  (raider->m_vPosition.y - player->m_vPosition.y) *
                                      (raider->m_vPosition.y - player->m_vPosition.y))
                     << " m away, the player's queue holds " << player->m_lQueuedActions.Count() << " actions";
}

}  // namespace
}  // namespace newgame
