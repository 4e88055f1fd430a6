// The HUD's action bar, target menu, target indicator, action queue and
// minimap on the demo layout, with a scripted client world behind the
// HUD's services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVCCreature.h"
#include "HudFixture.h"

namespace {

using hudtest::Hud;

constexpr uint64_t kDoor = 1;
constexpr uint64_t kFoe = 2;

// The world the HUD sees: lists per column, target kinds, object views,
// the queue and the map; and what the HUD asked of it.
struct World {
    std::vector<CQVGuiInterfaceAction> personal[7];
    std::vector<CQVGuiInterfaceAction> target[2][3];
    int kindOf[3] = {-1, 0, 3};
    CQVGuiHudObjectView views[3];
    int playerCombat = 0;
    int roundActions = 0;
    CQVGuiHudQueue queue;
    int hasQueue = 1;
    CQVGuiHudMap map;
    std::vector<uint32_t> fog;
    CQVGuiHudRemembered remembered;
    std::vector<uint32_t> ran;
    std::vector<std::string> calls;
};

World*& CurrentWorld() {
    static World* world = nullptr;
    return world;
}

void Fill(const std::vector<CQVGuiInterfaceAction>& from, CQelArrayList<CQVGuiInterfaceAction>& list) {
    for (const CQVGuiInterfaceAction& a : from)
        list.Add(a);
}

void InstallWorld(World* world) {
    CurrentWorld() = world;
    CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    s.GetPersonalActions = [](int column, CQelArrayList<CQVGuiInterfaceAction>& list) {
        Fill(CurrentWorld()->personal[column], list);
    };
    s.GetTargetKind = [](uint64_t target) { return target <= 2 ? CurrentWorld()->kindOf[target] : -1; };
    s.GetTargetActions = [](uint64_t target, int column, CQelArrayList<CQVGuiInterfaceAction>& list) {
        if (target == kDoor || target == kFoe)
            Fill(CurrentWorld()->target[target - 1][column], list);
    };
    s.GetObjectView = [](uint64_t object, CQVGuiHudObjectView* out) {
        if (object != kDoor && object != kFoe)
            return 0;
        *out = CurrentWorld()->views[object];
        return 1;
    };
    s.GetTargetInfo = [](uint64_t object, CQVGuiHudTargetInfo* out) {
        if (object != kDoor && object != kFoe)
            return 0;
        out->m_sName = object == kDoor ? "Door" : "Raider";
        return 1;
    };
    s.HasActionTarget = [](uint64_t target) { return target == kDoor || target == kFoe ? 1 : 0; };
    s.RunAction = [](const CQVGuiInterfaceAction& entry) {
        CurrentWorld()->ran.push_back(entry.m_nActionId);
        CurrentWorld()->calls.push_back("run");
    };
    s.GetPlayerCombatMode = [] { return CurrentWorld()->playerCombat; };
    s.SetPlayerCombatMode = [](int on) { CurrentWorld()->calls.push_back("combat" + std::to_string(on)); };
    s.ClearQueuedCombatActions = [] { CurrentWorld()->calls.push_back("clearQueued"); };
    s.ServerClearAllActions = [](int flag) { CurrentWorld()->calls.push_back("clearAll" + std::to_string(flag)); };
    s.GetRemembered = [](CQVGuiHudRemembered* out) {
        *out = CurrentWorld()->remembered;
        return 1;
    };
    s.HandleClientInput = [](int event) { CurrentWorld()->calls.push_back("input" + std::to_string(event)); };
    s.GetRoundActionCount = [] { return CurrentWorld()->roundActions; };
    s.RemoveLastRoundAction = [] { CurrentWorld()->calls.push_back("removeLast"); };
    s.CancelAllActions = [] { CurrentWorld()->calls.push_back("cancelAll"); };
    s.GetActionQueue = [](CQVGuiHudQueue* out) {
        *out = CurrentWorld()->queue;
        return CurrentWorld()->hasQueue;
    };
    s.GetPowerIcon = [](int power) { return power == 7 ? CResRef("ip_power7") : CResRef(); };
    s.GetItemIcon = [](uint64_t item) { return item == 9 ? CResRef("ii_item9") : CResRef(); };
    s.GetFeatIcon = [](int feat) { return feat == 3 ? CResRef("if_feat3") : CResRef(); };
    s.TextureExists = [](const CResRef& name) { return name != CResRef("ip_power7") ? 1 : 0; };
    s.GetMap = [](CQVGuiHudMap* out) {
        *out = CurrentWorld()->map;
        out->m_pExplored = CurrentWorld()->fog.empty() ? nullptr : CurrentWorld()->fog.data();
        return 1;
    };
}

CQVGuiInterfaceAction Entry(uint32_t id, const char* name, int usable = 1, int reason = 0, uint64_t target = kDoor) {
    CQVGuiInterfaceAction a;
    a.m_sText = name;
    a.m_nActionId = id;
    a.m_pCallback = static_cast<CQVGuiActionCallback>(&CQVCCreature::ActionMenuAttack);
    a.m_oidTarget = target;
    a.m_cIcon = CResRef((std::string("icon") + std::to_string(id)).c_str());
    a.SetAvailable(usable, reason);
    return a;
}

class HudActions : public Hud {
protected:
    void SetUp() override {
        Hud::SetUp();
        InstallWorld(&m_world);
    }
    void TearDown() override {
        g_nIosActionSelected = -1;
        CurrentWorld() = nullptr;
        Hud::TearDown();
    }
    CQVGuiMainInterface& BuildWith() {
        CQVGuiMainInterface& hud = Build();
        InstallWorld(&m_world);
        return hud;
    }
    World m_world;
};

// One entry hides the arrows and does not step; with several, Next from
// nothing selected shows the second entry, Prev the last, and both wrap.
TEST_F(HudActions, SteppingAPersonalColumn) {
    m_world.personal[0] = {Entry(10, "a")};
    m_world.personal[1] = {Entry(20, "a"), Entry(21, "b"), Entry(22, "c")};
    CQVGuiMainInterface& hud = BuildWith();
    hud.PopulateMenus(0);
    EXPECT_FALSE(hud.m_aColumns[0].m_cUpArrow.IsVisible());
    EXPECT_FALSE(hud.m_aColumns[0].m_cDownArrow.IsVisible());
    hud.SelectNextPersonalAction(0);
    EXPECT_EQ(hud.m_aSelectedActionIds[0], -1);
    EXPECT_TRUE(hud.m_aColumns[1].m_cUpArrow.IsVisible());
    EXPECT_EQ(hud.m_aColumns[2].m_bEmpty, 1);

    struct Step {
        int32_t from;
        int forward;
        int32_t to;
    };
    const Step steps[] = {{-1, 1, 21}, {-1, 0, 22}, {22, 1, 20}, {20, 0, 22}, {99, 1, 21}, {21, 0, 20}};
    for (const Step& st : steps) {
        hud.m_aSelectedActionIds[1] = st.from;
        m_man.m_nLastGuiSound = -1;
        if (st.forward)
            hud.SelectNextPersonalAction(1);
        else
            hud.SelectPrevPersonalAction(1);
        EXPECT_EQ(hud.m_aSelectedActionIds[1], st.to) << st.from << (st.forward ? " next" : " prev");
        EXPECT_EQ(m_man.m_nLastGuiSound, 7);
    }
    // The down arrow steps forward through its handler; the icon shows
    // the selected entry.
    hud.m_aSelectedActionIds[1] = -1;
    hud.m_aColumns[1].m_cDownArrow.HandleInputEvent(39, 1);
    EXPECT_EQ(hud.m_aSelectedActionIds[1], 21);
    EXPECT_EQ(hud.m_nPersonalColumnScrolled, 1);
    hud.PopulateMenus(0);
    EXPECT_EQ(hud.m_aColumns[1].m_cIcon.m_cBorder.m_cParams.m_cFill, CResRef("icon21"));
}

// The target columns keep their choice per target kind.
TEST_F(HudActions, TargetSelectionsAreKeptPerKind) {
    m_world.target[0][0] = {Entry(1013, "open"), Entry(1014, "bash")};
    m_world.target[1][0] = {Entry(1, "attack"), Entry(2, "flurry"), Entry(3, "power")};
    CQVGuiMainInterface& hud = BuildWith();
    hud.SetTarget(kDoor, 0);
    hud.PopulateMenus(0);
    hud.m_cTargetMenu.SelectNextAction(0);
    EXPECT_EQ(hud.m_cTargetMenu.GetSelectedId(0), 1014);
    hud.SetTarget(kFoe, 0);
    hud.PopulateMenus(0);
    EXPECT_EQ(hud.m_cTargetMenu.GetSelectedId(0), -1);
    hud.m_cTargetMenu.SelectPrevAction(0);
    EXPECT_EQ(hud.m_cTargetMenu.GetSelectedId(0), 3);
    hud.SetTarget(kDoor, 0);
    hud.PopulateMenus(0);
    EXPECT_EQ(hud.m_cTargetMenu.GetSelectedId(0), 1014);
    EXPECT_EQ(hud.m_cTargetMenu.m_aColumns[0].m_cIcon.m_cBorder.m_cParams.m_cFill, CResRef("icon1014"));
    // No kind: no remembered choice, empty columns.
    hud.SetTarget(CQVGuiMainInterface::kNoObject, 0);
    hud.PopulateMenus(0);
    EXPECT_EQ(hud.m_cTargetMenu.m_nTargetKind, -1);
    EXPECT_EQ(hud.m_cTargetMenu.GetSelectedId(0), -1);
    EXPECT_EQ(hud.m_cTargetMenu.m_aColumns[0].m_bEmpty, 1);
    EXPECT_FALSE(hud.m_cTargetMenu.IsShown());
}

// Refusals explain themselves (reason 0 only sounds); an accepted entry
// out of combat sounds, runs, flashes over 0.2 s and clears the server
// creature's actions; a hostile target's entry enters combat.
TEST_F(HudActions, PerformingEntries) {
    m_world.personal[0] = {Entry(30, "refused3", 0, 3)};
    m_world.personal[1] = {Entry(31, "refused0", 0, 0)};
    m_world.personal[2] = {Entry(32, "fine")};
    m_world.target[1][0] = {Entry(1, "attack", 1, 0, kFoe)};
    CQVGuiMainInterface& hud = BuildWith();
    hud.PopulateMenus(0);

    hud.DoPersonalAction(1);
    EXPECT_EQ(m_man.m_nLastGuiSound, 2);
    EXPECT_EQ(hud.m_fActionMessageTimer, -1.0f);

    hud.m_aColumns[0].m_cIcon.HandleInputEvent(39, 1);
    EXPECT_EQ(m_man.m_nLastGuiSound, 2);
    EXPECT_EQ(hud.m_nActionMessage, 38615u);
    EXPECT_FLOAT_EQ(hud.m_fActionMessageTimer, 5.0f);
    hud.UpdateActionDescription();
    EXPECT_EQ(hud.m_cActionDescription.GetText(), "gui38615");
    hud.m_fActionMessageTimer = 1.25f;
    hud.UpdateActionDescription();
    EXPECT_FLOAT_EQ(hud.m_cActionDescription.m_cText.m_cParams.m_fAlpha, 0.5f);
    EXPECT_TRUE(m_world.ran.empty());

    hud.DoPersonalAction(2);
    EXPECT_EQ(m_man.m_nLastGuiSound, 6);
    EXPECT_EQ(m_world.ran, std::vector<uint32_t>{32});
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"clearQueued", "run", "clearAll0"}));
    CQVGuiMainInterfaceAction& column = hud.m_aColumns[2];
    const float steps[][2] = {{0.05f, 0.5f}, {0.06f, 0.0f}, {0.05f, 0.5f}, {0.06f, 1.0f}};
    for (const auto& st : steps) {
        const float expected = st[1];
        column.Update(st[0]);
        EXPECT_NEAR(column.m_cIcon.m_cBorder.m_cParams.m_fAlpha, expected, 1e-4);
    }
    EXPECT_EQ(column.m_nFlashSteps, 0);

    m_world.calls.clear();
    hud.SetTarget(kFoe, 0);
    hud.PopulateMenus(0);
    hud.DoTargetAction(0);
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"clearQueued", "run", "combat1", "clearAll0"}));
    EXPECT_EQ(hud.m_nCombatMessageId, 111303u);

    // In combat while auto-paused the pause lifts and nothing is cleared.
    m_world.calls.clear();
    m_world.playerCombat = 1;
    m_client.autoPaused = 1;
    hud.DoTargetAction(0);
    EXPECT_EQ(m_world.calls, std::vector<std::string>{"run"});
    EXPECT_EQ(m_gui.m_nPausedReason, 10);
}

