/*
 * Registers window procedures in a fixed table and calls them through handles, converting between
 * ANSI and wide messages on the way. CallWindowProcA and CallWindowProcW resolve a handle to its
 * slot, prefer the procedure of their own flavour and otherwise go through one of the two
 * converting callers. Procedures that leave a message to DefWindowProcA reach slot 0, whose
 * default handling may send further messages to the same window. The table is shared by all
 * threads: registration takes a lock, lookups rely on the atomic count.
 */
#include "WinMsgWndProc.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "MacUtils.h"
#include "PVXClock.h"
#include "WinMsgPump.h"
#include "WinMsgWindowHooks.h"

namespace {

// Slots are written once, under the lock, before the count covers them, so
// readers need no lock.
WndProcUPP sWndProcs[kWndProcSlots] = {{PVXDefWndProcA, PVXDefWndProcW}};
// Starts at 1 because slot 0 is filled at initialisation; slots are never given back, so the count
// only grows.
std::atomic<int> sNumWndProcs{1};
std::mutex sWndProcsLock;
// Returned for slots not registered yet, so that a lookup never hands out a slot another thread
// may be filling.
const WndProcUPP kEmptySlot = {nullptr, nullptr};

LONG_PTR HandleOfSlot(int slot) {
    return kWndProcHandleMarker + static_cast<LONG_PTR>(slot) * 65536;
}

// Tests the marker only, so slot 3's handle 0x3BEEF passes; the slot number above the marker may
// still lie outside the table, which PVXHandleToWndProcUPP checks.
bool IsHandle(LONG_PTR value) {
    return (value & 0xFFFF) == kWndProcHandleMarker;
}

// Null and atom values (at most 0xFFFF) are no strings.
bool IsText(const void* name) {
    return reinterpret_cast<uintptr_t>(name) > 0xFFFF;
}

bool IsCharMessage(UINT message) {
    switch (message) {
        case WM_CHARTOITEM:
        case EM_SETPASSWORDCHAR:
        case WM_DEADCHAR:
        case WM_SYSCHAR:
        case WM_SYSDEADCHAR:
        case WM_MENUCHAR:
        case WM_IME_CHAR:
            return true;
        default:
            return false;
    }
}

// Goes through signed char, so 0x41 gives 0x0041 but 0xE9 gives 0xFFE9.
WORD SignExtendedByte(char byte) {
    return static_cast<WORD>(static_cast<int16_t>(static_cast<signed char>(byte)));
}

const PVX::StrConv kAnsiToWide = PVX::MakeStrConv(PVX::kStrEncWindowsANSI, PVX::kStrEncUTF32LE);
const PVX::StrConv kWideToAnsi = PVX::MakeStrConv(PVX::kStrEncUTF32LE, PVX::kStrEncWindowsANSI);

// Calls proc with the creation record at lParam in the other encoding: the
// same fields, with the window and class names that are text converted (the
// copies live until proc returns); null and atom names stay as they are.
template <class From, class To, class Text>
LRESULT CallWithCreateRecord(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                             const PVX::StrConv& conversion) {
    const From* from = reinterpret_cast<const From*>(lParam);
    To to;
    // The two record types differ only in the type of their text pointers, so a byte copy carries
    // every field over. proc works on this copy, so its changes do not reach the sender's record.
    std::memcpy(&to, from, sizeof to);
    Text name, className;
    if (IsText(from->lpszName)) {
        PVX::StrCopy(name, from->lpszName, conversion);
        to.lpszName = name.c_str();
    }
    if (IsText(from->lpszClass)) {
        PVX::StrCopy(className, from->lpszClass, conversion);
        to.lpszClass = className.c_str();
    }
    return proc(window, message, wParam, reinterpret_cast<LPARAM>(&to));
}

// The ANSI byte (WM_IME_CHAR: up to two bytes) of a character message as
// one wide character in the low 16 bits.
WPARAM ConvertWPARAM_AtoW(UINT message, WPARAM wParam) {
    char bytes[2];
    long count = 1;
    // A WM_IME_CHAR value of 0x82A0 becomes the bytes 0x82, 0xA0, high byte first; with a zero
    // high byte, as in 0x0041, only the low byte is converted.
    if (message == WM_IME_CHAR && ((wParam >> 8) & 0xFF) != 0) {
        bytes[0] = static_cast<char>((wParam >> 8) & 0xFF);
        bytes[1] = static_cast<char>(wParam & 0xFF);
        count = 2;
    } else {
        bytes[0] = static_cast<char>(wParam & 0xFF);
    }
    std::wstring wide;
    PVX::StrCopy(wide, bytes, kAnsiToWide, count);
    WPARAM character = wide.empty() ? 0 : static_cast<WPARAM>(wide[0]) & 0xFFFF;
    return (wParam & ~static_cast<WPARAM>(0xFFFF)) | character;
}

// (high << 16) | (low & 0xFFFF) as a signed 32-bit value.
LPARAM PackCoordinates(int low, int high) {
    // Works on unsigned values so that negative coordinates wrap: low -5 and high 10 give
    // 0x000AFFFB. The cast through int32_t then sign-extends, so high -1 with low 0 gives -65536.
    uint32_t packed = (static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu);
    return static_cast<LPARAM>(static_cast<int32_t>(packed));
}

void SendAnsi(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SendMessage_Core(window, message, wParam, lParam, false, false);
}

}  // namespace

