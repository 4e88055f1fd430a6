/*
 * Drives the texture cache against fake images and a recorded GL, checking name hashing, sharing,
 * building, binding and release. A test puts images into the record, takes handles with Reference
 * and reaches the shared texture behind a handle with Basic. Nothing is built at that point:
 * OzmTextureMakeCurrent does the queued builds, so fields such as tile counts and file ranges have
 * to be set before it runs. The record then shows which GL names were generated, bound and
 * deleted. Forget gives a handle back, and the last one takes the shared texture with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "GLRender.h"
#include "TextureCacheFixture.h"

namespace {

using qeltest::Record;
using qeltest::TextureCacheTest;

TEST(TextureHash, FollowsTheSignedRemainderFormula) {
    EXPECT_EQ(OzmTextureCalculateHashID("", 0, nullptr), 0);
    EXPECT_EQ(OzmTextureCalculateHashID("A", 0, nullptr), 97);
    EXPECT_EQ(OzmTextureCalculateHashID("ab", 0, nullptr), 97 * 98);
    // Letters are folded to lower case before hashing; without that, names differing only in case
    // would land on different IDs and could not share a texture.
    EXPECT_EQ(OzmTextureCalculateHashID("AB", 0, nullptr), OzmTextureCalculateHashID("ab", 0, nullptr));
    // A byte above 127 counts as a negative character: -23 rem 65101 = -23.
    EXPECT_EQ(OzmTextureCalculateHashID("\xE9", 0, nullptr), 65536 - 23);
    // 122^3 rem 65101 = 58121, then x 122 rem 65101, and again.
    EXPECT_EQ(OzmTextureCalculateHashID("zzzzz", 0, nullptr), 10876);
    // 34899 x 100000 wraps in 32 bits to -805067296; rem 65101 = -28330.
    const int values[2] = {100000, 100000};
    EXPECT_EQ(OzmTextureCalculateHashID("", 2, values), 65536 - 28330);
    // 100000 - 65101 = 34899: with an empty name the first value is multiplied into 1, although no
    // input at all hashes to 0.
    EXPECT_EQ(OzmTextureCalculateHashID("", 1, values), 34899);
}

TEST_F(TextureCacheTest, NamesInAnyCaseShareOneTextureUntilTheLastRelease) {
    AddImage("stone", 4, 4, 3);
    const int before = countbasictextures;
    COzmTexture* a = Reference("stone");
    COzmTexture* b = Reference("STONE");
    // The second name decides the sharing here: "Floor" with "Stone" ends up on the texture
    // already made for "stone".
    COzmTexture* c = Reference("Floor", "Stone");
    EXPECT_NE(a, b);
    EXPECT_EQ(Basic(a), Basic(b));
    EXPECT_EQ(Basic(a), Basic(c));
    EXPECT_EQ(countbasictextures, before + 1);
    EXPECT_EQ(Basic(a)->m_SafePointers.Count(), 3);
    EXPECT_EQ(OzmTextureFind(const_cast<char*>("STONE"), nullptr, nullptr, 0), Basic(a));
    Forget(a);
    Forget(c);
    EXPECT_EQ(countbasictextures, before + 1);
    EXPECT_EQ(b->GetWidth(), 2);  // not built yet
    Forget(b);
    EXPECT_EQ(countbasictextures, before);
    // The texture was still waiting to be built when its last handle went, so the release must
    // also take it out of the refresh queue, or the next step would work on a freed object.
    EXPECT_EQ(RefreshTextures.count, 0);
}

TEST_F(TextureCacheTest, BuildsOnTheNextStepAndFreesTheImage) {
    AddImage("wall", 8, 4, 4);
    // All 128 bytes are 255, so every alpha is 255 / 255 and the mean checked below is exactly 1.
    Record().images["wall"].bytes.assign(8 * 4 * 4, '\xFF');
    COzmTexture* wall = Reference("wall");
    EXPECT_FALSE(wall->IsFullyLoaded());
    EXPECT_EQ(OzmTextureMakeCurrent(), 1);
    EXPECT_TRUE(wall->IsFullyLoaded());
    EXPECT_FALSE(wall->IsInvalid());
    EXPECT_EQ(wall->GetWidth(), 8);
    EXPECT_EQ(wall->GetHeight(), 4);
    EXPECT_EQ(wall->GetTextureFormat(), Ozmara::OZM_FORMAT_RGBA);
    EXPECT_EQ(wall->GetImage(), nullptr);  // given back after the upload
    EXPECT_EQ(Basic(wall)->m_fAlphaMean, 1.0f);
    EXPECT_EQ(OzmTextureGetTID(wall), 1u);
    EXPECT_TRUE(g_bTextureRefsGotRefreshed);
    // The build may bind too; clearing the list leaves only the bind made by the handle.
    Record().binds.clear();
    wall->Bind();
    ASSERT_EQ(Record().binds.size(), 1u);
    EXPECT_EQ(Record().binds[0], std::make_pair(kOzmGlTexture2D, 1u));
    // The cached name for the current stage has to follow the real bind, since it stands for what
    // GL has bound.
    EXPECT_EQ(GLRender::cm_nGLCurrentTID[GLRender::cm_uiCurrentStage], 1u);
    // The ordering lists the static textures' ids only.
    EXPECT_EQ(OzmTextureGetOrdering()->count, 0);
}

TEST_F(TextureCacheTest, AnInvalidTextureBindsNameZero) {
    COzmTexture* missing = Reference("nothing");
    OzmTextureMakeCurrent();
    EXPECT_TRUE(missing->IsInvalid());
    EXPECT_EQ(OzmTextureGetTID(missing), 0u);
    // Even without an image the width is at least 2, so code that divides by it does not meet
    // zero.
    EXPECT_GE(missing->GetWidth(), 2);
    Record().binds.clear();
    missing->Bind();
    ASSERT_EQ(Record().binds.size(), 1u);
    EXPECT_EQ(Record().binds[0].second, 0u);
    EXPECT_TRUE(Record().generated.empty());
    // The null texture binds 0 too, and is not invalid.
    COzmTexture* null = OzmTextureGetNULL();
    EXPECT_FALSE(null->IsInvalid());
    EXPECT_TRUE(null->IsNull());
    EXPECT_EQ(OzmTextureGetTID(null), 0u);
}

TEST_F(TextureCacheTest, TilesGetOneGlNameEachAndBindTheFirst) {
    AddImage("tiles", 8, 8, 4);
    COzmTexture* tiles = Reference("tiles");
    Basic(tiles)->m_nNumX = 2;
    Basic(tiles)->m_nNumY = 2;
    OzmTextureMakeCurrent();
    // One call asks for all 2 x 2 = 4 names, giving 1 to 4.
    ASSERT_EQ(Record().generated.size(), 1u);
    EXPECT_EQ(Record().generated[0], 4);
    EXPECT_EQ(Basic(tiles)->TIDCount(), 4);
    EXPECT_EQ(OzmTextureGetTID(tiles), 1u);
    // From index 0, 3 leads to the last tile: first name 1 + 3 = 4.
    tiles->IncrementTIDIndex(3);
    EXPECT_EQ(OzmTextureGetTID(tiles), 4u);
    tiles->IncrementTIDIndex(4);  // outside the tiles: ignored
    EXPECT_EQ(OzmTextureGetTID(tiles), 4u);
    Forget(tiles);
    // The release deletes the names of all four tiles, not just the one currently selected.
    EXPECT_EQ(Record().deleted.size(), 4u);
}

TEST_F(TextureCacheTest, ProcessedImagesMustHoldEveryLevelTheyName) {
    struct Case {
        const char* what;
        int mipCount;
        size_t bytes;
        bool valid;
    };
    // 4 x 4 at 4 bytes: levels of 64, 16 and 4 bytes.
    const Case cases[] = {
        {"no level named: one is read", 0, 16, false},
        {"no level named, one held", 0, 64, true},
        {"three levels, two held", 3, 80, false},
        {"three levels held", 3, 84, true},
    };
    for (const Case& c : cases) {
        qeltest::FakeImage image;
        image.width = 4;
        image.height = 4;
        image.bpp = 4;
        image.processed = true;
        image.mipCount = c.mipCount;
        image.bytes.assign(c.bytes, 'p');
        Record().images["levels"] = image;
        COzmTexture* texture = Reference("levels");
        OzmTextureMakeCurrent();
        EXPECT_EQ(texture->IsInvalid(), !c.valid) << c.what;
        // Dropping the only handle removes the texture, so the next case builds a new one under
        // the same name instead of sharing this result.
        Forget(texture);
    }
}

TEST_F(TextureCacheTest, ProcessedCubeMapsKeepTheirImageAndGiveBackTheWholeChain) {
    // A 64 x 384 DXT1 TPC: six 64 x 64 faces of three levels.
    qeltest::FakeImage cube;
    cube.width = 64;
    // A height of six times the width, 384 = 6 x 64, is what makes this image a cube map.
    cube.height = 384;
    cube.bpp = 3;
    cube.processed = true;
    // Size of the top level of a single face: 16 x 16 blocks of 8 bytes. Each smaller level takes
    // a quarter of that, 512 and then 128.
    cube.compressedSize = 2048;
    cube.mipCount = 3;
    cube.bytes.assign((2048 + 512 + 128) * 6, 'c');
    Record().images["sky"] = cube;
    COzmTexture* sky = Reference("sky");
    OzmTextureMakeCurrent();
    EXPECT_TRUE(sky->IsProcessed());
    EXPECT_NE(sky->GetImage(), nullptr);
    EXPECT_EQ(sky->GetCompressionFormat(), Ozmara::OZM_FORMAT_DXT1);
    EXPECT_EQ(Basic(sky)->m_fAlphaMean, 1.0f);
    // The image has to be given back with the size of all faces and levels, 2688 x 6 = 16128
    // bytes, not just the 2048 of the first level.
    Basic(sky)->FreeImage();
    ASSERT_EQ(Record().releasedChains.size(), 1u);
    EXPECT_EQ(Record().releasedChains[0], (2048 + 512 + 128) * 6);

    // Encoding 2 (3 bytes) without a data size is RGB, with one DXT1.
    qeltest::FakeImage rgb = cube;
    rgb.height = 64;
    rgb.compressedSize = 0;
    rgb.mipCount = 1;
    rgb.bytes.assign(64 * 64 * 3, 'r');
    Record().images["plain"] = rgb;
    COzmTexture* plain = Reference("plain");
    OzmTextureMakeCurrent();
    EXPECT_EQ(plain->GetTextureFormat(), Ozmara::OZM_FORMAT_RGB);
    EXPECT_EQ(plain->GetCompressedSize(), 0);
}

TEST_F(TextureCacheTest, FrameRangesStackFramesAndRefuseMismatches) {
    AddImage("anim0", 2, 2, 4, 'a');
    AddImage("anim1", 2, 2, 4, 'b');
    COzmTexture* anim = Reference("anim");
    Basic(anim)->m_nFileRange = 2;
    AddImage("odd0", 2, 2, 4);
    AddImage("odd1", 4, 4, 4);
    COzmTexture* odd = Reference("odd");
    Basic(odd)->m_nFileRange = 2;
    // Only frame 0 exists, as "gap" + "0" + "0"; frame 1 is not found under either form, which
    // makes the whole texture invalid.
    AddImage("gap00", 2, 2, 4);  // found through the "%s0%d" form
    COzmTexture* gap = Reference("gap");
    Basic(gap)->m_nFileRange = 2;
    OzmTextureMakeCurrent();
    EXPECT_FALSE(anim->IsInvalid());
    // Two frames of height 2 are stacked into one image of height 4, and the vertical tile count
    // of 2 lets each be picked out again.
    EXPECT_EQ(anim->GetHeight(), 4);
    EXPECT_EQ(anim->GetNumY(), 2);
    EXPECT_TRUE(odd->IsInvalid());
    EXPECT_TRUE(gap->IsInvalid());
}

TEST_F(TextureCacheTest, HostileImagesGiveAnInvalidTexture) {
    // A reader reporting sizes its bytes cannot hold, or an impossible depth.
    qeltest::FakeImage liar;
    // 0x40000 squared times 4 is 2 to the 38th, which wraps to 0 in 32 bits; a size check done in
    // that width would let these four bytes pass.
    liar.width = 0x40000;
    liar.height = 0x40000;
    liar.bpp = 4;
    liar.bytes = "tiny";
    Record().images["liar"] = liar;
    liar.width = 2;
    liar.height = 2;
    liar.bpp = 7;
    Record().images["deep"] = liar;
    COzmTexture* a = Reference("liar");
    COzmTexture* b = Reference("deep");
    // Layered textures are refused while there is no palette.
    AddImage("layered", 2, 2, 2);
    COzmTexture* c = Reference("layered");
    int scheme[2] = {0, 1};
    OzmTextureSetLayered(c, nullptr, scheme, 2);
    OzmTextureMakeCurrent();
    EXPECT_TRUE(a->IsInvalid());
    EXPECT_TRUE(b->IsInvalid());
    EXPECT_TRUE(c->IsInvalid());
    EXPECT_EQ(OzmTextureGetTID(a), 0u);
}

TEST_F(TextureCacheTest, ReplacingAReferenceRepointsTheHandle) {
    AddImage("old", 2, 2, 4);
    AddImage("new", 2, 2, 4);
    COzmTexture* handle = Reference("old");
    // This second handle keeps the old texture alive after the first moves away, so the plain
    // pointer taken below can still be read.
    COzmTexture* other = Reference("old");
    COzmTextureBasic* old = Basic(handle);
    EXPECT_EQ(OzmTextureReplaceSingleReference(handle, nullptr, const_cast<char*>("new"), nullptr, nullptr, 0), 1);
    EXPECT_NE(Basic(handle), old);
    EXPECT_EQ(Basic(other), old);
    EXPECT_EQ(old->m_SafePointers.Count(), 1);
    // Asking for the texture it already has changes nothing.
    EXPECT_EQ(OzmTextureReplaceSingleReference(handle, nullptr, const_cast<char*>("new"), nullptr, nullptr, 0), 0);
    EXPECT_EQ(OzmTextureReplaceSingleReference(handle, const_cast<char*>("wrong"), nullptr, nullptr, nullptr, 0),
              0);
    EXPECT_EQ(OzmTextureReplaceSingleReference(nullptr, nullptr, nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(TextureCacheTest, ResetAllQueuesEveryTextureForRebuilding) {
    AddImage("a", 2, 2, 4);
    COzmTexture* a = Reference("a");
    OzmTextureMakeCurrent();
    EXPECT_TRUE(a->IsFullyLoaded());
    // A reset drops the GL name at once but only queues the rebuild, so the texture binds 0 until
    // the next step.
    OzmTextureResetAll();
    EXPECT_FALSE(a->IsFullyLoaded());
    EXPECT_EQ(OzmTextureGetTID(a), 0u);
    // While updates are suspended the step builds nothing, yet the queue is kept: the first step
    // after resuming loads the texture.
    OzmTextureSuspendUpdates();
    OzmTextureMakeCurrent();
    EXPECT_FALSE(a->IsFullyLoaded());
    OzmTextureResumeUpdates();
    OzmTextureMakeCurrent();
    EXPECT_TRUE(a->IsFullyLoaded());
    // The rebuild generates a fresh name, 2, because the first build used 1.
    EXPECT_EQ(OzmTextureGetTID(a), 2u);
}

}  // namespace
