#pragma once
#include <cstdint>

class CResGFF;
struct CResStruct;

// The data of a spawn-body-bag event: which body bag and where.
class CServerAIBodyBagInfo {
public:
    CServerAIBodyBagInfo();

    // The id is written as its low 32 bits. 1.
    int SaveBodyBag(CResGFF* gff, CResStruct* s);
    // A missing field reads as 0. 1.
    int LoadBodyBag(CResGFF* gff, CResStruct* s);

    uint64_t m_oidBodyBag;
    float m_fPositionX;
    float m_fPositionY;
    float m_fPositionZ;
};
