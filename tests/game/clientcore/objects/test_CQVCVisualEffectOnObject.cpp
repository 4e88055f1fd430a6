// Visual effects on objects: loading a row, the stage machine that runs the
// effect models and the hard-coded stages to their end, and the hard-coded
// kinds (classes, maps, lights, alpha, shells, blur, field of view,
// projectiles).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CClientOptions.h"
#include "COzmScene.h"
#include "Camera.h"
#include "CGameObjectArray.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCDoor.h"
#include "CQVCItem.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCProjectile.h"
#include "CQVCVisualEffectOnObject.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "OzmSwitches.h"
#include "RecordingModel.h"
#include "TwinWorld.h"

namespace vfxtest {
namespace {

using Effect = CQVCVisualEffectOnObject;
// Stands for "no object" here: Run passes it as source and owner by default, the creature and item
// twins are constructed with it, and a thrower that has nothing in the air holds it in
// m_oidThrownGlowblade.
constexpr uint64_t kNoId = 0x7F000000;

// A recording model with named parts and a shell; every model the
// factory makes is listed by its model name while it lives.
class PartModel : public qeltest::RecordingModel {
public:
    // Both names go to the base class. The destructor later uses the model name as the key into
    // Live().
    PartModel(const std::string& model, const std::string& object) : RecordingModel(model, object) {}
    ~PartModel() override;
    // The result only says whether the part exists. The pointer is this model cast to another
    // type, so a caller may compare it with null but must not read through it. m_sParts decides
    // the answer, which is how a test makes a node present or absent.
    COzmPart* GetPart(const char* name) override {
        return m_sParts.count(name) != 0 ? reinterpret_cast<COzmPart*>(this) : nullptr;
    }
    // The float is ignored and only the texture name is kept. Taking the shell off writes "off"
    // rather than an empty string, so a test can tell a removed shell from one that was never put
    // on.
    void EnableRenderBumpedOut(const char* texture, float) override { m_sShell = texture; }
    void DisableRenderBumpedOut() override { m_sShell = "off"; }
    std::set<std::string> m_sParts;
    std::string m_sShell;
};

// The map does not own its models. A name has one entry, so making a second model of the same name
// replaces the first here while both stay alive, and a lookup then gives the newer one.
std::map<std::string, PartModel*>& Live() {
    static std::map<std::string, PartModel*> live;
    return live;
}
// Seconds by model name, then by animation name: 0.5f under "impact" becomes a 500 ms stage.
// NewModel copies the entry into the model it makes, so a test must fill this before it loads the
// effect.
std::map<std::string, std::map<std::string, float>>& Lengths() {
    static std::map<std::string, std::map<std::string, float>> lengths;
    return lengths;
}
// One set shared by every model the factory makes, bodies and effects alike. It is copied at
// creation, so names added after a twin was made do not reach that twin's body.
std::set<std::string>& Parts() {
    static std::set<std::string> parts;
    return parts;
}

// The entry goes only if it still points to this model. When two effects both hold "fx_hit",
// destroying the older one must leave the newer one listed, or Model() would return null for a
// model that is still alive.
PartModel::~PartModel() {
    auto found = Live().find(m_sModel);
    if (found != Live().end() && found->second == this) {
        Live().erase(found);
    }
}

// Installed as the global model factory. The name "missing" is the agreed way to make a load fail.
// A name without an entry in Lengths() gets an empty map, which means a model with no animation
// times.
COzmObject* NewModel(const char* model, const char* object) {
    if (std::string(model) == "missing") {
        return nullptr;
    }
    PartModel* made = new PartModel(model, object);
    made->m_mLengths = Lengths()[model];
    made->m_sParts = Parts();
    Live()[model] = made;
    return made;
}

// Gives null once the model is destroyed or if it was never made, so a test has to keep its effect
// alive while it inspects the model.
PartModel* Model(const std::string& name) {
    auto found = Live().find(name);
    return found != Live().end() ? found->second : nullptr;
}

// The projectiles the kinds make, kept until the world goes.
std::vector<CQVCProjectile*>& Projectiles() {
    // Plain pointers without ownership. A test that deletes a projectile, or whose projectile is
    // removed by the effect, has to clear this list before the fixture is torn down, because the
    // destructor reads through each pointer left in it.
    static std::vector<CQVCProjectile*> made;
    return made;
}

// Ids are kept apart from the pointers so that a test can still ask the object array about a
// projectile that no longer exists. Clearing Projectiles() leaves this list as it is.
std::vector<uint64_t>& ProjectileIds() {
    static std::vector<uint64_t> ids;
    return ids;
}

// Columns of the fixture table, in order.
const std::vector<std::string> kColumns = {
    "Imp_HeadCon_Node", "Imp_Impact_Node", "Imp_Root_H_Node", "Imp_Root_L_Node", "Imp_Root_M_Node", "LowQuality",
    "LowViolence",      "ProgFX_Impact",   "ProgFX_Duration", "ProgFX_Cessation", "OrientationOff"};

class TestTwin : public twintest::TestTwin {
public:
    using twintest::TestTwin::TestTwin;
};

// Each test gets a fresh world, but the factories, the lookup tables above and the motion blur
// count are shared by the whole process. The constructor therefore clears or replaces them, and
// the destructor puts the two factories back.
class VisualEffectTest : public ::testing::Test {
protected:
    VisualEffectTest() {
        m_pfnOldModels = g_pfnNewAnimModel;
        g_pfnNewAnimModel = NewModel;
        m_pfnOldProjectiles = g_pfnNewEffectProjectile;
        // Records pointer and id at creation, before the effect decides whether the projectile
        // stays.
        g_pfnNewEffectProjectile = [] {
            CQVCProjectile* made = new CQVCProjectile();
            Projectiles().push_back(made);
            ProjectileIds().push_back(made->m_idSelf);
            return made;
        };
        Lengths().clear();
        Parts().clear();
        s_pPlayer = nullptr;
        // The lambda reads s_pPlayer at the time of the call, so a test can name its player after
        // the fixture is built. With null, no creature counts as the player.
        g_cQVCObjectServices.GetPlayerCreature = [] { return s_pPlayer; };
        // A static counter shared by all effects. A count left over from another test would shift
        // the exact values that the motion blur test expects.
        Effect::m_nMotionBlurVFXCount = 0;
    }
    // This body runs before m_world is destroyed, so the object array and the AI master are still
    // there to be used.
    ~VisualEffectTest() override {
        for (CQVCProjectile* projectile : Projectiles()) {
            CGameObject* found = nullptr;
            // Only a projectile that the array still returns under its own id, as the same object,
            // is deleted here.
            if (m_world.m_cApp.m_pGameObjectArray->GetGameObject(projectile->m_idSelf, found) ==
                    CGameObjectArray::SUCCESS &&
                found == projectile) {
                // Taken off the AI master first, so that it is not left holding a deleted object.
                m_world.m_cApp.m_pClientAIMaster->RemoveObject(projectile);
                delete projectile;
            }
        }
        Projectiles().clear();
        ProjectileIds().clear();
        g_pfnNewAnimModel = m_pfnOldModels;
        g_pfnNewEffectProjectile = m_pfnOldProjectiles;
        Effect::m_nMotionBlurVFXCount = 0;
        s_pPlayer = nullptr;
    }

