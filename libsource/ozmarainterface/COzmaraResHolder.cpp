/*
 * Keeps two program-wide side tables, one keyed by data pointer and one by resource object, that
 * name a holder and its type. Recording a key again replaces its entry, so a holder can erase an
 * entry only while the entry still names that holder.
 */
#include "COzmaraResHolder.h"

#include <map>

namespace {

std::map<const void*, COzmaraHolderRecord>& Records() {
    static std::map<const void*, COzmaraHolderRecord> records;
    return records;
}

std::map<const CRes*, COzmaraHolderRecord>& ResRecords() {
    static std::map<const CRes*, COzmaraHolderRecord> records;
    return records;
}

}  // namespace

const COzmaraHolderRecord* OzmaraHolderRecordOfRes(const CRes* res) {
    auto it = ResRecords().find(res);
    return it == ResRecords().end() ? nullptr : &it->second;
}

void OzmaraRecordHolderOfRes(const CRes* res, uint16_t type, void* holder) {
    ResRecords()[res] = COzmaraHolderRecord{type, holder};
}

void OzmaraForgetHolderOfRes(const CRes* res, void* holder) {
    auto it = ResRecords().find(res);
    if (it != ResRecords().end() && it->second.m_pHolder == holder)
        ResRecords().erase(it);
}

// The returned pointer stays good until this key is erased, because std::map does not move entries
// on insertion.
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
