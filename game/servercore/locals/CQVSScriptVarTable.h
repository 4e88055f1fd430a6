#pragma once

class CResGFF;
struct CResStruct;

// An object's named local variables. The variables and their saved form come
// with the story subsystem; until then the table is empty.
class CQVSScriptVarTable {
public:
    CQVSScriptVarTable();
    ~CQVSScriptVarTable();

    // Writes nothing yet; 1.
    int SaveVarTable(CResGFF* gff, CResStruct* s);
    // Reads nothing yet; 1.
    int LoadVarTable(CResGFF* gff, CResStruct* s);
};
