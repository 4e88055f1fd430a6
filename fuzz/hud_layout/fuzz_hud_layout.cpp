// Builds the HUD on each input as its layout "mipc28x6_p", with a party of
// three and a player, then runs its frames: portraits with marks and full
// effect stacks, every status notice, floating texts over an object whose
// screen point jumps, the screen buttons and toggles, giving an item, and a
// new panel size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "CGuiInGame.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"

namespace {

// Kept at file level, like the point below, because the service lambdas capture nothing and can
// reach only such state.
CQVGuiHudMember s_aFuzzMembers[3];
float s_fFuzzPoint = 0.0f;

// Built once, on the first input, and kept for all later ones. The constructor sets the screen
// size and the services before any HUD exists to ask for them.
struct World {
    World() {
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        manager.SetSize(800, 600);
        layer.m_bRecord = false;
        layer.SetTexture("fil", 3, 5);
        for (int i = 0; i < 3; ++i) {
            CQVGuiHudMember& m = s_aFuzzMembers[i];
            m.m_bPresent = 1;
            m.m_szFirstName = "Fuzz";
            m.m_nCurrentHitPoints = 5;
            m.m_nMaxHitPoints = 10;
            // The maximum is 0, 1 and 2 for the three members, so the first has none at all.
            m.m_nMaxPsi = i;
            // Good effects come to 4, 7 and 10 and bad ones to 9, 8 and 7, so each portrait gets a
            // different mix.
            m.m_nGoodEffects = 4 + i * 3;
            m.m_nBadEffects = 9 - i;
            m.m_bCanLevelUp = i == 1;
            m.m_bDebilitated = i == 2;
        }
        CQVGuiMainInterfaceServices s;
        s.GetPartyCount = [] { return 3; };
        s.GetMember = [](int member, CQVGuiHudMember* out) {
            // Refuses members outside 0 to 2 and leaves the output untouched, so callers must look
            // at the result.
            if (member < 0 || member > 2)
                return 0;
            *out = s_aFuzzMembers[member];
            return 1;
        };
        s.GetPlayerCharacterId = [] { return uint64_t{0x80000001}; };
        s.GetPartyTableCount = [] { return 3; };
        s.GetPlayer = [](CQVGuiHudPlayer* out) {
            out->m_bStealthCapable = 1;
            out->m_bCanSwapWeapons = 1;
            return 1;
        };
        s.GetCombatMode = [] { return 1; };
        // Only the odd member, 1, can use an item, so both answers occur within one party.
        s.CanMemberUseItem = [](int member, uint64_t) { return member & 1; };
        s.GetGUIString = [](uint32_t) { return CQelString("text"); };
        s.GetAnchor = [](uint64_t, CQVGuiHudAnchor* out) {
            // The vertical coordinate is the negated horizontal one, so each nonzero point is far
            // out in opposite directions on the two axes.
            out->m_fReticleX = s_fFuzzPoint;
            out->m_fReticleY = -s_fFuzzPoint;
            out->m_bHasModel = 1;
            out->m_bInFront = 1;
            out->m_fScreenX = s_fFuzzPoint;
            out->m_fScreenY = -s_fFuzzPoint;
            return 1;
        };
        g_cQVGuiMainInterfaceServices = s;
    }
    qeltest::GuiLayoutSource source;
    qeltest::GuiRecordingLayer layer;
    CQVGuiManager manager;
    // Declared after manager, whose address it is given, so it is also destroyed before it.
    CGuiInGame gui{&manager};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = qelfuzz::DeletedAtExit(new World());
    // Runs before a HUD is made, since the constructor needs a layout to load.
    if (!world->source.Put("mipc28x6_p", std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    auto* hud = new CQVGuiMainInterface(&world->manager);
    // The HUD and the in-game GUI refer to each other, and both links are set before the first
    // frame.
    hud->SetInGameGui(&world->gui);
    world->gui.SetMainInterface(hud);
    world->manager.AddPanel(hud, 0, 0);
    for (int type = 0; type < 13; ++type)
        world->gui.ShowFlashingStatus(type);
    // 3.0e9 is beyond the int range of about 2.1e9 in either direction, and 1.0e38 is near the end
    // of the float range, so the frames meet points that do not fit an int. Seven texts are added
    // at each of the four points.
    for (float point : {0.0f, 3.0e9f, -3.0e9f, 1.0e38f}) {
        s_fFuzzPoint = point;
        for (int i = 0; i < 7; ++i)
            world->gui.AddFloatyText(1, CQelString("-3"), CGuiInGame::COLOR_RED, 0.5f);
        hud->Update(0.1f);
        hud->Draw(0.1f);
    }
    world->gui.SetCombatMessage(47859);
    world->gui.m_bChoosingPartyMember = 1;
    // Four slots are pressed although the services report a party of three.
    for (int slot = 0; slot < 4; ++slot) {
        hud->m_aSlots[slot].m_cButton.HandleInputEvent(0, 1);
        hud->Draw(0.2f);
        hud->m_aSlots[slot].m_cButton.UpdateToolTipText();
    }
    for (CQVGuiButton& button : hud->m_aScreenButtons)
        button.HandleInputEvent(39, 1);
    hud->m_cPause.HandleInputEvent(39, 1);
    hud->m_cClearAll.HandleInputEvent(39, 1);
    hud->HitCheckMouse(400, 300);
    // The width is the largest int, so adding anything positive to it would overflow.
    CQVGuiExtent pause(0, 0, 2147483647, 20);
    hud->SetupPauseGuiExtent(pause);
    world->manager.ReloadPanels(1280, 720);
    hud->Update(3.0f);
    hud->Draw(3.0f);
    // Returns to the size set in the World constructor, which does not run again, so that the next
    // input starts from the same state.
    world->manager.ReloadPanels(800, 600);
    // The in-game GUI outlives this input and must not go on pointing at its HUD.
    world->gui.SetMainInterface(nullptr);
    return 0;
}
