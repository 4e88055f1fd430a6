/*
 * Saves and loads nothing: saving returns 1, loading 0, with the arguments unused.
 */
#include "CQVCCMessageData.h"

CQVCCMessageData::CQVCCMessageData() = default;

CQVCCMessageData::~CQVCCMessageData() = default;

int CQVCCMessageData::SaveData(CResGFF*, CResStruct*) {
    return 1;
}

int CQVCCMessageData::LoadData(CResGFF*, CResStruct*) {
    return 0;
}
