#include "RoadStoreToQuit.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CClientOptions.h"
#include "CGuiInGame.h"
#include "CGameObjectArray.h"
#include "CQVCAnimBase.h"
#include "CQVPartyTable.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "GuiStateDump.h"
#include "PVXPaths.h"
#include "WinMain.h"
#include "WinMainFrameLoop.h"

namespace road {

// The steps' own helpers, in a namespace of their own (the unity build puts
// other steps' files beside this one).
namespace storequit {

// Frames the player is given to walk up to something and have its screen
// open; the frames a screen has to come up after a click.
constexpr int kStoreWalkFrames = 240;
// The key map's turn and forward-back axes.
constexpr int kStoreTurnAxis = 284;
constexpr int kStoreWalkAxis = 280;

// The frames the player may stand still on such a walk before it is taken
// to have ended.
constexpr int kStillFrames = 30;
constexpr int kScreenFrames = 60;

// What step 2 noted of the game, which step 3 finds again after the load.
struct RoadNoted {
    std::string area, player, party, equipped, inventory, journal;
    bool raiderDead = false;
    bool taken = false;
};
RoadNoted g_roadNoted;
// The name typed for the road's save.
constexpr char kSaveName[] = "road";
// The credits before the card game.
int g_roadCreditsBefore = -1;

std::string Dump(RoadDriven& road) { return qeltest::GuiStateDump(*road.Manager()); }

CServerQelAppInternal* RoadServer() { return CServerQelAppInternal::s_pInternal; }

CQVSCreature* RoadPlayerCreature() {
    CServerQelAppInternal* server = RoadServer();
    if (server == nullptr)
        return nullptr;
    CQelLinkedListNode* head = server->m_lPlayerList.GetHeadPos();
    CQVSPlayer* player = head != nullptr ? server->m_lPlayerList.GetAtPos(head) : nullptr;
    CGameObject* object = player != nullptr ? player->GetGameObject() : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

std::string LocText(CQelLocString text) {
    CQelString out;
    text.GetString(0, &out);
    return out.CStr();
}

// The dump's lines that start with the prefix, joined.
std::string Lines(const std::string& dump, const std::string& prefix) {
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            out += line + "\n";
    return out;
}

// The object line of the tag, empty when the area has none.
std::string ObjectLine(RoadDriven& road, const std::string& tag) {
    return Lines(RoadWorldDump(road), "object " + tag + " ");
}

// The object's screen point moved a third of the way away from the nearest
// other object's point that lies within 60 pixels of it (a neighbour the
// click would otherwise find first), as the game dump gives them.
RoadPoint AwayFromNeighbours(RoadDriven& road, const std::string& tag, RoadPoint at) {
    std::istringstream dump(road.GameDump());
    std::string line;
    RoadPoint nearest;
    int best = 60 * 60;
    while (std::getline(dump, line)) {
        char name[64] = {};
        const size_t screen = line.find(" screen ");
        RoadPoint other;
        if (std::sscanf(line.c_str(), "object %63s", name) != 1 || tag == name || screen == std::string::npos ||
            std::sscanf(line.c_str() + screen, " screen %d %d", &other.x, &other.y) != 2 || other.x < 0)
            continue;
        const int dx = other.x - at.x, dy = other.y - at.y;
        // A point far off the view (an object behind the camera projects
        // far out) is no neighbour, and its square would not fit an int.
        if (std::abs(dx) >= 60 || std::abs(dy) >= 60)
            continue;
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = other;
        }
    }
    if (nearest.x < 0)
        return at;
    const RoadPoint moved{at.x - (nearest.x - at.x) / 3, at.y - (nearest.y - at.y) / 3};
    return road.InTheView(moved, RoadDriven::kViewLeft, RoadDriven::kViewRight, true) ? moved : at;
}

// A click on the object selects it as the target; a second click on it
// acts on it (walks up and talks to it, or uses it).
// The key map's actions: the next object near the player made the target,
// and the target's first default action (use, talk).
constexpr int kNextTargetAction = 205;
constexpr int kUseTargetAction = 239;

// When the click found a neighbour in front of the object instead (far
// objects' boxes overlap on the screen), the key that steps the target
// through the objects near the player is pressed until the object is the
// target, and the key of the target's default action uses it.
void ClickTwiceOn(RoadDriven& road, const std::string& tag, RoadPoint at) {
    road.Click(at);
    road.Frames(2);
    if (road.DumpLine("target ") == "target " + tag) {
        // The view turns to look at the new target.
        at = road.AtRest(tag);
        ASSERT_GE(at.x, 0) << tag << " in the view\n" << road.GameDump();
        road.Click(AwayFromNeighbours(road, tag, at));
        road.Frames(1);
        if (road.DumpLine("target ") == "target " + tag)
            return;
    }
    for (int i = 0; i < 16 && road.DumpLine("target ") != "target " + tag; ++i) {
        road.PressAction(kNextTargetAction);
        road.Frames(1);
    }
    ASSERT_EQ(road.DumpLine("target "), "target " + tag) << road.GameDump();
    road.PressAction(kUseTargetAction);
}

// The key that steps the target through the objects near the player is
// pressed until the object is the target (at most 16 times), then the key
// of the target's default action uses it; false when the object never
// became the target.
bool UseByTargetKeys(RoadDriven& road, const std::string& tag) {
    for (int i = 0; i < 16 && road.DumpLine("target ") != "target " + tag; ++i) {
        road.PressAction(kNextTargetAction);
        road.Frames(1);
    }
    if (road.DumpLine("target ") != "target " + tag)
        return false;
    road.PressAction(kUseTargetAction);
    return true;
}

// A click on a visible control of a panel that need not be on top (the
// HUD's top menu).
void ClickOnShown(RoadDriven& road, const std::string& layout, const std::string& tag) {
    const RoadPoint at = road.Centre(layout, tag);
    ASSERT_GE(at.x, 0) << layout << " " << tag << "\n" << Dump(road);
    road.MoveTo(at);
    road.Click(at);
}

bool WaitFor(RoadDriven& road, const std::string& layout, int frames) {
    for (int i = 0; i < frames && road.TopLayout() != layout; ++i)
        road.Frames(1);
    return road.TopLayout() == layout;
}

// The key map's pause action.
constexpr int kPauseAction = 224;

// A hostile creature's sighting (the raider's, each time its area is
// entered) pauses the game: the pause key lets it go on.
void GoOnIfPaused(RoadDriven& road) {
    if (road.TopLayout() == "pause_p") {
        road.PressAction(kPauseAction);
        road.Frames(2);
    }
}

// Frames until the screen is on top while the player walks to what opens
// it; a pause on the way is let go on.
bool WalkUntil(RoadDriven& road, const std::string& layout, int frames) {
    for (int i = 0; i < frames && road.TopLayout() != layout; ++i) {
        GoOnIfPaused(road);
        road.Frames(1);
    }
    return road.TopLayout() == layout;
}

// As WalkUntil, but false as soon as the player has stood still for a
// second: the walk ended short of what opens the screen.
bool WalkUntilOrStill(RoadDriven& road, const std::string& layout, int frames) {
    RoadDriven::PlayerPlace last = road.Player();
    for (int i = 0, still = 0; i < frames && road.TopLayout() != layout && still < kStillFrames; ++i) {
        GoOnIfPaused(road);
        road.Frames(1);
        const RoadDriven::PlayerPlace now = road.Player();
        still = std::hypot(now.x - last.x, now.y - last.y) < 0.01f ? still + 1 : 0;
        last = now;
    }
    return road.TopLayout() == layout;
}

// How far the player stands from the object, from the world dump; -1
// without the object.
float DistanceTo(RoadDriven& road, const std::string& tag) {
    const RoadDriven::PlayerPlace player = road.Player();
    const std::string line = ObjectLine(road, tag);
    const std::string start = "object " + tag + " ";
    float x = 0.0f, y = 0.0f;
    if (line.empty() || std::sscanf(line.c_str() + start.size(), "%f %f", &x, &y) != 2)
        return -1.0f;
    return std::hypot(x - player.x, y - player.y);
}

// With the view turned toward the object, the forward key held until the
// player stands a few metres from it (where it still shows above the
// HUD) or is held up (at most two
// seconds). The key breaks off a walk the player is on after a moment
// (the player does not move meanwhile).
void RunToward(RoadDriven& road, const std::string& tag) {
    ASSERT_GE(road.TurnIntoView(tag, 340, 460, false).x, 0) << road.GameDump();
    const SDL_Scancode forward = road.KeyOf(kStoreWalkAxis, "A");
    ASSERT_NE(forward, SDL_SCANCODE_UNKNOWN);
    road.Key(SDL_KEYDOWN, forward);
    RoadDriven::PlayerPlace last = road.Player();
    for (int i = 0, still = 0; i < 60 && DistanceTo(road, tag) > 3.5f && still < 5; ++i) {
        road.Frames(1);
        const RoadDriven::PlayerPlace now = road.Player();
        still = i > 20 && std::hypot(now.x - last.x, now.y - last.y) < 0.01f ? still + 1 : 0;
        last = now;
    }
    road.Key(SDL_KEYUP, forward);
    road.Frames(1);
}

// The first help window a screen shows over itself is put away by its OK.
void DismissHelp(RoadDriven& road) {
    for (int i = 0; i < 3 && road.TopLayout() == "confirm_p"; ++i) {
        ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
        road.Frames(1);
    }
}

// A top-menu screen opened by its button on the HUD (help put away).
void OpenTopScreen(RoadDriven& road, const std::string& button, const std::string& layout) {
    ASSERT_NO_FATAL_FAILURE(ClickOnShown(road, "mipc28x6_p", button));
    road.Frames(2);
    ASSERT_NO_FATAL_FAILURE(DismissHelp(road));
    ASSERT_TRUE(WaitFor(road, layout, kScreenFrames)) << road.TopLayout() << "\n" << Dump(road);
}

// The text typed into the focused edit box, key by key as the keyboard
// gives it: each key's press and release, then the text it makes.
void Type(RoadDriven& road, const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        const SDL_Scancode code = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(*c));
        road.Key(SDL_KEYDOWN, code);
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = road.WindowId();
        event.text.text[0] = *c;
        road.Push(event);
        road.Key(SDL_KEYUP, code);
        road.Frames(1);
    }
}

