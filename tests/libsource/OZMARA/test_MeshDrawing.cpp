// Mesh drawing over recording GL tables: the render-path choice, the
// material set-up and its cache, the part walk, the vertex primitives and
// the vertex programs' rebuild rule.
#include "MeshDrawFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "COzmInternal.h"
#include "LightManager.h"
#include "NewCOzmObject.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "SceneRender.h"
#include "TileData.h"

using scenetest::ModelBuilder;

namespace {

// The tests build an object with two drawable meshes, draw it or set up its material through
// recording GL tables, and compare the counters and values in meshtest::Log(). The counters add up
// across a test, so expected numbers are totals unless a test resets them first. Material set-up
// and program assembly skip work already done, through state that is shared between parts or kept
// over a pass, so the order of calls inside a test matters. The fixture resets the material cache
// before each test and deletes the object while the recorders are still installed. Tests that
// replace further table entries or globals put them back themselves where later cleanup could
// reach them.
class MeshDrawTest : public qeltest::TextureCacheTest {
protected:
    void SetUp() override {
        TextureCacheTest::SetUp();
        meshtest::InstallRecorders();
        // Marks the last material as stale, so the first Mat() of a test reaches GL whatever an
        // earlier test left in the static cache.
        PartTriMesh::m_bMaterialHasChanged = true;
        g_OzmMaterialCache = OzmMaterialCache{};
    }
    void TearDown() override {
        // Deletion comes before the recorders and textures go, since destroying the object can
        // still call into both. For tests that build no object this deletes null, which does
        // nothing.
        delete m_pGob;
        meshtest::UninstallRecorders();
        TextureCacheTest::TearDown();
    }

    // root (dummy) > mesh "a" > mesh "b"; both drawable quads.
    Gob* MakeObject(const char* name) {
        // The local c holds the mesh named "b", because b is the builder here.
        ModelBuilder b(name);
        MdlNode* root = b.Dummy("root");
        MdlNodeTriMesh* a = b.Add(new MdlNodeTriMesh, "a", root);
        MdlNodeTriMesh* c = b.Add(new MdlNodeTriMesh, "b", a);
        meshtest::MakeDrawable(b.m_pModel, a);
        meshtest::MakeDrawable(b.m_pModel, c);
        // The fixture owns one object at a time; a second MakeObject in the same test would
        // overwrite the pointer and leak the first.
        m_pGob = NewCOzmObject(name, nullptr, nullptr, nullptr);
        return m_pGob;
    }
    // The cast is unchecked, so the name must be that of a mesh part, not of the dummy root.
    PartTriMesh* Mesh(const char* name) { return static_cast<PartTriMesh*>(m_pGob->GetPart(name)); }
    COzmTexture* Loaded(const char* name) {
        AddImage(name, 4, 4, 4);
        COzmTexture* texture = Reference(name);
        // Referencing a texture does not load it yet; this call does. The render-path test leaves
        // it out for its bump map on purpose.
        OzmTextureMakeCurrent();
        return texture;
    }

