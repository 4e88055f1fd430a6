/*
 * Answers as a wrapper with no model loaded: queries give null, 0 or an empty name, and setters do
 * nothing or return 0. The exception is ServerToClientAnimation, which hands back the id it was
 * given. The constructor sets the creature type to 0 and no method here changes state, so the
 * calls need no particular order.
 */
#include "CQVCAnimBase.h"

CQVCAnimBase::CQVCAnimBase() : m_nCreatureType(0) {}

CQVCAnimBase::~CQVCAnimBase() = default;

void CQVCAnimBase::AttachToScene(COzmScene*) {}

COzmObject* CQVCAnimBase::GetModel(unsigned char) {
    return nullptr;
}

float CQVCAnimBase::GetAnimationLength(uint16_t) {
    return 0.0f;
}

float CQVCAnimBase::GetAnimationTime(uint16_t) {
    return 0.0f;
}

CQelString CQVCAnimBase::GetAnimationName(uint16_t) {
    return CQelString();
}

int CQVCAnimBase::SetOverlayAnimation(uint16_t, int) {
    return 0;
}

int CQVCAnimBase::AnimationExists(uint16_t) {
    return 0;
}

int CQVCAnimBase::SetAnimation(uint16_t, float, int, float) {
    return 0;
}

int CQVCAnimBase::SetOrientation(const Vector&) {
    return 0;
}

int CQVCAnimBase::SetOrientation(const Quaternion&) {
    return 0;
}

int CQVCAnimBase::SetPosition(const Vector&) {
    return 0;
}

void CQVCAnimBase::SetAlwaysRender(int) {}

void CQVCAnimBase::SetInCutscene(int) {}

void CQVCAnimBase::UnloadModel() {}

int CQVCAnimBase::ServerToClientAnimation(uint16_t animation) {
    return animation;
}

int CQVCAnimBase::Hilite(const Vector&, unsigned char, int) {
    return 0;
}

int CQVCAnimBase::UnHilite(unsigned char) {
    return 0;
}
