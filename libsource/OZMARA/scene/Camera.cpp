/*
 * Draws a scene through a camera that is itself a scene object, and answers what that camera sees.
 * RenderScene is the main path: it chooses the viewport, sets the projection, builds six planes in
 * camera space, carries them into world space and then draws with CurrentCamera set. The plane
 * tests use the planes left by the last RenderScene, while the pixel methods work from the present
 * viewport, angle and placement. A view angle above 0 means perspective; otherwise the view is
 * orthographic, with a scale that RenderScene takes from the viewport height.
 */
#include "Camera.h"

#include <cmath>

#include "GLRender.h"
#include "OzmGLBackEnd.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "OzmTransform.h"
#include "Scene.h"

Camera* CurrentCamera = nullptr;
bool skippauseplaneforscreenshot = false;

namespace {

constexpr unsigned kCameraGlModelView = 0x1700;
constexpr unsigned kGlProjection = 0x1701;
constexpr unsigned kGlViewport = 0x0BA2;
constexpr unsigned kCameraGlFrontAndBack = 0x0408;
constexpr unsigned kGlFill = 0x1B02;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kDefaultViewAngle = 45.0f;
constexpr float kCameraPi = 3.14159265f;

// Must be paired with PopBoth. It leaves the projection stack selected, so a caller has to choose
// the model-view mode before drawing.
void PushBoth() {
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    if (gl.MatrixMode == nullptr || gl.PushMatrix == nullptr)
        return;
    gl.MatrixMode(kCameraGlModelView);
    gl.PushMatrix();
    gl.MatrixMode(kGlProjection);
    gl.PushMatrix();
}

// Pops in the reverse order and ends with the model-view mode selected.
void PopBoth() {
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    if (gl.MatrixMode == nullptr || gl.PopMatrix == nullptr)
        return;
    gl.MatrixMode(kGlProjection);
    gl.PopMatrix();
    gl.MatrixMode(kCameraGlModelView);
    gl.PopMatrix();
}

// The zeros stay when GL offers no GetIntegerv, so callers have to raise the size to at least 1
// before dividing by it.
void ReadGlViewport(int viewport[4]) {
    viewport[0] = viewport[1] = viewport[2] = viewport[3] = 0;
    if (g_OzmGlBackEnd.GetIntegerv != nullptr)
        g_OzmGlBackEnd.GetIntegerv(kGlViewport, viewport);
}

}  // namespace

Camera::Camera(const char* name) : Gob(name) {
    // The six slots must exist from the start, because BuildViewVolume assigns them by index and
    // never adds one.
    m_ViewVolume.allocate(6);
    for (int i = 0; i < 6; ++i)
        m_ViewVolume.Add(Plane());
}

Camera::~Camera() {
    // Leaves the scene while this is still a whole Camera. The same call in the Gob destructor
    // then finds no scene and returns at once.
    SetScene(nullptr);
    if (CurrentCamera == this)
        CurrentCamera = nullptr;
    delete m_pViewAngleAnimation;
    m_pViewAngleAnimation = nullptr;
    m_ViewVolume.Free();
}

void Camera::ViewPort(int& x, int& y, int& width, int& height) {
    if (m_nViewPortWidth != 0 && m_nViewPortHeight != 0) {
        x = m_nViewPortX;
        y = m_nViewPortY;
        width = m_nViewPortWidth;
        height = m_nViewPortHeight;
    } else {
        int viewport[4];
        ReadGlViewport(viewport);
        x = viewport[0];
        y = viewport[1];
        width = viewport[2];
        height = viewport[3];
    }
    // Without a drawable the size reads 0; the projections divide by it.
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
}

void Camera::SetViewPort(int x, int y, int width, int height) {
    m_nViewPortX = x;
    m_nViewPortY = y;
    // A size below 1 becomes 1, because ViewPort and RenderScene read a size of 0 as having no
    // viewport of the camera's own.
    m_nViewPortWidth = width < 1 ? 1 : width;
    m_nViewPortHeight = height < 1 ? 1 : height;
}

void Camera::GetClipDist(float& nearClip, float& farClip) {
    nearClip = m_fNearClip;
    farClip = m_fFarClip;
}

void Camera::SetClipDist(float nearClip, float farClip) {
    m_fNearClip = nearClip;
    m_fFarClip = farClip;
}

