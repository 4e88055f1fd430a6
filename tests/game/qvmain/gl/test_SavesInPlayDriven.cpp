// Saves made in play as a player makes them, by the mouse and the keys:
// the save screen's new slot, an overwrite, a delete from the screen in
// play and from the title, the quick save and its load; each save's
// picture read back from its folder and held against the area's frame the
// game drew before the save screen opened; the autosave of a module move
// and the area it left.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVPartyTable.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "CStatusSummary.h"
#include "CAppManager.h"
#include "CServerQelApp.h"
#include "RoadDriver.h"
#include "RoadInModule.h"
#include "RoadSecondRoom.h"

namespace savesinplay {

namespace fs = std::filesystem;

constexpr int kQuickSaveAction = 218;
constexpr int kQuickLoadAction = 263;

// A picture as rows of RGB from the top row down.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// The save's picture file read back; empty when there is none.
Picture ReadPicture(const fs::path& file) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (loaded == nullptr)
        return picture;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    if (rgb == nullptr)
        return picture;
    picture.width = rgb->w;
    picture.height = rgb->h;
    picture.rgb.resize(static_cast<size_t>(rgb->w) * rgb->h * 3);
    for (int y = 0; y < rgb->h; ++y)
        std::copy_n(static_cast<const unsigned char*>(rgb->pixels) + static_cast<size_t>(y) * rgb->pitch,
                    static_cast<size_t>(rgb->w) * 3, picture.rgb.begin() + static_cast<std::ptrdiff_t>(y) * rgb->w * 3);
    SDL_FreeSurface(rgb);
    return picture;
}

// The screenshot as a picture.
Picture FromShot(const road::RoadDriven::Shot& shot) {
    Picture picture;
    picture.width = drawngl::kWidth;
    picture.height = drawngl::kHeight;
    picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            std::copy_n(shot.At(x, y), 3, picture.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * picture.width + x) * 3);
    return picture;
}

// The share of the cells of a 16 x 16 grid laid over both pictures whose
// mean colours lie within 48 (the three channels' differences added).
double SameCells(const Picture& a, const Picture& b) {
    constexpr int kCells = 16;
    if (a.width <= 0 || b.width <= 0)
        return 0.0;
    const auto mean = [](const Picture& p, int cx, int cy, int channel) {
        const int x0 = cx * p.width / kCells, x1 = (cx + 1) * p.width / kCells;
        const int y0 = cy * p.height / kCells, y1 = (cy + 1) * p.height / kCells;
        long sum = 0, count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++count)
                sum += p.rgb[(static_cast<size_t>(y) * p.width + x) * 3 + channel];
        return count > 0 ? static_cast<int>(sum / count) : 0;
    };
    int same = 0;
    for (int cy = 0; cy < kCells; ++cy)
        for (int cx = 0; cx < kCells; ++cx) {
            int apart = 0;
            for (int c = 0; c < 3; ++c)
                apart += std::abs(mean(a, cx, cy, c) - mean(b, cx, cy, c));
            same += apart <= 48 ? 1 : 0;
        }
    return static_cast<double>(same) / (kCells * kCells);
}

void SavePng(const Picture& picture, const std::string& name) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(picture.rgb.data()), picture.width, picture.height, 24, picture.width * 3,
        SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr)
        return;
    IMG_SavePNG(surface, (std::string(QEL_DRAWN_FAILED) + "/saves_" + name + ".png").c_str());
    SDL_FreeSurface(surface);
}

