// The energy blade's draw: its two end pieces while it is still, else the
// blade's cross-section swept through its recent transforms (the trail
// behind it) and through their extrapolation (the trail in front).
#include "MdlNodeMeshKinds.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "OzmTransform.h"
#include "Part.h"

#include <GL/gl.h>

// Age between two swept cross-sections. A smaller value gives a smoother trail and more quads,
// since DrawHalf emits one strip per step.
float glowbladesegmentinterval = 0.001f;
float glowbladefudgefactor = 0.5f;

namespace {

// Vertex layout: the first end piece, the front segments, then the second end piece, which starts
// at this index.
constexpr int kPieceB = MdlNodeGlowblade::NUM_PIECE_VERTS +
                        MdlNodeGlowblade::NUM_FRONT_SEGMENTS * MdlNodeGlowblade::NUM_SEGMENT_VERTS;
constexpr int kBladeVertices = kPieceB + MdlNodeGlowblade::NUM_PIECE_VERTS;

struct Sample {
    Vector position;
    Quaternion orientation;
};

struct Blade {
    const MdlNodeGlowblade* node;
    Vector worldPosition;
    Quaternion worldOrientation;

    Vector Position(int i) const {
        const float* p = node->m_pBladePositions + 3 * i;
        return Vector(p[0], p[1], p[2]);
    }
    void TexCoord(int i) const {
        if (g_OzmGlData.TexCoord2f != nullptr)
            g_OzmGlData.TexCoord2f(node->m_pBladeTexCoords[2 * i], node->m_pBladeTexCoords[2 * i + 1]);
    }
    void Normal(int i) const {
        const float* n = node->m_pBladeNormals + 3 * i;
        if (g_OzmGlMesh.Normal3f != nullptr)
            g_OzmGlMesh.Normal3f(n[0], n[1], n[2]);
    }
    // A world point brought back into the part's space.
    Vector Local(const Vector& x) const { return OzmInverseRotate(worldOrientation, x - worldPosition); }
    // Vertex i carried by a sample, in the part's space.
    Vector Carried(const Sample& s, int i) const {
        // The sample takes the vertex to world space and Local brings it back, so the trail stays
        // where the blade was in the world while the part moves on.
        return Local(OzmRotate(s.orientation, Position(i)) + s.position);
    }
};

void Vertex(const Vector& v) {
    if (g_OzmGl.Vertex3f != nullptr)
        g_OzmGl.Vertex3f(v.x, v.y, v.z);
}

void Begin() {
    if (g_OzmGl.Begin != nullptr)
        g_OzmGl.Begin(GL_QUAD_STRIP);
}

void PartGlowbladeDrawEnd() {
    if (g_OzmGl.End != nullptr)
        g_OzmGl.End();
}

// A still blade: piece A as pairs (i, i + 4), piece B as (92 + i, 88 + i).
void DrawPieces(const Blade& blade) {
    for (int piece = 0; piece < 2; ++piece) {
        Begin();
        for (int i = 0; i < 4; ++i) {
            const int a = piece == 0 ? i : kPieceB + 4 + i;
            const int b = piece == 0 ? i + 4 : kPieceB + i;
            for (int v : {a, b}) {
                blade.TexCoord(v);
                blade.Normal(v);
                Vertex(blade.Position(v));
            }
        }
        PartGlowbladeDrawEnd();
    }
}

Sample SampleAt(const PartGlowblade* part, int back) {
    const int k = PartGlowblade::kSegments;
    // Ring buffer lookup: back 0 is the entry just before m_nHead, the latest. The second modulo
    // is needed because C++ keeps the sign: with 10 slots and head 0, -1 % 10 is -1, and adding 10
    // gives slot 9.
    const PartGlowblade::Segment& s = part->m_Segments[((part->m_nHead - 1 - back) % k + k) % k];
    return Sample{s.m_vPosition, s.m_qOrientation};
}

float AgeAt(const PartGlowblade* part, int back) {
    const int k = PartGlowblade::kSegments;
    return part->m_Segments[((part->m_nHead - 1 - back) % k + k) % k].m_fAge;
}

Quaternion PartGlowbladeDrawCompose(const Quaternion& a, const Quaternion& b) {
    if (OzmSkipsRotation(a))
        return b;
    if (OzmSkipsRotation(b))
        return a;
    return a * b;
}

// The next extrapolated sample: the one before mirrored through the latest,
// turned again by the latest turn of the blade's direction.
Sample Extrapolate(const Blade& blade, const Sample& before, const Sample& latest) {
    const Vector direction = blade.Position(3) - blade.Position(0);
    const Quaternion turn =
        RotationArc(OzmRotate(before.orientation, direction), OzmRotate(latest.orientation, direction));
    // The position continues in a straight line at the same spacing: after 3 and 5 comes 7.
    return Sample{2.0f * latest.position - before.position,
                  PartGlowbladeDrawCompose(latest.orientation, turn)};
}

// One half of the moving blade. first is the first cross-section vertex
// (88 behind, 0 in front); sign is +1 behind and -1 in front.
void DrawHalf(const Blade& blade, const PartGlowblade* part, Vector* ring, bool front) {
    const int first = front ? 0 : kPieceB;
    // Draw comes here with at least two samples, so there is a pair to sweep and SampleAt(part, 1)
    // is a recorded one.
    const int pairs = part->m_nCount - 1;
    Sample prev = SampleAt(part, 0);
    Sample before = SampleAt(part, 1), latest = SampleAt(part, 0);
    float acc = 0.0f;
    bool full = false;
    for (int pair = 0; pair < pairs && !full; ++pair) {
        Sample newer, older;
        if (front) {
            const Sample target = Extrapolate(blade, before, latest);
            newer = latest;
            older = target;
            // Each guess becomes the base of the next. This happens before the step test, so a
            // skipped pair still moves the extrapolation on.
            before = latest;
            latest = target;
        } else {
            newer = SampleAt(part, pair);
            older = SampleAt(part, pair + 1);
        }
        // The ages come from the recorded samples in both halves, so the front is spaced like the
        // trail. A gap of 0.004 with an interval of 0.001 gives a step of 0.25, hence sections at
        // about 0.25, 0.5 and 0.75. Equal ages divide to infinity and fail the test below.
        const float step = glowbladesegmentinterval / (AgeAt(part, pair + 1) - AgeAt(part, pair));
        // Samples less than one interval apart (or out of order) add nothing.
        if (!(step > 0.0f && step < 1.0f))
            continue;
        for (float t = step; t < 1.0f; t += step) {
            // Counts across the pairs, so glowbladesegmentlife limits the whole half and not each
            // pair.
            acc += glowbladesegmentinterval;
            if (acc > glowbladesegmentlife) {
                full = true;
                break;
            }
            const Sample next{(1.0f - t) * newer.position + t * older.position,
                              slerp(newer.orientation, older.orientation, t)};
            Begin();
            for (int k = 0; k < 4; ++k) {
                blade.TexCoord(first + k);
                // ring is overwritten at each step and ends up holding the last section in part
                // space, from which the cap is built.
                ring[k] = blade.Carried(next, first + k);
                Vertex(ring[k]);
                blade.TexCoord(first + k);
                Vertex(blade.Carried(prev, first + k));
            }
            PartGlowbladeDrawEnd();
            // The next strip starts from this section, so no gap opens even across a skipped pair.
            prev = next;
        }
    }
    const Vector d = blade.Position(4) - blade.Position(0);
    const float length = magnitude(d);
    const float sign = front ? -1.0f : 1.0f;
    for (int k = 0; k < 4; ++k) {
        const float m = magnitude(ring[k]);
        if (m == 0.0f)
            continue;
        // Turns each corner into an offset of blade length. With length 2 and a factor of 0.5, a
        // corner at distance 4 is scaled by 0.5, while one at 0.8 is below the limit of 1 and
        // takes d. If nothing was swept, ring still holds d, so the offsets are d behind and -d in
        // front.
        ring[k] = m < glowbladefudgefactor * length ? sign * d : ring[k] * (sign * length / m);
    }
    Begin();
    for (int k = 0; k < 4; ++k) {
        const Vector at = blade.Carried(prev, first + k);
        if (front) {
            blade.TexCoord(k);
            Vertex(at);
            blade.TexCoord(4 + k);
            Vertex(at + ring[k]);
        } else {
            blade.TexCoord(kPieceB + 4 + k);
            Vertex(at + ring[k]);
            blade.TexCoord(kPieceB + k);
            Vertex(at);
        }
    }
    PartGlowbladeDrawEnd();
}

}  // namespace

