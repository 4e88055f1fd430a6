/*
 * Builds a text snapshot of the GUI, the world state and the objects near the player, and writes
 * it to a file when it has changed. Start picks the path and clears the memory of earlier writes;
 * until it finds a path, Frame returns at once. Frame joins the header line, WorldLine, the GUI
 * dump and ObjectLines into one string, then compares it with the last one written. Server objects
 * supply the tags and kinds, while their client twins supply the screen points.
 */
#include "GuiStateFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CQVCObject.h"
#include "CQVGuiManager.h"
#include "CQVGuiStateDump.h"
#include "CQVSArea.h"
#include "CQVSObject.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"
#include "Vector.h"
#include "WinMainFrameLoop.h"

std::string GuiStateFile::s_sPath;
std::string GuiStateFile::s_sLast;
std::string GuiStateFile::s_sLastStill;
std::chrono::steady_clock::time_point GuiStateFile::s_tLastWrite;

namespace {

// The client's object ids carry this bit over the server's.
constexpr uint64_t kClientIdBit = 0x80000000ull;

// One row of the kind table: a test on the object and the word printed when it passes.
struct ObjectKind {
    bool (*is)(CGameObject* object);
    const char* name;
};

// Tried from the top, and the first test that passes names the object.
const ObjectKind kObjectKinds[] = {
    {[](CGameObject* o) { return o->AsQVSCreature() != nullptr; }, "creature"},
    {[](CGameObject* o) { return o->AsQVSDoor() != nullptr; }, "door"},
    {[](CGameObject* o) { return o->AsQVSPlaceable() != nullptr; }, "placeable"},
    {[](CGameObject* o) { return o->AsQVSItem() != nullptr; }, "item"},
    {[](CGameObject* o) { return o->AsQVSTrigger() != nullptr; }, "trigger"},
};

const char* KindOf(CGameObject* object) {
    for (const ObjectKind& kind : kObjectKinds)
        if (kind.is(object))
            return kind.name;
    return "other";
}

// The test is written as a negation so that NaN fails it too and becomes -99999; casting NaN or a
// huge float to int would be undefined. The cast drops the fraction towards zero, so -0.5 becomes
// 0 and counts as inside the window.
int Clamped(float value) {
    const float limit = static_cast<float>(GuiStateFile::kMaxCoordinate);
    if (!(value > -limit))
        return -GuiStateFile::kMaxCoordinate;
    return value < limit ? static_cast<int>(value) : GuiStateFile::kMaxCoordinate;
}

// The tag as one word of the line: cut to its limit, blanks and controls
// replaced.
std::string LineTag(const char* tag) {
    // The limit counts bytes, not characters. The unsigned cast below keeps bytes from 0x80 up, as
    // in UTF-8 text, from comparing as negative and turning into '_'.
    std::string word(tag, std::min(std::char_traits<char>::length(tag), GuiStateFile::kMaxTag));
    for (char& c : word)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            c = '_';
    return word;
}

// The player's creature on the server, or null out of play.
CQVSObject* PlayerObject(CClientQelApp* client, CServerQelApp* server) {
    if (client == nullptr || server == nullptr || server->m_pcInternal == nullptr || client->m_pcInternal == nullptr)
        return nullptr;
    CServerQelAppInternal* internal = server->m_pcInternal;
    CGameObject* player = internal->GetGameObject(internal->GetPlayerCreatureId());
    return player != nullptr ? player->AsQVSObject() : nullptr;
}

}  // namespace

// With the last state empty, the next Frame finds a difference and writes, whatever the time of
// the last write.
void GuiStateFile::Start() {
    const char* path = std::getenv("PVX_GUI_DUMP");
    s_sPath = path != nullptr ? path : "";
    s_sLast.clear();
    s_sLastStill.clear();
}

