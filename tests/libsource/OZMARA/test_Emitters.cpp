// Emitter parts: kind and mode choice, seeded spawning of the three particle
// kinds, particle motion and life, sprite cells and the lightning bolt.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "CHitInfo.h"
#include "COzmScene.h"
#include "Gob.h"
#include "LightningEmitter.h"
#include "MdlNodeEmitter.h"
#include "OzmSceneControl.h"
#include "Part.h"
#include "Particle.h"
#include "WinRuntimeExtras.h"

namespace {

// Copies the text into a local buffer because InternalParseField is given a writable line. strncpy
// leaves no terminator when the source fills the count, so the last byte is set by hand; text
// beyond 127 characters is cut.
void Parse(MdlNodeEmitter& node, const char* text) {
    char line[128];
    std::strncpy(line, text, sizeof line - 1);
    line[sizeof line - 1] = '\0';
    node.InternalParseField(line);
}

// A node with the given update kind and render mode; the emitter made from it.
struct EmitterCase {
    // A null update leaves the node's update kind as the node's constructor set it, which the
    // lightning tests rely on.
    explicit EmitterCase(const char* update, const char* render = "Normal") {
        if (update != nullptr)
            std::strncpy(node.m_sData.m_szUpdate, update, 31);
        std::strncpy(node.m_sData.m_szRender, render, 31);
        std::strncpy(node.m_sData.m_szBlend, "Normal", 31);
    }
    // The destructor body runs before the members are destroyed, so the emitter goes while its
    // node still exists. Without a call to Make the pointer is null and the delete does nothing.
    ~EmitterCase() { delete emitter; }
    // Call it once per case: a second call would overwrite the pointer to the first emitter. Node
    // fields that matter at creation, such as the update kind, must be set before it.
    PartEmitter* Make() {
        emitter = static_cast<PartEmitter*>(node.InternalCreateInstance(nullptr));
        return emitter;
    }
    MdlNodeEmitter node;
    PartEmitter* emitter = nullptr;
};

// A scene whose floor is the plane z = 0 and whose wind is a steady push,
// counting the wind samples.
class FloorScene : public COzmScene {
public:
    FloorScene() : COzmScene("emitter_floor") {}
    int HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info) override {
        // Only a downward crossing counts. A start exactly on z = 0 that goes below is a hit,
        // while an end exactly on z = 0 is not. On a miss neither hit nor info is written.
        if (!(start.z >= 0.0f && end.z < 0.0f))
            return 0;
        // The divisor is positive here because start.z is at least 0 and end.z is below it, so t
        // lies in [0, 1). From z = 1 to z = -0.25, t is 1 / 1.25 = 0.8.
        const float t = start.z / (start.z - end.z);
        *hit = start + (end - start) * t;
        info->m_vHitNormal = Vector(0, 0, 1);
        info->m_nResult = 1;
        return 1;
    }
    // The push is scaled by the step, so a step of 0.5 s yields (0.5, 0, 0). The counter tells a
    // fresh sample from a value shared between particles.
    Vector GetWindVector(const Vector&, float dt) override {
        ++m_nWindSamples;
        return Vector(1, 0, 0) * dt;
    }
    int m_nWindSamples = 0;
};

// Makes the scene current for the test's life.
struct CurrentScene {
    // Declare this after the scene and before the emitter. Destruction runs in reverse, so the
    // emitter goes while the scene is still current, and the old scene is back before the new one
    // dies.
    explicit CurrentScene(COzmScene* scene) : m_pOld(currentscene) { currentscene = scene; }
    ~CurrentScene() { currentscene = m_pOld; }
    COzmScene* m_pOld;
};

}  // namespace