// Notes what the screens and the world show of the game.
RoadNoted NoteTheGame(RoadDriven& road) {
    RoadNoted noted;
    const std::string world = RoadWorldDump(road);
    noted.area = Lines(world, "area ");
    noted.player = Lines(world, "player ");
    // The place is left out: it moves a little while the save loads.
    noted.player = noted.player.substr(0, noted.player.find('\'', 8) + 1);
    noted.party = Lines(world, "party ");
    noted.equipped = Lines(world, "equipped ");
    noted.raiderDead = RaiderIsDead(road);
    OpenTopScreen(road, "BTN_INV", "inventory_p");
    noted.inventory = road.RowTexts("inventory_p", "LB_ITEMS");
    road.ClickOn("inventory_p", "BTN_EXIT");
    OpenTopScreen(road, "BTN_JOU", "journal_p");
    noted.journal = road.RowTexts("journal_p", "LB_ITEMS") + road.ControlText("journal_p", "LBL_ITEM_DESCRIPTION");
    road.ClickOn("journal_p", "BTN_EXIT");
    road.Frames(2);
    noted.taken = true;
    return noted;
}

// The options menu of play, opened from the top menu.
void OpenInGameOptions(RoadDriven& road) {
    ASSERT_NO_FATAL_FAILURE(OpenTopScreen(road, "BTN_OPT", "optionsingame_p"));
}

