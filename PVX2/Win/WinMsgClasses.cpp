/*
 * Stores a copy of each registered window class and finds it again by name or atom, all under one
 * mutex. RegisterClassA widens its record and leaves the work to RegisterClassExA. Lookups return
 * pointers that are used after the lock is released; they stay valid because nothing is ever
 * erased, but a repeated registration overwrites the record they lead to.
 */
#include "WinMsgClasses.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "PVXLastError.h"

namespace {

// Classes are registered on the game thread during start-up; the lock keeps
// a late registration from racing a lookup all the same.
struct ClassRegistry {
    std::mutex lock;
    // Owns the records. Each has its own heap address, which byAtom keeps as a plain pointer.
    std::map<std::string, std::unique_ptr<WNDCLASSEXA>> byName;
    std::map<std::wstring, WNDCLASSEXA*> byWideName;
    std::map<ATOM, PVXWindowClassAtom> byAtom;
    ATOM sCurrentClassAtom = 1;
};

// Never freed, so lookups still work while static objects are being destroyed at exit.
ClassRegistry& Classes() {
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

// A class name of at most 0xFFFF is an atom, not a string.
bool IsAtomValue(const void* name) {
    // Null also passes this test, so callers need no separate null check for names.
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

}  // namespace

// Registering "A", "B", then "A" again returns 1, 2 and 3; atoms 1 and 3 share one record, which
// now holds the latest fields. The copy is shallow: the strings it points to still belong to the
// caller.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || IsAtomValue(windowClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassRegistry& classes = Classes();
    std::lock_guard<std::mutex> lock(classes.lock);
    std::unique_ptr<WNDCLASSEXA>& record = classes.byName[windowClass->lpszClassName];
    if (!record)
        record = std::make_unique<WNDCLASSEXA>();
    *record = *windowClass;
    ATOM atom = classes.sCurrentClassAtom++;
    classes.byAtom[atom] = PVXWindowClassAtom{false, record.get()};
    return atom;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (windowClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA extended = {0,
                            windowClass->style,
                            windowClass->lpfnWndProc,
                            windowClass->cbClsExtra,
                            windowClass->cbWndExtra,
                            windowClass->hInstance,
                            windowClass->hIcon,
                            windowClass->hCursor,
                            windowClass->hbrBackground,
                            windowClass->lpszMenuName,
                            windowClass->lpszClassName,
                            nullptr};
    // The lock is taken only in there; std::mutex is not recursive, so it must not be held here.
    return RegisterClassExA(&extended);
}

WNDCLASSEXA* _FindWindowClassExA(const char* name) {
    if (IsAtomValue(name))
        return nullptr;
    ClassRegistry& classes = Classes();
    std::lock_guard<std::mutex> lock(classes.lock);
    auto found = classes.byName.find(name);
    return found != classes.byName.end() ? found->second.get() : nullptr;
}

WNDCLASSEXA* _FindWindowClassExW(const wchar_t* name) {
    if (IsAtomValue(name))
        return nullptr;
    ClassRegistry& classes = Classes();
    std::lock_guard<std::mutex> lock(classes.lock);
    auto found = classes.byWideName.find(name);
    return found != classes.byWideName.end() ? found->second : nullptr;
}

const PVXWindowClassAtom* PVXFindWindowClassAtom(uintptr_t atom) {
    // The range check comes before the cast, since narrowing to 16 bits would turn 0x10001 into
    // atom 1.
    if (atom == 0 || atom > 0xFFFF)
        return nullptr;
    ClassRegistry& classes = Classes();
    std::lock_guard<std::mutex> lock(classes.lock);
    auto found = classes.byAtom.find(static_cast<ATOM>(atom));
    return found != classes.byAtom.end() ? &found->second : nullptr;
}
