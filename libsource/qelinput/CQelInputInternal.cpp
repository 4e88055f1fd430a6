/*
 * Keeps the table of event descriptors and the bindings that place their ids in the six classes.
 * CreateNewEvent fills a slot, AddEvent binds the id into a class, and the lookups then go from id
 * to descriptor through GetDesc, so an event must be defined before it is bound, scaled, repeated
 * or cooled down. Classes, repeats and cool-downs refer to an event by id, which lets ScaleEvent
 * swap a descriptor without touching them. A descriptor that leaves the table is retired rather
 * than deleted, because the frame's event list may still point at it.
 */
#include "CQelInputInternal.h"

#include <climits>

#include "CQelInput.h"
#include "CQelInputEventDescDetailed.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "CQelRawInputInternal.h"

namespace {

// DirectInput key codes of keyboard control codes 6 to 109, in code order.
const uint8_t kKeyCodes[104] = {
    0x1C, 0xCB, 0xCD, 0xC8, 0xD0,                                            // return, arrows
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52,              // numpad 1-9, 0
    0x53, 0x4A, 0x4E,                                                        // numpad . - +
    0x2A, 0x36, 0x38, 0xB8, 0x1D, 0x9D, 0x0F, 0x01,                          // shifts, alts, ctrls, tab, esc
    0xC7, 0xCF, 0xC9, 0xD1, 0xD2, 0xD3, 0xB7,                                // home ... print screen
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,  // F1-F12
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,                    // 1-9, 0
    0x39, 0x9C, 0x3A, 0xC5, 0x64, 0x65, 0x66,                                      // space ... F15
    0x0C, 0x0D, 0x0E, 0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35,        // minus ... slash
    0x37, 0xB3, 0xB5, 0x56,                                                        // multiply ... OEM 102
};

// Device offsets of the mouse codes 0 to 5 and the pad codes 110 to 130.
const int32_t kMouseOffsets[6] = {12, 13, 14, 0, 4, 8};
// Indexed by control code minus 110. Code 118 takes entry 8, offset 50, which is the third button
// byte of DIJOYSTATE2, whose buttons begin at 48.
const int32_t kPadOffsets[21] = {0,  4,  32, 24, 28, 32, 12,  16,  50,  51, 52,
                                 53, 54, 55, 56, 57, 58, 900, 908, 904, 912};

// Also turns away -1, the result RemoveEvent gives for an unbound event and ScaleEvent hands on to
// AddEvent.
bool ValidClass(int32_t inputClass) {
    return inputClass >= 0 && inputClass < CQelInputInternal::kClassCount;
}

}  // namespace

// Without raw input the object still works for defining and binding events: m_pRawInput stays
// null, which the other methods test for, and m_nDeviceCount stays 0.
CQelInputInternal::CQelInputInternal(HINSTANCE instance, HWND window) : m_hInstance(instance) {
    FillControlTable();
    m_lDescriptors.SetSize(1);
    m_lDescriptors[0] = nullptr;
    // Starting from the present time keeps the first interval measured against m_nLastTime from
    // reaching back to the timer's zero.
    m_nLastTime = static_cast<uint32_t>(m_cTimers.GetHighResolutionTimer() / 1000);
    m_pRawInput = new CQelRawInputInternal(instance, window);
    if (!m_pRawInput->m_bInitialised) {
        delete m_pRawInput;
        m_pRawInput = nullptr;
        return;
    }
    const int pads = m_pRawInput->m_nJoystickCount;
    // Keyboard and mouse take the first two places: 3 pads give 5 devices, 4 give 6, and 5 or more
    // are held at 6, the size of the per-device arrays.
    m_nDeviceCount = pads >= 5 ? kMaxDevices : pads + 2;
}

// A retired descriptor has already left the table, so deleting the table and then the retired list
// frees each one once.
CQelInputInternal::~CQelInputInternal() {
    delete m_pRawInput;
    for (int i = 0; i < m_lDescriptors.m_nCount; ++i)
        delete m_lDescriptors[i];
    FreeRetired();
    while (m_lRepeats.Count() > 0)
        delete m_lRepeats.RemoveHead();
    while (m_lBuffered.Count() > 0)
        delete m_lBuffered.RemoveHead();
}

