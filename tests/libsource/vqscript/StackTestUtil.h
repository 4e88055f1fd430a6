#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CResGFF.h"
#include "CResStruct.h"

namespace vqtest {

// A GFF "SAV " file whose top struct fill writes, as bytes.
inline std::string GffBytes(const std::function<void(CResGFF&, CResStruct&)>& fill) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "SAV ", "V3.2")) {
        return std::string();
    }
    fill(gff, top);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (!gff.WriteGFFData(bytes, size)) {
        return std::string();
    }
    return std::string(bytes.begin(), bytes.end());
}

// Loads bytes written by GffBytes; false when the reader refuses them.
inline bool LoadGff(const std::string& bytes, CResGFF& gff, CResStruct& top) {
    return gff.LoadGFFFromMemory("SAV ", bytes.data(), static_cast<uint32_t>(bytes.size())) &&
           gff.GetTopLevelStruct(&top);
}

}  // namespace vqtest