// The menu's Quit, confirmed, and the title menu.
void QuitToTheTitle(RoadDriven& road) {
    if (road.TopLayout() != "optionsingame_p") {
        ASSERT_NO_FATAL_FAILURE(OpenInGameOptions(road));
    }
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("optionsingame_p", "BTN_QUIT"));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(WaitFor(road, "mainmenu8x6_p", 120)) << road.TopLayout() << "\n" << Dump(road);
    EXPECT_FALSE(road.ClientHasPlayer()) << "the game has ended\n" << road.GameDump();
    // The menu answers after five draws.
    road.Frames(6);
}

// The driver's frame drawn and read back before its swap, reached through
// a member pointer the derived class may take.
struct RoadShot : RoadDriven {
    static std::vector<unsigned char> (drawngl::DrawnGame::*Read())() { return &RoadShot::DrawAndRead; }
};

// A frame as the game draws it, RGBA, bottom row first.
std::vector<unsigned char> Screenshot(RoadDriven& road) {
    std::vector<unsigned char> rgba = (road.*RoadShot::Read())();
    return rgba;
}

// The pixel at the point, y from the top.
const unsigned char* Pixel(const std::vector<unsigned char>& rgba, RoadPoint at) {
    return &rgba[4 * (static_cast<size_t>(drawngl::kHeight - 1 - at.y) * drawngl::kWidth + static_cast<size_t>(at.x))];
}

// The centre of the control shows the colour, within 8.
void ExpectColourAt(RoadDriven& road, const std::string& layout, const std::string& tag, const uint8_t (&rgb)[3]) {
    const RoadPoint at = road.Centre(layout, tag);
    ASSERT_GE(at.x, 0) << layout << " " << tag;
    const std::vector<unsigned char> shot = Screenshot(road);
    const unsigned char* p = Pixel(shot, at);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p[c], rgb[c], 8) << layout << " " << tag << " channel " << c << ": " << int(p[0]) << " "
                                     << int(p[1]) << " " << int(p[2]);
}

// The points of the middle of the screen, where the area shows around the
// player, that are not the colour the frame is cleared to (of 35).
int AreaPointsDrawn(RoadDriven& road) {
    const std::vector<unsigned char> shot = Screenshot(road);
    float clear[4] = {};
    drawngl::GlEntry<void(APIENTRY*)(GLenum, GLfloat*)>("glGetFloatv")(GL_COLOR_CLEAR_VALUE, clear);
    int drawn = 0;
    for (int y = 260; y <= 460; y += 50)
        for (int x = 250; x <= 550; x += 50) {
            const unsigned char* p = Pixel(shot, RoadPoint{x, y});
            for (int c = 0; c < 3; ++c)
                if (std::abs(p[c] - static_cast<int>(clear[c] * 255.0f + 0.5f)) > 8) {
                    ++drawn;
                    break;
                }
        }
    return drawn;
}

