#include "RoadReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "CClientOptions.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQelBase.h"
#include "CQelBaseResTypes.h"
#include "CQelFile.h"
#include "CQelIni.h"
#include "CItemRepository.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CPlayBackEventNode.h"
#include "CQVGuiMainInterfaceStatus.h"
#include "CQVGuiSaveLoadEntry.h"
#include "CWorldTimer.h"
#include "OzmConsole.h"
#include "RoadStoreToQuit.h"

namespace road {

namespace {

// The client's capture file, in the user's logs folder.
const char* const kRoadCaptureFile = "LOGS:qvccapture.txt";
// At most this many frames to settle, done after this many alike.
const int kSettleFrames = 200;
const int kSteadyFrames = 5;
// How far the replayed player may stand from the recorded one, in metres.
const float kPlayerTolerance = 0.1f;
// At most this many frames more than recorded: a module load that takes
// longer in the replay.
const int kLoadFrames = 600;
// The setting the road changes in the options.
const char* const kRoadSetting = "Action Menu=";
// The card table's screen of play.
const char* const kRoadCardTable = "dorvingame_p";
// The global the race's lap end sets.
const char* const kRoadRaceGlobal = "G_Demo_Race";

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// The capture file through the game's own file layer, which resolves the
// logs alias.
std::string ReadCaptureFile() {
    CQelFile file(CQelString(kRoadCaptureFile), kQelResTypeUnknown, CQelString("rb"));
    if (!file.FileOpened())
        return {};
    std::string bytes(file.GetSize(), '\0');
    if (!bytes.empty() && file.Read(bytes.data(), 1, static_cast<unsigned>(bytes.size())) != bytes.size())
        return {};
    return bytes;
}

bool WriteCaptureFile(const std::string& bytes) {
    CQelFile file(CQelString(kRoadCaptureFile), kQelResTypeUnknown, CQelString("wb"));
    return file.FileOpened() &&
           (bytes.empty() || file.Write(bytes.data(), 1, static_cast<unsigned>(bytes.size())) == bytes.size());
}

// Frames until the load screen is gone and the state dump and the player
// stay the same for a few frames: the end both runs reach.
// A status notice of the HUD shows for a few seconds of frame time, which
// a recording counts in real time and its replay in fixed frames.
bool NoticeShown(RoadDriven& road) {
    for (int type = 0; type < CQVGuiMainInterfaceStatus::kTypes; ++type) {
        const char* tag = CQVGuiMainInterfaceStatus::TagOf(type);
        if (*tag != '\0' && road.ControlLine("mipc28x6_p", tag).find(" v1 ") != std::string::npos)
            return true;
    }
    return false;
}

void Settle(RoadDriven& road) {
    std::string last;
    for (int same = 0, i = 0; i < kSettleFrames && same < kSteadyFrames; ++i) {
        road.Frames(1);
        const std::string top = road.TopLayout();
        const std::string now =
            top + "\n" + qeltest::GuiStateDump(*road.Manager()) + road.DumpLine("player ");
        same = now == last && top != "loadscreen_p" && !NoticeShown(road) ? same + 1 : 0;
        last = now;
    }
}

// The frames the recording took: one per frame line. The replay takes
// as many, and more while its module load outlasts the recorded one.
int RecordedFrames(const std::string& capture) {
    CQelLinkedList<CPlayBackEventNode> nodes;
    if (!ReadCaptureEvents(reinterpret_cast<const uint8_t*>(capture.data()), capture.size(), nodes))
        return 0;
    int frames = 0;
    for (CQelLinkedListNode* pos = nodes.GetHeadPos(); pos != nullptr; pos = pos->m_pNext)
        frames += nodes.GetAtPos(pos)->m_cKind == 'F' ? 1 : 0;
    ClearPlayBackEventList(nodes);
    return frames;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The saves of the user's save folder that hold a game, one line each,
// in the order of their names: "save <folder>", " named" after it when
// the save's summary holds the name typed for it.
std::vector<std::string> SaveLines() {
    std::vector<std::string> saves;
    for (const std::string& line : Lines(RoadSaveFolders()))
        saves.push_back("save " + line);
    std::sort(saves.begin(), saves.end());
    return saves;
}

// The files of a save whose bytes two runs of the same input do not write
// alike: the time played and the time of the save are the system clock's,
// and the screen's picture shows where the player and the others stood,
// which a replay reaches within a tolerance. Only their sizes are compared.
const char* const kUnalikeSaveFiles[] = {"PARTYTABLE.res", "savenfo.res", "Screen.tga"};
// The save archive holds the area's objects with their places and what they
// are busy with; its size, too, differs between a run and its replay now and
// then (by 5,227 bytes in two of four pairs, with every other line alike).
// Only its presence is compared.
const char* const kUnsizedSaveFiles[] = {"SAVEGAME.sav"};

bool Listed(const char* const* names, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (name == names[i])
            return true;
    return false;
}

// "save file <folder>/<file> <size> <digest>" for each file of the saves,
// the digest left out for the unalike files, the size too for the unsized.
std::vector<std::string> SaveFileLines() {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(RoadSaveFiles())) {
        const size_t slash = line.find('/'), size = line.find(' ', slash), digest = line.rfind(' ');
        const std::string name = line.substr(slash + 1, size - slash - 1);
        const size_t end = Listed(kUnsizedSaveFiles, std::size(kUnsizedSaveFiles), name)   ? size
                           : Listed(kUnalikeSaveFiles, std::size(kUnalikeSaveFiles), name) ? digest
                                                                                            : line.size();
        lines.push_back("save file " + line.substr(0, end));
    }
    return lines;
}

// What the save list shows of each save, as its row reads the save's
// summary: "save summary <folder>: area '<name>' module <name> name
// '<typed>' player '<name>' number <n> flags <hex>" (the time played and
// the time of the save left out), in the order of the folders.
std::vector<std::string> SaveSummaryLines() {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(RoadSaveFolders())) {
        const std::string folder = line.substr(0, line.find(" named"));
        CQVGuiSaveLoadEntry entry;
        if (!entry.LoadData(CQelString(folder.c_str()))) {
            lines.push_back("save summary " + folder + ": unreadable");
            continue;
        }
        char flags[16];
        std::snprintf(flags, sizeof flags, "%x", entry.m_nFlags);
        lines.push_back("save summary " + folder + ": area '" + entry.m_sAreaName.CStr() + "' module " +
                        entry.m_sLastModule.CStr() + " name '" + entry.m_sSaveName.CStr() + "' player '" +
                        entry.m_sPCName.CStr() + "' number " + std::to_string(entry.m_nSaveNumberField) +
                        " flags " + flags);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The server's player creature, or null.
CQVSCreature* ServerPlayer() {
    CServerQelAppInternal* server =
        g_pAppManager->m_pServer != nullptr ? g_pAppManager->m_pServer->m_pcInternal : nullptr;
    CGameObject* object = server != nullptr ? server->GetGameObject(server->GetPlayerCreatureId()) : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// The player's hit points, which the raider's hits took and the level-up
// raised: "hit points <current> of <maximum>", "" without a player.
std::string HitPointLine() {
    CQVSCreature* player = ServerPlayer();
    if (player == nullptr)
        return std::string();
    return "hit points " + std::to_string(player->GetCurrentHitPoints(0)) + " of " +
           std::to_string(player->GetMaxHitPoints(0));
}

// What the player carries, one line per item: "carried <tag> <stack>", in
// the order of their tags.
std::vector<std::string> CarriedLines() {
    std::vector<std::string> carried;
    CQVSCreature* player = ServerPlayer();
    CItemRepository* items = player != nullptr ? player->GetItemRepository(1) : nullptr;
    for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i)
        if (CQVSItem* item = items->ItemListGetItem(i))
            carried.push_back("carried " + std::string(item->m_sTag.CStr()) + " " +
                              std::to_string(item->m_nStackSize));
    std::sort(carried.begin(), carried.end());
    return carried;
}

// What the road's steps change, watched frame by frame in the recording
// and in its replay: each value is noted when it differs from the last
// noted, so that the two compare however many frames each showed it ("" is
// not noted: the value is not there then). The program's end leaves no
// game to look at, so what the game was is compared this way.
struct RoadWatch {
    const char* name;
    std::string (*read)(RoadDriven& road);
};

// The card table's hand while its screen shows: the draws its shuffles gave.
std::string WatchedHand(RoadDriven& road) { return road.Shown(kRoadCardTable) ? RoadCardHand(road) : std::string(); }

std::string WatchedModule(RoadDriven& road) {
    CQVCModule* module = road.Client()->m_pcInternal->m_pModule;
    return module != nullptr ? module->m_sModuleName.CStr() : "";
}

std::string WatchedCredits(RoadDriven&) {
    CQVSCreature* player = ServerPlayer();
    return player != nullptr ? std::to_string(player->GetGold()) : std::string();
}

std::string WatchedCarried(RoadDriven&) {
    std::string carried;
    for (const std::string& line : CarriedLines())
        carried += (carried.empty() ? "" : ", ") + line.substr(8);
    return carried;
}

// The player's experience and level in a shown area ("xp <n> level <n>"):
// the conversation's, the fight's and the level-up's, and the save's load.
std::string WatchedProgress(RoadDriven& road) {
    const std::string line = road.DumpLine("player ");
    const size_t area = line.find(" area "), xp = line.find(" xp "), client = line.find(" client");
    if (area == std::string::npos || line.compare(area, 10, " area none") == 0 || xp == std::string::npos ||
        client == std::string::npos || client < xp)
        return std::string();
    return line.substr(xp + 1, client - xp - 1);
}

// The player's hit points, as the raider's hits and the level-up left them.
std::string WatchedHitPoints(RoadDriven&) { return HitPointLine(); }

// The race's lap end sets its global.
std::string WatchedRace(RoadDriven&) {
    return g_pAppManager->m_pServer != nullptr ? std::to_string(CQVSCreature::GetGlobalNumber(kRoadRaceGlobal))
                                               : std::string();
}

const RoadWatch kRoadWatches[] = {
    {"module", WatchedModule}, {"progress", WatchedProgress}, {"hit points", WatchedHitPoints},
    {"credits", WatchedCredits}, {"carried", WatchedCarried},     {"hand", WatchedHand},
    {"race", WatchedRace},
};
constexpr size_t kRoadWatchCount = sizeof(kRoadWatches) / sizeof(kRoadWatches[0]);
std::vector<std::string> g_roadWatched[kRoadWatchCount];

void NoteWatched(RoadDriven& road) {
    for (size_t i = 0; i < kRoadWatchCount; ++i) {
        const std::string value = kRoadWatches[i].read(road);
        std::vector<std::string>& seen = g_roadWatched[i];
        if (!value.empty() && (seen.empty() || seen.back() != value))
            seen.push_back(value);
    }
}

// From now on the watched values are noted.
void StartWatching(RoadDriven& road) {
    for (std::vector<std::string>& seen : g_roadWatched)
        seen.clear();
    road.m_afterFrame = [&road] { NoteWatched(road); };
}

// "seen <name> <value>" for each value noted, in turn.
std::vector<std::string> WatchedLines() {
    std::vector<std::string> lines;
    for (size_t i = 0; i < kRoadWatchCount; ++i)
        for (const std::string& value : g_roadWatched[i])
            lines.push_back(std::string("seen ") + kRoadWatches[i].name + " " + value);
    return lines;
}

// Where playback stands: the nodes left, the next one and the world time.
std::string PlayBackLeft(RoadDriven& road) {
    CClientQelAppInternal* client = road.Client()->m_pcInternal;
    CQelLinkedList<CPlayBackEventNode>& nodes = client->m_lPlayBackEvents;
    std::ostringstream out;
    out << nodes.Count() << " nodes left";
    if (CQelLinkedListNode* head = nodes.GetHeadPos())
        out << ", next " << nodes.GetAtPos(head)->m_cKind << " at " << nodes.GetAtPos(head)->m_nTime << " ms";
    if (client->m_pWorldTimer != nullptr)
        out << ", world time " << client->m_pWorldTimer->GetSnapshotTime() / 1000 << " ms"
            << (client->m_pWorldTimer->m_bPaused ? " paused" : "");
    out << ", on top " << road.TopLayout() << "\n";
    return out.str();
}

// What the fight and the store leave, from the world dump: the player's
// credits ("credits <n>"), what the player holds equipped, and each
// creature and placeable of the area that is not dead ("alive <tag>", in
// the order of their tags; where they stand is left out). A dead creature
// is taken out of the area a while after its death, so the dead are left
// out alike whether it has gone yet or not.
std::vector<std::string> WorldLines(RoadDriven& road) {
    std::vector<std::string> lines, objects;
    for (const std::string& line : Lines(RoadWorldDump(road))) {
        char tag[64] = {};
        float x = 0.0f, y = 0.0f;
        int dead = 0;
        const size_t gold = line.find(" gold ");
        if (line.compare(0, 7, "player ") == 0 && gold != std::string::npos)
            lines.push_back("credits " + line.substr(gold + 6));
        else if (line.compare(0, 9, "equipped ") == 0)
            lines.push_back(line);
        else if (std::sscanf(line.c_str(), "object %63s %f %f dead%d", tag, &x, &y, &dead) == 4 && dead == 0)
            objects.push_back(std::string("alive ") + tag);
    }
    std::sort(objects.begin(), objects.end());
    lines.insert(lines.end(), objects.begin(), objects.end());
    return lines;
}

// The player's line of the game dump: its position, and the rest of the
// line (area, experience, level).
struct PlayerEnd {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::string rest;
};

bool ParsePlayerLine(const std::string& line, PlayerEnd& end) {
    int used = 0;
    if (std::sscanf(line.c_str(), "player %f %f %f%n", &end.x, &end.y, &end.z, &used) != 3)
        return false;
    end.rest = line.substr(static_cast<size_t>(used));
    return true;
}

// The player's line taken out of the lines, "" when there is none.
std::string TakePlayerLine(std::vector<std::string>& lines) {
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->compare(0, 7, "player ") == 0) {
            std::string line = *it;
            lines.erase(it);
            return line;
        }
    }
    return std::string();
}

}  // namespace