// The menu stays in its region and keeps its place for half a second after
// the mouse leaves it.
TEST_F(HudActions, TargetMenuPlacement) {
    m_world.target[0][0] = {Entry(1013, "open")};
    CQVGuiMainInterface& hud = BuildWith();
    CQVGuiTargetActionMenu& menu = hud.m_cTargetMenu;
    const CQVGuiExtent g = menu.m_cRegion;
    ASSERT_GT(g.m_nWidth, 0);
    ASSERT_GT(g.m_nHeight, 0);
    hud.SetTarget(kDoor, 0);
    struct Case {
        int kind;
        float x, y;
    };
    const Case cases[] = {{1, 4000.0f, 300.0f}, {1, -50.0f, -50.0f}, {2, 100.0f, 5000.0f}, {1, 400.0f, 160.0f}};
    for (const Case& c : cases) {
        m_world.views[kDoor].m_nMenuKind = c.kind;
        m_world.views[kDoor].m_fMenuX = c.x;
        m_world.views[kDoor].m_fMenuY = c.y;
        hud.PopulateMenus(0);
        const CQVGuiExtent& e = menu.m_cExtent;
        EXPECT_TRUE(menu.IsShown());
        EXPECT_GE(e.m_nLeft, g.m_nLeft) << c.x;
        EXPECT_LE(e.m_nLeft + e.m_nWidth, g.m_nLeft + g.m_nWidth) << c.x;
        EXPECT_GE(e.m_nTop, g.m_nTop) << c.y;
        EXPECT_LE(e.m_nTop + e.m_nHeight, g.m_nTop + g.m_nHeight) << c.y;
    }
    // In front: the bottom sits 32 pixels above the point.
    EXPECT_EQ(menu.m_cExtent.m_nTop + menu.m_cExtent.m_nHeight, 160 - 32);
    EXPECT_EQ(menu.m_cExtent.m_nLeft, 400 - menu.m_cExtent.m_nWidth / 2);

    const CQVGuiExtent before = menu.m_cExtent;
    const CQVGuiExtent& name = menu.m_cName.GetExtent();
    ASSERT_NE(hud.HitCheckMouse(before.m_nLeft + name.m_nLeft + 1, before.m_nTop + name.m_nTop + 1), nullptr);
    m_world.views[kDoor].m_fMenuX = 200.0f;
    hud.PopulateMenus(0);
    EXPECT_EQ(menu.m_cExtent.m_nLeft, before.m_nLeft) << "it does not follow under the mouse";
    hud.HitCheckMouse(0, 599);
    EXPECT_FLOAT_EQ(menu.m_fHoldTimer, 0.5f);
    menu.StepTimers(0.3f);
    hud.PopulateMenus(0);
    EXPECT_EQ(menu.m_cExtent.m_nLeft, before.m_nLeft);
    menu.StepTimers(0.3f);
    hud.PopulateMenus(0);
    EXPECT_EQ(menu.m_cExtent.m_nLeft, 200 - menu.m_cExtent.m_nWidth / 2);
    EXPECT_EQ(menu.IsTargetActionMenuControl(&menu.m_cHealth), 1);
    EXPECT_EQ(menu.IsTargetActionMenuControl(&menu.m_aColumns[2].m_cDownArrow), 2);
    EXPECT_EQ(menu.IsTargetActionMenuControl(&hud.m_cPause), 0);
}

