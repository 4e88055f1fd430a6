#pragma once
#include <cstdint>

#include "CResRef.h"

class C2DA;
class CQVBaseItemArray;
class CQVClass;
class CQVClassTables;
class CQVFeat;
class CQVRace;
class CQVSkill;
class CQVSpellArray;
class CTwoDimArrays;

// The one rules object of the process (g_pRules): every rule table both
// halves read, loaded once by the constructor and read-only afterwards. Game
// thread only.
class CQVRules {
public:
    static const int kNumRanges = 6;
    static const int kNumExperienceLevels = 51;
    static const int kNumDifficulties = 5;
    static const int kNumDifficultyOptions = 6;

    CQVRules();
    virtual ~CQVRules();
    CQVRules(const CQVRules&) = delete;
    CQVRules& operator=(const CQVRules&) = delete;

    // Null for an id past the table or a row without a name.
    CQVFeat* GetFeat(uint16_t id) const;
    // The sum of count rolls of rand() % sides + 1; 0 for no dice or no sides.
    uint16_t RollDice(uint8_t count, uint8_t sides) const;
    uint8_t GetMetaMagicLevelCost(uint8_t type) const;
    // 0 for an option outside 0 to 5 or a difficulty outside 0 to 4.
    uint8_t GetDifficultyOption(int option, int difficulty) const;
    int GetWeightedDamageAmount(int amount, int maximum, int weightUp, int weightDown, int percent) const;

    // Distances from "Ranges": rows 0 to 4 and 19.
    float m_fPrimaryRanges[kNumRanges];
    float m_fSecondaryRanges[kNumRanges];
    CQVBaseItemArray* m_pBaseItemArray;
    int32_t m_nExperienceTable[kNumExperienceLevels];
    CQVSpellArray* m_pSpellArray;
    CQVFeat* m_lstFeats;
    int32_t* m_lstMasterFeatNames;
    int32_t* m_lstMasterFeatDescriptions;
    CResRef* m_lstMasterFeatIcons;
    // Ids of the feats with a name, in row order.
    uint16_t* m_pnValidFeats;
    uint16_t m_nNumFeats;
    uint16_t m_nNumValidFeats;
    int8_t m_nNumMasterFeats;
    uint8_t m_nNumClasses;
    uint8_t m_nNumRaces;
    uint8_t m_nNumSkills;
    CQVClass* m_lstClasses;
    CQVRace* m_lstRaces;
    CQVSkill* m_lstSkills;
    CTwoDimArrays* m_p2DArrays;
    // Block d holds column d + 1 of "DiffSettings", entry o its row o.
    uint8_t m_nDifficultySettings[kNumDifficulties][kNumDifficultyOptions];

    // Load steps of the constructor (which runs them in this order). A step
    // allocates the lists it fills without freeing what they held: a caller
    // that runs one again takes those lists first (the rule-table fuzz
    // program loads one table so and puts the lists it took back).
    void LoadRanges();
    void LoadFeats();
    void LoadMasterFeats();
    void LoadExperienceTable();
    void LoadSkills();
    void LoadClasses();
    void LoadRaces();
    void LoadDifficultySettings();

private:
    void LoadFeatRow(const C2DA& table, int row, CQVFeat& feat);
    void LoadClassRow(const C2DA& table, CQVClassTables& shared, int row, CQVClass& cls);
};

extern CQVRules* g_pRules;
