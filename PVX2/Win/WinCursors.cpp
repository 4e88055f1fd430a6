/*
 * Implements Windows cursor calls on SDL cursors, where an HCURSOR is simply a pointer to a
 * Cursor. Loading goes through Cursor::Create, which reuses a listed cursor with the same id or
 * builds one, and Register adds it to the shared list under sCursorsLock. Cursors with an id stay
 * for the whole run, while those with id 0 can be destroyed. Each thread has its own current
 * cursor and show counter, and counts the pointer as shown while the counter is not negative and
 * the cursor is not null.
 */
#include "WinCursors.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "PVXLastError.h"
#include "PVXSDL.h"
#include "PVXUITasks.h"
#include "WinCursorsFile.h"
#include "WinEventTranslation.h"
#include "XUtils.h"

namespace PVX {

namespace {

struct SystemCursorRow {
    int id;
    SDL_SystemCursor cursor;
};

const SystemCursorRow kSystemCursors[] = {
    {32512, SDL_SYSTEM_CURSOR_ARROW},     {32516, SDL_SYSTEM_CURSOR_ARROW},
    {32641, SDL_SYSTEM_CURSOR_ARROW},     {32651, SDL_SYSTEM_CURSOR_ARROW},
    {32513, SDL_SYSTEM_CURSOR_IBEAM},     {32514, SDL_SYSTEM_CURSOR_WAIT},
    {32515, SDL_SYSTEM_CURSOR_CROSSHAIR}, {32650, SDL_SYSTEM_CURSOR_WAITARROW},
    {32642, SDL_SYSTEM_CURSOR_SIZENWSE},  {32643, SDL_SYSTEM_CURSOR_SIZENESW},
    {32644, SDL_SYSTEM_CURSOR_SIZEWE},    {32645, SDL_SYSTEM_CURSOR_SIZENS},
    {32640, SDL_SYSTEM_CURSOR_SIZEALL},   {32646, SDL_SYSTEM_CURSOR_SIZEALL},
    {32648, SDL_SYSTEM_CURSOR_NO},        {32649, SDL_SYSTEM_CURSOR_HAND},
};

// Never destroyed: cursors with an id live for the whole run, beyond the
// static destructors.
std::mutex sCursorsLock;
std::vector<Cursor*>& sCursors = *new std::vector<Cursor*>;

// The cursor being animated; every cursor the loaders make has one frame,
// so it stays null.
std::mutex sAnimLock;
Cursor* spAnimData = nullptr;

thread_local Cursor* sCurrentCursor = nullptr;
// Tells a thread that has not asked yet from one whose cursor was set to null on purpose.
thread_local bool sInitCurrentCursor = false;
thread_local int sShowCursorState = 0;

// Main thread only.
bool sSystemPointerVisible = true;

bool SystemCursorFor(int id, SDL_SystemCursor& out) {
    for (const SystemCursorRow& row : kSystemCursors) {
        if (row.id == id) {
            out = row.cursor;
            return true;
        }
    }
    return false;
}

// The caller must hold sCursorsLock. Ids are unique in the list except 0, which any number of
// cursors may share.
Cursor* FindLocked(int id) {
    for (Cursor* cursor : sCursors)
        if (cursor->GetID() == id)
            return cursor;
    return nullptr;
}

struct IconObject {
    HINSTANCE instance;
    int count;
};

// Icons are never destroyed; they stay listed for the run.
std::mutex sIconsLock;
std::vector<std::unique_ptr<IconObject>>& sIcons = *new std::vector<std::unique_ptr<IconObject>>;

}  // namespace

Cursor::Cursor(Data&& data) : mData(std::move(data)) {}

Cursor::~Cursor() {
    FreeFrames(mData);
}

void Cursor::FreeFrames(Data& data) {
    for (SDL_Cursor* frame : data.frames)
        PVX::SDL::FreeCursor(frame);
    data.frames.clear();
}

// Takes over the frames in data whichever way it ends: they move into a new listed cursor, or are
// freed when the id is already listed. Lookup and insertion share one lock hold, so two threads
// can't both add the same id.
Cursor* Cursor::Register(Data&& data) {
    Cursor* existing = nullptr;
    {
        std::lock_guard<std::mutex> lock(sCursorsLock);
        existing = data.id != 0 ? FindLocked(data.id) : nullptr;
        if (existing == nullptr) {
            Cursor* cursor = new Cursor(std::move(data));
            sCursors.push_back(cursor);
            return cursor;
        }
    }
    // Another thread made the same id first; cursors with an id are never
    // destroyed, so it stays valid.
    FreeFrames(data);
    return existing;
}

Cursor* Cursor::Create(int id) {
    if (id == 0)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(sCursorsLock);
        if (Cursor* existing = FindLocked(id))
            return existing;
    }
    SDL_SystemCursor which;
    if (!SystemCursorFor(id, which))
        return nullptr;
    // Made without the lock held, so two threads may both get here for one id; Register keeps the
    // first and frees the other's frame.
    SDL_Cursor* frame = PVX::SDL::CreateSystemCursor(which);
    if (frame == nullptr)
        return nullptr;
    Data data;
    data.id = id;
    data.frames.push_back(frame);
    data.sequence.push_back(0);
    return Register(std::move(data));
}