// Each row runs the text fields through the node's parser and then checks the emitter made from
// it. The update kind is case-sensitive: "fountain" ends up as lightning, just as a missing update
// does. Blend names are looser, since "punchthrough" and "Punch-Through" both give mode 1.
TEST(Emitters, KindAndModesFromTheNode) {
    struct {
        const char* update;
        const char* render;
        const char* blend;
        bool lightning;
        int renderMode;
        int blendMode;
    } cases[] = {{nullptr, "Linked", "Normal", true, 4, 0},
                 {"Fountain", "normal", "punchthrough", false, 0, 1},
                 {"Fountain", "Motion_Blur", "Punch-Through", false, 9, 1},
                 {"Single", "Billboard_to_World_Z", "additive", false, 3, 2},
                 {"fountain", "Normal", "NORMAL", true, 1, 0}};
    for (const auto& c : cases) {
        MdlNodeEmitter node;
        if (c.update != nullptr)
            Parse(node, (std::string("update ") + c.update).c_str());
        Parse(node, (std::string("render ") + c.render).c_str());
        Parse(node, (std::string("blend ") + c.blend).c_str());
        PartEmitter* emitter = static_cast<PartEmitter*>(node.InternalCreateInstance(nullptr));
        EXPECT_EQ(emitter->AsLightningEmitter() != nullptr, c.lightning) << c.render;
        EXPECT_EQ(emitter->m_nRenderMode, c.renderMode) << c.render;
        EXPECT_EQ(emitter->m_nBlendMode, c.blendMode) << c.blend;
        EXPECT_EQ(emitter->m_nLifeCoordinate, c.lightning ? 6 : 7);
        delete emitter;
    }
}

// The first emitter is made with no object and only has to survive its creation. The second gets
// an object, and the event sent to that object must reach the emitter's detonate flag without a
// direct call.
TEST(Emitters, ExplosionRegistersDetonateOnlyWithAnObject) {
    EmitterCase bare("Explosion");
    bare.Make();
    Gob object("emitter_detonate_owner");
    MdlNodeEmitter node;
    std::strncpy(node.m_sData.m_szUpdate, "Explosion", 31);
    PartEmitter* owned = static_cast<PartEmitter*>(node.InternalCreateInstance(&object));
    owned->Param(kBirthrate) = 3;
    owned->Param(kLifeExp) = 5;
    object.DoEvent("Detonate", nullptr);
    EXPECT_EQ(owned->m_bDetonate, 1);
    // The flag alone makes no particles; the burst happens in the next step, with the birthrate of
    // 3 as its size.
    owned->AnimateParticles(0.1f);
    EXPECT_EQ(owned->m_pParticles.count, 3);
    // This emitter was made without EmitterCase, so it is deleted by hand, before the node and the
    // object that it was made from leave the scope.
    delete owned;
}

// At rate 10 a particle is due every 0.1 s. The first 0.05 s only fills the timer; the second
// brings it to 0.1, which spawns one particle and returns the timer to zero.
TEST(Emitters, FountainSpawnsByTime) {
    EmitterCase c("Fountain");
    PartEmitter* e = c.Make();
    e->Param(kBirthrate) = 10;
    e->Param(kLifeExp) = 10;
    e->AnimateParticles(0.05f);
    EXPECT_EQ(e->m_pParticles.count, 0);
    e->AnimateParticles(0.05f);
    EXPECT_EQ(e->m_pParticles.count, 1);
    EXPECT_EQ(e->m_fSpawnTimer, 0.0f);
    // 1.1 s gathered at rate 10: 11 mod 11 spawns nothing and clears the timer.
    e->m_fSpawnTimer = 1.1f;
    // A step of zero length adds nothing to the timer, so the outcome depends only on the 1.1 s
    // set by hand.
    e->AnimateParticles(0.0f);
    EXPECT_EQ(e->m_pParticles.count, 1);
    EXPECT_EQ(e->m_fSpawnTimer, 0.0f);
    // A rate below 1 never spawns.
    e->Param(kBirthrate) = 0.5f;
    // Ten seconds at half a particle per second would make five if the fraction were carried over;
    // the count has to stay at one.
    for (int i = 0; i < 10; ++i)
        e->AnimateParticles(1.0f);
    EXPECT_EQ(e->m_pParticles.count, 1);
}