// Reticle sizes by distance and kind; the pulse in combat; a target behind
// the camera on the right half gets the left-edge arrow at 0 degrees.
TEST_F(HudActions, IndicatorSizesAndEdgeArrows) {
    CQVGuiMainInterface& hud = BuildWith();
    const CQVGuiExtent r = hud.m_cTargetMenu.m_cRegion;
    struct Case {
        uint64_t object;
        int type;
        float d;
        int size;
    };
    const Case cases[] = {{kFoe, 5, 25.0f, 64},    {kFoe, 5, 400.0f, 36},   {kFoe, 5, 900.0f, 16},
                          {kFoe, 5, 5000.0f, 16},  {kDoor, 10, 100.0f, 32}, {kDoor, 10, 400.0f, 32},
                          {kDoor, 9, 49.0f, 52},   {kDoor, 7, 10.0f, 64}};
    for (const Case& c : cases) {
        CQVGuiHudObjectView& v = m_world.views[c.object];
        v.m_nType = c.type;
        v.m_fDistanceSq = c.d;
        v.m_nReticleKind = 1;
        v.m_fReticleX = 400.0f;
        v.m_fReticleY = 120.0f;
        hud.SetTarget(c.object, 0);
        hud.UpdateIndicator(0.0f);
        EXPECT_TRUE(hud.m_cIndicator.IsVisible());
        EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nWidth, c.size) << c.type << " at " << c.d;
        EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nLeft, 400 - c.size / 2);
    }
    CQVGuiHudObjectView& foe = m_world.views[kFoe];
    foe.m_fDistanceSq = 400.0f;
    foe.m_bHostile = 1;
    m_client.combatMode = 1;
    hud.SetTarget(kDoor, 0);
    hud.SetTarget(kFoe, 0);
    hud.UpdateIndicator(0.0f);
    EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nWidth, 36 + 64);
    EXPECT_EQ(hud.m_cIndicator.m_cBorder.m_cParams.m_cFill, CResRef("combatreticle"));
    hud.UpdateIndicator(0.25f);
    EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nWidth, 36 + 32);
    hud.UpdateIndicator(0.5f);
    EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nWidth, 36);

    foe.m_nReticleKind = 2;
    foe.m_fReticleX = 700.0f;
    foe.m_fReticleY = 120.0f;
    hud.UpdateIndicator(0.0f);
    EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nLeft, r.m_nLeft);
    EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nWidth, 32);
    EXPECT_EQ(hud.m_cIndicator.m_cBorder.m_cParams.m_fFillRotation, 0.0f);
    EXPECT_EQ(hud.m_cIndicator.m_cBorder.m_cParams.m_cFill, CResRef("hostilearrow"));
    foe.m_fReticleX = 100.0f;
    hud.UpdateIndicator(0.0f);
    EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nLeft, r.m_nLeft + r.m_nWidth - 32);
    EXPECT_EQ(hud.m_cIndicator.m_cBorder.m_cParams.m_fFillRotation, 180.0f);
    // In front but above the region: the top-edge arrow at 270 degrees.
    foe.m_nReticleKind = 1;
    foe.m_fReticleX = 400.0f;
    foe.m_fReticleY = static_cast<float>(r.m_nTop);
    hud.UpdateIndicator(0.0f);
    EXPECT_EQ(hud.m_cIndicator.GetExtent().m_nTop, r.m_nTop);
    EXPECT_EQ(hud.m_cIndicator.m_cBorder.m_cParams.m_fFillRotation, 270.0f);

    // The hover reticle: half transparent inside the region, none within 32
    // pixels of its edge.
    hud.m_oidHover = kDoor;
    CQVGuiHudObjectView& door = m_world.views[kDoor];
    door.m_nReticleKind = 1;
    door.m_fReticleX = 400.0f;
    door.m_fReticleY = 120.0f;
    hud.UpdateStickyTarget();
    EXPECT_TRUE(hud.m_cHoverReticle.IsVisible());
    EXPECT_FLOAT_EQ(hud.m_cHoverReticle.m_cBorder.m_cParams.m_fAlpha, 0.5f);
    door.m_fReticleX = static_cast<float>(r.m_nLeft + 20);
    hud.UpdateStickyTarget();
    EXPECT_FALSE(hud.m_cHoverReticle.IsVisible());
}

