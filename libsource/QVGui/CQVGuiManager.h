#pragma once
// The GUI manager: the list of shown panels in drawing order and the stack
// of modal panels on top of it. Each frame it updates and draws them
// (panels, modal panels, the dragged control, the tool tip, the software
// mouse), and it routes input events, mouse movement, buttons, the wheel
// and key presses to panels and controls. A panel leaves the list through
// RemovePanel or its own pending marks, which the manager carries out after
// dispatching input and after drawing, never inside the panel's callback.
// Its services: the software mouse, the GUI sounds of "guisounds", font
// names by size, the safe region and resizing. Game thread only.
#include <cstddef>
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class COzmObject;
class CQVGuiControl;
class CQVGuiLabel;
class CQVGuiObject;
class CQVGuiPanel;
class CQVGuiScene;
class CQVGuiToolTipPanel;
class CQelSoundSource;

// The software mouse's cursor textures by cursor index.
constexpr int kQVGuiMouseCursorCount = 93;
extern const char* const g_asMouseCursorNames[kQVGuiMouseCursorCount];
// Draws the safe region over the GUI (a debug switch).
extern int g_bDrawSafeRegion;
class CQVGuiManager;
// The client's one GUI manager (set by its construction, cleared by its end).
extern CQVGuiManager* g_pGuiMan;

class CQVGuiManager {
public:
    enum : uint8_t { kDoubleClick = 0x01, kCursorCentred = 0x04, kToolTipShownFlag = 0x08 };
    enum { kCaptureNone = 0, kCaptureLeft = 1, kCaptureRight = 4 };
    // AddPanel's flags.
    enum { kAddModal = 0x1, kAddFullScreen = 0x2 };
    // A second navigation press of the other axis within this many
    // milliseconds is dropped.
    static constexpr uint32_t kNavigationRepeatMs = 150;
    // Rows of the sound table beyond this are not used.
    static constexpr int kMaxGuiSounds = 127;
    // The wheel sends one event per this many units, rounded up.
    static constexpr int kWheelStep = 120;
    // The in-game GUI's screens ReloadPanels rescales.
    static constexpr int kInGameScreens = 8;

    CQVGuiManager();
    // Deletes the panels still listed at the end (nothing else owns them
    // by then), the tool-tip panel, the software mouse and the sounds.
    virtual ~CQVGuiManager();
    CQVGuiManager(const CQVGuiManager&) = delete;
    CQVGuiManager& operator=(const CQVGuiManager&) = delete;

    // ---- Panel list and modal stack ----
    // Lists the panel (flag 1: modal, flag 2: full screen), plays its open
    // sound with playSound. A listed panel marked for removal is kept
    // instead, without a second entry.
    virtual void AddPanel(CQVGuiPanel* panel, int flags, int playSound);
    // 1 when pushed; an unlisted panel is first added.
    int PushModalPanel(CQVGuiPanel* panel);
    // The popped panel (it stays listed), or null.
    CQVGuiPanel* PopModalPanel();
    // 1 when the panel was listed and is now removed (not deleted).
    virtual int RemovePanel(CQVGuiPanel* panel);
    void SendPanelToBack(CQVGuiPanel* panel);
    int PanelExists(const CQVGuiPanel* panel) const;
    // The topmost panel without a pending mark is this one.
    int IsOnTop(const CQVGuiPanel* panel) const;
    void HideAllPanels();
    // Sets which visible panels are drawn: none beneath a full-screen one.
    void DetermineNeedToDraw();
    // The panel and control under the point (either output may be null);
    // nonzero when a control was found.
    int HitCheckMouse(int x, int y, CQVGuiPanel** panel, CQVGuiControl** control, int unused = 0);
    // Deletes the panel once the input, update or drawing being handled is
    // over: a listed panel is marked, to be removed and deleted then; an
    // unlisted one is held until then. The one way to delete a panel whose
    // callback may still be running (a button's owner deleted by its own
    // press). Adding a held panel again keeps it.
    void DeletePanelAtNextUpdate(CQVGuiPanel* panel);
    // Takes the panel off the lists at once and deletes it as
    // DeletePanelAtNextUpdate does; without a manager it is deleted at once.
    static void RemoveAndDeletePanel(CQVGuiManager* manager, CQVGuiPanel* panel);
    // Drops every reference the manager keeps to the control.
    void ForgetControl(const CQVGuiControl* control);

