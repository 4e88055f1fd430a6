#include "COzmaraResHolder.h"

#include <map>

namespace {

std::map<const void*, COzmaraHolderRecord>& Records() {
    static std::map<const void*, COzmaraHolderRecord> records;
    return records;
}

}  // namespace

const COzmaraHolderRecord* OzmaraHolderRecordOf(const void* data) {
    auto it = Records().find(data);
    return it == Records().end() ? nullptr : &it->second;
}

void OzmaraRecordHolder(const void* data, uint16_t type, void* holder) {
    Records()[data] = COzmaraHolderRecord{type, holder};
}

void OzmaraForgetHolder(const void* data, void* holder) {
    auto it = Records().find(data);
    if (it != Records().end() && it->second.m_pHolder == holder)
        Records().erase(it);
}
