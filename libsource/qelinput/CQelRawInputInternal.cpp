/*
 * Reads keyboard, mouse and game pads through DirectInput 8 and turns their input into records of
 * control offset and value. The keyboard is read as buffered records, the mouse as one state, and
 * each pad as a state that is compared with the stored one to make records of the same form. One
 * factory pointer underlies every device, so the devices are created after it and released before
 * it. Reads of keyboard and mouse depend on the active flag, and a device that has lost its
 * acquisition is acquired again during a read, with data following on a later one.
 */
#include "CQelRawInputInternal.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "CQelBase.h"
#include "PVXClock.h"

// One flag per pad, set to 1 by a successful state read in GetJoystickBuffer and to 0 by a failed
// one; pads numbered kQelMaxPadFlags or higher are not tracked.
uint8_t s_isDeviceValid[kQelMaxPadFlags] = {};
// The slot that the next pad fills while devices are enumerated. EnumerateJoysticks resets it to 0
// before the second pass, and InitJoysticks advances it only for a pad it keeps.
int nCurrentJoystick = 0;

namespace {

std::atomic<CQelRawInputInternal::CustomStringSource> sCustomStrings{nullptr};

// Number of records DirectInput holds between two reads. A device starts with a buffer size of 0,
// and GetDeviceData fails on it until a size is set.
const DWORD kBufferSize = 256;
// Device numbers are 0 for the keyboard, 1 for the mouse and 2 to 5 for pads, so device 3 is pad
// index 1.
const int kPadFirstDevice = 2;
const int kPadLastDevice = 5;

// Milliseconds of the high-resolution counter.
uint32_t NowMs() {
    return GetTickCount();
}

BOOL CountJoysticksExt(LPCDIDEVICEINSTANCEA, LPVOID ref) {
    ++static_cast<CQelRawInputInternal*>(ref)->m_nJoystickCount;
    return DIENUM_CONTINUE;
}

BOOL InitJoysticksExt(LPCDIDEVICEINSTANCEA instance, LPVOID ref) {
    static_cast<CQelRawInputInternal*>(ref)->InitJoysticks(instance);
    return DIENUM_CONTINUE;
}

// Must run while the device is not acquired, because DirectInput refuses to change the buffer size
// of an acquired device.
HRESULT SetBufferSize(LPDIRECTINPUTDEVICE8A device) {
    DIPROPDWORD property{};
    property.diph.dwSize = sizeof(DIPROPDWORD);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = 0;
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = kBufferSize;
    return device->SetProperty(DIPROP_BUFFERSIZE, &property.diph);
}

// Appends one record and silently drops it once the buffer is full. Time stamp and sequence number
// stay 0, which MergeDeviceRecords relies on when it orders pad records after the keys.
void Add(CQelDeviceBuffer& buffer, DWORD offset, int32_t data) {
    if (buffer.m_nCount >= CQelDeviceBuffer::kCapacity)
        return;
    DIDEVICEOBJECTDATA& record = buffer.m_pItems[buffer.m_nCount++];
    record = DIDEVICEOBJECTDATA{};
    record.dwOfs = offset;
    record.dwData = static_cast<DWORD>(data);
}

// Each start covers 100 units, one degree in hundredths: 4500 matches 4500 to 4599. An angle
// between these windows, such as 2000, matches nothing.
bool InRanges(DWORD value, const DWORD (&starts)[3]) {
    for (DWORD start : starts)
        if (value >= start && value < start + 100)
            return true;
    return false;
}

// Bits: 1 up, 2 right, 4 down, 8 left; a centred hat has none.
unsigned HatDirections(DWORD value) {
    // Only the low 16 bits are tested, since a driver may report a centred hat as 65535 instead of
    // -1.
    if ((value & 0xFFFF) == 0xFFFF)
        return 0;
    unsigned flags = 0;
    // A diagonal appears in two lists and so sets two bits: 4500 gives up and right (3), 31500
    // gives up and left (9).
    if (InRanges(value, {0, 4500, 31500}))
        flags |= 1;
    if (InRanges(value, {4500, 9000, 13500}))
        flags |= 2;
    if (InRanges(value, {13500, 18000, 22500}))
        flags |= 4;
    if (InRanges(value, {22500, 27000, 31500}))
        flags |= 8;
    return flags;
}

// Reports changes only. Button b becomes offset 48 + b with 1 or 0, and hat h becomes offset 32 +
// h with its angle in whole degrees, so 9000 is sent as 90 and a centred hat as -1.
void AddButtonAndHatRecords(const DIJOYSTATE2& old, const DIJOYSTATE2& now, CQelDeviceBuffer& buffer) {
    for (int b = 0; b < 32; ++b)
        if ((old.rgbButtons[b] ^ now.rgbButtons[b]) & 0x80)
            Add(buffer, 48 + b, (now.rgbButtons[b] & 0x80) ? 1 : 0);
    for (int h = 0; h < 4; ++h)
        if (old.rgdwPOV[h] != now.rgdwPOV[h])
            Add(buffer, 32 + h,
                (now.rgdwPOV[h] & 0xFFFF) == 0xFFFF ? -1 : static_cast<int32_t>(now.rgdwPOV[h] / 100));
    // up, right, down, left
    static const unsigned kFlags[4] = {1, 2, 4, 8};
    // Each direction has four consecutive offsets, one per hat, in the order of kFlags: right on
    // hat 1 is 908 + 1 = 909. Together they fill 900 to 915, the range IsDigital accepts.
    static const DWORD kBase[4] = {900, 908, 904, 912};
    for (int h = 0; h < 4; ++h) {
        if (old.rgdwPOV[h] == now.rgdwPOV[h])
            continue;
        const unsigned before = HatDirections(old.rgdwPOV[h]);
        const unsigned after = HatDirections(now.rgdwPOV[h]);
        // Only directions that differ are sent. Turning from up (1) to up and right (3) gives a
        // single press of right, and up stays held without a new record.
        for (int d = 0; d < 4; ++d)
            if ((before ^ after) & kFlags[d])
                Add(buffer, kBase[d] + h, (after & kFlags[d]) ? 1 : 0);
    }
}

// Applies the dead zones to the new state itself, not just to the records. The caller stores that
// state afterwards, so later comparisons and GetLastState work with the adjusted values.
void AddAxisRecords(const CQelJoystickState& stored, DIJOYSTATE2& now, CQelDeviceBuffer& buffer) {
    const double low = stored.m_nMin * 0.25;
    const double high = stored.m_nMax * 0.25;
    LONG* sticks[4] = {&now.lX, &now.lY, &now.lRx, &now.lRy};
    const DWORD stickOffsets[4] = {0, 4, 12, 16};
    for (int i = 0; i < 4; ++i) {
        // With the range -32768 to 32767 the limits are -8192 and 8191.75, both exclusive: 8191
        // becomes 0 and 8192 is kept.
        if (*sticks[i] > low && *sticks[i] < high)
            *sticks[i] = 0;
        // Sent on every read, changed or not, so a stick back in its dead zone delivers a 0.
        // DispatchRecord finds the crossings by comparing signs.
        Add(buffer, stickOffsets[i], *sticks[i]);
    }
    // Half the span: 65535 * 0.5 is cut to 32767. These two controls are shifted by it, so a raw
    // 50000 becomes 17233, while 40000 becomes 7233, which lies within the quarter-centre dead
    // zone and turns into 0.
    const int32_t centre = static_cast<int32_t>((stored.m_nMax - stored.m_nMin) * 0.5);
    LONG* centred[2] = {&now.rglSlider[0], &now.lRz};
    const LONG storedValues[2] = {stored.m_State.rglSlider[0], stored.m_State.lRz};
    const DWORD centredOffsets[2] = {24, 28};
    for (int i = 0; i < 2; ++i) {
        int64_t v = static_cast<int64_t>(*centred[i]) - centre;
        if (!(v > centre * 0.25 || v < -centre * 0.25))
            v = 0;
        *centred[i] = static_cast<LONG>(v);
        // The stored value lets the return to rest through once: the first 0 after a deflection is
        // reported, further zeros are not.
        if (v != 0 || storedValues[i] != 0)
            Add(buffer, centredOffsets[i], static_cast<int32_t>(v));
    }
}

}  // namespace

