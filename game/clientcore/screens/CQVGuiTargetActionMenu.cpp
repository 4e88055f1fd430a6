/*
 * Keeps the target menu in step with the target: PopulateMenus classifies the target, refills one
 * action list per column, then refreshes the name line and the menu's place. The entry a column
 * shows is looked up anew from its list and the id remembered for the current target kind, so
 * m_nTargetKind has to be right before a selection is read. Initialize comes first, because it
 * measures the gaps that SetNameLabel later preserves when the name changes height. Game state is
 * reached through the optional function pointers of g_cQVGuiMainInterfaceServices, each tested for
 * null before its call.
 */
#include "CQVGuiTargetActionMenu.h"

#include "CQVGuiLayer.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"

namespace {

// Same order as the controls array in Initialize, which pairs the two by index.
const char* const kTargetMenuTags[4] = {"LBL_NAME", "LBL_NAMEBG", "LBL_HEALTHBG", "PB_HEALTH"};

// Fits a pixel gap into the byte that stores it: -4 becomes 0 and 300 becomes 255. The 64-bit
// argument lets the callers subtract int coordinates without overflow.
uint8_t TargetMenuGap(int64_t gap) {
    return static_cast<uint8_t>(gap < 0 ? 0 : gap > 255 ? 255 : gap);
}

}  // namespace

CQVGuiTargetActionMenu::CQVGuiTargetActionMenu() {
    // The array has no initializer of its own, so each cell is set here to -1, the value that
    // stands for no remembered selection.
    for (auto& row : m_aSelectedIds) {
        for (int32_t& id : row)
            id = -1;
    }
}

void CQVGuiTargetActionMenu::Initialize(CQVGuiMainInterface* hud) {
    m_pHud = hud;
    // Without a HUD nothing is bound or measured. m_pHud stays null, which Step, DoTargetAction
    // and PositionMenu test for.
    if (hud == nullptr)
        return;
    CQVGuiControl* const controls[4] = {&m_cName, &m_cNameBackground, &m_cHealthBackground, &m_cHealth};
    for (int i = 0; i < 4; ++i)
        hud->BindControl(*controls[i], kTargetMenuTags[i], 0, 1);
    for (int i = 0; i < kColumns; ++i) {
        m_aColumns[i].Initialize(hud, i, 1);
        m_aColumns[i].DimMainButton();
    }
    const CQVGuiExtent& name = m_cName.GetExtent();
    // The menu is as wide as its name line. The height stays 0 until PositionMenu works it out
    // from the controls.
    m_cExtent = CQVGuiExtent(0, 0, name.m_nWidth, 0);
    // The gaps are read from the untouched layout, before SetNameLabel resizes the name. With the
    // name at top 10 and height 20 its bottom is 30, so a bar at top 34 gives a gap of 4.
    const int64_t nameBottom = int64_t{name.m_nTop} + name.m_nHeight;
    m_nBarGap = TargetMenuGap(int64_t{m_cHealth.GetExtent().m_nTop} - nameBottom);
    m_nColumnGap = TargetMenuGap(int64_t{m_aColumns[0].m_cMainButton.GetExtent().m_nTop} - nameBottom);
    // Runs the layout once with empty text, so that the bar and the columns already sit relative
    // to the name's ideal height.
    SetNameLabel(CQelString());
}

int32_t CQVGuiTargetActionMenu::GetSelectedId(int column) const {
    // A kind of -1 means no usable target, and it must not reach the array as an index.
    if (m_nTargetKind < 0 || m_nTargetKind >= kKinds || column < 0 || column >= kColumns)
        return -1;
    return m_aSelectedIds[m_nTargetKind][column];
}

void CQVGuiTargetActionMenu::SetSelectedId(int column, int32_t id) {
    if (m_nTargetKind >= 0 && m_nTargetKind < kKinds && column >= 0 && column < kColumns)
        m_aSelectedIds[m_nTargetKind][column] = id;
}