    int GetPanelCount() const { return m_lPanels.m_nCount; }
    CQVGuiPanel* GetPanel(int index) const {
        return index >= 0 && index < m_lPanels.m_nCount ? m_lPanels[index] : nullptr;
    }
    int GetModalCount() const { return m_lModalStack.m_nCount; }
    CQVGuiPanel* GetModalPanel(int index) const {
        return index >= 0 && index < m_lModalStack.m_nCount ? m_lModalStack[index] : nullptr;
    }
    CQVGuiPanel* GetTopModalPanel() const {
        return m_lModalStack.m_nCount > 0 ? m_lModalStack[m_lModalStack.m_nCount - 1] : nullptr;
    }
    int IsModalStackEmpty() const { return m_lModalStack.m_nCount == 0 ? 1 : 0; }
    // Listed panels added full screen.
    int GetFullScreenPanelCount() const { return m_nFullScreenCount; }
    // The background of the topmost drawn full-screen panel.
    const CQelString& GetFullScreenBGName() const { return m_sFullScreenBG; }

    // ---- Input ----
    // A pad or key event: axes become moves, a quick turn to the other axis
    // is dropped, system codes are mapped; then the top modal panel, or
    // every listed panel, gets it. Nonzero when a panel used it.
    virtual int HandleInputEvent(int code, int value);
    virtual void HandleMouseMove(int x, int y);
    // doubleClick: the input layer's mark for the second press of a double
    // click. Nonzero when a control got the press.
    virtual int HandleLMouseDown(int doubleClick);
    // Nonzero when a capture was served.
    virtual int HandleLMouseUp();
    virtual int HandleRMouseDown();
    virtual int HandleRMouseUp();
    virtual int HandleZMouse(int delta);
    virtual int HandleKeyPress(int key);
    // Button releases and captured movement go to the object (kind 1 left,
    // 4 right) until it releases the mouse.
    void CaptureMouse(CQVGuiObject* object, int kind);
    void ReleaseMouse(CQVGuiObject* object);
    void UpdateMouseOverControl();
    void StoreCurrentMousePosition();
    void RestoreOldMousePosition();
    void MoveMouseToPosition(int x, int y);

    CQVGuiObject* GetCapturedObject() const { return m_pCapturedObject; }
    int GetCaptureKind() const { return m_nCaptureKind; }
    // The current press is the second of a double click on one control.
    int GetDoubleClick() const { return (m_nFlags & kDoubleClick) != 0 ? 1 : 0; }
    // The raw code of the input event being handled (or the last one).
    int GetLastEventCode() const { return m_nLastEventCode; }
    void SetDoubleClick(int on) { SetFlag(kDoubleClick, on); }
    // The control that takes key presses (an edit box), or null.
    CQVGuiControl* GetKeyboardFocusControl() const { return m_pKeyboardFocus; }
    void SetKeyboardFocusControl(CQVGuiControl* control) { m_pKeyboardFocus = control; }
    CQVGuiControl* GetControlUnderMouse() const { return m_pControlUnderMouse; }
    void SetControlUnderMouse(CQVGuiControl* control) { m_pControlUnderMouse = control; }
    // The control dragged with the mouse, drawn at it (set by screens).
    CQVGuiControl* GetDragControl() const { return m_pDragControl; }
    void SetDragControl(CQVGuiControl* control) { m_pDragControl = control; }

    // ---- Tool tips ----
    void DisplayToolTip(const CQelString& text);
    void ChangeToolTipText(const CQelString& text);
    // Takes the tip down; the control whose tip was shown.
    CQVGuiControl* RemoveToolTip();
    void ResetToolTipTimer();
    void SetTemporarilyDisableToolTip(int on);
    int IsToolTipShown() const { return (m_nFlags & kToolTipShownFlag) != 0 ? 1 : 0; }
    const CQelString& GetToolTipText() const;
    CQVGuiToolTipPanel* GetToolTipPanel() const { return m_pToolTipPanel; }
    CQVGuiControl* GetToolTipControl() const { return m_pToolTipControl; }
    float GetToolTipTimer() const { return m_fToolTipTimer; }

    // ---- Frame ----
    virtual void Update(float dt);
    virtual void Draw(float dt);

    // ---- Services: software mouse ----
    // 1 when the model "gui_mouse" exists.
    int ActivateSoftwareMouse();
    void DeactivateSoftwareMouse();
    void HideSoftwareMouse() { DeactivateSoftwareMouse(); }
    void ShowSoftwareMouse();
    // roundUp moves an odd index to the next even one (the "up" picture).
    void SetSoftwareMouseCursor(int index, int centred, int roundUp);
    CQVGuiScene* GetSoftwareMouseScene() const { return m_pMouseScene; }
    COzmObject* GetSoftwareMouseModel() const { return m_pMouseModel; }
    const CResRef& GetCursorTextureName() const { return m_cCursorTexture; }

    // ---- Services: GUI sounds ----
    // 1 when "guisounds" loaded; at most 127 rows are used.
    int LoadGuiSounds();
    void UnloadGuiSounds();
    // Index -1, past the table or of a row without a sound plays nothing.
    void PlayGuiSound(int index);
    int GetGuiSoundCount() const { return m_nSoundCount; }
    // The slot's sound, or null.
    CQelSoundSource* GetGuiSound(int index) const;

