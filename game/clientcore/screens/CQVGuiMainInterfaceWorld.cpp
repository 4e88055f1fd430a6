// The HUD's displays that follow the world each frame: the reticle or edge
// arrow on the target, the hover reticle, the player's queued actions and
// the minimap with its fog of war.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "COzmGUIImage.h"
#include "CQVGuiLayer.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"

namespace {

// The literal 32s in UpdateIndicator match this size: they keep an edge arrow wholly inside the
// region it is pinned to.
constexpr int kWorldArrowSize = 32;

// The reticle size of an object at squared distance d from the player.
int WorldReticleSize(int creature, float d) {
    // The size shrinks linearly with the real distance, between 5 and 30 units for a creature. At
    // d = 225 the distance is 15, so 10 / 25 * 48 = 19.2 is cut to 19 and the size is 45.
    if (creature) {
        if (d >= 900.0f)
            return 16;
        if (d > 25.0f)
            return 64 - static_cast<int>((std::sqrt(d) - 5.0f) / 25.0f * 48.0f);
        return 64;
    }
    // Other objects shrink sooner but stop at 32, reached at 10 units. At d = 56.25 the distance
    // is 7.5, so the size is 64 - 16 = 48.
    if (d >= 100.0f)
        return 32;
    if (d > 25.0f)
        return 64 - static_cast<int>((std::sqrt(d) - 5.0f) / 5.0f * 32.0f);
    return 64;
}

// Friendliness of a trigger, placeable or door.
int WorldObjectFriendly(const CQVGuiHudObjectView& v) {
    if (v.m_nType == 10)
        return v.m_bHostilityFlags ? 0 : 1;
    if (v.m_nType == 7)
        return v.m_bHostile ? 0 : 1;
    if (v.m_nType != 9)
        return 1;
    // For a placeable the pair of hostility flags wins over everything else; after that, a hostile
    // one still counts as friendly when its reputation is above 10.
    if (v.m_bHostilityFlags)
        return 0;
    if (v.m_bHostile)
        return v.m_nReputation > 10 ? 1 : 0;
    return 1;
}

void WorldSetImage(CQVGuiLabel& label, const CResRef& image) {
    // Callers run this every frame, so the fill is set only when the name differs from the one in
    // place.
    if (!(label.m_cBorder.m_cParams.m_cFill == image))
        label.m_cBorder.m_cParams.SetFillImage(image, 1);
}

// A float cell count as a whole number (towards zero), clamped to a range
// no grid reaches; 0 for NaN.
int64_t WorldCells(float v) {
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so both cases
    // are caught before the cast.
    if (!(v == v))
        return 0;
    if (v >= 4.0e9f)
        return int64_t{4000000000};
    if (v <= -4.0e9f)
        return -int64_t{4000000000};
    return static_cast<int64_t>(v);
}

int WorldFlag(int (*fn)()) {
    return fn != nullptr ? fn() : 0;
}

}  // namespace

// ---- Target indicator ----