// Nothing caches the result: it follows the list and the remembered id as they are at the moment
// of the call.
const CQVGuiInterfaceAction* CQVGuiTargetActionMenu::ShownEntry(int column) const {
    if (column < 0 || column >= kColumns)
        return nullptr;
    return CQVGuiMainInterface::FindShownEntry(m_aLists[column], GetSelectedId(column));
}

int CQVGuiTargetActionMenu::AnyEntries() const {
    for (const auto& list : m_aLists) {
        if (list.m_nCount > 0)
            return 1;
    }
    return 0;
}

void CQVGuiTargetActionMenu::PopulateMenus(int disabled, uint64_t target) {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    int kind = target != CQVGuiMainInterface::kNoObject && s.GetTargetKind != nullptr ? s.GetTargetKind(target) : -1;
    // Anything outside 0 to 3 collapses to -1, so a kind of 4 is handled like no target and the
    // table index stays in range.
    m_nTargetKind = static_cast<int8_t>(kind < -1 || kind >= kKinds ? -1 : kind);
    for (int i = 0; i < kColumns; ++i) {
        // Emptied before the fill, so that a column without a kind or a provider doesn't keep the
        // previous target's actions.
        m_aLists[i].m_nCount = 0;
        if (m_nTargetKind >= 0 && s.GetTargetActions != nullptr)
            s.GetTargetActions(target, i, m_aLists[i]);
        CQVGuiMainInterface::ShowColumn(m_aColumns[i], m_aLists[i], GetSelectedId(i), disabled);
    }
    // The name line goes before the place: SetNameLabel moves the bar and the columns, and
    // PositionMenu takes the menu's height from where they end up.
    UpdateNameLabel(target);
    PositionMenu(target);
}

void CQVGuiTargetActionMenu::Step(int column, int forward) {
    if (column < 0 || column >= kColumns)
        return;
    // StepSelection works on a local copy. The id is stored and the sound played only when it
    // reports a step.
    int32_t id = GetSelectedId(column);
    if (CQVGuiMainInterface::StepSelection(m_aLists[column], &id, forward)) {
        SetSelectedId(column, id);
        if (m_pHud != nullptr && m_pHud->GetManager() != nullptr)
            m_pHud->GetManager()->PlayGuiSound(7);
    }
}

void CQVGuiTargetActionMenu::SelectNextAction(int column) {
    Step(column, 1);
}

void CQVGuiTargetActionMenu::SelectPrevAction(int column) {
    Step(column, 0);
}

