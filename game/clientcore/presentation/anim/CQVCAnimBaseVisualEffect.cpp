/*
 * Loads a visual effect's model, turns off its fog and plays its four animations by index, with no
 * table lookup.
 */
#include "CQVCAnimBaseVisualEffect.h"

#include "COzmObject.h"

int CQVCAnimBaseVisualEffect::LoadModel(const CResRef& name, unsigned char) {
    if (!CreateMainModel(name, "visualeffect")) {
        return 0;
    }
    // Runs only after a successful load, since m_pModel is used without a null test.
    m_pModel->DisableFog();
    return 1;
}

CQelString CQVCAnimBaseVisualEffect::GetAnimationName(uint16_t animation) {
    static const char* const kNames[] = {"default", "impact", "duration", "cessation"};
    return animation < 4 ? CQelString(kNames[animation]) : CQelString();
}

int CQVCAnimBaseVisualEffect::SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags,
                                                   float start) {
    return Play(model, GetAnimationName(animation), speed, flags, start);
}
