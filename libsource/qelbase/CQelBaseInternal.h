#pragma once
#include "CQelBaseResTypes.h"
#include "CQelString.h"

class CQelBase;

// The base object's own part: the resource type table and alias loading.
class CQelBaseInternal {
public:
    explicit CQelBaseInternal(CQelBase* owner);
    CQelBaseInternal(const CQelBaseInternal&) = delete;
    CQelBaseInternal& operator=(const CQelBaseInternal&) = delete;

    // Registers alias with the path from key alias of section "Alias" of
    // iniFile, or with defaultPath when the ini lacks that key or names a
    // folder outside the game-data folder (CQelBase::AliasPathStaysInside);
    // 0 for the latter, with the ini's path in refused.
    int AddAlias(const CQelString& iniFile, const CQelString& alias, const CQelString& defaultPath,
                 CQelString* refused);

    const CQelString& GetResourceExtension(unsigned short type) const;
    unsigned short GetResTypeFromExtension(const CQelString& ext) const;

    static constexpr int kTableSize = kQelResTypeCount + 1;

    CQelBase* m_pOwner;  // not owned
    // The known types in ascending id order, then the answer for unknown
    // input: id 0xFFFF with the empty extension.
    int m_nResTypeCount;
    unsigned short m_aResTypeIds[kTableSize];
    CQelString m_aResTypeExtensions[kTableSize];
};