// Runs the entry a column shows, or refuses it with a sound and, for some reasons, a message in
// the name line.
void CQVGuiTargetActionMenu::DoTargetAction(int column) {
    if (m_pHud == nullptr || column < 0 || column >= kColumns)
        return;
    // Happens before the list is looked at, so a press on an empty column resets this too.
    m_pHud->ResetPartyMemberItemUse();
    if (m_aLists[column].m_nCount == 0)
        return;
    const CQVGuiInterfaceAction* entry = ShownEntry(column);
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    // The test is on the entry's own target id, not on the id the menu was last filled for.
    if (entry == nullptr || s.HasActionTarget == nullptr || !s.HasActionTarget(entry->m_oidTarget))
        return;
    if (!entry->IsEnabled() || entry->m_pCallback == nullptr) {
        const int reason = entry->GetReason();
        // A reason below 1 gives the sound alone. Otherwise the timer restarts for five seconds,
        // and m_nMessage is replaced only by a nonzero message.
        if (reason >= 1) {
            const uint32_t message = CQVGuiMainInterface::RefusalMessage(reason);
            if (message != 0)
                m_nMessage = message;
            m_fMessageTimer = kMessageSeconds;
        }
        if (m_pHud->GetManager() != nullptr)
            m_pHud->GetManager()->PlayGuiSound(2);
        return;
    }
    // Read before RunAction, so the test after the action still sees the combat mode from before
    // it.
    const int combat = s.GetPlayerCombatMode != nullptr ? s.GetPlayerCombatMode() : 0;
    const int autoPaused = s.GetAutoPaused != nullptr ? s.GetAutoPaused() : 0;
    int enterCombat = 0;
    // In an auto-paused fight the queued actions are kept; in the other case they are cleared
    // before the new one runs.
    if (combat && autoPaused) {
        if (m_pHud->GetInGameGui() != nullptr)
            m_pHud->GetInGameGui()->SetPaused(1, 10);
    } else {
        const int clientCombat = s.GetCombatMode != nullptr ? s.GetCombatMode() : 0;
        // Set only for a kind 3 target while the client is out of combat mode, and used below only
        // if the player was out of it too.
        enterCombat = !clientCombat && m_nTargetKind == 3 ? 1 : 0;
        if (s.ClearQueuedCombatActions != nullptr)
            s.ClearQueuedCombatActions();
        if (m_nTargetKind == 3 || (m_nTargetKind == 0 && entry->m_nActionId == 1013)) {
            m_pHud->m_fCombatMessageTimer = -1.0f;
            m_pHud->SetCombatMessage(CQVGuiMainInterface::kDefaultMessage);
        }
    }
    if (m_pHud->GetManager() != nullptr)
        m_pHud->GetManager()->PlayGuiSound(6);
    if (s.RunAction != nullptr)
        s.RunAction(*entry);
    m_aColumns[column].Flash();
    if (!combat) {
        if (enterCombat && s.SetPlayerCombatMode != nullptr)
            s.SetPlayerCombatMode(1);
        if (s.ServerClearAllActions != nullptr)
            s.ServerClearAllActions(0);
    }
}

// Chooses the text by priority: feedback, then a running refusal message, then the entry under the
// pointer, then the target's name. Without a target the label is blanked and the health bar is
// left alone.
void CQVGuiTargetActionMenu::UpdateNameLabel(uint64_t target) {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    CQVGuiHudTargetInfo& info = m_cInfo;
    const int has = target != CQVGuiMainInterface::kNoObject && s.GetTargetInfo != nullptr &&
                    s.GetTargetInfo(target, &info);
    // The text is set only when it changes: a steady frame allocates
    // nothing.
    const CQelString* text = &m_sEmpty;
    if (has) {
        if (info.m_bFeedback) {
            text = &info.m_sFeedback;
        } else if (m_fMessageTimer > 0.0f) {
            if (s.GetGUIString != nullptr)
                m_sMessageText = s.GetGUIString(static_cast<uint32_t>(m_nMessage));
            text = &m_sMessageText;
        } else {
            const CQVGuiInterfaceAction* entry = nullptr;
            // The column found by the last hit test wins. The focused column counts only while the
            // mouse is over it.
            int column = m_nHoverColumn;
            if (column < 0 && m_nFocusedColumn >= 0 && m_nFocusedColumn < kColumns &&
                m_aColumns[m_nFocusedColumn].IsMouseOver())
                column = m_nFocusedColumn;
            if (column >= 0 && column < kColumns && m_aLists[column].m_nCount > 0)
                entry = ShownEntry(column);
            // A stack shows its size: an entry "Grenade" with a count of 3 reads "Grenade (3)".
            if (entry != nullptr && entry->m_nCount > 1) {
                m_sNameText.Format("%s (%d)", entry->m_sText.CStr(), entry->m_nCount);
                text = &m_sNameText;
            } else {
                text = entry != nullptr ? &entry->m_sText : &info.m_sName;
            }
        }
        // Without a server object the bar keeps the values it had.
        if (info.m_bHasServerObject) {
            m_cHealth.SetMaxValue(info.m_nMaxHitPoints);
            m_cHealth.SetCurValue(info.m_nCurrentHitPoints);
        }
    }
    SetNameLabel(*text);
    m_cName.m_cText.m_cParams.m_fAlpha = 1.0f;
}