    Gob* m_pGob = nullptr;
};

// The codes follow an order of precedence: a water alpha below 1 gives the plain path 1 even with
// an environment map. Otherwise environment plus loaded lightmap gives 8, environment alone 11,
// lightmap alone 13, and a bump map with tangents 6.
TEST_F(MeshDrawTest, RenderPathFollowsTheMaterial) {
    MakeObject("paths");
    PartTriMesh* part = Mesh("a");
    Material* material = part->m_pMaterial;
    auto* node = part->m_pNode->AsMdlNodeTriMesh();
    COzmTexture* env = Loaded("envmap");
    COzmTexture* lightmap = Loaded("lightmap");
    AddImage("bumps", 4, 4, 4);
    COzmTexture* bumps = Reference("bumps");  // not loaded yet: counts as a bump map
    struct Case {
        float waterAlpha;
        bool environment, lightmapped, lightmapLoaded, bump, tangents;
        int code;
    } cases[] = {
        {0.5f, true, false, true, false, false, 1},  {1.0f, true, true, true, false, false, 8},
        {1.0f, true, false, true, false, false, 11}, {1.0f, false, true, true, false, false, 13},
        {1.0f, true, true, false, false, false, 11}, {1.0f, false, true, false, false, false, 1},
        {1.0f, false, false, true, true, true, 6},   {1.0f, false, false, true, true, false, 1},
        {1.0f, false, false, true, false, true, 1},
    };
    for (const Case& c : cases) {
        material->m_fWaterAlpha = c.waterAlpha;
        material->m_pEnvMapTexture.Set(c.environment ? env : nullptr);
        node->m_bLightmapped = c.lightmapped ? 1 : 0;
        // A mesh flagged as lightmapped whose texture is the null texture is treated as having no
        // lightmap: with an environment map it falls from 8 to 11, without one from 13 to 1.
        material->m_pTextures[1].Set(c.lightmapLoaded ? lightmap : OzmTextureGetNULL());
        material->m_pBumpMapTexture.Set(c.bump ? bumps : nullptr);
        // The tangent offset is -1 when there is none; 0 is a valid offset. A bump map without
        // tangents stays on path 1.
        node->m_nOffsetTangentBasis = c.tangents ? 0 : -1;
        // The pointer difference prints the index of the failing row.
        EXPECT_EQ(part->GetRenderPath(), c.code) << &c - cases;
    }
    // The object's own environment map counts as well.
    // The slots are the fixture's references: they leave without a release.
    material->m_pEnvMapTexture.Set(nullptr);
    material->m_pBumpMapTexture.Set(nullptr);
    node->m_bLightmapped = 0;
    m_pGob->m_pEnvironmentMap.Set(env);
    // The material has no environment map at this point, so the code 11 comes from the object
    // alone.
    EXPECT_EQ(part->GetRenderPath(), 11);
    m_pGob->m_pEnvironmentMap.Set(nullptr);
    // Emptied before teardown deletes the object, for the same reason as the slots above.
    material->m_pTextures[1].Set(nullptr);
}

// One full material set-up makes three GL calls, so the counter moves in threes or not at all.
TEST_F(MeshDrawTest, MaterialSetUpSkipsRepeatsAndShiftsColours) {
    MakeObject("colours");
    PartTriMesh* a = Mesh("a");
    PartTriMesh* b = Mesh("b");
    a->Mat();
    EXPECT_EQ(meshtest::Log().materialCalls, 3);
    // The cache is shared by all parts: it compares against what GL last received, not against
    // what this part last sent.
    b->Mat();  // same colours and alpha: nothing reaches GL
    EXPECT_EQ(meshtest::Log().materialCalls, 3);
    // The flag forces the next set-up through although the values match.
    PartTriMesh::m_bMaterialHasChanged = true;
    b->Mat();
    EXPECT_EQ(meshtest::Log().materialCalls, 6);
    // Colour shifting multiplies the part's alpha by the object's.
    a->m_fAlpha = 0.8f;
    m_pGob->m_fAlpha = 0.5f;
    a->Mat();
    ASSERT_EQ(meshtest::Log().lastDiffuse.size(), 4u);
    // Without colour shifting the object's alpha of 0.5 has no effect on the part's 0.8.
    EXPECT_FLOAT_EQ(meshtest::Log().lastDiffuse[3], 0.8f);
    m_pGob->m_nColourShifting = 1;
    m_pGob->m_vColourShift = Vector(0.5f, 1.0f, 1.0f);
    a->Mat();
    // With shifting on, 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(meshtest::Log().lastDiffuse[3], 0.4f);
    // The shift also scales the node's diffuse colour component by component; red is halved.
    EXPECT_FLOAT_EQ(meshtest::Log().lastDiffuse[0], 0.5f * a->m_pNode->AsMdlNodeTriMesh()->m_vDiffuse.x);
}

TEST_F(MeshDrawTest, PartsWithoutObjectNeedAMaterialOnlyWhenNotPlainWhite) {
    MakeObject("plain");
    PartTriMesh* a = Mesh("a");
    // Detached from its object, the part is judged by its own colours.
    a->m_pGob = nullptr;
    auto* node = a->m_pNode->AsMdlNodeTriMesh();
    node->m_vDiffuse = Vector(1, 1, 1);
    // White diffuse and no self-illumination make the part plain, so the white GL already holds
    // will do.
    a->m_vSelfIllumColor = Vector(0, 0, 0);
    a->Mat();  // white after a part that needed one: set to white once
    EXPECT_EQ(meshtest::Log().materialCalls, 3);
    a->Mat();
    // White is already set, so the second plain part costs nothing.
    EXPECT_EQ(meshtest::Log().materialCalls, 3);
    a->m_pMaterial->m_bDecal = true;  // a decal always needs one, emission white
    a->Mat();
    // A decal goes through the full set-up even with plain colours, adding three calls to the
    // first three.
    EXPECT_EQ(meshtest::Log().materialCalls, 6);
    a->m_pMaterial->m_bDecal = false;
    // The owner is put back so that the fixture deletes a complete object.
    a->m_pGob = m_pGob;
}

TEST_F(MeshDrawTest, PartWalkSkipsFaintPartsAndKeepsChildrenOfHiddenMeshes) {
    MakeObject("walk");
    PartTriMesh* a = Mesh("a");
    // An alpha of 0.001 still counts as too faint, 0.0011 is drawn. NaN is drawn too, because a
    // comparison with NaN is false and so the skip does not apply. The draws column counts both
    // meshes: 1 means that "a" was skipped and its child "b" was still drawn.
    struct Case {
        float alpha;
        unsigned char render;
        int draws;
    } cases[] = {
        {0.001f, 1, 1},
        {0.0011f, 1, 2},
        {std::numeric_limits<float>::quiet_NaN(), 1, 2},
        {1.0f, 0, 1},
    };
    for (const Case& c : cases) {
        a->m_fAlpha = c.alpha;
        a->m_pNode->AsMdlNodeTriMesh()->m_bRender = c.render;
        meshtest::Log().draws = 0;
        meshtest::Log().pushes = meshtest::Log().pops = 0;
        m_pGob->Render(false);
        EXPECT_EQ(meshtest::Log().draws, c.draws) << &c - cases;
        // Skipped parts must leave the matrix stack balanced, or everything drawn after them would
        // be misplaced.
        EXPECT_EQ(meshtest::Log().pushes, meshtest::Log().pops);
    }
    // The last case left the mesh switched off; the counts below need it back.
    a->m_pNode->AsMdlNodeTriMesh()->m_bRender = 1;
    // Scale 1 issues no object scale; each part's own scale always applies.
    meshtest::Log().scales = 0;
    m_pGob->Render(false);
    // One scale each for the root and the two meshes.
    EXPECT_EQ(meshtest::Log().scales, 3);
    m_pGob->m_fObjectScale = 2.0f;
    meshtest::Log().scales = 0;
    m_pGob->Render(false);
    // The object's own scale of 2 adds one call to the three of the parts.
    EXPECT_EQ(meshtest::Log().scales, 4);
    // A tree deeper than the budget stops at it.
    rendermaxdepth = 1;
    meshtest::Log().draws = 0;
    m_pGob->Render(false);
    // With a budget of 1 the walk gets from the root to "a" and stops before "b".
    EXPECT_EQ(meshtest::Log().draws, 1);
    // The budget is a global, so a low value left here would cut off the drawing in later tests.
    rendermaxdepth = 999999;
}

// Static geometry that the scene draws without an object applies its own
// local transform (position, orientation and scale); a part of an object
// leaves all of it to the part walk.
TEST_F(MeshDrawTest, PartsWithoutObjectDrawUnderTheirOwnLocalTransform) {
    MakeObject("static");
    PartTriMesh* a = Mesh("a");
    a->m_fScale = 2.0f;
    // Static so that the lambda, which captures nothing, can reach it.
    static std::vector<float> scales;
    g_OzmGlMesh.Scalef = [](float x, float y, float z) { scales.insert(scales.end(), {x, y, z}); };
    // The null owner comes first, so the loop ends with the part attached to its object again,
    // ready for teardown.
    for (Gob* owner : {static_cast<Gob*>(nullptr), m_pGob}) {
        a->m_pGob = owner;
        scales.clear();
        meshtest::Log().draws = meshtest::Log().pushes = meshtest::Log().pops = 0;
        a->Draw(false);
        EXPECT_EQ(meshtest::Log().draws, 1);
        // The matrix is saved just when the part applies its own transform; under an object the
        // part walk has already done so.
        EXPECT_EQ(meshtest::Log().pushes, owner == nullptr ? 1 : 0);
        EXPECT_EQ(meshtest::Log().pushes, meshtest::Log().pops);
        // The scale is sent exactly once, as 2 on each axis.
        const std::vector<float> expected = owner == nullptr ? std::vector<float>{2.0f, 2.0f, 2.0f}
                                                             : std::vector<float>{};
        EXPECT_EQ(scales, expected);
    }
}

TEST_F(MeshDrawTest, ObjectsWithoutGeometryOnlyFollowTheirTransform) {
    MakeObject("blurred");
    m_pGob->SetPosition(Vector(1, 2, 3));
    m_pGob->m_bMotionBlurred = true;
    blurbucket.Reset();
    m_pGob->Render(false);
    // Rendering queues the object for the later blur pass and leaves the previous position behind,
    // since the blur needs the distance between the two.
    ASSERT_EQ(blurbucket.count, 1);
    EXPECT_FALSE(equal(m_pGob->m_vPreviousPosition, m_pGob->GetPosition()));
    m_pGob->RenderBlur();
    // RenderBlur closes the gap, so the next frame's blur starts from the current position.
    EXPECT_TRUE(equal(m_pGob->m_vPreviousPosition, m_pGob->GetPosition()));
    // The bucket is global and still lists this object; emptying it keeps the pointer from
    // outliving the test.
    blurbucket.Reset();
    m_pGob->m_bMotionBlurred = false;
    m_pGob->SetPosition(Vector(4, 5, 6));
    m_pGob->m_bHasGeometry = false;
    meshtest::Log().draws = 0;
    m_pGob->Render(false);
    EXPECT_EQ(meshtest::Log().draws, 0);
    // Nothing is drawn, but the previous position still follows; otherwise a later blur would
    // stretch back to an old place.
    EXPECT_TRUE(equal(m_pGob->m_vPreviousPosition, Vector(4, 5, 6)));
}

TEST_F(MeshDrawTest, VertexSizesFollowTheLayout) {
    MakeObject("sizes");
    PartTriMesh* a = Mesh("a");
    EXPECT_EQ(a->m_pPrimitive->m_nVertexSize, 6u + 2u * 2);
    // -1 marks a pool that was not allocated.
    EXPECT_EQ(a->m_pPrimitive->m_nFogArrayPool, -1);
    EXPECT_EQ(a->m_pPrimitive->AsVertexPrimitiveSkinned(), nullptr);
    EXPECT_EQ(a->m_pPrimitive->AsVertexPrimitiveFlat(), a->m_pPrimitive);
    auto* node = a->m_pNode->AsMdlNodeTriMesh();
    // The primitive works out its layout in the constructor, so the flag has to be set before one
    // is built. Here the size grows from 10 to 12.
    node->m_bAnimateUV = 1;
    VertexPrimitiveFlat animated(a);
    EXPECT_EQ(animated.m_nVertexSize, 2u + 6u + 4u);
    node->m_bAnimateUV = 0;
    const uint16_t vertices = node->m_nVertexCount;
    // A mesh without vertices gets size 1, not 0, and no pools.
    node->m_nVertexCount = 0;
    VertexPrimitiveAnim empty(a);
    EXPECT_EQ(empty.m_nVertexSize, 1u);
    EXPECT_EQ(empty.m_nPositionPool, -1);
    EXPECT_EQ(empty.m_nFogArrayPool, -1);
    // The original count returns before the two local primitives and the object are destroyed.
    node->m_nVertexCount = vertices;
}

TEST_F(MeshDrawTest, OneObjectLitAloneTurnsTheColourArrayOff) {
    MakeObject("colourarray");
    PartTriMesh* a = Mesh("a");
    a->m_pNode->AsMdlNodeTriMesh()->m_nVertexFlags |= MdlNodeTriMesh::kVertexColor;
    std::vector<std::string> states;
    // The lambdas cannot capture, so they reach this run's list through a static pointer. It
    // dangles once the test returns, which is why the table entries must be restored.
    static std::vector<std::string>* seen;
    seen = &states;
    // The entries go back when the case ends: the teardown's freed pools
    // turn the arrays in them off, after this case's list is gone.
    struct Restore {
        decltype(g_OzmGlBackEnd.EnableClientState) enable = g_OzmGlBackEnd.EnableClientState;
        decltype(g_OzmGlBackEnd.DisableClientState) disable = g_OzmGlBackEnd.DisableClientState;
        ~Restore() {
            g_OzmGlBackEnd.EnableClientState = enable;
            g_OzmGlBackEnd.DisableClientState = disable;
        }
    } restore;
    g_OzmGlBackEnd.EnableClientState = [](unsigned a) { seen->push_back(meshtest::Hex("on", a)); };
    g_OzmGlBackEnd.DisableClientState = [](unsigned a) { seen->push_back(meshtest::Hex("off", a)); };
    a->m_pPrimitive->Rebuild();
    a->m_pPrimitive->SetupVertexArraysStandard();
    // Setting up the arrays carries out the pending rebuild and clears the flag.
    EXPECT_EQ(a->m_pPrimitive->m_bRebuild, 0);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states[0], "on 8076");  // GL_COLOR_ARRAY
    states.clear();
    g_pOnlyGob = m_pGob;
    a->m_pPrimitive->SetupVertexArraysStandard();
    // Cleared before the assertions: a failing ASSERT leaves the function at once and would keep
    // the global set for later tests.
    g_pOnlyGob = nullptr;
    ASSERT_FALSE(states.empty());
    // The mesh still has vertex colours, so the lone object is what turns the array off.
    EXPECT_EQ(states[0], "off 8076");
}

