#pragma once
// Client-side vertex records handed to GL as vertex arrays whose stride is
// the record size (tightly packed 32-bit floats and RGBA bytes).

struct RenderVertexVTC {
    float position[3];
    unsigned char color[4];
    float texCoord[2];
};
static_assert(sizeof(RenderVertexVTC) == 24, "RenderVertexVTC is 24 bytes");

struct RenderVertexVT {
    float position[3];
    float texCoord[2];
};
static_assert(sizeof(RenderVertexVT) == 20, "RenderVertexVT is 20 bytes");

struct RenderVertexVC {
    float position[3];
    unsigned char color[4];
};
static_assert(sizeof(RenderVertexVC) == 16, "RenderVertexVC is 16 bytes");

struct RenderVertexV {
    float position[3];
};
static_assert(sizeof(RenderVertexV) == 12, "RenderVertexV is 12 bytes");
