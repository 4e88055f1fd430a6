#pragma once
// One particle of an emitter, and the kind whose particle is a small model.
#include "Quaternion.h"
#include "Vector.h"

class PartEmitter;
class Gob;
class ChunkyParticle;

class Particle {
public:
    // Every field 0, orientation the identity; counted in totalparticles.
    explicit Particle(PartEmitter* emitter);
    virtual ~Particle();
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;
    virtual ChunkyParticle* AsChunkyParticle() { return nullptr; }
    // (Re)launches the particle from the emitter.
    virtual void initialize(float dt, float scale);
    void randomPosition(int width, int depth);
    void randomDirection();
    void inheritVelocity(float dt);

    PartEmitter* m_pEmitter;
    Vector m_vPosition;
    float m_fAngle = 0.0f;
    float m_fInheritedSpeed = 0.0f;
    Vector m_vInheritedDirection;
    Quaternion m_qOrientation;
    int m_nFrame = 0;
    float m_fLastFrameTime = 0.0f;
    float m_fFrameTime = 0.0f;
    Vector m_vDirection;
    Vector m_vVelocity;
    Vector m_vTailPosition;
    bool m_bLanded = false;
    float m_fAge = 0.0f;
};

class ChunkyParticle : public Particle {
public:
    // Launches once and makes the chunk object in the current scene.
    ChunkyParticle(PartEmitter* emitter, float dt);
    ~ChunkyParticle() override;
    ChunkyParticle* AsChunkyParticle() override { return this; }
    void initialize(float dt, float scale) override;
    // Owned; null when the model could not be made.
    Gob* m_pChunk = nullptr;
};
