/*
 * Shows the area map with its fog, map notes and party markers, and decides whether the party may
 * travel back to its ship. Opening the panel picks the picture, collects the ids of the area's
 * note waypoints and works out the return state; closing it drops the ids again. While open, each
 * drawing reads the server module's area map afresh and places fog, then notes, then party inside
 * the map viewport. The hider holds the note list and the selected index, and the panel turns the
 * selected note into the label text. Hit tests rely on the extents that the last drawing gave the
 * note buttons.
 */
#include "CQVGuiInGameMap.h"

#include <cfloat>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "COzmGUIImage.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVGuiLayer.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSWaypoint.h"
#include "CQVVisibilityNode.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "CVirtualMachine.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

// Zero skips the fog pass and also lifts the exploration test from drawing and stepping through
// notes.
int g_bShowFogOfWar = 1;
// Zero makes QueueFog skip its points, yet the exploration tests on notes stay in force, since
// those look at g_bShowFogOfWar.
int g_bEnableFogOfWar = 1;

namespace {

const Vector kMapNoColour{-1.0f, -1.0f, -1.0f};
const Vector kMemberMarkerColour{0.98f, 0.45f, 0.0f};
constexpr int kMapTutorialRow = 13;
// Inclusive limit: CheckReturn skips creatures above it, so a reputation of 10 still counts as
// hostile and 11 does not.
constexpr int kMapHostileReputation = 10;
constexpr uint64_t kMapNoObject = 0x7F000000;
// The compiled script that takes the party back to its ship.
const char kReturnToShipScript[] = "k_sup_returnship";

CServerQelApp* MapServer() {
    return CClientQelAppInternal::Server();
}

CQVSModule* MapServerModule() {
    CServerQelApp* server = MapServer();
    return server != nullptr ? server->GetModule() : nullptr;
}

// The module's area map when it has explored data, else null.
const CQVSAreaMap* ExploredAreaMap() {
    CQVSModule* module = MapServerModule();
    const CQVSAreaMap* map = module != nullptr ? module->GetAreaMap() : nullptr;
    // GetMapData must be given the three outputs, but only its pointer matters here: null means
    // there is nothing to show.
    uint32_t count = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    return map != nullptr && map->GetMapData(count, columns, rows) != nullptr ? map : nullptr;
}

// Notes are kept as ids and looked up at each use, so a waypoint that has gone gives null rather
// than a stale pointer. An id of some other kind of object gives null too.
CQVSWaypoint* MapWaypoint(uint64_t id) {
    CServerQelApp* server = MapServer();
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSWaypoint() : nullptr;
}

// Without explored data the answer is 0, so a note then counts as unexplored.
int MapPointExplored(const CQVSWaypoint& waypoint) {
    const CQVSAreaMap* map = ExploredAreaMap();
    return map != nullptr && map->IsWorldPointExplored(waypoint.m_vPosition);
}

int MapClientLanguage() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_nClientLanguage : 0;
}

float MapTextScale() {
    return GetResolutionTextScalar();
}

}  // namespace

// ---------------------------------------------------------------- hider

CQVGuiMapHider::CQVGuiMapHider(CQVGuiInGameMap* map) : m_pMap(map) {
    // The layer's function pointers may be unset, so they are tested before use throughout;
    // QueueFog likewise tests the dot image before drawing with it.
    if (g_cQVGuiLayer.NewImage != nullptr) {
        char texture[] = "blackdot";
        m_pFogDot = g_cQVGuiLayer.NewImage(texture);
    }
    const float s = MapTextScale();
    m_pPlayerArrow = new CQVGuiImage();
    m_pPlayerArrow->Initialize(CQVGuiExtent(0, 0, static_cast<int>(32 * s), static_cast<int>(32 * s)),
                               CQVGuiImageParams(CResRef("mm_barrow"), 0, 0, 0.0f, 18, 1.0f, Vector(1, 1, 1)));
    m_pPlayerArrow->m_cParams.SetPulsing(1);
    m_pMemberMarker = new CQVGuiImage();
    m_pMemberMarker->Initialize(CQVGuiExtent(0, 0, 16, 16), CQVGuiImageParams(CResRef("lbl_mapcircle"), 0, 0, 0.0f,
                                                                              18, 1.0f, kMemberMarkerColour));
    CQVGuiBorderParams border;
    border.SetFillImage(CResRef("whitetarget"), 1);
    border.SetFillStyle(2);
    border.m_fAlpha = 1.0f;
    border.m_vColor = CGuiInGame::COLOR_NEW_BONUS;
    // The same border serves as normal and highlighted look, so the selected note does not change
    // under the pointer.
    m_cSelectedNote.Initialize(CQVGuiExtent(0, 0, 20, 20), CQVGuiTextParams(), border, border);
}