// Sets the text and then lays out everything below it again, since a name that wraps onto more
// lines pushes the bar and the columns down.
void CQVGuiTargetActionMenu::SetNameLabel(const CQelString& text) {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    // Only text with a token mark is expanded. The comparison is made with the expanded result,
    // because the raw text would differ from the label each time.
    if ((text.Find('<') >= 0 || text.Find('{') >= 0) && s.ExpandTokens != nullptr) {
        m_sScratch = s.ExpandTokens(text);
        if (m_cName.GetText() != m_sScratch)
            m_cName.SetText(m_sScratch);
    } else if (m_cName.GetText() != text) {
        m_cName.SetText(text);
    }
    CQVGuiExtent name = m_cName.GetExtent();
    name.m_nHeight = m_cName.m_cText.GetIdealHeight();
    m_cName.SetExtent(name);
    m_cNameBackground.SetExtent(name);
    const int64_t nameBottom = int64_t{name.m_nTop} + name.m_nHeight;
    for (CQVGuiControl* bar : {static_cast<CQVGuiControl*>(&m_cHealth), static_cast<CQVGuiControl*>(&m_cHealthBackground)}) {
        CQVGuiExtent e = bar->GetExtent();
        // With the name at top 10 and height 40 the bottom is 50, so a gap of 4 puts both bars at
        // 54.
        e.m_nTop = HudClampInt(nameBottom + m_nBarGap);
        bar->SetExtent(e);
    }
    // One shift, measured on the first column's main button, moves all the columns and keeps their
    // offsets to each other. With a name bottom of 50, a gap of 12 and the button at 42, each
    // button moves down by 20.
    const int64_t shift = nameBottom + m_nColumnGap - m_aColumns[0].m_cMainButton.GetExtent().m_nTop;
    if (shift == 0)
        return;
    for (CQVGuiMainInterfaceAction& column : m_aColumns) {
        for (CQVGuiButton* b : {&column.m_cMainButton, &column.m_cIcon, &column.m_cUpArrow, &column.m_cDownArrow}) {
            CQVGuiExtent e = b->GetExtent();
            e.m_nTop = HudClampInt(e.m_nTop + shift);
            b->SetExtent(e);
        }
    }
}

void CQVGuiTargetActionMenu::SetFriend(int friendly, int poisoned) {
    // Poison outranks friendliness for the bar, while the scroll image below depends on
    // friendliness alone.
    const CResRef bar(poisoned ? "POISON_BAR" : friendly ? "FRIEND_BAR" : "ENEMY_BAR");
    if (!(m_cHealth.m_cProgress.m_cParams.m_cFill == bar))
        m_cHealth.m_cProgress.m_cParams.SetFillImage(bar, 1);
    const CResRef scroll(friendly ? "lbl_miscroll_f" : "lbl_miscroll_h");
    for (CQVGuiMainInterfaceAction& column : m_aColumns) {
        if (!(column.m_cMainButton.m_cBorder.m_cParams.m_cFill == scroll))
            column.m_cMainButton.m_cBorder.m_cParams.SetFillImage(scroll, 1);
    }
}

void CQVGuiTargetActionMenu::SetShown(int shown) {
    m_nFlags = static_cast<uint8_t>(shown ? m_nFlags | kShown : m_nFlags & ~kShown);
}

