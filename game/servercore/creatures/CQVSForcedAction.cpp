#include "CQVSForcedAction.h"

CQVSForcedAction::CQVSForcedAction() = default;

CQVSForcedAction::~CQVSForcedAction() = default;

int CQVSForcedAction::SaveData(CResGFF*, CResStruct*) {
    return 1;
}