// The area shows: the fade that brings it in is over. The camera follows
// behind the player: with the player against a wall it may look in from
// outside the room, where the room's far side is not drawn, so once the
// fade is over the view is turned a little between the looks.
void ExpectTheAreaDrawn(RoadDriven& road) {
    int drawn = AreaPointsDrawn(road);
    for (int i = 0; i < 12 && drawn < 33; ++i) {
        if (i < 4)
            road.Frames(10);
        else
            road.HoldAction(kStoreTurnAxis, "A", 4);
        drawn = AreaPointsDrawn(road);
    }
    EXPECT_GE(drawn, 33) << "of 35 points in the area view\n" << Dump(road) << road.GameDump();
}

// The player's credits, as the world dump gives them; -1 without a player.
int Credits(RoadDriven& road) {
    const std::string player = Lines(RoadWorldDump(road), "player ");
    const size_t at = player.find(" gold ");
    return at != std::string::npos ? std::atoi(player.c_str() + at + 6) : -1;
}

// The card table's hand as its labels show it: both totals and the cards
// on the table.
std::string Hand(RoadDriven& road) {
    std::string out;
    for (const char* tag : {"LBL_PLRTOTAL", "LBL_NPCTOTAL"})
        out += road.ControlText("dorvingame_p", tag) + ";";
    for (int i = 0; i < 9; ++i)
        for (const char* side : {"LBL_PLR", "LBL_NPC"})
            out += road.ControlText("dorvingame_p", side + std::to_string(i)) + ",";
    return out;
}

// Frames until the control on the panel on top shows and takes clicks.
bool WaitEnabled(RoadDriven& road, const std::string& layout, const std::string& tag, int frames) {
    for (int i = 0; i <= frames; ++i) {
        const std::string dump = Dump(road);
        const size_t panel = dump.find("panel " + layout + " ");
        const size_t at = panel != std::string::npos ? dump.find(" " + tag + " ", panel) : std::string::npos;
        const size_t end = at != std::string::npos ? dump.find('\n', at) : std::string::npos;
        if (at != std::string::npos && road.TopLayout() == layout &&
            dump.substr(at, end - at).find(" v1 e1 ") != std::string::npos)
            return true;
        road.Frames(1);
    }
    return false;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The settings file, where the program keeps it.
std::string SettingsText() {
    std::string path;
    return PVX::TranslatePath(CClientOptions::kSettingsFile, path) ? FileText(path) : std::string();
}

// The settings file's line that starts with the key.
std::string SettingLine(const std::string& key) {
    const std::string text = SettingsText();
    const size_t at = text.find(key);
    return at != std::string::npos ? text.substr(at, text.find_first_of("\r\n", at) - at) : std::string();
}

// The saves that hold a game archive, each as its folder's path, in the
// "saves" folder the game keeps in its folder of the user's data, which
// the fixture set to a folder of its own. False without that folder.
bool SavePaths(std::vector<std::filesystem::path>& saves) {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data == nullptr)
        return false;
    std::error_code error;
    for (const auto& game : std::filesystem::directory_iterator(data, error)) {
        std::error_code inner;
        for (const auto& entry : std::filesystem::directory_iterator(game.path() / "saves", inner))
            if (entry.is_directory() && !std::filesystem::is_empty(entry.path()))
                saves.push_back(entry.path());
    }
    return true;
}

// The saves, one a line: the folder's name, then " named" when its summary
// holds the name typed for the road's save.
std::string SaveFolders() {
    std::vector<std::filesystem::path> saves;
    if (!SavePaths(saves))
        return "no user data folder";
    std::string out;
    for (const std::filesystem::path& save : saves) {
        const std::string summary = FileText((save / "savenfo.res").string());
        out += save.filename().string() + (summary.find(kSaveName) != std::string::npos ? " named\n" : "\n");
    }
    return out;
}