LONG_PTR PVXGetDefaultWndProc() {
    return kWndProcHandleMarker;
}

LONG_PTR PVXAllocWndProc(bool wide, WNDPROC proc) {
    if (proc == nullptr)
        return kWndProcHandleMarker;
    LONG_PTR value = reinterpret_cast<LONG_PTR>(proc);
    if (IsHandle(value))
        return value;
    std::lock_guard<std::mutex> lock(sWndProcsLock);
    int used = sNumWndProcs.load(std::memory_order_relaxed);
    for (int slot = 0; slot < used; ++slot) {
        // Compares only the requested position: a procedure known as ANSI gets a second slot when
        // registered as wide. The default procedures match slot 0 and so get 0xBEEF.
        if ((wide ? sWndProcs[slot].wide : sWndProcs[slot].ansi) == proc)
            return HandleOfSlot(slot);
    }
    if (used >= kWndProcSlots)
        return 0;
    sWndProcs[used] = wide ? WndProcUPP{nullptr, proc} : WndProcUPP{proc, nullptr};
    // The release store after the slot is written pairs with the acquire loads of the lookups: a
    // thread that sees the new count also sees the procedure.
    sNumWndProcs.store(used + 1, std::memory_order_release);
    return HandleOfSlot(used);
}

LONG_PTR PVXWndProcUPPToHandle(const WndProcUPP* upp) {
    if (upp == nullptr)
        return 0;
    int used = sNumWndProcs.load(std::memory_order_acquire);
    for (int slot = 0; slot < used; ++slot) {
        const WndProcUPP& entry = sWndProcs[slot];
        // The null tests matter because each slot after 0 has one null half; without them a null
        // member of upp would match the first such slot.
        if ((upp->ansi != nullptr && entry.ansi == upp->ansi) ||
            (upp->wide != nullptr && entry.wide == upp->wide))
            return HandleOfSlot(slot);
    }
    return 0;
}

const WndProcUPP* PVXHandleToWndProcUPP(LONG_PTR handle) {
    if (!IsHandle(handle))
        return nullptr;
    // The unsigned shift turns 0x3BEEF into 3 and a negative value into a huge slot number, which
    // the range test rejects.
    uint64_t slot = static_cast<uint64_t>(handle) >> 16;
    if (slot >= static_cast<uint64_t>(kWndProcSlots))
        return nullptr;
    if (slot >= static_cast<uint64_t>(sNumWndProcs.load(std::memory_order_acquire)))
        return &kEmptySlot;
    return &sWndProcs[slot];
}

WPARAM ConvertWPARAM_WtoA(UINT message, WPARAM wParam, bool* converted) {
    bool isChar = IsCharMessage(message);
    if (converted != nullptr)
        *converted = isChar;
    if (!isChar)
        return wParam;
    wchar_t character = static_cast<wchar_t>(wParam & 0xFFFF);
    std::string bytes;
    PVX::StrCopy(bytes, &character, kWideToAnsi, 1);
    WORD low = 0;
    // Two bytes are packed high byte first, the reverse of ConvertWPARAM_AtoW, so 0x82 and 0xA0
    // give 0x82A0. Otherwise the first byte alone is used, sign-extended, and an empty result
    // gives 0.
    if (message == WM_IME_CHAR && bytes.size() >= 2)
        low = static_cast<WORD>((static_cast<unsigned char>(bytes[0]) << 8) |
                                static_cast<unsigned char>(bytes[1]));
    else if (!bytes.empty())
        low = SignExtendedByte(bytes[0]);
    return (wParam & ~static_cast<WPARAM>(0xFFFF)) | low;
}

LRESULT PVXCallWindowProcAtoW(WNDPROC wideProc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MDICREATE)
        return 0;
    if ((message == WM_CREATE || message == WM_NCCREATE) && lParam != 0)
        return CallWithCreateRecord<CREATESTRUCTA, CREATESTRUCTW, std::wstring>(wideProc, window, message,
                                                                                wParam, lParam, kAnsiToWide);
    if (IsCharMessage(message))
        wParam = ConvertWPARAM_AtoW(message, wParam);
    return wideProc(window, message, wParam, lParam);
}