class SavesInPlayDriven : public road::RoadDriven {
protected:
    std::string Saves() {
        std::string path;
        EXPECT_TRUE(CSaveGameFolder::RealPath(CQelString("SAVES:"), &path));
        return path;
    }
    // The save folders, by name.
    std::vector<std::string> Folders() {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Saves(), error))
            if (entry.is_directory() && entry.path().filename().string()[0] != '.')
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string FolderList() {
        std::string out;
        for (const std::string& name : Folders())
            out += name + "\n";
        return out;
    }
    // The bytes of a file of the save's folder.
    std::string SaveFile(const std::string& folder, const char* file) {
        std::ifstream in(fs::path(Saves()) / folder / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void OpenOptions() {
        GoOnIfPaused();
        ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", "BTN_OPT"));
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();
    }
    // The area in play as the HUD shows it: the frame the save's picture
    // is held against.
    Picture AreaFrame() {
        GoOnIfPaused();
        Frames(5);
        return FromShot(Screenshot());
    }
    // From the in-game options: the save screen, the row whose text holds
    // the words ("" the new save's, the first), Save, the overwrite's
    // question answered, the text typed after the name the box holds, OK;
    // the save is written while the options show again.
    void SaveOnRow(const std::string& words, const std::string& typed) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_SAVEGAME"));
        ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
        const road::RoadPoint row = RowWith("saveload_p", "LB_GAMES", words);
        ASSERT_GE(row.x, 0) << words << "\n" << Dump();
        Click(row);
        ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD"));
        if (!words.empty()) {
            ASSERT_TRUE(WaitFor("confirm_p")) << "the overwrite asks first\n" << Dump();
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
        }
        ASSERT_TRUE(WaitFor("savename_p")) << Dump();
        Type(typed);
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(ClickOn("savename_p", "BTN_OK"));
        for (int i = 0; i < 30 && TopLayout() != "optionsingame_p"; ++i)
            Frames(1);
        Frames(20);
        ASSERT_EQ(TopLayout(), "optionsingame_p") << Dump();
    }
    // On the save or load screen: the row whose text holds the words
    // deleted by its Delete and the question's OK.
    void DeleteRow(const std::string& words) {
        const road::RoadPoint row = RowWith("saveload_p", "LB_GAMES", words);
        ASSERT_GE(row.x, 0) << words << "\n" << Dump();
        Click(row);
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_DELETE"));
        ASSERT_TRUE(WaitFor("confirm_p")) << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
        Frames(3);
    }
    // A new game by the mouse, through the door to the race gate, the gate
    // clicked and clicked again once it is the target (the player walks to
    // it and uses it) until the autosave of the move to the race is there;
    // the area's last frame on the way is kept where asked.
    void UseTheRaceGateUntilTheAutosave(Picture* last) {
        ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
        ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
        ASSERT_NO_FATAL_FAILURE(road::OpenTheDoorAndCross(*this));
        GoOnIfPaused();
        const road::RoadPoint gate = TurnIntoView("racegate01");
        ASSERT_GE(gate.x, 0) << GameDump();
        const fs::path picture = fs::path(Saves()) / "000001 - AUTOSAVE" / "Screen.tga";
        if (last != nullptr)
            *last = FromShot(Screenshot());
        Click(gate);
        bool used = false;
        std::error_code error;
        for (int i = 0; i < 400 && !fs::exists(picture, error); ++i) {
            GoOnIfPaused();
            if (!used && DumpLine("target ") == "target racegate01") {
                Click(AtRest("racegate01"));
                used = true;
            }
            if (last != nullptr && TopLayout() == "mipc28x6_p" && !Shown("loadscreen_p"))
                *last = FromShot(Screenshot());
            else
                Frames(1);
        }
        ASSERT_TRUE(fs::exists(picture, error)) << FolderList() << Dump();
    }
    // The player character's name as the server's party table holds it.
    std::string PlayerCharacterName() {
        CServerQelApp* server = g_pAppManager->m_pServer;
        CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
        return party != nullptr ? party->m_sPCName.CStr() : "";
    }
    // The game's menu by its key.
    void OpenTheGamesMenu() {
        constexpr int kOptionsAction = 216;
        for (int i = 0; i < 5 && !Shown("optionsingame_p"); ++i) {
            PressAction(kOptionsAction);
            Frames(5);
        }
        ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
    }
    // On the load screen: the autosave's row, Load (and the question in
    // play answered); the load screen shows and goes, and the client has
    // the player.
    void LoadTheAutosave(const char* where) {
        ASSERT_TRUE(WaitFor("saveload_p")) << where << "\n" << Dump();
        Frames(2);
        const road::RoadPoint row = RowWith("saveload_p", "LB_GAMES", "Autosave");
        ASSERT_GE(row.x, 0) << where << "\n" << Dump();
        Click(row);
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD"));
        if (WaitFor("confirm_p", 10)) {
            ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
        }
        ASSERT_TRUE(FramesUntil([&] { return Shown("loadscreen_p"); }, 60)) << where << ": the load began\n"
                                                                             << Dump();
        ASSERT_TRUE(FramesUntil([&] { return ClientHasPlayer() && !Shown("loadscreen_p"); }, 600))
            << where << ": the autosave's area with the player\n" << Dump();
        Frames(10);
    }
    // The save's picture read back, held against the area's frame (and
    // against the frame of the screen it was saved from, which it must not
    // be).
    void ExpectThePictureOfTheArea(const std::string& folder, const Picture& area, const Picture& screen,
                                   const std::string& shot) {
        const Picture picture = ReadPicture(fs::path(Saves()) / folder / "Screen.tga");
        ASSERT_EQ(picture.width, 256) << folder << ": the save's picture\n" << FolderList();
        EXPECT_EQ(picture.height, 256);
        SavePng(picture, shot);
        const double withArea = SameCells(picture, area), withScreen = SameCells(picture, screen);
        std::printf("%s: the picture's cells like the area's %.2f, like the screen's %.2f\n", folder.c_str(),
                    withArea, withScreen);
        EXPECT_GE(withArea, 0.4) << folder << ": the picture shows the area";
        EXPECT_GE(withArea, withScreen + 0.3) << folder << ": the picture shows the area, not the screen over it";
    }
};

