#pragma once
// A camera that is at the same time a scene object: it has a name, a
// placement, a scene, behaviours and attachments like any object, is
// listed among its scene's cameras, and draws its scene through its own
// projection. Game thread only.
#include "COzmCamera.h"
#include "Gob.h"
#include "List.h"
#include "Plane.h"

class Camera : public COzmCamera, public Gob {
public:
    // A running view-angle animation.
    struct ViewAngleAnimation {
        float m_fDuration;
        float m_fElapsed;
        float m_fStart;
        float m_fTarget;
        int m_nCurve;
    };

    explicit Camera(const char* name);
    ~Camera() override;

    COzmObject* AsCOzmObject() override { return static_cast<Gob*>(this); }
    // Sets viewport, projection and the world-space view volume, makes the
    // camera current and draws the scene. Nothing without a scene; a
    // viewport wholly off the drawable only advances the scene's frame.
    void RenderScene() override;
    // Runs the view-angle animation, then the object's step.
    void Animate(float dt) override;
    int PlayAnimation(const char*, float, int, float) override { return 0; }
    void AttachToScene(COzmScene* scene) override { SetScene(scene); }
    void SetPosition(const Vector& position) override { m_vPosition = position; }
    void SetOrientation(const Quaternion& orientation) override { m_qOrientation = orientation; }
    Vector GetPosition() override { return m_vPosition; }
    Quaternion GetOrientation() override { return m_qOrientation; }
    Vector GetPreviousPosition() override { return m_vPreviousPosition; }
    Vector MapToScreen(const Vector& point, bool normalised) override;
    Vector MouseDir(int x, int y) override;
    using Gob::HitCheck;
    int HitCheck(int x, int y, Vector* hit, CHitInfo* info) override;
    // The object hit check of the camera itself, with no record.
    virtual COzmObject* HitCheck(Vector start, Vector end, Vector* hit);
    void SetViewPort(int x, int y, int width, int height) override;
    int GetViewPortHeight() override { return m_nViewPortHeight; }
    void GetClipDist(float& nearClip, float& farClip) override;
    void SetClipDist(float nearClip, float farClip) override;
    void SetViewAngle(float degrees) override { m_fViewAngle = degrees; }
    float GetViewAngle() override { return m_fViewAngle; }
    float HitCheckViewVolumeNearest(const Vector& a, const Vector& b, Vector* out, int* found) override;
    int SceneBoundaryCheck(const Vector& a, const Vector& b, const Plane& boundary, Vector* out) override;
    // A running animation is dropped and the angle reset to 45 first.
    void BeginViewAngleAnimation(float target, float duration, int curve) override;
    void EndViewAngleAnimation(bool reset) override;
    void SetFollow(COzmObject* target) override;
    void BehaviorMessage(const char* text) override { Gob::BehaviorMessage(text); }
    float GetYaw() override;
    float GetPitch() override;
    float GetDist() override;
    COzmBehavior* AttachToObject(COzmObject* parent, const char* part, int kind) override {
        return Gob::AttachToObject(parent, part, kind);
    }
    COzmBehavior* AttachToPart(COzmObject* parent, COzmPart* part, int kind) override {
        return Gob::AttachToPart(parent, part, kind);
    }
    void SetBehavior(COzmBehavior* behavior) override { Gob::SetBehavior(behavior); }
    COzmBehavior* GetBehavior(int type) override { return Gob::GetBehavior(type); }
    int ViewVolumeSet() override { return m_bViewVolumeSet; }
    Plane GetViewVolume(int index) override;
    COzmCamera* AsCOzmCamera() override { return this; }
    Camera* AsCamera() override { return this; }
    // Drawn only while another camera is current, never through its own
    // view.
    void Render(bool flag) override;
    void SetFadePlanes(Plane& first, Plane& second);
    using Gob::GetMinimumBoundingBox;
    void GetMinimumBoundingBox(Vector&, Vector&) override {}
    void GetMinimumBoundingSphere(Vector&, float&) override {}

    float m_fViewAngle = 45.0f;
    ViewAngleAnimation* m_pViewAngleAnimation = nullptr;
    float m_fOrthoScale = 1.0f;
    float m_fNearClip = 0.1f;
    float m_fFarClip = 100.0f;
    int m_nViewPortX = 0;
    int m_nViewPortY = 0;
    int m_nViewPortWidth = 0;
    int m_nViewPortHeight = 0;
    int m_bViewVolumeSet = 0;
    List<Plane> m_ViewVolume;
    Plane m_FadePlanes[2];

private:
    // The camera's own viewport when width and height are set, else the
    // current GL viewport (at least 1 by 1).
    void ViewPort(int& x, int& y, int& width, int& height);
    // Builds the six planes in camera space for the aspect.
    void BuildViewVolume(float aspect);
    // Carries the planes into world space.
    void ViewVolumeToWorld();
    void SetProjection(float aspect);
};

// The camera whose RenderScene is under way, null otherwise.
extern Camera* CurrentCamera;
// Set while a save-game picture is drawn: the pause overlay is left out.
extern bool skippauseplaneforscreenshot;
