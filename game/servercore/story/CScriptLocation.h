#pragma once
#include "Vector.h"

class CResGFF;
struct CResStruct;

// A position with a facing direction, handed to and from scripts and saved
// inside script situations and locals.
class CScriptLocation {
public:
    CScriptLocation();
    ~CScriptLocation();

    // Nothing for null.
    void CopyScriptLocation(const CScriptLocation* other);
    // 1.
    int SaveLocation(CResGFF* gff, CResStruct* s) const;
    // A missing field reads as 0.0. 1.
    int LoadLocation(CResGFF* gff, CResStruct* s);

    Vector m_vPosition;
    Vector m_vOrientation;
};
