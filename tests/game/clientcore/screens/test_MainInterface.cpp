#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CQVGuiFloatyText.h"
#include "HudFixture.h"

namespace {

using hudtest::Hud;

// Every tag the HUD binds is in the demo layout; the binding order follows
// the construction and the g_scaleMipc modes are 4 for the fourth portrait
// slot, the queue icons, the combat backgrounds, the clear buttons and the
// description, 1 elsewhere; the tool tips name their key action.
TEST_F(Hud, BuildsOnTheDemoLayoutInBindingOrderWithItsModes) {
    CQVGuiMainInterface& hud = Build();
    EXPECT_EQ(hud.GetUnfoundTagCount(), 0);
    for (const auto& b : hud.GetBindings())
        EXPECT_TRUE(b.m_bFound || b.m_sTag == "") << b.m_sTag.CStr();
    const auto& bindings = hud.GetBindings();
    ASSERT_GT(bindings.size(), 100u);
    EXPECT_EQ(bindings[0].m_sTag, "BTN_ACTION0");
    EXPECT_EQ(bindings[3].m_sTag, "BTN_ACTIONDOWN0");
    EXPECT_EQ(bindings[24].m_sTag, "LBL_CHAR1");
    EXPECT_EQ(bindings[bindings.size() - 1].m_sTag, "BTN_SWAPWEAPONS");
    auto index = [&](const char* tag) {
        for (size_t i = 0; i < bindings.size(); ++i) {
            if (bindings[i].m_sTag == tag)
                return static_cast<int>(i);
        }
        return -1;
    };
    const char* const order[] = {"BTN_ACTION5",  "LBL_CHAR1",     "BTN_CHAR3",     "LBL_CHAR4",      "LBL_QUEUE3",
                                 "LBL_JOURNAL",  "LBL_ITEMLOST",  "LBL_NAME",      "PB_HEALTH",      "BTN_TARGET2",
                                 "LBL_MOULDING1", "LBL_COMBATBG2", "BTN_CLEARALL", "LBL_ACTIONDESC", "LBL_MAPBORDER",
                                 "LBL_MAPVIEW",  "BTN_MINIMAP",   "LBL_CMBTMODEMSG", "BTN_EQU",      "BTN_OPT",
                                 "LBL_MENUBG",   "TB_PAUSE",      "TB_STEALTH"};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(index(order[i - 1]), index(order[i])) << order[i - 1] << " before " << order[i];
    const char* const mode4[] = {"LBL_CHAR4",    "PB_VIT4",       "BTN_CHAR4",     "LBL_QUEUE0",
                                 "LBL_QUEUE3",   "LBL_COMBATBG2", "LBL_COMBATBG3", "BTN_CLEARONE",
                                 "BTN_CLEARALL", "LBL_ACTIONDESC", "LBL_ACTIONDESCBG"};
    for (const char* tag : mode4)
        EXPECT_EQ(Find(hud, tag)->m_nMode, 4) << tag;
    for (const char* tag : {"BTN_ACTION0", "LBL_CHAR1", "BTN_CHAR3", "LBL_JOURNAL", "LBL_NAME", "LBL_MAPBORDER",
                            "BTN_OPT", "TB_PAUSE", "BTN_SWAPWEAPONS"})
        EXPECT_EQ(Find(hud, tag)->m_nMode, 1) << tag;
    EXPECT_EQ(g_scaleMipc, 0);

    struct Tip {
        CQVGuiControl* control;
        uint32_t strRef, key;
    };
    const Tip tips[] = {{&hud.m_aScreenButtons[4], 124289, 213}, {&hud.m_aScreenButtons[0], 31387, 209},
                        {&hud.m_cMinimapButton, 32181, 215},      {&hud.m_cStealth, 247, 264},
                        {&hud.m_cClearOne2, 48800, 245},          {&hud.m_cSwapWeapons, 49127, 265}};
    for (const Tip& t : tips) {
        EXPECT_EQ(t.control->m_nToolTipStrRef, t.strRef) << t.control->GetTag().CStr();
        EXPECT_EQ(t.control->m_nToolTipKeyAction, t.key) << t.control->GetTag().CStr();
    }
    // The target menu's controls and the map image are not in the panel.
    for (int i = 0; i < hud.GetControlCount(); ++i) {
        const CQVGuiControl* c = hud.GetControl(i);
        EXPECT_TRUE(c != &hud.m_cTargetMenu.m_cName && c != &hud.m_cMap && c != &hud.m_aSlots[0].m_cGoodEffect);
    }
    EXPECT_EQ(hud.m_cToolTipMessage.GetExtent(), hud.m_cCombatMessage.GetExtent());
    EXPECT_FALSE(hud.m_cArrowMargin.IsVisible());
}

// At 1280 x 720 a control on the right keeps its distance to the right edge
// scaled by the aspect correction; the fourth slot and the combat
// backgrounds scale about the centre; the panel takes the screen's size.
TEST_F(Hud, WideScreenAnchorsRightControlsToTheRightEdge) {
    Resize(1280, 720);
    CQVGuiMainInterface& hud = Build();
    const double k = (4.0 / 3.0) / (1280.0 / 720.0);
    for (CQVGuiControl* c : {static_cast<CQVGuiControl*>(&hud.m_aScreenButtons[7]),
                             static_cast<CQVGuiControl*>(&hud.m_cPause), static_cast<CQVGuiControl*>(&hud.m_cMapBorder)}) {
        const CQVGuiExtent& e = c->GetExtent();
        const int right = e.m_nLeft + e.m_nWidth;
        EXPECT_GT(right, 1280 - 80) << c->GetTag().CStr();
        EXPECT_LE(right, 1280) << c->GetTag().CStr();
    }
    // "TB_PAUSE" was authored at 760..792: its gap of 8 becomes 8 x 1.6 x k.
    const CQVGuiExtent& pause = hud.m_cPause.GetExtent();
    EXPECT_NEAR(1280 - (pause.m_nLeft + pause.m_nWidth), 8 * 1.6 * k, 1.0);
    EXPECT_NEAR(pause.m_nWidth, 32 * 1.6 * k, 1.0);
    // "LBL_COMBATBG2" at 290..460, about the centre.
    const CQVGuiExtent& bg = hud.m_cCombatBackground2.GetExtent();
    EXPECT_NEAR(bg.m_nLeft, (290 * 1.6 - 640) * k + 640, 1.0);
    EXPECT_EQ(hud.GetExtent().m_nWidth, 1280);
    EXPECT_EQ(hud.GetExtent().m_nHeight, 720);
}

// A timed message blocks others until it ends; it fades in its second half
// and then the party's message returns to the default.
TEST_F(Hud, CombatMessageTimingAndFade) {
    CQVGuiMainInterface& hud = Build();
    EXPECT_EQ(hud.m_nCombatMessageId, 111303u);
    m_client.autoPaused = 1;
    m_gui.SetCombatMessage(42476);
    m_gui.SetCombatMessage(47859);
    EXPECT_EQ(hud.m_nCombatMessageId, 111303u) << "42476 and 47859 are dropped while auto-paused";
    m_client.autoPaused = 0;
    m_gui.SetCombatMessage(42476);
    EXPECT_EQ(hud.m_nCombatMessageId, 42476u);
    EXPECT_EQ(hud.m_fCombatMessageTimer, -1.0f);
    m_gui.SetCombatMessage(47859);
    EXPECT_EQ(hud.m_nCombatMessageId, 47859u);
    EXPECT_EQ(hud.m_cCombatMessage.GetText(), "gui47859");
    EXPECT_FLOAT_EQ(hud.m_fCombatMessageTimer, 2.5f);
    m_gui.SetCombatMessage(12345);
    EXPECT_EQ(hud.m_nCombatMessageId, 47859u) << "a message offered while a timed one runs is dropped";
    hud.Update(1.0f);
    EXPECT_FLOAT_EQ(hud.m_cCombatMessage.m_cText.m_cParams.m_fAlpha, 1.0f);
    // The second half of the 2.5 s fades from 1 down: 1.0 s left is 0.8.
    hud.Update(0.5f);
    EXPECT_NEAR(hud.m_cCombatMessage.m_cText.m_cParams.m_fAlpha, 0.8f, 1e-5);
    hud.Update(0.5f);
    EXPECT_NEAR(hud.m_cCombatMessage.m_cText.m_cParams.m_fAlpha, 0.5f / 2.5f * 2.0f, 1e-5);
    EXPECT_TRUE(m_client.resetMessages.empty());
    hud.Update(0.6f);
    EXPECT_EQ(hud.m_fCombatMessageTimer, -1.0f);
    ASSERT_EQ(m_client.resetMessages.size(), 1u);
    EXPECT_EQ(m_client.resetMessages[0], 111303u);
    EXPECT_EQ(hud.m_nCombatMessageId, 111303u);
    EXPECT_EQ(hud.m_cCombatMessage.GetText(), "gui111303");
}

// The screen buttons ask the owner for their screen; the toggles follow the
// client's state.
TEST_F(Hud, ScreenButtonsAndToggles) {
    CQVGuiMainInterface& hud = Build();
    const int expected[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i) {
        hud.m_aScreenButtons[i].HandleInputEvent(39, 1);
        EXPECT_EQ(m_gui.m_nLastScreenAsked, expected[i]);
    }
    m_gui.m_nLastScreenAsked = -1;
    hud.m_aScreenButtons[1].HandleInputEvent(39, 0);
    EXPECT_EQ(m_gui.m_nLastScreenAsked, -1) << "a release does nothing";
    hud.m_cMinimapButton.HandleInputEvent(39, 1);
    EXPECT_EQ(m_gui.m_nLastScreenAsked, 6);

    struct Case {
        int partyTable, solo, hasPlayer, capable, stealthOn, swap, paused;
    };
    const Case cases[] = {{1, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 0, 0, 0}, {2, 0, 0, 1, 1, 1, 0}};
    for (const Case& c : cases) {
        m_client.partyTableCount = c.partyTable;
        m_client.soloMode = c.solo;
        m_client.hasPlayer = c.hasPlayer;
        m_client.player.m_bStealthCapable = c.capable;
        m_client.player.m_bStealthOn = c.stealthOn;
        m_client.player.m_bCanSwapWeapons = c.swap;
        m_client.pausedByCombat = c.paused;
        hud.Update(0.0f);
        EXPECT_EQ(hud.m_cSolo.IsVisible(), c.partyTable > 0 ? 1 : 0);
        EXPECT_EQ(hud.m_cSolo.GetSelected(), c.solo);
        EXPECT_EQ(hud.m_cStealth.IsVisible(), c.hasPlayer && c.capable ? 1 : 0);
        EXPECT_EQ(hud.m_cStealth.GetSelected(), c.hasPlayer && c.stealthOn ? 1 : 0);
        EXPECT_EQ(hud.m_cSwapWeapons.IsVisible(), c.hasPlayer && c.swap ? 1 : 0);
        EXPECT_EQ(hud.m_cPause.GetSelected(), c.paused);
    }
    hud.m_cSolo.HandleInputEvent(39, 1);
    EXPECT_EQ(m_gui.m_nSoloModeQueries, 1);
}

// Two members use slots 1 and 3, and slot 3 controls member 1.
TEST_F(Hud, TwoMembersUseSlotsOneAndThree) {
    m_client.partyCount = 2;
    m_client.members[1] = hudtest::Member("Second", 20, 20, 0, 0);
    CQVGuiMainInterface& hud = Build();
    hud.Draw(0.0f);
    EXPECT_TRUE(hud.m_aSlots[0].m_cPortrait.IsVisible());
    EXPECT_FALSE(hud.m_aSlots[1].m_cPortrait.IsVisible());
    EXPECT_TRUE(hud.m_aSlots[2].m_cPortrait.IsVisible());
    EXPECT_EQ(hud.m_aSlots[2].m_sFirstName, "Second");
    hud.m_aSlots[2].m_cButton.HandleInputEvent(39, 1);
    ASSERT_EQ(m_client.changedTo.size(), 1u);
    EXPECT_EQ(m_client.changedTo[0], 1);
    // A member without psi: the bar shows 0 of 1 and the tool tip has no
    // psi line.
    EXPECT_EQ(hud.m_aSlots[2].m_cPsi.GetMaxValue(), 1);
    EXPECT_EQ(hud.m_aSlots[2].m_cPsi.GetCurValue(), 0);
    hud.m_aSlots[2].m_cButton.UpdateToolTipText();
    const std::string noPsi = hud.m_aSlots[2].m_cButton.m_sSlotToolTip.CStr();
    EXPECT_EQ(std::count(noPsi.begin(), noPsi.end(), '\n'), 3) << noPsi;
    hud.m_aSlots[0].m_cButton.UpdateToolTipText();
    const std::string withPsi = hud.m_aSlots[0].m_cButton.m_sSlotToolTip.CStr();
    EXPECT_EQ(std::count(withPsi.begin(), withPsi.end(), '\n'), 4) << withPsi;
    EXPECT_NE(withPsi.find(": 30/40"), std::string::npos);
    EXPECT_NE(withPsi.find(": 10/20"), std::string::npos);
}

// Marks: dead shows the disabled mark without stacks; debilitated sets
// 47915 until it ends; the level-up mark and its sound.
TEST_F(Hud, PortraitMarks) {
    CQVGuiMainInterface& hud = Build();
    CQVGuiMainInterfaceChar& leader = hud.m_aSlots[0];
    m_client.members[0].m_nGoodEffects = 3;
    m_client.members[0].m_nBadEffects = 2;
    hud.Draw(0.0f);
    EXPECT_EQ(leader.m_nGoodEffects, 3);
    EXPECT_EQ(leader.m_nBadEffects, 2);
    m_client.members[0].m_bDisabled = 1;
    hud.Draw(0.0f);
    EXPECT_TRUE(leader.m_cDisabled.IsVisible());
    EXPECT_EQ(leader.m_nGoodEffects, 0);
    EXPECT_EQ(leader.m_nBadEffects, 0);

    m_client.members[0].m_bDisabled = 0;
    m_client.members[0].m_bDebilitated = 1;
    hud.Draw(0.0f);
    EXPECT_TRUE(leader.m_cDebilitated.IsVisible());
    EXPECT_FALSE(leader.m_cDisabled.IsVisible());
    EXPECT_EQ(hud.m_nCombatMessageId, 47915u);
    m_client.members[0].m_bDebilitated = 0;
    hud.Draw(0.0f);
    EXPECT_FALSE(leader.m_cDebilitated.IsVisible());
    EXPECT_EQ(hud.m_nCombatMessageId, 111303u);

    // A companion levels up on its own and shows no mark; the player
    // creature shows the mark and asks for the sound once.
    m_client.partyCount = 2;
    m_client.members[1] = hudtest::Member("Comp", 20, 20, 0, 0);
    m_client.members[1].m_bCanLevelUp = 1;
    m_client.members[1].m_bLevelUpSound = 1;
    m_client.members[0].m_bCanLevelUp = 1;
    m_client.members[0].m_bIsPlayerCreature = 1;
    m_client.members[0].m_bLevelUpSound = 1;
    m_client.autoLevelCompanions = 1;
    const int before = m_gui.m_nStatusUpdates;
    hud.Draw(0.0f);
    hud.Draw(0.0f);
    EXPECT_EQ(m_client.autoLevelUps, std::vector<int>{1});
    EXPECT_FALSE(hud.m_aSlots[2].m_cLevelUp.IsVisible());
    EXPECT_TRUE(leader.m_cLevelUp.IsVisible());
    EXPECT_EQ(m_gui.m_nStatusUpdates - before, 1);
    EXPECT_EQ(m_gui.m_nLastStatusCode, 100);
}

// The leader's good stack of 7 icons at scalar 1 steps by 7 with one pixel
// less after the first and the third; stacks are capped at 9 and 5.
TEST_F(Hud, EffectStacks) {
    CQVGuiMainInterface& hud = Build();
    auto ys = [&](int slot, int good) {
        m_rec.Clear();
        hud.m_aSlots[slot].DrawStack(0.0f, slot == 0, good);
        std::vector<int> out;
        for (const std::string& line : m_rec.Only("Image")) {
            if (line.find(good ? "hud_goodeffect" : "hud_badeffect") == std::string::npos)
                continue;
            std::istringstream in(line);
            std::string kind, tex;
            int x = 0, y = 0;
            in >> kind >> tex >> x >> y;
            out.push_back(y);
        }
        return out;
    };
    hud.m_aSlots[0].m_nGoodEffects = 7;
    const std::vector<int> seven = ys(0, 1);
    ASSERT_EQ(seven.size(), 7u);
    std::vector<int> steps;
    for (size_t i = 1; i < seven.size(); ++i)
        steps.push_back(seven[i] - seven[i - 1]);
    EXPECT_EQ(steps, (std::vector<int>{6, 7, 6, 7, 7, 7}));
    hud.m_aSlots[0].m_nGoodEffects = 12;
    EXPECT_EQ(ys(0, 1).size(), 9u);
    hud.m_aSlots[1].m_nBadEffects = 12;
    EXPECT_EQ(ys(1, 0).size(), 5u);
}

// 2 hides 3 and 4 hides 5 (and the reverse); each notice shows 4 seconds
// and asks for its sound once.
TEST_F(Hud, StatusNotices) {
    CQVGuiMainInterface& hud = Build();
    CQVGuiMainInterfaceStatus* n = hud.m_aNotices;
    m_gui.ShowFlashingStatus(3);
    m_gui.ShowFlashingStatus(2);
    EXPECT_FALSE(n[3].IsVisible());
    EXPECT_TRUE(n[2].IsVisible());
    m_gui.ShowFlashingStatus(3);
    EXPECT_FALSE(n[2].IsVisible());
    m_gui.ShowFlashingStatus(5);
    m_gui.ShowFlashingStatus(4);
    EXPECT_FALSE(n[5].IsVisible());
    EXPECT_TRUE(n[4].IsVisible());
    m_gui.ShowFlashingStatus(0);
    const int before = m_gui.m_nStatusUpdates;
    hud.Draw(3.9f);
    EXPECT_TRUE(n[3].IsVisible());
    EXPECT_TRUE(n[0].IsVisible());
    EXPECT_EQ(m_gui.m_nStatusUpdates - before, 2) << "types 3 and 4 sound, type 0 does not";
    EXPECT_EQ(m_gui.m_nLastStatusCode, 101);
    hud.Draw(0.2f);
    EXPECT_FALSE(n[3].IsVisible());
    EXPECT_FALSE(n[4].IsVisible());
    EXPECT_EQ(m_gui.m_nStatusUpdates - before, 2);
}

// A sixth text for one object drops the oldest and leaves five stacked a
// line apart above the newest; the alpha is the share of life left.
TEST_F(Hud, FloatingTexts) {
    CQVGuiMainInterface& hud = Build();
    m_client.anchor.m_fReticleX = 400.0f;
    m_client.anchor.m_fReticleY = 300.0f;
    std::vector<CQVGuiFloatyText*> made;
    for (int i = 0; i < 6; ++i) {
        m_gui.AddFloatyText(1, CQelString(("t" + std::to_string(i)).c_str()), CGuiInGame::COLOR_WHITE, 2.0f);
        made.push_back(hud.GetFloatyText(hud.GetFloatyTextCount() - 1));
    }
    m_gui.AddFloatyText(2, CQelString("other"), CGuiInGame::COLOR_RED, 4.0f);
    ASSERT_EQ(hud.GetFloatyTextCount(), 6);
    EXPECT_EQ(hud.GetFloatyText(0), made[1]) << "the oldest went";
    const CQVGuiExtent newest = made[5]->GetExtent();
    EXPECT_EQ(newest.m_nLeft, 300);
    EXPECT_EQ(newest.m_nWidth, 200);
    ASSERT_GT(newest.m_nHeight, 0);
    EXPECT_EQ(newest.m_nTop, 300 - 32 - newest.m_nHeight);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(made[i]->m_nLines, 6 - i);
        EXPECT_EQ(made[i]->GetExtent().m_nTop, newest.m_nTop - (5 - i) * newest.m_nHeight);
    }
    hud.Update(1.0f);
    EXPECT_FLOAT_EQ(made[5]->m_cText.m_cParams.m_fAlpha, 0.5f);
    hud.Update(1.0f);
    ASSERT_EQ(hud.GetFloatyTextCount(), 1) << "the texts of 2 seconds are gone";
    EXPECT_EQ(hud.GetFloatyText(0)->m_oidObject, 2u);
}