TEST(Emitters, FountainSpawnsByDistanceAlongThePath) {
    EmitterCase c("Fountain");
    // Spawn type 1 makes the birthrate count particles per unit of distance travelled instead of
    // per second. Rate 4 therefore means one particle every 0.25 units.
    c.node.m_sData.m_nSpawnType = 1;
    PartEmitter* e = c.Make();
    e->Param(kBirthrate) = 4;
    e->Param(kLifeExp) = 100;
    e->AnimateParticles(0.1f);  // first frame: no path yet
    EXPECT_EQ(e->m_pParticles.count, 0);
    e->m_vPosition = Vector(1, 0, 0);
    e->AnimateParticles(0.1f);
    ASSERT_EQ(e->m_pParticles.count, 4);
    e->m_vPosition = Vector(2, 0, 0);
    e->AnimateParticles(0.1f);
    ASSERT_EQ(e->m_pParticles.count, 8);
    // The older particles do not move (no speed); the new ones lie 0.25 apart.
    for (int i = 4; i < 8; ++i)
        EXPECT_NEAR(e->m_pParticles[i]->m_vPosition.x, 1.0f + 0.25f * (i - 3), 1e-5f);
    // One unit holds exactly four gaps of 0.25, so nothing is carried over. The next move of 0.3
    // holds one gap, placing a particle at 2.25 and leaving 0.05 for the following step.
    EXPECT_NEAR(magnitude(e->m_vTrailRemainder), 0.0f, 1e-5f);
    e->m_vPosition = Vector(2.3f, 0, 0);
    e->AnimateParticles(0.1f);
    EXPECT_EQ(e->m_pParticles.count, 9);
    EXPECT_NEAR(e->m_vTrailRemainder.x, 0.05f, 1e-5f);
    EXPECT_NEAR(e->m_pParticles[8]->m_vPosition.x, 2.25f, 1e-5f);
}

TEST(Emitters, ExplosionBurstsOncePerDetonation) {
    EmitterCase c("Explosion");
    PartEmitter* e = c.Make();
    e->Param(kBirthrate) = 5;
    e->Param(kLifeExp) = 100;
    // The event callback is called directly, with the emitter as its last argument. It sets a flag
    // and does not count, so two calls before one step still give a single burst of 5.
    PartEmitter::Detonate(nullptr, "Detonate", e);
    PartEmitter::Detonate(nullptr, "Detonate", e);
    e->AnimateParticles(0.1f);
    EXPECT_EQ(e->m_pParticles.count, 5);
    EXPECT_EQ(e->m_bDetonate, 0);
    // The very next step's detonation is spent without a burst.
    PartEmitter::Detonate(nullptr, "Detonate", e);
    e->AnimateParticles(0.1f);
    EXPECT_EQ(e->m_pParticles.count, 5);
    // A step with no detonation pending separates the spent one from the next. After it, a new
    // detonation bursts again and brings the total from 5 to 10.
    e->AnimateParticles(0.1f);
    PartEmitter::Detonate(nullptr, "Detonate", e);
    e->AnimateParticles(0.1f);
    EXPECT_EQ(e->m_pParticles.count, 10);
}

// A detonation blasts the wind outwards whenever the rate is a whole
// non-zero number; a negative one blasts without particles.
TEST(Emitters, ExplosionBlastFollowsTheWholeRate) {
    // Records the wind call instead of making wind, so the test can tell a blast from a burst of
    // particles and check what was passed on.
    class BlastScene : public COzmScene {
    public:
        BlastScene() : COzmScene("emitter_blast") {}
        void AddPointSourceWind(const Vector&, float radius, float duration, float strength) override {
            ++m_nBlasts;
            m_fRadius = radius;
            m_fDuration = duration;
            m_fStrength = strength;
        }
        int m_nBlasts = 0;
        float m_fRadius = 0, m_fDuration = 0, m_fStrength = 0;
    };
    // The wind and the particles are decided separately: -3 is non-zero, so it blasts, but it
    // yields no particles. Both 0.5 and -0.5 have a whole part of 0 and do neither.
    const struct {
        float rate;
        int blasts;
        int particles;
    } cases[] = {{5, 1, 5}, {-3, 1, 0}, {0, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 0}};
    for (const auto& k : cases) {
        BlastScene scene;
        CurrentScene current(&scene);
        EmitterCase c("Explosion");
        c.node.m_sData.m_fBlastRadius = 2;
        c.node.m_sData.m_fBlastLength = 3;
        PartEmitter* e = c.Make();
        e->Param(kBirthrate) = k.rate;
        e->Param(kLifeExp) = 100;
        PartEmitter::Detonate(nullptr, "Detonate", e);
        e->AnimateParticles(0.1f);
        EXPECT_EQ(scene.m_nBlasts, k.blasts) << k.rate;
        EXPECT_EQ(e->m_pParticles.count, k.particles) << k.rate;
        // The detonation is used up even when the rate gives neither wind nor particles, so it
        // cannot go off in a later step.
        EXPECT_EQ(e->m_bDetonate, 0) << k.rate;
        // The recorded arguments mean something only after a call. Radius and duration come from
        // the node's blast fields, while the strength of 1 is not set by this test.
        if (k.blasts > 0) {
            EXPECT_FLOAT_EQ(scene.m_fRadius, 2.0f);
            EXPECT_FLOAT_EQ(scene.m_fDuration, 3.0f);
            EXPECT_FLOAT_EQ(scene.m_fStrength, 1.0f);
        }
    }
}