// A digest of the bytes (FNV-1a, 64 bits).
uint64_t Digest(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The files of the saves, one a line: "<save folder>/<file> <size>
// <digest>", in the order of their paths.
std::string SaveFiles() {
    std::vector<std::filesystem::path> saves;
    SavePaths(saves);
    std::vector<std::string> lines;
    for (const std::filesystem::path& save : saves) {
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(save, error)) {
            const std::string bytes = FileText(file.path().string());
            char digest[24];
            std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Digest(bytes)));
            lines.push_back(save.filename().string() + "/" + file.path().filename().string() + " " +
                            std::to_string(bytes.size()) + " " + digest);
        }
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// A click, then the program's own passes of the frame loop (the clock
// moved on a frame every few passes) until the loop ends as the program's
// does: the quit message taken, or the exit flag set. The code is what the
// program returns then.
bool ClickUntilTheLoopEnds(RoadDriven& road, RoadPoint at, int* code) {
    road.MoveTo(at);
    road.PushButton(SDL_MOUSEBUTTONDOWN, at);
    road.PushButton(SDL_MOUSEBUTTONUP, at);
    for (int pass = 0; pass < 600; ++pass) {
        if (pass % 4 == 0) {
            usleep(2000);
            PVX::SDL::ProcessEvents();
            g_roadNowUs.fetch_add(kRoadFrameUs);
            g_roadReads = 0;
        }
        if (!road.LoopPass()) {
            *code = road.m_exitCode;
            return true;
        }
    }
    return false;
}

}  // namespace storequit

std::string RoadCardHand(RoadDriven& road) { return storequit::Hand(road); }

std::string RoadSettingLine(const std::string& key) { return storequit::SettingLine(key); }

std::string RoadSaveFolders() { return storequit::SaveFolders(); }

std::string RoadSaveFiles() { return storequit::SaveFiles(); }

std::string RoadWorldDump(RoadDriven&) {
    std::string out;
    char line[512];
    CQVSCreature* player = storequit::RoadPlayerCreature();
    CServerQelAppInternal* server = storequit::RoadServer();
    if (player == nullptr || server == nullptr)
        return "no game\n";
    CQVSArea* area = player->GetArea();
    std::snprintf(line, sizeof line, "area %s\n", area != nullptr ? area->m_sTag.CStr() : "-");
    out += line;
    std::snprintf(line, sizeof line, "player '%s' %.1f %.1f gold %d\n", storequit::LocText(player->GetFirstName()).c_str(),
                  player->m_vPosition.x, player->m_vPosition.y, player->GetGold());
    out += line;
    if (CQVPartyTable* party = g_pAppManager->m_pServer->GetPartyTable()) {
        std::snprintf(line, sizeof line, "party members %d available %d\n", party->m_nNumMembers,
                      party->GetNumNPCAvailable());
        out += line;
    }
    for (uint32_t slot : {0x10u, 0x20u}) {
        if (CQVSItem* item = player->GetItemInSlot(slot)) {
            std::snprintf(line, sizeof line, "equipped %x %s\n", slot, item->m_sTag.CStr());
            out += line;
        }
    }
    if (area == nullptr)
        return out;
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CGameObject* object = server->GetGameObject(area->m_aGameObjects[i]);
        CQVSObject* thing = object != nullptr ? object->AsQVSObject() : nullptr;
        if (thing == nullptr || (object->AsQVSCreature() == nullptr && object->AsQVSPlaceable() == nullptr) ||
            thing == player)
            continue;
        std::snprintf(line, sizeof line, "object %s %.1f %.1f dead%d\n", thing->m_sTag.CStr(), thing->m_vPosition.x,
                      thing->m_vPosition.y, thing->GetDead() ? 1 : 0);
        out += line;
    }
    return out;
}

bool RaiderIsDead(RoadDriven& road) {
    const std::string line = storequit::ObjectLine(road, "demo_raider");
    return line.empty() || line.find(" dead1 ") != std::string::npos;
}

void OpenTheMerchantsStore(RoadDriven& road) {
    // A word with the merchant opens his store: two clicks on him where he
    // shows in the view (turned until he does). Standing so near him that
    // the view passes over his head (after the word with the guard beside
    // him), the player steps the target to him and uses it by the keys.
    ASSERT_NO_FATAL_FAILURE(storequit::ExpectTheAreaDrawn(road));
    storequit::GoOnIfPaused(road);
    RoadPoint merchant = road.ObjectOnScreen("demo_merchant");
    if (!road.InTheView(merchant, RoadDriven::kViewLeft, RoadDriven::kViewRight, true))
        merchant = RoadPoint{};
    if (merchant.x >= 0 || !storequit::UseByTargetKeys(road, "demo_merchant")) {
        merchant = road.TurnIntoView("demo_merchant");
        ASSERT_GE(merchant.x, 0) << road.GameDump();
        storequit::ClickTwiceOn(road, "demo_merchant", storequit::AwayFromNeighbours(road, "demo_merchant", merchant));
    }
    ASSERT_TRUE(storequit::WalkUntil(road, "store_p", storequit::kStoreWalkFrames))
        << road.TopLayout() << "\n" << RoadWorldDump(road) << road.GameDump();
}

