#pragma once
// A group of buffered GUI image quads drawn as one picture: the batches
// flushed between Begin and End are collected, drawn once into a texture
// of their extent (colours premultiplied, so that laying the texture over
// the frame gives what the quads one by one would), and the texture is
// laid over the frame. The next group of the same quads, moved as a whole
// by whole pixels, lays the same texture again without drawing a quad.
// A group whose batches differ in texture, material, colour mode, alpha or
// viewport, a small one, one whose material does not blend by its alpha,
// or one without frame-buffer objects is drawn quad by quad as before.
// Game thread only.
class Material;

class COzmGUIQuadGroup {
public:
    // Fewer quads are drawn one by one.
    static constexpr int kMinQuads = 64;
    // The widest and highest texture of a group.
    static constexpr int kMaxSide = 2048;

    // Draws what is buffered, then collects.
    static void Begin();
    // Draws the group (from its texture where it can) and stops collecting.
    static void End();
    // Lays the texture of the last group drawn through one again where it
    // lay, in the same viewport; false when there is none to lay.
    static bool Repeat();
    // While a group collects: takes a flushed batch of floats (x, y, z,
    // [RGBA], u, v per vertex) and true; false when it is to be drawn as
    // usual.
    static bool Take(const float* data, int floats, bool coloured, Material* material, float alpha);
    // Deletes the texture while its context is the renderer's, and forgets
    // it (the renderer's shutdown).
    static void Reset();
};