// The hider owns the pooled buttons, both marker images and the fog dot. The selected note is a
// plain member and is not deleted here.
CQVGuiMapHider::~CQVGuiMapHider() {
    for (CQVGuiButton* button : m_lPool)
        delete button;
    delete m_pPlayerArrow;
    delete m_pMemberMarker;
    delete m_pFogDot;
}

CQelString CQVGuiMapHider::NoteText(uint64_t waypointId) {
    CQelString text;
    if (CQVSWaypoint* waypoint = MapWaypoint(waypointId))
        waypoint->m_sMapNote.GetString(MapClientLanguage(), &text, 0);
    return text;
}

// With fog shown a note must be enabled and explored; with fog off only the enabled flag counts.
int CQVGuiMapHider::NoteReachable(uint64_t waypointId) {
    CQVSWaypoint* waypoint = MapWaypoint(waypointId);
    return waypoint != nullptr && waypoint->m_bMapNoteEnabled && (MapPointExplored(*waypoint) || !g_bShowFogOfWar);
}

// Appends to the list and selects only while nothing is selected, so ClearMapNotes must have run
// since the last call. Notes that are disabled or unexplored are still collected, because they may
// become reachable later. With notes A (disabled), B and C (both enabled and explored) the list is
// A, B, C, the selected index is 1 and B's text is returned. With nothing to select the text is
// empty.
CQelString CQVGuiMapHider::InitializeMapNotes(int enabled) {
    m_bEnabled = enabled;
    CQVSModule* module = MapServerModule();
    CQVSArea* area = module != nullptr ? module->GetArea() : nullptr;
    CQelString selected;
    if (area == nullptr)
        return selected;
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        const uint64_t id = area->m_aGameObjects[i];
        CQVSWaypoint* waypoint = MapWaypoint(id);
        if (waypoint == nullptr || !waypoint->m_bHasMapNote)
            continue;
        m_lNotes.push_back(id);
        if (m_nSelected < 0 && waypoint->m_bMapNoteEnabled && MapPointExplored(*waypoint)) {
            // The id was pushed just above, so the last index is its own.
            m_nSelected = static_cast<int>(m_lNotes.size()) - 1;
            waypoint->m_sMapNote.GetString(MapClientLanguage(), &selected, 0);
        }
    }
    return selected;
}

// step -1 goes toward the list's tail (next), +1 toward its head (previous);
// both wrap.
CQelString CQVGuiMapHider::StepNote(int step) {
    // The current note's text is the fallback, returned when no other note can be reached, so the
    // label keeps its text.
    CQelString result = m_nSelected >= 0 ? NoteText(m_lNotes[static_cast<size_t>(m_nSelected)]) : CQelString();
    const int count = static_cast<int>(m_lNotes.size());
    if (count == 0 || m_nSelected < 0)
        return result;
    // Adding count before the second remainder keeps the index from going negative: with 4 notes,
    // index 0 and step -1, (-1 % 4 + 4) % 4 gives 3. Coming back to the selected index ends the
    // search, and with a single note the loop never starts.
    for (int node = ((m_nSelected + step) % count + count) % count; node != m_nSelected;
         node = ((node + step) % count + count) % count) {
        if (NoteReachable(m_lNotes[static_cast<size_t>(node)])) {
            m_nSelected = node;
            return NoteText(m_lNotes[static_cast<size_t>(node)]);
        }
    }
    return result;
}

CQelString CQVGuiMapHider::GetNextMapNote() {
    return StepNote(-1);
}

CQelString CQVGuiMapHider::GetPrevMapNote() {
    return StepNote(1);
}

// An id that is not in the list leaves the selection as it was.
void CQVGuiMapHider::SetMapNote(uint64_t waypointId) {
    for (size_t i = 0; i < m_lNotes.size(); ++i) {
        if (m_lNotes[i] == waypointId) {
            m_nSelected = static_cast<int>(i);
            return;
        }
    }
}

void CQVGuiMapHider::ClearMapNotes() {
    m_lNotes.clear();
    // The index has to be reset with the list, since StepNote uses any index of 0 or more to read
    // the list before it looks at the count.
    m_nSelected = -1;
}