void CQVGuiTargetActionMenu::PositionMenu(uint64_t target) {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    CQVGuiHudObjectView view;
    // Without a target or a view of it the menu is hidden, and its extent stays as it was.
    if (target == CQVGuiMainInterface::kNoObject || s.GetObjectView == nullptr || !s.GetObjectView(target, &view)) {
        SetShown(0);
        return;
    }
    SetShown(1);
    const CQVGuiExtent& firstColumn = m_aColumns[0].m_cMainButton.GetExtent();
    const CQVGuiExtent& bar = m_cHealth.GetExtent();
    const int64_t oldHeight = m_cExtent.m_nHeight;
    // With entries the menu ends at the bottom of the first column's main button, without them at
    // the bottom of the health bar.
    const int64_t height = AnyEntries() ? int64_t{firstColumn.m_nTop} + firstColumn.m_nHeight
                                        : int64_t{bar.m_nTop} + bar.m_nHeight;
    m_cExtent.m_nHeight = HudClampInt(height);
    if ((m_nFlags & kMouseOver) != 0 || m_fHoldTimer > 0.0f) {
        // While the menu is held in place its bottom edge stays put: top 100 with the height going
        // from 120 to 90 gives top 130, and the bottom remains 220.
        m_cExtent.m_nTop = HudClampInt(int64_t{m_cExtent.m_nTop} + oldHeight - height);
        return;
    }
    const CQVGuiExtent& g = m_cRegion;
    const int64_t w = m_cExtent.m_nWidth, h = m_cExtent.m_nHeight;
    const int64_t gx = g.m_nLeft, gy = g.m_nTop, gw = g.m_nWidth, gh = g.m_nHeight;
    const float px = view.m_fMenuX, py = view.m_fMenuY;
    int64_t x = m_cExtent.m_nLeft, y = m_cExtent.m_nTop;
    const CQVGuiManager* man = m_pHud != nullptr ? m_pHud->GetManager() : nullptr;
    const int64_t sw = man != nullptr ? man->GetWidth() : 800, sh = man != nullptr ? man->GetHeight() : 600;
    if (view.m_nMenuKind == 2) {
        // Kind 2 goes to the side away from the point: a point in the left half puts the menu at
        // the region's right edge, any other at the left edge.
        x = px < static_cast<float>(sw) / 2.0f ? gx + gw - w : gx;
        // Within 32 pixels of the top or bottom of the region the menu goes to the opposite end.
        // Otherwise the two halves mirror each other: with a screen height of 600 and a menu
        // height of 100, points at 200 and at 400 both give 268.
        if (py < static_cast<float>(gy + 32))
            y = gy + gh - 32 - h;
        else if (py > static_cast<float>(gy + gh - 32))
            y = gy;
        else if (py < static_cast<float>(sh) / 2.0f)
            y = sh - HudFloatToInt(py + 32.0f + static_cast<float>(h));
        else
            y = HudFloatToInt(py - 32.0f - static_cast<float>(h));
    } else if (view.m_nMenuKind == 1) {
        // Kind 1 centers the menu on the point and slides it inward where half its width would
        // cross a side of the region.
        if (static_cast<float>(gx) > px - static_cast<float>(w / 2))
            x = gx;
        else if (px + static_cast<float>(w / 2) > static_cast<float>(gx + gw))
            x = gx + gw - w;
        else
            x = HudFloatToInt(px - static_cast<float>(w / 2));
        // The menu sits 32 pixels above the point: a point at 300 and a height of 100 give 168.
        // Near the top or bottom of the region it rests against that end instead.
        if (py < static_cast<float>(gy + 32))
            y = gy;
        else if (py > static_cast<float>(gy + gh - 32))
            y = gy + gh - 32 - h;
        else
            y = HudFloatToInt(py - 32.0f - static_cast<float>(h));
    }
    // The left and top limits are applied last, so a menu larger than the region lines up with its
    // left or top edge and overflows on the far side.
    if (x > gx + gw - w)
        x = gx + gw - w;
    if (x < gx)
        x = gx;
    if (y > gy + gh - h)
        y = gy + gh - h;
    if (y < gy)
        y = gy;
    m_cExtent.m_nLeft = HudClampInt(x);
    m_cExtent.m_nTop = HudClampInt(y);
}