void CQelRawInputInternal::SetCustomStringSource(CustomStringSource source) {
    sCustomStrings = source;
}

CQelRawInputInternal::CQelRawInputInternal(HINSTANCE instance, HWND window) : m_hWindow(window) {
    LPVOID factory = nullptr;
    // The second interface version is tried only if the first is refused; either one will do.
    if (DirectInput8Create(instance, 0x800, IID_IDirectInput8A, &factory, nullptr) != DI_OK &&
        DirectInput8Create(instance, 0x300, IID_IDirectInput8A, &factory, nullptr) != DI_OK) {
        ShutDownDirectInput();
        return;
    }
    m_pDirectInput = static_cast<LPDIRECTINPUT8A>(factory);
    // The steps stop at the first failure, and the shutdown then releases whatever was created.
    // The keyboard is not acquired here; SetActive or the first read that finds it unacquired does
    // that.
    if (m_pDirectInput->CreateDevice(GUID_SysKeyboard, &m_pKeyboard, nullptr) != DI_OK ||
        m_pKeyboard->SetDataFormat(&c_dfDIKeyboard) != DI_OK ||
        m_pKeyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) != DI_OK ||
        SetBufferSize(m_pKeyboard) != DI_OK) {
        ShutDownDirectInput();
        return;
    }
    EnumerateJoysticks(true);
    m_bInitialised = 1;
}

