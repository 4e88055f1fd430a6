// The 2D GUI layer: viewports, the text scale, and images drawn at once or
// batched, checked as text dumps of the GL calls they make.
#include <memory>

#include "GuiRecorder.h"
#include "Material.h"

namespace {

using guitest::Lines;
using Strings = std::vector<std::string>;

// As a viewport's fill colour this means no fill, and as an image's colour it means untinted,
// which shows up as white in the recorded calls.
const Vector kNone(-1.0f, -1.0f, -1.0f);

class GuiLayerTest : public guitest::GuiTest {
protected:
    // An image of a w x h texture that the cache has built.
    std::unique_ptr<COzmGUIImage> Image(const char* name, int w = 4, int h = 4) {
        // The order matters: the image data is registered, the image asks for it, and only then
        // are the textures built. The refresh flag is cleared last, because a set flag makes the
        // next buffered draw flush the batch and would upset the draw counts.
        AddImage(name, w, h, 4);
        std::unique_ptr<COzmGUIImage> image(NewCOzmGUIImage(const_cast<char*>(name)));
        OzmTextureMakeCurrent();
        g_bTextureRefsGotRefreshed = false;
        return image;
    }
};

TEST_F(GuiLayerTest, NestedViewportsFlipYMultiplyAlphasAndRestoreOnClose) {
    OzmGUIStartLayer();
    EXPECT_EQ(Lines(), (Strings{"Disable LIGHTING", "Disable DEPTH_TEST", "MatrixMode PROJECTION", "PushMatrix",
                                "LoadIdentity", "Ortho 0 1 0 1 -1 1", "MatrixMode MODELVIEW", "LoadIdentity",
                                "Enable BLEND", "BlendFunc 770 771"}));
    Lines().clear();
    // The layer counts y from the top and GL from the bottom, so on the 480 high screen y becomes
    // 480 - 20 - 50 = 410. Colours are cut down, not rounded: 0.5 x 255 = 127.5 gives 127.
    ASSERT_TRUE(OzmGUISetupViewport(10, 20, 100, 50, Vector(1.0f, 0.5f, 0.0f), false, 0.5f));
    EXPECT_EQ(Lines(), (Strings{"Viewport 10 410 100 50", "Disable TEXTURE_2D", "Disable LIGHTING", "Begin QUADS",
                                "Color 255 127 0 127", "Vertex 0 0 0", "Vertex 1 0 0", "Vertex 1 1 0", "Vertex 0 1 0",
                                "End", "Enable TEXTURE_2D", "Enable LIGHTING"}));
    Lines().clear();
    // Offsets add to the parent's: x is 10 + 5 = 15 and y is 480 - (20 + 6) - 10 = 444. The alphas
    // multiply to 0.25. Clear 1280 is the depth and stencil bits together, 256 + 1024.
    ASSERT_TRUE(OzmGUISetupViewport(5, 6, 20, 10, kNone, true, 0.5f));
    EXPECT_EQ(Lines(), (Strings{"Viewport 15 444 20 10", "Clear 1280", "Enable DEPTH_TEST"}));
    EXPECT_FLOAT_EQ(COzmGUIDraw::GetViewportAlpha(), 0.25f);
    EXPECT_EQ(COzmGUIDraw::GetViewportWidth(), 20);

    // The translucent black fill.
    ASSERT_TRUE(OzmGUISetupViewport(0, 0, 4, 4, Vector(-2.0f, -2.0f, -2.0f), false, 1.0f));
    EXPECT_EQ(Only("Color ").back(), "Color 0 0 0 150");
    Lines().clear();
    // Closing sends the parent's rectangle and depth test again. It does not clear, so what the
    // parent has drawn stays.
    OzmGUICloseViewport();
    EXPECT_EQ(Lines(), (Strings{"Viewport 15 444 20 10", "Enable DEPTH_TEST"}));
    Lines().clear();
    OzmGUICloseViewport();
    OzmGUICloseViewport();
    EXPECT_EQ(Lines(), (Strings{"Viewport 10 410 100 50", "Disable DEPTH_TEST", "Viewport 0 0 640 480",
                                "Disable DEPTH_TEST"}));
    // The base viewport is never closed.
    Lines().clear();
    OzmGUICloseViewport();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(COzmGUIDraw::cm_nCurrentViewport, 0);
    OzmGUIStopLayer();
    // -1 marks that no layer is open, and the alpha then reads as 1.
    EXPECT_EQ(COzmGUIDraw::cm_nCurrentViewport, -1);
    EXPECT_FLOAT_EQ(COzmGUIDraw::GetViewportAlpha(), 1.0f);
}

TEST_F(GuiLayerTest, ViewportsOffTheScreenEmptyOutsideTheLayerOrTooDeepAreRefused) {
    EXPECT_FALSE(OzmGUISetupViewport(0, 0, 10, 10, kNone, false, 1.0f));  // outside the layer
    // The refusals tried below must leave the viewport index alone and send nothing to GL.
    OpenLayer();
    struct Case {
        int x, y, w, h;
    } refused[] = {{-11, 0, 10, 10}, {0, -11, 10, 10}, {0, 0, 0, 10}, {0, 0, 10, 0}, {640, 0, 10, 10}, {0, 480, 10, 10}};
    // Just over the limits: x -11 with width 10 ends one pixel left of the screen, and x 640 is
    // the first column past its right edge. An empty width or height is refused too.
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.w << " " << c.h);
        EXPECT_FALSE(OzmGUISetupViewport(c.x, c.y, c.w, c.h, kNone, false, 1.0f));
        EXPECT_EQ(COzmGUIDraw::cm_nCurrentViewport, 0);
    }
    EXPECT_TRUE(Lines().empty());
    // Partly off the screen is still a viewport.
    EXPECT_TRUE(OzmGUISetupViewport(-10, -10, 11, 11, kNone, false, 1.0f));
    OzmGUICloseViewport();
    // Index 0 is the base viewport, so nine nested ones fill ten levels and the next is refused. A
    // refused viewport must not be closed, which is why exactly nine closes follow.
    for (int depth = 1; depth <= 9; ++depth)
        ASSERT_TRUE(OzmGUISetupViewport(1, 1, 10, 10, kNone, false, 1.0f)) << depth;
    Lines().clear();
    EXPECT_FALSE(OzmGUISetupViewport(1, 1, 10, 10, kNone, false, 1.0f));
    EXPECT_EQ(COzmGUIDraw::cm_nCurrentViewport, 9);
    EXPECT_TRUE(Lines().empty());
    for (int depth = 1; depth <= 9; ++depth)
        OzmGUICloseViewport();
    EXPECT_EQ(COzmGUIDraw::cm_nCurrentViewport, 0);
    OzmGUIStopLayer();
}