// The floating texts draw in the HUD's full-screen viewport without filling
// it: a fill would paint the whole area and HUD black while a text shows.
// Each text has its black outline: four copies a pixel off on the
// diagonals, then the text.
TEST_F(Hud, FloatingTextsLeaveTheScreenUnderThem) {
    CQVGuiMainInterface& hud = Build();
    m_client.anchor.m_fReticleX = 400.0f;
    m_client.anchor.m_fReticleY = 300.0f;
    m_gui.AddFloatyText(1, CQelString("+100"), CGuiInGame::COLOR_WHITE, 2.0f);
    ASSERT_EQ(hud.GetFloatyTextCount(), 1);
    m_rec.Clear();
    hud.Draw(0.0f);
    std::vector<std::pair<int, int>> at;
    for (const std::string& line : m_rec.Lines()) {
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "String '+100' font %*s rect %d %d", &x, &y) == 2)
            at.emplace_back(x, y);
        if (line.rfind("Viewport", 0) == 0) {
            EXPECT_NE(line.find("fill -1 -1 -1"), std::string::npos) << line;
        }
    }
    ASSERT_EQ(at.size(), 5u) << "the outline's four copies and the text";
    const std::pair<int, int> text = at.back();
    const std::pair<int, int> outline[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(at[i].first - text.first, outline[i].first) << i;
        EXPECT_EQ(at[i].second - text.second, outline[i].second) << i;
    }
}

