#include "CQVSScriptVarTable.h"

CQVSScriptVarTable::CQVSScriptVarTable() = default;

CQVSScriptVarTable::~CQVSScriptVarTable() = default;

int CQVSScriptVarTable::SaveVarTable(CResGFF*, CResStruct*) {
    return 1;
}

int CQVSScriptVarTable::LoadVarTable(CResGFF*, CResStruct*) {
    return 1;
}