TEST_F(GuiLayerTest, TextScaleGrowsByHalfForEachFurther1024Pixels) {
    // The widths sit on both sides of each step. They fit 1 + 0.5 x the whole part of (width -
    // 1022) / 1024, with 1 below that: 2045 gives 1, 2046 gives 1.5 and 3070 gives 2.
    const struct {
        unsigned width;
        float scale;
    } cases[] = {{640, 1.0f},  {1920, 1.0f}, {2045, 1.0f}, {2046, 1.5f}, {2560, 1.5f},
                 {3069, 1.5f}, {3070, 2.0f}, {3840, 2.0f}, {4094, 2.5f}};
    for (const auto& c : cases) {
        g_nScreenWidth = c.width;
        EXPECT_FLOAT_EQ(GetResolutionTextScalar(), c.scale) << c.width;
        EXPECT_FLOAT_EQ(s_currentResolutionTextScalar, c.scale) << c.width;
    }
}

TEST_F(GuiLayerTest, ImmediateDrawInsetsHalfACellTurnsByQuartersAndRotatesOtherAngles) {
    auto image = Image("icon", 8, 4);
    OpenLayer();
    ASSERT_TRUE(OzmGUISetupViewport(0, 0, 100, 200, kNone, false, 0.5f));
    Lines().clear();
    // Half a texel of the 8 x 4 texture is 0.0625 by 0.125. In the 100 x 200 viewport the left
    // edge is 10 / 100 = 0.1 and the top is 1 - 20 / 200 = 0.9. Alpha is 0.5 x 0.5 x 255, cut to
    // 63.
    image->Draw(10, 20, 50, 100, 0, 0.0f, Vector(1.0f, 0.0f, 0.0f), 0.5f);
    const Strings plain = {"TexCoord 0.0625 0.875", "Vertex 0.1 0.9 0",  "TexCoord 0.0625 0.125",
                           "Vertex 0.1 0.4 0",      "TexCoord 0.9375 0.125", "Vertex 0.6 0.4 0",
                           "TexCoord 0.9375 0.875", "Vertex 0.6 0.9 0"};
    Strings drawn;
    // rfind with position 0 can match only at the start of the line, so this picks lines by their
    // prefix.
    for (const std::string& line : Lines())
        if (line.rfind("TexCoord", 0) == 0 || line.rfind("Vertex", 0) == 0)
            drawn.push_back(line);
    EXPECT_EQ(drawn, plain);
    EXPECT_EQ(Only("Color "), Strings(4, "Color 255 0 0 63"));
    EXPECT_EQ(Count("Rotate"), 0);
    EXPECT_EQ(Count("PushMatrix"), 1);
    EXPECT_EQ(Count("PopMatrix"), 1);
    EXPECT_EQ(Lines().back(), "Enable LIGHTING");

    // -90 is drawn as 270: three quarter turns, no matrix.
    Lines().clear();
    image->Draw(10, 20, 50, 100, 0, -90.0f, kNone, 1.0f);
    EXPECT_EQ(Count("Rotate"), 0);
    // The top-left corner now shows the texture's bottom-left one, as "1230" does in the table of
    // the buffered test.
    EXPECT_EQ(Only("TexCoord")[0], "TexCoord 0.0625 0.125");
    EXPECT_EQ(Only("Color ")[0], "Color 255 255 255 127");

    // Other angles rotate about the quad's centre in GL coordinates.
    Lines().clear();
    image->Draw(10, 20, 50, 100, 0, 30.0f, kNone, 1.0f);
    EXPECT_EQ(Only("Rotate"), Strings{"Rotate 30 0 0 1"});
    // The centre is ((0.1 + 0.6) / 2, (0.9 + 0.4) / 2) = (0.35, 0.65). The matrix moves there,
    // turns and moves back, so the quad spins in place.
    EXPECT_EQ(Only("Translate"), (Strings{"Translate 0.35 0.65 0", "Translate -0.35 -0.65 0"}));
    OzmGUICloseViewport();
    OzmGUIStopLayer();
}