CQVGuiControl* CQVGuiTargetActionMenu::HitCheckMouse(int x, int y) {
    if (!IsShown()) {
        m_nHoverColumn = -1;
        return nullptr;
    }
    // The controls hold menu coordinates, so the screen point is made relative to the menu's
    // corner first.
    const int lx = HudClampInt(int64_t{x} - m_cExtent.m_nLeft);
    const int ly = HudClampInt(int64_t{y} - m_cExtent.m_nTop);
    CQVGuiControl* hit = m_cName.HitCheckMouse(lx, ly);
    if (hit == nullptr)
        hit = m_cHealth.HitCheckMouse(lx, ly);
    m_nHoverColumn = -1;
    // Columns are tested only if the name and the bar were missed and there is an entry somewhere.
    if (hit == nullptr && AnyEntries()) {
        for (int i = 0; i < kColumns; ++i) {
            if ((hit = m_aColumns[i].HitCheckMouse(lx, ly)) != nullptr) {
                m_nHoverColumn = static_cast<int8_t>(i);
                break;
            }
        }
    }
    // Tests the flag of the previous hit test, so it must come before the flag is updated. The
    // hold starts only as the pointer leaves, not on each miss.
    if (hit == nullptr && (m_nFlags & kMouseOver) != 0)
        m_fHoldTimer = kHoldSeconds;
    m_nFlags = static_cast<uint8_t>(hit != nullptr ? m_nFlags | kMouseOver : m_nFlags & ~kMouseOver);
    return hit;
}

void CQVGuiTargetActionMenu::Draw(float dt) {
    if (!IsShown())
        return;
    if (g_cQVGuiLayer.StartLayer != nullptr)
        g_cQVGuiLayer.StartLayer();
    const bool viewport =
        g_cQVGuiLayer.SetupViewport != nullptr &&
        g_cQVGuiLayer.SetupViewport(m_cExtent.m_nLeft, m_cExtent.m_nTop, m_cExtent.m_nWidth, m_cExtent.m_nHeight,
                                    Vector(-1.0f, -1.0f, -1.0f), false, 1.0f);
    // The controls are drawn, and the viewport closed, only if it was set up. The layer is stopped
    // in either case.
    if (viewport) {
        // Both backgrounds go first, so that the name and the bar are painted over them.
        m_cHealthBackground.Draw(dt);
        m_cNameBackground.Draw(dt);
        m_cName.Draw(dt);
        m_cHealth.Draw(dt);
        for (CQVGuiMainInterfaceAction& column : m_aColumns)
            column.Draw(dt);
        if (g_cQVGuiLayer.CloseViewport != nullptr)
            g_cQVGuiLayer.CloseViewport();
    }
    if (g_cQVGuiLayer.StopLayer != nullptr)
        g_cQVGuiLayer.StopLayer();
}

int CQVGuiTargetActionMenu::IsTargetActionMenuControl(const CQVGuiControl* control) const {
    if (control == nullptr)
        return 0;
    if (control == &m_cName || control == &m_cNameBackground || control == &m_cHealthBackground ||
        control == &m_cHealth)
        return 1;
    for (const CQVGuiMainInterfaceAction& column : m_aColumns) {
        if (column.Owns(control))
            return 2;
    }
    return 0;
}

void CQVGuiTargetActionMenu::ResetFont() {
    m_cName.ReSetFont();
    m_cNameBackground.ReSetFont();
    m_cHealthBackground.ReSetFont();
}

void CQVGuiTargetActionMenu::StepTimers(float dt) {
    for (float* timer : {&m_fMessageTimer, &m_fHoldTimer}) {
        // -1 marks a stopped timer. A hold of 0.5 stepped by 0.2 goes to 0.3, to 0.1, and then
        // below zero, where it is set to -1.
        if (*timer == -1.0f)
            continue;
        *timer -= dt;
        if (*timer <= 0.0f)
            *timer = -1.0f;
    }
}
