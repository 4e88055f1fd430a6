#pragma once
// The holders of a binary model file and its vertex data, and of the text
// resources the renderer reads whole.
#include "COzmaraResHolder.h"
#include "CResMDL.h"

class COzmaraModel : public COzmaraResHolder<CResMDL, 2002> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    void* GetDataPtr() { return Demanded() ? m_pRes->GetMDLDataPtr() : nullptr; }
    unsigned GetDataSize() { return Demanded() ? m_pRes->GetMDLSize() : 0; }
};

class COzmaraModelX : public COzmaraResHolder<CResMDX, 3008> {
public:
    using COzmaraResHolder::COzmaraResHolder;
    int Load();
    void* GetDataPtr() { return Demanded() ? m_pRes->GetMDXDataPtr() : nullptr; }
    unsigned GetDataSize() { return Demanded() ? m_pRes->GetMDXSize() : 0; }
};