// Slot of each texture corner, read back from the buffered quad's
// vertices: which corner (0 (0,1), 1 (0,0), 2 (1,0), 3 (1,1)) each slot
// (top-left, bottom-left, bottom-right, top-right) shows.
std::string CornersShown(const float* v) {
    std::string shown;
    for (int slot = 0; slot < 4; ++slot) {
        // Each vertex takes five floats, with the texture coordinates at offsets 3 and 4. The
        // exact comparisons with 0 and 1 work because the buffered draw does not inset them by
        // half a texel.
        const float u = v[slot * 5 + 3], t = v[slot * 5 + 4];
        shown += static_cast<char>('0' + (u == 0.0f ? (t == 1.0f ? 0 : 1) : (t == 0.0f ? 2 : 3)));
    }
    return shown;
}

TEST_F(GuiLayerTest, BufferedFlipsAndQuarterTurnsFollowTheCornerTable) {
    auto image = Image("turned");
    OpenLayer();
    // Flag 4 swaps top and bottom, 8 swaps left and right, and both together leave the image
    // unflipped. A quarter turn moves the string one place to the right: "1032" becomes "2103".
    // Angles go to the nearest quarter, so 44 gives none and 45 gives one, while -630 + 720 = 90.
    // NaN counts as no turn.
    const struct {
        unsigned char flags;
        float angle;
        const char* shown;
    } cases[] = {
        {0, 0.0f, "0123"},    {0, 90.0f, "3012"},   {0, 180.0f, "2301"},  {0, 270.0f, "1230"},
        {12, 0.0f, "0123"},   {4, 0.0f, "1032"},    {4, 90.0f, "2103"},   {8, 0.0f, "3210"},
        {8, 90.0f, "0321"},   {0, -90.0f, "1230"},  {0, 350.0f, "0123"},  {0, 44.0f, "0123"},
        {0, 45.0f, "3012"},   {0, -360.0f, "0123"}, {0, 720.0f, "0123"},  {0, 450.0f, "3012"},
        {0, -630.0f, "3012"}, {0, NAN, "0123"},     {8, 1e30f, "0321"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flags) << " " << c.angle);
        // Starting at 0 puts this quad at the front of the buffer, where CornersShown reads it.
        // The 20 floats checked below are 4 vertices x 5.
        COzmGUIImage::cm_nGUIBufferSizeUsed = 0;
        image->DrawBuffered(0.0f, 0.0f, 1.0f, 1.0f, c.flags, c.angle, kNone, 1.0f);
        ASSERT_EQ(COzmGUIImage::cm_nGUIBufferSizeUsed, 20);
        EXPECT_EQ(CornersShown(COzmGUIImage::cm_fGUIBuffer), c.shown);
    }
    // Drops the last quad without drawing it, so nothing is pending when the layer stops.
    COzmGUIImage::cm_nGUIBufferSizeUsed = 0;
    OzmGUIStopLayer();
}