void BuyAndEquipAtTheMerchant(RoadDriven& road) {
    ASSERT_NO_FATAL_FAILURE(OpenTheMerchantsStore(road));
    const std::string credits = road.ControlText("store_p", "LBL_CREDITS_VALUE");
    const RoadPoint sidearm = road.RowWith("store_p", "LB_SHOPITEMS", "Sidearm");
    ASSERT_GE(sidearm.x, 0) << storequit::Dump(road);
    road.Click(sidearm);
    // The chosen item's description tells what it is.
    const std::string store = storequit::Dump(road);
    EXPECT_EQ(store.find("No description."), std::string::npos) << store;
    EXPECT_NE(store.find("equip it in a hand"), std::string::npos) << store;
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("store_p", "BTN_Accept"));
    // A price above the level's threshold asks first.
    if (road.TopLayout() == "confirm_p") {
        ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
    }
    ASSERT_TRUE(storequit::WaitFor(road, "store_p", 5));
    EXPECT_NE(road.ControlText("store_p", "LBL_CREDITS_VALUE"), credits) << "the price is paid";
    EXPECT_EQ(road.RowWith("store_p", "LB_SHOPITEMS", "Sidearm").x, -1) << "the store sold its one sidearm";
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("store_p", "BTN_Cancel"));
    road.Frames(2);
    ASSERT_NE(road.TopLayout(), "store_p");

    // The equipment screen: a click on the right hand's slot opens its
    // choice (the list of what fits, the Equip button), the sidearm's row
    // puts it in the hand, Equip keeps it.
    ASSERT_NO_FATAL_FAILURE(storequit::OpenTopScreen(road, "BTN_EQU", "equip_p"));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("equip_p", "BTN_INV_WEAP_R"));
    ASSERT_NO_FATAL_FAILURE(storequit::DismissHelp(road));
    ASSERT_TRUE(storequit::WaitFor(road, "equip_p", storequit::kScreenFrames)) << road.TopLayout();
    ASSERT_GE(road.Centre("equip_p", "BTN_EQUIP").x, 0) << "the slot's choice is open\n"
                                                        << storequit::Dump(road);
    // The right hand's damage figures ("low-high"), bare-handed here.
    const auto damage = [&road] {
        int low = -1, high = -1;
        std::sscanf(road.ControlText("equip_p", "LBL_ATKR").c_str(), "%d-%d", &low, &high);
        return std::pair{low, high};
    };
    const auto unarmed = damage();
    const RoadPoint row = road.RowWith("equip_p", "LB_ITEMS", "Sidearm");
    ASSERT_GE(row.x, 0) << storequit::Dump(road);
    road.Click(row);
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("equip_p", "BTN_EQUIP"));
    road.Frames(2);
    // The choice closed on the right hand's slot, whose list shows the
    // sidearm worn; the player's creature wears it in the right hand.
    EXPECT_EQ(road.Centre("equip_p", "BTN_EQUIP").x, -1) << storequit::Dump(road);
    // An empty slot shows its own picture (the head's, under its button),
    // not a blank.
    road.ExpectControlColour(road.Screenshot(), "equip_p", "BTN_INV_HEAD", 80, 120, 70);
    EXPECT_NE(road.ControlLine("equip_p", "BTN_INV_WEAP_R").find(" v1 e1 a1 "), std::string::npos)
        << storequit::Dump(road);
    EXPECT_GE(road.RowWith("equip_p", "LB_ITEMS", "Sidearm (equipped)").x, 0) << storequit::Dump(road);
    const auto armed = damage();
    EXPECT_TRUE(armed.first >= unarmed.first && armed.second > unarmed.second && unarmed.second > 0)
        << "the sidearm hits harder than bare hands: " << armed.first << "-" << armed.second << " against "
        << unarmed.first << "-" << unarmed.second;
    EXPECT_NE(RoadWorldDump(road).find("equipped 10 demo_sidearm"), std::string::npos) << RoadWorldDump(road);
    // Back closes the screens: the HUD is on top again over the area at
    // once (no empty bark bubble over it).
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("equip_p", "BTN_BACK"));
    road.Frames(2);
    EXPECT_EQ(road.TopLayout(), "mipc28x6_p") << storequit::Dump(road);
    ASSERT_NO_FATAL_FAILURE(storequit::ExpectTheAreaDrawn(road));
    EXPECT_NE(RoadWorldDump(road).find("equipped 10 demo_sidearm"), std::string::npos) << RoadWorldDump(road);
}