// The controller walks the nine columns, skipping empty ones; cancel with
// no selection takes the last round action or clears everything.
TEST_F(HudActions, ControllerInput) {
    m_world.personal[0] = {Entry(40, "a")};
    m_world.personal[3] = {Entry(41, "b")};
    m_world.target[0][2] = {Entry(42, "c")};
    CQVGuiMainInterface& hud = BuildWith();
    hud.SetTarget(kDoor, 0);
    hud.PopulateMenus(0);
    const int expected[] = {0, 3, 8, 0};
    for (int column : expected) {
        hud.HandleInputEvent(48, 1);
        EXPECT_EQ(g_nIosActionSelected, column);
    }
    EXPECT_EQ(hud.m_aColumns[0].m_bHighlighted, 1);
    EXPECT_EQ(hud.m_cTargetMenu.m_aColumns[2].m_bHighlighted, 0);
    EXPECT_EQ(hud.GetActiveControl(), &hud.m_aColumns[0].m_cIcon);
    hud.HandleInputEvent(47, 1);
    EXPECT_EQ(g_nIosActionSelected, 8);
    hud.HandleInputEvent(39, 1);
    EXPECT_EQ(m_world.ran, std::vector<uint32_t>{42});
    hud.HandleInputEvent(40, 1);
    EXPECT_EQ(g_nIosActionSelected, -1);
    EXPECT_EQ(hud.m_cTargetMenu.m_aColumns[2].m_bHighlighted, 0);

    m_world.calls.clear();
    hud.HandleInputEvent(39, 1);
    m_world.roundActions = 2;
    hud.HandleInputEvent(40, 1);
    m_world.roundActions = 1;
    hud.m_fReticlePulse = 0.3f;
    hud.HandleInputEvent(40, 1);
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"input239", "removeLast", "cancelAll"}));
    EXPECT_EQ(hud.m_fReticlePulse, -1.0f);

    // A column that empties drops the selection.
    hud.HandleInputEvent(48, 1);
    EXPECT_EQ(g_nIosActionSelected, 0);
    m_world.personal[0].clear();
    hud.PopulateMenus(0);
    EXPECT_EQ(g_nIosActionSelected, -1);
    // With every column empty the selection rests without a highlight.
    m_world.personal[3].clear();
    hud.SetTarget(CQVGuiMainInterface::kNoObject, 0);
    hud.PopulateMenus(0);
    hud.HandleInputEvent(48, 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(hud.SelectableColumn(i)->m_bHighlighted, 0);
}

