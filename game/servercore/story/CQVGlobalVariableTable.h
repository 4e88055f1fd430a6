#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CScriptLocation.h"

class C2DA;
class CResGFF;
class CResRef;
struct CResStruct;

// The story's global variables: named booleans, small signed numbers,
// locations and strings. The names are declared by the catalogue 2DA
// ("Name", "Type") and live in an open-addressed table keyed by the CRC-32 of
// the upper-cased name; the values travel with every save as "GLOBALVARS".
// One fixed block: nothing is allocated apart from the five strings. Names
// compare without regard to case. Game thread only.
class CQVGlobalVariableTable {
public:
    enum { TYPE_BOOLEAN = 0, TYPE_NUMBER = 1, TYPE_LOCATION = 2, TYPE_STRING = 3, NUM_TYPES = 4 };
    static const int kNumSlots = 2365;
    static const int kNameBytes = 22;  // 21 characters and the terminating zero
    static const int kMaxNameLength = kNameBytes - 1;
    static const int kMaxBooleans = 900;
    static const int kMaxNumbers = 1000;
    static const int kMaxLocations = 100;
    static const int kMaxStrings = 5;
    static const int kBooleanBytes = 113;
    static const int kLocationRecordBytes = 24;
    static const int kLocationBytes = kMaxLocations * kLocationRecordBytes;

    // A slot: a free slot has a zero first name byte. The code holds the type
    // in its top two bits and the value index in the low 14.
    struct Identifier {
        char m_szName[kNameBytes];
        uint16_t m_nCode;
    };

    CQVGlobalVariableTable();
    virtual ~CQVGlobalVariableTable();
    CQVGlobalVariableTable(const CQVGlobalVariableTable&) = delete;
    CQVGlobalVariableTable& operator=(const CQVGlobalVariableTable&) = delete;

    // Declares the names of the catalogue 2DA, row by row; rows that are
    // empty, too long, duplicated, of an unknown type or over their type's
    // limit are skipped. Nothing when the table does not load.
    void ReadCatalogue(const CResRef& catalogue);
    // The same over a loaded catalogue table.
    void DeclareCatalogue(const C2DA& table);
    // Declares one name of the type (a type word of the catalogue, any case:
    // "BOOLEAN", "NUMBER", "LOCATION", "STRING"); 1 when declared, 0 when
    // skipped for the catalogue's reasons.
    int Declare(const CQelString& name, const CQelString& typeWord);
    // The same with a type number 0 to 3.
    int Declare(const char* name, unsigned type);

    // The home slot of a name, 0 to 2364.
    int Hash(const CQelString& name) const;
    int Hash(const char* name) const;
    // The slot holding the name, or -1.
    int FindIdentifierIndex(const CQelString& name) const;
    int FindIdentifierIndex(const char* name) const;
    // Stores the name (at most 21 characters are kept) with the code built
    // from type and index in its home slot or the next free one; the slot,
    // -1 when the table is full.
    int AddIdentifier(const CQelString& name, unsigned type, unsigned index);
    // Sets (value non-zero) or clears bit 7 - (index mod 8) of byte index / 8.
    static void SetBit(unsigned char* bits, int index, int value);
    static int GetBit(const unsigned char* bits, int index);

    // Each getter yields 1 when the name is declared with its type. A boolean
    // or number output is 0 otherwise; a location or string output is then
    // left as it was. A setter of an unknown name or of another type changes
    // nothing (0).
    int GetValueBoolean(const CQelString& name, int& value) const;
    int GetValueNumber(const CQelString& name, char& value) const;
    int GetValueLocation(const CQelString& name, CScriptLocation& value) const;
    int GetValueString(const CQelString& name, CQelString& value) const;
    // GetValueNumber through a handle the caller keeps for that one name
    // (stamp 0 at first): the name is looked up again only when the handle
    // was made on another table or before a later declaration.
    int GetValueNumber(const CQelString& name, uint64_t& stamp, int& index, char& value) const;
    int SetValueBoolean(const CQelString& name, int value);
    int SetValueNumber(const CQelString& name, char value);
    int SetValueLocation(const CQelString& name, const CScriptLocation& value);
    int SetValueString(const CQelString& name, const CQelString& value);

    // Writes the "GVT " file at the path, with the name lists when the flag
    // is set; 1 when written.
    int WriteTable(const CQelString& path, int withCatalogue);
    // The fields of that file into a top struct being written.
    void WriteFields(CResGFF* gff, CResStruct* top, int withCatalogue) const;
    // Reads a "GVT " resource of type 0 by name: by name when it holds the
    // name lists, else in slot order. 1 when read; 0, changing nothing, when
    // it cannot be loaded.
    int ReadTable(const CQelString& resourceName);
    void ReadTableWithCatalogue(CResGFF* gff, CResStruct& top);
    void ReadTableWithoutCatalogue(CResGFF* gff, CResStruct& top);
    // WriteTable of folder + "GLOBALVARS" with the catalogue; the folder
    // ends with its separator.
    int Save(const CQelString& folder);
    // ReadTable("GLOBALVARS"); the save folder is a resource directory.
    int Load();

    // How many names of the type are declared.
    int GetCount(unsigned type) const { return type < NUM_TYPES ? static_cast<int>(m_nCounts[type]) : 0; }

private:
    // The slot of the name when it is declared with that type, else -1; the
    // value index through index.
    int FindTyped(const CQelString& name, unsigned type, int& index) const;
    // Every declared variable back to false, 0, the zero location or "".
    void ClearValues();
    // The declared name of a saved "Name", declaring it when it is new and
    // its type has room; the value index, or -1 to pass the element over.
    int IndexForSavedName(const CQelString& name, unsigned type);
    // Reads the value fields into buffers (zeroed first).
    struct SavedValues;
    static void ReadValues(CResGFF* gff, CResStruct& top, SavedValues& values);
    void StoreSaved(unsigned type, int index, const SavedValues& values, int k);

    Identifier m_aIdentifiers[kNumSlots];
    unsigned char m_aBooleans[kBooleanBytes];
    signed char m_aNumbers[kMaxNumbers];
    CScriptLocation m_aLocations[kMaxLocations];
    CQelString m_aStrings[kMaxStrings];
    uint32_t m_nCounts[NUM_TYPES];
    uint32_t m_aCrcTable[256];
    // Names are only ever added: this table's serial (no other table has
    // it) with the count of names added names the state a handle was made in.
    uint32_t m_nSerial;
    uint32_t m_nIdentifiers = 0;
};