RoadRecordingPaths RecordingPaths(const std::string& folder, const std::string& name) {
    return {folder + "/" + name + ".capture", folder + "/" + name + ".state"};
}

void RunStartupLine(const std::string& line) {
    ASSERT_TRUE(WriteWhole("startup.txt", line + "\n"));
    char name[] = "startup.txt";
    dofile(name);
}

std::vector<std::string> RoadEndState(RoadDriven& road) {
    // The modal panel on top; the panels in play without one are in the
    // panel lines, whose listing order (the order the in-play panels were
    // added in, frames apart) is left out.
    CQVGuiPanel* modal = road.Manager()->GetTopModalPanel();
    std::vector<std::string> lines{std::string("top ") + (modal != nullptr ? modal->GetLayoutName() : "in play")};
    CClientQelAppInternal* client = road.Client()->m_pcInternal;
    CQVCModule* module = client->m_pModule;
    lines.push_back("exit " + std::to_string(road.m_exitCode));
    lines.push_back(std::string("module ") + (module != nullptr ? module->m_sModuleName.CStr() : "-"));
    lines.push_back(std::string("area ") +
                    (module != nullptr && module->m_pArea != nullptr ? module->m_pArea->m_sName.CStr() : "-"));
    lines.push_back(road.DumpLine("player "));
    lines.push_back(HitPointLine());
    for (const std::string& line : WorldLines(road))
        lines.push_back(line);
    for (const std::string& line : CarriedLines())
        lines.push_back(line);
    for (const std::string& line : SaveLines())
        lines.push_back(line);
    for (const std::string& line : SaveSummaryLines())
        lines.push_back(line);
    for (const std::string& line : SaveFileLines())
        lines.push_back(line);
    // The mark the options changed, as the settings file keeps it.
    lines.push_back("setting " + RoadSettingLine(kRoadSetting));
    for (const std::string& line : WatchedLines())
        lines.push_back(line);
    std::vector<std::string> panels;
    for (const std::string& line : Lines(qeltest::GuiStateDump(*road.Manager()))) {
        // The untagged controls follow points of the view (the target's
        // reticle): where they stand differs as the player's position does.
        if (line.compare(0, 5, "  -1 ") == 0)
            continue;
        if (panels.empty() || line.compare(0, 6, "panel ") == 0)
            panels.push_back(line);
        else
            panels.back() += "\n" + line;
    }
    std::sort(panels.begin(), panels.end());
    for (const std::string& panel : panels)
        lines.push_back(panel);
    return lines;
}

