#include "CQVSEffectListHandler.h"

CQVSEffectListHandler::CQVSEffectListHandler() = default;

CQVSEffectListHandler::~CQVSEffectListHandler() = default;

void CQVSEffectListHandler::InitializeEffects() {}

int CQVSEffectListHandler::OnEffectApplied(CQVSObject*, CGameEffect*, int) {
    return 0;
}

int CQVSEffectListHandler::OnEffectRemoved(CQVSObject*, CGameEffect*) {
    return DELETE_EFFECT;
}
