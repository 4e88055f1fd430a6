/*
 * Implements the base control and its navigable variant: event callbacks, loading from layouts,
 * mouse and focus handling, tool tips and directional moves. Mouse and navigation input is turned
 * into events for HandleInputEvent, which looks up the one record kept for that event and calls
 * it. Two separate chains link controls: owners lead up to the panel and its manager, while
 * parents serve selection and tool tips. Loading needs the owner set first, and navigation links
 * are read as IDs that work only once ConnectMoves has turned them into pointers.
 */
#include "CQVGuiControl.h"

#include <cstring>
#include <string_view>

#include "CQVGuiDrawable.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CResGFF.h"
#include "CTlkTable.h"

CQVGuiControl::CQVGuiControl() = default;

CQVGuiControl::~CQVGuiControl() = default;

// Returns the index or -1. AddEvent replaces a record instead of adding a second one, so the first
// match is enough.
int CQVGuiControl::FindEvent(int event) const {
    for (int i = 0; i < m_lEvents.m_nCount; ++i)
        if (m_lEvents[i].m_nEvent == event)
            return i;
    return -1;
}

// Registers, replaces or, with a null function, removes the handler. The table is shared with the
// plain callback form, so setting one kind for an event drops the other.
void CQVGuiControl::AddEvent(int event, CQVGuiObject* target, CQVGuiEventFn fn) {
    const int found = FindEvent(event);
    if (found >= 0) {
        if (fn == nullptr) {
            m_lEvents.DelIndex(found);
        } else {
            m_lEvents[found] = EventRecord{event, target, fn, nullptr, nullptr};
        }
        return;
    }
    if (fn != nullptr)
        m_lEvents.Add(EventRecord{event, target, fn, nullptr, nullptr});
}

// The target is opaque here and is handed back as it is when the event fires. A null callback
// removes whatever record the event has, a member function one included.
void CQVGuiControl::AddEvent(int event, void* target, CQVGuiCallback callback) {
    const int found = FindEvent(event);
    if (found >= 0) {
        if (callback == nullptr) {
            m_lEvents.DelIndex(found);
        } else {
            m_lEvents[found] = EventRecord{event, nullptr, nullptr, target, callback};
        }
        return;
    }
    if (callback != nullptr)
        m_lEvents.Add(EventRecord{event, nullptr, nullptr, target, callback});
}

// Either output may be null. For an event with a plain callback the result is 1 although both
// outputs are set to null.
int CQVGuiControl::GetEvent(int event, CQVGuiObject** target, CQVGuiEventFn* fn) const {
    const int found = FindEvent(event);
    if (target != nullptr)
        *target = found >= 0 ? m_lEvents[found].m_pTarget : nullptr;
    if (fn != nullptr)
        *fn = found >= 0 ? m_lEvents[found].m_pFn : nullptr;
    return found >= 0 ? 1 : 0;
}

// Enter and leave switch the active state before the lookup, so highlighting works without any
// handler. The result is 1 only when a record was found and used; a value of 0 still reaches the
// callback.
int CQVGuiControl::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == kEventLeave && IsActive())
            SetActive(0);
        else if (event == kEventEnter)
            SetActive(1);
    }
    const int found = FindEvent(event);
    if (found < 0)
        return 0;
    // The record is copied first: the callback may change the table or
    // delete the control.
    const EventRecord record = m_lEvents[found];
    if (record.m_pFn == nullptr && record.m_pCallback == nullptr)
        return 0;
    // Stored before the call so that the callback can read them. Afterwards this control may be
    // gone, so nothing below touches its members.
    m_nLastEventId = event;
    m_nLastEventValue = value;
    if (record.m_pFn != nullptr) {
        // A member function without a target isn't called, but the event still counts as handled.
        if (record.m_pTarget != nullptr)
            (record.m_pTarget->*record.m_pFn)(this);
    } else {
        record.m_pCallback(record.m_pPlainTarget, this);
    }
    return 1;
}

// Searches the list for the first element with this tag. The owner is set even if no element
// matches, and the control then keeps its other values.
void CQVGuiControl::Load(CQVGuiObject* owner, CResGFF* gff, CResList& controls, const CQelString& tag) {
    m_pOwner = owner;
    if (gff == nullptr)
        return;
    const std::string_view wanted(tag.CStr());
    const uint32_t count = gff->GetListCount(&controls);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &controls, i))
            continue;
        int found = 0;
        // The read sets found, so it has to come first. Testing found keeps an empty wanted tag
        // from matching an element that has no TAG field.
        if (gff->ReadFieldStringView(&element, "TAG", found) == wanted && found) {
            LoadElement(gff, element, tag);
            return;
        }
    }
}

