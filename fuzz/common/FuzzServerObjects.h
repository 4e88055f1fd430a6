// Shared by the fuzz programs that read server objects from GFF input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CGameObjectArray.h"
#include "CQVSObject.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "GffWriter.h"

namespace qelfuzz {

// Points the objects' server calls at a one-slot object table that lives as
// long as the process, so objects can register and look themselves up
// without a running server. Harnesses call it for every input.
inline void UseObjectTable() {
    static CGameObjectArray table(1);
    CQVSObject::ServerCalls calls = {};
    calls.GetObjectArray = [] { return &table; };
    CQVSObject::SetServerCalls(calls);
}

// A placeable-typed object with no behaviour of its own, for reading and
// writing the state every object shares.
class PlainObject : public CQVSObject {
public:
    PlainObject() : CQVSObject(OBJECT_TYPE_PLACEABLE, 1) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

// Loads the input as a GFF of the file type its first four bytes name and
// finds its top struct; false for input under 4 bytes or over 64 KiB and for
// input the reader refuses.
inline bool LoadGffInput(const uint8_t* data, size_t size, CResGFF& gff, CResStruct& top) {
    if (size < 4 || size > (1u << 16)) {
        return false;
    }
    char fileType[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
    if (!gff.LoadGFFFromMemory(fileType, data, static_cast<uint32_t>(size))) {
        return false;
    }
    return gff.GetTopLevelStruct(&top) != 0;
}

// The bytes of a GFF of the given file type whose top struct save(gff, top)
// fills; empty when save returns 0 or the writer fails.
template <typename Save>
std::string SavedGffBytes(const char* fileType, Save save) {
    bool saved = false;
    std::string bytes = qeltest::WriteGffBytes(
        fileType, [&](CResGFF& gff, CResStruct& top) { saved = save(&gff, &top) != 0; });
    return saved ? bytes : std::string();
}

}  // namespace qelfuzz
