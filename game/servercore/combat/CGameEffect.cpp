/*
 * Stands in for effect persistence: saving writes nothing, loading finds nothing.
 */
#include "CGameEffect.h"

CGameEffect::CGameEffect(int) {}

CGameEffect::~CGameEffect() = default;

int CGameEffect::SaveGameEffect(CResGFF*, CResStruct*) {
    return 1;
}

int CGameEffect::LoadGameEffect(CResGFF*, CResStruct*) {
    return 0;
}