// Birthrates past what an emitter can hold spawn up to its live cap and no
// further, whatever the spawn path.
TEST(Emitters, HostileBirthratesStopAtTheLiveParticleCap) {
    // These rates reach beyond what an int can hold: 3e9 is above its maximum, and infinity and
    // NaN have no integer value at all. NaN has to spawn nothing, whereas the huge rates fill the
    // emitter to its cap.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* update;
        int spawnType;
        float birthrate;
        int live;  // after ten steps
    } cases[] = {
        {"Fountain", 0, 1e6f, PartEmitter::kMaxLiveParticles},
        {"Fountain", 0, 3e9f, PartEmitter::kMaxLiveParticles},
        {"Fountain", 0, inf, PartEmitter::kMaxLiveParticles},
        {"Fountain", 0, nan, 0},
        {"Fountain", 1, 1e6f, PartEmitter::kMaxLiveParticles},
        {"Fountain", 1, 3e9f, PartEmitter::kMaxLiveParticles},
        {"Explosion", 0, 3e9f, PartEmitter::kMaxLiveParticles},
        {"Explosion", 0, nan, 0},
        {"Single", 0, 3e9f, 1},
        {"Single", 0, nan, 0},
    };
    for (const auto& k : cases) {
        EmitterCase c(k.update);
        c.node.m_sData.m_nSpawnType = k.spawnType;
        PartEmitter* e = c.Make();
        e->Param(kBirthrate) = k.birthrate;
        e->Param(kRandomBirthRate) = k.birthrate;
        // A life of 100 s far outlasts the ten steps of 0.05 s, so no particle retires and the
        // final count shows the cap alone.
        e->Param(kLifeExp) = 100;
        for (int step = 0; step < 10; ++step) {
            // One loop serves every kind: the move of 1000 units feeds spawning by distance, the
            // detonation feeds the explosion and the step length feeds spawning by time.
            e->m_vPosition = Vector(1000.0f * step, 0, 0);
            PartEmitter::Detonate(nullptr, "Detonate", e);
            e->AnimateParticles(0.05f);
            e->m_fStrikeTimer = 0.0f;
        }
        EXPECT_EQ(e->m_pParticles.count, k.live) << k.update << " " << k.spawnType << " " << k.birthrate;
    }
}

TEST(Emitters, SingleKeepsOneParticleWhileTheRateIsOn) {
    EmitterCase c("Single");
    c.node.m_sData.m_bLoop = 1;
    PartEmitter* e = c.Make();
    e->Param(kBirthrate) = 1;
    e->Param(kLifeExp) = 2;
    e->AnimateParticles(0.5f);
    ASSERT_EQ(e->m_pParticles.count, 1);
    // Together with the first step this makes 0.5 + 4 * 0.6 = 2.9 s, more than the life of 2 s.
    // One particle with an age below 2 shows that it was renewed, not left to grow old or joined
    // by a second.
    for (int i = 0; i < 4; ++i)
        e->AnimateParticles(0.6f);
    EXPECT_EQ(e->m_pParticles.count, 1);
    EXPECT_LT(e->m_pParticles[0]->m_fAge, 2.0f);
    // The total is a global shared by all emitters, so the test compares it with its earlier value
    // and not with a fixed number.
    const int before = totalparticles;
    e->Param(kBirthrate) = 0;
    e->AnimateParticles(0.1f);
    EXPECT_EQ(e->m_pParticles.count, 0);
    EXPECT_EQ(totalparticles, before - 1);
}

