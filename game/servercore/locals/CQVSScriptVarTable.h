#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"
#include "CScriptLocation.h"

class CResGFF;
struct CResStruct;
class CQVSCreature;

// One named local variable: its name, its type (1 integer, 2 float, 3 string,
// 4 object, 5 location) and its value; a string or location value is owned.
struct CQVSScriptVar {
    enum : uint32_t { TYPE_INT = 1, TYPE_FLOAT = 2, TYPE_STRING = 3, TYPE_OBJECT = 4, TYPE_LOCATION = 5 };

    CQelString m_sName;
    uint32_t m_nType = 0;
    union {
        int32_t m_nInt;
        float m_fFloat;
        CQelString* m_pString;
        uint64_t m_nObject;
        CScriptLocation* m_pLocation;
    };
    CQVSScriptVar() : m_nObject(0) {}
};

// An object's named local variables, created on first write. A variable is
// its name and type together; names compare exactly. On a creature, an
// integer whose name begins "VQ_JOURNAL" also updates the party's journal.
// Saved in the owner's struct as "VarTable".
class CQVSScriptVarTable {
public:
    static const uint64_t kInvalidObject = 0x7F000000;

    CQVSScriptVarTable();
    ~CQVSScriptVarTable();
    CQVSScriptVarTable(const CQVSScriptVarTable&) = delete;
    CQVSScriptVarTable& operator=(const CQVSScriptVarTable&) = delete;

    // The first variable of that name and type; with create set, a new one
    // (0, "" or the default location) is appended when there is none.
    CQVSScriptVar* MatchIndex(const CQelString& name, uint32_t type, int create);
    // Removes the first variable of that name and type, freeing its value.
    void DeleteIndex(const CQelString& name, uint32_t type);

    // None of the getters creates a variable.
    int32_t GetInt(const CQelString& name);
    float GetFloat(const CQelString& name);
    CQelString GetString(const CQelString& name);
    uint64_t GetObjectA(const CQelString& name);
    CScriptLocation GetLocation(const CQelString& name);

    // loading is 1 while the table is read from a file (journal updates are
    // then restorations), 0 from scripts.
    void SetInt(const CQelString& name, int32_t value, int loading);
    void SetFloat(const CQelString& name, float value);
    void SetString(const CQelString& name, const CQelString& value);
    void SetObject(const CQelString& name, uint64_t value);
    void SetLocation(const CQelString& name, const CScriptLocation& value);

    void DestroyFloat(const CQelString& name) { DeleteIndex(name, CQVSScriptVar::TYPE_FLOAT); }
    void DestroyString(const CQelString& name) { DeleteIndex(name, CQVSScriptVar::TYPE_STRING); }
    void DestroyObject(const CQelString& name) { DeleteIndex(name, CQVSScriptVar::TYPE_OBJECT); }

    // "VarTable", always written; 1.
    int SaveVarTable(CResGFF* gff, CResStruct* owner);
    // Adds to or overwrites the variables present; elements of an unknown
    // type are skipped. 1.
    int LoadVarTable(CResGFF* gff, CResStruct* owner);

    CQelArrayList<CQVSScriptVar> m_lVariables;
    CQVSCreature* m_pOwnerCreature = nullptr;  // set by a creature owner

private:
    // The journal rule of SetInt.
    void UpdateJournal(const CQelString& name, int32_t value, int loading);
    static void FreeValue(CQVSScriptVar& variable);
};
