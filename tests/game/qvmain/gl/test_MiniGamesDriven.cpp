// One game each on the display, driven by SDL input events as a player
// gives them: the race steered by its keys into the block beside the
// track, whose bumps the messages log and a bark tells back in the demo
// area, where the character sheet and the equipment screen show the
// defence they showed before; a card game played by the keyboard alone,
// from the wager to the forfeit, with its wager taken from the credits
// the inventory shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include <unistd.h>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCameraOnAStick.h"
#include "CQVGuiBarkBubble.h"
#include "CQVMiniGame.h"
#include "CItemRepository.h"
#include "CQVMiniPlayer.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CServerQelApp.h"
#include "RoadDriver.h"
#include "RoadInModule.h"

namespace minigamesroad {

constexpr const char* kHud = "mipc28x6_p";
constexpr int kPauseAction = 224;
// The race's steering axis: its A key steers left.
constexpr int kSteerAxis = 286;

class MiniGamesDriven : public road::RoadDriven {
protected:
    MiniGamesDriven() { m_shotPrefix = "minigames_"; }
    template <typename Check>
    bool FramesUntil(Check check, int frames = 200) {
        return RoadDriven::FramesUntil(check, frames, kPauseAction);
    }
    // The text of the bark bubble while it is shown, "" otherwise.
    std::string BarkShown() {
        CQVGuiBarkBubble* bark = Gui() != nullptr ? Gui()->m_pBarkBubble : nullptr;
        return bark != nullptr && Manager()->PanelExists(bark) ? std::string(bark->m_cBarkLabel.GetText().CStr())
                                                               : std::string();
    }
    CQVMiniGame* Race() {
        CQVCModule* module = Client()->m_pcInternal->m_pModule;
        return module != nullptr ? module->GetMiniGame() : nullptr;
    }
    // The placeable of the demo area's tag used as the player uses it:
    // its use script runs.
    void Use(const char* tag) {
        CQVSModule* module = Server()->GetModule();
        CGameObject* object = Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString(tag), 0));
        CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr;
        ASSERT_NE(placeable, nullptr) << tag;
        placeable->RunPlaceableScript(CQVSPlaceable::SCRIPT_ON_USED);
    }
    // The key pressed for two frames and let go, as a player types it: a
    // fifth of a second apart (the screens take a turn of the arrows to
    // the other axis sooner after a move for a pad stick's wobble).
    void Press(SDL_Scancode code) {
        Key(SDL_KEYDOWN, code);
        Frames(2);
        Key(SDL_KEYUP, code);
        Frames(2);
        usleep(200000);
        Frames(1);
    }
    // The tag and left edge of the lit button of the layout's panel (the
    // keyboard focus where the pointer rests off the controls); "" for none.
    std::string LitButton(const std::string& layout, int* left) {
        std::istringstream dump(qeltest::GuiStateDump(*Manager()));
        std::string line;
        bool inPanel = false;
        while (std::getline(dump, line)) {
            char name[64] = {};
            int l = 0, t = 0, w = 0, h = 0, id = 0;
            if (std::sscanf(line.c_str(), "panel %63s %d %d %d %d", name, &l, &t, &w, &h) == 5)
                inPanel = layout == name;
            else if (inPanel && line.find(" a1 ") != std::string::npos &&
                     std::sscanf(line.c_str(), " %d %63s %d", &id, name, &l) == 3 &&
                     std::string(name).compare(0, 4, "BTN_") == 0) {
                *left = l;
                return name;
            }
        }
        return std::string();
    }
    // The messages log as the in-game GUI keeps it, a line an entry.
    std::string Messages() {
        std::string text;
        for (uint32_t i = 0; Gui() != nullptr && i < Gui()->GetMessageBufferSize(); ++i)
            text += std::string(Gui()->GetMessageBuffer()[i].m_sText.CStr()) + "\n";
        return text;
    }
};