// A life of zero still lets the particle exist until the next step checks its age. It then moves
// to the free list, and the next spawn must take it from there instead of allocating.
TEST(Emitters, ZeroLifeRetiresAtTheFirstCheckAndIsReused) {
    EmitterCase c("Fountain");
    PartEmitter* e = c.Make();
    e->Param(kBirthrate) = 10;
    e->Param(kLifeExp) = 0;
    e->AnimateParticles(0.1f);
    ASSERT_EQ(e->m_pParticles.count, 1);
    Particle* first = e->m_pParticles[0];
    // A deeply negative timer holds back the fountain, since a spawn at rate 10 needs 0.1 s
    // gathered. The step then only ages and retires particles.
    e->m_fSpawnTimer = -100.0f;
    e->AnimateParticles(0.01f);
    EXPECT_EQ(e->m_pParticles.count, 0);
    ASSERT_EQ(e->m_pFreeParticles.count, 1);
    e->m_fSpawnTimer = 0.1f;
    e->AnimateParticles(0.0f);
    ASSERT_EQ(e->m_pParticles.count, 1);
    // The same address proves that the particle came back from the free list.
    EXPECT_EQ(e->m_pParticles[0], first);
}

// The particle starts one unit above the floor and falls at 5 units per second, about 0.5 a step,
// so five steps are more than enough to cross z = 0. It must then stop dead 0.02 above the floor,
// with its direction turned to the floor's normal.
TEST(Emitters, ZeroBounceCoefficientLandsOnTheFloor) {
    FloorScene floor;
    CurrentScene current(&floor);
    EmitterCase c("Fountain");
    c.node.EnableBounce();
    PartEmitter* e = c.Make();
    e->m_vPosition = Vector(0, 0, 1);
    e->Param(kBirthrate) = 10;
    e->Param(kLifeExp) = 100;
    e->Param(kVelocity) = -5;  // straight down the emitter's -Z
    e->AnimateParticles(0.1f);
    ASSERT_EQ(e->m_pParticles.count, 1);
    e->m_fSpawnTimer = -100.0f;
    for (int i = 0; i < 5; ++i)
        e->AnimateParticles(0.1f);
    Particle* p = e->m_pParticles[0];
    EXPECT_TRUE(p->m_bLanded);
    EXPECT_NEAR(p->m_vPosition.z, 0.02f, 1e-5f);
    EXPECT_EQ(p->m_vVelocity, Vector());
    EXPECT_EQ(p->m_vDirection, Vector(0, 0, 1));
}

// A point-to-point particle that stops on a hit lands like a free one: it
// rests a little above the surface, beyond the small hit offset.
TEST(Emitters, PointToPointParticlesLandAboveTheSurface) {
    // Runs the same fall for both point-to-point paths. The target lies 10 units below the origin,
    // so the floor is always in the way and the particle has to land before it arrives.
    for (bool bezier : {false, true}) {
        FloorScene floor;
        CurrentScene current(&floor);
        Gob target("emitter_land_target");
        target.SetPosition(Vector(0, 0, -10));
        EmitterCase c("Fountain");
        c.node.EnableBounce();
        c.node.EnablePointToPoint();
        if (bezier)
            c.node.EnablePointToPointSelect();
        PartEmitter* e = c.Make();
        e->m_pTarget.Set(&target);
        e->m_vPosition = Vector(0, 0, 1);
        e->Param(kBirthrate) = 10;
        e->Param(kLifeExp) = 100;
        e->Param(kVelocity) = -5;
        e->Param(kDrag) = 1;           // no drag on the pull
        e->Param(kCombineTime) = 100;  // the Bezier path takes over only at the end
        e->AnimateParticles(0.1f);
        ASSERT_EQ(e->m_pParticles.count, 1);
        e->m_fSpawnTimer = -100.0f;
        Particle* p = e->m_pParticles[0];
        // Stops at the landing, so the checks see the particle as it came to rest. The limit of
        // ten steps ends the loop if it never lands.
        for (int i = 0; i < 10 && !p->m_bLanded; ++i)
            e->AnimateParticles(0.1f);
        EXPECT_TRUE(p->m_bLanded) << bezier;
        // This is 0.005 higher than the 0.02 at which the free particle rests.
        EXPECT_NEAR(p->m_vPosition.z, 0.025f, 1e-5f) << bezier;
        EXPECT_EQ(p->m_vDirection, Vector(0, 0, 1)) << bezier;
        e->m_pTarget.Set(nullptr);
    }
}

