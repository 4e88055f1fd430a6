/*
 * Gives fixed answers for an area object: positions visible, visual effects not played.
 */
#include "CQVCArea.h"

CQVCArea::CQVCArea() : CGameObject(OBJECT_TYPE_AREA) {}

CQVCArea::~CQVCArea() = default;

int CQVCArea::GetObjectsAtPositionVisible(const Vector&) {
    return 1;
}

int CQVCArea::ApplyFireAndForgetVisualEffect(int, const Vector&) {
    return 0;
}