// Queues a dot for each unexplored grid point and returns how many. Bits run row by row, 32 to a
// word, and a set bit means explored. With 10 columns a row holds 11 points, so point 37 is bit 5
// of word 1 and lies at column 4, row 3.
int CQVGuiMapHider::QueueFog(const uint32_t* bits, uint32_t wordCount, int32_t columns, int32_t rows, float cw,
                             float ch, float w, float h) {
    if (bits == nullptr || columns <= 0 || rows <= 0 || w <= 0.0f || h <= 0.0f)
        return 0;
    // The bits belong to the corners of the cells, so there is one more point than cells in each
    // direction. The 64-bit arithmetic keeps the product from overflowing.
    const int64_t stride = static_cast<int64_t>(columns) + 1;
    const int64_t points = stride * (static_cast<int64_t>(rows) + 1);
    int queued = 0;
    for (int64_t i = 0; i < points; ++i) {
        const uint64_t word = static_cast<uint64_t>(i) / 32;
        // The data may hold fewer words than the grid needs; points past its end get no dot.
        if (word >= wordCount)
            break;
        if ((bits[word] >> (i % 32)) & 1u || !g_bEnableFogOfWar)
            continue;
        const float x = static_cast<float>(i % stride) * cw;
        const float y = static_cast<float>(i / stride) * ch;
        // The position and size are fractions of the viewport. A dot spans four cells centred on
        // its point, so dots of neighbouring points overlap into a closed cover: at column 4 it
        // reaches from 2 to 6 cell widths.
        if (m_pFogDot != nullptr)
            m_pFogDot->DrawBuffered((x - 2.0f * cw) / w, (y - 2.0f * ch) / h, 4.0f * cw / w, 4.0f * ch / h, 0, 0.0f,
                                    kMapNoColour, 1.0f);
        ++queued;
    }
    return queued;
}

// Creates buttons up to the asked index on first need. The pool stores pointers, so growing it
// does not move buttons handed out before.
CQVGuiButton* CQVGuiMapHider::PoolButton(int index) {
    while (static_cast<int>(m_lPool.size()) <= index) {
        auto* button = new CQVGuiButton();
        CQVGuiBorderParams border;
        border.SetFillImage(CResRef("whitetarget"), 1);
        border.SetFillStyle(2);
        border.m_fAlpha = 1.0f;
        button->Initialize(CQVGuiExtent(0, 0, 14, 14), CQVGuiTextParams(), border, border);
        button->m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_TEXT;
        button->m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_BONUS;
        button->SetFlag(CQVGuiControl::kTakesFocus, 0);
        // Without a map panel the button is drawn but has no click handler.
        if (m_pMap != nullptr)
            button->AddEvent(CQVGuiControl::kEventAccept, m_pMap,
                             static_cast<CQVGuiEventFn>(&CQVGuiInGameMap::OnMapNoteClicked));
        m_lPool.push_back(button);
    }
    return m_lPool[static_cast<size_t>(index)];
}

// Positions come from map pixels scaled by sx and sy, while marker sizes follow s, so the two can
// scale differently. Both are relative to the viewport that Draw has opened.
void CQVGuiMapHider::DrawNotes(const CQVSAreaMap& map, float sx, float sy, float s) {
    int used = 0;
    m_nNotesDrawn = 0;
    // From the list's head (the back) to its tail.
    for (size_t i = m_lNotes.size(); i-- > 0;) {
        CQVSWaypoint* waypoint = MapWaypoint(m_lNotes[i]);
        if (waypoint == nullptr)
            continue;
        // With fog off, even notes that are not enabled are drawn.
        if (g_bShowFogOfWar && (!waypoint->m_bMapNoteEnabled || !map.IsWorldPointExplored(waypoint->m_vPosition)))
            continue;
        int32_t px = 0;
        int32_t py = 0;
        // A waypoint that has no pixel on this map is left out and not counted.
        if (!map.GetMapPixelFromWorldCoord(waypoint->m_vPosition, px, py))
            continue;
        const int x = static_cast<int>(static_cast<float>(px) * sx);
        const int y = static_cast<int>(static_cast<float>(py) * sy);
        ++m_nNotesDrawn;
        // The selected note has its own control and takes no pool slot. Its box is centred on the
        // point: at scale 1 and x = 100 it runs from 90 to 110.
        if (static_cast<int>(i) == m_nSelected) {
            const int side = static_cast<int>(20.0f * s);
            m_cSelectedNote.SetExtent(CQVGuiExtent(static_cast<int>(x - 10.0f * s), static_cast<int>(y - 10.0f * s),
                                                   side, side));
            m_cSelectedNote.SetUserValue(static_cast<intptr_t>(m_lNotes[i]));
            m_cSelectedNote.Draw(0.0f);
            continue;
        }
        // The slot is taken only after the skips above, so the buttons in use are numbered without
        // gaps and the surplus sits at the end of the pool.
        CQVGuiButton* button = PoolButton(used++);
        const int side = static_cast<int>(14.0f * s);
        button->SetUserValue(static_cast<intptr_t>(m_lNotes[i]));
        button->SetExtent(CQVGuiExtent(static_cast<int>(x - 7.0f * s), static_cast<int>(y - 7.0f * s), side, side));
        button->Draw(0.0f);
    }
    // Hit tests see only the buttons of this drawing.
    while (static_cast<int>(m_lPool.size()) > used) {
        // The manager has to drop the button before it is deleted, or it could be left holding a
        // pointer to freed memory.
        if (CQVGuiManager* manager = GetManager())
            manager->ForgetControl(m_lPool.back());
        delete m_lPool.back();
        m_lPool.pop_back();
    }
    m_nPoolUsed = used;
}