    // ---- Services: fonts, size, safe region ----
    // Appends the size letter ("a" or "b", by the client's font-size option
    // or else the screen width) to a font name in a buffer of size bytes;
    // "fnt_console" and a name that leaves no room are unchanged.
    static void GetUpdatedFontName(char* name, size_t size);
    void UpdateAllFonts();
    // Nothing when the size is unchanged.
    void SetSize(int width, int height);
    // Scales every listed and modal panel, and its controls, to the size.
    void ReloadPanels(int width, int height);
    void ReloadToolTipPanel();
    static void GetSafeMargin(int& x, int& y) {
        x = 48;
        y = 36;
    }
    void DrawSafeRegion(float dt);

    // The GUI's size in pixels.
    int GetWidth() const { return m_nScreenWidth; }
    int GetHeight() const { return m_nScreenHeight; }

    // The text colour of disabled labels, buttons and edit boxes.
    static const Vector DISABLED_TEXT;
    static const Vector COLOR_YELLOW;

    // Fields in the order of the manager's record.
    int32_t m_nMouseX = 0;
    int32_t m_nMouseY = 0;
    int32_t m_nSoftwareCursor = 1;
    // Seconds the mouse rests on a control before its tool tip shows.
    float m_fToolTipDelay = 1.0f;
    int32_t m_nScreenWidth = 0;
    int32_t m_nScreenHeight = 0;
    // The last GUI sound index asked for, played or not (diagnostics).
    int m_nLastGuiSound = -1;
    // Sounds actually started (diagnostics).
    long m_nGuiSoundsPlayed = 0;

protected:
    void SetFlag(uint8_t flag, int on) {
        m_nFlags = static_cast<uint8_t>(on ? m_nFlags | flag : m_nFlags & ~flag);
    }
    // Carries out the pending marks, last panel first; honourHold passes
    // over panels held past the update.
    void ProcessPendingRemovals(int honourHold);
    void DeleteHeldPanels();
    int DispatchInputEvent(int code, int value);
    // The highlight steps of a mouse move.
    void MoveHighlight(CQVGuiPanel* panel, CQVGuiControl* control, CQVGuiControl* previous);
    void ClearSuppression();
    void AdvanceToolTipTimer(float dt);
    float ToolTipStep(float dt);
    void PlaceSoftwareMouse();
    void PlayMouseAnimation(const char* name);
    void DrawBlackBars();
    static void RemoveNulls(CQelArrayList<CQVGuiPanel*>& list);

    CQVGuiControl* m_pControlUnderMouse = nullptr;
    int32_t m_nCaptureKind = 0;
    CQVGuiObject* m_pCapturedObject = nullptr;
    CQVGuiControl* m_pLastPressed = nullptr;
    CQVGuiControl* m_pKeyboardFocus = nullptr;
    uint8_t m_nFlags = 0;
    CQVGuiScene* m_pMouseScene = nullptr;
    COzmObject* m_pMouseModel = nullptr;
    CResRef m_cCursorTexture;
    CQVGuiToolTipPanel* m_pToolTipPanel = nullptr;
    CQVGuiControl* m_pToolTipControl = nullptr;
    float m_fToolTipTimer = -1.0f;
    // The pause timer's time at the last draw (microseconds): the tool-tip
    // delay runs on it while the frame's time stands still.
    uint64_t m_nToolTipPauseUs = 0;
    int32_t m_bToolTipSuppressed = 0;
    CQVGuiControl* m_pSuppressedControl = nullptr;
    CQVGuiControl* m_pDragControl = nullptr;
    int32_t m_nStoredMouseX = -1;
    int32_t m_nStoredMouseY = -1;
    uint32_t m_nLastNavigationTime = 0;
    int32_t m_nLastEventCode = 0;
    uint8_t m_nFullScreenCount = 0;
    uint8_t m_nLastNavigationCode = 0;
    CQelString m_sFullScreenBG;
    CQVGuiPanel* m_pSafeRegionPanel = nullptr;
    CQVGuiLabel* m_pSafeRegionLabel = nullptr;
    CQelArrayList<CQVGuiPanel*> m_lPanels;
    CQelArrayList<CQVGuiPanel*> m_lModalStack;
    CQelSoundSource** m_pGuiSounds = nullptr;
    int8_t m_nSoundCount = 0;
    // The copy of the list an input event walks (reused while not nested).
    CQelArrayList<CQVGuiPanel*> m_lDispatch;
    // Unlisted panels waiting for DeletePanelAtNextUpdate's deletion.
    CQelArrayList<CQVGuiPanel*> m_lDeleteLater;
    // The panels the manager's end deletes, while it deletes them.
    CQelArrayList<CQVGuiPanel*> m_lClosing;
    // Input handlings under way (a control's callback may be running).
    int m_nHandlingDepth = 0;
    int m_nDispatchDepth = 0;
};