    // Rows by label, each a map of column to cell.
    void SetRows(const std::map<std::string, std::map<std::string, std::string>>& rows) {
        // Every row gets a cell for every column, and columns a test leaves out are filled with
        // "****". The map sorts labels as text, so a row's position need not match its number; the
        // tests rely on the label, as when row 30 is loaded from a table of four rows.
        qeltest::TwoDATable table;
        table.columns = kColumns;
        for (const auto& [label, cells] : rows) {
            table.rowLabels.push_back(label);
            std::vector<std::string> line;
            for (const std::string& column : kColumns) {
                auto found = cells.find(column);
                line.push_back(found != cells.end() ? found->second : "****");
            }
            table.cells.push_back(line);
        }
        m_world.SetTable(&CTwoDimArrays::m_pVisualEffectTable, table);
    }
    // Appearance rows 0 to 3 of size 0, 3, 4 and 5.
    void SetSizes() {
        // Rows and sizes differ on purpose: appearance 1 is size 3, 2 is size 4 and 3 is size 5.
        // Code that used the appearance number as the size would fail the ground model cases.
        qeltest::TwoDATable table;
        table.columns = {"SIZECATEGORY"};
        table.rowLabels = {"0", "1", "2", "3"};
        table.cells = {{"0"}, {"3"}, {"4"}, {"5"}};
        m_world.SetTable(&CTwoDimArrays::m_pAppearanceTable, table);
    }

    // A twin in the client table with a model wrapper.
    template <class T, class... Args>
    T* Twin(Args... args) {
        // Ids count up from 300, so twins in one test never share one. The id is set on the twin
        // after it is registered under the same id, since effects are given ids and have to find
        // the object through the array.
        T* twin = new T(args...);
        uint64_t id = m_nextId++;
        m_world.m_cApp.m_pGameObjectArray->AddExternalObject(id, twin, 0);
        twin->SetId(id);
        // The wrapper the twin already has is deleted before its replacement goes in. All twins
        // load a model called "body", so Live() lists only the newest of them; a test that needs a
        // particular twin's body asks that twin through GetModel.
        delete twin->m_pAnimBase;
        twin->m_pAnimBase = new CQVCAnimBase();
        twin->m_pAnimBase->LoadModel(CResRef("body"), 255);
        return twin;
    }
    TestTwin* Other() { return Twin<TestTwin>(static_cast<uint8_t>(200)); }

    // A module whose camera is the renderer's and whose area has a scene.
    void MakeModule() {
        // Must run before an effect that needs the camera or the area's scene is started. The
        // module takes ownership of the camera through m_bOwnsCamera, while m_pCamera remains as a
        // view for the tests. The 60 degree angle is the one the field of view test expects to get
        // back.
        m_pModule = new CQVCModule();
        m_pModule->m_pArea = new CQVCArea();
        m_pModule->m_pArea->m_pScene = new COzmScene("area");
        m_pCamera = new Camera("camera");
        m_pCamera->SetViewAngle(60.0f);
        m_pModule->m_pCamera = m_pCamera->AsCOzmObject();
        m_pModule->m_bOwnsCamera = 1;
        m_world.m_cApp.m_pModule = m_pModule;
    }