void CQVGuiMapHider::DrawParty(const CQVSAreaMap& map, float sx, float sy, float s) {
    CClientQelAppInternal* client = QVScreenClient();
    CQVParty* party = client != nullptr ? client->m_pParty : nullptr;
    // Member 0 is left for the arrow below. A party of three gives last = 2, and so does having no
    // party object; a lone player gives 0, which skips the loop.
    const int last = party == nullptr ? 2 : party->GetNumMembers() - 1;
    for (int member = 1; member <= last; ++member) {
        int32_t px = 0;
        int32_t py = 0;
        if (m_pMemberMarker == nullptr || !map.GetPartyMemberMapLocation(member, px, py))
            continue;
        const int side = static_cast<int>(16.0f * s);
        m_pMemberMarker->SetExtent(CQVGuiExtent(static_cast<int>(px * sx) - side / 2,
                                                static_cast<int>(py * sy) - side / 2, side, side));
        m_pMemberMarker->Draw(0.0f);
        ++m_nPartyDrawn;
    }
    // The player comes last so that the arrow lies over the other members' circles.
    int32_t px = 0;
    int32_t py = 0;
    if (m_pPlayerArrow == nullptr || !map.GetPartyMemberMapLocation(0, px, py))
        return;
    const int side = static_cast<int>(32.0f * s);
    const int left = static_cast<int>(px * sx) - side / 2;
    const int top = static_cast<int>(py * sy) - side / 2;
    // The arrow gets a viewport of its own at its place on the map, which is why its extent below
    // starts at 0, 0. If the viewport is refused there is nothing to close.
    if (g_cQVGuiLayer.SetupViewport == nullptr || !g_cQVGuiLayer.SetupViewport(left, top, side, side, kMapNoColour,
                                                                              false, 1.0f))
        return;
    m_pPlayerArrow->m_cParams.m_fRotation = map.GetPartyMemberMapOrientation(0);
    m_pPlayerArrow->SetExtent(CQVGuiExtent(0, 0, side, side));
    m_pPlayerArrow->Draw(0.0f);
    ++m_nPartyDrawn;
    if (g_cQVGuiLayer.CloseViewport != nullptr)
        g_cQVGuiLayer.CloseViewport();
}

void CQVGuiMapHider::Draw(float) {
    // The counters are reset before the early returns, so a drawing that is skipped reports zeros.
    m_nFogDotsDrawn = 0;
    m_nNotesDrawn = 0;
    m_nPartyDrawn = 0;
    if (!m_bEnabled || g_cQVGuiLayer.SetupViewport == nullptr)
        return;
    const CQVGuiExtent& e = GetExtent();
    if (!g_cQVGuiLayer.SetupViewport(e.m_nLeft, e.m_nTop, e.m_nWidth, e.m_nHeight, kMapNoColour, false, 1.0f))
        return;
    if (const CQVSAreaMap* map = ExploredAreaMap()) {
        float sx = 1.0f;
        float sy = 1.0f;
        if (CQVGuiManager* manager = GetManager()) {
            // Scale from the size the screen was laid out for to the real one: a screen twice as
            // wide gives 2.0. Without a manager both factors stay 1.
            sx = static_cast<float>(manager->GetWidth()) / CQVGuiPanel::kAuthorWidth;
            sy = static_cast<float>(manager->GetHeight()) / CQVGuiPanel::kAuthorHeight;
        }
        uint32_t count = 0;
        int32_t columns = 0;
        int32_t rows = 0;
        const uint32_t* bits = map->GetMapData(count, columns, rows);
        if (g_bShowFogOfWar && columns > 0 && rows > 0) {
            // The cell size is the scaled map divided by the cell counts, in the same pixels as
            // the extent that QueueFog divides by.
            m_nFogDotsDrawn = QueueFog(bits, count, columns, rows, kMapWidth * sx / static_cast<float>(columns),
                                       kMapHeight * sy / static_cast<float>(rows), static_cast<float>(e.m_nWidth),
                                       static_cast<float>(e.m_nHeight));
            // The queued dots are flushed before the notes and the party are drawn, so that these
            // end up on top of the fog.
            if (g_cQVGuiLayer.FlushBuffer != nullptr)
                g_cQVGuiLayer.FlushBuffer(1.0f);
        }
        const float s = MapTextScale();
        DrawNotes(*map, sx, sy, s);
        DrawParty(*map, sx, sy, s);
    }
    if (g_cQVGuiLayer.CloseViewport != nullptr)
        g_cQVGuiLayer.CloseViewport();
}