// Events other than the controller's walk, accept, cancel and the two
// secondary buttons do nothing, though the icon the walk rests on is the
// panel's active control.
TEST_F(HudActions, ControllerIgnoresOtherEvents) {
    m_world.personal[0] = {Entry(40, "a"), Entry(41, "b")};
    CQVGuiMainInterface& hud = BuildWith();
    hud.PopulateMenus(0);
    hud.HandleInputEvent(48, 1);
    ASSERT_EQ(hud.GetActiveControl(), &hud.m_aColumns[0].m_cIcon);
    m_world.calls.clear();
    for (int event : {500, 501, 505, 57}) {
        SCOPED_TRACE(event);
        hud.HandleInputEvent(event, 1);
        EXPECT_EQ(hud.m_aSelectedActionIds[0], -1);
        EXPECT_EQ(hud.m_nPersonalColumnScrolled, 0);
        EXPECT_TRUE(m_world.calls.empty());
    }
}

// Remembered selections: implants pick 1032 to 1035 in column 0, AI
// states 9 to 13 pick 1040 to 1044 in column 4, the last column value
// loses bit 29.
TEST_F(HudActions, RevertActionBarStates) {
    CQVGuiMainInterface& hud = BuildWith();
    struct Case {
        int implant, state, last;
        int32_t col0, col4, col5;
    };
    const Case cases[] = {{1, 9, -1, 1032, 1040, -1},
                          {4, 13, 0x20000005, 1035, 1044, 5},
                          {5, 8, 0, -1, -1, -1},
                          {0, 14, 0, -1, -1, -1}};
    for (const Case& c : cases) {
        for (int32_t& id : hud.m_aSelectedActionIds)
            id = -1;
        m_world.remembered.m_nImplant = c.implant;
        m_world.remembered.m_nAIState = c.state;
        m_world.remembered.m_nLastColumn = c.last;
        hud.RevertActionBarStates();
        EXPECT_EQ(hud.m_aSelectedActionIds[0], c.col0) << c.implant;
        EXPECT_EQ(hud.m_aSelectedActionIds[4], c.col4) << c.state;
        EXPECT_EQ(hud.m_aSelectedActionIds[5], c.col5) << c.last;
    }
}

