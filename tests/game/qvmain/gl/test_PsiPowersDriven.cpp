// A Psi class's attack powers on the display, driven only by SDL input
// events as a player gives them: an envoy made through character
// generation by the mouse enters the demo area, whose enter script grants
// it the bolt and the stun field, and casts both at the raider from the
// action bar's target menu (its powers column, by its keys). The bolt
// flies to the raider as a projectile and hurts him; the stun field lands
// on him with a burst of lightning, lies on the ground as a zone the
// client shows with its sparks, on a texture its wave controller rewrites
// while they are drawn, and stuns the raider standing in it. The veil,
// cast on self from the bar's own column, shows among the good effects of
// the journal's messages screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmTexture.h"
#include "CQVCAreaOfEffectObject.h"
#include "CQVCProjectile.h"
#include "CQVCVisualEffect.h"
#include "CQVGuiMainInterface.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "DemoFoes.h"
#include "Gob.h"
#include "LightningEmitter.h"
#include "Material.h"
#include "Part.h"
#include "PartEmitter.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "TextureController.h"

namespace psipowers {

// The HUD's layout.
constexpr const char* kHud = "mipc28x6_p";
// The class selection's first candidate: the envoy, the demo's master of
// the psi powers (class row 4).
constexpr const char* kEnvoyCandidate = "BTN_SEL1";
constexpr uint8_t kEnvoy = 4;
// The powers the demo's enter script grants that the HUD offers against a
// hostile creature.
constexpr int32_t kBoltPower = 3;
constexpr int32_t kStunFieldPower = 4;
// The target menu's column of hostile powers, and the key map's action
// that performs it (with the shift-action key held, steps it on).
constexpr int kPowersColumn = 1;
constexpr int kPowersColumnKey = 228;
constexpr int kShiftActionKey = 221;
// The action bar's own column of powers on self; the journal's key.
constexpr int kSelfPowersColumn = 0;
constexpr int kJournalKey = 214;
// The stun field's burst: its fire-and-forget visual effect row.
constexpr int32_t kBurstVisual = 2;
constexpr int kRaiderHitPoints = demodata::kRaiderHitPoints;
// The damage the bolt's impact script deals.
constexpr int kBoltDamage = 6;
constexpr int kWaitFrames = 240;

class PsiPowersDriven : public road::RoadDriven {
protected:
    // Its frames are kept as psi_<name>.tga.
    PsiPowersDriven() { m_shotPrefix = "psi_"; }
    template <typename Check>
    bool FramesUntil(Check check, int frames = kWaitFrames) {
        return RoadDriven::FramesUntil(check, frames);
    }
    CQVGuiMainInterface* Hud() {
        CGuiInGame* gui = m_client->m_pcInternal->m_pInGameGui;
        return gui != nullptr ? dynamic_cast<CQVGuiMainInterface*>(gui->m_pMainInterface) : nullptr;
    }
    // The text of the entry the target menu's powers column shows, "" when
    // it shows none.
    std::string ShownPower() {
        CQVGuiMainInterface* hud = Hud();
        const CQVGuiInterfaceAction* entry = hud != nullptr ? hud->m_cTargetMenu.ShownEntry(kPowersColumn) : nullptr;
        return entry != nullptr ? entry->m_sText.CStr() : std::string();
    }
    // The texts of every entry of the powers column, one per line.
    std::string PowerEntries() {
        std::string out;
        CQVGuiMainInterface* hud = Hud();
        for (int i = 0; hud != nullptr && i < hud->m_cTargetMenu.m_aLists[kPowersColumn].m_nCount; ++i)
            out += std::string(hud->m_cTargetMenu.m_aLists[kPowersColumn][i].m_sText.CStr()) + "\n";
        return out;
    }
    CQVSCreature* ServerCreature(const char* tag) {
        CQVSModule* module = Server() != nullptr ? Server()->GetModule() : nullptr;
        CGameObject* object =
            module != nullptr ? Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString(tag), 0)) : nullptr;
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }
    static bool HasEffectOfType(CQVSObject* object, uint16_t type) {
        for (int i = 0; object != nullptr && i < object->m_appliedEffects.m_nCount; ++i)
            if (object->m_appliedEffects[i]->m_nType == type)
                return true;
        return false;
    }
    // The client objects made from the id first onwards, as the client
    // lists them.
    template <typename Each>
    void ClientObjectsSince(uint32_t first, Each each) {
        CGameObjectArray* table = m_client->GetGameObjectArray();
        for (uint32_t id = first; table != nullptr && id < table->m_nNextObjectArrayID[0]; ++id) {
            CGameObject* object = nullptr;
            if (table->GetGameObject(id, object) == CGameObjectArray::SUCCESS && object != nullptr &&
                object->AsQVCObject() != nullptr)
                each(object->AsQVCObject());
        }
    }
    CQVCProjectile* ProjectileSince(uint32_t first) {
        CQVCProjectile* found = nullptr;
        ClientObjectsSince(first, [&](CQVCObject* object) {
            if (found == nullptr)
                found = object->AsQVCProjectile();
        });
        return found;
    }
    static TextureController* WaveOf(PartEmitter* emitter) {
        COzmTexture* texture =
            emitter->m_pEmitterMaterial != nullptr ? emitter->m_pEmitterMaterial->m_pTextures[0].Get() : nullptr;
        return texture != nullptr ? texture->GetController() : nullptr;
    }
    // The lightning emitter of the burst the client shows, or null.
    PartEmitter* BurstLightning(uint32_t first) {
        PartEmitter* found = nullptr;
        ClientObjectsSince(first, [&](CQVCObject* object) {
            auto* effect = dynamic_cast<CQVCVisualEffect*>(object);
            auto* model = effect != nullptr && effect->m_nEffectId == kBurstVisual
                              ? dynamic_cast<Gob*>(effect->GetModel(255, 1))
                              : nullptr;
            Part* part = model != nullptr ? FindPart(model->m_pRootPart, "demo_burst_sparks") : nullptr;
            PartEmitter* emitter = part != nullptr ? part->AsPartEmitter() : nullptr;
            if (found == nullptr && emitter != nullptr && emitter->AsLightningEmitter() != nullptr)
                found = emitter;
        });
        return found;
    }
    // The raider as the player's target with the target menu's powers
    // column on the screen: the view turned toward him, and a click on
    // him when he is not the target.
    void TargetTheRaider() {
        const road::RoadPoint raider = TurnIntoView("demo_raider");
        if (DumpLine("target ") != "target demo_raider" && raider.x >= 0) {
            Click(raider);
            Frames(2);
        }
        ASSERT_EQ(DumpLine("target "), "target demo_raider") << Dump();
        ASSERT_NE(Hud(), nullptr);
        ASSERT_TRUE(FramesUntil([&] { return Hud()->m_cTargetMenu.IsShown() != 0; }, 30))
            << "the target menu over the raider\n" << Dump();
    }
    // The powers column of the action bar's target menu by the key map:
    // its key with the shift-action key held steps to the next power until
    // the column shows the power of the name; its key alone casts it at
    // the target.
    void CastFromTheTargetMenu(const std::string& power) {
        ASSERT_NO_FATAL_FAILURE(TargetTheRaider());
        ASSERT_NE(PowerEntries().find(power + "\n"), std::string::npos) << PowerEntries();
        const SDL_Scancode shift = KeyOf(kShiftActionKey);
        ASSERT_NE(shift, SDL_SCANCODE_UNKNOWN) << "no key for the shift action";
        for (int step = 0; step < 4 && ShownPower() != power; ++step) {
            Key(SDL_KEYDOWN, shift);
            Frames(1);
            PressAction(kPowersColumnKey);
            Key(SDL_KEYUP, shift);
            Frames(1);
        }
        ASSERT_EQ(ShownPower(), power) << PowerEntries();
        PressAction(kPowersColumnKey);
    }
};