// Expects a point relative to the map viewport, not the screen. It is then made relative to the
// hider, as the note extents are. Edges count as inside, and a point on no note gives null.
CQVGuiControl* CQVGuiMapHider::HitCheckMouse(int x, int y) {
    const CQVGuiExtent& e = GetExtent();
    if (x < e.m_nLeft || y < e.m_nTop || x > e.m_nLeft + e.m_nWidth || y > e.m_nTop + e.m_nHeight)
        return nullptr;
    const int lx = x - e.m_nLeft;
    const int ly = y - e.m_nTop;
    auto inside = [lx, ly](const CQVGuiControl& c) {
        const CQVGuiExtent& b = c.GetExtent();
        return lx >= b.m_nLeft && ly >= b.m_nTop && lx <= b.m_nLeft + b.m_nWidth && ly <= b.m_nTop + b.m_nHeight;
    };
    // The selected note is tested first, so it wins where notes overlap. Without a selection its
    // extent is left over from an earlier drawing and must not be hit.
    if (m_nSelected >= 0 && inside(m_cSelectedNote))
        return &m_cSelectedNote;
    for (int i = 0; i < m_nPoolUsed && i < static_cast<int>(m_lPool.size()); ++i) {
        if (inside(*m_lPool[static_cast<size_t>(i)]))
            return m_lPool[static_cast<size_t>(i)];
    }
    return nullptr;
}

// ---------------------------------------------------------------- screen

CQVGuiInGameMap::CQVGuiInGameMap(CQVGuiManager* manager) : CQVGuiPanel(manager), m_cHider(this) {
    // The controls are bound by name to the layout, so InitControl belongs between the start and
    // the stop of the load.
    StartLoadFromLayout(CResRef("map_p"), 1, 1);
    InitControl(m_cMapViewport, CQelString("LBL_Map"), 0, 1);
    InitControl(m_cMapNote, CQelString("LBL_MapNote"), 1, 1);
    InitControl(m_cArea, CQelString("LBL_Area"), 1, 1);
    InitControl(m_cExit, CQelString("BTN_EXIT"), 1, 1);
    OrvekAddButtonIcon(&m_cExit, 'b');
    InitControl(m_cUp, CQelString("BTN_UP"), 1, 1);
    InitControl(m_cDown, CQelString("BTN_DOWN"), 1, 1);
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    StopLoadFromLayout();
    m_cPicture.m_cParams.SetDrawStyle(0);
    SizeMap();
    AddControl(&m_cHider);
    // Draw draws the hider itself inside the map viewport, so it is kept invisible among the
    // panel's ordinary controls.
    m_cHider.SetVisible(0);
    m_nRefusal = 0;
    // Starting values only; CheckReturn sets both flags anew when the panel is added.
    m_nReturnFlags = kReturnAllowed | kReturnOffered;
    for (CQVGuiButton* b : {&m_cExit, &m_cUp, &m_cDown})
        b->SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cExit.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cUp.AddEvent(CQVGuiControl::kEventAccept, this,
                   static_cast<CQVGuiEventFn>(&CQVGuiInGameMap::OnUpArrowPressed));
    m_cDown.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiInGameMap::OnDownArrowPressed));
    m_cUp.m_cHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
    m_cDown.m_cHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
}

CQVGuiInGameMap::~CQVGuiInGameMap() = default;