// The race's A key steers the vehicle to its left wall, through the block
// beside the track: the bump slows it and is counted, and back in the demo
// area the messages log the bump.
TEST_F(MiniGamesDriven, TheRaceSteersIntoTheBlockAndTheLogTellsTheResult) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    // The blade the player was given, in hand.
    CItemRepository* bag = PlayerCreature()->GetItemRepository(1);
    CQVSItem* blade = nullptr;
    for (int i = 0; bag != nullptr && i < bag->GetItemCount(); ++i)
        if (CQVSItem* item = bag->ItemListGetItem(i); item != nullptr && item->m_sTag == CQelString("demo_blade"))
            blade = item;
    ASSERT_NE(blade, nullptr);
    ASSERT_TRUE(PlayerCreature()->EquipItem(0x10, blade, 1, 0, 1));
    Frames(10);
    GoOnIfPaused();
    EXPECT_EQ(ShownNumber("BTN_CHAR", "character_p", "LBL_DEFENSE_STAT", "BTN_EXIT"), Defence())
        << "the sheet before the race";
    EXPECT_EQ(ShownNumber("BTN_EQU", "equip_p", "LBL_DEF", "BTN_BACK"), Defence())
        << "the equipment screen before the race";
    ASSERT_NO_FATAL_FAILURE(Use("racegate01"));
    ASSERT_TRUE(FramesUntil([&] { return Race() != nullptr && Client()->m_pcInternal->m_nInputClass == 1; }, 600))
        << "the race runs\n" << Dump();
    CQVMiniPlayer* vehicle = Race()->GetPlayer();
    ASSERT_NE(vehicle, nullptr);
    const float startY = vehicle->GetPosition().y;

    // A held for the lap: the vehicle leaves the straight line to its left.
    const SDL_Scancode left = KeyOf(kSteerAxis, "A");
    ASSERT_NE(left, SDL_SCANCODE_UNKNOWN) << "the race's steering has a key";
    Key(SDL_KEYDOWN, left);
    float mostY = startY;
    for (int i = 0; i < 600 && Race() != nullptr && Race()->GetPlayer() == vehicle; ++i) {
        Frames(1);
        if (Race() != nullptr && Race()->GetPlayer() == vehicle)
            mostY = std::max(mostY, vehicle->GetPosition().y);
    }
    Key(SDL_KEYUP, left);
    Frames(1);
    EXPECT_GT(mostY, startY + 0.8f) << "the vehicle steered left, from y " << startY;
    EXPECT_GE(CQVSCreature::GetGlobalNumber("G_Demo_RaceBumps"), 1) << "the block was hit";

    // Back in the demo area the messages log the bump, and a bark over the
    // player tells the result on the screen without pausing the game.
    EXPECT_TRUE(FramesUntil([&] { return Messages().find("Bumps into the block: 1") != std::string::npos; }, 660))
        << Messages();
    ASSERT_TRUE(FramesUntil([&] { return BarkShown().find("the block slowed you down") != std::string::npos; }, 60))
        << "a bark tells the result: \"" << BarkShown() << "\"\n" << Dump();
    EXPECT_EQ(Client()->m_pcInternal->GetActivePauseState(), 0) << "the bark does not pause the game";
    SaveShot("race_result");
    // The follow camera, settled, stands behind the player, on the far
    // side from where he faces, clear of his body.
    Frames(100);
    CQVCModule* module = Client()->m_pcInternal->m_pModule;
    CQVCameraOnAStick* follow = module->FollowCamera();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(module->CameraBehavior(-1), follow) << "the follow camera is the one in use";
    CQVCCreature* twin = Client()->GetPlayerCreature();
    ASSERT_NE(twin, nullptr);
    const Vector camera = module->m_pCamera->GetPosition();
    Vector away = camera - twin->m_vPosition;
    away.z = 0.0f;
    const float reach = magnitude(away);
    std::printf("back from the race: player %.2f %.2f facing %.2f %.2f, camera %.2f %.2f %.2f, reach %.2f of %.2f\n",
                twin->m_vPosition.x, twin->m_vPosition.y, twin->m_vStandingFacing.x, twin->m_vStandingFacing.y, camera.x,
                camera.y, camera.z, reach, follow->m_fDist);
    EXPECT_GE(reach, 1.5f) << "the camera stands clear of the player";
    EXPECT_LT(dot(away, twin->m_vStandingFacing), 0.0f) << "the camera stands behind the player";
    // The character sheet and the equipment screen still show the defence
    // the attacks are rolled against, opened by the HUD's buttons once the
    // bark has gone.
    ASSERT_TRUE(FramesUntil([&] { return BarkShown().empty(); }, 600)) << Dump();
    EXPECT_EQ(ShownNumber("BTN_CHAR", "character_p", "LBL_DEFENSE_STAT", "BTN_EXIT"), Defence())
        << "the sheet after the race";
    EXPECT_EQ(ShownNumber("BTN_EQU", "equip_p", "LBL_DEF", "BTN_BACK"), Defence())
        << "the equipment screen after the race";
    // The way back to the demo area acquires nothing: the blade the player
    // was given once is told once.
    const std::string log = Messages();
    const std::string told = "Item acquired: Energy blade";
    EXPECT_EQ(log.find(told), log.rfind(told)) << log;
}

