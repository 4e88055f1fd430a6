/*
 * Loads a trigger's model and names its animations: ids 10143 and 10144 become rows 347 and 350,
 * and any other id serves as the row number itself.
 */
#include "CQVCAnimBaseTrigger.h"

int CQVCAnimBaseTrigger::LoadModel(const CResRef& name, unsigned char) {
    return CreateMainModel(name, "trigger");
}

int CQVCAnimBaseTrigger::ServerToClientAnimation(uint16_t animation) {
    switch (animation) {
        case 10143:
            return 347;
        case 10144:
            return 350;
        default:
            return animation;
    }
}

CQelString CQVCAnimBaseTrigger::GetAnimationName(uint16_t animation) {
    return AnimationRowName(ServerToClientAnimation(animation));
}
