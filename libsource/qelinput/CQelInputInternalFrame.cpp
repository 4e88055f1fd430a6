// CQelInputInternal: the frame's events (GetEvents and its passes).
#include "CQelDebug.h"
#include "CQelInput.h"
#include "CQelInputEventDescDetailed.h"
#include "CQelInputInternal.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "CQelRawInputInternal.h"
#include "PVXRuntime.h"

namespace {

const int kPadDevice = CQelInput::INPUTDEVICE_JOYSTICKSTART;

int Sign(int32_t v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Pad shortcuts: a pressed button of the first pad (or a hat direction, as
// buttons 12 to 15) fills some of the ten shortcut slots T0 to T9 with an
// event id the client defines. Columns: T0, T2, T3, T4, T8; -1 leaves the
// slot alone.
const int kShortcutSlots[5] = {0, 2, 3, 4, 8};
const int16_t kShortcutRows[16][5] = {
    {39, -1, 39, 217, 16},                                               // button 0
    {40, 40, -1, 22, 17},                                                // button 1
    {41, 41, -1, -1, 77},                                                // button 2
    {42, 42, -1, 240, 78},                                               // button 3
    {53, 204, -1, -1, -1},                                               // button 4
    {54, 205, -1, -1, -1},                                               // button 5
    {46, -1, -1, -1, -1},                                                // button 6
    {45, 224, -1, 253, -1},                                              // button 7
    {-1, 242, -1, -1, -1},                                               // button 8
    {-1, -1, -1, -1, -1},                                                // buttons 9 to 11: none
    {-1, -1, -1, -1, -1},   {-1, -1, -1, -1, -1}, {49, 49, -1, -1, -1},  // button 12, hat up
    {48, 48, -1, -1, -1},                                                // button 13, hat right
    {50, 50, -1, -1, -1},                                                // button 14, hat down
    {47, 47, -1, -1, -1},                                                // button 15, hat left
};
// The slot pair each class reports (second slot first); class 4 has none.
const int kClassShortcutPairs[6][2] = {{2, 3}, {4, 5}, {0, 1}, {0, 1}, {-1, -1}, {8, 9}};

// Row of the shortcut table for a first-pad record, or -1.
int ShortcutRow(uint32_t offset, int32_t data) {
    if (offset >= 48 && offset < 64)
        return data != 0 ? static_cast<int>(offset - 48) : -1;
    if (offset == 8)
        return 8;
    if (offset == 32 && data >= 0 && data % 90 == 0 && data <= 270)
        return 12 + data / 90;
    return -1;
}

// Shared by the shortcut events: each carries the emitted id while the
// event is consumed.
CQelInputEventDesc sShortcutDescs[2];

}  // namespace

CQelArrayList<CQelInputEvent> CQelInputInternal::GetEvents(int& count, int32_t inputClass) {
    if (gResetController_Mac.exchange(0) != 0 && m_pRawInput != nullptr) {
        m_pRawInput->ReinitJoysticks();
        const int devices = m_pRawInput->m_nJoystickCount + 2;
        m_nDeviceCount = devices < kMaxDevices ? devices : kMaxDevices;
    }
    count = 0;
    m_nEventCount = 0;
    m_lEvents.m_nCount = 0;
    // Nothing points at forgotten descriptors any more.
    FreeRetired();
    if (m_pRawInput == nullptr)
        return CQelArrayList<CQelInputEvent>();
    if (inputClass < 0 || inputClass >= kClassCount) {
        CQelDebug::Warning(1523, "libsource/qelinput/qelinputinternal",
                           "CQelInputInternal::GetEvents() Invalid InputClass parameter");
        return CQelArrayList<CQelInputEvent>();
    }
    ReadDevices();
    MergeDeviceRecords(inputClass);
    if (m_pRawInput->m_bActive) {
        if (m_nPendingMouseX != -1)
            BufferRecord(CQelInput::MOUSE_XAXIS, m_nPendingMouseX);
        if (m_nPendingMouseY != -1)
            BufferRecord(CQelInput::MOUSE_YAXIS, m_nPendingMouseY);
    }
    DrainBufferedEvents(inputClass);
    const uint32_t now = static_cast<uint32_t>(m_cTimers.GetHighResolutionTimer() / 1000);
    const uint32_t dt = now - m_nLastTime;
    m_nLastTime = now;
    CoolDownPass(dt);
    RepeatPass(inputClass, dt);
    PadShortcutEvents(inputClass);
    m_nEventCount = m_lEvents.m_nCount;
    count = m_nEventCount;
    return m_lEvents;
}

void CQelInputInternal::ReadDevices() {
    for (CQelDeviceBuffer& buffer : m_aBuffers)
        buffer.Free();
    // With key capture on, the keys stay for GetLastCapturedKeyboardKey.
    if (!m_bCaptureKeys) {
        m_pRawInput->GetKeyboardBuffer(m_aBuffers[CQelInput::INPUTDEVICE_KEYBOARD]);
        DropAltReturn(m_aBuffers[CQelInput::INPUTDEVICE_KEYBOARD]);
    }
    for (int pad = 0; kPadDevice + pad < m_nDeviceCount; ++pad)
        m_pRawInput->GetJoystickBuffer(pad, m_aBuffers[kPadDevice + pad]);
}

void CQelInputInternal::DropAltReturn(CQelDeviceBuffer& buffer) {
    constexpr uint32_t kLeftAlt = 0x38, kRightAlt = 0xB8, kReturn = 0x1C, kPadEnter = 0x9C;
    // A read lists its keys by code, not in the order they went down: an
    // Alt that goes down in the same read counts as held.
    bool alt = m_bAltDown[0] || m_bAltDown[1];
    for (uint32_t i = 0; i < buffer.m_nCount; ++i) {
        const DIDEVICEOBJECTDATA& record = buffer.m_pItems[i];
        if (record.dwOfs == kLeftAlt || record.dwOfs == kRightAlt) {
            const uint8_t down = (record.dwData & 0x80) != 0 ? 1 : 0;
            m_bAltDown[record.dwOfs == kRightAlt ? 1 : 0] = down;
            alt = alt || down;
        }
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < buffer.m_nCount; ++i) {
        const DIDEVICEOBJECTDATA& record = buffer.m_pItems[i];
        if (record.dwOfs == kReturn || record.dwOfs == kPadEnter) {
            uint8_t& dropped = m_bReturnDropped[record.dwOfs == kPadEnter ? 1 : 0];
            const bool down = (record.dwData & 0x80) != 0;
            if (down && alt) {
                dropped = 1;
                continue;
            }
            if (!down && dropped) {
                dropped = 0;
                continue;
            }
        }
        buffer.m_pItems[kept++] = record;
    }
    buffer.m_nCount = kept;
}

CQelInputEventDesc* CQelInputInternal::FindBinding(int32_t inputClass, int device, uint32_t offset) {
    const CQelArrayList<int32_t>& list = m_aClasses[inputClass].m_lDevices[device];
    for (int i = 0; i < list.m_nCount; ++i) {
        CQelInputEventDesc* desc = GetDesc(list[i]);
        if (desc == nullptr)
            continue;
        const int32_t control = desc->m_nControl;
        if (control >= 0 && control < CQelInput::CONTROL_COUNT &&
            static_cast<uint32_t>(m_aControlTable[control]) == offset)
            return desc;
        if (desc->Is2Button()) {
            const int32_t control2 = static_cast<CQelInputeventDesc2ButtonAxis*>(desc)->m_nControl2;
            if (control2 >= 0 && control2 < CQelInput::CONTROL_COUNT &&
                static_cast<uint32_t>(m_aControlTable[control2]) == offset)
                return desc;
        }
    }
    return nullptr;
}

// Takes the records of all devices in sequence order: the keyboard stamps
// one sequence number per read and pads stamp 0, so in practice all keys in
// order come first, then pad 1's records, then pad 2's, and so on.
void CQelInputInternal::MergeDeviceRecords(int32_t inputClass) {
    uint32_t pos[kMaxDevices] = {};
    auto has = [&](int d) { return pos[d] < m_aBuffers[d].m_nCount; };
    auto record = [&](int d) -> const DIDEVICEOBJECTDATA& { return m_aBuffers[d].m_pItems[pos[d]]; };
    int current = -1;
    uint32_t sequence = 0;
    for (;;) {
        int found = -1;
        CQelInputEventDesc* foundDesc = nullptr;
        auto scan = [&](int d) {
            for (; has(d); ++pos[d]) {
                foundDesc = FindBinding(inputClass, d, record(d).dwOfs);
                if (foundDesc != nullptr) {
                    found = d;
                    return true;
                }
            }
            return false;
        };
        // The current device first; once it has run dry, all in device order.
        bool matched = current >= 0 && scan(current);
        for (int d = 0; !matched && d < kMaxDevices; ++d)
            matched = scan(d);
        if (found < 0)
            return;
        int take = -1;
        if (current < 0) {
            current = take = found;
            sequence = record(found).dwSequence;
        } else {
            for (int d = 0; d < kMaxDevices && take < 0; ++d)
                if (has(d) && record(d).dwSequence == sequence)
                    take = d;
            if (take < 0) {
                ++sequence;
                current = -1;
                continue;
            }
        }
        CQelInputEventDesc* desc =
            take == found ? foundDesc : FindBinding(inputClass, take, record(take).dwOfs);
        if (desc != nullptr)
            DispatchRecord(take, record(take), desc);
        ++pos[take];
    }
}

void CQelInputInternal::DispatchRecord(int device, const DIDEVICEOBJECTDATA& record,
                                       CQelInputEventDesc* desc) {
    if (desc->m_nCoolDown != 0)
        return;
    const int32_t data = static_cast<int32_t>(record.dwData);
    switch (desc->m_nKind) {
        case 1:
            if (m_pRawInput->IsDigital(device, record.dwOfs)) {
                desc->m_nValue = data;
                AddFrameEvent(data, record.dwTimeStamp, record.dwSequence, desc);
            } else {
                // An axis bound as a button: reports only crossings of 0.
                const int now = Sign(data);
                if (now != Sign(m_pRawInput->GetLastState(device, record.dwOfs))) {
                    desc->m_nValue = now;
                    AddFrameEvent(now, record.dwTimeStamp, record.dwSequence, desc);
                }
            }
            break;
        case 3:
            if (desc->IsDetailed())
                static_cast<CQelInputEventDescDetailed*>(desc)->m_nAccumulated += data;
            break;
        case 4:
            if (desc->Is2Button()) {
                CQelInputeventDesc2ButtonAxis* axis = static_cast<CQelInputeventDesc2ButtonAxis*>(desc);
                if (axis->m_nControl >= 0 && axis->m_nControl < CQelInput::CONTROL_COUNT &&
                    static_cast<uint32_t>(m_aControlTable[axis->m_nControl]) == record.dwOfs)
                    axis->m_nAccumulated = data;
                else
                    axis->m_nAccumulated2 = data;
            }
            break;
        default:
            desc->m_nValue = data;
            break;
    }
}

void CQelInputInternal::BufferRecord(int32_t control, int32_t value) {
    m_lBuffered.AddHead(new CQelInputBufferedEvent{value, CQelInput::INPUTDEVICE_MOUSE, control});
}

// Mouse records go to the first event bound to their control; cool-downs do
// not apply to them.
void CQelInputInternal::DrainBufferedEvents(int32_t inputClass) {
    while (m_lBuffered.Count() > 0) {
        CQelInputBufferedEvent* buffered = m_lBuffered.RemoveTail();
        const int device = buffered->m_nDevice;
        if (device >= 0 && device < kMaxDevices) {
            const CQelArrayList<int32_t>& list = m_aClasses[inputClass].m_lDevices[device];
            for (int i = 0; i < list.m_nCount; ++i) {
                CQelInputEventDesc* desc = GetDesc(list[i]);
                if (desc == nullptr || desc->m_nControl != buffered->m_nControl)
                    continue;
                if (desc->IsDetailed())
                    static_cast<CQelInputEventDescDetailed*>(desc)->m_nAccumulated = buffered->m_nValue;
                AddFrameEvent(buffered->m_nValue, 0, 0, desc);
                break;
            }
        }
        delete buffered;
    }
    m_nPendingMouseX = -1;
    m_nPendingMouseY = -1;
}

void CQelInputInternal::CoolDownPass(uint32_t dt) {
    for (int i = 0; i < m_lCoolDown.m_nCount;) {
        CQelInputEventDesc* desc = GetDesc(m_lCoolDown[i]);
        if (desc != nullptr && desc->m_nCoolDown > dt) {
            desc->m_nCoolDown -= dt;
            ++i;
            continue;
        }
        if (desc != nullptr)
            desc->m_nCoolDown = 0;
        m_lCoolDown.DelIndex(i);
    }
}

// A held button reports its press once (from the device), a release after
// the delay, then alternately press and release every interval.
void CQelInputInternal::RepeatPass(int32_t inputClass, uint32_t dt) {
    CQelLinkedListNode* pos = m_lRepeats.GetHeadPos();
    while (pos != nullptr) {
        CQelInputRepeatEvent* r = m_lRepeats.GetAtPos(pos);
        m_lRepeats.GetNext(pos);
        CQelInputEventDesc* desc = GetDesc(r->m_nEventId);
        if (desc == nullptr || !IsEventInClass(r->m_nEventId, inputClass))
            continue;
        const int32_t v = desc->m_nValue;
        if (v == 0) {
            r->m_nElapsed = 0;
            r->m_nLastValue = 0;
            r->m_nReportedValue = 0;
            r->m_bRepeating = 0;
        } else if (r->m_nElapsed == 0 && !r->m_bRepeating) {
            r->m_nElapsed = 1;
            r->m_nLastValue = v;
            r->m_nReportedValue = v;
        } else if (r->m_nLastValue != v) {
            r->m_nElapsed = 1;
            r->m_nLastValue = v;
            r->m_nReportedValue = v;
            r->m_bRepeating = 0;
            return;  // later records wait for the next frame
        } else {
            r->m_nElapsed += dt;
            if (!r->m_bRepeating && r->m_nElapsed > r->m_nDelay) {
                r->m_nReportedValue = 0;
                AddFrameEvent(0, 0, 0, desc);
                r->m_bRepeating = 1;
                r->m_nElapsed = 0;
            } else if (r->m_bRepeating && r->m_nElapsed > r->m_nInterval) {
                r->m_nReportedValue = r->m_nReportedValue == v ? 0 : v;
                AddFrameEvent(r->m_nReportedValue, 0, 0, desc);
                r->m_nElapsed = 0;
            }
        }
    }
}

void CQelInputInternal::PadShortcutEvents(int32_t inputClass) {
    int32_t slots[10];
    for (int32_t& slot : slots)
        slot = -1;
    const CQelDeviceBuffer& pad = m_aBuffers[kPadDevice];
    for (uint32_t i = 0; i < pad.m_nCount; ++i) {
        const int row = ShortcutRow(pad.m_pItems[i].dwOfs, static_cast<int32_t>(pad.m_pItems[i].dwData));
        if (row < 0)
            continue;
        for (int c = 0; c < 5; ++c)
            if (kShortcutRows[row][c] >= 0)
                slots[kShortcutSlots[c]] = kShortcutRows[row][c];
    }
    const int first = kClassShortcutPairs[inputClass][0];
    if (first < 0)
        return;
    const int emitOrder[2] = {kClassShortcutPairs[inputClass][1], first};
    int used = 0;
    for (int slot : emitOrder) {
        if (slots[slot] == -1)
            continue;
        CQelInputEventDesc* desc = &sShortcutDescs[used++];
        desc->m_nEventId = slots[slot];
        AddFrameEvent(1, 0, 0, desc);
    }
}