// Giving an item: hovering a portrait names the member and whether it can
// use the item; the click completes the use through the leader.
TEST_F(Hud, PartyItemUse) {
    m_client.partyCount = 3;
    m_client.members[1] = hudtest::Member("Second", 20, 20, 0, 0);
    m_client.members[2] = hudtest::Member("Third", 20, 20, 0, 0);
    static std::vector<uint64_t> used;
    used.clear();
    g_cQVGuiMainInterfaceServices.CanMemberUseItem = [](int member, uint64_t) { return member == 2 ? 1 : 0; };
    g_cQVGuiMainInterfaceServices.UseItemOnChosenMember = [](uint64_t item) {
        used.push_back(item);
        return 1;
    };
    CQVGuiMainInterface& hud = Build();
    // Both of the button's borders take the new green of the palette.
    EXPECT_TRUE(hud.m_cPartyItemButton.m_cBorder.m_cParams.m_vColor == CGuiInGame::COLOR_NEW_GREEN);
    EXPECT_TRUE(hud.m_cPartyItemButton.m_cHilight.m_cParams.m_vColor == CGuiInGame::COLOR_NEW_GREEN);
    m_gui.m_bChoosingPartyMember = 1;
    m_gui.m_oidItemToUse = 0x123;
    m_gui.m_nChosenPartyMember = -1;
    hud.Draw(0.0f);
    EXPECT_TRUE(hud.m_cPartyItemButton.IsVisible());
    EXPECT_EQ(hud.m_cPartyItemButton.GetText(), "gui124446\ngui124449");
    hud.m_aSlots[2].m_cButton.HandleInputEvent(0, 1);
    hud.Draw(0.0f);
    EXPECT_EQ(hud.m_cPartyItemButton.GetText(), "gui124447 Third\ngui124449");
    hud.m_aSlots[1].m_cButton.HandleInputEvent(0, 1);
    hud.Draw(0.0f);
    EXPECT_EQ(hud.m_cPartyItemButton.GetText(), "gui124448 Second\ngui124449");
    hud.m_aSlots[1].m_cButton.HandleInputEvent(1, 1);
    EXPECT_EQ(m_gui.m_nChosenPartyMember, -1);
    hud.m_aSlots[2].m_cButton.HandleInputEvent(39, 1);
    EXPECT_EQ(m_gui.m_nChosenPartyMember, 2);
    EXPECT_EQ(used, std::vector<uint64_t>{0x40000123});
    m_gui.ResetPartyMemberItemUse();
    hud.Draw(0.0f);
    EXPECT_FALSE(hud.m_cPartyItemButton.IsVisible());
    // A form's message shows for its seconds, disabled.
    m_gui.ShowHudMessage(124098, 1.0f);
    hud.Draw(0.5f);
    EXPECT_TRUE(hud.m_cPartyItemButton.IsVisible());
    EXPECT_FALSE(hud.m_cPartyItemButton.IsEnabled());
    EXPECT_EQ(hud.m_cPartyItemButton.GetText(), "gui124098");
    hud.Draw(0.6f);
    EXPECT_FALSE(hud.m_cPartyItemButton.IsVisible());
}

