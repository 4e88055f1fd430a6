#pragma once
#include "CQelInputEventDescDetailed.h"

// An axis made of two controls: the first control's value minus the
// second's.
class CQelInputeventDesc2ButtonAxis : public CQelInputEventDescDetailed {
public:
    CQelInputeventDesc2ButtonAxis(int32_t id, int32_t kind, int32_t device, int32_t control, int32_t control2)
        : CQelInputEventDescDetailed(id, kind, device, control), m_nControl2(control2) {}

    bool Is2Button() const override { return true; }

    int32_t m_nControl2;
    int32_t m_nAccumulated2 = 0;
};
