// The sounds of the effects in the world: a projectile's impact and a
// grenade's bounces, and an area-of-effect object's impact, loop and
// cessation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CHitInfo.h"
#include "COzmScene.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCAreaOfEffectObject.h"
#include "CQVCProjectile.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"
#include "RecordingModel.h"
#include "TwoDAWriter.h"
#include "WaveWriter.h"
#include "WorldSoundWorld.h"

namespace {

using worldsoundtest::WorldSoundWorld;

// Flat ground of surface bit 4 under every point.
class FlatScene : public COzmScene {
public:
    FlatScene() : COzmScene("sounds") {}
    int HitCheck(Vector start, Vector, Vector* hit, CHitInfo* info) override;
};

// Puts the hit straight below the start at height 0, whatever the direction, and reports a hit
// every time. The details are filled in only when the caller passes somewhere to put them. Surface
// 4 matches row 4 of the grenade table, the only row with a sound.
int FlatScene::HitCheck(Vector start, Vector, Vector* hit, CHitInfo* info) {
    *hit = Vector(start.x, start.y, 0.0f);
    if (info != nullptr) {
        info->m_nHitSurface = 4;
        info->m_vHitNormal = Vector(0.0f, 0.0f, 1.0f);
    }
    return 1;
}

// Has the signature of the model factory, so it can replace the global one and every model loaded
// in these tests is a recording one. The two lengths give the impact and cessation animations a
// duration of 0.1.
COzmObject* NewModel(const char* model, const char* object) {
    qeltest::RecordingModel* made = new qeltest::RecordingModel(model, object);
    made->m_mLengths = {{"impact", 0.1f}, {"cessation", 0.1f}};
    return made;
}

// Recognises sounds by file size: each wave is 10 ms longer than the last, and Played() maps the
// recorded size back to a name. The tests let time pass with Frame() and then ask which sounds
// began.
class EffectSoundTest : public ::testing::Test {
protected:
    EffectSoundTest() {
        m_world.AddFile("prioritygroups.2da",
                        qeltest::WriteTwoDAText(qeltest::NumberedTable(
                            {"Priority", "Volume_PC", "MaxPlaying", "Interrupt", "MaxVolumeDist_PC",
                             "MinVolumeDist_PC", "PlaybackVariance"},
                            qeltest::DefaultGroupRows())));
        uint32_t ms = 100;
        for (const char* name : {"s_hit", "s_bounce", "s_aoe_imp", "s_aoe_loop", "s_aoe_end"}) {
            m_world.AddSound(name, ms);
            m_mSizes[qeltest::WritePcmWave(22050, 1, 16, ms).size()] = name;
            ms += 10;
        }
        m_world.StartEngine();
        g_pQelSound->SetListenerPosition(Vector(0.0f, 0.0f, 0.0f));
        // The factory is a global, so the old one is kept for the destructor to restore. The new
        // one must be in place before a test loads a projectile or an effect.
        m_pfnOldModels = g_pfnNewAnimModel;
        g_pfnNewAnimModel = NewModel;
        CQVCArea* area = new CQVCArea();
        // The scene is hung into the module's area so that a projectile looking for the ground
        // below it gets the answer of FlatScene.
        area->m_pScene = new FlatScene();
        m_world.Module()->m_pArea = area;
        // Five rows, 0 to 4, with a sound in the last one alone. A bounce that looked up any other
        // surface would be silent, and the test would count too few sounds.
        std::vector<std::vector<std::string>> grenade(5, {"****"});
        grenade[4] = {"s_bounce"};
        m_world.SetTable(&CTwoDimArrays::m_pGrenadeSoundTable, qeltest::NumberedTable({"SOUND"}, grenade));
        m_world.SetTable(
            &CTwoDimArrays::m_pPersistentVisualEffectTable,
            qeltest::NumberedTable(
                {"SHAPE", "MODEL01", "NUMACT01", "SoundImpact", "SoundDuration", "SoundCessation"},
                {{"C", "fx_spark", "1", "s_aoe_imp", "s_aoe_loop", "s_aoe_end"}}));
        // Empties the record, so that a test starts with its own sounds only.
        Played();
    }
    ~EffectSoundTest() override { g_pfnNewAnimModel = m_pfnOldModels; }