// The camera stands at the origin. A particle too far from it in x or y is shifted by 10 units: 7
// becomes -3 and -13 becomes -3. Height is left alone.
TEST(Emitters, WeatherWrapsAroundTheWeatherCamera) {
    Gob camera("emitter_weather_camera");
    COzmObject* old = g_pWeatherCamera;
    g_pWeatherCamera = &camera;
    EmitterCase c("Fountain");
    PartEmitter* e = c.Make();
    e->m_bWeather = 1;
    e->Param(kBirthrate) = 10;
    e->Param(kLifeExp) = 100;
    e->AnimateParticles(0.1f);
    ASSERT_EQ(e->m_pParticles.count, 1);
    e->m_fSpawnTimer = -100.0f;
    e->m_pParticles[0]->m_vPosition = Vector(7, -13, 4);
    // With no time passing, only the wrap can change the position.
    e->AnimateParticles(0.0f);
    EXPECT_NEAR(e->m_pParticles[0]->m_vPosition.x, -3.0f, 1e-5f);
    EXPECT_NEAR(e->m_pParticles[0]->m_vPosition.y, -3.0f, 1e-5f);
    EXPECT_EQ(e->m_pParticles[0]->m_vPosition.z, 4.0f);
    // The global must not keep pointing at the camera, which is a local of this test.
    g_pWeatherCamera = old;
}

TEST(Emitters, ManyParticlesSampleTheWindOneInSix) {
    FloorScene scene;
    CurrentScene current(&scene);
    // The two totals lie on either side of the limit at which samples are shared: 60 particles
    // take 60 / 6 = 10 samples, while 49 take one each.
    for (int total : {60, 49}) {
        EmitterCase c("Fountain");
        c.node.EnableAffectedByWind();
        PartEmitter* e = c.Make();
        e->m_vPosition = Vector(0, 0, 5);
        e->Param(kLifeExp) = 100;
        // Gets the emitter's first step over before the particles are added by hand, so that the
        // measured step is an ordinary one.
        e->AnimateParticles(0.0f);
        for (int i = 0; i < total; ++i)
            e->TakeParticle(0.1f);
        // Drops the samples counted during the setup and the previous round.
        scene.m_nWindSamples = 0;
        e->AnimateParticles(0.5f);
        EXPECT_EQ(scene.m_nWindSamples, total == 60 ? 10 : 49);
        // Everyone moved with the wind, sampled or shared.
        EXPECT_NEAR(e->m_pParticles[total - 1]->m_vPosition.x, 0.5f, 1e-5f);
    }
}

// The point is that the steps return at all: a search for a direction outside the dead space can
// never succeed here, and the spread is negative. The seed keeps the random draws the same on each
// run.
TEST(Emitters, DeadSpaceAndNegativeSpreadEnd) {
    srand_wincompatible(3);
    EmitterCase c("Fountain");
    c.node.m_sData.m_fDeadSpace = 2.0f;  // beyond a right angle: no direction qualifies
    PartEmitter* e = c.Make();
    e->Param(kBirthrate) = 10;
    e->Param(kLifeExp) = 100;
    e->Param(kSpread) = -3.0f;
    e->Param(kVelocity) = 1.0f;
    e->AnimateParticles(0.2f);
    e->AnimateParticles(0.2f);
    EXPECT_GT(e->m_pParticles.count, 0);
}