Plane Camera::GetViewVolume(int index) {
    // An index outside the six planes gives a default plane instead of reading past the list.
    return index >= 0 && index < m_ViewVolume.count ? m_ViewVolume[index] : Plane();
}

void Camera::SetFadePlanes(Plane& first, Plane& second) {
    m_FadePlanes[0] = first;
    m_FadePlanes[1] = second;
}

// Slots are near, far, left, right, top, bottom, and the other methods rely on that order. Normals
// point out of the volume, so a positive distance means outside: with a near clip of 0.1, a point
// at z = -0.05 lies 0.05 outside plane 0, and one at z = -1 gives -0.9. The camera looks down
// negative z here.
void Camera::BuildViewVolume(float aspect) {
    m_ViewVolume[0] = Plane(Vector(0.0f, 0.0f, 1.0f), m_fNearClip);
    m_ViewVolume[1] = Plane(Vector(0.0f, 0.0f, -1.0f), -m_fFarClip);
    if (m_fViewAngle > 0.0f) {
        // t is half the height of the view at distance 1 and ta half its width. At 90 degrees and
        // an aspect of 1.5, t is 1 and ta is 1.5. The side planes pass through the eye, hence
        // their d of 0.
        const float t = std::tan(m_fViewAngle * 0.5f * kDegreesToRadians);
        const float ta = t * aspect;
        const Vector eye;
        m_ViewVolume[2] = Plane(NormalOf(eye, Vector(-ta, t, -1.0f), Vector(-ta, -t, -1.0f)), 0.0f);
        m_ViewVolume[3] = Plane(NormalOf(eye, Vector(ta, -t, -1.0f), Vector(ta, t, -1.0f)), 0.0f);
        m_ViewVolume[4] = Plane(NormalOf(eye, Vector(ta, t, -1.0f), Vector(-ta, t, -1.0f)), 0.0f);
        m_ViewVolume[5] = Plane(NormalOf(eye, Vector(-ta, -t, -1.0f), Vector(ta, -t, -1.0f)), 0.0f);
    } else {
        // The orthographic box starts at the camera's position and reaches right and up from it,
        // matching the projection: x from 0 to aspect times s, y from 0 to s.
        const float s = m_fOrthoScale;
        m_ViewVolume[2] = Plane(Vector(-1.0f, 0.0f, 0.0f), 0.0f);
        m_ViewVolume[3] = Plane(Vector(1.0f, 0.0f, 0.0f), -aspect * s);
        m_ViewVolume[4] = Plane(Vector(0.0f, -1.0f, 0.0f), 0.0f);
        m_ViewVolume[5] = Plane(Vector(0.0f, 1.0f, 0.0f), -s);
    }
}

// Turns each normal, then shifts d so that distances can be taken from world points. The shift
// needs the turned normal, so the two steps can't be swapped. It works in place and may run only
// once after each BuildViewVolume.
void Camera::ViewVolumeToWorld() {
    for (int i = 0; i < m_ViewVolume.count; ++i) {
        Plane& plane = m_ViewVolume[i];
        plane.normal = OzmRotate(m_qOrientation, plane.normal);
        plane.d -= dot(plane.normal, m_vPosition);
    }
}

void Camera::SetProjection(float aspect) {
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    if (gl.MatrixMode == nullptr || gl.LoadIdentity == nullptr || gl.MultMatrixf == nullptr)
        return;
    gl.MatrixMode(kGlProjection);
    gl.LoadIdentity();
    const float n = m_fNearClip;
    const float f = m_fFarClip;
    // Column by column, as GL reads it: m[11] of -1 puts the negated z into w for the perspective
    // divide, and m[15] stays 0 there.
    float m[16] = {};
    if (m_fViewAngle > 0.0f) {
        // As gluPerspective.
        const float cot = 1.0f / std::tan(m_fViewAngle * 0.5f * kDegreesToRadians);
        m[0] = cot / aspect;
        m[5] = cot;
        m[10] = (f + n) / (n - f);
        m[11] = -1.0f;
        m[14] = 2.0f * f * n / (n - f);
    } else {
        // As glOrtho(0, aspect s, 0, s, near, far).
        const float right = aspect * m_fOrthoScale;
        const float top = m_fOrthoScale;
        m[0] = 2.0f / right;
        m[5] = 2.0f / top;
        m[10] = -2.0f / (f - n);
        m[12] = -1.0f;
        m[13] = -1.0f;
        m[14] = -(f + n) / (f - n);
        m[15] = 1.0f;
    }
    gl.MultMatrixf(m);
}