// A save from the options in play: its picture is the area's; saved again
// over its row (the question answered, its name lengthened) it is the one
// save, with the new name; the load screen in play lists it and its Delete
// removes the folder; a second save, deleted from the title's load screen,
// goes too.
TEST_F(SavesInPlayDriven, ASaveShowsTheAreaIsOverwrittenAndDeletedInPlayAndFromTheTitle) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_TRUE(Folders().empty()) << FolderList();
    const Picture area = AreaFrame();
    SavePng(area, "area");
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    const Picture options = FromShot(Screenshot());
    ASSERT_NO_FATAL_FAILURE(SaveOnRow("", "First"));
    ASSERT_EQ(Folders().size(), 1u) << FolderList();
    const std::string first = Folders()[0];
    EXPECT_NE(SaveFile(first, "savenfo.res").find("First"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(ExpectThePictureOfTheArea(first, area, options, "first"));

    // Over its row, a name of its own.
    ASSERT_NO_FATAL_FAILURE(SaveOnRow("First", " again"));
    ASSERT_EQ(Folders(), std::vector<std::string>{first}) << FolderList();
    EXPECT_NE(SaveFile(first, "savenfo.res").find("First again"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(ExpectThePictureOfTheArea(first, area, options, "again"));
    // A second save beside it.
    ASSERT_NO_FATAL_FAILURE(SaveOnRow("", "Second"));
    ASSERT_EQ(Folders().size(), 2u) << FolderList();

    // The load screen in play lists this character's saves; the first is
    // deleted there.
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_LOADGAME"));
    ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
    Frames(2);
    EXPECT_GE(RowWith("saveload_p", "LB_GAMES", "First again").x, 0) << Dump();
    EXPECT_EQ(Dump().find("No saved games"), std::string::npos) << Dump();
    ASSERT_NO_FATAL_FAILURE(DeleteRow("First again"));
    EXPECT_EQ(Folders().size(), 1u) << "deleted in play\n" << FolderList();
    EXPECT_EQ(RowWith("saveload_p", "LB_GAMES", "First again").x, -1) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_BACK"));
    ASSERT_TRUE(WaitFor("optionsingame_p")) << Dump();

    // From the title, the other.
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_QUIT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(WaitFor("mainmenu8x6_p", 120)) << Dump();
    Frames(6);
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_LOADGAME"));
    ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(DeleteRow("Second"));
    EXPECT_TRUE(Folders().empty()) << "deleted from the title\n" << FolderList();
}

// An old save whose name cannot name a save folder (a colon in it, as a
// summary written elsewhere may hold): its overwrite proposes that name,
// and the name's OK says why nothing is saved in words over the save
// screen, which stays with the save as it was.
TEST_F(SavesInPlayDriven, ASaveNameThatCannotNameAFolderIsRefusedInWords) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(SaveOnRow("", "First"));
    ASSERT_EQ(Folders().size(), 1u) << FolderList();
    const std::string folder = Folders()[0];
    CQVPartyTable* party = g_pAppManager->m_pServer->GetPartyTable();
    ASSERT_NE(party, nullptr);
    CSaveGameInfo info;
    info.m_sSaveGameName = "Fi:st";
    info.m_sPCName = party->m_sPCName;
    info.m_nSaveNumber = 2;
    info.m_nTimestamp = CSaveGameInfo::FileTimeNow();
    ASSERT_TRUE(info.Write(CQelString("SAVES:") + CQelString(folder.c_str()) + CQelString("\\")));
    const std::string summary = SaveFile(folder, "savenfo.res");

    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_SAVEGAME"));
    ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
    const road::RoadPoint row = RowWith("saveload_p", "LB_GAMES", "Fi:st");
    ASSERT_GE(row.x, 0) << Dump();
    Click(row);
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD"));
    ASSERT_TRUE(WaitFor("confirm_p")) << "the overwrite asks first\n" << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(WaitFor("savename_p")) << Dump();
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(ClickOn("savename_p", "BTN_OK"));
    ASSERT_TRUE(WaitFor("confirm_p")) << "the name's OK says why it cannot save\n" << Dump();
    EXPECT_NE(Dump().find("cannot hold"), std::string::npos) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
    Frames(20);
    EXPECT_EQ(Folders(), std::vector<std::string>{folder}) << FolderList();
    EXPECT_EQ(SaveFile(folder, "savenfo.res"), summary) << "nothing saved";
}

// The quick save by its key writes a save whose picture is the area's; the
// quick load key loads it, and the sheet shows the character's defence;
// deleted from the load screen, it is gone.
TEST_F(SavesInPlayDriven, TheQuickSaveShowsTheAreaAndItsKeyLoadsIt) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    const Picture area = AreaFrame();
    ASSERT_EQ(Manager()->GetTopModalPanel(), nullptr) << Dump();
    ASSERT_NO_FATAL_FAILURE(PressAction(kQuickSaveAction));
    for (int i = 0; i < 60 && Folders().empty(); ++i)
        Frames(1);
    Frames(10);
    ASSERT_EQ(Folders().size(), 1u) << FolderList();
    const std::string quick = Folders()[0];
    EXPECT_NE(quick.find("QUICKSAVE"), std::string::npos) << quick;
    // Held against the HUD's frame itself: the picture has no HUD.
    ASSERT_NO_FATAL_FAILURE(ExpectThePictureOfTheArea(quick, area, Picture{}, "quick"));

    for (int press = 0; press < 5 && ClientHasPlayer(); ++press) {
        Frames(30);
        ASSERT_NO_FATAL_FAILURE(PressAction(kQuickLoadAction));
        for (int i = 0; i < 30 && ClientHasPlayer(); ++i)
            Frames(1);
    }
    ASSERT_FALSE(ClientHasPlayer()) << "the quick load began\n" << Dump();
    for (int i = 0; i < 300 && !ClientHasPlayer(); ++i)
        Frames(1);
    ASSERT_TRUE(ClientHasPlayer()) << Dump();
    for (int i = 0; i < 300 && TopLayout() != "mipc28x6_p"; ++i) {
        Frames(1);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        GoOnIfPaused();
    }
    // The loaded character's sheet shows the defence its attackers roll
    // against.
    EXPECT_EQ(ShownNumber("BTN_CHAR", "character_p", "LBL_DEFENSE_STAT", "BTN_EXIT"), Defence())
        << "the sheet after the load";

    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_LOADGAME"));
    ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(DeleteRow(""));
    EXPECT_TRUE(Folders().empty()) << FolderList();
}

// The race gate's use moves the player to the race's module: the autosave
// made on the way holds the picture of the area left, as its last frame
// showed it.
TEST_F(SavesInPlayDriven, TheAutosaveOfAModuleMoveShowsTheAreaLeft) {
    Picture last;
    ASSERT_NO_FATAL_FAILURE(UseTheRaceGateUntilTheAutosave(&last));
    ASSERT_GT(last.width, 0) << "the area was drawn";
    ASSERT_NO_FATAL_FAILURE(ExpectThePictureOfTheArea("000001 - AUTOSAVE", last, Picture{}, "autosave"));
}

// The autosave of the move through the race gate, loaded from the load
// screen in play and then from the title's once the game was quit, brings
// back the player's character in the module the move entered each time:
// the load screen goes and the client has the player.
TEST_F(SavesInPlayDriven, TheRacesAutosaveLoadsInPlayAndFromTheTitleWithThePlayer) {
    ASSERT_NO_FATAL_FAILURE(UseTheRaceGateUntilTheAutosave(nullptr));
    ASSERT_TRUE(FramesUntil([&] { return ClientHasPlayer() && !Shown("loadscreen_p"); }, 450))
        << "the module the move enters came up\n" << Dump();
    Frames(10);
    const std::string pcName = PlayerCharacterName();
    ASSERT_FALSE(pcName.empty());

    ASSERT_NO_FATAL_FAILURE(OpenTheGamesMenu());
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_LOADGAME"));
    ASSERT_NO_FATAL_FAILURE(LoadTheAutosave("in play"));
    EXPECT_EQ(PlayerCharacterName(), pcName) << "in play: the stored character";

    ASSERT_NO_FATAL_FAILURE(OpenTheGamesMenu());
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_QUIT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(WaitFor("mainmenu8x6_p", 120)) << Dump();
    Frames(6);
    ASSERT_NO_FATAL_FAILURE(ClickOn("mainmenu8x6_p", "BTN_LOADGAME"));
    ASSERT_NO_FATAL_FAILURE(LoadTheAutosave("from the title"));
    EXPECT_FALSE(Shown("mainmenu8x6_p")) << Dump();
    EXPECT_EQ(PlayerCharacterName(), pcName) << "from the title: the stored character";
}

// What a game shows of itself, read from its screens and the HUD: the
// feedback and combat histories' lines, the journal's rows, the
// inventory's rows, the player's name and target.
struct GameShown {
    std::vector<std::string> messages;
    std::string journal, inventory, pcName, target;
};

class SecondGameDriven : public SavesInPlayDriven {
protected:
    GameShown Shown() {
        GameShown shown;
        CGuiInGame* gui = m_client->GetInGameGui();
        for (uint32_t i = 0; i < gui->GetMessageBufferSize(); ++i)
            shown.messages.push_back(gui->GetMessageBuffer()[i].m_sText.CStr());
        for (uint32_t i = 0; i < gui->GetCombatBufferSize(); ++i)
            shown.messages.push_back(std::string("combat: ") + gui->GetCombatBuffer()[i].m_sText.CStr());
        shown.target = DumpLine("target ");
        CQVPartyTable* party = g_pAppManager->m_pServer->GetPartyTable();
        shown.pcName = party != nullptr ? party->m_sPCName.CStr() : "";
        GoOnIfPaused();
        EXPECT_NO_FATAL_FAILURE(OpenTopScreen("BTN_JOU", "journal_p"));
        shown.journal = RowTexts("journal_p", "LB_ITEMS");
        EXPECT_NO_FATAL_FAILURE(ClickOn("journal_p", "BTN_EXIT"));
        EXPECT_TRUE(WaitFor("mipc28x6_p")) << Dump();
        GoOnIfPaused();
        EXPECT_NO_FATAL_FAILURE(OpenTopScreen("BTN_INV", "inventory_p"));
        shown.inventory = RowTexts("inventory_p", "LB_ITEMS");
        EXPECT_NO_FATAL_FAILURE(ClickOn("inventory_p", "BTN_EXIT"));
        EXPECT_TRUE(WaitFor("mipc28x6_p")) << Dump();
        return shown;
    }
    void OpenTopScreen(const std::string& button, const std::string& layout) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", button));
        Frames(2);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        ASSERT_TRUE(WaitFor(layout)) << Dump();
    }
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines)
            out += "  " + line + "\n";
        return out;
    }
    static void ExpectEachOnce(const std::vector<std::string>& lines, const char* when) {
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(std::count(lines.begin(), lines.end(), lines[i]), 1)
                << when << ": shown more than once: " << lines[i] << "\n" << Lines(lines);
    }
};