TEST_F(PsiPowersDriven, AnEnvoyCastsTheBoltAndTheStunFieldAtTheRaider) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse(kEnvoyCandidate));
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->m_pStats, nullptr);
    EXPECT_EQ(player->m_pStats->GetClass(0), kEnvoy) << "the candidate picked is the envoy";
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    for (int32_t power : {kBoltPower, kStunFieldPower}) {
        bool known = false;
        for (int i = 0; i < player->m_pStats->GetNumberKnownSpells(0, 0); ++i)
            known = known || player->m_pStats->GetKnownSpell(0, 0, static_cast<uint8_t>(i)) == power;
        EXPECT_TRUE(known) << "the enter script grants power " << power;
    }
    CQVSCreature* raider = ServerCreature("demo_raider");
    ASSERT_NE(raider, nullptr);
    ASSERT_EQ(raider->GetCurrentHitPoints(0), kRaiderHitPoints);

    // The bolt: a projectile the client shows flies toward the raider,
    // nearer him from frame to frame, and hurts him where it strikes.
    const uint32_t beforeBolt = m_client->GetGameObjectArray()->m_nNextObjectArrayID[0];
    std::vector<float> boltDistances;
    m_afterFrame = [&] {
        CQVCProjectile* bolt = ProjectileSince(beforeBolt);
        if (bolt == nullptr || bolt->m_bImpacted)
            return;
        const Vector d = raider->m_vPosition - bolt->m_vPosition;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        if (boltDistances.empty() || distance != boltDistances.back())
            boltDistances.push_back(distance);
    };
    ASSERT_NO_FATAL_FAILURE(CastFromTheTargetMenu("Bolt"));
    EXPECT_TRUE(FramesUntil([&] { return raider->GetCurrentHitPoints(0) < kRaiderHitPoints; }))
        << "the bolt hurts the raider\n" << Dump();
    m_afterFrame = nullptr;
    ASSERT_GE(boltDistances.size(), 3u) << "the bolt is seen in flight";
    EXPECT_LT(boltDistances.back(), boltDistances.front() - 0.5f)
        << "it travels toward the raider: " << boltDistances.front() << " m, then " << boltDistances.back() << " m";
    EXPECT_EQ(raider->GetCurrentHitPoints(0), kRaiderHitPoints - kBoltDamage);

    // The stun field where the raider stands. It lands with a burst of
    // lightning on a texture whose parameters give it a wave controller.
    const uint32_t beforeField = m_client->GetGameObjectArray()->m_nNextObjectArrayID[0];
    bool burstSeen = false, waveController = false;
    m_afterFrame = [&] {
        PartEmitter* lightning = BurstLightning(beforeField);
        if (lightning == nullptr)
            return;
        burstSeen = true;
        waveController = waveController || WaveOf(lightning) != nullptr;
    };
    Frames(20);
    ASSERT_NO_FATAL_FAILURE(CastFromTheTargetMenu("Stun Field"));
    ASSERT_TRUE(FramesUntil([&] { return burstSeen; })) << "the burst of lightning\n" << Dump();
    m_afterFrame = nullptr;
    EXPECT_TRUE(waveController) << "the burst's texture has its wave controller";
    // The field lies on the ground for its 12 seconds, made by the power,
    // and the raider inside it has entered it and is stunned.
    CQVSAreaOfEffectObject* field = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        CGameObject* object = Server()->GetGameObject(
            Server()->GetModule()->FindObjectByTagOrdinal(CQelString("demo_stunfield"), 0));
        field = object != nullptr ? object->AsQVSAreaOfEffectObject() : nullptr;
        return field != nullptr;
    })) << "the field on the ground\n" << Dump();
    EXPECT_EQ(field->m_nSpellId, static_cast<uint32_t>(kStunFieldPower));
    EXPECT_FLOAT_EQ(field->m_fRadius, 1.5f);
    EXPECT_GT(field->m_nDuration, 0u);
    EXPECT_LE(field->m_nDuration, 12000u);
    EXPECT_TRUE(FramesUntil([&] { return HasEffectOfType(raider, CQVSEffectListHandler::EFFECT_SETSTATE); }))
        << "the raider in the field is stunned\n" << Dump();
    EXPECT_EQ(field->m_oidLastEntered, raider->m_idSelf) << "the field's enter script ran for the raider";
    // The player casts from where it stands, out of the field's reach.
    const float away = std::hypot(player->m_vPosition.x - field->m_vPosition.x,
                                  player->m_vPosition.y - field->m_vPosition.y);
    EXPECT_GT(away, field->m_fRadius) << "the player stands out of the field";
    EXPECT_FALSE(HasEffectOfType(player, CQVSEffectListHandler::EFFECT_SETSTATE)) << "the player is not stunned";
    bool standsIn = false;
    for (int i = 0; i < raider->m_lstSubAreas.m_nCount; ++i)
        standsIn = standsIn || raider->m_lstSubAreas[i] == field->m_idSelf;
    EXPECT_TRUE(standsIn) << "the raider stands in the field";
    // The client shows the field: its sparks pop up over it, each placed
    // and started on its impact.
    CQVCAreaOfEffectObject* shown = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        shown = m_client->GetAreaOfEffectByGameObjectID(field->m_idSelf | 0x80000000u);
        return shown != nullptr && shown->m_nInstanceCount > 0 && shown->m_pStarted != nullptr &&
               shown->m_pStarted[0] != 0;
    })) << "the client shows the field's sparks";
    EXPECT_EQ(shown->m_cShape, 'C');
    EXPECT_FLOAT_EQ(shown->m_fRadius, 1.5f);
    const Vector centre = shown->m_vPosition;
    EXPECT_LT(std::hypot(centre.x - field->m_vPosition.x, centre.y - field->m_vPosition.y), 0.01f);
    // The sparks throw particles on the wave texture, whose controller
    // rewrites it in the frames they are drawn (each rewrite stamps the
    // controller with the texture frame it ran in).
    std::vector<int> waveStamps;
    int particles = 0;
    m_afterFrame = [&] {
        CQVCAreaOfEffectObject* sparks = m_client->GetAreaOfEffectByGameObjectID(field->m_idSelf | 0x80000000u);
        auto* model = sparks != nullptr ? dynamic_cast<Gob*>(sparks->GetModel(255, 1)) : nullptr;
        Part* part = model != nullptr ? FindPart(model->m_pRootPart, "demo_spark_sparks") : nullptr;
        PartEmitter* emitter = part != nullptr ? part->AsPartEmitter() : nullptr;
        TextureController* wave = emitter != nullptr ? WaveOf(emitter) : nullptr;
        if (wave == nullptr)
            return;
        particles = std::max(particles, static_cast<int>(emitter->m_pParticles.count));
        if (waveStamps.empty() || waveStamps.back() != wave->m_nFrameStamp)
            waveStamps.push_back(wave->m_nFrameStamp);
    };
    FramesUntil([&] { return waveStamps.size() >= 4; }, 60);
    m_afterFrame = nullptr;
    EXPECT_GT(particles, 0) << "the field's sparks throw particles";
    EXPECT_GE(waveStamps.size(), 3u) << "the wave controller rewrites the sparks' texture from frame to frame";
    const Shot sparks = Screenshot();
    SaveShot(sparks, "stun_field");
    ExpectAreaDrawn(sparks);
    // In combat the HUD's combat message shows over its background.
    EXPECT_NE(ControlLine(kHud, "LBL_CMBTMSGBG").find(" v1 "), std::string::npos) << Dump();
    EXPECT_NE(ControlText(kHud, "LBL_CMBTMODEMSG"), "") << "the combat message box says something\n" << Dump();
}