CQelRawInputInternal::~CQelRawInputInternal() {
    ShutDownDirectInput();
}

// Enumerates twice: the first pass counts the devices to size the arrays, the second creates them.
// Existing arrays must be released beforehand, as ReinitJoysticks does, because the pointers are
// overwritten.
void CQelRawInputInternal::EnumerateJoysticks(bool setCooperativeLevel) {
    m_nJoystickCount = 0;
    m_pDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, CountJoysticksExt, this, DIEDFL_ATTACHEDONLY);
    m_nJoystickSlots = m_nJoystickCount;
    // The trailing parentheses zero the array, so slots that are never filled stay null and
    // ReleaseJoysticks can skip them.
    m_pJoysticks = new LPDIRECTINPUTDEVICE8A[m_nJoystickSlots]();
    m_pJoystickStates = new CQelJoystickState[m_nJoystickSlots]();
    m_pPrevJoystickStates = new CQelJoystickState[m_nJoystickSlots]();
    nCurrentJoystick = 0;
    m_pDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, InitJoysticksExt, this, DIEDFL_ATTACHEDONLY);
    // Kept pads occupy the slots from 0 without gaps, so the number of filled slots replaces the
    // first count. m_nJoystickSlots keeps the allocated length.
    m_nJoystickCount = nCurrentJoystick;
    for (int i = 0; i < m_nJoystickCount; ++i) {
        LPDIRECTINPUTDEVICE8A& pad = m_pJoysticks[i];
        if (pad == nullptr)
            continue;
        if (pad->SetDataFormat(&c_dfDIJoystick2) != DI_OK ||
            (setCooperativeLevel &&
             pad->SetCooperativeLevel(m_hWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND) != DI_OK)) {
            pad->Release();
            // The slot stays in place as null, so the pads after it keep their numbers.
            pad = nullptr;
            continue;
        }
        CheckControllerType(i);
        ResetJoystickState(i);
    }
}

