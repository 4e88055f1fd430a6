#pragma once
// GUI images: a texture drawn as one quad in the 2D layer, either at once
// or collected into a batch that is drawn in one call. The batch is shared
// by all images and flushed when the texture, colour mode or alpha changes,
// when it is full, when the texture cache refreshed its references, when
// the batch's image goes, and by the GUI framework's own FlushBuffer. Game
// thread only.
#include "COzmGUIDraw.h"
#include "Vector.h"

class Material;

class COzmGUIImage : public COzmGUIDraw {
public:
    void Draw() override = 0;
    virtual void SetTexture(char* name) = 0;
    virtual int GetImageHeight() = 0;
    virtual int GetImageWidth() = 0;
    // 1 once the texture was looked for and not found: the image draws a
    // blank box.
    virtual int IsImageMissing() { return 0; }
    virtual void Draw(float alpha) = 0;
    // Pixels of the current viewport; the float forms take fractions of
    // it. Bits 2 and 3 of flags flip (4 and 8), angle is in degrees, a
    // colour of (-1, -1, -1) is none.
    virtual void Draw(int x, int y, int w, int h, unsigned char flags, float angle, Vector const& colour,
                      float alpha) = 0;
    virtual void Draw(float x, float y, float w, float h, unsigned char flags, float angle, Vector const& colour,
                      float alpha) = 0;
    virtual void DrawBuffered(int x, int y, int w, int h, unsigned char flags, float angle, Vector const& colour,
                              float alpha) = 0;
    virtual void DrawBuffered(float x, float y, float w, float h, unsigned char flags, float angle,
                              Vector const& colour, float alpha) = 0;
    // The tiles of one fill: count rectangles of x, y, w, h in pixels of
    // the current viewport, each as Draw of it in turn.
    virtual void DrawTiles(const int* rects, int count, unsigned char flags, float angle, Vector const& colour,
                           float alpha) {
        for (int i = 0; i < count; ++i, rects += 4)
            Draw(rects[0], rects[1], rects[2], rects[3], flags, angle, colour, alpha);
    }

    // Draws the batch with alpha and empties it; its texture, material and
    // mode stay.
    static void FlushBuffer(float alpha);
    // Draws floats of vertex data as FlushBuffer does, at the given alpha
    // (the viewports' already in it); premultiplied keeps the colours
    // multiplied by their alpha and adds up the coverage in alpha.
    static void DrawBatch(const float* data, int floats, bool coloured, Material* material, float alpha,
                          bool premultiplied);

    static constexpr int kBufferFloats = 2048;
    // Vertex data: x, y, z, RGBA bytes in one slot, u, v when coloured;
    // x, y, z, u, v when plain.
    alignas(8) static float cm_fGUIBuffer[kBufferFloats];
    static int cm_nGUIBufferSizeUsed;
    static unsigned cm_nGUITID;
    static Material* cm_pMaterial;
    static bool cm_bIsVTC;
    static float cm_fAlpha;
};

class COzmGUIImageInternal : public COzmGUIImage {
public:
    explicit COzmGUIImageInternal(char* name);
    // Draws the batch first when it holds this image's texture or material.
    ~COzmGUIImageInternal() override;
    COzmGUIImageInternal(const COzmGUIImageInternal&) = delete;
    COzmGUIImageInternal& operator=(const COzmGUIImageInternal&) = delete;

    using COzmGUIImage::Draw;
    void Draw() override;
    void SetTexture(char* name) override;
    int GetImageHeight() override;
    int GetImageWidth() override;
    int IsImageMissing() override;
    void Draw(float alpha) override;
    void Draw(int x, int y, int w, int h, unsigned char flags, float angle, Vector const& colour,
              float alpha) override;
    void Draw(float x, float y, float w, float h, unsigned char flags, float angle, Vector const& colour,
              float alpha) override;
    void DrawBuffered(int x, int y, int w, int h, unsigned char flags, float angle, Vector const& colour,
                      float alpha) override;
    void DrawBuffered(float x, float y, float w, float h, unsigned char flags, float angle, Vector const& colour,
                      float alpha) override;
    // Unrotated or quarter-turned tiles share one set-up and one quad list.
    void DrawTiles(const int* rects, int count, unsigned char flags, float angle, Vector const& colour,
                   float alpha) override;

    Material* m_pMaterial;
};

// A new image; with a name its material's textures come from it.
COzmGUIImage* NewCOzmGUIImage(char* name);

// The vertex slot (0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right)
// that gets each texture corner k ((0, 1), (0, 0), (1, 0), (1, 1)) for the
// flip bits of flags and quarter turns q (0 to 3).
void OzmGUICornerSlots(unsigned char flags, int q, int slots[4]);
