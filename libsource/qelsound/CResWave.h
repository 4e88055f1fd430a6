#pragma once
#include <cstdint>

#include "CRes.h"

// The sound engine's wave data (resource type 4): a RIFF WAVE image, also one
// behind a 470-byte prefix. MP3 data (behind "QMU " "V1.0") and IMA ADPCM
// are handed to the audio API's decoders; a decoded image replaces the
// resource's data and is owned through the audio API.
class CResWave : public CRes {
public:
    static constexpr uint32_t kPrefixSize = 470;

    CResWave();
    ~CResWave() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    // The WAVE image: past the prefix when there is one and it was not decoded.
    virtual void* GetData();
    // Bytes at GetData(), to pass with it to the audio API.
    uint32_t GetDataSize() const;

    int m_bConverted;
    int m_bPrefixed;
    int m_bServiced;
    uint32_t m_nConvertedSize;

private:
    int TakeConverted(void* decoded, uint32_t size);
};
