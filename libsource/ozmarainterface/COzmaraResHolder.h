#pragma once
// The resource holders through which the resource bridge demands a texture
// or text resource and hands its data to the renderer. The bridge finds the
// holder again from nothing but the data pointer the renderer gives back:
// every loaded holder is recorded in a side table keyed by that pointer,
// so no record is ever written into the resource's own data.
#include <cstdint>

#include "CResHelper.h"

// What the bridge learns from a data pointer: the resource type and the
// holder that handed it out.
struct COzmaraHolderRecord {
    uint16_t m_nType;
    void* m_pHolder;
};

// The record of the holder that handed out data; null when none did.
const COzmaraHolderRecord* OzmaraHolderRecordOf(const void* data);
void OzmaraRecordHolder(const void* data, uint16_t type, void* holder);
void OzmaraForgetHolder(const void* data, void* holder);
// The record of the holder that loaded a resource object (every holder of
// one name shares its object); null while none holds it.
const COzmaraHolderRecord* OzmaraHolderRecordOfRes(const CRes* res);
void OzmaraRecordHolderOfRes(const CRes* res, uint16_t type, void* holder);
void OzmaraForgetHolderOfRes(const CRes* res, void* holder);

template <typename T, unsigned short kType>
class COzmaraResHolder : public CResHelper<T, kType> {
public:
    COzmaraResHolder() = default;
    COzmaraResHolder(const CResRef& name, int request) { this->SetResRef(name, request); }
    ~COzmaraResHolder() override {
        while (m_nHeld > 0)
            Unload();
    }

    // Releases one demand this holder made.
    void Unload() {
        if (m_nHeld <= 0 || !Demanded())
            return;
        --m_nHeld;
        if (m_pKey != nullptr && m_nHeld == 0) {
            OzmaraForgetHolder(m_pKey, this);
            OzmaraForgetHolderOfRes(this->m_pRes, this);
            m_pKey = nullptr;
        }
        this->m_pRes->Release();
    }
    // Demands this holder holds on its resource.
    int GetHeld() const { return m_nHeld; }
    // The record of this holder while the resource is demanded, else null.
    const COzmaraHolderRecord* GetPtrToResHelperInfo() const {
        return Demanded() && m_pKey != nullptr ? OzmaraHolderRecordOf(m_pKey) : nullptr;
    }
    bool Demanded() const { return this->m_pRes != nullptr && this->m_pRes->GetDemands() > 0; }
    static constexpr unsigned short kResourceType = kType;

protected:
    // Demands the resource; false when it cannot be read.
    bool DemandData() {
        if (this->m_pRes == nullptr || this->m_pRes->Demand() == nullptr)
            return false;
        ++m_nHeld;
        return true;
    }
    // Records the data handed out, or releases the demand when it fails the
    // format check.
    int Finish(bool usable, const void* key) {
        if (!usable || key == nullptr) {
            --m_nHeld;
            this->m_pRes->Release();
            return 0;
        }
        m_pKey = key;
        OzmaraRecordHolder(key, kType, this);
        OzmaraRecordHolderOfRes(this->m_pRes, kType, this);
        return 1;
    }
    // Reads the first bytes of the resource without loading it.
    bool ReadHeader(int size, unsigned char* buffer) {
        return this->m_pRes != nullptr && this->m_pRes->ReadRaw(size, reinterpret_cast<char*>(buffer)) != 0;
    }

    const void* m_pKey = nullptr;
    int m_nHeld = 0;
};
