#pragma once
#include <cstdint>

#include "CResHelper.h"
#include "CResLIP.h"

// A speaking character's lip-sync track: timed mouth shapes (visemes) read
// from a lip-sync resource (type 3004). Keeps its demand on the resource
// while loaded; the keys are read in place from the resource's data.
class CLIP : public CResHelper<CResLIP, 3004> {
public:
    static const unsigned short kResType = 3004;

    CLIP();
    ~CLIP() override;

    // 1 when the resource exists, starts with "LIP V1.0" and holds every key
    // its count claims; else 0 and nothing stays demanded.
    int LoadLip(const CResRef& name);
    // Checks the header and that the data holds every key its count claims;
    // 1 with the count, the length and the keys taken from the data (which
    // must outlive their use), else 0 and nothing changed.
    int ParseLip(const void* data, uint32_t size);
    // The release's result, or 0 when nothing was loaded.
    int UnloadLip();

    uint32_t GetNumVisemes() const { return m_nNumKeys; }
    float GetAnimLength() const { return m_fAnimLength; }
    // Key i's viseme and time; 0 for an index outside the keys.
    unsigned char GetVisemeIndex(int i) const;
    float GetTimeIndex(int i) const;

    int m_bLoaded;
    uint32_t m_nNumKeys;
    float m_fAnimLength;
    // The first 5-byte key (float time, byte viseme) inside the data; keys
    // are unaligned.
    const unsigned char* m_pKeys;
};