// A power on self cast from the action bar's own column by the mouse (its
// arrow steps to the power, its icon casts it): the veil hides the envoy,
// and the journal's messages screen lists it among the good effects. The
// game then ends with that screen open, as closing the window there ends
// it.
TEST_F(PsiPowersDriven, TheVeilCastOnSelfIsListedAmongTheGoodEffects) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse(kEnvoyCandidate));
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    CQVGuiMainInterface* hud = Hud();
    ASSERT_NE(hud, nullptr);
    const auto shownSelfPower = [&]() -> std::string {
        const CQVGuiInterfaceAction* entry =
            CQVGuiMainInterface::FindShownEntry(hud->m_aPersonalLists[kSelfPowersColumn],
                                                hud->m_aSelectedActionIds[kSelfPowersColumn]);
        return entry != nullptr ? entry->m_sText.CStr() : std::string();
    };
    // The pointer over the column shows its arrows; the lower one steps to
    // the next power, and a click on the icon casts the one shown.
    const road::RoadPoint column = Centre(kHud, "BTN_ACTION0");
    ASSERT_GE(column.x, 0) << Dump();
    MoveTo(column);
    Frames(2);
    for (int step = 0; step < 4 && shownSelfPower() != "Veil" && Centre(kHud, "BTN_ACTIONDOWN0").x >= 0; ++step) {
        ASSERT_NO_FATAL_FAILURE(ClickOn(kHud, "BTN_ACTIONDOWN0"));
        Frames(2);
        MoveTo(column);
        Frames(2);
    }
    std::string selfPowers;
    for (int i = 0; i < hud->m_aPersonalLists[kSelfPowersColumn].m_nCount; ++i)
        selfPowers += std::string(hud->m_aPersonalLists[kSelfPowersColumn][i].m_sText.CStr()) + "\n";
    ASSERT_EQ(shownSelfPower(), "Veil") << selfPowers << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn(kHud, "LBL_ACTION0"));
    ASSERT_TRUE(FramesUntil([&] { return HasEffectOfType(player, CQVSEffectListHandler::EFFECT_INVISIBILITY); }))
        << "the veil hides the envoy\n" << Dump();
    PressAction(kJournalKey);
    DismissHelp();
    ASSERT_TRUE(WaitFor("journal_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("journal_p", "BTN_MESSAGES"));
    ASSERT_TRUE(WaitFor("messages_p")) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("messages_p", "BTN_EFFECTS"));
    Frames(2);
    const std::string good = RowTexts("messages_p", "LB_EFFECTS_GOOD");
    EXPECT_NE(good.find("Veil"), std::string::npos) << "the good effects list: '" << good << "'\n" << Dump();
    SaveShot(Screenshot(), "effects_after_the_veil");
}

}  // namespace psipowers
