#pragma once
#include "CQelInputEventDesc.h"

// A descriptor with an accumulated value and a response curve (scale and
// exponent, applied by PollInput once ScaleEvent set the scaled flag).
class CQelInputEventDescDetailed : public CQelInputEventDesc {
public:
    using CQelInputEventDesc::CQelInputEventDesc;

    bool IsDetailed() const override { return true; }

    int32_t m_bScaled = 0;
    int32_t m_nAccumulated = 0;  // of the first control
    float m_fScale = 1.0f;
    float m_fExponent = 1.0f;
};
