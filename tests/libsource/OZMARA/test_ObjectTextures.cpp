// Re-skinning of scene objects: down-sampling, texture swaps, layered
// replacement, the bumped-out overlay and its blending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gob.h"
#include "KeywordModelFixture.h"
#include "Material.h"
#include "NewCOzmObject.h"
#include "Part.h"

namespace {

using keywordtest::KeywordModelTest;

TEST(ObjectTextures, TheLastBlendingLineWins) {
    struct Case {
        const char* text;
        int first;
        int second;
    } cases[] = {
        {"", 0, 1},
        {"mipmap 0\n", 0, 1},
        {"blending additive\n", 0, 2},
        {"blending additive\n\t  BLENDING punchthrough\n", 2, 3},
        {"blending punchthrough\nblending additive", 0, 2},
        {"blending punchthrough\nblending glow\n", 2, 3},  // an unknown word keeps the pair
        {"blendingadditive\nxblending punchthrough\n", 0, 1},
        {"blending\n", 0, 1},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        int pair[2] = {-1, -1};
        FindTextureBlending(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), pair);
        EXPECT_EQ(pair[0], c.first) << c.text;
        EXPECT_EQ(pair[1], c.second) << c.text;
    }
}

class ObjectTexturesTest : public KeywordModelTest {
protected:
    Gob* Object() {
        Model* model = Read(
            "node dummy body\nparent NULL\nendnode\n"
            "node trimesh skin\nparent body\nbitmap skin01\nendnode\n"
            "node trimesh glass\nparent body\nbitmap NULL\nendnode\n"
            "node trimesh cape\nparent skin\nbitmap cloth02\nendnode\n",
            "kdress");
        Keep(model);
        return NewCOzmObject("kdress", "dressed", nullptr, nullptr);
    }
};

TEST_F(ObjectTexturesTest, DownSamplingCountsTexturedMeshesOnlyWhenChanged) {
    Gob* gob = Object();
    ASSERT_NE(gob, nullptr);
    List<PartTriMesh*> meshes;
    findalltrimeshparts(gob->m_pRootPart, meshes);
    EXPECT_EQ(meshes.count, 3);
    List<Material*> materials;
    findallmaterials(gob->m_pRootPart, materials);
    EXPECT_EQ(materials.count, 3);
    EXPECT_EQ(gob->SetCanDownSample(1), 0) << "already allowed";
    EXPECT_EQ(gob->SetCanDownSample(0), 2) << "the NULL texture is not counted";
    EXPECT_EQ(gob->SetCanDownSample(0), 0);
    EXPECT_EQ(gob->SetCanDownSample(1), 2);
    delete gob;
}

TEST_F(ObjectTexturesTest, SwapsAnswerAndMarkTheTree) {
    Gob* gob = Object();
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(gob->ReplaceTexture("", "skin02"), 0);
    EXPECT_EQ(gob->m_bProcess, 0);
    EXPECT_EQ(gob->ReplaceTexture("skin01", "skin02"), 1);
    EXPECT_EQ(gob->m_bProcess, 1);
    EXPECT_EQ(gob->RestoreTexture(), 1);
    // More layer values than a replacement takes are ignored past the limit.
    std::vector<unsigned short> layers(600, 7);
    EXPECT_EQ(gob->ReplaceTexture("", "skin01", 600, layers.data(), 0), 1);
    EXPECT_EQ(gob->ReplaceTextureSubtree("skin", "skin01", 3, layers.data()), 1);
    EXPECT_EQ(gob->ReplaceTextureSubtree("nothing", "skin01", 3, layers.data()), 0);
    EXPECT_EQ(gob->SetTextureAttributes("nosuchtexture", "mipmap 0"), 0);
    delete gob;
}

// Two meshes without a texture share the one null texture and so draw
// under one shared material; once a layered replacement gives one of them a
// texture of its own, the next animation step must work the flag out again,
// or that mesh would keep drawing with the other's texture.
TEST_F(ObjectTexturesTest, ATextureSwapWorksTheSharedTextureOutAgain) {
    Model* model = Read(
        "node dummy body\nparent NULL\nendnode\n"
        "node trimesh skin\nparent body\nbitmap NULL\nendnode\n"
        "node trimesh cape\nparent body\nbitmap NULL\nendnode\n",
        "kplain");
    Keep(model);
    Gob* gob = NewCOzmObject("kplain", "plain", nullptr, nullptr);
    ASSERT_NE(gob, nullptr);
    ASSERT_TRUE(gob->m_bSingleTexture);
    EXPECT_EQ(gob->ReplaceTextureSubtree("cape", "cloth02", 0, nullptr), 1);
    gob->Animate(0.0f);
    EXPECT_FALSE(gob->m_bSingleTexture);
    delete gob;
}

TEST_F(ObjectTexturesTest, BumpedOutOverlayTakesTheTexturesBlending) {
    keywordtest::Texts()["shine.txi"] = "mipmap 1\nblending additive\n  blending punchthrough\n";
    Gob* gob = Object();
    ASSERT_NE(gob, nullptr);
    gob->EnableRenderBumpedOut("shine", 0.25f);
    EXPECT_TRUE(gob->m_bRenderBumpedOut);
    EXPECT_FLOAT_EQ(gob->m_fBumpedOutValue, 0.25f);
    List<Material*> materials;
    findallmaterials(gob->m_pRootPart, materials);
    ASSERT_EQ(materials.count, 3);
    for (int i = 0; i < materials.count; ++i) {
        EXPECT_NE(materials[i]->m_pTextures[3].Get(), nullptr) << i;
        ASSERT_GE(materials[i]->m_lSourceBlend.count, 2);
        ASSERT_GE(materials[i]->m_lDestinationBlend.count, 2);
        EXPECT_EQ(materials[i]->m_lSourceBlend[1], 2);
        EXPECT_EQ(materials[i]->m_lDestinationBlend[1], 3);
    }
    // Switching off empties the overlay once; the second call does nothing.
    gob->DisableRenderBumpedOut();
    EXPECT_FALSE(gob->m_bRenderBumpedOut);
    EXPECT_FLOAT_EQ(gob->m_fBumpedOutValue, 0.0f);
    for (int i = 0; i < materials.count; ++i)
        EXPECT_EQ(materials[i]->m_pTextures[3].Get(), nullptr);
    gob->m_fBumpedOutValue = 5.0f;
    gob->DisableRenderBumpedOut();
    EXPECT_FLOAT_EQ(gob->m_fBumpedOutValue, 5.0f);
    // A texture whose (empty) parameter text is loaded gives the plain pair.
    gob->EnableRenderBumpedOut("plain", 0.5f);
    EXPECT_FLOAT_EQ(gob->m_fBumpedOutValue, 0.5f);
    EXPECT_NE(materials[0]->m_pTextures[3].Get(), nullptr);
    EXPECT_EQ(materials[0]->m_lSourceBlend[1], 0);
    EXPECT_EQ(materials[0]->m_lDestinationBlend[1], 1);
    delete gob;
}

}  // namespace
