#include <gtest/gtest.h>

#include "AreaWorld.h"
#include "CGameObjectArray.h"
#include "CQVBehaviorAttachSound.h"
#include "CQVCAreaServices.h"
#include "CQVCAmbientSound.h"
#include "CQVCCreature.h"
#include "CQVCMapPin.h"
#include "CQVCModule.h"
#include "CQVCPlaceable.h"
#include "CQVCRoom.h"
#include "CQVCSoundObject.h"
#include "OzmSceneControl.h"
#include "OzmTextureUpdates.h"

namespace areatest {
namespace {

// An area of three rooms with a null room between them, an attached sound
// playing at once and one waiting for an event, two pins, a sound object, a
// lit placeable and a static one.
qeltest::AreaBody GoldenBody() {
    qeltest::AreaBody b;
    b.roomAudioNames = {"ROOM02"};
    b.attached = {{"room01", "snd_a", "", "wind"}, {"room02", "snd_b", "ring", "bell"}, {"room02", "nopart", "", "x"}};
    b.pins = {{0x80000011, 1, 2, 3, 1, "Well"}};
    b.numbered = {{7, "Cache", 4, 5, 6}};
    b.sounds = {{0x80000012, 7, 8, 9, {"gull", "wave"}}};
    b.lights = {{0x80000013, 0, 1, 1, 0, 0, 0, 0}};
    b.statics = {{0x80000014, 1, 2, 2, 0, 0, 1, 0}};
    return b;
}

class AreaLoadTest : public testing::Test {
protected:
    void SetUp() override {
        world.WriteLayout("area01", {"room01", "****", "room02", "room03"});
        world.m_cApp.m_pModule = new CQVCModule();
    }
    CGameObject* Twin(uint64_t id) {
        CGameObject* object = nullptr;
        world.m_cApp.m_pGameObjectArray->GetGameObject(id, object);
        return object;
    }