// Without a player character the HUD neither draws nor takes input.
TEST_F(Hud, NothingWithoutAPlayerCharacter) {
    CQVGuiMainInterface& hud = Build();
    m_client.playerId = CQVGuiMainInterface::kNoObject;
    m_rec.Clear();
    hud.Draw(0.0f);
    EXPECT_TRUE(m_rec.Lines().empty());
    EXPECT_EQ(hud.HandleInputEvent(39, 1), 0);
    m_client.playerId = 0x80000001;
    hud.Draw(0.0f);
    EXPECT_FALSE(m_rec.Only("Image").empty());
}

}  // namespace

namespace {

// Under another owner (the top menu) a slot binds the same controls but its
// button gets no handlers.
TEST_F(Hud, SlotUnderAnotherOwnerHasNoHandlers) {
    CQVGuiPanel owner(&m_man);
    owner.StartLoadFromLayout(CResRef("mipc28x6_p"), 1, 1);
    CQVGuiMainInterfaceChar slot;
    slot.Initialize(&owner, 1);
    owner.StopLoadFromLayout();
    EXPECT_EQ(slot.m_cPortrait.GetTag(), "LBL_CHAR1");
    EXPECT_EQ(slot.m_cButton.GetTag(), "BTN_CHAR1");
    EXPECT_EQ(slot.m_cButton.GetEventCount(), 0);
    EXPECT_EQ(slot.m_cButton.GetUserValue(), 1);
    CQVGuiMainInterface& hud = Build();
    EXPECT_EQ(hud.m_aSlots[0].m_cButton.GetEventCount(), 4);
}

}  // namespace
