#pragma once
#include <cstddef>
#include <vector>

#include "CQelString.h"
#include "Vector.h"

class CQVGuiControl;
class CQVGuiObject;
class CQVGuiPanel;

// The GUI manager: its panels and the modal stack. Drawing, input and tool
// tips come with the GUI framework itself; until then Draw draws nothing and
// no key press is taken. Game thread only.
class CQVGuiManager {
public:
    CQVGuiManager();
    // Deletes every panel added.
    virtual ~CQVGuiManager();
    CQVGuiManager(const CQVGuiManager&) = delete;
    CQVGuiManager& operator=(const CQVGuiManager&) = delete;

    // Draws all panels, the modal stack, the tool tip and the software mouse
    // for a time step in seconds.
    virtual void Draw(float timeStep);
    // Offers a typed character to the top modal panel; non-zero when taken.
    virtual int HandleKeyPress(int character);
    // Takes the panel; bit 1 of modal also pushes it on the modal stack (bit
    // 2 asks for the full screen). A null or already added panel is ignored.
    virtual void AddPanel(CQVGuiPanel* panel, int modal, int flags);
    // Takes the panel out of the list and the modal stack and hands it back
    // to the caller; 1 when it was listed.
    virtual int RemovePanel(CQVGuiPanel* panel);
    // Takes the top panel off the modal stack; it stays listed.
    void PopModalPanel() {
        if (!m_lModalStack.empty())
            m_lModalStack.pop_back();
    }
    // Removes the panel at the next update and deletes it then; the manager
    // keeps it until that update (or its own end).
    void DeletePanelAtNextUpdate(CQVGuiPanel* panel);
    // Hides every panel. Drawing comes with the GUI framework; until then
    // the requests are counted.
    void HideAllPanels() { ++m_nHideAllPanels; }
    // Deletes the panels marked for deletion.
    virtual void Update(float timeStep);

    // Open panels added with every bit of the flags set.
    int CountPanelsWithFlags(int flags) const;

    // The text colour of disabled labels, buttons and edit boxes.
    static const Vector DISABLED_TEXT;
    static const Vector COLOR_YELLOW;
    // Appends the size letter ("a" or "b", by the client's font-size option
    // or else the screen width) to a font name in a buffer of size bytes;
    // "fnt_console" and a name that leaves no room are unchanged.
    static void GetUpdatedFontName(char* name, size_t size);

    // The GUI's size in pixels.
    int GetWidth() const { return m_nScreenWidth; }
    int GetHeight() const { return m_nScreenHeight; }
    // Button releases and captured movement go to the object (kind 1 left,
    // 4 right) until it releases the mouse.
    void CaptureMouse(CQVGuiObject* object, int kind) {
        m_pCapturedObject = object;
        m_nCaptureKind = kind;
    }
    void ReleaseMouse(CQVGuiObject* object) {
        if (m_pCapturedObject == object) {
            m_pCapturedObject = nullptr;
            m_nCaptureKind = 0;
        }
    }
    CQVGuiObject* GetCapturedObject() const { return m_pCapturedObject; }
    int GetCaptureKind() const { return m_nCaptureKind; }
    // The current press is the second of a double click.
    int GetDoubleClick() const { return m_bDoubleClick; }
    void SetDoubleClick(int on) { m_bDoubleClick = on ? 1 : 0; }
    // The control that takes key presses (an edit box), or null.
    CQVGuiControl* GetKeyboardFocusControl() const { return m_pKeyboardFocus; }
    void SetKeyboardFocusControl(CQVGuiControl* control) { m_pKeyboardFocus = control; }
    // Tool tips: the text shown, and taking it down (the control whose tip
    // was shown is returned).
    void DisplayToolTip(const CQelString& text) {
        m_sToolTipText = text;
        m_bToolTipShown = 1;
    }
    CQVGuiControl* RemoveToolTip();
    int IsToolTipShown() const { return m_bToolTipShown; }
    const CQelString& GetToolTipText() const { return m_sToolTipText; }
    // The panel and control under the point, the last listed panel first
    // (either output may be null); non-zero when a control was found.
    int HitCheckMouse(int x, int y, CQVGuiPanel** panel, CQVGuiControl** control);
    // Drops every reference the manager keeps to the control.
    void ForgetControl(const CQVGuiControl* control);
    // Looks up the control under the mouse again.
    void UpdateMouseOverControl();
    // Marks which listed panels are drawn: the visible ones.
    void DetermineNeedToDraw();

