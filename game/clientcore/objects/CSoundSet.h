#pragma once
// A creature's sound set: binds its resource name to the shared sound-set
// resource object (type 2060) without asking for the data. A caller
// demands the resource around its look-ups.
#include <cstdint>

#include "CResHelper.h"
#include "CResRef.h"
#include "CResSSF.h"

struct STR_RES;

class CSoundSet : public CResHelper<CResSSF, CResSSF::kResType> {
public:
    explicit CSoundSet(const CResRef& name) { SetResRef(name, 0); }
    // Lets go of a demand still held.
    ~CSoundSet() override;

    // 1 when the data is in memory for reading.
    int Demand();
    void Release();
    // 1 with the talk-table reference of entry 1 to 28 of the demanded data;
    // 0 for other entries, empty entries and data that is not there.
    int GetStrref(int entry, uint32_t& strref);
    // 1 with the talk table's text and sound of the entry; 0 as GetStrref,
    // or without a talk table.
    int GetStrres(int entry, STR_RES& result);
};