void CQVGuiControl::Load(CQVGuiObject* owner, CResGFF* gff, CResStruct& parent, const CQelString& label) {
    // Set before loading, because the step that links the parent looks for the panel through the
    // owner.
    m_pOwner = owner;
    CResStruct s;
    if (gff != nullptr && gff->GetStructFromStruct(&s, &parent, label.CStr()))
        Load(gff, s);
}

void CQVGuiControl::Load(CResGFF* gff, CResStruct& s) {
    CQVGuiExtent extent = m_cExtent;
    // SetExtent is virtual, so a derived control lays out its own parts here and must have loaded
    // what that layout depends on.
    if (extent.Load(gff, s))
        SetExtent(extent);
    int found = 0;
    m_nId = gff->ReadFieldINT(&s, "ID", found, -1);
    const int parentId = gff->ReadFieldINT(&s, "Obj_ParentID", found, -1);
    // Only a direct owner counts: a control owned by another control inside the panel gets no
    // parent here.
    CQVGuiPanel* panel = m_pOwner != nullptr ? m_pOwner->AsQVGuiPanel() : nullptr;
    if (parentId == -1 || panel == nullptr)
        return;
    // A parent ID that names no control of the panel (negative, past the
    // array, an empty slot or the control itself) leaves it without parent.
    CQVGuiControl* parent = panel->GetControl(parentId);
    if (parent == nullptr || parent == this)
        return;
    // The link runs both ways. The parent must already be in the panel's array at this point, or
    // the lookup above finds nothing to link.
    m_pParent = parent;
    parent->AddChildControl(this);
}

// Starts at the parent, so the control itself is never the answer, even when it is selectable.
CQVGuiControl* CQVGuiControl::GetSelectableParent() {
    // Parent links come from layouts: the walk is bounded in case they loop.
    CQVGuiControl* c = m_pParent;
    for (int steps = 0; c != nullptr && steps < 1024; ++steps, c = c->m_pParent)
        if (c->GetIsSelectable())
            return c;
    return nullptr;
}

CQVGuiControl* CQVGuiControl::HitCheckMouse(int x, int y) {
    if (!IsVisible() || GetFlag(kNoHitTest) || !m_cExtent.Contains(x, y))
        return nullptr;
    return this;
}

// Climbs from owner to owner until one is a panel. An owner that is neither panel nor control ends
// the walk with null, as do 64 steps without a panel.
CQVGuiPanel* CQVGuiControl::GetParentPanel() const {
    const CQVGuiObject* owner = m_pOwner;
    for (int steps = 0; owner != nullptr && steps < 64; ++steps) {
        CQVGuiObject* o = const_cast<CQVGuiObject*>(owner);
        if (CQVGuiPanel* panel = o->AsQVGuiPanel())
            return panel;
        CQVGuiControl* control = o->AsQVGuiControl();
        owner = control != nullptr ? control->m_pOwner : nullptr;
    }
    return nullptr;
}

void CQVGuiControl::SetParentPanel(CQVGuiPanel* panel) {
    m_pOwner = panel;
}

CQVGuiManager* CQVGuiControl::GetManager() const {
    CQVGuiPanel* panel = GetParentPanel();
    return panel != nullptr ? panel->GetManager() : nullptr;
}

// Only gaining the focus does anything. The active state is tested before the panel changes it, so
// a control that is already active makes no sound.
void CQVGuiControl::HandleFocusChange(int gain) {
    CQVGuiPanel* panel = m_pOwner != nullptr ? m_pOwner->AsQVGuiPanel() : nullptr;
    if (!gain || panel == nullptr)
        return;
    if (!IsActive() && panel->GetManager() != nullptr)
        panel->GetManager()->PlayGuiSound(1);
    panel->SetActiveControl(this, 0);
}

int CQVGuiControl::GetIsSelectable() {
    const CQVGuiControl* flags = this;
    CQVGuiControl* ownerControl = m_pOwner != nullptr ? m_pOwner->AsQVGuiControl() : nullptr;
    // For a row of a list box the list box's enabled state decides, while the row itself must
    // still be navigable.
    if (m_pOwner != nullptr && m_pOwner->AsQVGuiListBox() != nullptr && ownerControl != nullptr)
        flags = ownerControl;
    // A navigable control that does not take the focus is selectable all
    // the same: the pointer over it highlights it and tells its screen
    // (an options screen's help follows the pointer that way).
    return flags->IsEnabled() && AsNavigable() != nullptr ? 1 : 0;
}