Cursor* Cursor::Create(const char* path, int id) {
    // A listed or system cursor with this id wins over the file, which is then not opened. Id 0
    // finds nothing here, so each such call loads a new cursor.
    if (Cursor* cursor = Create(id))
        return cursor;
    if (path == nullptr)
        return nullptr;
    SDL_RWops* file = SDL_RWFromFile(path, "r");
    if (file == nullptr)
        return nullptr;
    Data data;
    const bool loaded = LoadCursorData(data, file);
    SDL_RWclose(file);
    if (!loaded)
        return nullptr;
    data.id = id;
    return Register(std::move(data));
}

// Compares addresses only and never reads through the pointer, so a handle to a destroyed cursor
// can be passed in.
bool Cursor::IsLive(const Cursor* cursor) {
    if (cursor == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(sCursorsLock);
    return std::find(sCursors.begin(), sCursors.end(), cursor) != sCursors.end();
}

bool Cursor::Destroy() {
    if (mData.id != 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(sCursorsLock);
        // Taken off the list before the delete, so IsLive stops accepting the pointer while the
        // object still exists.
        std::erase(sCursors, this);
    }
    delete this;
    return true;
}

void Cursor::Activate() {
    if (!mData.sequence.empty() && mData.sequence[0] >= 0 &&
        static_cast<size_t>(mData.sequence[0]) < mData.frames.size())
        PVX::SDL::SetCursor(mData.frames[static_cast<size_t>(mData.sequence[0])]);
    std::lock_guard<std::mutex> lock(sAnimLock);
    spAnimData = nullptr;
}

bool Cursor::Visible() {
    return PVX::SDL::ShowCursor(-1) != 0;
}

void Cursor::Show(bool show) {
    PVX::SDL::ShowCursor(show ? 1 : 0);
}

// Changes data only on success, so a failed load leaves the caller no frame to free. The stream
// stays open for the caller to close.
bool LoadCursorData(Cursor::Data& data, SDL_RWops* file) {
    if (file == nullptr)
        return false;
    const Sint64 size = SDL_RWsize(file);
    // SDL reports a negative size when it can't tell. Testing the limit here comes before the
    // buffer is allocated, so an oversized file costs no memory.
    if (size <= 0 || static_cast<uint64_t>(size) > kMaxCursorFileBytes ||
        SDL_RWseek(file, 0, RW_SEEK_SET) != 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t got = 0;
    while (got < bytes.size()) {
        // One read may return fewer bytes than asked, so reading goes on until the buffer is full;
        // 0 before that means a shortened file or an error.
        const size_t n = SDL_RWread(file, bytes.data() + got, 1, bytes.size() - got);
        if (n == 0)
            return false;
        got += n;
    }
    CursorImage image;
    if (!ReadCursorFileImage(bytes.data(), bytes.size(), image))
        return false;
    SDL_Cursor* frame = PVX::SDL::CreateColorCursor(image.surface, image.hotX, image.hotY);
    SDL_FreeSurface(image.surface);
    if (frame == nullptr)
        return false;
    data.frames.assign(1, frame);
    data.sequence.assign(1, 0);
    data.rates.clear();
    return true;
}

void PVX_NSCursorSetVisible(bool visible) {
    // The remembered state saves an SDL call when nothing would change, and is touched by the UI
    // thread alone, so it needs no lock.
    if (!Internal::IsUIThread() || visible == sSystemPointerVisible)
        return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    sSystemPointerVisible = visible;
}

}  // namespace PVX

namespace {

PVX::Cursor* CurrentCursor() {
    if (!PVX::sInitCurrentCursor) {
        // Set before the attempt, so an arrow that can't be made is not tried again here and the
        // thread's current cursor stays null.
        PVX::sInitCurrentCursor = true;
        PVX::sCurrentCursor = PVX::Cursor::Create(IDC_ARROW_ID);
    }
    return PVX::sCurrentCursor;
}

HCURSOR ToHandle(PVX::Cursor* cursor) {
    return reinterpret_cast<HCURSOR>(cursor);
}

void ShownChanged(bool shownBefore, bool shownAfter) {
    // Acts only when visibility flips: a counter going from 0 to -1 hides the pointer, and going
    // on to -2 does nothing.
    if (shownBefore == shownAfter)
        return;
    PVX::Cursor::Show(shownAfter);
    MSG_Mac::UpdateMouseMode();
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(name);
    // Values up to 0xFFFF are resource numbers and must not be read as text. A real name gets id
    // 0, so its cursor is not shared between calls.
    const int id = value > 0xFFFF ? 0 : static_cast<int>(value);
    const bool isArrowRequest = instance == nullptr && id == IDC_ARROW_ID;
    char fileName[256] = {};
    bool haveName = false;
    if (value > 0xFFFF) {
        const size_t length = strnlen(name, sizeof fileName - 1);
        std::memcpy(fileName, name, length);
        haveName = true;
    } else {
        if (instance == nullptr)
            if (PVX::Cursor* cursor = PVX::Cursor::Create(id))
                return ToHandle(cursor);
        haveName = Win32Res_GetFileNameForResourceNum("Cursors", id, fileName, sizeof fileName) == 0;
    }
    char path[kWin32ResPathSize];
    if (haveName && Win32Res_GetCursorPath(fileName, path) == 0)
        if (PVX::Cursor* cursor = PVX::Cursor::Create(path, id))
            return ToHandle(cursor);
    // The arrow's own failure ends here rather than asking for itself again.
    if (isArrowRequest)
        return nullptr;
    return LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(IDC_ARROW_ID)));
}

