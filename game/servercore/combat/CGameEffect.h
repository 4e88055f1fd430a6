#pragma once
#include <cstdint>

class CResGFF;
struct CResStruct;

// An effect on an object. Only its persistence is declared yet; the fields
// and their saved form come with the effects subsystem.
class CGameEffect {
public:
    // 1 gives the effect a fresh id; 0 none.
    explicit CGameEffect(int newId = 0);
    ~CGameEffect();

    // Writes nothing yet; 1.
    int SaveGameEffect(CResGFF* gff, CResStruct* s);
    // 1 when an effect was read; 0 until the saved form exists.
    int LoadGameEffect(CResGFF* gff, CResStruct* s);
};
