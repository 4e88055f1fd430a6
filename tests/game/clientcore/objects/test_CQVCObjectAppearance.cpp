/*
 * Checks how client-side objects look and are pointed at: fades, shadows, visual effects, areas,
 * wind, portraits and reticles, and how an unlock order leaves for the server. The fixture swaps
 * the global model factory, so twins made by Twin() get a model that keeps a record, and the tests
 * compare that record with the twin's own fields. A fade advances when FadeObject is called after
 * Frame has set the clock and the frame length. The service hooks are lambdas without captures, so
 * what they hand out lives in statics and globals.
 */
#include <gtest/gtest.h>

#include <map>

#include "C2DA.h"
#include "CClientOptions.h"
#include "COzmCamera.h"
#include "CGameObjectArray.h"
#include "CQVCAnimBase.h"
#include "CQVCCreature.h"
#include "CQVCObjectServices.h"
#include "CQVCVisualEffectOnObject.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "RecordingModel.h"
#include "TwinWorld.h"
#include "TwoDAWriter.h"

namespace twintest {
namespace {

using qeltest::RecordingModel;
using Effect = CQVCVisualEffectOnObject;

// Has the signature of the factory hook. While it is installed, the models that twins load through
// the factory are RecordingModels, which the cast in Model() relies on.
COzmObject* NewModel(const char* model, const char* object) {
    return new RecordingModel(model, object);
}

class TwinAppearance : public ::testing::Test {
protected:
    TwinAppearance() {
        // The factory is a global that outlives the test, so the old one is kept before the swap
        // and put back by the destructor.
        m_pfnOldModels = g_pfnNewAnimModel;
        g_pfnNewAnimModel = NewModel;
        // Rows whose lasting stage is a light of priority 49 (331) or 20
        // (300), an alpha of 0.5 (400) or a fading alpha (401), and a
        // texture swap (1020).
        qeltest::TwoDATable effects;
        effects.columns = {"ProgFX_Duration"};
        // Each row's one cell repeats its label, so effect id 331 leads to the lasting stage 331.
        // An id used by a test needs a row here.
        effects.rowLabels = {"331", "300", "400", "401", "1020"};
        effects.cells = {{"331"}, {"300"}, {"400"}, {"401"}, {"1020"}};
        m_world.SetTable(&CTwoDimArrays::m_pVisualEffectTable, effects);
        // No server runs in this world: the player is whom the test names.
        g_cQVCObjectServices.GetPlayerCreature = [] { return s_pPlayer; };
        // A static keeps its value from one test to the next, so both ends of the fixture clear
        // it. The hook reads it at each call, which lets a test change the player half way.
        s_pPlayer = nullptr;
    }
    ~TwinAppearance() override {
        g_pfnNewAnimModel = m_pfnOldModels;
        s_pPlayer = nullptr;
    }

    // A twin with a real wrapper whose model records.
    template <class T>
    T* Twin() {
        // The twin starts with the placeholder id, is entered in the client table under the next
        // free number and then told that same number. The increment comes last so that table and
        // twin agree: the first twin gets 200, the second 201.
        T* twin = new T(kNoId);
        m_world.m_cApp.m_pGameObjectArray->AddExternalObject(m_nextId, twin, 0);
        twin->SetId(m_nextId++);
        // The wrapper from the constructor is freed before a plain CQVCAnimBase takes its place.
        // That one loads its model through the swapped factory, and it loads it for 255, the same
        // number that Model() asks for.
        delete twin->m_pAnimBase;
        twin->m_pAnimBase = new CQVCAnimBase();
        twin->m_pAnimBase->LoadModel(CResRef("body"), 255);
        return twin;
    }
    // The cast is unchecked. It holds for twins made by Twin(), not for those entered with
    // TwinWorld::Enter, whose wrapper is another one.
    static RecordingModel* Model(CQVCObject* twin) {
        return static_cast<RecordingModel*>(twin->m_pAnimBase->GetModel(255));
    }
    // One frame: the clock moves to ms of day 10 and the frame lasts dtMs.
    void Frame(unsigned ms, unsigned dtMs) {
        // The snapshot first: the world time is set against it (the timer's
        // first snapshot is the machine's clock).
        CWorldTimer* timer = m_world.m_cApp.m_pWorldTimer;
        timer->m_nPrevSnapshotTime = 0;
        // The frame length is the difference of the two snapshots in microseconds: 100 ms gives
        // 100000 - 0. The cast comes before the product, so the multiplication is done in 64 bits.
        timer->m_nSnapshotTime = static_cast<uint64_t>(dtMs) * 1000;
        m_world.SetTime(10, ms);
    }