void CQVGuiMainInterface::UpdateIndicator(float dt) {
    // Picks size, friendliness and images from the target's type, then places either the reticle
    // on the object or an arrow at the edge of the target menu's region. It also drives the target
    // menu's shown state and hands on to UpdateStickyTarget for the hover reticle.
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    CQVGuiHudObjectView v;
    if (m_oidTarget == kNoObject || s.GetObjectView == nullptr || !s.GetObjectView(m_oidTarget, &v)) {
        m_cIndicator.SetVisible(0);
        m_cTargetMenu.SetShown(0);
        UpdateStickyTarget();
        return;
    }
    // The object exists but has no screen point: there is nowhere to put the indicator, yet the
    // target menu stays up, marked friendly.
    if (v.m_nReticleKind == 0) {
        m_cIndicator.SetVisible(0);
        m_cTargetMenu.SetFriend(1, 0);
        m_cTargetMenu.SetShown(1);
        UpdateStickyTarget();
        return;
    }
    int size = 0;
    int friendly = 1;
    const char* reticle = "friendlyreticle2";
    const char* arrow = "friendlyarrow";
    if (v.m_nType == 5) {
        size = WorldReticleSize(1, v.m_fDistanceSq);
        // A creature also counts as not friendly while the client is changing targets, even if it
        // does not report itself hostile.
        friendly = !v.m_bHostile && !WorldFlag(s.GetTargetChanging) ? 1 : 0;
        const int combat = WorldFlag(s.GetCombatMode);
        if (!friendly) {
            arrow = "hostilearrow";
            reticle = combat ? "combatreticle" : "hostilereticle2";
        }
        if (combat) {
            // A pulse value of -1 starts a new pulse, 64 pixels larger than normal. It then runs
            // from 0.5 down to 0: with 0.4 left the extra size is 2 * 0.4 * 64 = 51 pixels. At 0
            // it rests, until the value is -1 again.
            if (m_fReticlePulse == -1.0f) {
                m_fReticlePulse = 0.5f;
                size += 64;
            } else if (m_fReticlePulse > 0.0f) {
                m_fReticlePulse -= dt;
                if (m_fReticlePulse < 0.0f)
                    m_fReticlePulse = 0.0f;
                size += static_cast<int>(2.0f * m_fReticlePulse * 64.0f);
            }
        }
        m_cTargetMenu.SetFriend(friendly, v.m_bPoisoned);
    } else if (v.m_nType == 7 || v.m_nType == 9 || v.m_nType == 10) {
        size = WorldReticleSize(0, v.m_fDistanceSq);
        friendly = WorldObjectFriendly(v);
        if (!friendly) {
            arrow = "hostilearrow";
            reticle = "hostilereticle2";
        }
        m_cTargetMenu.SetFriend(friendly, 0);
    } else {
        // Other objects keep the indicator as it was.
        return;
    }
    const CQVGuiExtent& r = m_cTargetMenu.m_cRegion;
    // Widened to 64 bits because the sums below, such as left + width - 32, could overflow an int
    // with extreme layout values.
    const int64_t rx = r.m_nLeft, ry = r.m_nTop, rw = r.m_nWidth, rh = r.m_nHeight;
    const float px = v.m_fReticleX, py = v.m_fReticleY;
    const int64_t sw = m_pManager != nullptr ? m_pManager->GetWidth() : kAuthorWidth;
    const int64_t sh = m_pManager != nullptr ? m_pManager->GetHeight() : kAuthorHeight;
    int64_t x = 0, y = 0, w = kWorldArrowSize;
    float rotation = 0.0f;
    const char* image = arrow;
    // Height of an arrow on the left or right edge: centred on the point, but pinned to the top or
    // bottom when the point is within 32 pixels of it or beyond. This also settles the corners,
    // since the sides are tested before top and bottom.
    auto edgeY = [&]() -> int64_t {
        if (py < static_cast<float>(ry + 32))
            return ry;
        if (py > static_cast<float>(ry + rh - 32))
            return ry + rh - 32;
        return HudFloatToInt(py - 16.0f);
    };
    // A point behind the camera is shown on the opposite side: with a screen 800 wide, px = 600
    // puts the arrow at the left edge. Points near the top or bottom likewise swap to the other
    // end.
    if (v.m_nReticleKind == 2) {
        if (px >= static_cast<float>(sw) / 2.0f) {
            x = rx;
        } else {
            x = rx + rw - 32;
            rotation = 180.0f;
        }
        if (py < static_cast<float>(ry + 32))
            y = ry + rh - 32;
        else if (py > static_cast<float>(ry + rh - 32))
            y = ry;
        else if (py < static_cast<float>(sh) / 2.0f)
            y = sh - HudFloatToInt(py + 16.0f);
        else
            y = HudFloatToInt(py - 16.0f);
    } else if (px < static_cast<float>(rx + 32)) {
        // Rotation 0 belongs to the left edge; the right edge uses 180, the top 270 and the bottom
        // 90.
        x = rx;
        y = edgeY();
    } else if (px > static_cast<float>(rx + rw - 32)) {
        x = rx + rw - 32;
        rotation = 180.0f;
        y = edgeY();
    } else if (py < static_cast<float>(ry + 32)) {
        x = HudFloatToInt(px - 16.0f);
        y = ry;
        rotation = 270.0f;
    } else if (py > static_cast<float>(ry + rh - 32)) {
        x = HudFloatToInt(px - 16.0f);
        y = ry + rh - 32;
        rotation = 90.0f;
    } else {
        // Inside the region the indicator becomes the reticle, centred on the point: size 45 at px
        // = 400 gives x = 377.
        w = size;
        x = HudFloatToInt(px - static_cast<float>(size) / 2.0f);
        y = HudFloatToInt(py - static_cast<float>(size) / 2.0f);
        image = reticle;
    }
    // The width is passed twice because both images are square; the wide values are clamped back
    // to int here.
    m_cIndicator.SetExtent(CQVGuiExtent(HudClampInt(x), HudClampInt(y), HudClampInt(w), HudClampInt(w)));
    m_cIndicator.m_cBorder.m_cParams.m_fFillRotation = rotation;
    WorldSetImage(m_cIndicator, CResRef(image));
    m_cIndicator.SetVisible(1);
    m_cTargetMenu.SetShown(1);
    UpdateStickyTarget();
}