    AreaWorld world;
};

TEST_F(AreaLoadTest, GoldenBodyBuildsTheScene) {
    CQVCArea area;
    const std::vector<uint8_t> body = qeltest::WriteAreaBody(GoldenBody());
    ASSERT_EQ(world.Load(area, body), 1);
    ASSERT_NE(area.m_pScene, nullptr);
    FakeScene* scene = FakeScene::s_pLast;
    EXPECT_EQ(scene->m_nBSPWidth, 4);
    EXPECT_STREQ(area.m_sName.CStr(), "Docks");
    // Packed colours: red in the lowest byte, each byte / 255.
    EXPECT_FLOAT_EQ(area.m_vSunAmbient.x, 0.0f);
    EXPECT_FLOAT_EQ(area.m_vSunAmbient.y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(area.m_vSunAmbient.z, 1.0f);
    EXPECT_FLOAT_EQ(area.m_vMoonAmbient.x, 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(area.m_vDynAmbient.z, 1.0f / 255.0f);
    EXPECT_EQ(scene->m_vAmbient, area.m_vDynAmbient);
    // The null room takes no scene index; the rooms after it count on.
    ASSERT_EQ(area.m_nRoomCount, 4);
    const int indices[4] = {0, -1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(area.m_pRooms[i].m_nSceneRoomIndex, indices[i]) << i;
    }
    EXPECT_EQ(area.m_pRooms[1].m_pModel, nullptr);
    EXPECT_EQ(scene->m_vSpawned, (std::vector<std::string>{"room01", "room02", "room03"}));
    EXPECT_EQ(area.m_pRooms[2].m_nEnvAudio, 10);
    EXPECT_EQ(area.m_pRooms[0].m_nEnvAudio, 0);
    // Load bar at the first room, every fifth and the last:
    // 10 + 20 + 23 + 23 × (n + 1) / 4.
    EXPECT_EQ(world.m_vLoadBar, (std::vector<std::pair<int, int>>{{58, 1}, {76, 1}}));
    // Grass on the surfaces that grow it.
    EXPECT_NE(OzmGrassGetInfo(0), nullptr);
    EXPECT_EQ(OzmGrassGetInfo(1), nullptr);
    EXPECT_NE(OzmGrassGetInfo(2), nullptr);
    // Pins, sound object, light and static placeable.
    ASSERT_EQ(area.m_aMapPins.size(), 2u);
    CQVCMapPin* pin = area.GetMapPin(0x80000011, 0);
    ASSERT_NE(pin, nullptr);
    EXPECT_STREQ(pin->m_sNote.CStr(), "Well");
    EXPECT_EQ(pin->m_vPosition, Vector(1, 2, 3));
    ASSERT_NE(area.GetMapPin(7, 1), nullptr);
    EXPECT_EQ(area.GetMapPin(7, 1)->m_bEnabled, 1);
    ASSERT_EQ(area.m_aSoundObjects.size(), 1u);
    auto* sound = dynamic_cast<CQVCSoundObject*>(Twin(area.m_aSoundObjects[0]));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->m_aSounds.size(), 2u);
    EXPECT_EQ(sound->m_vPosition, Vector(7, 8, 9));
    EXPECT_EQ(area.m_pAmbientSound->m_nAmbientNightTrack, 5);
    EXPECT_NE(area.GetPlaceableObjectLight(0x80000013), nullptr);
    ASSERT_EQ(area.m_aStaticPlaceables.size(), 1u);
    CGameObject* statik = Twin(area.m_aStaticPlaceables[0]);
    ASSERT_NE(statik, nullptr);
    ASSERT_NE(statik->AsQVCPlaceable(), nullptr);
    EXPECT_EQ(statik->AsQVCPlaceable()->m_bPlot, 1);
    // Attached sounds: a part that exists gets a dummy; one plays at once,
    // one waits for its event.
    ASSERT_EQ(area.m_aAttachedSounds.size(), 0u) << "room parts are empty";
    EXPECT_EQ(OzmTextureUpdatesSuspended(), 0);
    EXPECT_EQ(world.m_cApp.m_pModule->m_nCurrentYear, 3951u);
    EXPECT_EQ(world.m_cApp.m_pModule->m_nTimeOfDayState, 1);
    area.UnloadArea();
    EXPECT_EQ(FakeScene::s_nLive, 0);
    EXPECT_EQ(FakeObject::s_nLive, 0);
    EXPECT_EQ(Twin(0x80000012), nullptr);
    EXPECT_EQ(Twin(0x80000014), nullptr);
}

TEST_F(AreaLoadTest, AttachedSoundsAndScriptLoops) {
    CQVCArea area;
    FakeScene* scene = nullptr;
    CQVCAreaServices& s = g_cQVCAreaServices;
    s.NewScene = [](const char*) -> COzmScene* {
        FakeScene* made = new FakeScene();
        made->m_sRoomParts = {"snd_a", "snd_b"};
        return made;
    };
    ASSERT_EQ(world.Load(area, qeltest::WriteAreaBody(GoldenBody())), 1);
    scene = FakeScene::s_pLast;
    ASSERT_EQ(area.m_aAttachedSounds.size(), 2u);
    EXPECT_EQ(area.m_aAttachedSounds[0]->m_nPlays, 1);
    EXPECT_EQ(area.m_aAttachedSounds[1]->m_nPlays, 0);
    FakeObject* room02 = scene->m_vRooms[1].get();
    room02->Fire("ring");
    EXPECT_EQ(area.m_aAttachedSounds[1]->m_nPlays, 1);
    const std::vector<std::string> loops = {"animloop1", "animloop2", "animloop3"};
    ASSERT_GE(room02->m_vPlayed.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(room02->m_vPlayed[i].name, loops[i]);
        EXPECT_EQ(room02->m_vPlayed[i].flags, 8);
    }
    // Script loops: two digits up to 9, as they are above.
    const struct {
        int loop;
        const char* name;
    } cases[] = {{0, "scriptloop00"}, {9, "scriptloop09"}, {10, "scriptloop10"}, {123, "scriptloop123"}};
    for (const auto& c : cases) {
        room02->m_vPlayed.clear();
        area.m_pRooms[2].PlayAnimation(c.loop);
        ASSERT_EQ(room02->m_vPlayed.size(), 2u);
        EXPECT_EQ(room02->m_vPlayed[0].name, "null");
        EXPECT_EQ(room02->m_vPlayed[1].name, c.name);
    }
    // Unload takes the callbacks off the room models before the dummies go.
    area.UnloadArea();
    EXPECT_EQ(FakeObject::s_nLive, 0);
}

TEST_F(AreaLoadTest, EveryTruncationFailsCleanly) {
    const std::vector<uint8_t> body = qeltest::WriteAreaBody(GoldenBody());
    CQVCAreaServices& s = g_cQVCAreaServices;
    s.NewScene = [](const char*) -> COzmScene* {
        FakeScene* made = new FakeScene();
        made->m_sRoomParts = {"snd_a", "snd_b"};
        return made;
    };
    for (size_t cut = 0; cut < body.size(); ++cut) {
        CQVCArea area;
        std::vector<uint8_t> part(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_EQ(world.Load(area, part), 0) << cut;
        EXPECT_EQ(area.m_pScene, nullptr) << cut;
        EXPECT_EQ(FakeScene::s_nLive, 0) << cut;
        EXPECT_EQ(FakeObject::s_nLive, 0) << cut;
        EXPECT_TRUE(area.m_aMapPins.empty()) << cut;
        EXPECT_TRUE(area.m_aSoundObjects.empty()) << cut;
        EXPECT_EQ(Twin(0x80000012), nullptr) << cut;
        EXPECT_EQ(Twin(0x80000014), nullptr) << cut;
        EXPECT_EQ(OzmTextureUpdatesSuspended(), 0) << cut;
    }
    // A byte too many is refused as well.
    std::vector<uint8_t> longer = body;
    longer.push_back(0);
    CQVCArea area;
    EXPECT_EQ(world.Load(area, longer), 0);
    EXPECT_EQ(FakeScene::s_nLive, 0);
}

TEST_F(AreaLoadTest, HostileCountsFailFast) {
    struct Case {
        const char* what;
        qeltest::AreaBody body;
    };
    std::vector<Case> cases;
    {
        qeltest::AreaBody b = GoldenBody();
        b.roomAudioCount = 0x7FFFFFFF;
        cases.push_back({"room audio", b});
    }
    {
        qeltest::AreaBody b = GoldenBody();
        b.pinCount = -1;
        cases.push_back({"pins -1", b});
    }
    {
        qeltest::AreaBody b = GoldenBody();
        b.soundCount = 65535;
        cases.push_back({"65535 sound objects", b});
    }
    for (const Case& c : cases) {
        CQVCArea area;
        EXPECT_EQ(world.Load(area, qeltest::WriteAreaBody(c.body)), 0) << c.what;
        EXPECT_EQ(FakeScene::s_nLive, 0) << c.what;
        EXPECT_TRUE(area.m_aSoundObjects.empty()) << c.what;
        EXPECT_TRUE(area.m_aMapPins.empty()) << c.what;
        EXPECT_EQ(OzmTextureUpdatesSuspended(), 0) << c.what;
    }
}

// A second sound or a static placeable under a sound's id is refused: it
// would hide the sound, which the unload then could not find and destroy.
TEST_F(AreaLoadTest, ObjectsSharingAnIdAreRefused) {
    qeltest::AreaBody b = GoldenBody();
    b.sounds.push_back(b.sounds[0]);
    b.statics[0].id = b.sounds[0].id;
    CQVCArea area;
    ASSERT_EQ(world.Load(area, qeltest::WriteAreaBody(b)), 1);
    ASSERT_EQ(area.m_aSoundObjects.size(), 1u);
    EXPECT_NE(dynamic_cast<CQVCSoundObject*>(Twin(0x80000012)), nullptr);
    EXPECT_TRUE(area.m_aStaticPlaceables.empty());
    area.UnloadArea();
    EXPECT_EQ(Twin(0x80000012), nullptr);
}

TEST_F(AreaLoadTest, CorpseRingKeepsThreeOnScreen) {
    CQVCArea area;
    std::vector<CQVCCreature*> creatures;
    for (uint64_t i = 0; i < 5; ++i) {
        auto* creature = new CQVCCreature();
        world.Enter(creature, 0x100 + i);
        creature->SetFadeState(1);
        creatures.push_back(creature);
    }
    auto* bag = new CQVCPlaceable();
    bag->UnloadModel();  // the world hands it a recording wrapper
    world.Enter(bag, 0x200);
    creatures[0]->m_oidBodyBag = bag->m_idSelf;
    for (int i = 0; i < 3; ++i) {
        area.AddCorpse(creatures[i]->m_idSelf);
    }
    EXPECT_EQ(creatures[0]->m_bServerDeleted, 0);
    EXPECT_EQ(area.ParentCorpseExists(bag->m_idSelf), 1);
    area.AddCorpse(creatures[3]->m_idSelf);
    // The first corpse goes: body bag shown, fade out after a hold.
    EXPECT_EQ(creatures[0]->m_bServerDeleted, 1);
    EXPECT_EQ(creatures[0]->m_nFadeState, 1);
    EXPECT_EQ(creatures[0]->m_nDesiredFadeState, 0);
    EXPECT_EQ(creatures[0]->m_bFadeTimed, 1);
    EXPECT_EQ(creatures[0]->m_nFadeHold, 45000u);
    EXPECT_EQ(creatures[0]->m_nFadeDelay, 1000u);
    EXPECT_EQ(bag->m_nDesiredFadeState, 1);
    EXPECT_EQ(area.GetIsObjectCorpse(creatures[0]->m_idSelf), 0);
    EXPECT_EQ(area.ParentCorpseExists(bag->m_idSelf), 0);
    area.AddCorpse(creatures[4]->m_idSelf);
    int kept = 0;
    for (CQVCCreature* creature : creatures) {
        kept += area.GetIsObjectCorpse(creature->m_idSelf);
    }
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(creatures[1]->m_bServerDeleted, 1);
    // Unloading deletes the corpses still kept.
    const uint64_t last = creatures[4]->m_idSelf;
    area.UnloadArea();
    EXPECT_EQ(Twin(last), nullptr);
    EXPECT_EQ(area.m_nOldestCorpse, 0);
    EXPECT_EQ(area.m_nNextCorpse, 1);
}

TEST_F(AreaLoadTest, PlaceableLightsFollowTheTable) {
    CQVCArea area;
    ASSERT_EQ(world.Load(area, qeltest::WriteAreaBody(GoldenBody())), 1);
    // Row 1 has no light colour: nothing is made, the answer is 1.
    EXPECT_EQ(area.AddPlaceableObjectLight(0x80000020, 1, Vector()), 1);
    EXPECT_EQ(area.GetPlaceableObjectLight(0x80000020), nullptr);
    // A light that cannot be made drops the record it replaced.
    FakeObject::s_sMissing.insert("fx_placeable01");
    EXPECT_EQ(area.AddPlaceableObjectLight(0x80000013, 0, Vector()), 0);
    EXPECT_EQ(area.GetPlaceableObjectLight(0x80000013), nullptr);
    area.UnloadArea();
    EXPECT_EQ(FakeObject::s_nLive, 0);
}

}  // namespace
}  // namespace areatest