// The range check keeps the index inside the 104 entries: code 6 reads entry 0 and code 109 reads
// entry 103.
int32_t CQelInput::GetKeyboardKeyCode(int32_t code) {
    if (code < CQelInput::KEYBOARD_START || code >= CQelInput::JOYSTICK_START)
        return 0;
    return kKeyCodes[code - CQelInput::KEYBOARD_START];
}

// The three ranges fill all 131 entries (6 + 104 + 21). An offset means something only together
// with its device: 12 is mouse button 0, the minus key (0x0C) and a pad's code 116 alike.
void CQelInputInternal::FillControlTable() {
    for (int code = 0; code < CQelInput::CONTROL_COUNT; ++code) {
        if (code < CQelInput::KEYBOARD_START)
            m_aControlTable[code] = kMouseOffsets[code];
        else if (code < CQelInput::JOYSTICK_START)
            m_aControlTable[code] = kKeyCodes[code - CQelInput::KEYBOARD_START];
        else
            m_aControlTable[code] = kPadOffsets[code - CQelInput::JOYSTICK_START];
    }
}

void CQelInputInternal::FreeRetired() {
    for (int i = 0; i < m_lRetired.m_nCount; ++i)
        delete m_lRetired[i];
    // Resetting the count keeps the freed pointers from being deleted again by the next call.
    m_lRetired.m_nCount = 0;
}

// An id past the end, a negative one and an empty slot all give null, so callers need a single
// test for "not defined".
CQelInputEventDesc* CQelInputInternal::GetDesc(int32_t id) const {
    if (id < 0 || id >= m_lDescriptors.m_nCount)
        return nullptr;
    return m_lDescriptors[id];
}

int CQelInputInternal::CreateNewEvent(int32_t id, int32_t kind, int32_t device, int32_t control,
                                      int32_t control2) {
    // Ids index the table directly; a negative id or one whose doubled table
    // would not fit an int is refused.
    if (device > 5 || id < 0 || id > (INT_MAX - 1) / 2)
        return 0;
    // Growing to twice the id keeps rising ids from resizing on each call: id 10 makes 21 slots.
    // The largest accepted id, 1073741823, gives exactly INT_MAX.
    if (id >= m_lDescriptors.m_nCount)
        m_lDescriptors.SetSize(2 * id + 1);  // new slots come zeroed
    // A defined id is refused, so its descriptor is neither leaked nor changed under its bindings.
    if (m_lDescriptors[id] != nullptr)
        return 0;
    CQelInputEventDesc* desc = nullptr;
    if (kind == 3)
        desc = new CQelInputEventDescDetailed(id, kind, device, control);
    else if (kind == 4)
        desc = new CQelInputeventDesc2ButtonAxis(id, kind, device, control, control2);
    else if (kind >= 0 && kind <= 5)
        desc = new CQelInputEventDesc(id, kind, device, control);
    m_lDescriptors[id] = desc;
    return 1;
}

// Reads the bitmap, not the lists. An event without a device has no bit there and gives 0 even
// after a successful AddEvent.
int CQelInputInternal::IsEventInClass(int32_t id, int32_t inputClass) {
    if (!ValidClass(inputClass))
        return 0;
    return m_aClasses[inputClass].IsMember(id);
}

// Returns the event that already holds the control on this device in this class, matching either
// control of a two-button axis. CONTROL_NONE gives null, as it occupies nothing.
CQelInputEventDesc* CQelInputInternal::IsControlUsed(int32_t control, int32_t device, int32_t inputClass) {
    if (!ValidClass(inputClass) || device < 0 || device >= kMaxDevices || control < 0 ||
        control >= CQelInput::CONTROL_NONE)
        return nullptr;
    const CQelArrayList<int32_t>& list = m_aClasses[inputClass].m_lDevices[device];
    for (int i = 0; i < list.m_nCount; ++i) {
        CQelInputEventDesc* desc = GetDesc(list[i]);
        if (desc == nullptr)
            continue;
        if (desc->m_nControl == control)
            return desc;
        if (desc->Is2Button() && static_cast<CQelInputeventDesc2ButtonAxis*>(desc)->m_nControl2 == control)
            return desc;
    }
    return nullptr;
}