// Calling OzmVertexProgramMakeCurrent starts a new pass. Within a pass a program is assembled when
// it has no object yet, or when it is lit, the head light is on and it has not been assembled in
// this pass.
TEST_F(MeshDrawTest, ProgramsAssembleAtMostOncePerPass) {
    VertexProgram a(szStandardVPARB), b(szStandardCubeVPARB);
    const short headLight = COzmInternal::m_nHeadLightEnabled;
    // With the head light off no program has a reason to be assembled again.
    COzmInternal::m_nHeadLightEnabled = 0;
    OzmVertexProgramMakeCurrent();
    a.Enable(nullptr, true);
    a.Enable(nullptr, true);
    EXPECT_EQ(meshtest::Log().programLoads, 1);
    EXPECT_NE(a.GetId(), 0u);
    EXPECT_EQ(a.GetSource().substr(a.GetSource().size() - 3), "END");
    // Alternating programs: each assembled once in the pass.
    for (int i = 0; i < 3; ++i) {
        a.Enable(nullptr, true);
        b.Enable(nullptr, true);
    }
    // One load from before plus one for b; switching back and forth adds none.
    EXPECT_EQ(meshtest::Log().programLoads, 2);
    // With the head light on, a lit program is assembled again once a pass;
    // an unlit one never.
    COzmInternal::m_nHeadLightEnabled = 1;
    // The programs' ids are reported as existing objects, so the reloads counted next come from
    // the head light rule and not from a lost program.
    g_OzmGlMesh.IsProgramARB = [](unsigned) -> unsigned char { return 1; };
    OzmVertexProgramMakeCurrent();
    a.Enable(nullptr, true);
    b.Enable(nullptr, true);
    a.Enable(nullptr, true);
    // Two more loads, one for each program; the second use of a in the same pass adds none.
    EXPECT_EQ(meshtest::Log().programLoads, 4);
    b.Enable(nullptr, false);
    OzmVertexProgramMakeCurrent();
    b.Enable(nullptr, false);
    // The head light is still on and a new pass has begun, but an unlit program does not depend on
    // it.
    EXPECT_EQ(meshtest::Log().programLoads, 4);
    // A new scene (a reset) sends every program back to no object.
    VertexProgramManager::ResetVertexPrograms();
    EXPECT_EQ(a.GetId(), 0u);
    EXPECT_EQ(a.IsBuilt(), 0);
    OzmVertexProgramMakeCurrent();
    a.Enable(nullptr, false);
    // Unlit, yet loaded: after the reset the program has no object, so it must be assembled.
    EXPECT_EQ(meshtest::Log().programLoads, 5);
    COzmInternal::m_nHeadLightEnabled = headLight;
}

