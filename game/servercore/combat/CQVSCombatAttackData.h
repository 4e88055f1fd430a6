#pragma once
#include <cstdint>
#include <vector>

class CResGFF;
struct CResStruct;

// One timed hit of an attack: the moment within the attack animation at
// which it lands (ms).
struct CQVSCombatSubAttack {
    int32_t m_nIndex = 0;
    uint32_t m_nTime = 0;
};

// One attack's data, carried by melee-attacked and safe-projectile events,
// with the timed hits it is split into. The results, damage values and saved
// form come with the combat subsystem.
class CQVSCombatAttackData {
public:
    CQVSCombatAttackData();
    ~CQVSCombatAttackData();

    // Writes nothing yet; 1.
    int SaveData(CResGFF* gff, CResStruct* s);
    // 1 when the data was read; 0 until the saved form exists.
    int LoadData(CResGFF* gff, CResStruct* s);

    int GetSubAttackCount() const { return static_cast<int>(m_lstSubAttacks.size()); }
    // True once the top hit's time has passed: its time is below the
    // animation length less the pause still to run (at most the length).
    bool IsSubAttackReady(int32_t remaining) const;
    // Takes the top hit back into the record; its values come with the
    // combat subsystem.
    void ResolveTopSubAttackToAttack();
    void RemoveTopSubAttack();

    uint16_t m_nAnimationLength;  // ms
    uint16_t m_nAttackType = 0;
    uint8_t m_nAttackMode = 0;
    uint8_t m_nWeaponAttackType = 0;  // 1 to 8: which hand or natural weapon
    uint64_t m_oidTarget = 0x7F000000;
    // First due first.
    std::vector<CQVSCombatSubAttack> m_lstSubAttacks;
};
