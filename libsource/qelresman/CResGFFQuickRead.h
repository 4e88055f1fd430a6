#pragma once
// The quick answer of a read by label handle, inlined into the typed reads:
// the field where the label search would start, tried on ids alone. Only
// the files' own reads include it.
#include "CResGFF.h"
#include "CResGFFBytes.h"

namespace CResGFFQuick {
// Structs of more fields than this are searched through their position
// tables (CResGFF.cpp).
constexpr uint32_t kWideStruct = 32;
constexpr uint8_t kLabelsUnchecked = 0;
constexpr uint8_t kLabelsUnique = 1;
// A loaded narrow struct whose run lies in the field-index block, whose every
// field lies in the field array with a label index that is its own label id,
// and that holds no label twice: checked once at load.
constexpr uint8_t kLabelsReady = 3;
}  // namespace CResGFFQuick

// Null when the quick way cannot tell (the caller then asks FindField, which
// also gives null for a label the struct lacks). Every index and offset is
// checked as FindField checks it; a field given is the first of its label in
// the struct.
__attribute__((always_inline)) inline const CResGFFField* CResGFF::QuickFieldByHandle(const CResStruct* s, const CResGFFLabel& label) const {
    using namespace CResGFFQuick;
    const CResGFFHeader* h = m_pHeader;
    if (s == nullptr || h == nullptr || label.serial != m_nLabelSerial || label.serial == 0 ||
        s->m_nStructIndex >= h->m_nStructCount || m_pStruct == nullptr || m_pField == nullptr ||
        label.id >= m_aLabelId.size()) {
        return nullptr;
    }
    const CResGFFStruct* st = &m_pStruct[s->m_nStructIndex];
    const uint32_t count = st->m_nFieldCount;
    if (count == 0 || count > kWideStruct) {
        return nullptr;
    }
    const uint8_t* run = nullptr;
    if (count > 1) {
        if (m_pFieldIndices == nullptr ||
            static_cast<uint64_t>(st->m_nDataOrDataOffset) + 4ull * count > h->m_nFieldIndicesCount) {
            return nullptr;
        }
        run = m_pFieldIndices + st->m_nDataOrDataOffset;
    }
    // The field where the search starts, else the struct's first field (a
    // reader going on to the next struct of a list).
    const uint32_t hint = m_nSearchHint.load(std::memory_order_relaxed);
    uint32_t position = hint < count ? hint : 0;
    const CResGFFField* field = nullptr;
    for (;;) {
        const uint32_t fieldIndex = run != nullptr ? GffGet32(run + 4ull * position) : st->m_nDataOrDataOffset;
        if (fieldIndex >= h->m_nFieldCount) {
            return nullptr;
        }
        if (LabelIdOf(m_pField[fieldIndex].m_nLabelIndex) == label.id) {
            field = &m_pField[fieldIndex];
            break;
        }
        if (position == 0) {
            break;
        }
        position = 0;
    }
    if (field == nullptr) {
        return nullptr;
    }
    // A later field of a label is the first of it only where the struct
    // holds no label twice.
    if (position != 0) {
        if (m_pStructLabels == nullptr) {
            if (m_bRepeatedLabels) {
                return nullptr;
            }
        } else if (m_pStructLabels[s->m_nStructIndex].load(std::memory_order_relaxed) != kLabelsUnique &&
                   SearchFromFirst(st)) {
            return nullptr;
        }
    }
    m_nSearchHint.store(position + 1, std::memory_order_relaxed);
    return field;
}

// The quick answer for a struct checked at load: the field where the search
// starts, else the struct's first, matched on label ids alone. Null when
// neither carries the label or the struct or handle is not ready; the caller
// then searches.
__attribute__((always_inline)) inline const CResGFFField* CResGFF::ReadyFieldByHandle(
    const CResStruct* s, const CResGFFLabel& label) const {
    using namespace CResGFFQuick;
    if (s == nullptr) {
        return nullptr;
    }
    const uint32_t index = s->m_nStructIndex;
    if (index >= m_nReadyStructs || label.serial != m_nLabelSerial ||
        m_pStructLabels[index].load(std::memory_order_relaxed) != kLabelsReady) {
        return nullptr;
    }
    const CResGFFStruct* st = &m_pStruct[index];
    const uint32_t count = st->m_nFieldCount;
    if (count == 1) {
        const CResGFFField* field = &m_pField[st->m_nDataOrDataOffset];
        if (field->m_nLabelIndex != label.id) {
            return nullptr;
        }
        m_nSearchHint.store(1, std::memory_order_relaxed);
        return field;
    }
    const uint8_t* run = m_pFieldIndices + st->m_nDataOrDataOffset;
    const uint32_t hint = m_nSearchHint.load(std::memory_order_relaxed);
    uint32_t position = hint < count ? hint : 0;
    const CResGFFField* field = &m_pField[GffGet32(run + 4ull * position)];
    if (field->m_nLabelIndex != label.id) {
        if (position == 0) {
            return nullptr;
        }
        position = 0;
        field = &m_pField[GffGet32(run)];
        if (field->m_nLabelIndex != label.id) {
            return nullptr;
        }
    }
    m_nSearchHint.store(position + 1, std::memory_order_relaxed);
    return field;
}
