#pragma once
// A creature's sound set: the talk-table references of its battle cries,
// taunts and other spoken lines, read from its sound-set resource. The
// resource reader comes with the creature sound sets; until then a sound set
// keeps its name and holds no entry.
#include <cstdint>

#include "CResRef.h"

class CSoundSet {
public:
    explicit CSoundSet(const CResRef& name) : m_cResRef(name) {}
    virtual ~CSoundSet() = default;
    CSoundSet(const CSoundSet&) = delete;
    CSoundSet& operator=(const CSoundSet&) = delete;

    // 1 when the resource is loaded for reading; 0 while there is none.
    virtual int Demand() { return 0; }
    virtual void Release() {}
    // The talk-table reference of an entry; 0xFFFFFFFF for none.
    virtual uint32_t GetStrres(int) { return 0xFFFFFFFF; }

    CResRef m_cResRef;
};