// A fog scale of 0 gives the thickest fog and 1 leaves the scene's fog alone, so a fully faded-in
// tile sends no fog values.
TEST_F(MeshDrawTest, TilesFadingIntoTheFogThickenItAroundTheirParts) {
    MakeObject("tilefog");
    Scene scene("tilefogscene");
    scene.m_bFog = 0;
    scene.m_fFogNear = 10.0f;
    scene.m_fFogFar = 50.0f;
    m_pGob->AttachToScene(&scene);
    TileData tile;
    m_pGob->m_pTile = &tile;
    static std::vector<std::pair<unsigned, float>> fog;
    g_OzmGlScene.Fogf = [](unsigned name, float value) { fog.emplace_back(name, value); };
    for (float scale : {0.0f, 1.0f}) {
        fog.clear();
        meshtest::Log().calls.clear();
        tile.m_fFogScale = scale;
        m_pGob->Render(false);
        if (scale == 1.0f) {
            EXPECT_TRUE(fog.empty());
            continue;
        }
        // Thickened: start 0, end 0.1; then the scene's own values again.
        ASSERT_EQ(fog.size(), 6u);
        EXPECT_EQ(fog[1], std::make_pair(kOzmGlFogStart, 0.0f));
        EXPECT_EQ(fog[2], std::make_pair(kOzmGlFogEnd, 0.1f));
        EXPECT_EQ(fog[4], std::make_pair(kOzmGlFogStart, 10.0f));
        EXPECT_EQ(fog[5], std::make_pair(kOzmGlFogEnd, 50.0f));
        // The scene's fog is off, so it is switched off again.
        EXPECT_EQ(meshtest::Log().calls.back(), "disable b60");
    }
    // The tile and the scene are locals that die before the fixture deletes the object, so the
    // object must let go of both first.
    m_pGob->m_pTile = nullptr;
    m_pGob->AttachToScene(nullptr);
}

