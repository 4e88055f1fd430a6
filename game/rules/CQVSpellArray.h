#pragma once
#include <cstdint>

class CQVSpell;

// The power table: one CQVSpell per row of "SPELLS", indexed by power id.
// Owned by the rules object.
class CQVSpellArray {
public:
    CQVSpellArray();
    ~CQVSpellArray();
    CQVSpellArray(const CQVSpellArray&) = delete;
    CQVSpellArray& operator=(const CQVSpellArray&) = delete;

    void Load();
    // Null for an id outside the table.
    CQVSpell* GetSpell(int id) const;

    int32_t m_nNumSpells;
    CQVSpell* m_pSpells;
};
