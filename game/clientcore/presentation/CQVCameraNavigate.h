#pragma once
// The navigate camera, a fly camera for looking round an area: the module
// writes its turn and tilt from the camera input, text messages set the
// speeds. While the input layer's mode counter is 0 it walks (level
// motion, the pitch never below straight down); otherwise it flies along
// its view with an eased roll. Angles in degrees. Game thread only.
#include "COzmBehavior.h"
#include "CQVBehaviorCamera.h"

class CQVCameraNavigate : public COzmBehavior {
public:
    explicit CQVCameraNavigate(COzmObject* camera) : COzmBehavior(camera) {}

    // 0 when the behaviour is no longer active, else 1.
    int Control(float dt) override;
    // "turn", "tilt", "speed", "raise", "strafe" or "roll", then a float.
    void Message(const char* text) override;
    int GetType() override { return QV_CAMERA_NAVIGATE; }

    // The input layer's mode counter; non-zero flies.
    virtual int GetMode();

    float m_fTurn = 0.0f;    // degrees a second
    float m_fTilt = 0.0f;    // degrees a second
    float m_fSpeed = 0.0f;   // units a second
    float m_fRaise = 0.0f;   // kept; not used
    float m_fStrafe = 0.0f;  // units a second
    float m_fRoll = 0.0f;    // degrees
    float m_fPreviousRoll = 0.0f;

private:
    void Walk(float dt);
    void Fly(float dt);
};
