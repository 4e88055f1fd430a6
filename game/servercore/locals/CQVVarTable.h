#pragma once
#include <cstdint>

class CResGFF;
struct CResStruct;

// An object's indexed local state: 160 booleans (flag i is bit i mod 32 of
// word i / 32) and 32 unsigned bytes. Saved in the owner's struct as
// "QVVarTable".
class CQVVarTable {
public:
    static const int kNumBooleanWords = 5;
    static const int kNumBooleans = kNumBooleanWords * 32;
    static const int kNumNumbers = 32;

    CQVVarTable();
    ~CQVVarTable();

    // 0 outside 0 to 159; otherwise the flag's own bit (1 << (index mod 32))
    // when set, 0 when clear.
    int32_t GetLocalBoolean(int32_t index) const;
    // Nothing outside 0 to 159.
    void SetLocalBoolean(int32_t index, int32_t value);
    // The byte; 0 outside 0 to 31.
    int32_t GetLocalNumber(int32_t index) const;
    // Nothing outside 0 to 31.
    void SetLocalNumber(int32_t index, uint8_t value);

    // Always 5 words and 32 bytes; 1.
    int SaveVarTable(CResGFF* gff, CResStruct* owner);
    // Nothing changes without "QVVarTable"; shorter lists leave the rest. 0.
    int LoadVarTable(CResGFF* gff, CResStruct* owner);

    uint32_t m_nBooleans[kNumBooleanWords];
    uint8_t m_nNumbers[kNumNumbers];
};