void SaveAndQuitToTheTitle(RoadDriven& road) {
    ASSERT_NO_FATAL_FAILURE(storequit::ExpectTheAreaDrawn(road));
    storequit::GoOnIfPaused(road);
    storequit::g_roadNoted = storequit::NoteTheGame(road);
    ASSERT_NO_FATAL_FAILURE(storequit::OpenInGameOptions(road));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("optionsingame_p", "BTN_SAVEGAME"));
    ASSERT_TRUE(storequit::WaitFor(road, "saveload_p", storequit::kScreenFrames)) << road.TopLayout();
    // The first row is the new save's.
    const RoadPoint slot = road.RowWith("saveload_p", "LB_GAMES", "");
    ASSERT_GE(slot.x, 0) << storequit::Dump(road);
    road.Click(slot);
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("saveload_p", "BTN_SAVELOAD"));
    ASSERT_TRUE(storequit::WaitFor(road, "savename_p", storequit::kScreenFrames)) << road.TopLayout();
    storequit::Type(road, storequit::kSaveName);
    EXPECT_EQ(road.ControlText("savename_p", "EDITBOX"), storequit::kSaveName) << storequit::Dump(road);
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("savename_p", "BTN_OK"));
    // The save is written while the menu shows.
    for (int i = 0; i < 30 && road.TopLayout() != "optionsingame_p"; ++i)
        road.Frames(1);
    road.Frames(20);
    ASSERT_NO_FATAL_FAILURE(storequit::QuitToTheTitle(road));
}

void LoadTheSaveFromTheTitle(RoadDriven& road) {
    ASSERT_TRUE(storequit::g_roadNoted.taken) << "the game was noted before the save";
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("mainmenu8x6_p", "BTN_LOADGAME"));
    ASSERT_TRUE(storequit::WaitFor(road, "saveload_p", storequit::kScreenFrames)) << road.TopLayout();
    // The save's summary keeps the name typed for it; its row is the first,
    // the newest.
    EXPECT_NE(storequit::SaveFolders().find(" named\n"), std::string::npos) << storequit::SaveFolders();
    const std::string rows = road.RowTexts("saveload_p", "LB_GAMES");
    const RoadPoint save = road.RowWith("saveload_p", "LB_GAMES", "");
    ASSERT_GE(save.x, 0) << storequit::Dump(road);
    road.Click(save);
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("saveload_p", "BTN_SAVELOAD"));
    if (road.TopLayout() == "confirm_p") {
        ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
    }
    for (int i = 0; i < 240 && (!road.ClientHasPlayer() || road.TopLayout() == "loadscreen_p"); ++i)
        road.Frames(1);
    ASSERT_TRUE(road.ClientHasPlayer()) << road.TopLayout() << "\n" << rows << road.GameDump();
    road.Frames(10);
    ASSERT_NO_FATAL_FAILURE(storequit::DismissHelp(road));
    ASSERT_NO_FATAL_FAILURE(storequit::ExpectTheAreaDrawn(road));
    storequit::GoOnIfPaused(road);
    const storequit::RoadNoted now = storequit::NoteTheGame(road);
    EXPECT_EQ(now.area, storequit::g_roadNoted.area);
    EXPECT_EQ(now.player, storequit::g_roadNoted.player);
    EXPECT_EQ(now.party, storequit::g_roadNoted.party);
    EXPECT_EQ(now.equipped, storequit::g_roadNoted.equipped);
    EXPECT_EQ(now.inventory, storequit::g_roadNoted.inventory);
    EXPECT_EQ(now.journal, storequit::g_roadNoted.journal);
    EXPECT_FALSE(now.journal.empty()) << "the journal has the welcome quest";
    // A raider killed before the save stays dead.
    if (storequit::g_roadNoted.raiderDead) {
        EXPECT_TRUE(now.raiderDead) << RoadWorldDump(road);
    }
}