TEST(Emitters, SpriteCellsAndLifeInterpolation) {
    EmitterCase c("Fountain");
    c.node.m_sData.m_nXGrid = 4;
    c.node.m_sData.m_nYGrid = 2;
    PartEmitter* e = c.Make();
    float cell[4];
    // In a grid of 4 by 2, cell 5 is column 1 of row 1. That gives u from 0.25 to 0.5 and v from 0
    // to 0.5, so rows are counted from the top while v grows upwards.
    e->SpriteCell(5, cell);
    EXPECT_FLOAT_EQ(cell[0], 0.25f);
    EXPECT_FLOAT_EQ(cell[1], 0.5f);
    EXPECT_FLOAT_EQ(cell[2], 0.0f);
    EXPECT_FLOAT_EQ(cell[3], 0.5f);
    // The emitter reads the grid from its node at each call, so a change after Make takes effect.
    // A zero grid counts as one cell that covers the whole texture.
    c.node.m_sData.m_nXGrid = c.node.m_sData.m_nYGrid = 0;
    e->SpriteCell(0, cell);
    EXPECT_FLOAT_EQ(cell[1], 1.0f);
    EXPECT_FLOAT_EQ(cell[3], 1.0f);

    e->m_vColorStart = Vector(0, 0, 0);
    e->m_vColorMid = Vector(0.5f, 0.5f, 0.5f);
    e->m_vColorEnd = Vector(1, 1, 1);
    e->Param(kSizeStart) = 1.0f;
    e->Param(kSizeEnd) = 3.0f;
    e->Param(kLifeExp) = 2.0f;
    Vector colour;
    float alpha, w, h;
    // The first argument is the fraction of life, not seconds. Size runs from 1 to 3 and is 2 at
    // the halfway point, and the results are half extents, hence 1.
    e->Interpolate(0.5f, colour, alpha, w, h);  // two keys, halfway
    EXPECT_FLOAT_EQ(colour.x, 0.5f);
    EXPECT_FLOAT_EQ(w, 1.0f);
    EXPECT_FLOAT_EQ(h, 1.0f);
    e->Param(kPercentStart) = 0.2f;
    e->Param(kPercentMid) = 0.5f;
    e->Param(kPercentEnd) = 0.8f;
    // Before the start key at 0.2 the start values hold, so the half extent is 1 / 2 = 0.5. At
    // 0.35, midway between the keys at 0.2 and 0.5, the colour is halfway from 0 to 0.5; past 0.8
    // the end colour holds.
    e->Interpolate(0.1f, colour, alpha, w, h);
    EXPECT_FLOAT_EQ(colour.x, 0.0f);
    EXPECT_FLOAT_EQ(w, 0.5f);
    EXPECT_FLOAT_EQ(h, 0.5f);
    e->Interpolate(0.35f, colour, alpha, w, h);
    EXPECT_FLOAT_EQ(colour.x, 0.25f);
    e->Interpolate(0.9f, colour, alpha, w, h);
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
}

// A looping sequence that passes its last frame starts again at the first,
// however many frame periods the step spans.
TEST(Emitters, LoopingFramesRestartAtTheFirst) {
    EmitterCase c("Fountain");
    c.node.m_sData.m_bLoop = 1;
    PartEmitter* e = c.Make();
    e->Param(kLifeExp) = 100;
    e->Param(kFrameStart) = 0;
    e->Param(kFrameEnd) = 3;
    Particle* p = e->TakeParticle(0.0f);
    ASSERT_NE(p, nullptr);
    // Overshoot is dropped, not wrapped: frame 2 plus three periods would be 5, which modulo four
    // frames gives 1, but the expected frame is 0. The last two rows stay within the sequence and
    // advance by one.
    struct {
        int frame;
        float age;  // in periods of 0.25 s
        int expected;
    } cases[] = {{3, 1, 0}, {3, 2, 0}, {2, 3, 0}, {1, 1, 2}, {2, 1, 3}};
    for (const auto& k : cases) {
        p->m_nFrame = k.frame;
        p->m_fAge = k.age * 0.25f;
        // One particle serves all rows, so both frame times are cleared to stop a row from
        // inheriting progress from the last.
        p->m_fFrameTime = p->m_fLastFrameTime = 0.0f;
        e->updateParticleFrame(0.25f);
        EXPECT_EQ(p->m_nFrame, k.expected) << k.frame << " after " << k.age;
    }
}