    // Given to a twin until SetId replaces it, and passed to AddVisualEffect where a test has no
    // other object to name.
    static constexpr uint64_t kNoId = 0x7F000000;
    static CQVCCreature* s_pPlayer;
    TwinWorld m_world;
    uint64_t m_nextId = 200;
    AnimModelFactory m_pfnOldModels;
};

CQVCCreature* TwinAppearance::s_pPlayer = nullptr;

// Fixes the object type, so that Twin<T>() can build it from an id alone.
class PlaceableTwin : public TestTwin {
public:
    explicit PlaceableTwin(uint64_t id) : TestTwin(CGameObject::OBJECT_TYPE_PLACEABLE, id) {}
};

TEST_F(TwinAppearance, FadeOutWaitsForTheDelayThenTakesTwoSeconds) {
    PlaceableTwin* twin = Twin<PlaceableTwin>();
    m_world.SetTime(10, 1000);
    // Fade to 0, timed, with a hold of 500 ms and a delay of 1000 ms. Set at 1000 ms, the fade
    // begins at 2000 ms.
    twin->SetDesiredFadeState(0, 1, 500, 1000);
    // A value no fade can reach, so the check after the loop fails if the frame at 3000 ms is
    // never seen.
    float alphaAt3s = -1.0f;
    int hiddenAt = 0;
    for (unsigned ms = 1100; ms <= 4500; ms += 100) {
        Frame(ms, 100);
        const int answer = twin->FadeObject();
        if (ms < 2000) {
            ASSERT_FLOAT_EQ(twin->m_fAlpha, 1.0f) << ms;
            ASSERT_EQ(twin->m_nFadeState, 1) << ms;
            ASSERT_EQ(answer, 0);
        }
        if (ms == 3000) {
            alphaAt3s = twin->m_fAlpha;
            EXPECT_EQ(twin->m_nFadeState, 3);
        }
        // Keeps the first frame that is fully hidden, since the loop runs on to 4500 ms.
        if (twin->m_nFadeState == 0 && hiddenAt == 0) {
            hiddenAt = static_cast<int>(ms);
        }
    }
    // The frames from 2000 to 3000 ms are eleven, and each takes 0.1 s / 2 s = 0.05 off the alpha:
    // 1 - 11 * 0.05 = 0.45.
    EXPECT_NEAR(alphaAt3s, 0.45f, 0.011f);
    // 1 s of delay and 2 s of fading from 1000 ms, and the frame that finds
    // the alpha at zero.
    EXPECT_GE(hiddenAt, 3900);
    EXPECT_LE(hiddenAt, 4100);
    EXPECT_FLOAT_EQ(twin->m_fAlpha, 0.0f);
    EXPECT_FLOAT_EQ(Model(twin)->m_vColours.back().alpha, 0.0f);
    EXPECT_GT(Model(twin)->m_nSceneChanges, 0);  // taken out of its scene
    // The timed fade answers 1 once hold and delay have passed again.
    Frame(static_cast<unsigned>(hiddenAt) + 1400, 100);
    EXPECT_EQ(twin->FadeObject(), 0);
    Frame(static_cast<unsigned>(hiddenAt) + 1500, 100);
    EXPECT_EQ(twin->FadeObject(), 1);
}

TEST_F(TwinAppearance, ServerDeletedFreezesTheFade) {
    PlaceableTwin* twin = Twin<PlaceableTwin>();
    twin->SetDesiredFadeState(0, 0, 0, 0);
    // With no delay, a single frame of 0.5 s takes a quarter of the two-second fade, which leaves
    // 0.75.
    Frame(1100, 500);
    twin->FadeObject();
    EXPECT_FLOAT_EQ(twin->m_fAlpha, 0.75f);
    // From here on both setters must do nothing: the desired state stays 0, the current one stays
    // 3 (fading out) and the alpha stays where the last frame left it.
    twin->m_bServerDeleted = 1;
    twin->SetDesiredFadeState(1, 0, 0, 0);
    twin->SetFadeState(1);
    EXPECT_EQ(twin->m_nDesiredFadeState, 0);
    EXPECT_EQ(twin->m_nFadeState, 3);
    EXPECT_FLOAT_EQ(twin->m_fAlpha, 0.75f);
}

TEST_F(TwinAppearance, CreatureSeenByThePlayerStaysOpaque) {
    CQVCCreature* player = Twin<CQVCCreature>();
    CQVCCreature* seen = Twin<CQVCCreature>();
    CQVCCreature* unseen = Twin<CQVCCreature>();
    s_pPlayer = player;
    player->m_aVisibleCreatures.push_back({seen->m_idSelf, 1});
    // Both creatures are told to disappear, so the difference in their final alpha comes from the
    // player's list of visible creatures alone.
    for (CQVCCreature* c : {seen, unseen}) {
        c->SetDesiredFadeState(0, 0, 0, 0);
    }
    EXPECT_FLOAT_EQ(seen->GetFinalFadeAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(unseen->GetFinalFadeAlpha(), 0.0f);
    // Without a player creature a creature's desired state is not asked.
    s_pPlayer = nullptr;
    EXPECT_FLOAT_EQ(unseen->GetFinalFadeAlpha(), 1.0f);
    // One second would take half the alpha away, so the 1.0 below shows that the visible list held
    // the fade back. The player is named again before FadeObject, because the list is looked up
    // through it.
    Frame(2000, 1000);
    seen->m_bInParty = 1;
    s_pPlayer = player;
    seen->FadeObject();
    EXPECT_FLOAT_EQ(seen->m_fAlpha, 1.0f);
    EXPECT_EQ(seen->m_bInParty, 0);  // a fading creature leaves the party
}

TEST_F(TwinAppearance, ShadowOptionForThePlayerAndForOthers) {
    CQVCCreature* player = Twin<CQVCCreature>();
    CQVCCreature* other = Twin<CQVCCreature>();
    s_pPlayer = player;
    // mode, twin, target: real shadows on, blob shown.
    struct Case {
        int8_t mode;
        bool isPlayer;
        uint8_t target;
        const char* shadows;
        bool blob;
    };
    // Mode 0 gives real shadows to neither twin, mode 1 to the player alone and mode 2 to both.
    // The blob is shown where the mode gives no real shadow, whatever the target; real shadows
    // also need target 1. So the player in mode 1 at target 0 has neither of them.
    const Case cases[] = {
        {0, true, 1, "off", true},   {0, false, 1, "off", true},  {1, true, 1, "on", false},
        {1, false, 1, "off", true},  {2, true, 1, "on", false},   {2, false, 1, "on", false},
        {0, true, 0, "off", true},   {1, true, 0, "off", false},  {2, false, 0, "off", false},
    };
    for (const Case& c : cases) {
        m_world.m_cApp.m_cOptions.m_nCreatureShadowMode = c.mode;
        CQVCCreature* twin = c.isPlayer ? player : other;
        // Each case starts with a fresh blob that is hidden, so a blob seen afterwards was shown
        // by SetFadeState and not left over from the case before.
        twin->m_pAnimBase->RemoveShadowBlob();
        ASSERT_EQ(twin->m_pAnimBase->ApplyShadowBlob(CQelString("blob")), 1);
        twin->m_pAnimBase->HideShadowBlob();
        twin->SetFadeState(c.target);
        EXPECT_EQ(Model(twin)->m_vShadows.back(), c.shadows)
            << int(c.mode) << " " << c.isPlayer << " " << int(c.target);
        EXPECT_EQ(twin->m_pAnimBase->m_bShadowBlobAttached != 0, c.blob)
            << int(c.mode) << " " << c.isPlayer << " " << int(c.target);
        // This flag follows the target and not the option: in mode 0 at target 1 it is 1 although
        // the model was told "off".
        EXPECT_EQ(twin->m_bShadowsOn, c.target == 1 ? 1 : 0);
    }
}

TEST_F(TwinAppearance, LightPriorityAndAlphaTies) {
    PlaceableTwin* twin = Twin<PlaceableTwin>();
    const Vector here(0, 0, 0);
    ASSERT_EQ(twin->AddVisualEffect(331, 0, kNoId, kNoId, 0, 0, here), 1);
    // The smaller number wins among lights. The 20 of effect 300 takes the place of the 49 of
    // effect 331, which stays in the list but is detached.
    ASSERT_EQ(twin->AddVisualEffect(300, 0, kNoId, kNoId, 0, 0, here), 1);
    const auto& list = twin->GetVisualEffects();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->m_nPriority, 49);
    EXPECT_EQ(list[1]->m_nPriority, 20);
    EXPECT_EQ(list[0]->m_bAttached, 0);
    EXPECT_EQ(list[1]->m_bAttached, 1);
    // Deleting just stops the effect and lets the next light attach at once. The stopped entry
    // stays listed until UpdateVisualEffectsList drops it, so a second delete finds nothing to
    // stop and answers 0.
    EXPECT_EQ(twin->DeleteVisualEffect(300), 1);
    EXPECT_EQ(list[0]->m_bAttached, 1);
    EXPECT_EQ(twin->DeleteVisualEffect(300), 0);  // already stopped
    twin->UpdateVisualEffectsList();
    ASSERT_EQ(twin->GetVisualEffects().size(), 1u);
    EXPECT_EQ(twin->GetVisualEffects()[0]->m_nVisualId, 331);

    // Alpha effects: the smallest priority wins, the one nearer the tail on
    // a tie.
    EXPECT_FLOAT_EQ(twin->GetVisualEffectAlpha(), -1.0f);
    twin->AddVisualEffect(400, 0, kNoId, kNoId, 0, 0, here);
    EXPECT_FLOAT_EQ(twin->GetVisualEffectAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(twin->GetFinalFadeAlpha(), 0.5f);
    // 401 ties with 400 and was added later, so it is the one asked. It answers 1.0 here, with no
    // frame run since it was added.
    twin->AddVisualEffect(401, 0, kNoId, kNoId, 0, 0, here);
    EXPECT_FLOAT_EQ(twin->GetVisualEffectAlpha(), 1.0f);
}

TEST_F(TwinAppearance, EffectListAddsOnceAndKeepsFailedLoadsOut) {
    PlaceableTwin* twin = Twin<PlaceableTwin>();
    const Vector here(0, 0, 0);
    EXPECT_EQ(twin->AddVisualEffect(1020, 0, kNoId, kNoId, 0, 0, here), 1);
    // A repeated id also answers 1 but adds no second entry, so the answer tells that the effect
    // is there, not that it is new.
    EXPECT_EQ(twin->AddVisualEffect(1020, 0, kNoId, kNoId, 0, 0, here), 1);
    EXPECT_EQ(twin->GetVisualEffects().size(), 1u);
    EXPECT_EQ(twin->HasVisualEffectApplied(1020), 1);
    EXPECT_EQ(twin->m_bStoneEffect, 1);
    // A twin the client table does not know cannot carry an effect.
    PlaceableTwin stray(kNoId);
    EXPECT_EQ(stray.AddVisualEffect(1020, 0, kNoId, kNoId, 0, 0, here), 0);
    EXPECT_TRUE(stray.GetVisualEffects().empty());
    // The stone flag falls as soon as the effects are stopped, while the list is emptied by the
    // update that follows.
    twin->StopAllVisualEffects();
    EXPECT_EQ(twin->m_bStoneEffect, 0);
    twin->UpdateVisualEffectsList();
    EXPECT_TRUE(twin->GetVisualEffects().empty());
}

TEST_F(TwinAppearance, SetAreaKeepsTheAreaListAndVisibility) {
    PlaceableTwin* twin = Twin<PlaceableTwin>();
    RecordingArea first;
    RecordingArea second;
    twin->m_vPosition = Vector(1, 2, 3);
    // Starts hidden, so the state 1 found below can come only from entering an area.
    twin->SetFadeState(0);
    twin->SetArea(&first);
    // Entering the same area twice must not list the twin twice.
    twin->SetArea(&first);
    EXPECT_EQ(first.m_aAreaObjects, std::vector<uint64_t>{twin->m_idSelf});
    EXPECT_EQ(twin->m_nFadeState, 1);
    twin->SetArea(&second);
    EXPECT_TRUE(first.m_aAreaObjects.empty());
    EXPECT_EQ(second.m_aAreaObjects.size(), 1u);
    // Leaving for no area takes the twin off the last list and hides it. The areas are locals, so
    // this also ends the twin's tie to them before they are destroyed.
    twin->SetArea(nullptr);
    EXPECT_TRUE(second.m_aAreaObjects.empty());
    EXPECT_EQ(twin->m_nFadeState, 0);
    // The second argument picks the speed. 42 units take 1000 ms with 0 and 37 units take 1000 ms
    // with 1, the distance being measured from m_vPosition.
    EXPECT_EQ(twin->CalculateProjectileTimeToTarget(Vector(1, 2 + 42, 3), 0), 1000u);
    EXPECT_EQ(twin->CalculateProjectileTimeToTarget(Vector(1, 2 + 37, 3), 1), 1000u);
}

TEST_F(TwinAppearance, WindStopsWhileThePlayerPauses) {
    PlaceableTwin* twin = Twin<PlaceableTwin>();
    twin->SetWind(1, 0.5f);
    EXPECT_TRUE(Model(twin)->m_bWind);
    EXPECT_FLOAT_EQ(Model(twin)->m_fWind, 0.5f);
    m_world.m_cApp.m_nPauseLevels = 2;
    // The very call that turned the wind on before now turns it off, because the pause level is
    // looked at when the wind is set.
    twin->SetWind(1, 0.5f);
    EXPECT_FALSE(Model(twin)->m_bWind);
    m_world.m_cApp.m_nPauseLevels = 0;
}

TEST_F(TwinAppearance, PortraitIdsPickTheRowByGoreAndKeepTheId) {
    qeltest::TwoDATable rows;
    rows.columns = {"BaseResRef", "LowGore"};
    rows.rowLabels = {"0", "1"};
    // The mixed case of the first name shows that portraits come out in lower case. Four asterisks
    // are the empty cell of a 2DA.
    rows.cells = {{"po_Bast", "po_bast_lg"}, {"po_cat", "****"}};
    const std::string bytes = qeltest::WriteTwoDAText(rows);
    CTwoDimArrays* arrays = m_world.m_pRules->m_p2DArrays;
    // The rules hold this table by a raw pointer, so the old one is freed before the pointer is
    // overwritten.
    delete arrays->m_pPortraitTable;
    arrays->m_pPortraitTable = new C2DA();
    arrays->m_pPortraitTable->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    PlaceableTwin* twin = Twin<PlaceableTwin>();
    struct Case {
        uint8_t gore;
        uint16_t id;
        const char* portrait;  // variant 0
        const char* small;     // variant 1
    } cases[] = {
        {2, 0, "po_bast", "po_bastt"},
        {0, 0, "po_bast_lg", "po_bast_lgt"},
        {0, 1, "po_cat", "po_catt"},  // no low-gore cell: the base one
        {2, 0xFFFE, "po_cat", "po_catt"},  // no such id: the portrait stays
        {2, 7, "", ""},  // no row: no portrait
    };
    // One twin goes through the cases in order, and the order matters: 0xFFFE keeps the "po_cat"
    // that the case before it set. The id is kept even where no row exists.
    for (const Case& test : cases) {
        m_world.m_cApp.m_cOptions.m_nGoreLevel = test.gore;
        twin->SetPortraitId(test.id);
        EXPECT_EQ(twin->GetPortraitId(), test.id);
        EXPECT_STREQ(twin->GetPortrait(0).GetResRefStr(), test.portrait) << test.id;
        EXPECT_STREQ(twin->GetPortrait(1).GetResRefStr(), test.small) << test.id;
    }
    // Variants 2 to 5 and a name that fills all sixteen characters.
    EXPECT_STREQ(twin->SetPortrait(CResRef("abcdefghijklmnop")).GetResRefStr(), "abcdefghijklmnop");
    // Variant 5 adds an h as variant 1 adds a t. 6 is past the last variant and gives the bare
    // name.
    twin->SetPortrait(CResRef("po_x"));
    EXPECT_STREQ(twin->GetPortrait(5).GetResRefStr(), "po_xh");
    EXPECT_STREQ(twin->GetPortrait(6).GetResRefStr(), "po_x");
}

// A camera at (0, 0, 10) looking down the negative z axis that puts a point
// at a tenth of its x and y on the screen.
class TenthCamera : public COzmObject, public COzmCamera {
public:
    TenthCamera() { m_vPosition = Vector(0.0f, 0.0f, 10.0f); }
    // Depth plays no part, so a point behind the camera lands on the same spot as one in front,
    // and GetReticlePoint has to tell them apart by its answer.
    Vector MapToScreen(const Vector& point, bool) override { return Vector(point.x / 10.0f, point.y / 10.0f, 0.0f); }
};

// Null stands for a screen without a camera.
TenthCamera* g_pCamera = nullptr;

TEST_F(TwinAppearance, ReticleAndStickyMouseUseTheCameraAndTheScreen) {
    m_world.m_cApp.m_pGuiManager = new CQVGuiManager();
    m_world.m_cApp.m_pGuiManager->SetSize(1280, 1000);
    // The sum of the squares of a tenth of the width and a tenth of the height: 1280 and 1000 give
    // 128 and 100.
    EXPECT_FLOAT_EQ(Twin<PlaceableTwin>()->GetStickyMouseThreshhold(), 128.0f * 128.0f + 100.0f * 100.0f);
    TenthCamera camera;
    const CQVCAnimScreen saved = g_cQVCAnimScreen;
    g_cQVCAnimScreen.GetCamera = []() -> COzmObject* { return g_pCamera; };
    struct Case {
        bool camera;
        bool hook;
        Vector at;  // the hook, else the model's position
        int answer;
        float x, y;
    } cases[] = {
        {true, true, Vector(1.0f, 2.0f, 3.0f), 1, 128.0f, 200.0f},
        {true, true, Vector(1.0f, 2.0f, 30.0f), 2, 128.0f, 200.0f},  // behind the camera
        {true, false, Vector(5.0f, 6.0f, 0.0f), 1, 640.0f, 600.0f},   // the centre of the model
        {false, true, Vector(1.0f, 2.0f, 3.0f), 0, -1.0f, -1.0f},
        {false, false, Vector(5.0f, 6.0f, 0.0f), 0, -1.0f, -1.0f},
    };
    // Screen shares are scaled by the window size: the hook at (1, 2) maps to 0.1 and 0.2, so 128
    // and 200, and the centre at (5, 6) to 640 and 600. A z of 30 lies above the camera's 10 and
    // answers 2 with the same point.
    for (const Case& test : cases) {
        g_pCamera = test.camera ? &camera : nullptr;
        CQVCObject* twin = nullptr;
        if (test.hook) {
            // Built by hand because Twin() would replace the wrapper whose model holds the named
            // parts.
            twin = new TestTwin(CGameObject::OBJECT_TYPE_PLACEABLE);
            m_world.Enter(twin, m_nextId++)->m_pModel->m_mParts["lookathook"] = test.at;
        } else {
            twin = Twin<PlaceableTwin>();
            Model(twin)->SetPosition(test.at);
        }
        // Starts at -1 so that the cases without a camera show that the point is left untouched.
        Vector point(-1.0f, -1.0f, -1.0f);
        EXPECT_EQ(twin->GetReticlePoint(point), test.answer) << test.at.z;
        EXPECT_FLOAT_EQ(point.x, test.x) << test.at.z;
        EXPECT_FLOAT_EQ(point.y, test.y) << test.at.z;
    }
    // The camera is a local, so the global must let go of it before the test ends.
    g_pCamera = nullptr;
    g_cQVCAnimScreen = saved;
    // Without a wrapper there is nothing to point at.
    TestTwin bare(CGameObject::OBJECT_TYPE_PLACEABLE);
    Vector point;
    EXPECT_EQ(bare.GetReticlePoint(point), 0);
}

TEST_F(TwinAppearance, ACreatureIsPointedAtItsHeadElseAtItsCentre) {
    TenthCamera camera;
    const CQVCAnimScreen saved = g_cQVCAnimScreen;
    g_pCamera = &camera;
    g_cQVCAnimScreen.GetCamera = []() -> COzmObject* { return g_pCamera; };
    m_world.m_cApp.m_pGuiManager = new CQVGuiManager();
    m_world.m_cApp.m_pGuiManager->SetSize(1280, 1000);
    auto* headed = new CQVCCreature(kNoId);
    // The head part at (1, 2, 3) gives 0.1 * 1280 = 128 and 0.2 * 1000 = 200, which cannot be
    // mistaken for the centre used by the other creature.
    m_world.Enter(headed, m_nextId++)->m_pModel->m_mParts["head_g"] = Vector(1.0f, 2.0f, 3.0f);
    CQVCCreature* plain = Twin<CQVCCreature>();
    Model(plain)->SetPosition(Vector(5.0f, 6.0f, 0.0f));
    Vector point(-1.0f, -1.0f, -1.0f);
    EXPECT_EQ(headed->GetReticlePoint(point), 1);
    EXPECT_FLOAT_EQ(point.x, 128.0f);
    EXPECT_FLOAT_EQ(point.y, 200.0f);
    // A model without a head or root hook (a simple creature's) is still
    // pointed at, so its reticle shows and a click can find it.
    point = Vector(-1.0f, -1.0f, -1.0f);
    EXPECT_EQ(plain->GetReticlePoint(point), 1);
    EXPECT_FLOAT_EQ(point.x, 640.0f);
    EXPECT_FLOAT_EQ(point.y, 600.0f);
    g_pCamera = nullptr;
    g_cQVCAnimScreen = saved;
}

struct Unlock {
    uint64_t target;
    uint64_t item;
};
// Filled by the hooks below, and emptied at the end of the test because they outlive it.
std::vector<Unlock> g_lUnlocks;
std::vector<uint64_t> g_lCleared;

TEST_F(TwinAppearance, SecuritySpikeClearsTheUserAndAsksTheServerToUnlock) {
    const CQVCObjectServices saved = g_cQVCObjectServices;
    g_cQVCObjectServices.SendUnlockObject = [](uint64_t target, uint64_t item) {
        g_lUnlocks.push_back({target, item});
        return 1;
    };
    g_cQVCObjectServices.ServerExists = [] { return 1; };
    g_cQVCObjectServices.ClearAllActions = [](uint64_t id) { g_lCleared.push_back(id); };
    PlaceableTwin* door = Twin<PlaceableTwin>();
    CQVCCreature* user = new CQVCCreature(kNoId);
    m_world.m_cApp.m_pGameObjectArray->AddExternalObject(m_nextId, user, 0);
    user->SetId(m_nextId++);
    // The menu's item id carries an extra bit, 0x40000000, which is removed before sending:
    // 0xC0000123 becomes 0x80000123. An id without that bit goes out unchanged.
    door->MenuActionUseSecuritySpike(0xC0000123, user);
    // Without a user the unlock is still sent, but nobody's actions are cleared, hence two unlocks
    // and one cleared id.
    door->MenuActionUseSecuritySpike(0x80000124, nullptr);
    ASSERT_EQ(g_lUnlocks.size(), 2u);
    EXPECT_EQ(g_lUnlocks[0].target, door->m_idSelf);
    EXPECT_EQ(g_lUnlocks[0].item, 0x80000123u);
    EXPECT_EQ(g_lUnlocks[1].item, 0x80000124u);
    EXPECT_EQ(g_lCleared, std::vector<uint64_t>{user->m_idSelf & 0x7FFFFFFF});
    g_lUnlocks.clear();
    g_lCleared.clear();
    g_cQVCObjectServices = saved;
    // A voice replaces the one before and keeps its flag.
    door->NewVocalization(CResRef("vo_one"), 3);
    // Flag 0 after 3 shows that the flag stored is the new voice's.
    door->NewVocalization(CResRef("vo_two"), 0);
    EXPECT_NE(door->GetVocalization(), nullptr);
    EXPECT_EQ(door->m_nVocalizationFlag, 0);
}

}  // namespace
}  // namespace twintest