// Both extents start at 0, 0 because they are drawn inside the viewport of m_cMapViewport. Running
// this again at each opening picks up a changed screen size.
void CQVGuiInGameMap::SizeMap() {
    float sx = 1.0f;
    float sy = 1.0f;
    if (m_pManager != nullptr)
        GetScaleFactors(&sx, &sy);
    const CQVGuiExtent map(0, 0, static_cast<int>(CQVGuiMapHider::kMapWidth * sx),
                           static_cast<int>(CQVGuiMapHider::kMapHeight * sy));
    m_cPicture.SetExtent(map);
    m_cHider.SetExtent(map);
}

void CQVGuiInGameMap::SetMapNote(const CQelString& note) {
    // An empty note clears the label, so the caption and its colon do not stand there alone.
    if (note.CStr()[0] == '\0') {
        m_cMapNote.SetText(CQelString());
        return;
    }
    m_cMapNote.SetText(QVScreenGuiString(kNoteCaption) + CQelString(": ") + note);
}

void CQVGuiInGameMap::OnPanelAdded() {
    SizeMap();
    CClientQelAppInternal* client = QVScreenClient();
    CQVCArea* clientArea =
        client != nullptr && client->m_pModule != nullptr ? client->m_pModule->m_pArea : nullptr;
    m_cArea.SetText(clientArea != nullptr ? clientArea->m_sName : CQelString());
    CServerQelApp* server = MapServer();
    CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
    CQVSModule* module = MapServerModule();
    CQVSArea* area = module != nullptr ? module->GetArea() : nullptr;
    int enabled = 0;
    // A disabled map wins over explored data. Only the branch with explored data sets enabled; in
    // the other two the hider draws no fog, notes or markers.
    if (party != nullptr && party->m_bDisableMap) {
        m_cPicture.m_cParams.SetImage(CResRef("LBL_STATIC"), 1);
    } else if (ExploredAreaMap() != nullptr) {
        CQelString name;
        // The picture's name is built from the area's resource name: an area "abc" uses
        // "lbl_mapabc".
        name.Format("lbl_map%s", area != nullptr ? area->m_cResRef.GetResRefStr() : "");
        m_cPicture.m_cParams.SetImage(CResRef(name.CStr()), 1);
        enabled = 1;
    } else {
        m_cPicture.m_cParams.SetImage(CResRef("lbl_mapm28aa"), 1);
    }
    m_cPicture.m_cParams.SetDrawStyle(0);
    SetMapNote(m_cHider.InitializeMapNotes(enabled));
    CheckReturn();
    CQVGuiPanel::OnPanelAdded();
    if (client != nullptr)
        client->ShowTutorialWindow(kMapTutorialRow, kMapNoObject, kMapNoObject, 0);
}

// Tests the area, then the party's health, then nearby enemies. Each later test runs only while
// the return is still allowed, so m_nRefusal keeps the first reason found.
void CQVGuiInGameMap::CheckReturn() {
    CClientQelAppInternal* client = QVScreenClient();
    CServerQelApp* server = MapServer();
    CQVCCreature* player = client != nullptr ? client->GetPlayerCreature() : nullptr;
    CQVSCreature* playerServer = player != nullptr ? player->GetServerCreature() : nullptr;
    CQVSArea* area = server != nullptr && playerServer != nullptr
                         ? server->GetAreaByGameObjectID(playerServer->GetAreaId())
                         : nullptr;
    if (area != nullptr && area->m_bDisableTransit) {
        m_nReturnFlags &= static_cast<uint8_t>(~kReturnAllowed);
        m_nRefusal = kTransitDisabled;
    } else {
        // The flags outlive a closed panel, so an earlier refusal has to be undone here. An
        // unknown area counts as one that allows the return.
        m_nReturnFlags |= kReturnAllowed;
        m_nRefusal = 0;
    }
    CQVParty* party = client != nullptr ? client->m_pParty : nullptr;
    if ((m_nReturnFlags & kReturnAllowed) && party != nullptr && !party->IsPartyHealthy()) {
        m_nReturnFlags &= static_cast<uint8_t>(~kReturnAllowed);
        m_nRefusal = kPartyNotHealthy;
    }
    if ((m_nReturnFlags & kReturnAllowed) && party != nullptr && area != nullptr && server != nullptr) {
        std::vector<CQVSCreature*> members;
        // Becomes the leftmost x that a member's spot distance reaches: members at 50 with
        // distance 20 and at 40 with distance 25 reach 30 and 15, so the scan starts from 15.
        float minX = FLT_MAX;
        for (int slot = 0; slot < party->GetNumMembers(); ++slot) {
            // The party lists client ids, which must be converted before the server can find the
            // object.
            CGameObject* object =
                server->GetGameObject(server->ClientToServerObjectId(party->GetCharacter(slot)));
            CQVSCreature* member = object != nullptr ? object->AsQVSCreature() : nullptr;
            if (member == nullptr)
                continue;
            members.push_back(member);
            const float reach = member->m_vPosition.x - member->GetSpotCheckDistance();
            minX = reach < minX ? reach : minX;
        }
        int index = 0;
        // Skips the objects left of minX, which relies on the area's list being ordered by x.
        // There is no right-hand limit; the visibility check below decides about creatures further
        // along.
        area->GetFirstObjectIndiceByX(&index, minX);
        for (; index < area->m_aGameObjects.m_nCount && (m_nReturnFlags & kReturnAllowed); ++index) {
            CGameObject* object = server->GetGameObject(area->m_aGameObjects[index]);
            CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
            if (creature == nullptr)
                continue;
            for (CQVSCreature* member : members) {
                if (CQVSObjectActionHandlers::GetReputation(member, creature->m_idSelf, 0) > kMapHostileReputation)
                    continue;
                // What counts is whether the creature has seen the member, not the other way
                // round.
                CQVVisibilityNode* node = creature->GetVisibleListElement(member->m_idSelf);
                if (node != nullptr && node->GetSeen()) {
                    m_nReturnFlags &= static_cast<uint8_t>(~kReturnAllowed);
                    m_nRefusal = kEnemiesNear;
                    // Leaves the member loop only; the outer loop ends because its condition tests
                    // the cleared flag.
                    break;
                }
            }
        }
    }
    CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
    // The offer also needs the party table's switch. When only that is missing, m_nRefusal stays 0
    // and OnXButton falls back to kTransitDisabled.
    if ((m_nReturnFlags & kReturnAllowed) && table != nullptr && table->m_bReturnStrref)
        m_nReturnFlags |= kReturnOffered;
    else
        m_nReturnFlags &= static_cast<uint8_t>(~kReturnOffered);
}