// Within one class a control serves one event per device: with an event on KEYBOARD_A in class 0,
// a second on that key is refused there but can go into class 1. Every check comes before the
// first change, so a refusal leaves the class as it was.
int CQelInputInternal::AddEvent(int32_t id, int32_t inputClass) {
    CQelInputEventDesc* desc = GetDesc(id);
    if (!ValidClass(inputClass) || desc == nullptr)
        return 0;
    if (IsEventInClass(id, inputClass))
        return 0;
    const int32_t device = desc->m_nDevice;
    if (desc->m_nControl != CQelInput::CONTROL_NONE && IsControlUsed(desc->m_nControl, device, inputClass))
        return 0;
    if (desc->Is2Button()) {
        const int32_t control2 = static_cast<CQelInputeventDesc2ButtonAxis*>(desc)->m_nControl2;
        if (control2 != CQelInput::CONTROL_NONE && IsControlUsed(control2, device, inputClass))
            return 0;
    }
    ++desc->m_nBindings;
    CQelInputClass& cls = m_aClasses[inputClass];
    if (device < 0 || device >= kMaxDevices) {
        cls.m_lNoDevice.Insert(id, 0);
        return 1;
    }
    cls.m_lDevices[device].Insert(id, 0);
    // Must go with the list insertion, since GetEvent and PollInput ask the bitmap and never
    // search the list.
    cls.SetMember(id, true);
    return 1;
}

int CQelInputInternal::RemoveEvent(int32_t id) {
    CQelInputEventDesc* desc = GetDesc(id);
    if (desc == nullptr)
        return -1;
    m_lDescriptors[id] = nullptr;
    int found = -1;
    // Stops at the lowest class that holds the id. Further classes keep the id, which after
    // ScaleEvent resolves to the replacement descriptor.
    for (int c = 0; c < kClassCount && found < 0; ++c)
        if (IsEventInClass(id, c))
            found = c;
    if (found >= 0 && desc->m_nDevice >= 0 && desc->m_nDevice < kMaxDevices) {
        m_aClasses[found].m_lDevices[desc->m_nDevice].Remove(id);
        m_aClasses[found].SetMember(id, false);
    }
    // The frame's event list may still point at it.
    Retire(desc);
    return found;
}

// A plain descriptor has no room for a curve, so for kinds 0, 2 and 5 it is replaced by a detailed
// one; a detailed one is changed in place. Pointers from an earlier GetEvent then refer to the
// retired object.
int CQelInputInternal::ScaleEvent(int32_t id, float scale, float exponent) {
    CQelInputEventDesc* desc = GetDesc(id);
    if (desc == nullptr)
        return 0;
    if (desc->IsDetailed()) {
        CQelInputEventDescDetailed* detailed = static_cast<CQelInputEventDescDetailed*>(desc);
        detailed->m_fScale = scale;
        detailed->m_fExponent = exponent;
        detailed->m_bScaled = 1;
        return 1;
    }
    if (desc->m_nKind != 0 && desc->m_nKind != 2 && desc->m_nKind != 5)
        return 0;
    CQelInputEventDescDetailed* detailed =
        new CQelInputEventDescDetailed(id, desc->m_nKind, desc->m_nDevice, desc->m_nControl);
    detailed->m_nValue = desc->m_nValue;
    detailed->m_nBindings = desc->m_nBindings;
    detailed->m_nCoolDown = desc->m_nCoolDown;
    detailed->m_fScale = scale;
    detailed->m_fExponent = exponent;
    detailed->m_bScaled = 1;
    // The order matters: RemoveEvent empties the slot, the replacement must fill it, and only then
    // can AddEvent find the id. For an unbound event the class is -1 and AddEvent does nothing.
    const int inputClass = RemoveEvent(id);
    m_lDescriptors[id] = detailed;
    AddEvent(id, inputClass);
    return 1;
}