void CQVGuiMainInterface::UpdateStickyTarget() {
    // Places the reticle on the hovered object. Unlike the target it gets no edge arrow: where
    // UpdateIndicator would use one, this reticle is hidden.
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    CQVGuiHudObjectView v;
    const int has = m_oidHover != kNoObject && m_oidHover != 0 && s.GetObjectView != nullptr &&
                    s.GetObjectView(m_oidHover, &v);
    // Rotating the camera drops the hover in both places that hold it, here and in the in-game
    // GUI. The reticle's visibility is not touched on this path; the next call that finds no hover
    // object hides it.
    if (has && WorldFlag(s.GetCameraRotating)) {
        m_oidHover = 0;
        if (m_pInGameGui != nullptr)
            m_pInGameGui->SetHoverTarget(0);
        return;
    }
    if (!has || s.GetPlayerCharacterId == nullptr || s.GetPlayerCharacterId() == kNoObject) {
        m_cHoverReticle.SetVisible(0);
        return;
    }
    // Without a screen point the reticle keeps its last place and visibility.
    if (v.m_nReticleKind == 0)
        return;
    const int creature = v.m_nType == 5 ? 1 : 0;
    const int size = WorldReticleSize(creature, v.m_fDistanceSq);
    // A hovered creature is judged by its own hostility alone; the target-changing state that
    // UpdateIndicator adds is not used.
    const int friendly = creature ? (v.m_bHostile ? 0 : 1) : WorldObjectFriendly(v);
    const CQVGuiExtent& r = m_cTargetMenu.m_cRegion;
    const float px = v.m_fReticleX, py = v.m_fReticleY;
    // These limits are the exact complement of UpdateIndicator's edge tests, so a point right on
    // the 32 pixel margin still counts as inside. A NaN coordinate fails the test and hides the
    // reticle. The braces widen the sums to 64 bits.
    const bool inside = px >= static_cast<float>(int64_t{r.m_nLeft} + 32) &&
                        px <= static_cast<float>(int64_t{r.m_nLeft} + r.m_nWidth - 32) &&
                        py >= static_cast<float>(int64_t{r.m_nTop} + 32) &&
                        py <= static_cast<float>(int64_t{r.m_nTop} + r.m_nHeight - 32);
    if (v.m_nReticleKind != 1 || !inside) {
        m_cHoverReticle.SetVisible(0);
        return;
    }
    m_cHoverReticle.SetExtent(CQVGuiExtent(HudFloatToInt(px - static_cast<float>(size) / 2.0f),
                                           HudFloatToInt(py - static_cast<float>(size) / 2.0f), size, size));
    WorldSetImage(m_cHoverReticle, CResRef(friendly ? "friendlyreticle" : "hostilereticle"));
    m_cHoverReticle.m_cBorder.m_cParams.m_fAlpha = 0.5f;
    m_cHoverReticle.SetVisible(1);
}

// ---- Action queue ----