    // Loads, starts and shows the row on the twin as the object's list does.
    std::unique_ptr<Effect> Run(CQVCObject* target, uint16_t id, int instant, uint64_t source = kNoId,
                                uint64_t owner = kNoId) {
        // The order matters: loading reads the row and makes the models, and starting and showing
        // act on what was loaded. The caller owns the result, so an effect that is not stored is
        // destroyed at the end of the calling statement.
        auto effect = std::make_unique<Effect>();
        // EXPECT and not ASSERT, because the fatal form can only be used in functions that return
        // void.
        EXPECT_EQ(effect->LoadVisualEffect(id, instant, target->m_idSelf, source, owner, 0, 0, Vector()), 1);
        effect->StartVisualEffect();
        effect->ShowVisualEffect(0);
        return effect;
    }

    static CQVCCreature* s_pPlayer;
    twintest::TwinWorld m_world;
    uint64_t m_nextId = 300;
    AnimModelFactory m_pfnOldModels;
    EffectProjectileFactory m_pfnOldProjectiles;
    CQVCModule* m_pModule = nullptr;
    Camera* m_pCamera = nullptr;
};

CQVCCreature* VisualEffectTest::s_pPlayer = nullptr;

// ---- Stage machine -------------------------------------------------------------------

TEST_F(VisualEffectTest, EffectModelsRunImpactDurationCessationAndLinger) {
    // Index 1 in the stage and model arrays belongs to the impact model; 0 is the ground model and
    // 2 the head model. Stages 1, 2 and 3 are impact, duration and cessation.
    SetRows({{"10", {{"Imp_Impact_Node", "fx_hit"}}}});
    Lengths()["fx_hit"] = {{"impact", 0.5f}, {"cessation", 0.4f}};
    TestTwin* twin = Other();

    // Instant: impact, then 3000 ms of linger.
    auto instant = Run(twin, 10, 1);
    EXPECT_EQ(instant->m_nModelStages[1], 1);
    // The frame that ends the impact is also charged to the linger: 3000 - 500 leaves 2500 ms,
    // which the next two updates use up as 2499 + 1. The effect is done exactly when the time left
    // reaches zero.
    instant->Update(500);  // the linger starts within this frame
    EXPECT_EQ(instant->m_bStopped, 1);
    instant->Update(2499);
    EXPECT_EQ(instant->IsDone(), 0);
    instant->Update(1);
    EXPECT_EQ(instant->IsDone(), 1);
    instant.reset();

    // Lasting: impact, duration until stopped, cessation, then linger.
    auto lasting = Run(twin, 10, 0);
    lasting->Update(500);
    EXPECT_EQ(lasting->m_nModelStages[1], 2);
    EXPECT_EQ(Model("fx_hit")->m_vPlays.back().name, "duration");
    // The duration stage has no time limit, so even 100 seconds in one frame must not end it. Only
    // a stop moves it on.
    lasting->Update(100000);
    EXPECT_EQ(lasting->IsDone(), 0);
    lasting->StopVisualEffect(1);
    EXPECT_EQ(lasting->m_nModelStages[1], 3);
    EXPECT_EQ(Model("fx_hit")->m_vPlays.back().name, "cessation");
    // As with the impact, this frame counts towards the linger: 3000 - 400 leaves 2600 ms, checked
    // as 2599 + 1.
    lasting->Update(400);
    lasting->Update(2599);
    EXPECT_EQ(lasting->IsDone(), 0);
    lasting->Update(1);
    EXPECT_EQ(lasting->IsDone(), 1);
}

TEST_F(VisualEffectTest, EndingsWithoutCessationsModelsOrStages) {
    SetRows({{"10", {{"Imp_Impact_Node", "fx_hit"}}}, {"11", {}}, {"12", {{"ProgFX_Impact", "200"}}}});
    Lengths()["fx_hit"] = {{"impact", 0.5f}};
    TestTwin* twin = Other();
    // A model without "cessation" is finished as soon as the effect stops.
    auto plain = Run(twin, 10, 0);
    plain->StopVisualEffect(1);
    EXPECT_EQ(plain->m_bModelFinished[1], 1);
    EXPECT_EQ(plain->IsDone(), 1);
    // Stopping a suspended effect only records the flag.
    auto suspended = Run(twin, 10, 0);
    // The argument 0 suspends the effect and 1 stops it for good.
    suspended->StopVisualEffect(0);
    // Counted after the suspension, so a cessation wrongly started by the second stop would show
    // up as one more play.
    const size_t plays = Model("fx_hit")->m_vPlays.size();
    suspended->StopVisualEffect(1);
    EXPECT_EQ(Model("fx_hit")->m_vPlays.size(), plays);
    EXPECT_EQ(suspended->m_bStopped, 1);
    // No models and no stages: stopped at the start, gone at the next
    // update of the list.
    EXPECT_EQ(twin->AddVisualEffect(11, 0, kNoId, kNoId, 0, 0, Vector()), 1);
    // Goes through the twin's own list instead of Run, because removing a finished effect is the
    // list's work and not the effect's.
    EXPECT_EQ(twin->GetVisualEffects().back()->m_bStopped, 1);
    twin->UpdateVisualEffectsList();
    EXPECT_TRUE(twin->GetVisualEffects().empty());
    // A lasting effect stopped for good during its impact stage ends when
    // the impact runs out instead of staying on forever.
    auto early = Run(twin, 12, 0);
    EXPECT_EQ(early->m_nHardCodedStage, 1);
    early->StopVisualEffect(1);
    // Row 12 has only a hard-coded impact of 1000 ms. The stop does not cut it short; when the
    // time runs out, the recorded stop sends the stage to 0, meaning none is running, where a
    // lasting effect would otherwise go on.
    early->Update(1000);
    EXPECT_EQ(early->m_nHardCodedStage, 0);
    EXPECT_EQ(early->IsDone(), 1);
}

TEST_F(VisualEffectTest, HardCodedStageTimes) {
    SetRows({{"20", {{"ProgFX_Impact", "1201"}}},
             {"21", {{"ProgFX_Impact", "1200"}}},
             {"22", {{"ProgFX_Cessation", "500"}}},
             {"23", {{"ProgFX_Impact", "200"}, {"ProgFX_Duration", "401"}, {"ProgFX_Cessation", "500"}}}});
    Lengths()["v_fizzle_imp"] = {{"impact", 0.25f}};
    TestTwin* twin = Other();
    // 1201 lasts as long as its model's "impact"; others 1000 ms.
    EXPECT_EQ(Run(twin, 20, 1)->m_nHardCodedTime, 250u);
    // Id 1200 names no model with a known length here, so the fixed 1000 ms applies, while 1201
    // takes 0.25 s from "v_fizzle_imp" and gives 250.
    EXPECT_EQ(Run(twin, 21, 1)->m_nHardCodedTime, 1000u);
    // Only a cessation id: 1000 ms from the load.
    Effect alone;
    // Only loaded, neither started nor shown, which proves that the time is already set by the
    // load.
    ASSERT_EQ(alone.LoadVisualEffect(22, 0, twin->m_idSelf, kNoId, kNoId, 0, 0, Vector()), 1);
    EXPECT_EQ(alone.m_nHardCodedTime, 1000u);
    // An instant effect ignores the duration and cessation ids.
    auto instant = Run(twin, 23, 1);
    EXPECT_EQ(instant->m_nDurationId, Effect::kNoStage);
    EXPECT_EQ(instant->m_nCessationId, Effect::kNoStage);
    instant->Update(1000);
    EXPECT_EQ(instant->IsDone(), 1);
    // A lasting one moves from impact to duration, then to cessation.
    auto lasting = Run(twin, 23, 0);
    lasting->Update(1000);
    EXPECT_EQ(lasting->m_nHardCodedStage, 2);
    // Duration id 401 is of class 13, but so is impact id 200. The stage number checked just
    // before is what shows that the effect has moved on.
    EXPECT_EQ(lasting->GetHardCodedEffectClass(), 13);
    lasting->StopVisualEffect(1);
    EXPECT_EQ(lasting->m_nHardCodedStage, 3);
    EXPECT_EQ(lasting->m_nHardCodedTime, 1000u);
    lasting->Update(1000);
    EXPECT_EQ(lasting->IsDone(), 1);
}

// ---- Loading -------------------------------------------------------------------------

TEST_F(VisualEffectTest, GroundModelBySizeAndSubstitutes) {
    SetSizes();
    SetRows({{"30", {{"Imp_Root_H_Node", "g_h"}, {"Imp_Root_L_Node", "g_l"}, {"Imp_Root_M_Node", "g_m"},
                     {"ProgFX_Impact", "200"}}},
             {"31", {{"Imp_Root_M_Node", "g_m"}}},
             {"32", {{"Imp_Impact_Node", "i_full"}, {"Imp_HeadCon_Node", "h_full"}, {"LowQuality", "i_low"},
                     {"LowViolence", "33"}}},
             {"33", {{"Imp_Impact_Node", "i_mild"}, {"Imp_HeadCon_Node", "h_mild"}}}});
    struct Case {
        uint16_t appearance;  // 0xFFFF: not a creature
        uint16_t row;
        const char* ground;   // "" none
    };
    // Size 3 takes the M model, 4 the L model and 5 the H model, while size 0 gets none. A target
    // that is not a creature is treated as M. In the last case size 5 asks for H, but row 31 fills
    // only the M cell, so that one is used instead.
    const Case cases[] = {{0, 30, ""}, {1, 30, "g_m"}, {2, 30, "g_l"}, {3, 30, "g_h"}, {0xFFFF, 30, "g_m"},
                          {3, 31, "g_m"}};
    for (const Case& c : cases) {
        CQVCObject* target = Other();
        if (c.appearance != 0xFFFF) {
            CQVCCreature* creature = Twin<CQVCCreature>(kNoId);
            creature->m_nAppearanceType = c.appearance;
            target = creature;
        }
        Effect effect;
        ASSERT_EQ(effect.LoadVisualEffect(c.row, 0, target->m_idSelf, kNoId, kNoId, 0, 0, Vector()), 1);
        const std::string made = effect.m_pModels[0] != nullptr ? static_cast<PartModel*>(effect.m_pModels[0])->m_sModel
                                                                : "";
        EXPECT_EQ(made, c.ground) << c.appearance << "/" << c.row;
        // A ground model takes the place of the hard-coded stages.
        EXPECT_EQ(effect.m_nImpactId, made.empty() ? 200 : Effect::kNoStage);
    }

    // Low quality, then low violence (a row label) replace the models.
    struct Options {
        int highQuality;
        uint8_t violence;
        const char* impact;
        const char* head;
    };
    // The single "LowQuality" cell replaces both the impact and the head model, hence "i_low"
    // twice. Gore level 1 switches to row 33 for both, while level 2 keeps row 32. The flag is
    // worded negatively: 1 means that the low quality models are not used.
    const Options options[] = {{1, 2, "i_full", "h_full"}, {0, 2, "i_low", "i_low"}, {1, 1, "i_mild", "h_mild"}};
    CClientOptions& settings = m_world.m_cApp.m_cOptions;
    for (const Options& o : options) {
        settings.SetGeneralFlag(CClientOptions::GENERAL_NO_LOW_QUALITY_EFFECTS, o.highQuality);
        settings.m_nGoreLevel = o.violence;
        Effect effect;
        ASSERT_EQ(effect.LoadVisualEffect(32, 1, Other()->m_idSelf, kNoId, kNoId, 0, 0, Vector()), 1);
        EXPECT_EQ(static_cast<PartModel*>(effect.m_pModels[1])->m_sModel, o.impact);
        EXPECT_EQ(static_cast<PartModel*>(effect.m_pModels[2])->m_sModel, o.head);
        EXPECT_TRUE(static_cast<PartModel*>(effect.m_pModels[1])->m_bFogOff);
    }
    settings.m_nGoreLevel = 2;
}

TEST_F(VisualEffectTest, NodeNamesByKindWithRootFallback) {
    SetRows({{"40", {{"Imp_Impact_Node", "fx_hit"}, {"Imp_HeadCon_Node", "fx_head"}}}});
    // Has to be set before the twins are made, since their bodies copy the set at creation.
    Parts() = {"handconjure", "impact", "plc_impact", "plc_hand", "door1impc"};
    CQVCPlaceable* placeable = Twin<CQVCPlaceable>();
    placeable->m_sModelStem = CQelString("plc");
    CQVCDoor* door = Twin<CQVCDoor>();
    door->m_cModelName = CResRef("door1");
    TestTwin* other = Other();
    struct Case {
        CQVCObject* source;
        CQVCObject* target;
        uint8_t sourceKind;
        uint8_t targetKind;
        const char* sourceNode;
        const char* targetNode;
    };
    // Placeables and doors put their own model name in front of the node: "plc" gives "plc_hand"
    // and "door1" gives "door1impc". A name the body lacks falls back to "root", and so does a
    // kind outside the known ones, such as source kind 7.
    const Case cases[] = {{other, placeable, 0, 0, "handconjure", "plc_impact"},
                          {placeable, door, 0, 2, "plc_hand", "root"},  // no "door1grnd"
                          {door, other, 1, 1, "door1impc", "impact"},
                          {other, other, 2, 0, "root", "impact"},  // no "headconjure"
                          {other, other, 7, 3, "root", "root"}};
    for (const Case& c : cases) {
        Effect effect;
        ASSERT_EQ(effect.LoadVisualEffect(40, 0, c.target->m_idSelf, c.source->m_idSelf, kNoId, c.sourceKind,
                                          c.targetKind, Vector()),
                  1);
        EXPECT_STREQ(effect.m_sSourceNode.CStr(), c.sourceNode) << int(c.sourceKind);
        EXPECT_STREQ(effect.m_sTargetNode.CStr(), c.targetNode) << int(c.targetKind);
    }
    // Shown, the models hang on the kind's impact, head and ground nodes.
    auto shown = Run(placeable, 40, 0);
    EXPECT_EQ(Model("fx_hit")->m_sParentPart, "plc_impact");
    // "plc_head_hit" is not in Parts(), yet the model is hung on that name. The fallback to "root"
    // covers the stored source and target nodes, not the nodes the models are attached to.
    EXPECT_EQ(Model("fx_head")->m_sParentPart, "plc_head_hit");
    EXPECT_EQ(Model("fx_hit")->m_nAttachMode, 0);
}

// ---- Hard-coded kinds ------------------------------------------------------------------

TEST_F(VisualEffectTest, ClassBoundaries) {
    // The values sit on the edges of the bands, where an off-by-one would show: 299 is class 13,
    // 300 and 399 are class 4, and 400 is class 13 again. Ids from 1600 up, including the largest
    // 16-bit value, give 0.
    const std::pair<uint16_t, uint8_t> cases[] = {{0, 2},     {199, 2},    {200, 13},  {299, 13},   {300, 4},
                                                  {399, 4},   {400, 13},   {599, 13},  {600, 7},    {700, 8},
                                                  {800, 9},   {900, 10},   {1000, 1},  {1100, 11},  {1200, 12},
                                                  {1299, 12}, {1300, 15},  {1599, 15}, {1600, 0},   {1900, 0},
                                                  {0xFFFF, 0}};
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(Effect::GetHardCodedEffectClass(id), expected) << id;
    }
}

TEST_F(VisualEffectTest, EnvironmentMapsAndShells) {
    SetRows({{"50", {{"ProgFX_Duration", "100"}}},
             {"51", {{"ProgFX_Duration", "1413"}}},
             {"52", {{"ProgFX_Duration", "1412"}}},
             {"53", {{"ProgFX_Duration", "1426"}}}});
    TestTwin* twin = Other();
    // The cast holds because the twin's body came from NewModel, which makes nothing but PartModel
    // objects.
    PartModel* body = static_cast<PartModel*>(twin->GetModel(255, 0));
    auto map = Run(twin, 50, 0);
    ASSERT_FALSE(body->m_vEnvMaps.empty());
    EXPECT_EQ(body->m_vEnvMaps.back(), "vdu_envmap000");
    map->StopVisualEffect(1);
    EXPECT_EQ(body->m_vEnvMaps.back(), "");  // back to the model's own (none)
    // The texture number cannot be worked out from the id by one offset: 1412 gives 12, but 1413
    // gives 14, and 1426 has a name of its own.
    const std::pair<uint16_t, const char*> shells[] = {{51, "fx_tex_14"}, {52, "fx_tex_12"}, {53, "fx_tex_stealth"}};
    for (const auto& [row, texture] : shells) {
        auto shell = Run(twin, row, 0);
        EXPECT_EQ(body->m_sShell, texture);
        EXPECT_EQ(shell->m_nPriority, 20);
        shell->KillVisualEffect();
        EXPECT_EQ(body->m_sShell, "off");
    }
}

TEST_F(VisualEffectTest, LightsAndVisionPriorities) {
    // Each id serves as row label and as duration id, so one number in a case both picks the row
    // and selects the kind.
    std::map<std::string, std::map<std::string, std::string>> rows;
    for (int id : {300, 301, 303, 350, 353, 374, 328, 329, 330, 331, 332, 333}) {
        rows[std::to_string(id)] = {{"ProgFX_Duration", std::to_string(id)}};
    }
    SetRows(rows);
    struct Case {
        uint16_t id;
        const char* animation;
        float rate;
        int shadows;
        int priority;
        int onlyWhenDark;
    };
    // Ids 350 and 353 reuse the animations of 300 and 303 at a rate of -0.31, the negative rate
    // being what sets them apart. The 5 m lights cast no shadows, the 10 and 20 m ones do. Lights
    // have priority 20 and the vision kinds 49 to 53; of the vision kinds listed, only 331 is not
    // limited to the dark.
    const Case cases[] = {{300, "White_5m", 1.0f, 0, 20, 0},   {301, "White_10m", 1.0f, 1, 20, 0},
                          {303, "White_20m", 1.0f, 1, 20, 0},  {350, "White_5m", -0.31f, 0, 20, 0},
                          {353, "White_20m", -0.31f, 1, 20, 0}, {374, "Gren_5m", -0.31f, 0, 20, 0},
                          {328, "Dark_Vision", 1.0f, 0, 51, 1}, {329, "Blind_Vision", 1.0f, 0, 53, 1},
                          {330, "Low_Light_Vision", 1.0f, 0, 52, 1}, {331, "Ultra_Vision", 1.0f, 0, 49, 0},
                          {332, "darkness", 1.0f, 0, 50, 1}};
    TestTwin* twin = Other();
    for (const Case& c : cases) {
        // The effect ends with each pass, so the light model found by its shared name belongs to
        // the current case.
        auto light = Run(twin, c.id, 0);
        PartModel* model = Model("fx_light_clr");
        ASSERT_NE(model, nullptr);
        ASSERT_FALSE(model->m_vPlays.empty()) << c.id;
        EXPECT_EQ(model->m_vPlays.back().name, c.animation) << c.id;
        EXPECT_FLOAT_EQ(model->m_vPlays.back().speed, c.rate) << c.id;
        EXPECT_EQ(light->m_bLightCastsShadows, c.shadows) << c.id;
        EXPECT_EQ(light->m_nPriority, c.priority) << c.id;
        EXPECT_EQ(light->m_bOnlyWhenDark, c.onlyWhenDark) << c.id;
        EXPECT_EQ(light->GetHardCodedEffectClass(), Effect::kClassLight);
    }
    // 333: the player's own blind vision, or a shadow-casting light without
    // an animation on anyone else.
    CQVCCreature* player = Twin<CQVCCreature>(kNoId);
    CQVCCreature* other = Twin<CQVCCreature>(kNoId);
    s_pPlayer = player;
    // The animation is the one 329 plays, but the priority is 13 instead of 53, so the two ids
    // cannot be treated as the same kind.
    auto own = Run(player, 333, 0);
    EXPECT_EQ(Model("fx_light_clr")->m_vPlays.back().name, "Blind_Vision");
    EXPECT_EQ(own->m_nPriority, 13);
    EXPECT_EQ(own->m_bLightCastsShadows, 0);
    own.reset();
    auto theirs = Run(other, 333, 0);
    EXPECT_TRUE(Model("fx_light_clr")->m_vPlays.empty());
    EXPECT_EQ(theirs->m_bLightCastsShadows, 1);
}

TEST_F(VisualEffectTest, FadingAlphaCycles) {
    SetRows({{"60", {{"ProgFX_Duration", "401"}}}, {"61", {{"ProgFX_Duration", "404"}}}});
    TestTwin* twin = Other();
    auto slow = Run(twin, 60, 0);
    EXPECT_EQ(slow->m_nPriority, 1);
    // Alpha is 0.5 after 3000 ms in all. After 12000 ms it rests at exactly 0 in phase 1, so a
    // long frame must not carry it below zero.
    slow->Update(3000);
    slow->Update(0);
    EXPECT_FLOAT_EQ(slow->GetAlpha(), 0.5f);
    slow->Update(3000);
    slow->Update(6000);
    EXPECT_EQ(slow->m_nPhase, 1);
    EXPECT_FLOAT_EQ(slow->GetAlpha(), 0.0f);

    auto quick = Run(twin, 61, 0);
    std::set<int> phases;
    float lowest = 1.0f;
    float highest = 0.0f;
    // Forty frames of 125 ms cover 5 seconds. This kind swings between about 0.3 and 0.8 and uses
    // phases 0 and 2 only, never resting in phase 1. The tolerance of 0.07 is there because a
    // sample can fall on either side of a turning point.
    for (int i = 0; i < 40; ++i) {
        quick->Update(125);
        phases.insert(quick->m_nPhase);
        lowest = std::min(lowest, quick->GetAlpha());
        highest = std::max(highest, quick->GetAlpha());
    }
    EXPECT_EQ(phases, (std::set<int>{0, 2}));
    EXPECT_NEAR(lowest, 0.3f, 0.07f);
    EXPECT_NEAR(highest, 0.8f, 0.07f);
}

TEST_F(VisualEffectTest, MotionBlurCountNeverDropsBelowZero) {
    SetRows({{"70", {{"ProgFX_Duration", "1601"}}}, {"71", {{"ProgFX_Duration", "1600"}}}});
    TestTwin* twin = Other();
    auto counted = Run(twin, 70, 0);
    EXPECT_EQ(Effect::m_nMotionBlurVFXCount, 1);
    EXPECT_TRUE(g_gameWantsSpeedBlur != 0);
    // 1600 neither raises nor lowers the count.
    auto other = Run(twin, 71, 0);
    other->StopVisualEffect(1);
    EXPECT_EQ(Effect::m_nMotionBlurVFXCount, 1);
    counted->StopVisualEffect(1);
    EXPECT_EQ(Effect::m_nMotionBlurVFXCount, 0);
    EXPECT_FALSE(g_gameWantsSpeedBlur != 0);
    // A repeated removal with the count already at 0. A count of -1 would make the next effect of
    // this kind bring it only to 0, and the blur would not come on.
    counted->RemoveMotionBlur(1601);
    EXPECT_EQ(Effect::m_nMotionBlurVFXCount, 0);
}

TEST_F(VisualEffectTest, FieldOfViewWidensAndReturns) {
    SetRows({{"80", {{"ProgFX_Impact", "1500"}}}});
    MakeModule();
    CQVCCreature* player = Twin<CQVCCreature>(kNoId);
    s_pPlayer = player;
    auto effect = Run(player, 80, 1);
    ASSERT_NE(m_pCamera->m_pViewAngleAnimation, nullptr);
    EXPECT_FLOAT_EQ(m_pCamera->m_pViewAngleAnimation->m_fTarget, 135.0f);
    // 4750 ms is 750 ms of widening followed by 4000 ms of return. After 500 ms there are 4250
    // left, so the target is still 135; another 250 brings it to 4000 and the return begins.
    EXPECT_EQ(effect->m_nHardCodedTime, 4750u);
    effect->Update(500);
    EXPECT_FLOAT_EQ(m_pCamera->m_pViewAngleAnimation->m_fTarget, 135.0f);
    effect->Update(250);  // 4000 ms left: back to the saved angle over 4 s
    ASSERT_NE(m_pCamera->m_pViewAngleAnimation, nullptr);
    EXPECT_FLOAT_EQ(m_pCamera->m_pViewAngleAnimation->m_fTarget, 60.0f);
    EXPECT_FLOAT_EQ(m_pCamera->m_pViewAngleAnimation->m_fDuration, 4.0f);

    // A combat pause takes it off at once.
    CQVCCreatureServices saved = g_cQVCCreatureServices;
    // The services are global, so the saved copy has to be put back at the end, or later tests
    // would run as if combat had paused the game.
    g_cQVCCreatureServices.GetPausedByCombat = [] { return 1; };
    auto paused = Run(player, 80, 1);
    paused->Update(10);
    EXPECT_EQ(m_pCamera->m_pViewAngleAnimation, nullptr);
    EXPECT_FLOAT_EQ(m_pCamera->GetViewAngle(), 60.0f);
    g_cQVCCreatureServices = saved;
}

TEST_F(VisualEffectTest, VolleyAndCheatProjectiles) {
    SetRows({{"90", {{"ProgFX_Impact", "900"}}}, {"91", {{"ProgFX_Impact", "950"}}},
             {"92", {{"ProgFX_Impact", "1100"}}}});
    MakeModule();
    TestTwin* target = Other();
    TestTwin* source = Other();
    source->m_vPosition = Vector(0.0f, 0.0f, 0.0f);
    struct Case {
        float distance;
        uint32_t travelMs;
    };
    // d / (3 ln d + 2) s, never below 1 ms where the formula breaks down.
    const Case cases[] = {{10.0f, 1122}, {1.0f, 500}, {0.55f, 2663}, {0.4f, 1}, {0.0f, 1}};
    for (const Case& c : cases) {
        target->m_vPosition = Vector(c.distance, 0.0f, 0.0f);
        Projectiles().clear();
        // The returned effect is dropped at once, which also shows that the projectile outlives
        // the effect that made it.
        Run(target, 90, 1, source->m_idSelf);
        ASSERT_EQ(Projectiles().size(), 1u);
        CQVCProjectile* volley = Projectiles().back();
        EXPECT_NEAR(volley->m_nTravelMs, c.travelMs, 2) << c.distance;
        EXPECT_EQ(volley->m_nProjectileType, 4);
        EXPECT_EQ(volley->m_oidTarget, target->m_idSelf);
        // The test deletes this projectile itself, so the list must be cleared before the
        // fixture's destructor can read the old pointer; the next pass, or the clear after the
        // loop, does that.
        m_world.m_cApp.m_pClientAIMaster->RemoveObject(volley);
        delete volley;
    }
    // An id without a model makes no projectile that stays.
    Projectiles().clear();
    // The ids of the earlier volleys are still in the list, so the check is for one more than
    // before. That proves a projectile was made, and the failed lookup by its id proves that it
    // was taken away again.
    const size_t before = ProjectileIds().size();
    Run(target, 91, 1, source->m_idSelf);
    ASSERT_EQ(ProjectileIds().size(), before + 1);
    CGameObject* found = nullptr;
    EXPECT_NE(m_world.m_cApp.m_pGameObjectArray->GetGameObject(ProjectileIds().back(), found),
              CGameObjectArray::SUCCESS);
    Projectiles().clear();
    // The cheat starts 4 ahead and 1 up.
    source->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    target->m_vPosition = Vector(0.0f, 20.0f, 0.0f);
    // The source stands at the origin facing +y, so 4 ahead and 1 up gives (0, 4, 1).
    Run(target, 92, 1, source->m_idSelf);
    ASSERT_EQ(Projectiles().size(), 1u);
    EXPECT_EQ(Projectiles()[0]->m_vPosition, Vector(0.0f, 4.0f, 1.0f));
    EXPECT_EQ(Projectiles()[0]->m_nOrientationMode, 2);
}

TEST_F(VisualEffectTest, EnergyBladeThrowNeedsTheBladesModel) {
    SetRows({{"95", {{"ProgFX_Impact", "1300"}}}});
    MakeModule();
    CQVCCreature* thrower = Twin<CQVCCreature>(kNoId);
    TestTwin* target = Other();
    target->m_vPosition = Vector(37.0f, 0.0f, 0.0f);
    thrower->m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
    CQVCItem* blade = Twin<CQVCItem>(kNoId);
    // The throw finds the blade through the thrower's equipment, so it has to be equipped under
    // 0x10 first.
    thrower->SetEquippedItemID(0x10, blade->m_idSelf);
    // A blade whose model cannot be had is not thrown.
    blade->m_cModel = CResRef("missing");
    Run(target, 95, 1, thrower->m_idSelf, thrower->m_idSelf);
    // The projectile is made before the blade's model is tried. Its id is therefore recorded even
    // though the throw fails, and the object must be gone from the array afterwards.
    ASSERT_EQ(ProjectileIds().size(), 1u);
    CGameObject* found = nullptr;
    EXPECT_NE(m_world.m_cApp.m_pGameObjectArray->GetGameObject(ProjectileIds().back(), found),
              CGameObjectArray::SUCCESS);
    EXPECT_EQ(thrower->m_oidThrownGlowblade, kNoId);
    Projectiles().clear();
    // Thrown: tilted up, homing on the target, 37 m at the default rate
    // there and back in 2 s.
    blade->m_cModel = CResRef("w_blade");
    // The thrower is passed as both source and owner.
    Run(target, 95, 1, thrower->m_idSelf, thrower->m_idSelf);
    ASSERT_EQ(Projectiles().size(), 1u);
    CQVCProjectile* thrown = Projectiles().back();
    EXPECT_EQ(thrower->m_oidThrownGlowblade, thrown->m_idSelf);
    // There and back is 74 m, so 2000 ms means 37 m per second.
    EXPECT_EQ(thrown->m_nTravelMs, 2000u);
    EXPECT_EQ(thrown->m_nProjectileType, 1);
    EXPECT_EQ(thrown->m_oidTarget, target->m_idSelf);
    // The thrower's own facing has a z of 0, so the upward tilt comes from the throw and is not
    // copied from the thrower.
    EXPECT_GT(thrown->m_vOrientation.z, 0.9f);
}

}  // namespace
}  // namespace vfxtest