std::string GuiStateFile::ObjectLines(CClientQelApp* client, CServerQelApp* server, int width, int height) {
    CQVSObject* playerObject = PlayerObject(client, server);
    CQVSArea* area = playerObject != nullptr ? playerObject->GetArea() : nullptr;
    if (area == nullptr)
        return std::string();
    CServerQelAppInternal* internal = server->m_pcInternal;
    CGameObjectArray* twins = client->GetGameObjectArray();
    if (twins == nullptr)
        return std::string();
    // Brings the client's target id to the server's form, so that it compares with m_idSelf below:
    // 0x80000005 becomes 5.
    const uint64_t target = client->m_pcInternal->m_oidLastTarget & ~kClientIdBit;
    std::string out;
    // Counts the lines written, not the objects looked at, so skipped objects don't use up the
    // limit.
    int listed = 0;
    for (int i = 0; i < area->m_aGameObjects.m_nCount && listed < kMaxObjects; ++i) {
        CGameObject* object = internal->GetGameObject(area->m_aGameObjects[i]);
        CQVSObject* s = object != nullptr ? object->AsQVSObject() : nullptr;
        if (s == nullptr)
            continue;
        // The player's own creature, which carries no tag, is named for what
        // it is.
        const bool tagged = s->m_sTag.CStr() != nullptr && s->m_sTag.CStr()[0] != '\0';
        if (!tagged && s != playerObject)
            continue;
        // The same object on the client, looked up by the server's id with the client bit set.
        // Without a twin there is no screen point, and the object is left out.
        CGameObject* twin = nullptr;
        if (twins->GetGameObject(s->m_idSelf | kClientIdBit, twin) != 0 || twin == nullptr ||
            twin->AsQVCObject() == nullptr)
            continue;
        Vector at(-1.0f, -1.0f, 0.0f);
        // 2: behind the camera, where the point is a mirror image.
        if (twin->AsQVCObject()->GetReticlePoint(at) != 1)
            at = Vector(-1.0f, -1.0f, 0.0f);
        const int x = Clamped(at.x), y = Clamped(at.y);
        // Width and height are exclusive: in a window 800 wide, x 799 is on and 800 is off. The
        // point (-1, -1) is off by the same test.
        const bool on = x >= 0 && y >= 0 && x < width && y < height;
        // Holds only the fixed part, at most 35 characters with clamped coordinates. The tag is
        // appended as a string, outside this buffer.
        char line[96];
        std::snprintf(line, sizeof line, "object %s %d %d %d %d ", KindOf(object), x, y, on ? 1 : 0,
                      s->m_idSelf == target ? 1 : 0);
        out += line + LineTag(tagged ? s->m_sTag.CStr() : "player") + "\n";
        ++listed;
    }
    return out;
}

// The order of the tests decides the state: the load screen comes before the player, so a load
// reads "loading" even with no area in play, and a pause is reported only once there is one.
GuiStateFile::World GuiStateFile::WorldOf(CClientQelApp* client, CServerQelApp* server) {
    if (client == nullptr || client->m_pcInternal == nullptr)
        return {"none", 0};
    if (client->GetLoadScreenVisible())
        return {"loading", 0};
    CQVSObject* player = PlayerObject(client, server);
    if (player == nullptr || player->GetArea() == nullptr)
        return {"none", 0};
    if (client->GetActivePauseState() != 0)
        return {"paused", 0};
    const CWorldTimer* timer = client->GetWorldTimer();
    // Whole steps only: a snapshot time of 1600000 gives 6, and the text changes next at 1750000.
    return {"running", timer != nullptr ? timer->GetSnapshotTime() / kClockStepUs : 0};
}

std::string GuiStateFile::WorldLine(CClientQelApp* client, CServerQelApp* server) {
    const World world = WorldOf(client, server);
    char line[64];
    std::snprintf(line, sizeof line, "world %s %llu\n", world.state, world.clock);
    return line;
}

void GuiStateFile::Frame(const CQVGuiManager* manager, CClientQelApp* client, CServerQelApp* server) {
    if (s_sPath.empty() || manager == nullptr)
        return;
    char head[128];
    std::snprintf(head, sizeof head, "gui %d %d gamma %.4f mouse %d %d", manager->GetWidth(), manager->GetHeight(),
                  static_cast<double>(g_fGammaExponent), manager->m_nMouseX, manager->m_nMouseY);
    std::string gui = head + std::string("\n") + WorldLine(client, server) +
                      CQVGuiStateDump::Write(*manager, CQVGuiStateDump::kLooks) +
                      ObjectLines(client, server, manager->GetWidth(), manager->GetHeight());
    // The skip's own state, then the frame loop's: frames still in a row
    // and frames finished.
    constexpr int kLoopPart = 64;
    char still[256];
    // Describe gets 192 of the 256 bytes. The length is then held to 0..191, so the loop's part
    // starts at 191 at the latest and its 64 bytes end within the buffer.
    const int length = OzmStillFrame::Describe(still, sizeof still - kLoopPart);
    std::snprintf(still + (length > 0 ? std::min<int>(length, sizeof still - kLoopPart - 1) : 0), kLoopPart,
                  " idle %lu frames %lu", FrameLoopStillFrames(), FrameLoopFrameCount());
    // The skip's counters alone, which change at every still frame, are
    // written again once a second.
    const auto now = std::chrono::steady_clock::now();
    // A changed GUI is written at once; the one-second limit holds back only changes in the
    // counters.
    if (gui == s_sLast && (still == s_sLastStill || now - s_tLastWrite < std::chrono::seconds(1)))
        return;
    std::string state = gui;
    // Goes in at the end of the first line, before its newline. The copy leaves gui without the
    // counters, so the next comparison ignores them.
    state.insert(std::strlen(head), std::string(" ") + still);
    const std::string partial = s_sPath + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        return;
    const bool written = std::fwrite(state.data(), 1, state.size(), file) == state.size();
    // Closing comes first in the test, so the file is closed even after a short write, and an
    // error while flushing counts as a failure. Any failure removes the partial file and leaves
    // the remembered state alone, so the next frame tries again.
    if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), s_sPath.c_str()) != 0) {
        std::remove(partial.c_str());
        return;
    }
    s_sLast.swap(gui);
    s_sLastStill = still;
    s_tLastWrite = now;
}