// Keeps one record per event. A second call changes the delay and interval but not the progress of
// a repeat under way.
int CQelInputInternal::SetEventRepeatable(int32_t id, uint32_t delay, uint32_t interval) {
    CQelInputEventDesc* desc = GetDesc(id);
    if (desc == nullptr || desc->m_nKind != 1)
        return 0;
    CQelLinkedListNode* pos = m_lRepeats.GetHeadPos();
    while (pos != nullptr) {
        CQelInputRepeatEvent* record = m_lRepeats.GetAtPos(pos);
        m_lRepeats.GetNext(pos);
        if (record->m_nEventId == id) {
            record->m_nDelay = delay;
            record->m_nInterval = interval;
            return 1;
        }
    }
    CQelInputRepeatEvent* record = new CQelInputRepeatEvent;
    record->m_nEventId = id;
    record->m_nDelay = delay;
    record->m_nInterval = interval;
    m_lRepeats.AddHead(record);
    return 1;
}

// Resets the progress only; the record keeps its delay and interval, so the event stays
// repeatable.
void CQelInputInternal::ClearEventRepeat(int32_t id) {
    CQelInputEventDesc* desc = GetDesc(id);
    if (desc == nullptr || desc->m_nKind != 1)
        return;
    CQelLinkedListNode* pos = m_lRepeats.GetHeadPos();
    while (pos != nullptr) {
        CQelInputRepeatEvent* record = m_lRepeats.GetAtPos(pos);
        m_lRepeats.GetNext(pos);
        if (record->m_nEventId == id) {
            record->m_nElapsed = 0;
            record->m_nLastValue = 0;
            record->m_nReportedValue = 0;
            record->m_bRepeating = 0;
            return;
        }
    }
}

// The time sits in the descriptor and the list only names the ids. A repeated call replaces the
// remaining time rather than adding to it, and 0 takes a listed id out.
void CQelInputInternal::CoolDownEvent(int32_t id, uint32_t ms) {
    CQelInputEventDesc* desc = GetDesc(id);
    if (desc == nullptr)
        return;
    desc->m_nCoolDown = ms;
    if (m_lCoolDown.Contains(id)) {
        if (ms == 0)
            m_lCoolDown.Remove(id);
    } else {
        m_lCoolDown.Add(id);
    }
}

// Class -1 asks for the event whatever its bindings.
CQelInputEventDesc* CQelInputInternal::GetEvent(int32_t id, int32_t inputClass) {
    CQelInputEventDesc* desc = GetDesc(id);
    if (desc == nullptr)
        return nullptr;
    if (inputClass == -1)
        return desc;
    return IsEventInClass(id, inputClass) ? desc : nullptr;
}

void CQelInputInternal::ClearAllInputEventDescriptions() {
    // Every list, not only those of the devices read now: a pad list left
    // holding old ids would match events defined later under the same ids.
    for (CQelInputClass& cls : m_aClasses) {
        cls.m_lNoDevice.m_nCount = 0;
        for (int d = 0; d < kMaxDevices; ++d)
            cls.m_lDevices[d].m_nCount = 0;
        for (int w = 0; w < cls.m_lMembership.m_nCount; ++w)
            cls.m_lMembership[w] = 0;
    }
    for (int i = 0; i < m_lDescriptors.m_nCount; ++i)
        if (m_lDescriptors[i] != nullptr)
            Retire(m_lDescriptors[i]);
    // With the count at 0 GetDesc finds nothing, so every id can be defined afresh.
    m_lDescriptors.m_nCount = 0;
}

// The value is stored in the event itself, so it stays fixed if the descriptor's value moves on
// later in the frame.
void CQelInputInternal::AddFrameEvent(int32_t value, uint32_t time, uint32_t sequence,
                                      CQelInputEventDesc* desc) {
    CQelInputEvent event;
    event.m_nValue = value;
    event.m_nTime = time;
    event.m_nSequence = sequence;
    event.m_pDesc = desc;
    m_lEvents.Add(event);
}