void Camera::RenderScene() {
    if (m_pScene == nullptr)
        return;
    const OzmGlBackEndApi& gl = g_OzmGlBackEnd;
    if (gl.PolygonMode != nullptr)
        gl.PolygonMode(kCameraGlFrontAndBack, kGlFill);
    PushBoth();
    // The old viewport is read before it can be changed, both to restore it at the end and to give
    // the size when the camera has none of its own.
    int saved[4];
    ReadGlViewport(saved);
    const bool own = m_nViewPortWidth != 0 || m_nViewPortHeight != 0;
    int width = saved[2];
    int height = saved[3];
    if (own) {
        const int x = m_nViewPortX;
        const int y = m_nViewPortY;
        if (x >= static_cast<int>(g_nScreenWidth) || x + m_nViewPortWidth < 0 ||
            y >= static_cast<int>(g_nScreenHeight) || y + m_nViewPortHeight < 0) {
            ++m_pScene->m_nAnimationStamp;
            // The matrices were already pushed, so this early way out has to pop them too. The
            // viewport hasn't been touched yet.
            PopBoth();
            return;
        }
        OzmGlViewport(x, y, m_nViewPortWidth, m_nViewPortHeight);
        width = m_nViewPortWidth;
        height = m_nViewPortHeight;
    }
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // One unit covers 100 pixels: a viewport 600 high gives a scale of 6, and at 800 wide the view
    // spans 8 by 6 units. This must come before SetProjection and BuildViewVolume, which both read
    // the scale.
    m_fOrthoScale = static_cast<float>(height) * 0.01f;
    SetProjection(aspect);
    BuildViewVolume(aspect);
    GLRender::SetViewTransform(m_vPosition, m_qOrientation);
    ViewVolumeToWorld();
    // The planes stay valid for queries after the drawing is over, until the next RenderScene
    // replaces them.
    m_bViewVolumeSet = 1;
    CurrentCamera = this;
    // SetProjection selected the projection stack; the scene is to be drawn with the model-view
    // stack selected.
    if (gl.MatrixMode != nullptr)
        gl.MatrixMode(kCameraGlModelView);
    m_pScene->Render();
    PopBoth();
    CurrentCamera = nullptr;
    // The matrix stacks don't hold the viewport, so it is put back by hand.
    if (own)
        OzmGlViewport(saved[0], saved[1], saved[2], saved[3]);
}

// Gives the world direction through a pixel, with y counted upward from the viewport's lower edge.
// The pixel's offset from the middle is scaled onto the plane at distance 1. In an 800 by 600
// viewport at 90 degrees, pixel (800, 300) gives (1.33, 0, -1) before turning and normalising.
Vector Camera::MouseDir(int x, int y) {
    int vx, vy, width, height;
    ViewPort(vx, vy, width, height);
    const float t = std::tan(m_fViewAngle * 0.5f * kDegreesToRadians);
    const float h = static_cast<float>(height) / 2.0f;
    const Vector local((static_cast<float>(x - vx) - static_cast<float>(width) / 2.0f) * t / h,
                       (static_cast<float>(y - vy) - h) * t / h, -1.0f);
    return normalize(OzmRotate(m_qOrientation, local));
}

// The reverse of MouseDir, for perspective views; an orthographic camera gets the zero vector.
Vector Camera::MapToScreen(const Vector& point, bool normalised) {
    int vx, vy, width, height;
    ViewPort(vx, vy, width, height);
    if (m_fViewAngle <= 0.0f)
        return Vector();
    const Vector local = OzmInverseRotate(m_qOrientation, point - m_vPosition);
    // Slides the point along its line from the eye onto the plane z = -1, where MouseDir places
    // its pixels. An x of 1.33 there, in the same 800 by 600 view, leads back to pixel column 800.
    const Vector q = planelineintersection(Vector(0.0f, 0.0f, 1.0f), 1.0f, Vector(), local);
    const float t = std::tan(m_fViewAngle * 0.5f * kDegreesToRadians);
    const float h = static_cast<float>(height) / 2.0f;
    const float sx = static_cast<float>(vx) + static_cast<float>(width) / 2.0f + q.x * h / t;
    const float sy = static_cast<float>(vy) + q.y * h / t + h;
    // The normalised form runs from 0 to 1 and turns y over, so that 0 is the top: in a viewport
    // at the origin and 600 high, a y of 150 becomes 0.75.
    if (normalised)
        return Vector(sx / static_cast<float>(width), 1.0f - sy / static_cast<float>(height), 0.0f);
    return Vector(sx, sy, 0.0f);
}

