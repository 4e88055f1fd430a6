#pragma once
#include <vector>

class CQVGuiControl;
class CQVGuiPanel;

// An event callback of a control: target is the object that registered it.
typedef void (*CQVGuiCallback)(void* target, CQVGuiControl* control);

// The base of every control. A control belongs to the panel that holds it.
class CQVGuiControl {
public:
    // GUI events: accept, back, up and down (49 to 50 from the pad's
    // buttons, 61 and 62 from its stick).
    static constexpr int kEventAccept = 39;
    static constexpr int kEventBack = 40;
    static constexpr int kEventUp = 49;
    static constexpr int kEventDown = 50;
    static constexpr int kEventStickUp = 61;
    static constexpr int kEventStickDown = 62;

    CQVGuiControl();
    virtual ~CQVGuiControl();
    CQVGuiControl(const CQVGuiControl&) = delete;
    CQVGuiControl& operator=(const CQVGuiControl&) = delete;

    CQVGuiPanel* GetParentPanel() const { return m_pParentPanel; }
    void SetParentPanel(CQVGuiPanel* panel) { m_pParentPanel = panel; }
    // The control that takes focus for this one (itself by default).
    virtual CQVGuiControl* GetSelectableParent() { return this; }
    virtual void HandleMouseOver(int over) { m_bMouseOver = over; }
    virtual void HandleFocusChange(int focus) { m_bFocus = focus; }
    // An input event handed to the control; non-zero when it used it.
    virtual int HandleInputEvent(int, int) { return 0; }

    // Binds the callback to a GUI event; binding the event again replaces
    // the record.
    void AddEvent(int event, void* target, CQVGuiCallback callback);
    // Runs the callback bound to the event: 1 when one ran. While event 39
    // runs the control reports itself activated. The callback may delete
    // the control (a list rebuilt by its own option), so nothing of the
    // control is touched after it.
    int HandleEvent(int event);
    int IsActivated() const { return m_bActivated; }

    int m_bMouseOver = 0;
    int m_bFocus = 0;
    // A value the panel that made the control keeps with it; -1 none.
    int m_nControlId = -1;

protected:
    CQVGuiPanel* m_pParentPanel;

private:
    struct EventRecord {
        int m_nEvent;
        void* m_pTarget;
        CQVGuiCallback m_pCallback;
    };
    std::vector<EventRecord> m_lEvents;
    int m_bActivated = 0;
};