// The icons of node types 12, 15, 46 and 63 with the round's actions; the
// first icon is faint while the round is idle; missing powers, items and
// feats give nothing; a missing texture takes the fallback.
TEST_F(HudActions, ActionQueueIcons) {
    CQVGuiMainInterface& hud = BuildWith();
    using Node = CQVGuiHudQueue::Node;
    using Round = CQVGuiHudQueue::Round;
    struct Case {
        int node;
        int roundType;  // 0: none
        const char* icon;
    };
    const Case cases[] = {
        {12, 1, "i_attack"},    {12, 0, ""},           {12, 13, ""},          {15, 0, "i_powerm"},
        {46, 0, "ii_item9"},    {63, 0, "i_attack"},   {63, 6, "i_equip"},    {63, 7, "i_unequip"},
        {63, 9, "i_powerm"},    {63, 10, "ii_item9"},  {63, 11, "if_feat3"},  {63, 13, "i_stancedef"},
        {63, 14, "i_swtchwpn"}, {63, 3, ""},
    };
    for (const Case& c : cases) {
        Node node;
        node.m_nType = c.node;
        node.m_nPower = 7;
        node.m_oidItem = 9;
        Round round;
        round.m_nType = c.roundType;
        round.m_nPower = 7;
        round.m_oidItem = 9;
        round.m_nFeat = 3;
        CResRef icon, fallback;
        hud.GetActionIcon(node, c.roundType != 0 ? &round : nullptr, icon, fallback);
        int count = 0;
        hud.m_aQueueIcons[0].m_cBorder.m_cParams.SetFillImage(CResRef(), 1);
        hud.ShowActionIcon(count, icon, fallback, 1, 0);
        EXPECT_EQ(count, c.icon[0] != '\0' ? 1 : 0) << c.node << "/" << c.roundType;
        if (count == 1) {
            EXPECT_EQ(hud.m_aQueueIcons[0].m_cBorder.m_cParams.m_cFill, CResRef(c.icon)) << c.node << "/" << c.roundType;
        }
    }
    Node missing;
    missing.m_nType = 15;
    missing.m_nPower = 8;
    CResRef icon, fallback;
    hud.GetActionIcon(missing, nullptr, icon, fallback);
    EXPECT_EQ(icon, CResRef());

    // A queue: a power node then an attack node with two round actions.
    CQVGuiHudQueue& q = m_world.queue;
    q.m_nNodes = 2;
    q.m_aNodes[0].m_nType = 15;
    q.m_aNodes[0].m_nPower = 7;
    q.m_aNodes[1].m_nType = 63;
    q.m_nRoundActions = 2;
    q.m_aRoundActions[0].m_nType = 1;
    q.m_aRoundActions[1].m_nType = 14;
    q.m_bBusy = 0;
    hud.UpdateActionQueue();
    const char* const queue[4] = {"i_powerm", "i_attack", "i_swtchwpn", nullptr};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hud.m_aQueueIcons[i].IsVisible(), queue[i] != nullptr ? 1 : 0) << i;
        if (queue[i] != nullptr) {
            EXPECT_EQ(hud.m_aQueueIcons[i].m_cBorder.m_cParams.m_cFill, CResRef(queue[i])) << i;
        }
    }
    EXPECT_FLOAT_EQ(hud.m_aQueueIcons[0].m_cBorder.m_cParams.m_fAlpha, 0.25f);
    EXPECT_FLOAT_EQ(hud.m_aQueueIcons[1].m_cBorder.m_cParams.m_fAlpha, 1.0f);
    q.m_bBusy = 1;
    hud.UpdateActionQueue();
    EXPECT_FLOAT_EQ(hud.m_aQueueIcons[0].m_cBorder.m_cParams.m_fAlpha, 1.0f);
}