void CQVGuiInGameMap::OnPanelRemoved() {
    // InitializeMapNotes appends, so without this the next opening would list the notes twice and
    // keep an old selection.
    m_cHider.ClearMapNotes();
    CQVGuiPanel::OnPanelRemoved();
}

int CQVGuiInGameMap::HandleInputEvent(int event, int pressed) {
    // Only presses act here; releases go straight to the base panel.
    if (pressed != 0) {
        switch (event) {
            case 40:
            case 45:
            case 46:
            case 223: {
                CGuiInGame* gui = QVScreenInGameGui();
                // The input class is switched only when the GUI really was hidden, so a refused
                // close leaves input with the menu.
                if (gui != nullptr && gui->HideQVInGameGui(0)) {
                    if (CClientQelAppInternal* client = QVScreenClient())
                        client->SetInputClass(0, 0);
                }
                break;
            }
            case 42:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                if (CClientQelAppInternal* client = QVScreenClient())
                    client->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
                break;
            case 49:
            case 61:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                SetMapNote(m_cHider.GetPrevMapNote());
                break;
            case 50:
            case 62:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                SetMapNote(m_cHider.GetNextMapNote());
                break;
            default:
                break;
        }
    }
    // Events handled above are passed on as well, so the base panel sees every event.
    return CQVGuiPanel::HandleInputEvent(event, pressed);
}

void CQVGuiInGameMap::CentringOffset(int* dx, int* dy) const {
    *dx = 0;
    *dy = 0;
    // A panel that is already positioned needs no offset. Otherwise the 640 by 480 layout is
    // centred: at 1024 by 768 the offsets are 192 and 144.
    if (GetFlag(kPositioned) || m_pManager == nullptr)
        return;
    *dx = (m_pManager->GetWidth() - 640) / 2;
    *dy = (m_pManager->GetHeight() - 480) / 2;
}

void CQVGuiInGameMap::Draw(float dt) {
    CQVGuiPanel::Draw(dt);
    // Works on a copy, since adding the offset to the control's own extent would shift it further
    // with each drawing.
    CQVGuiExtent e = m_cMapViewport.GetExtent();
    int dx = 0;
    int dy = 0;
    CentringOffset(&dx, &dy);
    e.m_nLeft += dx;
    e.m_nTop += dy;
    if (g_cQVGuiLayer.StartLayer != nullptr)
        g_cQVGuiLayer.StartLayer();
    // The viewport is closed only if it opened, while the layer is stopped either way. The picture
    // goes first so that the hider's fog and markers cover it.
    if (g_cQVGuiLayer.SetupViewport != nullptr &&
        g_cQVGuiLayer.SetupViewport(e.m_nLeft, e.m_nTop, e.m_nWidth, e.m_nHeight, kMapNoColour, false, 1.0f)) {
        m_cPicture.Draw(dt);
        m_cHider.Draw(dt);
        if (g_cQVGuiLayer.CloseViewport != nullptr)
            g_cQVGuiLayer.CloseViewport();
    }
    if (g_cQVGuiLayer.StopLayer != nullptr)
        g_cQVGuiLayer.StopLayer();
}