void CQVGuiMainInterface::GetActionIcon(const CQVGuiHudQueue::Node& node, const CQVGuiHudQueue::Round* action,
                                        CResRef& icon, CResRef& fallback) const {
    // Chooses the picture for one queue entry, and a second name for when the first has no
    // texture. The node's type decides first; nodes 12 and 63 defer to the round action passed in.
    // Both results are cleared at the start, so an unlisted type yields an empty pair, which
    // ShowActionIcon skips.
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    icon = CResRef();
    fallback = CResRef();
    auto power = [&](int id) { return s.GetPowerIcon != nullptr ? s.GetPowerIcon(id) : CResRef(); };
    auto item = [&](uint64_t id) { return s.GetItemIcon != nullptr ? s.GetItemIcon(id) : CResRef(); };
    auto set = [&](const CResRef& a, const char* b) {
        icon = a;
        fallback = CResRef(b);
    };
    // Round actions 13 and 14 give an icon only under a node of type 63; under a node 12 they stay
    // empty.
    const int under63 = node.m_nType == 63 ? 1 : 0;
    auto byRound = [&](const CQVGuiHudQueue::Round& a) {
        switch (a.m_nType) {
        case 1: set(CResRef("i_attack"), "i_attackm"); break;
        case 6: set(CResRef("i_equip"), "i_equipm"); break;
        case 7: set(CResRef("i_unequip"), "i_equipm"); break;
        case 9: set(power(a.m_nPower), "i_powerm"); break;
        case 10: set(item(a.m_oidItem), "i_useitemm"); break;
        case 11: set(s.GetFeatIcon != nullptr ? s.GetFeatIcon(a.m_nFeat) : CResRef(), "i_featm"); break;
        case 13:
            if (under63)
                set(CResRef("i_stancedef"), "i_stancedefm");
            break;
        case 14:
            if (under63)
                set(CResRef("i_swtchwpn"), "i_swtchwpn");
            break;
        default: break;
        }
    };
    switch (node.m_nType) {
    case 12:
        if (action != nullptr)
            byRound(*action);
        break;
    case 15: set(power(node.m_nPower), "i_powerm"); break;
    case 46: set(item(node.m_oidItem), "i_useitemm"); break;
    case 63:
        // Without a round action the choice rests on m_cQueue, so the queue must have been filled
        // before this call, as UpdateActionQueue does.
        if (action != nullptr)
            byRound(*action);
        else if (m_cQueue.m_bTotalDefense)
            set(CResRef("i_stancedef"), "i_stancedefm");
        else
            set(CResRef("i_attack"), "i_attackm");
        break;
    default: break;
    }
    // A missing item, power or feat gives nothing.
    if (icon == CResRef())
        fallback = CResRef();
}

// count is both the next free slot and the running total: it rises only when an icon is really
// placed, so skipped entries leave no gap in the row. With force set, an empty icon still takes a
// slot and shows the fallback.
void CQVGuiMainInterface::ShowActionIcon(int& count, const CResRef& icon, const CResRef& fallback, int busy,
                                         int force) {
    if (count < 0 || count >= 4 || (!force && icon == CResRef()))
        return;
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    // Without a TextureExists service a non-empty name is taken as existing.
    const int valid = icon != CResRef() && (s.TextureExists == nullptr || s.TextureExists(icon));
    CQVGuiLabel& label = m_aQueueIcons[count];
    WorldSetImage(label, valid ? icon : fallback);
    // Only the first slot is ever dimmed, and only while the player is not busy.
    label.m_cBorder.m_cParams.m_fAlpha = count == 0 && !busy ? 0.25f : 1.0f;
    label.SetVisible(1);
    ++count;
}