// The leader at the middle of the authored map is drawn at the middle of
// the view at any zoom; the fog reads bit r * (W + 1) + k and never reads
// past the stored words.
TEST_F(HudActions, MinimapAndFog) {
    CQVGuiMainInterface& hud = BuildWith();
    CQVGuiHudMap& map = m_world.map;
    map.m_bHasData = 1;
    map.m_bHasLeader = 1;
    map.m_fLeaderX = 294.0f;
    map.m_fLeaderY = 147.0f;
    map.m_szModule = "demo";
    const CQVGuiExtent view = hud.m_cMapView;
    for (float zoom : {0.5f, 1.0f, 2.0f, 3.0f}) {
        map.m_fZoom = zoom;
        hud.m_bMapInitialized = 0;
        hud.DrawMap(0.0f);
        const CQVGuiExtent& e = hud.m_cMap.GetExtent();
        EXPECT_NEAR(e.m_nLeft + e.m_nWidth / 2.0, view.m_nWidth / 2.0, 1.0) << zoom;
        EXPECT_NEAR(e.m_nTop + e.m_nHeight / 2.0, view.m_nHeight / 2.0, 1.0) << zoom;
        EXPECT_TRUE(hud.m_cMinimapButton.IsVisible());
    }
    EXPECT_EQ(hud.m_cMap.m_cBorder.m_cParams.m_cFill, CResRef("lbl_mapdemo"));

    // A 4 x 2 grid (5 x 3 points), all explored but row 1 column 2.
    map.m_fZoom = 1.0f;
    map.m_nGridWidth = 4;
    map.m_nGridHeight = 2;
    map.m_nWords = 1;
    m_world.fog = {0xFFFFFFFFu & ~(1u << (1 * 5 + 2))};
    m_rec.Clear();
    hud.m_bMapInitialized = 0;
    hud.DrawMap(0.0f);
    EXPECT_EQ(hud.m_nFogQuads, 1);
    EXPECT_EQ(m_rec.Only("Quad blackdot").size(), 1u);
    // The dot of point (2, 1) is centred on it: 4 cells wide, in fractions
    // of the view.
    m_rec.Clear();
    hud.UpdateAndDrawFogOfWar(hud.m_cMap.GetExtent());
    EXPECT_EQ(m_rec.Only("Flush").size(), 1u) << "the fog is drawn with one flush";
    ASSERT_EQ(m_rec.Only("Quad").size(), 1u);

    // Words from a save too short for the grid: only the stored bits are
    // read.
    map.m_nGridWidth = 40;
    map.m_nGridHeight = 20;
    m_world.fog = {0u};
    hud.DrawMap(0.0f);
    EXPECT_GT(hud.m_nFogQuads, 0);
    EXPECT_LE(hud.m_nFogQuads, 32);

    // Without map data the button hides; the option hides it too.
    map.m_bHasData = 0;
    hud.DrawMap(0.0f);
    EXPECT_FALSE(hud.m_cMinimapButton.IsVisible());
    map.m_bHasData = 1;
    map.m_bOptionShown = 0;
    hud.DrawMap(0.0f);
    EXPECT_FALSE(hud.m_cMinimapButton.IsVisible());
}

}  // namespace

