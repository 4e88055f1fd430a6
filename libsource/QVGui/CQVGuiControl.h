#pragma once
// The base of every control and the navigable control. A control has a
// rectangle relative to its panel, a parent and children from the layout,
// flags, a tool tip, two GUI sounds and a table of event callbacks: screens
// register, per control and per event id, a target and a member function
// (or a plain function with a target pointer), which the control calls when
// the event arrives. Game thread only.
#include <cstdint>

#include "CQVGuiObject.h"
#include "CQelArrayList.h"
#include "CQelString.h"

class CResGFF;
struct CResList;
struct CResStruct;
class CQVGuiManager;
class CQVGuiNavigable;
class CQVGuiLabel;
class CQVGuiLabelHilight;
class CQVGuiButton;
class CQVGuiButtonToggle;
class CQVGuiRadioButton;
class CQVGuiSlider;
class CQVGuiProgressBar;
class CQVGuiScrollBar;
class CQVGuiSkillFlow;
class CQVGuiEditbox;

// A screen's handler of a control event.
typedef void (CQVGuiObject::*CQVGuiEventFn)(CQVGuiControl* control);
// A plain-function handler: target is the pointer it was registered with.
typedef void (*CQVGuiCallback)(void* target, CQVGuiControl* control);

class CQVGuiControl : public CQVGuiObject {
public:
    // GUI events (the full table is the toolkit's; these are the ones code
    // names often).
    static constexpr int kEventEnter = 0;
    static constexpr int kEventLeave = 1;
    static constexpr int kEventAccept = 39;
    static constexpr int kEventBack = 40;
    static constexpr int kEventLeft = 47;
    static constexpr int kEventRight = 48;
    static constexpr int kEventUp = 49;
    static constexpr int kEventDown = 50;
    static constexpr int kEventStickUp = 61;
    static constexpr int kEventStickDown = 62;
    static constexpr int kEventStickLeft = 63;
    static constexpr int kEventStickRight = 64;
    static constexpr int kEventRightClick = 68;
    static constexpr int kEventDoubleClick = 505;

    enum : uint8_t {
        kActive = 0x01,
        kVisible = 0x02,
        kTakesFocus = 0x04,
        kEnabled = 0x08,
        kNoHitTest = 0x20,
        kToolTipShown = 0x40,
    };

    CQVGuiControl();
    ~CQVGuiControl() override;

    // Registers fn on target for the event: replaces an existing record, or
    // with a null fn removes it; at most one record per event id.
    void AddEvent(int event, CQVGuiObject* target, CQVGuiEventFn fn);
    void AddEvent(int event, void* target, CQVGuiCallback callback);
    // The first record of the event: 1 with its target and member function
    // (either output may be null), else 0 with nulls.
    int GetEvent(int event, CQVGuiObject** target, CQVGuiEventFn* fn) const;

    // Loads the control from the element of controls whose "TAG" is tag
    // (the first such); nothing when none matches.
    void Load(CQVGuiObject* owner, CResGFF* gff, CResList& controls, const CQelString& tag);
    // Loads the control from the sub-struct label of parent, when there is one.
    void Load(CQVGuiObject* owner, CResGFF* gff, CResStruct& parent, const CQelString& label);
    // Reads the common layout fields.
    virtual void Load(CResGFF* gff, CResStruct& s);
    // Loads the control from a control element found by its tag.
    void LoadElement(CResGFF* gff, CResStruct& element, const CQelString& tag) {
        m_sTag = tag;
        Load(gff, element);
    }

    void AddChildControl(CQVGuiControl* child) { m_lChildren.Add(child); }
    int GetIsChild(CQVGuiControl* child) const { return m_lChildren.Contains(child) != 0; }
    // The nearest ancestor that is selectable, or null.
    CQVGuiControl* GetSelectableParent();

    virtual int GetIdealHeight() { return m_cExtent.m_nHeight; }
    virtual void Draw(float) {}
    // Runs the callback registered for the event; 1 when one ran. With a
    // value, event 0 highlights the control and event 1 takes the
    // highlight away. The callback may delete the control: nothing of it
    // is touched after the call.
    virtual int HandleInputEvent(int event, int value);
    virtual void SetActive(int active) { SetFlag(kActive, active); }
    virtual CQVGuiControl* HitCheckMouse(int x, int y);
    virtual CQVGuiNavigable* AsNavigable() { return nullptr; }
    virtual CQVGuiLabel* AsLabel() { return nullptr; }
    virtual CQVGuiLabelHilight* AsLabelHilight() { return nullptr; }
    virtual CQVGuiButton* AsButton() { return nullptr; }
    virtual CQVGuiButtonToggle* AsButtonToggle() { return nullptr; }
    virtual CQVGuiRadioButton* AsRadioButton() { return nullptr; }
    virtual CQVGuiSlider* AsSlider() { return nullptr; }
    virtual CQVGuiProgressBar* AsProgressBar() { return nullptr; }
    virtual CQVGuiScrollBar* AsScrollBar() { return nullptr; }
    virtual CQVGuiListBox* AsListBox() { return nullptr; }
    virtual CQVGuiSkillFlow* AsSkillFlow() { return nullptr; }
    virtual CQVGuiEditbox* AsEditBox() { return nullptr; }
    virtual void HandleFocusChange(int gain);
    virtual int GetIsSelectable();
    virtual void SetEnabled(int enabled) { SetFlag(kEnabled, enabled); }
    virtual void ReSetFont() {}
    // Shows the tool tip (the parent's when the control has none); 1 when
    // shown.
    virtual int DisplayToolTip();
    virtual void DrawDragDrop(int, int) {}
    // A typed key for the control that holds the keyboard focus (an edit
    // box); nonzero when used.
    virtual int HandleKeyPress(int) { return 0; }
    // Lists: the item (or the scroll bar, index -1) under the mouse, null
    // for none; and the list's own handling after the mouse moved over it
    // or the wheel turned on it.
    virtual CQVGuiControl* HitCheckMouseLocal(int* index) {
        if (index != nullptr)
            *index = -1;
        return nullptr;
    }
    virtual void HandleMouseMove() {}