// Of the two numbers passed, the first is the kind used for a glowing object and the second the
// kind for the rest; an illuminated object gets the second plus 36.
TEST_F(MeshDrawTest, PsiSightPicksTheGlowPlainOrIlluminatedKind) {
    MakeObject("psi");
    static std::vector<int> kinds;
    kinds.clear();
    auto* shading = GLRender::pfuncEnablePixelShaders;
    GLRender::pfuncEnablePixelShaders = [](int kind, COzmTexture*, COzmTexture*, COzmTexture*, COzmTexture*) {
        kinds.push_back(kind);
    };
    SetupPsiSightShader(nullptr, 50, 56, nullptr, nullptr, nullptr, nullptr, false);
    // Without an object the alpha is 1; non-psi blending lowers it to 0.75 below.
    EXPECT_EQ(GLRender::m_PsiSightColor[3], 1.0f);
    m_pGob->SetNonPsiBlending(true);
    SetupPsiSightShader(m_pGob, 51, 57, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(GLRender::m_PsiSightColor[3], 0.75f);
    m_pGob->EnableIllumination(true, 0.2f, 0.4f, 0.6f);
    SetupPsiSightShader(m_pGob, 52, 58, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_FLOAT_EQ(GLRender::m_PerInstanceIllumination[1], 0.4f);
    // The glow pulses its alpha between half and all of the glow's.
    m_pGob->SetPsiGlowColor(1.0f, 0.5f, 0.25f, 0.8f);
    m_pGob->EnablePsiGlow(true);
    float low = 1.0f, high = 0.0f;
    // Steps of 8 ms over about two seconds sample the pulse finely enough to come within 0.001 of
    // both ends: 0.4, half of the glow's 0.8, and 0.8 itself.
    for (uint32_t ms = 0; ms < 2048; ms += 8) {
        g_SceneRender_CurrentTime_ms = ms;
        SetupPsiSightShader(m_pGob, 53, 59, nullptr, nullptr, nullptr, nullptr, false);
        low = std::min(low, GLRender::m_PsiSightColor[3]);
        high = std::max(high, GLRender::m_PsiSightColor[3]);
    }
    g_SceneRender_CurrentTime_ms = 0;
    EXPECT_NEAR(low, 0.4f, 0.001f);
    EXPECT_NEAR(high, 0.8f, 0.001f);
    // Restored before the ASSERT, which could leave the function early with the recorder still in
    // place.
    GLRender::pfuncEnablePixelShaders = shading;
    ASSERT_GE(kinds.size(), 4u);
    // The fourth call is the first of the glow loop. Illumination is still on at that point, so
    // its kind of 53 also shows that the glow takes precedence.
    EXPECT_EQ(std::vector<int>(kinds.begin(), kinds.begin() + 4), (std::vector<int>{56, 57, 58 + 36, 53}));
}

}  // namespace
