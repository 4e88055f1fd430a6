#include "GffWriter.h"

#include <cstdint>
#include <vector>

namespace qeltest {

std::string WriteGffBytes(const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& fill) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, fileType, "V3.2")) {
        return std::string();
    }
    if (fill) {
        fill(gff, top);
    }
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (!gff.WriteGFFData(bytes, size)) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace qeltest