// Clears both the stored and the previous state and sets the axis range from which AddAxisRecords
// derives its dead zones and centre.
void CQelRawInputInternal::ResetJoystickState(int pad) {
    CQelJoystickState* states[2] = {&m_pJoystickStates[pad], &m_pPrevJoystickStates[pad]};
    for (CQelJoystickState* state : states) {
        *state = CQelJoystickState{};
        state->m_nTime = NowMs();
        state->m_nMin = -32768;
        state->m_nMax = 32767;
    }
}

void CQelRawInputInternal::InitJoysticks(const DIDEVICEINSTANCEA* instance) {
    // The bound matters when a device is plugged in between the two passes: the second may then
    // find more devices than there are slots.
    if (instance == nullptr || m_pJoysticks == nullptr || nCurrentJoystick < 0 ||
        nCurrentJoystick >= m_nJoystickSlots)
        return;
    LPDIRECTINPUTDEVICE8A device = nullptr;
    if (m_pDirectInput->CreateDevice(instance->guidInstance, &device, nullptr) != DI_OK)
        return;
    LPVOID asked = nullptr;
    // QueryInterface adds its own reference, so the first pointer is released whatever the result,
    // and the slot ends up owning exactly one.
    const HRESULT result = device->QueryInterface(IID_IDirectInputDevice8A, &asked);
    device->Release();
    if (result != DI_OK)
        return;
    LPDIRECTINPUTDEVICE8A& pad = m_pJoysticks[nCurrentJoystick];
    pad = static_cast<LPDIRECTINPUTDEVICE8A>(asked);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    if (pad->GetCapabilities(&caps) == DI_OK && (caps.dwFlags & DIDC_ATTACHED) != 0) {
        ++nCurrentJoystick;
    } else {
        pad->Release();
        pad = nullptr;
    }
}

void CQelRawInputInternal::ReleaseJoysticks() {
    // Walks the allocated slots rather than m_nJoystickCount, which GetJoystickBuffer changes.
    // Pointers and length are reset at the end, so a second call finds nothing to release.
    for (int i = 0; i < m_nJoystickSlots; ++i) {
        if (m_pJoysticks[i] != nullptr) {
            m_pJoysticks[i]->Unacquire();
            m_pJoysticks[i]->Release();
            m_pJoysticks[i] = nullptr;
        }
    }
    delete[] m_pJoysticks;
    delete[] m_pJoystickStates;
    delete[] m_pPrevJoystickStates;
    m_pJoysticks = nullptr;
    m_pJoystickStates = nullptr;
    m_pPrevJoystickStates = nullptr;
    m_nJoystickSlots = 0;
}

void CQelRawInputInternal::ReinitJoysticks() {
    if (m_pDirectInput == nullptr)
        return;
    ReleaseJoysticks();
    EnumerateJoysticks(false);
}

void CQelRawInputInternal::CheckControllerType(int pad) {
    m_nControllerFlags[0] = m_nControllerFlags[1] = 0;
    if (pad < 0 || pad >= m_nJoystickSlots || m_pJoysticks[pad] == nullptr)
        return;
    DIDEVICEINSTANCEA info{};
    info.dwSize = sizeof(info);
    if (m_pJoysticks[pad]->GetDeviceInfo(&info) != DI_OK)
        return;
    info.tszProductName[MAX_PATH - 1] = 0;
    // Lower case makes the name searches below ignore case. The cast to unsigned char is needed
    // because tolower is undefined for negative character values.
    for (char& c : info.tszProductName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* name = info.tszProductName;
    if (std::strstr(name, "ps3") != nullptr || std::strstr(name, "ps4") != nullptr ||
        std::strstr(name, "playstation") != nullptr)
        m_nControllerFlags[1] = 1;
    std::printf("%s\n", name);
}

// Returns 1 if the read worked or the device could be asked for again, which does not mean there
// are keys: the count is set only on DI_OK. In keyboard mode the buffer is just emptied.
int CQelRawInputInternal::GetKeyboardBuffer(CQelDeviceBuffer& buffer) {
    if (m_pKeyboard == nullptr || !m_bActive)
        return 0;
    buffer.Free();
    if (m_bKeyboardMode)
        return 1;
    buffer.Allocate();
    DWORD n = CQelDeviceBuffer::kCapacity;
    const HRESULT result = m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), buffer.m_pItems, &n, 0);
    switch (result) {
        case DI_OK:
            buffer.m_nCount = n <= CQelDeviceBuffer::kCapacity ? n : 0;
            return 1;
        case DI_BUFFEROVERFLOW:
            return 1;
        case DIERR_NOTACQUIRED:
            m_pKeyboard->Acquire();
            return 1;
        case DIERR_INPUTLOST:
            return m_pKeyboard->Acquire() == DI_OK ? 1 : 0;
        default:
            return 0;
    }
}

