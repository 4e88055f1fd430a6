/*
 * Copies the shared resource type table into the object and adds one last slot that answers for
 * unknown types. Aliases pass through here from the ini to the owner's alias list, so the owner's
 * m_pcIni and m_pcAliasList must exist before AddAlias is called.
 */
#include "CQelBaseInternal.h"

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelIni.h"

CQelBaseInternal::CQelBaseInternal(CQelBase* owner) : m_pOwner(owner), m_nResTypeCount(kTableSize) {
    for (int i = 0; i < kQelResTypeCount; ++i) {
        m_aResTypeIds[i] = g_aQelResTypes[i].m_nId;
        m_aResTypeExtensions[i] = g_aQelResTypes[i].m_szExtension;
    }
    m_aResTypeIds[kQelResTypeCount] = kQelResTypeUnknown;
}

int CQelBaseInternal::AddAlias(const CQelString& iniFile, const CQelString& alias, const CQelString& defaultPath,
                               CQelString* refused) {
    CQelString path = defaultPath;
    m_pOwner->m_pcIni->ReadIniEntry(path, iniFile, CQelString("Alias"), alias);
    // The built-in default is accepted unchecked: "d:\" for CD0 has a colon, which the path check
    // alone would refuse.
    const int inside = path == defaultPath || CQelBase::AliasPathStaysInside(path.CStr());
    if (!inside) {
        *refused = path;
        path = defaultPath;
    }
    m_pOwner->m_pcAliasList->Add(alias, path);
    return inside;
}

const CQelString& CQelBaseInternal::GetResourceExtension(unsigned short type) const {
    int i = QelResTypeIndex(type);
    return m_aResTypeExtensions[i >= 0 ? i : kQelResTypeCount];
}

unsigned short CQelBaseInternal::GetResTypeFromExtension(const CQelString& ext) const {
    if (ext.CStr()[0] == 0) {
        return kQelResTypeUnknown;
    }
    for (int i = 0; i < kQelResTypeCount; ++i) {
        // A nonzero result from CompareNoCase means a match here, unlike strcmp.
        if (m_aResTypeExtensions[i].CompareNoCase(ext) != 0) {
            return m_aResTypeIds[i];
        }
    }
    return kQelResTypeUnknown;
}