    CQVGuiPanel* GetTopModalPanel() const { return m_lModalStack.empty() ? nullptr : m_lModalStack.back(); }
    // Reloads every font at the size the client options ask for. Fonts come
    // with the GUI text layer; until then this only counts the reloads.
    virtual void UpdateAllFonts() { ++m_nFontReloads; }
    // The screen size the panels lay out for.
    void SetSize(int width, int height) {
        m_nScreenWidth = static_cast<short>(width);
        m_nScreenHeight = static_cast<short>(height);
    }
    // 1 when the panel is in the manager's list.
    int PanelExists(const CQVGuiPanel* panel) const {
        for (const CQVGuiPanel* p : m_lPanels)
            if (p == panel)
                return 1;
        return 0;
    }
    // The GUI sounds and the software mouse come with the GUI framework;
    // until then the sounds are only marked loaded and the mouse active.
    void LoadGuiSounds() { m_bGuiSoundsLoaded = 1; }
    void ActivateSoftwareMouse() { m_bSoftwareMouse = 1; }
    void DeactivateSoftwareMouse() { m_bSoftwareMouse = 0; }

    // Input the in-game input step hands the GUI. The panels' own handling
    // comes with the GUI framework; until then the manager keeps the mouse
    // position and the last event, takes no event and uses no click.
    virtual int HandleInputEvent(int id, int value) {
        m_nLastInputEvent = id;
        m_nLastInputValue = value;
        return 0;
    }
    virtual void HandleMouseMove(int x, int y) {
        m_nMouseX = x;
        m_nMouseY = y;
    }
    void ResetToolTipTimer() { m_fToolTipTimer = 0.0f; }
    virtual void HandleZMouse(int value) { m_nLastZMouse = value; }
    virtual void HandleLMouseDown(int doubleClick) { m_nLMouseDowns += doubleClick ? 2 : 1; }
    // Non-zero when a control used the click.
    virtual int HandleLMouseUp() { return 0; }
    virtual void HandleRMouseDown() { m_bRMouseDown = 1; }
    virtual void HandleRMouseUp() { m_bRMouseDown = 0; }
    // The software mouse's cursor and its visibility.
    void SetSoftwareMouseCursor(int cursor, int flag, int pressed) {
        m_nSoftwareCursor = cursor;
        m_nSoftwareCursorFlag = flag;
        m_nSoftwareCursorPressed = pressed;
    }
    void ShowSoftwareMouse() { m_bSoftwareMouseShown = 1; }
    void HideSoftwareMouse() { m_bSoftwareMouseShown = 0; }
    // Plays a GUI sound; the sounds come with the GUI framework, until then
    // the last index asked for is kept.
    void PlayGuiSound(int index) { m_nLastGuiSound = index; }
    // The control under the mouse; null.
    CQVGuiControl* GetControlUnderMouse() const { return m_pControlUnderMouse; }
    void SetControlUnderMouse(CQVGuiControl* control) { m_pControlUnderMouse = control; }
    int IsModalStackEmpty() const { return m_lModalStack.empty() ? 1 : 0; }

    int m_nLastInputEvent = -1;
    int m_nLastInputValue = 0;
    int m_nMouseX = 0;
    int m_nMouseY = 0;
    float m_fToolTipTimer = 0.0f;
    int m_nLastZMouse = 0;
    int m_nLMouseDowns = 0;
    int m_bRMouseDown = 0;
    int m_nSoftwareCursor = 1;
    int m_nSoftwareCursorFlag = 0;
    int m_nSoftwareCursorPressed = 0;
    int m_bSoftwareMouseShown = 1;
    int m_nLastGuiSound = -1;
    CQVGuiControl* m_pControlUnderMouse = nullptr;

    // Seconds the mouse rests on a control before its tool tip shows.
    float m_fToolTipDelay = 1.0f;
    int m_nFontReloads = 0;
    int m_nHideAllPanels = 0;
    short m_nScreenWidth = 0;
    short m_nScreenHeight = 0;
    int m_bGuiSoundsLoaded = 0;
    int m_bSoftwareMouse = 0;
    CQVGuiObject* m_pCapturedObject = nullptr;
    int m_nCaptureKind = 0;
    int m_bDoubleClick = 0;
    CQVGuiControl* m_pKeyboardFocus = nullptr;
    CQVGuiControl* m_pToolTipControl = nullptr;
    CQelString m_sToolTipText;
    int m_bToolTipShown = 0;

protected:
    std::vector<CQVGuiPanel*> m_lPanels;
    std::vector<CQVGuiPanel*> m_lModalStack;
    // The flags each panel of m_lPanels was added with.
    std::vector<int> m_lPanelFlags;
    std::vector<CQVGuiPanel*> m_lPanelsToDelete;
};