void CQVGuiMainInterface::UpdateActionQueue() {
    // Fills up to four slots from left to right: first the action under way, then the round
    // actions of each node 63. The leftover slots are hidden at the end, which clears the whole
    // row when there is no queue.
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    int count = 0;
    if (s.GetActionQueue != nullptr && s.GetActionQueue(&m_cQueue)) {
        const CQVGuiHudQueue& q = m_cQueue;
        const int busy = q.m_bBusy ? 1 : 0;
        const CQVGuiHudQueue::Round* current = q.m_bHasCurrent ? &q.m_cCurrent : nullptr;
        // Both counts come from the service and index fixed arrays, so they are held between 0 and
        // the array sizes.
        const int nodes = q.m_nNodes < 0 ? 0 : q.m_nNodes > CQVGuiHudQueue::kMaxNodes ? CQVGuiHudQueue::kMaxNodes
                                                                                      : q.m_nNodes;
        const int actions = q.m_nRoundActions < 0                              ? 0
                            : q.m_nRoundActions > CQVGuiHudQueue::kMaxRoundActions ? CQVGuiHudQueue::kMaxRoundActions
                                                                                   : q.m_nRoundActions;
        int firstGiven = 0;
        CResRef icon, fallback;
        for (int n = 0; n < nodes && count < 4; ++n) {
            const CQVGuiHudQueue::Node& node = q.m_aNodes[n];
            const int t = node.m_nType;
            // Only the first matching node may show the current action. A node 63 qualifies only
            // while busy; if it then has no current action, the turn is used up without an icon.
            if (!firstGiven && (t == 12 || t == 15 || t == 46 || (t == 63 && busy))) {
                firstGiven = 1;
                if (current != nullptr || t != 63) {
                    GetActionIcon(node, current, icon, fallback);
                    ShowActionIcon(count, icon, fallback, busy, 0);
                }
            }
            if (t != 63)
                continue;
            // For an idle node 63 with an attack and a power queued, this loop alone fills the
            // slots: a dimmed attack icon, then the power's icon.
            for (int a = 0; a < actions && count < 4; ++a) {
                GetActionIcon(node, &q.m_aRoundActions[a], icon, fallback);
                ShowActionIcon(count, icon, fallback, busy, 0);
            }
            // An idle node 63 with no round actions would show nothing; here it gets the current
            // action, or GetActionIcon's default of defence stance or attack.
            if (actions == 0 && !firstGiven && count < 4) {
                GetActionIcon(node, current, icon, fallback);
                ShowActionIcon(count, icon, fallback, busy, 0);
            }
        }
    }
    for (int i = count; i < 4; ++i)
        m_aQueueIcons[i].SetVisible(0);
}

// ---- Minimap ----

void CQVGuiMainInterface::InitializeMap() {
    // The module's map as the client has it now.
    CQVGuiHudMap& map = m_cMapState;
    // Sets up the map label's image, size and visibility. It writes m_cMapState, the same record
    // DrawMap holds by reference, so a call from there refreshes the data DrawMap goes on to use.
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    if (s.GetMap != nullptr) {
        map = CQVGuiHudMap{};
        s.GetMap(&map);
    }
    char name[64];
    // snprintf cuts a long module name to fit, so the result is at most 63 characters and always
    // terminated.
    std::snprintf(name, sizeof(name), "lbl_map%s", map.m_szModule != nullptr ? map.m_szModule : "");
    m_cMap.SetBorderFillStyle(2);
    WorldSetImage(m_cMap, CResRef(name));
    m_bMapInitialized = 1;
    if (map.m_bHasData) {
        // Only the size matters here: DrawMap replaces left and top each time it draws. A map
        // width of 512 at zoom 1.5 gives 768.
        m_cMap.SetExtent(CQVGuiExtent(0, 0, HudFloatToInt(static_cast<float>(m_nMapWidth) * map.m_fZoom),
                                      HudFloatToInt(static_cast<float>(m_nMapHeight) * map.m_fZoom)));
        m_cMapBorder.SetVisible(map.m_bOptionShown ? 1 : 0);
        m_cMapArrow.SetVisible(map.m_bOptionShown ? 1 : 0);
    } else {
        m_cMapBorder.SetVisible(0);
        m_cMapArrow.SetVisible(0);
    }
}

