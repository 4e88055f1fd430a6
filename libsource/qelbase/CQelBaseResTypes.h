#pragma once

// The resource types the game knows: a 16-bit id and its file extension
// (lower case, without the dot). Ids and extensions are both unique.
struct CQelResTypeEntry {
    unsigned short m_nId;
    const char* m_szExtension;
};

constexpr int kQelResTypeCount = 86;
constexpr unsigned short kQelResTypeUnknown = 0xFFFF;

// Sorted by ascending id.
extern const CQelResTypeEntry g_aQelResTypes[kQelResTypeCount];

// The index of type in g_aQelResTypes, or -1 when it is not a known type.
int QelResTypeIndex(unsigned short type);

// The extension of type; "" for an unknown type. Never null.
const char* QelResTypeExtension(unsigned short type);
