// The per-object draw step: the object's transform on the model-view
// matrix and the walk over its part tree.
#include "GLRender.h"
#include "Gob.h"
#include "Material.h"
#include "MdlNodeTriMesh.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "Part.h"
#include "RenderBuckets.h"
#include "OzmModelRender.h"
#include "Scene.h"
#include "TileData.h"

#include <GL/gl.h>

// Levels PartDraw may still descend, counted down on the way in and back up on the way out. A
// value of 1 draws the root and its direct children; 0 draws the root alone.
int rendermaxdepth = 999999;

namespace {

void PushMatrix() {
    if (g_OzmGlBackEnd.PushMatrix != nullptr)
        g_OzmGlBackEnd.PushMatrix();
}

void PopMatrix() {
    if (g_OzmGlBackEnd.PopMatrix != nullptr)
        g_OzmGlBackEnd.PopMatrix();
}

void Scale(float scale) {
    if (g_OzmGlMesh.Scalef != nullptr)
        g_OzmGlMesh.Scalef(scale, scale, scale);
}

void SceneFog(Scene* scene) {
    OzmGlFogf(kOzmGlFogDensity, scene->m_fFogDensity);
    OzmGlFogf(kOzmGlFogStart, scene->m_fFogNear);
    OzmGlFogf(kOzmGlFogEnd, scene->m_fFogFar);
    OzmGlFogColor(scene->m_vFogColor.x, scene->m_vFogColor.y, scene->m_vFogColor.z, 0.0f);
}

}  // namespace

// Position and rotation go first and scale last, so the object is scaled about its own origin and
// its position is unaffected.
void Gob::ApplyDrawTransform() {
    Transform(m_vPosition, m_qOrientation);
    // NaN scales.
    if (!(m_fObjectScale == 1.0f))
        Scale(m_fObjectScale);
}

void Gob::KeepTransform() {
    m_vPreviousPosition = m_vPosition;
    m_qPreviousOrientation = m_qOrientation;
}

// Objects without a tree or geometry only record their transform: they raise no events and are not
// marked as drawn.
void Gob::Render(bool propagate) {
    if (m_pRootPart == nullptr || !m_bHasGeometry) {
        KeepTransform();
        return;
    }
    DoEvent("GetPersonalRadius", &m_fPersonalRadius);
    DoEvent("GetCreatureRadius", &m_fCreatureRadius);
    DoEvent("GetPath", &m_PathInfo);
    m_bDrawnThisFrame = true;
    PushMatrix();
    ApplyDrawTransform();
    // When the whole tree shares one texture, it is bound once here ahead of the walk.
    if (m_bSingleTexture && m_pSharedMaterial != nullptr) {
        m_pSharedMaterial->BindTexture0();
        m_pSharedMaterial->SetBlendingMode(0);
    }
    ProxyPartDraw(m_pRootPart, false);
    // A blurred object keeps its previous transform until RenderBlur has drawn it; others record
    // the current one at once.
    if (m_bMotionBlurred)
        blurbucket.Add(this);
    else
        KeepTransform();
    if (m_nRenderBBox != 0)
        GLRender::DrawAxisAlignedFrame(m_vBoundingMin, m_vBoundingMax, m_vBBoxColour);
    PopMatrix();
    if (propagate)
        DoEvent("propagaterender", nullptr);
}

// Render has already popped its matrix, so the transform is applied again here.
void Gob::RenderBlur() {
    PushMatrix();
    ApplyDrawTransform();
    ProxyPartDraw(m_pRootPart, true);
    KeepTransform();
    PopMatrix();
}

// The part argument is ignored and drawing starts at the root part. Tiles with a fog scale below 1
// get their own fog around the draw.
void Gob::ProxyPartDraw(Part*, bool blur) {
    const TileData* tile = static_cast<const TileData*>(m_pTile);
    Scene* scene = static_cast<Scene*>(m_pScene);
    // NaN does not thicken.
    if (tile == nullptr || scene == nullptr || !(tile->m_fFogScale < 1.0f)) {
        PartDraw(m_pRootPart, blur);
        return;
    }
    // The tile fades into a thicker fog.
    const float f = tile->m_fFogScale;
    OzmGlEnable(GL_FOG);
    const Vector& colour = scene->m_vFogColor;
    OzmGlFogColor(colour.x * f * f, colour.y * f * f, colour.z * f * f, 0.0f);
    OzmGlFogf(kOzmGlFogDensity, 2.0f * scene->m_fFogDensity);
    // With f = 0.5, a fog range of 10 to 40 becomes 5 to 20.1. The added 0.1 keeps the end beyond
    // the start when f is 0.
    OzmGlFogf(kOzmGlFogStart, f * scene->m_fFogNear);
    OzmGlFogf(kOzmGlFogEnd, f * scene->m_fFogFar + 0.1f);
    PartDraw(m_pRootPart, blur);
    if (scene->m_bFog == 0)
        OzmGlDisable(GL_FOG);
    // Puts the scene's values back even if fog was just disabled, so the tile's settings do not
    // carry over to later objects.
    SceneFog(scene);
}

// Skips a whole subtree when it is flagged as having no geometry.
void Gob::PartDraw(Part* part, bool blur) {
    if (part == nullptr || !part->m_bSubtreeHasGeometry)
        return;
    // Saved and restored around the part, so a colour change made while drawing it or its children
    // does not reach its siblings.
    const Vector colour = currentcolor;
    PushMatrix();
    Transform(part->m_vPosition, part->m_qOrientation);
    Scale(part->m_fScale);
    PartTriMesh* mesh = part->AsPartTriMesh();
    MdlNodeTriMesh* node =
        mesh != nullptr && part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh() : nullptr;
    // A mesh node with rendering off hides only its own part; the children are still walked. Parts
    // that are not meshes are drawn regardless.
    if (mesh == nullptr || node == nullptr || node->m_bRender) {
        part->Mat();
        part->Draw(blur);
    }
    if (rendermaxdepth != 0) {
        --rendermaxdepth;
        for (int i = 0; i < part->m_pChildren.count; ++i)
            PartDraw(part->m_pChildren[i], blur);
        ++rendermaxdepth;
    }
    PopMatrix();
    currentcolor = colour;
}