// A control without a tip of its own passes the request up its parents; 0 means none of them had
// one.
int CQVGuiControl::DisplayToolTip() {
    if (m_nToolTipStrRef == 0 && m_sToolTipText == "")
        return m_pParent != nullptr ? m_pParent->DisplayToolTip() : 0;
    // The string reference wins over the plain text. A bound key is appended, as in "Attack : F",
    // when both host calls exist and succeed; key code 8 is looked up as row 2.
    CQelString text = m_nToolTipStrRef != 0 ? GuiTalkText(m_nToolTipStrRef) : m_sToolTipText;
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    int key = 0;
    uint32_t keyName = 0;
    // The table's rows start at key code 6.
    if (m_nToolTipKeyAction != 0 && host.GetBoundKeyCode != nullptr && host.GetBindableKeyName != nullptr &&
        host.GetBoundKeyCode(m_nToolTipKeyAction, &key) && host.GetBindableKeyName(key - 6, &keyName))
        text = text + CQelString(" : ") + GuiTalkText(keyName);
    if (CQVGuiManager* manager = GetManager())
        manager->DisplayToolTip(text);
    // Tells HandleMouseOver that there is a tip to take down when the mouse leaves.
    SetFlag(kToolTipShown, 1);
    return 1;
}

void CQVGuiControl::HandleMouseOver(int over) {
    CQVGuiManager* manager = GetManager();
    if (over) {
        if (manager != nullptr)
            manager->ResetToolTipTimer();
    } else if (GetFlag(kToolTipShown)) {
        if (manager != nullptr)
            manager->RemoveToolTip();
        SetFlag(kToolTipShown, 0);
    }
}

// A control that can't be selected hands the press to its nearest selectable ancestor, which then
// captures the mouse in its place. Without such an ancestor it captures the mouse itself.
void CQVGuiControl::HandleLMouseDown() {
    CQVGuiManager* manager = GetManager();
    if (!GetIsSelectable()) {
        if (CQVGuiControl* parent = GetSelectableParent()) {
            parent->HandleLMouseDown();
            return;
        }
    }
    if (manager != nullptr)
        manager->CaptureMouse(this, 1);
}

// The release fires on the control under the mouse when it is this one or
// has this one as its nearest selectable ancestor.
static bool ReleasedOver(CQVGuiControl* self, CQVGuiManager* manager) {
    CQVGuiControl* under = manager != nullptr ? manager->GetControlUnderMouse() : nullptr;
    // A true result implies a manager, which HandleLMouseUp relies on when it asks for the double
    // click.
    return under != nullptr && (under == self || under->GetSelectableParent() == self);
}

// Letting go elsewhere cancels the click, but the capture is still released. On a double click
// that event comes before the accept; a disabled control gets the double click but not the accept.
void CQVGuiControl::HandleLMouseUp() {
    CQVGuiManager* manager = GetManager();
    if (ReleasedOver(this, manager)) {
        if (manager->GetDoubleClick())
            HandleInputEvent(kEventDoubleClick, 1);
        if (IsEnabled())
            HandleInputEvent(kEventAccept, 1);
    }
    if (manager != nullptr)
        manager->ReleaseMouse(this);
    HandleLoseMouseFocus();
}

void CQVGuiControl::HandleRMouseDown() {
    CQVGuiManager* manager = GetManager();
    if (!GetIsSelectable()) {
        if (CQVGuiControl* parent = GetSelectableParent()) {
            parent->HandleRMouseDown();
            return;
        }
    }
    if (manager != nullptr)
        manager->CaptureMouse(this, 4);
}

// Fires only on an enabled control with the mouse still over it. Unlike the left button, it has no
// double click event.
void CQVGuiControl::HandleRMouseUp() {
    CQVGuiManager* manager = GetManager();
    if (ReleasedOver(this, manager) && IsEnabled())
        HandleInputEvent(kEventRightClick, 1);
    if (manager != nullptr)
        manager->ReleaseMouse(this);
    HandleLoseMouseFocus();
}

CQVGuiNavigable::CQVGuiNavigable() {
    SetFlag(kTakesFocus, 1);
}

// A direction outside 0 to 3 is ignored here and reads back as null, so the four-entry array is
// never indexed out of range.
void CQVGuiNavigable::SetMoveToControl(int direction, CQVGuiControl* control) {
    if (direction >= 0 && direction < 4)
        m_pMoveTo[direction] = control;
}

CQVGuiControl* CQVGuiNavigable::GetMoveToControl(int direction) const {
    return direction >= 0 && direction < 4 ? m_pMoveTo[direction] : nullptr;
}