int Camera::HitCheck(int x, int y, Vector* hit, CHitInfo* info) {
    if (m_pScene == nullptr)
        return 0;
    if (m_fViewAngle > 0.0f) {
        const Vector d = MouseDir(x, y);
        // The clip values are used as distances along the ray, not as depths, because the
        // direction has length 1.
        return m_pScene->HitCheck(m_vPosition + d * m_fNearClip, m_vPosition + d * m_fFarClip, hit, info);
    }
    int vx, vy, width, height;
    ViewPort(vx, vy, width, height);
    x -= vx;
    y -= vy;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const float s = m_fOrthoScale;
    // The half aims at the middle of the pixel. With the scale from RenderScene and the same
    // height, pixel 50 lies at 50.5 / 600 * 6 = 0.505 units. Before the first RenderScene the
    // scale is still its initial 1.
    const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(height) * s;
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * s;
    const Vector start(m_vPosition.x + u, m_vPosition.y + v, m_vPosition.z - m_fNearClip);
    const Vector end(start.x, start.y, start.z - m_fFarClip);
    return m_pScene->HitCheck(start, end, hit, info);
}

COzmObject* Camera::HitCheck(Vector start, Vector end, Vector* hit) {
    return Gob::HitCheck(start, end, hit, nullptr);
}

// Finds where the line through a and b crosses the side planes on the surface of the view volume,
// and returns the smallest depth among those points. Without one it returns the far clip and
// leaves out untouched. The planes must come from an earlier RenderScene.
float Camera::HitCheckViewVolumeNearest(const Vector& a, const Vector& b, Vector* out, int* found) {
    float best = m_fFarClip;
    if (found != nullptr)
        *found = 0;
    for (int side = 2; side <= 5; ++side) {
        const Plane& plane = m_ViewVolume[side];
        const Vector p = planelineintersection(plane.normal, plane.d, a, b);
        // A zero vector is taken to mean that line and plane don't meet.
        if (p == Vector())
            continue;
        bool inside = true;
        // The plane being crossed is left out, since rounding could put the point slightly outside
        // it.
        for (int other = 0; other < 6 && inside; ++other)
            if (other != side && m_ViewVolume[other].Distance(p) > 0.0f)
                inside = false;
        if (!inside)
            continue;
        const Vector v = p - m_vPosition;
        // The far plane's normal is the viewing direction, so this is depth along the axis and not
        // distance from the eye. out likewise receives the offset from the camera, not a world
        // position.
        const float depth = dot(v, m_ViewVolume[1].normal);
        if (depth > 0.0f && depth < best) {
            best = depth;
            if (out != nullptr)
                *out = v;
            if (found != nullptr)
                *found = 1;
        }
    }
    return best;
}

int Camera::SceneBoundaryCheck(const Vector& a, const Vector& b, const Plane& boundary, Vector* out) {
    // Neighbouring side planes, each pair ordered so that the cross product of their normals runs
    // away from the eye along the shared edge. Left and top, for example, give (-ta, t, -1) in
    // camera space, up to length.
    const int pairs[4][2] = {{2, 4}, {3, 5}, {4, 3}, {5, 2}};
    bool any = false;
    float largest = 0.0f;
    Vector farthest;
    for (const auto& pair : pairs) {
        const Vector ray = cross(m_ViewVolume[pair[0]].normal, m_ViewVolume[pair[1]].normal);
        // Where that edge meets the world plane z = 0. Of these four corners, the one farthest on
        // the positive side of the boundary is kept; if none is there, the result is 0.
        const Vector corner =
            planelineintersection(Vector(0.0f, 0.0f, 1.0f), 0.0f, m_vPosition, m_vPosition + ray);
        const float distance = boundary.Distance(corner);
        if (distance > 0.0f && (!any || distance > largest)) {
            any = true;
            largest = distance;
            farthest = corner;
        }
    }
    if (!any)
        return 0;
    // This plane holds the line from a to b and runs parallel to the ray through the farthest
    // corner. The answer is the point where the camera's viewing axis meets it.
    const Vector normal = normalize(cross(b - a, m_vPosition - farthest));
    const Vector point =
        planelineintersection(normal, -dot(normal, a), m_vPosition, m_vPosition + m_ViewVolume[1].normal);
    if (out != nullptr)
        *out = point;
    return 1;
}

