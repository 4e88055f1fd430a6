#pragma once

class CResGFF;
struct CResStruct;

// An object's indexed local booleans and numbers. They and their saved form
// come with the story subsystem; until then the table is cleared.
class CQVVarTable {
public:
    CQVVarTable();
    ~CQVVarTable();

    // Local number index (0 to 31 with the story subsystem); nothing is
    // stored yet, so every number reads 0.
    void SetLocalNumber(int, int) {}
    int GetLocalNumber(int) const { return 0; }
    // Writes nothing yet; 1.
    int SaveVarTable(CResGFF* gff, CResStruct* s);
    // Reads nothing yet; 1.
    int LoadVarTable(CResGFF* gff, CResStruct* s);
};