void CQVGuiMainInterface::DrawMap(float dt) {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    CQVGuiHudMap& map = m_cMapState;
    // Reset first, so fields the service leaves alone hold their defaults and not the last frame's
    // values.
    map = CQVGuiHudMap{};
    const int hasMap = s.GetMap != nullptr && s.GetMap(&map);
    if (hasMap && !map.m_bOptionShown) {
        m_cMinimapButton.SetVisible(0);
        return;
    }
    // Unlike the option check above, this also hides the map and its border.
    if (hasMap && map.m_bHidden) {
        m_cMinimapButton.SetVisible(0);
        m_cMap.SetVisible(0);
        m_cMapBorder.SetVisible(0);
        return;
    }
    if (!hasMap || !map.m_bHasData) {
        m_cMinimapButton.SetVisible(0);
        return;
    }
    if (!m_bMapInitialized)
        InitializeMap();
    m_cMap.SetVisible(1);
    const float mx = map.m_bHasLeader ? map.m_fLeaderX : 0.0f;
    const float my = map.m_bHasLeader ? map.m_fLeaderY : 0.0f;
    // Scales the leader's location from the 588 x 294 authored map to this layout's map size: with
    // a width of 1176, a leader at 147 lands on 294.
    const int sx = HudFloatToInt(static_cast<float>(m_nMapWidth) * mx / 588.0f);
    const int sy = HudFloatToInt(static_cast<float>(m_nMapHeight) * my / 294.0f);
    CQVGuiExtent e = m_cMap.GetExtent();
    // Slides the map so that the leader sits in the middle of the view. With a view 120 wide, sx =
    // 294 and zoom 1, the left edge is 60 - 294 = -234. The arrow itself is not moved here, only
    // turned.
    e.m_nLeft = HudFloatToInt(static_cast<float>(m_cMapView.m_nWidth) / 2.0f - static_cast<float>(sx) * map.m_fZoom);
    e.m_nTop = HudFloatToInt(static_cast<float>(m_cMapView.m_nHeight) / 2.0f - static_cast<float>(sy) * map.m_fZoom);
    m_cMap.SetExtent(e);
    m_cMapArrow.m_cBorder.m_cParams.m_fFillRotation = map.m_fArrowRotation;
    if (g_cQVGuiLayer.StartLayer != nullptr)
        g_cQVGuiLayer.StartLayer();
    // The viewport is closed only if it was set up, while StopLayer runs either way to match
    // StartLayer.
    const bool viewport =
        g_cQVGuiLayer.SetupViewport != nullptr &&
        g_cQVGuiLayer.SetupViewport(m_cMapView.m_nLeft, m_cMapView.m_nTop, m_cMapView.m_nWidth, m_cMapView.m_nHeight,
                                    CGuiInGame::COLOR_BLACK, false, m_fAlpha);
    if (viewport) {
        // The order matters: the fog must cover the map but not the arrow, so the arrow is drawn
        // last.
        m_cMap.Draw(dt);
        UpdateAndDrawFogOfWar(m_cMap.GetExtent());
        if (m_cMapArrow.IsVisible())
            m_cMapArrow.Draw(dt);
        if (g_cQVGuiLayer.CloseViewport != nullptr)
            g_cQVGuiLayer.CloseViewport();
    }
    if (g_cQVGuiLayer.StopLayer != nullptr)
        g_cQVGuiLayer.StopLayer();
    m_cMinimapButton.SetVisible(1);
    m_cMapBorder.SetVisible(1);
}

