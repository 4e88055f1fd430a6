#pragma once
// The area map screen ("map_p"), screen 6 of the top menu: the current
// area's map picture with the unexplored parts covered by a fog of dark
// dots, the map notes of the area's waypoints, the party and the player's
// heading (drawn by the map hider), stepping through the notes, and at each
// opening the decision whether the party may return to its ship (asked for
// by the tutorial box's return-to-base action). The map reads the server's
// area map and objects directly. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"

class COzmGUIImage;
class CQVGuiInGameMap;
class CQVSAreaMap;

// The area map's fog switches, program-wide: while g_bShowFogOfWar is set
// the map covers what the party has not explored and hides the notes there
// (the console's "revealmap" toggles it); g_bEnableFogOfWar switches the
// fog dots alone. Both 1 at start.
extern int g_bShowFogOfWar;
extern int g_bEnableFogOfWar;

// What the hider draws over the picture: fog, notes, party and player.
class CQVGuiMapHider : public CQVGuiControl {
public:
    static constexpr int kMapWidth = 588;
    static constexpr int kMapHeight = 294;

    explicit CQVGuiMapHider(CQVGuiInGameMap* map);
    ~CQVGuiMapHider() override;

    void Draw(float dt) override;
    // The selected-note button or a pool button at the point (relative to
    // the hider's parent); null outside the extent.
    CQVGuiControl* HitCheckMouse(int x, int y) override;

    // Collects the area's waypoints with a map note; the text of the first
    // one selectable, which becomes the selected note.
    CQelString InitializeMapNotes(int enabled);
    CQelString GetNextMapNote();
    CQelString GetPrevMapNote();
    // Selects the waypoint's note when it is in the list.
    void SetMapNote(uint64_t waypointId);
    void ClearMapNotes();

    // The fog's dots for explored bits of a columns x rows grid, queued into
    // the fog image (cw, ch: one cell in pixels; w, h: the hider's size);
    // the number queued. The walk stops at the word count.
    int QueueFog(const uint32_t* bits, uint32_t wordCount, int32_t columns, int32_t rows, float cw, float ch,
                 float w, float h);
    // The waypoint's note text; empty when it is no longer a waypoint.
    static CQelString NoteText(uint64_t waypointId);

    COzmGUIImage* m_pFogDot = nullptr;
    CQVGuiImage* m_pPlayerArrow = nullptr;
    CQVGuiImage* m_pMemberMarker = nullptr;
    CQVGuiButton m_cSelectedNote;
    std::vector<CQVGuiButton*> m_lPool;
    int m_nPoolUsed = 0;
    // Waypoint ids; the list's head is the back (notes are added at the
    // head), so an index stays valid while notes are added.
    std::vector<uint64_t> m_lNotes;
    int m_nSelected = -1;
    int32_t m_bEnabled = 1;
    // Dots, notes and party marks (the player's arrow included) drawn by
    // the last drawing, for diagnostics.
    int m_nFogDotsDrawn = 0;
    int m_nNotesDrawn = 0;
    int m_nPartyDrawn = 0;

private:
    // The note's waypoint is selectable by the up and down steps.
    static int NoteReachable(uint64_t waypointId);
    CQelString StepNote(int step);
    CQVGuiButton* PoolButton(int index);
    void DrawNotes(const CQVSAreaMap& map, float sx, float sy, float s);
    void DrawParty(const CQVSAreaMap& map, float sx, float sy, float s);
    CQVGuiInGameMap* m_pMap;
};

class CQVGuiInGameMap : public CQVGuiPanel {
public:
    // The refusals of the return to the ship and the note caption.
    static constexpr uint32_t kNoteCaption = 349;
    static constexpr uint32_t kTransitDisabled = 38451;
    static constexpr uint32_t kPartyNotHealthy = 38452;
    static constexpr uint32_t kEnemiesNear = 38462;
    enum : uint8_t { kReturnAllowed = 0x1, kReturnOffered = 0x2 };

    explicit CQVGuiInGameMap(CQVGuiManager* manager);
    ~CQVGuiInGameMap() override;

    void Draw(float dt) override;
    // The area's map picture and the player's arrow on it.
    int GetPictures(CQVGuiPicture* out, int max) override;
    int HandleInputEvent(int event, int pressed) override;
    CQVGuiControl* HitCheckMouse(int x, int y) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    void SetMapNote(const CQelString& note);
    void OnMapNoteClicked(CQVGuiControl* button);
    void OnUpArrowPressed(CQVGuiControl*) { HandleInputEvent(49, 1); }
    void OnDownArrowPressed(CQVGuiControl*) { HandleInputEvent(50, 1); }
    // The return-to-ship request.
    void OnXButton(CQVGuiControl*);
    // The message box's answer: on OK, the return-to-ship script.
    static void ReturnToGrayling(void* map, CQVGuiControl* box);
    // Sets the return flags and the refusal for the party as it is now.
    void CheckReturn();

    CQVGuiLabel m_cMapViewport;
    CQVGuiLabel m_cArea;
    CQVGuiLabel m_cMapNote;
    CQVGuiButton m_cExit;
    CQVGuiButton m_cUp;
    CQVGuiButton m_cDown;
    CQVGuiLabel m_aBars[5];
    CQVGuiLabel m_cTitle;
    CQVGuiMapHider m_cHider;
    CQVGuiImage m_cPicture;
    uint64_t m_nRefusal = 0;
    uint8_t m_nReturnFlags = kReturnAllowed | kReturnOffered;
    // Return-to-ship scripts run, for diagnostics.
    int m_nReturnScriptsRun = 0;

private:
    void SizeMap();
    // The map's viewport offset for an unpositioned panel.
    void CentringOffset(int* dx, int* dy) const;
};