void CQelRawInputInternal::ClearKeyboardBuffer() {
    if (m_pKeyboard == nullptr || !m_bActive || m_bKeyboardMode)
        return;
    // A null array with this count tells DirectInput to discard all waiting records without
    // copying them.
    DWORD n = 0xFFFFFFFFu;
    HRESULT result = m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, 0);
    if (result == DIERR_NOTACQUIRED && m_pKeyboard->Acquire() == DIERR_INPUTLOST) {
        n = 0xFFFFFFFFu;
        result = m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &n, 0);
    }
    if (result == DIERR_INPUTLOST)
        m_pKeyboard->Acquire();
}

int CQelRawInputInternal::InitializeDirectInputMouse() {
    if (m_pDirectInput == nullptr)
        return 0;
    if (m_pDirectInput->CreateDevice(GUID_SysMouse, &m_pMouse, nullptr) != DI_OK ||
        m_pMouse->SetDataFormat(&c_dfDIMouse) != DI_OK ||
        m_pMouse->SetCooperativeLevel(m_hWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND) != DI_OK ||
        SetBufferSize(m_pMouse) != DI_OK) {
        ShutDownDirectInput();
        return 0;
    }
    if (m_pMouse->Acquire() != DI_OK)
        ShutDownDirectInput();
    return 1;
}

int CQelRawInputInternal::GetMouseState(CQelMouseState& state) {
    // The mouse is created on first use. The pointer is tested again because a failed Acquire
    // shuts DirectInput down and nulls it even though the call returns 1.
    if (m_pMouse == nullptr && (!InitializeDirectInputMouse() || m_pMouse == nullptr))
        return 0;
    if (!m_bActive)
        return 0;
    // A read that only re-acquires reports no movement rather than whatever
    // the caller's record held.
    std::memset(&state, 0, sizeof(state));
    // DirectInput writes straight into the caller's record, so its size must match the data format
    // set for the mouse.
    static_assert(sizeof(CQelMouseState) == sizeof(DIMOUSESTATE), "the mouse state is a DIMOUSESTATE");
    const HRESULT result = m_pMouse->GetDeviceState(sizeof(DIMOUSESTATE), &state);
    if (result == DI_OK)
        return 1;
    if (result == DIERR_NOTACQUIRED || result == DIERR_INPUTLOST)
        return m_pMouse->Acquire() == DI_OK ? 1 : 0;
    return 0;
}