void CQVGuiMainInterface::UpdateAndDrawFogOfWar(const CQVGuiExtent& mapExtent) {
    // Draws a dot of fog over each unexplored grid point in or near the view. It reads
    // m_cMapState, which DrawMap has just filled, and the map's position from the extent passed
    // in.
    const CQVGuiHudMap& map = m_cMapState;
    m_nFogQuads = 0;
    const int64_t gw = map.m_nGridWidth, gh = map.m_nGridHeight;
    // The sizes are divisors below, so zero or negative ones end the work here, with a fog count
    // of 0.
    if (map.m_pExplored == nullptr || map.m_nWords <= 0 || gw <= 0 || gh <= 0 || m_pFogImage == nullptr ||
        m_nMapWidth <= 0 || m_nMapHeight <= 0 || m_cMapView.m_nWidth <= 0 || m_cMapView.m_nHeight <= 0)
        return;
    const float c = static_cast<float>(m_nMapWidth) / static_cast<float>(gw);
    const float e = static_cast<float>(m_nMapHeight) / static_cast<float>(gh);
    const float x = static_cast<float>(mapExtent.m_nLeft);
    const float y = static_cast<float>(mapExtent.m_nTop);
    const float vw = static_cast<float>(m_cMapView.m_nWidth);
    const float vh = static_cast<float>(m_cMapView.m_nHeight);
    // First grid index that can touch the view, never below 0. With pos = -234 and step 10 the
    // view starts at cell 23, and 23 - 2 gives 21. The margin of 2 is there because a dot reaches
    // two cells to each side of its point.
    auto first = [](float pos, float step) {
        const int64_t v = -WorldCells(pos / step) - 2;
        return v < 0 ? int64_t{0} : v;
    };
    // Last index, inclusive: the same numbers with a view of 120 give 12 + 23 + 2 = 37. The limit
    // is the grid width or height itself, not one less, because a row has one more point than
    // cells.
    auto last = [](float pos, float step, float view, int64_t limit) {
        const int64_t v = WorldCells(view / step) - WorldCells(pos / step) + 2;
        return v > limit ? limit : v;
    };
    const int64_t r0 = first(y, e), r1 = last(y, e, vh, gh);
    const int64_t k0 = first(x, c), k1 = last(x, c, vw, gw);
    // The bits come from saves: a bit past the stored words is never read.
    const int64_t bits = int64_t{map.m_nWords} * 32;
    const Vector none(-1.0f, -1.0f, -1.0f);
    // The dots overlap many times over: they go out as one picture, and the
    // same picture is laid again while nothing it is drawn from changes.
    std::vector<uint32_t> key = {static_cast<uint32_t>(gw), static_cast<uint32_t>(gh),
                                 static_cast<uint32_t>(r0), static_cast<uint32_t>(r1),
                                 static_cast<uint32_t>(k0), static_cast<uint32_t>(k1)};
    // The floats go in as raw bits, so the comparison is exact and even a tiny scroll or fade
    // counts as a change.
    for (const float f : {x, y, c, e, vw, vh, m_fAlpha}) {
        uint32_t word = 0;
        std::memcpy(&word, &f, sizeof word);
        key.push_back(word);
    }
    const auto image = reinterpret_cast<uintptr_t>(m_pFogImage);
    key.push_back(static_cast<uint32_t>(image));
    // Widening before the shift keeps it valid where pointers have 32 bits; shifting a 32-bit
    // value by 32 is undefined.
    key.push_back(static_cast<uint32_t>(static_cast<uint64_t>(image) >> 32));
    // The explored words belong to the key too, so newly uncovered ground forces a redraw.
    // m_nWords must not exceed what m_pExplored really holds.
    key.insert(key.end(), map.m_pExplored, map.m_pExplored + map.m_nWords);
    // If the layer cannot repeat the group, the code falls through and builds it again. On success
    // the count saved with the key stands in for counting.
    if (key == m_aFogKey && g_cQVGuiLayer.RepeatQuadGroup != nullptr && g_cQVGuiLayer.RepeatQuadGroup()) {
        m_nFogQuads = m_nFogKeyQuads;
        return;
    }
    if (g_cQVGuiLayer.BeginQuadGroup != nullptr)
        g_cQVGuiLayer.BeginQuadGroup();
    for (int64_t r = r0; r <= r1 && r * (gw + 1) + k0 < bits; ++r) {
        for (int64_t k = k0; k <= k1; ++k) {
            // Rows are gw + 1 bits long: with gw = 44, row 2 and column 5 give bit 95, which is
            // bit 31 of word 2. A set bit means explored, so no dot is drawn.
            const int64_t bit = r * (gw + 1) + k;
            if (bit >= bits)
                break;
            if ((map.m_pExplored[bit >> 5] >> (bit & 31)) & 1u)
                continue;
            const float cx = x + static_cast<float>(k) * c, cy = y + static_cast<float>(r) * e;
            // The dot is centred on its grid point, four cells across, in fractions of the view.
            // With c = 10, vw = 120 and cx = -4, it starts at -24 / 120 = -0.2 and is a third of
            // the view wide.
            m_pFogImage->DrawBuffered((cx - 2.0f * c) / vw, (cy - 2.0f * e) / vh, 4.0f * c / vw, 4.0f * e / vh, 0,
                                      0.0f, none, 1.0f);
            ++m_nFogQuads;
        }
    }
    // The buffered dots are flushed before the group ends, so that they belong to it.
    if (g_cQVGuiLayer.FlushBuffer != nullptr)
        g_cQVGuiLayer.FlushBuffer(COzmGUIImage::cm_fAlpha);
    if (g_cQVGuiLayer.EndQuadGroup != nullptr)
        g_cQVGuiLayer.EndQuadGroup();
    // Key and count are stored together, and only after a full draw, so a later repeat reports the
    // number that matches its picture.
    m_aFogKey.swap(key);
    m_nFogKeyQuads = m_nFogQuads;
}