void Camera::BeginViewAngleAnimation(float target, float duration, int curve) {
    if (m_pViewAngleAnimation != nullptr) {
        delete m_pViewAngleAnimation;
        m_pViewAngleAnimation = nullptr;
        m_fViewAngle = kDefaultViewAngle;
    }
    // The start angle is read after the reset above, so an animation that replaces a running one
    // starts from 45 degrees, not from the angle reached.
    m_pViewAngleAnimation = new ViewAngleAnimation{duration, 0.0f, m_fViewAngle, target, curve};
}

void Camera::EndViewAngleAnimation(bool reset) {
    delete m_pViewAngleAnimation;
    m_pViewAngleAnimation = nullptr;
    if (reset)
        m_fViewAngle = kDefaultViewAngle;
}

void Camera::Animate(float dt) {
    if (ViewAngleAnimation* a = m_pViewAngleAnimation) {
        a->m_fElapsed += dt;
        // Written as a negation so that a NaN duration also lands here, and the division below
        // only sees a positive one.
        if (!(a->m_fDuration > 0.0f)) {
            // No time to spread the change over: the target at once.
            m_fViewAngle = a->m_fTarget;
            EndViewAngleAnimation(false);
        } else if (a->m_fElapsed > a->m_fDuration) {
            EndViewAngleAnimation(false);
        } else {
            const float u = a->m_fElapsed / a->m_fDuration;
            float c = 0.0f;
            bool known = true;
            // Curve 0 is even, 1 starts and ends gently, 2 only starts gently and 3 only ends
            // gently. Halfway from 45 to 25 degrees, curve 2 gives c = 0.293 and an angle of about
            // 39.1, curve 3 gives c = 0.707 and about 30.9.
            switch (a->m_nCurve) {
                case 0:
                    c = u;
                    break;
                case 1:
                    c = 1.0f - (std::cos(kCameraPi * u) + 1.0f) / 2.0f;
                    break;
                case 2:
                    c = 1.0f - std::cos(u * kCameraPi / 2.0f);
                    break;
                case 3:
                    c = std::sin(u * kCameraPi / 2.0f);
                    break;
                default:
                    known = false;
                    break;
            }
            // An unknown curve leaves the angle alone, but its time still runs and the animation
            // is removed at the end.
            if (known)
                m_fViewAngle = c * a->m_fTarget + (1.0f - c) * a->m_fStart;
        }
    }
    Gob::Animate(dt);
}

void Camera::SetFollow(COzmObject* target) {
    // The cast picks the object side of the two bases. A null target takes the present behaviour
    // away, whatever its kind.
    Gob::SetBehavior(target != nullptr ? new COzmBehaviorCameraFollow(static_cast<Gob*>(this), target)
                                       : nullptr);
}

namespace {

// Gives null both without a behaviour and with one of another kind, which is why yaw, pitch and
// distance read 0 unless the camera is following.
COzmBehaviorCameraFollow* FollowOf(Camera* camera) {
    COzmBehavior* behavior = camera->Gob::GetBehavior(-1);
    return behavior != nullptr ? behavior->AsBehaviorCameraFollow() : nullptr;
}

}  // namespace

float Camera::GetYaw() {
    COzmBehaviorCameraFollow* follow = FollowOf(this);
    return follow != nullptr ? follow->m_fYaw : 0.0f;
}

float Camera::GetPitch() {
    COzmBehaviorCameraFollow* follow = FollowOf(this);
    return follow != nullptr ? follow->m_fPitch : 0.0f;
}

float Camera::GetDist() {
    COzmBehaviorCameraFollow* follow = FollowOf(this);
    return follow != nullptr ? follow->m_fDist : 0.0f;
}

void Camera::Render(bool flag) {
    if (CurrentCamera != nullptr && CurrentCamera != this)
        Gob::Render(flag);
}
