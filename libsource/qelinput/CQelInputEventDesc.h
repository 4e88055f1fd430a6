#pragma once
#include <cstdint>

// One defined input event: what the client asked for (id, kind, device,
// control) and the last value delivered to it. Kinds: 0, 2 and 5 take the
// record's value, 1 is a button that emits events, 3 is relative
// (accumulated), 4 is an axis made of two controls.
class CQelInputEventDesc {
public:
    CQelInputEventDesc() = default;
    CQelInputEventDesc(int32_t id, int32_t kind, int32_t device, int32_t control)
        : m_nEventId(id), m_nKind(kind), m_nDevice(device), m_nControl(control) {}
    virtual ~CQelInputEventDesc() = default;

    virtual bool IsDetailed() const { return false; }
    virtual bool Is2Button() const { return false; }

    int32_t m_nValue = 0;
    int32_t m_nBindings = 0;   // successful AddEvent calls
    uint32_t m_nCoolDown = 0;  // ms during which device records are ignored
    int32_t m_nEventId = 0;
    int32_t m_nKind = 0;
    int32_t m_nDevice = 0;   // -1 to 5
    int32_t m_nControl = 0;  // control code, or 134 for none
};