    std::vector<std::string> Played() {
        std::vector<std::string> names;
        for (const std::string& line : m_world.Audio()->Lines("file ")) {
            const size_t size = std::stoul(line.substr(line.rfind(' ') + 1));
            auto found = m_mSizes.find(size);
            names.push_back(found != m_mSizes.end() ? found->second : "?");
        }
        m_world.Audio()->Clear();
        return names;
    }

    // Moves the clock first, so the objects see the new time when they are updated. The count is
    // read once before the loop, because an update may change the list; the pass then stays
    // bounded, and a null from GetNextObject is skipped.
    void Frame(uint32_t ms) {
        m_world.AdvanceWorld(ms);
        CClientAIList& list = m_world.m_cApp.m_pClientAIMaster->m_cList;
        const int32_t count = list.m_nCount;
        for (int32_t i = 0; i < count; ++i) {
            if (CQVCObject* object = list.GetNextObject()) {
                object->AIUpdate();
            }
        }
    }

    WorldSoundWorld m_world;
    std::map<size_t, std::string> m_mSizes;
    AnimModelFactory m_pfnOldModels;
};

// A plain projectile sounds once on arrival. The grenade sounds for its later hops with the
// surface it lands on.
TEST_F(EffectSoundTest, ProjectileImpactAndGrenadeBounces) {
    CQVCProjectile* shot = new CQVCProjectile();
    ASSERT_EQ(shot->LoadModel(CResRef("vpr_bolt"), 255, 0), 1);
    shot->SetAnimation(static_cast<uint16_t>(1));
    shot->m_cImpactSound = CResRef("s_hit");
    shot->m_vTargetPoint = Vector(5.0f, 0.0f, 0.0f);
    // The flight takes 200 ms, so the first frame of 100 ms must be silent and the second one
    // brings the impact.
    shot->SetDesiredPositionTimer(200);
    shot->SetProjectileType(1);
    Frame(100);
    EXPECT_TRUE(Played().empty());
    Frame(100);
    EXPECT_EQ(Played(), std::vector<std::string>{"s_hit"});
    // The grenade's first hop is set at once; the other three start with
    // the sound of the surface they land on.
    CQVCProjectile* grenade = new CQVCProjectile();
    ASSERT_EQ(grenade->LoadModel(CResRef("vpr_nade"), 255, 0), 1);
    grenade->SetAnimation(static_cast<uint16_t>(1));
    grenade->m_vTargetPoint = Vector(5.0f, 0.0f, 0.0f);
    grenade->SetDesiredPositionTimer(1000);
    grenade->SetProjectileType(11);
    // Eleven frames make 1100 ms, one frame more than the timer of 1000 ms, so the whole path
    // including the last hop is over before the bounces are counted.
    for (int i = 0; i < 11; ++i) {
        Frame(100);
    }
    EXPECT_EQ(Played(), std::vector<std::string>(3, "s_bounce"));
}

// An area effect takes its three sounds from its row of the visual effect table. Impact and loop
// belong to its start, cessation to its stop.
TEST_F(EffectSoundTest, AreaEffectImpactLoopAndCessation) {
    CQVCAreaOfEffectObject* object = new CQVCAreaOfEffectObject();
    ASSERT_EQ(object->LoadEffect(0), 1);
    uint64_t id = 0x30;
    m_world.m_cApp.m_pGameObjectArray->AddExternalObject(id, object, 0);
    object->SetId(id);
    // Frame() updates only what is in this list, so without this call the effect would not be
    // updated and its sounds could not be checked.
    m_world.m_cApp.m_pClientAIMaster->AddObject(object);
    Frame(10);
    const std::vector<std::string> started = Played();
    // Both sounds start in the same frame, and the test leaves their order open by searching for
    // each.
    EXPECT_NE(std::find(started.begin(), started.end(), "s_aoe_imp"), started.end());
    EXPECT_NE(std::find(started.begin(), started.end(), "s_aoe_loop"), started.end());
    object->StopEffect();
    // No frame passes between the stop and this check, so the cessation sound has to start within
    // StopEffect itself. Comparing the whole list also shows that impact and loop are not started
    // again.
    EXPECT_EQ(Played(), std::vector<std::string>{"s_aoe_end"});
}

}  // namespace
