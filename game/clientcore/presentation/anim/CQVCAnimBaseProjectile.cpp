/*
 * Loads a projectile's model, plays one of five animations by index and turns the model along a
 * direction; playing and turning return 0 until a model is loaded.
 */
#include "CQVCAnimBaseProjectile.h"

#include "COzmObject.h"

int CQVCAnimBaseProjectile::LoadModel(const CResRef& name, unsigned char) {
    return CreateMainModel(name, "projectile");
}

int CQVCAnimBaseProjectile::SetAnimation(uint16_t animation, float speed, int flags, float start) {
    static const char* const kNames[] = {"default", "travel01", "impact01", "throwout", "throwback"};
    if (m_pModel == nullptr) {
        return 0;
    }
    // Keeps the index inside kNames, whose last entry is 4.
    if (animation > 4) {
        StopAll(m_pModel);
        return 1;
    }
    if (speed == 0.0f) {
        speed = 1.0f;
    }
    if (animation == 2) {
        flags |= kPlayOnce;
    }
    m_pModel->PlayAnimation(kNames[animation], speed, flags, start);
    return 1;
}

int CQVCAnimBaseProjectile::SetOrientation(const Vector& direction) {
    if (m_pModel == nullptr || dot(direction, direction) <= 0.00001f) {
        return 0;
    }
    // The check above compares the squared length, so vectors shorter than about 0.003 never reach
    // normalize, which cannot give a direction for a zero vector.
    const Vector n = normalize(direction);
    m_pModel->SetOrientation(YawPitchRoll(Yaw(n), Pitch(n), 0.0f));
    return 1;
}