void PlayACardHandWithAWager(RoadDriven& road) {
    storequit::GoOnIfPaused(road);
    const int before = storequit::Credits(road);
    ASSERT_GE(before, 20) << "the wager is there to be paid\n" << RoadWorldDump(road);
    // The table's use asks for the wager over the set-up screen. From a
    // corner the walk there may stop short of it, held up for good on its
    // way round: the player breaks it off by the movement keys, running
    // toward the table, and clicks the table again.
    for (int walk = 0; walk < 3 && road.TopLayout() != "dorvinwager_p"; ++walk) {
        if (walk > 0) {
            ASSERT_NO_FATAL_FAILURE(storequit::RunToward(road, "cardtable01"));
        }
        // Too near the table for the view to show it clear of the HUD, the
        // player steps the target to it and uses it by the keys.
        const RoadPoint table = road.TurnIntoView("cardtable01");
        if (table.x >= 0)
            storequit::ClickTwiceOn(road, "cardtable01", storequit::AwayFromNeighbours(road, "cardtable01", table));
        else
            ASSERT_TRUE(storequit::UseByTargetKeys(road, "cardtable01")) << road.GameDump();
        storequit::WalkUntilOrStill(road, "dorvinwager_p", storequit::kStoreWalkFrames);
    }
    ASSERT_EQ(road.TopLayout(), "dorvinwager_p") << RoadWorldDump(road) << road.GameDump();
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("dorvinwager_p", "BTN_WAGER"));
    ASSERT_TRUE(storequit::WaitFor(road, "dorvinsetup_p", storequit::kScreenFrames)) << road.TopLayout();
    // The side deck: the first ten cards of the party's.
    for (int i = 0; i < 10; ++i) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "BTN_AVAIL%d%d", i / 6, i % 6);
        ASSERT_NO_FATAL_FAILURE(road.ClickOn("dorvinsetup_p", tag));
    }
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("dorvinsetup_p", "BTN_ATEXT"));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(storequit::WaitFor(road, "dorvingame_p", storequit::kScreenFrames)) << road.TopLayout();
    // The hand: the player's first card is dealt, then the player stands;
    // the opponent plays on (its cards and total change, or the next set
    // is dealt).
    ASSERT_TRUE(storequit::WaitEnabled(road, "dorvingame_p", "BTN_YTEXT", 600)) << storequit::Dump(road);
    const std::string dealt = storequit::Hand(road);
    EXPECT_NE(road.ControlText("dorvingame_p", "LBL_PLRTOTAL"), "0") << "the player's card is dealt";
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("dorvingame_p", "BTN_YTEXT"));
    for (int i = 0; i < 600 && storequit::Hand(road) == dealt && road.TopLayout() == "dorvingame_p"; ++i)
        road.Frames(1);
    // The set's end is told in a message box.
    EXPECT_TRUE(storequit::Hand(road) != dealt || road.TopLayout() == "confirm_p")
        << "the opponent plays on\n" << storequit::Dump(road);
    for (int i = 0; i < 3 && road.TopLayout() == "confirm_p"; ++i) {
        ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
        road.Frames(2);
    }
    // The match is given up; the wager is lost.
    ASSERT_TRUE(storequit::WaitEnabled(road, "dorvingame_p", "BTN_FORFEITGAME", 600)) << storequit::Dump(road);
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("dorvingame_p", "BTN_FORFEITGAME"));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("confirm_p", "BTN_OK"));
    for (int i = 0; i < storequit::kScreenFrames && road.TopLayout() == "dorvingame_p"; ++i)
        road.Frames(1);
    ASSERT_NO_FATAL_FAILURE(storequit::DismissHelp(road));
    EXPECT_NE(road.TopLayout(), "dorvingame_p");
    ASSERT_NO_FATAL_FAILURE(storequit::ExpectTheAreaDrawn(road));
    EXPECT_EQ(storequit::Credits(road), before - 20) << RoadWorldDump(road);
    // Back in play, the status summary tells the lost wager.
    ASSERT_NO_FATAL_FAILURE(road.CloseTheStatusSummary("Credits lost: 20"));
}

void ChangeASettingKeptInTheFile(RoadDriven& road) {
    storequit::GoOnIfPaused(road);
    // The menu opened and closed writes the settings as they are.
    ASSERT_NO_FATAL_FAILURE(storequit::OpenInGameOptions(road));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("optionsingame_p", "BTN_EXIT"));
    road.Frames(2);
    const std::string before = storequit::SettingLine("Action Menu=");
    ASSERT_FALSE(before.empty()) << storequit::SettingsText();
    // The auto-pause screen's mark for the action menu.
    ASSERT_NO_FATAL_FAILURE(storequit::OpenInGameOptions(road));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("optionsingame_p", "BTN_AUTOPAUSE"));
    ASSERT_TRUE(storequit::WaitFor(road, "optautopause_p", storequit::kScreenFrames)) << road.TopLayout();
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("optautopause_p", "CB_ACTIONMENU"));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("optautopause_p", "BTN_BACK"));
    ASSERT_NO_FATAL_FAILURE(road.ClickOn("optionsingame_p", "BTN_EXIT"));
    road.Frames(2);
    EXPECT_NE(road.TopLayout(), "optionsingame_p");
    const std::string after = storequit::SettingLine("Action Menu=");
    EXPECT_FALSE(after.empty());
    EXPECT_NE(after, before) << "the changed mark is in the settings file";
}

void QuitTheGameWithExitCodeZero(RoadDriven& road) {
    storequit::GoOnIfPaused(road);
    if (road.TopLayout() != "mainmenu8x6_p") {
        ASSERT_NO_FATAL_FAILURE(storequit::QuitToTheTitle(road));
    }
    // Exit ends the frame loop with the code the program returns.
    ASSERT_TRUE(road.WaitForTop("mainmenu8x6_p")) << road.TopLayout();
    const RoadPoint exit = road.Centre("mainmenu8x6_p", "BTN_EXIT");
    ASSERT_GE(exit.x, 0) << storequit::Dump(road);
    int code = -1;
    ASSERT_TRUE(storequit::ClickUntilTheLoopEnds(road, exit, &code)) << road.TopLayout();
    EXPECT_EQ(code, 0);
    // The save folder holds the save made on the road.
    if (storequit::g_roadNoted.taken) {
        const std::string saves = storequit::SaveFolders();
        EXPECT_NE(saves.find(" named\n"), std::string::npos) << saves;
    }
}

}  // namespace road
