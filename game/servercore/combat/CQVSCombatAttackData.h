#pragma once

class CResGFF;
struct CResStruct;

// One attack's data, carried by melee-attacked and safe-projectile events.
// Its fields and saved form come with the combat subsystem.
class CQVSCombatAttackData {
public:
    CQVSCombatAttackData();
    ~CQVSCombatAttackData();

    // Writes nothing yet; 1.
    int SaveData(CResGFF* gff, CResStruct* s);
    // 1 when the data was read; 0 until the saved form exists.
    int LoadData(CResGFF* gff, CResStruct* s);
};
