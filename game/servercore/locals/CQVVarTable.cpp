#include "CQVVarTable.h"

CQVVarTable::CQVVarTable() = default;

CQVVarTable::~CQVVarTable() = default;

int CQVVarTable::SaveVarTable(CResGFF*, CResStruct*) {
    return 1;
}

int CQVVarTable::LoadVarTable(CResGFF*, CResStruct*) {
    return 1;
}