int CQelRawInputInternal::GetJoystickBuffer(int pad, CQelDeviceBuffer& buffer) {
    buffer.Allocate();
    if (m_pJoysticks == nullptr || pad < 0 || pad >= m_nJoystickSlots || m_pJoysticks[pad] == nullptr ||
        m_pJoystickStates == nullptr || m_pPrevJoystickStates == nullptr)
        return 0;
    LPDIRECTINPUTDEVICE8A device = m_pJoysticks[pad];
    // Some pads update their state only when polled, so this has to come before the state is read.
    device->Poll();
    DIJOYSTATE2 now{};
    const HRESULT result = device->GetDeviceState(sizeof(DIJOYSTATE2), &now);
    if (result != DI_OK) {
        if (pad < kQelMaxPadFlags)
            s_isDeviceValid[pad] = 0;
        if (result == DIERR_INPUTLOST && device->Acquire() == DI_OK)
            return 1;
        if (result == DIERR_NOTACQUIRED)
            device->Acquire();
        m_nJoystickCount = 0;
        return 0;
    }
    m_nJoystickCount = 1;
    if (pad < kQelMaxPadFlags)
        s_isDeviceValid[pad] = 1;
    CQelJoystickState& stored = m_pJoystickStates[pad];
    // Order matters: records are made against the old stored state, that state then moves to the
    // previous one, and the adjusted new state replaces it. If a stick goes from 0 to 20000, the
    // record says 20000 while GetLastState still says 0, so DispatchRecord sees a crossing.
    AddButtonAndHatRecords(stored.m_State, now, buffer);
    AddAxisRecords(stored, now, buffer);
    m_pPrevJoystickStates[pad].m_State = stored.m_State;
    stored.m_State = now;
    stored.m_nTime = NowMs();
    return 1;
}

// Decides how DispatchRecord treats a button binding: true passes the value on as it is, false
// reports only changes of sign. For pads, true covers buttons (48 to 79), hat directions (900 to
// 915) and the angle of the first hat (32).
bool CQelRawInputInternal::IsDigital(int device, uint32_t offset) {
    if (device == 0)
        return true;
    if (device == 1)
        return offset < 9 || (offset >= 12 && offset <= 15);
    if (device >= kPadFirstDevice && device <= kPadLastDevice)
        return (offset >= 48 && offset <= 79) || (offset >= 900 && offset <= 915) || offset == 32;
    return false;
}

// Gives the pad axis value from before the latest read, with dead zones applied. Keyboard and
// mouse have no stored state here and answer 1; unknown devices and offsets answer 0.
int CQelRawInputInternal::GetLastState(int device, uint32_t offset) {
    if (device == 0 || device == 1)
        return 1;
    const int pad = device - kPadFirstDevice;
    if (device < kPadFirstDevice || device > kPadLastDevice || m_pPrevJoystickStates == nullptr ||
        pad >= m_nJoystickSlots)
        return 0;
    const DIJOYSTATE2& state = m_pPrevJoystickStates[pad].m_State;
    switch (offset) {
        case 0:
            return state.lX;
        case 4:
            return state.lY;
        case 12:
            return state.lRx;
        case 16:
            return state.lRy;
        case 24:
            return state.rglSlider[0];
        case 28:
            return state.lRz;
        default:
            return 0;
    }
}

int CQelRawInputInternal::GetControlThreshold(uint32_t) {
    return 0;
}

namespace {

// Controls outside these four offsets get 0 from both range functions below.
bool IsRangedPadControl(int device, uint32_t offset) {
    return device >= kPadFirstDevice && device <= kPadLastDevice &&
           (offset == 0 || offset == 4 || offset == 24 || offset == 28);
}

}  // namespace

float CQelRawInputInternal::GetMaxUseable(int device, uint32_t offset) {
    return IsRangedPadControl(device, offset) ? 32767.0f : 0.0f;
}

float CQelRawInputInternal::GetMinUseable(int device, uint32_t offset) {
    return IsRangedPadControl(device, offset) ? -32768.0f : 0.0f;
}