// A card game by the keyboard alone: Return takes the wager, Return and
// the arrows choose the side deck and start; on the table the left arrow
// leads from the hand to Stand and Return stands; Return closes the set's
// end; Escape asks to forfeit and Return confirms. The wager lost is taken
// from the credits the inventory shows.
TEST_F(MiniGamesDriven, TheCardGameIsPlayedToItsEndByTheKeyboard) {
    ASSERT_NO_FATAL_FAILURE(NewGameByMouse());
    ASSERT_NO_FATAL_FAILURE(road::ReachTheArea(*this));
    GoOnIfPaused();
    CQVSCreature* player = PlayerCreature();
    ASSERT_NE(player, nullptr);
    const int before = player->GetGold();
    ASSERT_GE(before, 20);
    // The pointer rests off the screens' controls.
    MoveTo(road::RoadPoint{2, 2});
    ASSERT_NO_FATAL_FAILURE(Use("cardtable01"));
    ASSERT_TRUE(WaitForTop("dorvinwager_p")) << TopLayout();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitForTop("dorvinsetup_p")) << TopLayout();
    // Right walks the first row to the right, on over both side-deck places
    // of its row, and wraps to the row's first card.
    {
        int left = -1;
        std::string walk = LitButton("dorvinsetup_p", &left);
        ASSERT_EQ(walk, "BTN_AVAIL00") << Dump();
        for (int i = 0; i < 7; ++i) {
            const int before = left;
            Press(SDL_SCANCODE_RIGHT);
            walk += " " + LitButton("dorvinsetup_p", &left);
            EXPECT_GT(left, before) << walk;
        }
        Press(SDL_SCANCODE_RIGHT);
        EXPECT_EQ(LitButton("dorvinsetup_p", &left), "BTN_AVAIL00") << walk;
    }
    // The first row's six cards, then Down from its last to the second
    // row's last slot (empty, as the one before it) and left along the
    // row to its first four cards (a row's ends lead on to the side deck).
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            Press(SDL_SCANCODE_RIGHT);
        Press(SDL_SCANCODE_RETURN);
    }
    Press(SDL_SCANCODE_DOWN);
    Press(SDL_SCANCODE_LEFT);
    for (int i = 0; i < 4; ++i) {
        Press(SDL_SCANCODE_LEFT);
        Press(SDL_SCANCODE_RETURN);
    }
    // The full deck puts the focus on Accept, and the button shows it.
    ASSERT_TRUE(FramesUntil([&] { return ControlLine("dorvinsetup_p", "BTN_ATEXT").find(" e1 ") != std::string::npos; },
                            60))
        << Dump();
    EXPECT_NE(ControlLine("dorvinsetup_p", "BTN_ATEXT").find(" a1 "), std::string::npos)
        << "the focus on Accept is shown\n"
        << Dump();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitForTop("confirm_p")) << "the start is asked\n" << Dump();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(WaitForTop("dorvingame_p")) << TopLayout();

    // The first turn: from the hand to Stand by the left arrow.
    ASSERT_TRUE(FramesUntil([&] { return ControlLine("dorvingame_p", "BTN_YTEXT").find(" e1 ") != std::string::npos; },
                            600))
        << Dump();
    for (int i = 0; i < 4; ++i)
        Press(SDL_SCANCODE_LEFT);
    EXPECT_NE(ControlLine("dorvingame_p", "BTN_YTEXT").find(" a1 "), std::string::npos)
        << "the focus on Stand is shown\n"
        << Dump();
    Press(SDL_SCANCODE_RETURN);
    // The set is decided; Return closes its box.
    ASSERT_TRUE(FramesUntil([&] { return TopLayout() == "confirm_p"; }, 900)) << "Stand by Return\n" << Dump();
    SaveShot("cards_set_end");
    Press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(FramesUntil([&] { return TopLayout() == "dorvingame_p"; }, 60)) << "Return closes the set's end\n"
                                                                                << Dump();
    // Escape asks to forfeit; Return confirms: the match ends, lost.
    Press(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return TopLayout() == "confirm_p"; }, 60)) << "Escape asks to forfeit\n" << Dump();
    Press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return !Shown("dorvingame_p"); }, 200)) << Dump();
    EXPECT_EQ(player->GetGold(), before - 20);

    // The inventory shows the credits left, and the log tells the wager.
    GoOnIfPaused();
    ASSERT_TRUE(FramesUntil([&] { return TopLayout() == kHud; }, 200)) << Dump();
    ASSERT_NO_FATAL_FAILURE(ClickOn(kHud, "BTN_INV"));
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(DismissHelp());
    ASSERT_TRUE(WaitForTop("inventory_p")) << Dump();
    EXPECT_EQ(ControlText("inventory_p", "LBL_CREDITS_VALUE"), std::to_string(before - 20)) << Dump();
}

}  // namespace minigamesroad
