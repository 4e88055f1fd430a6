#pragma once
// One entry of an action menu of the HUD: what it shows, the value handed
// to its handler, the handler with the object it runs on, and whether it
// can be chosen (with the reason when it cannot). Doors, placeables,
// triggers and creatures fill the same record.
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

class CQVCCreature;
class CQVCObject;

// A handler: runs on the entry's target with the entry's action id and the
// acting creature (null when there is none).
using CQVGuiActionCallback = void (CQVCObject::*)(uint32_t actionId, CQVCCreature* actor);

class CQVGuiInterfaceAction {
public:
    static constexpr uint32_t kNoAction = 0xFFFFFFFFu;
    static constexpr uint64_t kNoTarget = 0x7F000000;
    // Kind bits of the action id.
    static constexpr uint32_t kFeatBit = 0x10000000u;
    static constexpr uint32_t kPowerBit = 0x20000000u;
    static constexpr uint32_t kItemBit = 0x40000000u;

    CQVGuiInterfaceAction() { Clear(); }

    // Empty text and icon, no action, handler or target, enabled with
    // reason 0 (the top three flag bits stay), count 1, no revert.
    void Clear() {
        m_sText = CQelString();
        m_nActionId = kNoAction;
        m_pCallback = nullptr;
        m_oidTarget = kNoTarget;
        m_cIcon = CResRef();
        m_nFlags = static_cast<uint8_t>((m_nFlags & 0xE0) | 1);
        m_nCount = 1;
        m_bRevert = 0;
    }
    int IsEnabled() const { return m_nFlags & 1; }
    // Bits 1 to 4.
    int GetReason() const { return (m_nFlags >> 1) & 0xF; }
    // Enabled with reason 0, or disabled with the reason.
    void SetAvailable(int available, int reason) {
        m_nFlags = static_cast<uint8_t>((m_nFlags & 0xE0) | (available ? 1 : 0) | ((reason & 0xF) << 1));
    }

    CQelString m_sText;
    uint32_t m_nActionId = kNoAction;
    CQVGuiActionCallback m_pCallback = nullptr;
    uint64_t m_oidTarget = kNoTarget;
    CResRef m_cIcon;
    uint8_t m_nFlags = 1;
    int32_t m_nCount = 1;
    uint8_t m_bRevert = 0;
};
