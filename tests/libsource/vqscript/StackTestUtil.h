#pragma once
#include <cstdint>
#include <string>

#include "CResGFF.h"
#include "CResStruct.h"

namespace vqtest {

// Loads "SAV " bytes written by qeltest::WriteGffBytes; false when the reader refuses them.
inline bool LoadGff(const std::string& bytes, CResGFF& gff, CResStruct& top) {
    return gff.LoadGFFFromMemory("SAV ", bytes.data(), static_cast<uint32_t>(bytes.size())) &&
           gff.GetTopLevelStruct(&top);
}

}  // namespace vqtest
