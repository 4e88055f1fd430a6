/*
 * Translates server animation numbers for a door into row numbers of its animation table and plays
 * the row's name on the door's model. SetAnimationInternal picks the play mode from the number as
 * it was received, and only then does GetAnimationName translate it: 10014 plays row 328 with mode
 * 3. A number outside its two lists stops the model, yet the call still returns 1.
 */
#include "CQVCAnimBaseDoor.h"

int CQVCAnimBaseDoor::LoadModel(const CResRef& name, unsigned char part) {
    return part == kMainModel ? CreateMainModel(name, "door") : 0;
}

int CQVCAnimBaseDoor::ServerToClientAnimation(uint16_t animation) {
    switch (animation) {
        case 10014: case 10077: case 10213: case 10214: case 10215: case 10216:
            return 328;
        case 10022:
            return 333;
        case 10050:
            return 331;
        case 10051:
            return 332;
        case 10072:
            // One server number leads to two rows: a choice of 0 gives 327, any other choice gives
            // 330.
            return m_nDestroyedModelChoice != 0 ? 330 : 327;
        case 10153:
            return 366;
        case 10269:
            return 344;
        default:
            return animation;
    }
}

CQelString CQVCAnimBaseDoor::GetAnimationName(uint16_t animation) {
    return AnimationRowName(ServerToClientAnimation(animation));
}

int CQVCAnimBaseDoor::SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int, float start) {
    if (model == nullptr) {
        return 0;
    }
    // A speed of 0 is accepted as a request for normal speed, 1.0.
    if (speed == 0.0f) {
        speed = 1.0f;
    }
    switch (animation) {
        case 329: case 334: case 335: case 336: case 337:
        case 10014: case 10077: case 10213: case 10214: case 10215: case 10216:
            Play(model, GetAnimationName(animation), speed, 3, start);
            break;
        case 10022: case 10050: case 10051: case 10072: case 10153:
            Play(model, GetAnimationName(animation), speed, 2, start);
            break;
        default:
            StopAll(model);
            break;
    }
    return 1;
}
