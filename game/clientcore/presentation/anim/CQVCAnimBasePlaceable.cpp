/*
 * Turns a server animation id into a row of "Animations", the row into a name, and plays that name
 * on the placeable's main model. SetAnimation drives this: it gets the name from GetAnimationName,
 * which maps the id through ServerToClientAnimation, then chooses play flags and result by the id.
 * LoadModel has to succeed first, as SetAnimation does nothing without a model.
 */
#include "CQVCAnimBasePlaceable.h"

namespace {

bool AnimBasePlaceableInRange(uint16_t a, uint16_t low, uint16_t high) {
    return a >= low && a <= high;
}

bool IsUseId(uint16_t a) {
    return a == 10014 || a == 10077 || AnimBasePlaceableInRange(a, 10213, 10216);
}

}  // namespace

int CQVCAnimBasePlaceable::LoadModel(const CResRef& name, unsigned char) {
    return CreateMainModel(name, "placeable");
}

int CQVCAnimBasePlaceable::ServerToClientAnimation(uint16_t animation) {
    if (animation == 10000) {
        return 304;
    }
    if (IsUseId(animation)) {
        return 305;
    }
    if (AnimBasePlaceableInRange(animation, 10072, 10076)) {
        // Consecutive ids become consecutive rows, so 10074 gives 307 + 2 = 309.
        return 307 + (animation - 10072);
    }
    if (AnimBasePlaceableInRange(animation, 10106, 10108)) {
        return 316 + (animation - 10106);
    }
    if (AnimBasePlaceableInRange(animation, 10110, 10116)) {
        return 319 + (animation - 10110);
    }
    return animation;
}

CQelString CQVCAnimBasePlaceable::GetAnimationName(uint16_t animation) {
    CQelString name = AnimationRowName(ServerToClientAnimation(animation));
    if (name.CStr()[0] != '\0') {
        return name;
    }
    // Reached when the row has no name. An id of 999 gets "default", while 1000 is looked up as a
    // cut-scene name.
    if (animation < 1000 || animation > 1727) {
        return CQelString("default");
    }
    return CutSceneAnimationName(animation);
}

int CQVCAnimBasePlaceable::SetAnimation(uint16_t animation, float speed, int, float start) {
    if (m_pModel == nullptr) {
        return 0;
    }
    const CQelString name = GetAnimationName(animation);
    if (speed == 0.0f) {
        speed = 1.0f;
    }
    const uint16_t a = animation;
    // The tests use the id as passed in, not its mapped row: 10014 matches through IsUseId
    // although its row is 305.
    if (a == 306 || AnimBasePlaceableInRange(a, 312, 315) || IsUseId(a)) {
        Play(m_pModel, name, speed, kPlayOnce, start);
        return 1;
    }
    if (a == 10000 || AnimBasePlaceableInRange(a, 10072, 10076)) {
        Play(m_pModel, name, speed, 0, start);
        return 0;
    }
    if (AnimBasePlaceableInRange(a, 10106, 10108) || AnimBasePlaceableInRange(a, 10110, 10116)) {
        Play(m_pModel, name, speed, 0, start);
        return 1;
    }
    if (AnimBasePlaceableInRange(a, 1000, 1327)) {
        Play(m_pModel, name, speed, kPlayOnce, start);
        return 1;
    }
    if (AnimBasePlaceableInRange(a, 1400, 1727)) {
        Play(m_pModel, name, speed, 0, start);
        return 1;
    }
    // Ids that match no range end here, such as 1350, which lies between the two cut-scene ranges.
    StopAll(m_pModel);
    return 1;
}
