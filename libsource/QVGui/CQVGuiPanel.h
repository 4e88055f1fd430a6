#pragma once
// The base of every screen. A panel is loaded from a GUI layout, scaled
// from the 800 x 600 authoring space to the GUI's size, holds its controls
// in drawing order (the reverse of the hit-test order), and is updated,
// drawn and given input by the GUI manager while listed there. Its
// controls are members of the screen object, not owned by the panel. Game
// thread only.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "CQVGuiDrawable.h"
#include "CQVGuiObject.h"
#include "CQelArrayList.h"
#include "CQelString.h"
#include "CResList.h"
#include "Vector.h"

class CQVGuiControl;
class CQVGuiManager;
class CResGFF;
class CResRef;

// How InitControl corrects horizontal edges for the window's aspect ratio:
// 0 none, 1 by side (the lower half's middle scaled about the centre), 2
// from the left edge, 4 about the centre. Screens set it around their own
// InitControl calls.
extern int g_scaleMipc;

class CQVGuiPanel : public CQVGuiObject {
public:
    enum : uint16_t {
        kPositioned = 0x001,
        kLayoutOpen = 0x002,
        kVisible = 0x004,
        kFullScreen = 0x008,
        kCentreHorizontally = 0x010,
        kCentreVertically = 0x020,
        kDrawn = 0x040,
        kHoldPastUpdate = 0x080,
        kRemovePending = 0x100,
        kDeletePending = 0x200,
    };
    // Layout IDs from here on are refused: a control array never grows past
    // this many entries for a file's sake.
    static constexpr int kMaxControlId = 1024;
    static constexpr int kAuthorWidth = 800;
    static constexpr int kAuthorHeight = 600;

    explicit CQVGuiPanel(CQVGuiManager* manager);
    ~CQVGuiPanel() override;

    void SetExtent(const CQVGuiExtent& extent) override;
    void SetActiveControl(CQVGuiControl* control, int playSound) override;
    void SetActiveControl(CQVGuiControl* control) { SetActiveControl(control, 0); }
    CQVGuiPanel* AsQVGuiPanel() override { return this; }

    virtual void Draw(float dt);
    virtual void Update(float) {}
    // Hands the event to the active control; non-zero when it used it.
    virtual int HandleInputEvent(int event, int value);
    virtual CQVGuiControl* HitCheckMouse(int x, int y);
    virtual CQVGuiControl* GetActiveControl() { return m_pActiveControl; }
    virtual void OnPanelAdded();
    virtual void OnPanelRemoved();
    virtual int ShouldFreeMouseOnAdd() { return 1; }
    virtual void OnAButtonPressed(CQVGuiControl*) { HandleInputEvent(39, 1); }
    virtual void OnBButtonPressed(CQVGuiControl*) { HandleInputEvent(40, 1); }
    virtual void OnXButtonPressed(CQVGuiControl*) { HandleInputEvent(41, 1); }
    virtual void OnYButtonPressed(CQVGuiControl*) { HandleInputEvent(42, 1); }
    virtual void OnBlackButtonPressed(CQVGuiControl*) { HandleInputEvent(43, 1); }
    // The full-screen background texture for the screen's height and kind.
    virtual CQelString GetFullScreenBG();
    virtual void ResetFont();

    // Opens the layout and reads the panel's own fields; scales and places
    // the panel whether or not the layout loaded.
    void StartLoadFromLayout(const CResRef& name, int scalePosition, int scaleSize);
    // Closes the layout and links the controls' moves.
    void StopLoadFromLayout();
    // Loads the control by its tag from the open layout, scales it and, with
    // addToPanel, stores it at its ID.
    void InitControl(CQVGuiControl& control, const CQelString& tag, int addToPanel, int scale);
    // InitControl(control, tag, 1, 1) for each control of the array, with
    // the tags the format makes of the numbers from 1 ("LBL_BAR%d": LBL_BAR1,
    // LBL_BAR2, ...). The count of those tags the layout lacks.
    template <class T, size_t N>
    int InitNumberedControls(T (&controls)[N], const char* format) {
        int unfound = 0;
        for (size_t i = 0; i < N; ++i) {
            unfound += InitNumberedControl(controls[i], format, static_cast<int>(i) + 1);
        }
        return unfound;
    }
    // One of them: 1 when the layout lacks the tag.
    int InitNumberedControl(CQVGuiControl& control, const char* format, int number);
    // Appends a control not yet in the array and becomes its owner.
    void AddControl(CQVGuiControl* control);
    CQVGuiControl* GetControl(int index) const;
    int GetControlCount() const { return m_lControls.m_nCount; }
    void BringControlToFront(CQVGuiControl* control);
    void SendControlToBack(CQVGuiControl* control);
    void SetVisible(int visible);
    void SetBackground(const CResRef& texture);
    void CenterPanel();
    void GetExtentAccountingForPanelOffset(CQVGuiExtent* out) const;
    void GetLocalMouseCoords(int* x, int* y) const;
    void ConnectControlMoves();

    CQVGuiManager* GetManager() const { return m_pManager; }
    uint16_t GetFlags() const { return m_nFlags; }
    int GetFlag(uint16_t flag) const { return (m_nFlags & flag) != 0 ? 1 : 0; }
    void SetFlag(uint16_t flag, int on) { m_nFlags = static_cast<uint16_t>(on ? m_nFlags | flag : m_nFlags & ~flag); }
    // The marks the manager carries out: a removal never replaces a
    // deletion.
    void MarkForRemoval(int holdPastUpdate);
    void MarkForDeletion(int holdPastUpdate);
    // The scale from the authoring space to the GUI's size.
    void GetScaleFactors(float* x, float* y) const;
    // The name of the layout the panel was loaded from, kept for diagnostics.
    const char* GetLayoutName() const { return m_szLayoutName; }

    int32_t m_bResetFont = 1;
    uint8_t m_nFullScreenBG = 0;
    float m_fAlpha = 1.0f;
    Vector m_vColor{0.0f, 0.0f, 0.0f};
    CQVGuiBorder m_cBorder;
    uint8_t m_nOpenSound = 255;

protected:
    CQVGuiManager* m_pManager;
    CQVGuiControl* m_pActiveControl = nullptr;
    CQelArrayList<CQVGuiControl*> m_lControls;
    CResGFF* m_pLayout = nullptr;
    CResList m_cControlList;
    // The open layout's first control element of each tag (the views point
    // into the loaded layout), built at the first InitControl.
    std::unordered_map<std::string_view, uint32_t> m_cTagIndex;
    int m_bTagIndexBuilt = 0;
    uint16_t m_nFlags = kPositioned | kVisible | kDrawn;
    char m_szLayoutName[17] = {};

private:
    void BuildTagIndex();
    void CloseLayout();
};