void CQelRawInputInternal::SetActive(int active) {
    if (active == m_bActive)
        return;
    if (active != 1) {
        if (m_pKeyboard != nullptr)
            m_pKeyboard->Unacquire();
        if (m_pMouse != nullptr)
            m_pMouse->Unacquire();
        for (int i = 0; i < m_nJoystickCount && i < m_nJoystickSlots; ++i)
            if (m_pJoysticks[i] != nullptr)
                m_pJoysticks[i]->Unacquire();
    } else {
        if (m_pMouse != nullptr)
            m_pMouse->Acquire();
        for (int i = 0; i < m_nJoystickCount && i < m_nJoystickSlots; ++i)
            if (m_pJoysticks[i] != nullptr)
                m_pJoysticks[i]->Acquire();
        // In keyboard mode the keyboard stays released until KeyboardModeOff acquires it.
        if (m_pKeyboard != nullptr && !m_bKeyboardMode)
            m_pKeyboard->Acquire();
    }
    // Set before the clearing, because ClearKeyboardBuffer does nothing while the flag is 0.
    // Clearing keeps keys that were already waiting from being reported as new input.
    m_bActive = active;
    if (active != 0)
        ClearKeyboardBuffer();
}

// Gives the keyboard up. While the flag is set, reads return no keys and activation does not take
// the device back.
void CQelRawInputInternal::KeyboardModeOn() {
    m_bKeyboardMode = 1;
    if (m_pKeyboard != nullptr)
        m_pKeyboard->Unacquire();
}

void CQelRawInputInternal::KeyboardModeOff() {
    m_bKeyboardMode = 0;
    if (m_pKeyboard != nullptr)
        m_pKeyboard->Acquire();
}

CQelString CQelRawInputInternal::GetDisplayCharacterDirectInputValue(uint32_t key) {
    DIPROPSTRING property{};
    property.diph.dwSize = sizeof(DIPROPSTRING);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = key;
    property.diph.dwHow = DIPH_BYOFFSET;
    const HRESULT result = m_pKeyboard != nullptr ? m_pKeyboard->GetProperty(DIPROP_KEYNAME, &property.diph)
                                                  : DIERR_NOTINITIALIZED;
    // Three keys can take their name from the custom source, for example key 0x39 asks for string
    // 7. This comes before the property result is checked, so it works even without a keyboard
    // device.
    int custom = -1;
    if (key == 0x3A)
        custom = 9;
    else if (key == 0x39)
        custom = 7;
    else if (key == 0x01)
        custom = 8;
    // Loaded once, so the pointer that is tested is the one that is called, even if another thread
    // changes the source in between.
    const CustomStringSource source = sCustomStrings.load();
    if (custom >= 0 && source != nullptr) {
        const char* text = source(custom);
        if (text != nullptr)
            return CQelString(text);
    }
    if (result != DI_OK)
        return CQelString("N/A");
    char name[80] = {};
    property.wsz[MAX_PATH - 1] = 0;
    // The conversion is a pure function of the locale; a missing base
    // object does not stop it.
    CQelBase* base = g_pQelBase;
    // Both branches are limited to 79 characters, which leaves the last zero byte of the name as
    // terminator. The fallback copies printable ASCII and puts 0x7F for anything else.
    if (base != nullptr)
        base->WcsToMbs(name, property.wsz, sizeof(name) - 1);
    else
        for (size_t i = 0; i < sizeof(name) - 1 && property.wsz[i] != 0; ++i)
            name[i] =
                property.wsz[i] >= 32 && property.wsz[i] < 127 ? static_cast<char>(property.wsz[i]) : 0x7F;
    return CQelString(name);
}

// Can be called repeatedly: a null factory means there is nothing left to do, so the destructor
// may follow a failed initialisation. Devices are unacquired and released before the factory that
// made them.
void CQelRawInputInternal::ShutDownDirectInput() {
    if (m_pDirectInput == nullptr)
        return;
    LPDIRECTINPUTDEVICE8A* devices[2] = {&m_pKeyboard, &m_pMouse};
    for (LPDIRECTINPUTDEVICE8A* device : devices) {
        if (*device != nullptr) {
            (*device)->Unacquire();
            (*device)->Release();
            *device = nullptr;
        }
    }
    ReleaseJoysticks();
    m_pDirectInput->Release();
    m_pDirectInput = nullptr;
}