// Writes at most max entries and returns the number written. The names point into this panel's own
// images, so they are valid only as long as those are.
int CQVGuiInGameMap::GetPictures(CQVGuiPicture* out, int max) {
    // The arrow is drawn only over an area map.
    const CQVGuiImage* pictures[] = {&m_cPicture, m_cHider.m_bEnabled ? m_cHider.m_pPlayerArrow : nullptr};
    int count = 0;
    for (const CQVGuiImage* picture : pictures) {
        if (picture == nullptr || count >= max)
            continue;
        out[count].name = &picture->m_cParams.m_cTexture;
        out[count].image = picture->m_pImage;
        ++count;
    }
    return count;
}

CQVGuiControl* CQVGuiInGameMap::HitCheckMouse(int x, int y) {
    // The panel's ordinary controls take precedence over the notes beneath them.
    if (CQVGuiControl* control = CQVGuiPanel::HitCheckMouse(x, y))
        return control;
    int dx = 0;
    int dy = 0;
    CentringOffset(&dx, &dy);
    const CQVGuiExtent& e = m_cMapViewport.GetExtent();
    // Note extents are relative to the map viewport, so the centring offset and the viewport's
    // corner are taken off: x = 300 with an offset of 192 and a left edge of 50 becomes 58.
    return m_cHider.HitCheckMouse(x - dx - e.m_nLeft, y - dy - e.m_nTop);
}

void CQVGuiInGameMap::OnMapNoteClicked(CQVGuiControl* button) {
    if (button == nullptr || button->GetLastEventValue() == 0)
        return;
    // The id is copied out first, because the drawing below reassigns the pooled buttons.
    const auto id = static_cast<uint64_t>(button->GetUserValue());
    SetMapNote(CQVGuiMapHider::NoteText(id));
    m_cHider.SetMapNote(id);
    // Redraws at once so that the selected marker and the button extents match the new selection.
    // This can shrink the pool and delete the very button passed in, so it must not be touched
    // after this call.
    Draw(0.001f);
    if (m_pManager != nullptr) {
        // Repeats the pointer's present position so that the manager tests it against the buttons
        // just laid out.
        m_pManager->HandleMouseMove(m_pManager->m_nMouseX, m_pManager->m_nMouseY);
    }
}

void CQVGuiInGameMap::OnXButton(CQVGuiControl*) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    // An offer can be cancelled and carries a callback. A refusal only informs, so its callback is
    // cleared, or one set for an earlier offer would remain.
    if (m_nReturnFlags & kReturnOffered) {
        CServerQelApp* server = MapServer();
        CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
        box->SetAllowCancel(1);
        box->SetMessage(table != nullptr ? static_cast<uint32_t>(table->m_nReturnStrref1) : 0u);
        box->SetCallback(&CQVGuiInGameMap::ReturnToGrayling, this);
    } else {
        box->SetAllowCancel(0);
        // The refusal values double as the ids of the messages shown.
        box->SetMessage(static_cast<uint32_t>(m_nRefusal != 0 ? m_nRefusal : kTransitDisabled));
        box->SetCallback(nullptr, nullptr);
    }
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiInGameMap::ReturnToGrayling(void* target, CQVGuiControl*) {
    // The target is the panel that OnXButton handed to SetCallback.
    auto* map = static_cast<CQVGuiInGameMap*>(target);
    CGuiInGame* gui = QVScreenInGameGui();
    CClientQelAppInternal* client = QVScreenClient();
    if (map == nullptr || gui == nullptr || gui->m_pMessageBox == nullptr || !gui->m_pMessageBox->m_bAccepted)
        return;
    // The GUI must be dismissed before the script runs; if that fails, the party stays where it
    // is.
    if (client == nullptr || !client->DismissInGameGUI())
        return;
    if (g_pVirtualMachine != nullptr) {
        g_pVirtualMachine->RunScript(CQelString(kReturnToShipScript), static_cast<uint32_t>(kMapNoObject), 0);
        // The panel is still written to after the dismissal, so dismissing the GUI must not
        // destroy it.
        ++map->m_nReturnScriptsRun;
    }
}