    void HandleMouseOver(int over) override;
    void HandleLMouseDown() override;
    void HandleLMouseUp() override;
    void HandleRMouseDown() override;
    void HandleRMouseUp() override;
    CQVGuiControl* AsQVGuiControl() override { return this; }

    // An existing caller's name for running the event with a value of 1.
    int HandleEvent(int event) { return HandleInputEvent(event, 1); }
    // While a callback runs: it was called for a press of event 39.
    int IsActivated() const { return m_nLastEventId == kEventAccept && m_nLastEventValue != 0 ? 1 : 0; }

    // The owner: the panel that loaded the control, or the control (a list)
    // that holds it.
    void SetOwner(CQVGuiObject* owner) { m_pOwner = owner; }
    CQVGuiObject* GetOwner() const { return m_pOwner; }
    // The panel the control is in, through its owners; null for none.
    CQVGuiPanel* GetParentPanel() const;
    void SetParentPanel(CQVGuiPanel* panel);
    // The manager of that panel, or null.
    CQVGuiManager* GetManager() const;
    CQVGuiControl* GetParent() const { return m_pParent; }

    int GetFlag(uint8_t flag) const { return (m_nFlags & flag) != 0 ? 1 : 0; }
    void SetFlag(uint8_t flag, int on) { m_nFlags = static_cast<uint8_t>(on ? m_nFlags | flag : m_nFlags & ~flag); }
    int IsVisible() const { return GetFlag(kVisible); }
    void SetVisible(int visible) { SetFlag(kVisible, visible); }
    int IsEnabled() const { return GetFlag(kEnabled); }
    int IsActive() const { return GetFlag(kActive); }
    void SetUserValue(intptr_t value) { m_nUserValue = value; }
    intptr_t GetUserValue() const { return m_nUserValue; }
    int GetId() const { return m_nId; }
    int GetLastEventId() const { return m_nLastEventId; }
    int GetLastEventValue() const { return m_nLastEventValue; }
    int GetEventCount() const { return m_lEvents.m_nCount; }
    // The layout tag the control was loaded by, kept for diagnostics.
    const CQelString& GetTag() const { return m_sTag; }

    CQVGuiControl* m_pParent = nullptr;
    CQelArrayList<CQVGuiControl*> m_lChildren;
    uint32_t m_nToolTipStrRef = 0;
    CQelString m_sToolTipText;
    uint32_t m_nToolTipKeyAction = 0;
    int32_t m_nId = -1;
    uint8_t m_nClickSound = 0;
    uint8_t m_nSelectSound = 1;

protected:
    struct EventRecord {
        int m_nEvent = 0;
        CQVGuiObject* m_pTarget = nullptr;
        CQVGuiEventFn m_pFn = nullptr;
        void* m_pPlainTarget = nullptr;
        CQVGuiCallback m_pCallback = nullptr;
    };
    int FindEvent(int event) const;

    CQVGuiObject* m_pOwner = nullptr;
    CQelArrayList<EventRecord> m_lEvents;
    uint8_t m_nFlags = kVisible | kEnabled;
    int32_t m_nLastEventId = -1;
    int32_t m_nLastEventValue = 0;
    intptr_t m_nUserValue = 0;
    CQelString m_sTag;
};

// A control the keyboard and the pad can move the focus to and from: four
// move-to links, up, left, down and right. While the layout is open the
// links hold layout IDs; after it is closed, controls or null.
class CQVGuiNavigable : public CQVGuiControl {
public:
    enum { kUp = 0, kLeft = 1, kDown = 2, kRight = 3 };
    // A walk over disabled controls ends after this many steps.
    static constexpr int kMaxMoveSteps = 1024;

    CQVGuiNavigable();

    void SetMoveToControl(int direction, CQVGuiControl* control);
    CQVGuiControl* GetMoveToControl(int direction) const;
    // The layout ID of a link while the layout is open.
    int GetMoveToId(int direction) const;
    void SetMoveToId(int direction, int id);
    // Turns the layout IDs into the panel's controls (null outside it).
    void ConnectMoves(CQVGuiControl* const* controls, int count);

    int HandleInputEvent(int event, int value) override;
    void HandleMouseOver(int over) override;
    CQVGuiNavigable* AsNavigable() override { return this; }
    void Load(CResGFF* gff, CResStruct& s) override;

private:
    CQVGuiControl* m_pMoveTo[4] = {};
    int32_t m_nMoveToId[4] = {};
};