// A first game takes the datapad and is saved; quit to the title, a new
// game of another class shows nothing of it (its messages are its own
// start's, each once; its journal, inventory, name and target are a new
// game's); its load screen opens on the first character's save, and the
// load brings back that game as saved, each message once.
TEST_F(SecondGameDriven, ASecondGameShowsNothingOfTheFirstAndALoadShowsTheSavedGameOnce) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();
    const GameShown start = Shown();
    ASSERT_NO_FATAL_FAILURE(road::TakeTheDatapadFromTheChest(*this));
    GoOnIfPaused();
    Frames(30);
    const GameShown first = Shown();
    std::printf("the first game's messages:\n%s", Lines(first.messages).c_str());
    ASSERT_NE(first.inventory.find("Datapad"), std::string::npos) << first.inventory;
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(SaveOnRow("", "One"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_QUIT"));
    ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    ASSERT_TRUE(WaitFor("mainmenu8x6_p", 120)) << Dump();
    Frames(6);

    ASSERT_NO_FATAL_FAILURE(NewGameByMouse("BTN_SEL1"));
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();
    Frames(30);
    const GameShown second = Shown();
    std::printf("the second game's messages:\n%s", Lines(second.messages).c_str());
    EXPECT_EQ(second.messages, start.messages) << "the second game's own start, once\n" << Lines(second.messages);
    EXPECT_EQ(second.journal, start.journal);
    EXPECT_EQ(second.inventory.find("Datapad"), std::string::npos) << second.inventory;
    EXPECT_NE(second.pcName, first.pcName);
    EXPECT_NE(second.target, "target lockertsfinv");

    // The load screen in play lists the first character's save at once.
    ASSERT_NO_FATAL_FAILURE(OpenOptions());
    ASSERT_NO_FATAL_FAILURE(ClickOn("optionsingame_p", "BTN_LOADGAME"));
    ASSERT_TRUE(WaitFor("saveload_p")) << Dump();
    Frames(2);
    const road::RoadPoint row = RowWith("saveload_p", "LB_GAMES", "One");
    ASSERT_GE(row.x, 0) << Dump();
    Click(row);
    ASSERT_NO_FATAL_FAILURE(ClickOn("saveload_p", "BTN_SAVELOAD"));
    if (WaitFor("confirm_p", 10)) {
        ASSERT_NO_FATAL_FAILURE(ClickOn("confirm_p", "BTN_OK"));
    }
    for (int i = 0; i < 400 && (!ClientHasPlayer() || TopLayout() != "mipc28x6_p"); ++i) {
        Frames(1);
        ASSERT_NO_FATAL_FAILURE(DismissHelp());
        GoOnIfPaused();
    }
    ASSERT_TRUE(ClientHasPlayer()) << Dump();
    Frames(30);
    const GameShown loaded = Shown();
    std::printf("the loaded game's messages:\n%s", Lines(loaded.messages).c_str());
    ExpectEachOnce(loaded.messages, "loaded");
    EXPECT_EQ(loaded.messages, first.messages) << "the saved game's lines\n" << Lines(loaded.messages);
    EXPECT_EQ(loaded.journal, first.journal);
    EXPECT_EQ(loaded.inventory, first.inventory);
    EXPECT_EQ(loaded.pcName, first.pcName);
}

}  // namespace savesinplay