void StartRoadRecording(RoadDriven& road, const RoadRecordingPaths& paths) {
    // A recording that fails leaves none behind for the replay to take.
    std::remove(paths.capture.c_str());
    std::remove(paths.state.c_str());
    ASSERT_NO_FATAL_FAILURE(RunStartupLine("captureevents 1"));
    ASSERT_EQ(road.Client()->GetCaptureEvents(), 1) << "the start-up script turns capture on";
    StartWatching(road);
}

void FinishRoadRecording(RoadDriven& road, const RoadRecordingPaths& paths) {
    // The recording holds the session until it has come to rest, unless
    // the program's loop has ended.
    const bool ended = road.m_exitCode != -1;
    if (!ended)
        Settle(road);
    char off[] = "captureevents 0";
    FuncInterp(off);
    ASSERT_EQ(road.Client()->GetCaptureEvents(), 0);
    if (!ended)
        Settle(road);
    road.m_afterFrame = nullptr;
    const std::string capture = ReadCaptureFile();
    ASSERT_FALSE(capture.empty()) << "the capture file in the logs folder";
    std::string state;
    for (const std::string& line : RoadEndState(road))
        state += line + "\n";
    ASSERT_TRUE(WriteWhole(paths.capture, capture)) << paths.capture;
    ASSERT_TRUE(WriteWhole(paths.state, state)) << paths.state;
}