TEST(Emitters, LightningBoltToATarget) {
    srand_wincompatible(11);
    Gob target("emitter_bolt_target");
    target.SetPosition(Vector(10, 0, 0));
    EmitterCase c(nullptr, "Linked");
    c.node.m_sData.m_nBranches = 2;
    LightningEmitter* e = c.Make()->AsLightningEmitter();
    ASSERT_NE(e, nullptr);
    e->Param(kLightningSubDiv) = 2;
    e->Param(kNumControlPts) = 0.25f;
    e->Param(kLightningScale) = 1;
    e->Param(kLightningRadius) = 1;
    e->Param(kLightningZigzag) = 30;
    e->Param(kTangentLength) = 1;
    // No target yet: no bolt.
    e->AnimateParticles(0.1f);
    EXPECT_EQ(e->m_pParticles.count, 0);
    // A target bound after the first step still gets its bolt.
    e->m_pTarget.Set(&target);
    e->AnimateParticles(0.1f);
    // The emitter writes its own birthrate from the bolt's length: 10 units * 2 per unit + 2 = 22
    // points. The control points follow the same pattern, with 10 * 0.25 = 2.5 counted as 3, plus
    // 2, making 5.
    EXPECT_FLOAT_EQ(e->Param(kBirthrate), 22.0f);
    ASSERT_EQ(e->m_pParticles.count, 22);
    EXPECT_EQ(e->m_vControlPoints.count, 5);
    EXPECT_EQ(e->m_vPointOffsets[0], Vector());
    // Both ends of the bolt are pinned, the first point to the emitter and the last to the target,
    // whatever the zigzag does between them.
    EXPECT_EQ(e->m_pParticles[0]->m_vPosition, Vector());
    EXPECT_EQ(e->m_pParticles[21]->m_vPosition, Vector(10, 0, 0));
    EXPECT_LE(e->m_nActiveBranches, 2);
    // The bolt follows its target rigidly between strikes.
    e->Param(kLightningDelay) = 100;
    e->Param(kControlPtDelay) = 100;
    target.SetPosition(Vector(0, 10, 0));
    e->AnimateParticles(0.1f);
    EXPECT_NEAR(e->m_pParticles[21]->m_vPosition.y, 10.0f, 1e-4f);
    EXPECT_NEAR(e->m_pParticles[21]->m_vPosition.x, 0.0f, 1e-4f);
    // A huge point count is capped.
    e->Param(kBirthrate) = 1e9f;
    e->AnimateParticles(0.1f);
    EXPECT_EQ(e->m_pParticles.count, LightningEmitter::kMaxBoltPoints);
    e->m_pTarget.Set(nullptr);
}

// A strike whose start moves inside the emitter area lays the first points
// on the blend of the current and previous control curves, the moved start
// blended like every other control point.
TEST(Emitters, LightningStartOnTheBlendedCurve) {
    srand_wincompatible(5);
    Gob target("emitter_blend_target");
    target.SetPosition(Vector(10, 0, 0));
    EmitterCase c(nullptr, "Linked");
    LightningEmitter* e = c.Make()->AsLightningEmitter();
    ASSERT_NE(e, nullptr);
    // The target is 10 units away, so 10 * 0.3 + 2 = 5 bolt points and 10 * 0.1 + 2 = 3 control
    // points. Five points over two segments put particle 1 in the middle of the first.
    e->Param(kLightningSubDiv) = 0.3f;   // 5 bolt points
    e->Param(kNumControlPts) = 0.1f;     // 3 control points
    e->Param(kControlPtDelay) = 1.0f;    // blend weight = control timer
    e->Param(kXSize) = 100.0f;           // the start moves at every strike
    e->m_pTarget.Set(&target);
    e->AnimateParticles(0.5f);  // renews the control points and strikes
    ASSERT_EQ(e->m_pParticles.count, 5);
    ASSERT_EQ(e->m_vControlPoints.count, 3);
    // Copied by value before the next step, which may change the stored curve.
    const Vector previousStart = e->m_vPreviousControlPoints[0];
    e->AnimateParticles(0.5f);  // strikes halfway between renewals
    const Vector start = e->m_pParticles[0]->m_vPosition;
    // If the start had not moved, the blended and the unblended start would coincide and the check
    // below would prove nothing.
    ASSERT_GT(magnitude(start - previousStart), 1e-3f);
    // No tangents: particle 1 lies halfway along the first segment.
    const Vector blendedStart = start * 0.5f + previousStart * 0.5f;
    // The control timer stands at 0.5 of a delay of 1, so both starts weigh half. The middle
    // control point is (5, 0, 0) in both curves, and particle 1 is the mean of it and the blended
    // start.
    const Vector expected = (blendedStart + Vector(5, 0, 0)) * 0.5f;
    const Vector got = e->m_pParticles[1]->m_vPosition;
    EXPECT_NEAR(got.x, expected.x, 1e-4f);
    EXPECT_NEAR(got.y, expected.y, 1e-4f);
    EXPECT_NEAR(got.z, expected.z, 1e-4f);
    EXPECT_EQ(e->m_vCurrentControlPoints[0], start);
    e->m_pTarget.Set(nullptr);
}

TEST(Emitters, ParticleCountThroughTheObject) {
    Gob object("emitter_count_owner");
    // An unknown name is answered with -1, which keeps it apart from an emitter that has no
    // particles.
    EXPECT_EQ(object.GetEmitterParticleCount("nothing"), -1);
}