LRESULT PVXCallWindowProcWtoA(WNDPROC ansiProc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MDICREATE)
        return 0;
    if ((message == WM_CREATE || message == WM_NCCREATE) && lParam != 0)
        return CallWithCreateRecord<CREATESTRUCTW, CREATESTRUCTA, std::string>(ansiProc, window, message,
                                                                               wParam, lParam, kWideToAnsi);
    // The conversion tests the message itself, so other messages come back with wParam unchanged.
    wParam = ConvertWPARAM_WtoA(message, wParam, nullptr);
    return ansiProc(window, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr || !PVX::WinMsg::IsLiveWindow(window))
        return 0;
    LONG_PTR value = reinterpret_cast<LONG_PTR>(proc);
    if (!IsHandle(value))
        return proc(window, message, wParam, lParam);
    const WndProcUPP* upp = PVXHandleToWndProcUPP(value);
    if (upp == nullptr)
        return 0;
    if (upp->ansi != nullptr)
        return upp->ansi(window, message, wParam, lParam);
    // A slot registered for wide calls only is reached through the converting caller; an empty
    // slot falls through to 0.
    if (upp->wide != nullptr)
        return PVXCallWindowProcAtoW(upp->wide, window, message, wParam, lParam);
    return 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr || !PVX::WinMsg::IsLiveWindow(window))
        return 0;
    LONG_PTR value = reinterpret_cast<LONG_PTR>(proc);
    // A plain pointer carries no flavour, so it is taken as wide here and as ANSI in
    // CallWindowProcA.
    if (!IsHandle(value))
        return proc(window, message, wParam, lParam);
    const WndProcUPP* upp = PVXHandleToWndProcUPP(value);
    if (upp == nullptr)
        return 0;
    if (upp->wide != nullptr)
        return upp->wide(window, message, wParam, lParam);
    if (upp->ansi != nullptr)
        return PVXCallWindowProcWtoA(upp->ansi, window, message, wParam, lParam);
    return 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(reinterpret_cast<WNDPROC>(PVXGetDefaultWndProc()), window, message, wParam,
                           lParam);
}

// None of the messages handled there carries text or a character, so nothing needs converting.
LRESULT PVXDefWndProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PVXDefWndProcA(window, message, wParam, lParam);
}

LRESULT PVXDefWndProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!PVX::WinMsg::IsLiveWindow(window))
        return 0;
    switch (message) {
        case WM_CLOSE:
            PVX::WinMsg::DestroyWindow(window);
            return 0;
        case WM_SHOWWINDOW:
            if (lParam == 0)
                return 1;
            PVX::WinMsg::ShowWindow(window, wParam != 0 ? 4 : 0);
            return 0;
        case WM_SETCURSOR: {
            const WNDCLASSEXA* windowClass = PVX::WinMsg::WindowClass(window);
            if (windowClass != nullptr && windowClass->hCursor != nullptr)
                PVX::WinMsg::SetCursor(windowClass->hCursor);
            return 1;
        }
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (pos == nullptr)
                return 0;
            // Splits one position change into WM_MOVE and WM_SIZE unless the flags exclude them; a
            // size of 800 by 600 is sent as 0x02580320.
            if ((pos->flags & SWP_NOMOVE) == 0)
                SendAnsi(window, WM_MOVE, 0, PackCoordinates(pos->x, pos->y));
            if ((pos->flags & SWP_NOSIZE) == 0)
                SendAnsi(window, WM_SIZE, 0, PackCoordinates(pos->cx, pos->cy));
            return 0;
        }
        case WM_NCLBUTTONDOWN:
            // A press on the close area travels as WM_SYSCOMMAND, then WM_CLOSE, then
            // DestroyWindow. Both messages go to the window's own procedure first, so it can stop
            // the chain at either.
            if (wParam == HTCLOSE)
                SendAnsi(window, WM_SYSCOMMAND, SC_CLOSE, -1);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFFF) == SC_CLOSE)
                return SendMessage_Core(window, WM_CLOSE, 0, 0, false, false);
            return 0;
        case WM_TIMER:
            // A non-zero lParam is called as the timer's procedure, with wParam as the timer id
            // and the current tick count; without one the message has no effect.
            if (lParam != 0)
                reinterpret_cast<TIMERPROC>(lParam)(window, WM_TIMER, wParam, GetTickCount());
            return 0;
        default:
            return 0;
    }
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    if (!PVX::WinMsg::IsLiveWindow(window))
        return 0;
    return PVX::WinMsg::GetWindowValue(window, index);
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    return GetWindowLongPtrA(window, index);
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    if (!PVX::WinMsg::IsLiveWindow(window))
        return 0;
    return PVX::WinMsg::SetWindowValue(window, false, index, value);
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    if (!PVX::WinMsg::IsLiveWindow(window))
        return 0;
    return PVX::WinMsg::SetWindowValue(window, true, index, value);
}