void PartGlowblade::Draw(bool) {
    const MdlNodeGlowblade* node = m_pNode != nullptr ? m_pNode->AsMdlNodeGlowblade() : nullptr;
    // The draws index the arrays up to the end of the second piece without checks, so a shorter
    // node must be refused here, before any GL state changes.
    if (node == nullptr || node->m_pBladePositions == nullptr || node->m_pBladeTexCoords == nullptr ||
        node->m_pBladeNormals == nullptr || node->m_nVertexCount < kBladeVertices)
        return;
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    // The swept strips can face either way, so both sides must be drawn.
    OzmGlDisable(GL_CULL_FACE);
    OzmGlDisable(GL_LIGHTING);
    if (g_OzmGl.Color4f != nullptr)
        g_OzmGl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (gl.PolygonMode != nullptr)
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    Blade blade{node, Vector(), Quaternion()};
    // A single sample has no partner to sweep to, and the still pieces need no world transform.
    if (m_nCount <= 1) {
        DrawPieces(blade);
    } else {
        GetWorld(blade.worldPosition, blade.worldOrientation);
        const Vector d = blade.Position(4) - blade.Position(0);
        Vector ring[4] = {d, d, d, d};
        DrawHalf(blade, this, ring, false);
        DrawHalf(blade, this, ring, true);
    }
    if (gl.PolygonMode != nullptr)
        gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // These are fixed values, not the ones found on entry; whatever draws next gets lighting and
    // culling turned on.
    OzmGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    OzmGlEnable(GL_LIGHTING);
    OzmGlEnable(GL_CULL_FACE);
    if (g_OzmGlAssets.DepthMask != nullptr)
        g_OzmGlAssets.DepthMask(GL_TRUE);
    OzmGlStencilMask(0xFF);
}