HCURSOR SetCursor_Win32(HCURSOR handle) {
    PVX::Cursor* cursor = reinterpret_cast<PVX::Cursor*>(handle);
    PVX::Cursor* previous = CurrentCursor();
    if (cursor == previous)
        return handle;
    if (cursor != nullptr && !PVX::Cursor::IsLive(cursor)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    PVX::sCurrentCursor = cursor;
    if (cursor != nullptr)
        cursor->Activate();
    const int counter = PVX::sShowCursorState;
    ShownChanged(counter >= 0 && previous != nullptr, counter >= 0 && cursor != nullptr);
    return ToHandle(previous);
}

int ShowCursor_Win32(BOOL show) {
    PVX::Cursor* current = CurrentCursor();
    const bool shownBefore = PVX::sShowCursorState >= 0 && current != nullptr;
    PVX::sShowCursorState += show ? 1 : -1;
    ShownChanged(shownBefore, PVX::sShowCursorState >= 0 && current != nullptr);
    return PVX::sShowCursorState;
}

BOOL DestroyCursor(HCURSOR handle) {
    PVX::Cursor* cursor = reinterpret_cast<PVX::Cursor*>(handle);
    // Must precede any use of the pointer, as GetID would read freed memory for a stale handle.
    if (!PVX::Cursor::IsLive(cursor)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cursor->GetID() != 0)
        return 1;  // system and numbered cursors live for the run
    // Leave the cursor first, so nothing points at it once it is gone.
    if (cursor == CurrentCursor())
        SetCursor_Win32(nullptr);
    cursor->Destroy();
    return 1;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR) {
    auto icon = std::make_unique<PVX::IconObject>(PVX::IconObject{instance, 1});
    // The object's address is the handle. It stays the same when the list grows, because the
    // vector moves the owning pointers and not the objects.
    HICON handle = reinterpret_cast<HICON>(icon.get());
    std::lock_guard<std::mutex> lock(PVX::sIconsLock);
    PVX::sIcons.push_back(std::move(icon));
    return handle;
}