// An invalid direction gives -1, which is also the value that names no control.
int CQVGuiNavigable::GetMoveToId(int direction) const {
    return direction >= 0 && direction < 4 ? m_nMoveToId[direction] : -1;
}

void CQVGuiNavigable::SetMoveToId(int direction, int id) {
    if (direction >= 0 && direction < 4)
        m_nMoveToId[direction] = id;
}

// IDs are indexes into the given array: with count 5, ID 4 is the last that resolves, and 5 or -1
// becomes null. All four pointers are overwritten, including those set by SetMoveToControl.
void CQVGuiNavigable::ConnectMoves(CQVGuiControl* const* controls, int count) {
    for (int d = 0; d < 4; ++d) {
        const int id = m_nMoveToId[d];
        m_pMoveTo[d] = id >= 0 && id < count ? controls[id] : nullptr;
    }
}

namespace {

// Button and stick events map to the same direction, so both navigate alike; other events give -1
// and cause no move.
int MoveDirection(int event) {
    switch (event) {
    case CQVGuiControl::kEventLeft:
    case CQVGuiControl::kEventStickLeft:
        return CQVGuiNavigable::kLeft;
    case CQVGuiControl::kEventRight:
    case CQVGuiControl::kEventStickRight:
        return CQVGuiNavigable::kRight;
    case CQVGuiControl::kEventUp:
    case CQVGuiControl::kEventStickUp:
        return CQVGuiNavigable::kUp;
    case CQVGuiControl::kEventDown:
    case CQVGuiControl::kEventStickDown:
        return CQVGuiNavigable::kDown;
    default:
        return -1;
    }
}

}  // namespace

// Moves the focus first, then passes the same event to the base, so a handler registered for a
// direction still runs.
int CQVGuiNavigable::HandleInputEvent(int event, int value) {
    const int direction = MoveDirection(event);
    if (value != 0 && direction >= 0) {
        // Disabled controls are passed over; the walk ends at an enabled or
        // plain control, at this one, at a null link, or after a bounded
        // number of steps (a loop of disabled controls).
        CQVGuiControl* current = this;
        CQVGuiControl* end = this;
        for (int steps = 0; steps < kMaxMoveSteps; ++steps) {
            CQVGuiNavigable* nav = current->AsNavigable();
            if (nav == nullptr) {
                end = current;
                break;
            }
            CQVGuiControl* next = nav->GetMoveToControl(direction);
            // A dead end cancels the whole move, even after some disabled controls were passed,
            // and the focus stays here.
            if (next == nullptr) {
                end = this;
                break;
            }
            // With this one linked to a disabled control and that one to an enabled third, the
            // second pass ends at the third. Meeting this control again ends a ring of disabled
            // ones.
            if (next->IsEnabled() || next == this || next->AsNavigable() == nullptr) {
                end = next;
                break;
            }
            current = next;
        }
        // When the step limit runs out, end still holds this control, so no move is made.
        if (end != this && m_pOwner != nullptr)
            m_pOwner->SetActiveControl(end, 1);
    }
    return CQVGuiControl::HandleInputEvent(event, value);
}

void CQVGuiNavigable::HandleMouseOver(int over) {
    if (!over) {
        // Sent before the base call, which then takes down the tool tip if one is shown.
        HandleInputEvent(kEventLeave, 1);
    } else if (!IsActive()) {
        // Sent only while inactive, so moving the mouse onto a control that is already highlighted
        // repeats neither the event nor the sound.
        HandleInputEvent(kEventEnter, 1);
        if (CQVGuiManager* manager = GetManager())
            manager->PlayGuiSound(1);
    }
    CQVGuiControl::HandleMouseOver(over);
}

// Reads only the IDs; the pointers stay as they are until ConnectMoves runs. A direction missing
// from a MOVETO struct becomes 0, a usable index, while a missing struct leaves the earlier IDs in
// place.
void CQVGuiNavigable::Load(CResGFF* gff, CResStruct& s) {
    CResStruct moveTo;
    if (gff->GetStructFromStruct(&moveTo, &s, "MOVETO")) {
        int found = 0;
        m_nMoveToId[kUp] = gff->ReadFieldINT(&moveTo, "UP", found, 0);
        m_nMoveToId[kLeft] = gff->ReadFieldINT(&moveTo, "LEFT", found, 0);
        m_nMoveToId[kDown] = gff->ReadFieldINT(&moveTo, "DOWN", found, 0);
        m_nMoveToId[kRight] = gff->ReadFieldINT(&moveTo, "RIGHT", found, 0);
    }
    CQVGuiControl::Load(gff, s);
}
