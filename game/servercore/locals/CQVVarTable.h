#pragma once

class CResGFF;
struct CResStruct;

// An object's indexed local booleans and numbers. They and their saved form
// come with the story subsystem; until then the table is cleared.
class CQVVarTable {
public:
    CQVVarTable();
    ~CQVVarTable();

    // Writes nothing yet; 1.
    int SaveVarTable(CResGFF* gff, CResStruct* s);
    // Reads nothing yet; 1.
    int LoadVarTable(CResGFF* gff, CResStruct* s);
};