namespace {

// The client's action keys reach the HUD through the in-game GUI; the
// description names the entry under the mouse with its count.
TEST_F(HudActions, ActionKeysAndDescription) {
    CQVGuiInterfaceAction grenades = Entry(50, "Grenade");
    grenades.m_nCount = 3;
    m_world.personal[1] = {grenades, Entry(51, "Medpac")};
    m_world.target[1][1] = {Entry(60, "Power", 1, 0, kFoe), Entry(61, "Other", 1, 0, kFoe)};
    CQVGuiMainInterface& hud = BuildWith();
    hud.SetTarget(kFoe, 0);
    m_gui.RePopulateMainInterface();
    EXPECT_EQ(m_gui.GetTargetActionCount(), 2);
    EXPECT_NE(m_gui.IsTargetActionMenuControl(&hud.m_cTargetMenu.m_aColumns[1].m_cIcon), 0);
    m_gui.SelectNextPersonalAction(1);
    EXPECT_EQ(hud.m_aSelectedActionIds[1], 51);
    m_gui.SelectNextTargetAction(1);
    EXPECT_EQ(hud.m_cTargetMenu.GetSelectedId(1), 61);
    m_gui.DoTargetAction(1, 1);
    m_gui.DoPersonalAction(1, 1);
    EXPECT_EQ(m_world.ran, (std::vector<uint32_t>{61, 51}));

    hud.m_aSelectedActionIds[1] = 50;
    hud.m_aColumns[1].m_cIcon.HandleInputEvent(0, 1);
    EXPECT_EQ(hud.m_nFocusedColumn, 1);
    hud.m_aColumns[1].m_cIcon.SetActive(1);
    hud.UpdateActionDescription();
    EXPECT_EQ(hud.m_cActionDescription.GetText(), "Grenade (3)");
    EXPECT_TRUE(hud.m_cActionDescription.IsVisible());
    const CQVGuiExtent& e = hud.m_cActionDescription.GetExtent();
    EXPECT_EQ(e.m_nTop + e.m_nHeight, hud.m_nDescriptionBottom) << "the description grows upwards";
    hud.m_aColumns[1].m_cIcon.SetActive(0);
    hud.UpdateActionDescription();
    EXPECT_EQ(hud.m_cActionDescription.GetText(), "");
}

}  // namespace