void ReplayRoadRecording(RoadDriven& road, const RoadRecordingPaths& paths) {
    const std::string capture = ReadWhole(paths.capture);
    std::vector<std::string> expected = Lines(ReadWhole(paths.state));
    ASSERT_FALSE(capture.empty()) << "no recording at " << paths.capture;
    ASSERT_FALSE(expected.empty()) << "no end state at " << paths.state;
    ASSERT_TRUE(WriteCaptureFile(capture));
    g_pQelBase->m_pcIni->WriteIniEntry(CQelString("1"), CClientOptions::kSettingsFile, "Game Options",
                                       "EnableEventPlayBack");
    ASSERT_NO_FATAL_FAILURE(RunStartupLine("playbackevents"));
    ASSERT_EQ(road.Client()->GetCaptureEventPlayBack(), 1) << "the start-up script starts playback";
    road.Client()->DisplayMainMenu(1);
    ASSERT_NE(road.WindowId(), 0u) << "the game's window";
    road.Focus();
    StartWatching(road);
    int frames = 0;
    // Every recorded frame once, and the frames of a slower load.
    const int recordedFrames = RecordedFrames(capture);
    ASSERT_GT(recordedFrames, 0) << "the recording's frame lines";
    const int atMost = recordedFrames + kLoadFrames;
    bool running = true;
    for (; frames < atMost && running && road.Client()->GetCaptureEventPlayBack(); ++frames)
        running = road.FrameUnlessEnded();
    // A recording that ends with the program's end plays out as its loop
    // ends: the frame that took the quit was the last recorded.
    const int left = road.Client()->m_pcInternal->m_lPlayBackEvents.Count();
    EXPECT_TRUE(road.Client()->GetCaptureEventPlayBack() == 0 || (!running && left == 0))
        << "played out in " << frames << " frames: " << PlayBackLeft(road) << road.Dump();
    if (running)
        Settle(road);
    road.m_afterFrame = nullptr;
    std::vector<std::string> reached = RoadEndState(road);
    // The player stands where it stood, within the tolerance.
    const std::string expectedPlayer = TakePlayerLine(expected), reachedPlayer = TakePlayerLine(reached);
    PlayerEnd was, is;
    if (ParsePlayerLine(expectedPlayer, was)) {
        ASSERT_TRUE(ParsePlayerLine(reachedPlayer, is)) << reachedPlayer;
        EXPECT_EQ(is.rest, was.rest);
        EXPECT_LE(std::hypot(is.x - was.x, is.y - was.y, is.z - was.z), kPlayerTolerance)
            << "recorded " << expectedPlayer << "\nreplayed " << reachedPlayer;
    } else {
        EXPECT_EQ(reachedPlayer, expectedPlayer);
    }
    std::string expectedText, reachedText;
    for (const std::string& line : expected)
        expectedText += line + "\n";
    for (const std::string& line : reached)
        reachedText += line + "\n";
    EXPECT_EQ(reachedText, expectedText);
}

}  // namespace road