TEST_F(GuiLayerTest, BatchFlushesOnEachChangeAndWhenFull) {
    auto a = Image("icona");
    auto b = Image("iconb");
    OpenLayer();
    const Vector red(1.0f, 0.0f, 0.0f);
    auto draws = [] { return Count("Begin QUADS"); };
    a->DrawBuffered(0, 0, 8, 8, 0, 0.0f, kNone, 1.0f);
    a->DrawBuffered(8, 0, 8, 8, 0, 0.0f, kNone, 1.0f);
    EXPECT_EQ(draws(), 0);
    EXPECT_EQ(COzmGUIImage::cm_nGUIBufferSizeUsed, 40);
    // A batch holds one texture, so this draws the two waiting quads of the first image (8
    // vertices) before the new one is stored. The plain batch sets its colour once for all its
    // quads.
    b->DrawBuffered(0, 0, 8, 8, 0, 0.0f, kNone, 1.0f);  // texture
    EXPECT_EQ(draws(), 1);
    EXPECT_EQ(Count("Vertex"), 8);
    EXPECT_EQ(Only("Color4f"), Strings{"Color4f 1 1 1 1"});
    b->DrawBuffered(0, 0, 8, 8, 0, 0.0f, red, 1.0f);  // colour mode
    EXPECT_EQ(draws(), 2);
    // The waiting quad goes out with its own alpha, 255, not with the 0.5 of the quad that caused
    // the flush.
    b->DrawBuffered(0, 0, 8, 8, 0, 0.0f, red, 0.5f);  // alpha
    EXPECT_EQ(draws(), 3);
    EXPECT_EQ(Only("Color ").back(), "Color 255 0 0 255");
    g_bTextureRefsGotRefreshed = true;  // the cache rebuilt its references
    b->DrawBuffered(0, 0, 8, 8, 0, 0.0f, red, 0.5f);
    EXPECT_EQ(draws(), 4);
    EXPECT_FALSE(g_bTextureRefsGotRefreshed);
    EXPECT_EQ(Only("Color ").back(), "Color 255 0 0 127");

    // 85 coloured quads fit, the 86th flushes them.
    COzmGUIImage::FlushBuffer(COzmGUIImage::cm_fAlpha);
    Lines().clear();
    // The flush sends 85 quads and leaves the 86th waiting, which the next loop has to account
    // for.
    for (int i = 0; i < 86; ++i)
        b->DrawBuffered(0, 0, 8, 8, 0, 0.0f, red, 0.5f);
    EXPECT_EQ(draws(), 1);
    EXPECT_EQ(Count("Vertex"), 85 * 4);
    // 102 plain quads fit, the 103rd flushes them (the switch flushed one).
    Lines().clear();
    // The first plain quad flushes the coloured one left over (4 vertices), and the 103rd flushes
    // 102 more. That makes two draws, with one quad of 20 floats still waiting.
    for (int i = 0; i < 103; ++i)
        b->DrawBuffered(0, 0, 8, 8, 0, 0.0f, kNone, 0.5f);
    EXPECT_EQ(draws(), 2);
    EXPECT_EQ(Count("Vertex"), 4 + 102 * 4);
    EXPECT_EQ(COzmGUIImage::cm_nGUIBufferSizeUsed, 20);

    // Destroying the batch's image draws the batch and forgets it; another
    // image's batch stays.
    Lines().clear();
    // The waiting batch belongs to the other image, so destroying this one must neither draw nor
    // clear it.
    a.reset();
    EXPECT_EQ(draws(), 0);
    b.reset();
    EXPECT_EQ(draws(), 1);
    EXPECT_EQ(COzmGUIImage::cm_nGUITID, 0u);
    EXPECT_EQ(COzmGUIImage::cm_pMaterial, nullptr);
    EXPECT_EQ(COzmGUIImage::cm_nGUIBufferSizeUsed, 0);
    OzmGUIStopLayer();
}

TEST_F(GuiLayerTest, DestroyedImageNeverLeavesItsMaterialInTheBatch) {
    auto a = Image("iconc");
    OpenLayer();
    a->DrawBuffered(0, 0, 8, 8, 0, 0.0f, kNone, 1.0f);
    // The texture's GL id changes under the batch (a rebuild).
    COzmGUIImage::cm_nGUITID = 999;
    a.reset();
    EXPECT_EQ(COzmGUIImage::cm_pMaterial, nullptr);
    EXPECT_EQ(COzmGUIImage::cm_nGUIBufferSizeUsed, 0);
    OzmGUIStopLayer();
}

TEST_F(GuiLayerTest, WholeImageDrawUsesTheTextureSizeAndTheViewportsPixels) {
    auto image = Image("whole", 64, 32);
    EXPECT_EQ(image->GetImageWidth(), 64);
    EXPECT_EQ(image->GetImageHeight(), 32);
    OpenLayer();
    // With no arguments the quad covers the texture's own size on the 640 x 480 screen: the right
    // edge is 64 / 640 = 0.1 and the bottom is 1 - 32 / 480 = 0.933333.
    image->Draw();
    const Strings vertices = Only("Vertex");
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0], "Vertex 0 1 0");
    EXPECT_EQ(vertices[2], "Vertex 0.1 0.933333 0");
    // An image made without a name has no texture, and its width must read as 0.
    std::unique_ptr<COzmGUIImage> empty(NewCOzmGUIImage(nullptr));
    EXPECT_EQ(empty->GetImageWidth(), 0);
    OzmGUIStopLayer();
}

}  // namespace
