#pragma once
// The wind of one scene: a global wind vector scaled by a slowly drifting
// noise field laid over the ground and turned by small random deviations,
// plus the push of short-lived point sources that moving objects and
// explosions leave behind. Grass and wind-affected emitters ask it for the
// wind at a point. Owned by its scene; emitters hold safe pointers to it.
// Game thread only.
#include "List.h"
#include "SafePointer.h"
#include "Vector.h"

class PartEmitter;

// A push of wind away from a point, fading to nothing at its radius.
struct PointSourceWind {
    Vector m_vPosition;
    float m_fRadius = 0.0f;
    // Seconds left; the source goes once this drops below 0.
    float m_fTimeLeft = 0.0f;
    float m_fStrength = 0.0f;
};

class WindManager {
public:
    static constexpr int kNoiseSize = 16;
    using NoiseField = float[kNoiseSize][kNoiseSize];

    // No wind, no deviation, both noise fields filled (A first).
    WindManager();
    // Clears every safe pointer to the manager.
    virtual ~WindManager();
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    // Stores the wind; every windy emitter works its radius out again.
    virtual void SetGlobalWind(Vector wind);
    // Largest deviation angles (radians) about the vertical and the x axis.
    virtual void SetMaximumDeviation(float deviation1, float deviation2);
    virtual void AddPointSourceWind(Vector position, float radius, float duration, float strength);
    // Lists the emitter once.
    virtual void RegisterWindyEmitter(PartEmitter* emitter);
    virtual void DeregisterWindyEmitter(PartEmitter* emitter);
    // One frame of wind: the noise drifts, point sources age and expire.
    virtual void updateTimer(float dt);
    // The wind at a point: global wind x scale x noise, plus the point
    // sources, turned by the deviation angles.
    virtual Vector GetGlobalWind(Vector position, float scale);
    // The same without the point sources.
    virtual Vector GetGlobalWindNoPoint(const Vector& position, float scale);
    // The point sources alone (the second argument is not used).
    virtual Vector GetGlobalPointWind(const Vector& position, float);
    virtual Vector pointSourceWindVector(Vector position);

    // Zeroes the field, then adds one random value per block for blocks of
    // 16, 8, 4, 2 and 1 cells a side: values from 0 up to 0.963.
    static void fillNoiseField(NoiseField field);

    SafePointerList<WindManager> m_SafePointers;
    List<PointSourceWind> m_pPointSources;
    Vector m_vGlobalWind;
    // The global wind times the last time step.
    Vector m_vWindStep;
    NoiseField m_fNoiseA;
    NoiseField m_fNoiseB;
    float (*m_pCurrentField)[kNoiseSize];
    float (*m_pNextField)[kNoiseSize];
    float m_fMaxDeviation1 = 0.0f;
    float m_fMaxDeviation2 = 0.0f;
    // timer / period: how far the current field has faded into the next.
    float m_fBlend = 0.0f;
    float m_fTimer = 0.0f;
    float m_fPeriod = 2.0f;
    // Not owned.
    List<PartEmitter*> m_pWindyEmitters;

private:
    // The turned sum of base and the deviations of the noise at position.
    Vector Turn(const Vector& position, const Vector& base, float noise, float crossNoise);
    // The blended noise at the cell of the position ([i][j], and [j][i]).
    void NoiseAt(const Vector& position, float& noise, float& crossNoise);
};
