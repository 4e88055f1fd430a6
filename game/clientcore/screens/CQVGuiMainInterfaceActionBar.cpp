// The HUD's action bar: filling the seven personal columns and the target
// menu every frame, stepping through and performing their entries, the
// action description, the remembered selections and the controller's walk
// over the nine columns.
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"

int32_t g_nIosActionSelected = -1;
// Set to 1 while an accept event performs its action and put back to its former value afterwards.
int g_initiatedByController = 0;

namespace {

// Column numbers run 0 to 5 for personal and 6 to 8 for target columns, so subtracting 6 gives the
// target menu's own index. The seventh personal list has no number in this scheme, where 6 already
// means the first target column.
constexpr int kBarPersonalColumns = 6;
constexpr int kBarAllColumns = 9;
constexpr float kBarMessageSeconds = 5.0f;

// A service that is not installed reads as 0, so callers need no null check of their own.
int BarFlag(int (*fn)()) {
    return fn != nullptr ? fn() : 0;
}

uint64_t BarPlayerId() {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    return s.GetPlayerCharacterId != nullptr ? s.GetPlayerCharacterId() : CQVGuiMainInterface::kNoObject;
}

// The first match wins if ids repeat. The value -1 stands for no selection and is turned away
// before the search, so it cannot match an entry whose id casts to -1.
int FindEntryIndex(const CQelArrayList<CQVGuiInterfaceAction>& list, int32_t id) {
    if (id == -1)
        return -1;
    for (int i = 0; i < list.m_nCount; ++i) {
        if (static_cast<int32_t>(list[i].m_nActionId) == id)
            return i;
    }
    return -1;
}

}  // namespace

// ---- Shared helpers ----

const CQVGuiInterfaceAction* CQVGuiMainInterface::FindShownEntry(const CQelArrayList<CQVGuiInterfaceAction>& list,
                                                                 int32_t selectedId) {
    if (list.m_nCount <= 0)
        return nullptr;
    // An id that is no longer in the list falls back to the first entry, but the stored id is left
    // alone, so the selection returns if its entry does. The pointer leads into the list's storage
    // and should not be kept past the next refill.
    const int index = FindEntryIndex(list, selectedId);
    return &list[index >= 0 ? index : 0];
}

void CQVGuiMainInterface::ShowColumn(CQVGuiMainInterfaceAction& column,
                                     const CQelArrayList<CQVGuiInterfaceAction>& list, int32_t selectedId,
                                     int disabled) {
    const CQVGuiInterfaceAction* entry = FindShownEntry(list, selectedId);
    if (entry == nullptr) {
        column.Show(1, 0);
        return;
    }
    // Arrows appear from two entries up, the same limit below which StepSelection refuses to step.
    column.Show(0, list.m_nCount >= 2 ? 1 : 0);
    column.SetIcon(entry->m_cIcon, !disabled && entry->IsEnabled() ? 1 : 0);
}

int CQVGuiMainInterface::StepSelection(const CQelArrayList<CQVGuiInterfaceAction>& list, int32_t* selectedId,
                                       int forward) {
    const int n = list.m_nCount;
    if (n < 2)
        return 0;
    const int index = FindEntryIndex(list, *selectedId);
    int next;
    // Stepping wraps at both ends: with three entries, forward from 2 gives 0, and back from 0
    // gives (0 + 3 - 1) % 3 = 2. Without a match entry 0 is the one on show, so forward goes to 1
    // and back to the last.
    if (forward)
        next = index < 0 ? 1 : (index + 1) % n;
    else
        next = index < 0 ? n - 1 : (index + n - 1) % n;
    *selectedId = static_cast<int32_t>(list[next].m_nActionId);
    return 1;
}

uint32_t CQVGuiMainInterface::RefusalMessage(int reason) {
    static const uint32_t kMessages[7] = {0, 38613, 38614, 38615, 42422, 42498, 47936};
    return reason >= 1 && reason <= 6 ? kMessages[reason] : 0;
}

void CQVGuiMainInterface::EntryText(const CQVGuiInterfaceAction& entry, CQelString& out) {
    if (entry.m_nCount > 1)
        out.Format("%s (%d)", entry.m_sText.CStr(), entry.m_nCount);
    else
        out = entry.m_sText;
}

// Column 7, for example, gives target column 1. The selection value -1 gives null, which callers
// use as the test for no selection.
CQVGuiMainInterfaceAction* CQVGuiMainInterface::SelectableColumn(int column) {
    if (column >= 0 && column < kBarPersonalColumns)
        return &m_aColumns[column];
    if (column >= kBarPersonalColumns && column < kBarAllColumns)
        return &m_cTargetMenu.m_aColumns[column - kBarPersonalColumns];
    return nullptr;
}

void CQVGuiMainInterface::ClearControllerSelection() {
    g_nIosActionSelected = -1;
    // Dims all nine columns, not just the selected one, so no highlight can outlive the selection.
    for (int i = 0; i < kBarAllColumns; ++i)
        SelectableColumn(i)->DimMainButton();
}

// ---- Filling ----

void CQVGuiMainInterface::PopulateMenus(int) {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    const uint64_t player = BarPlayerId();
    if (player == kNoObject)
        return;
    const int disabled = BarFlag(s.GetActionsDisabled);
    if (player != m_oidLastPlayerCharacter) {
        // The new id must be stored before the call below, because RevertActionBarStates calls
        // PopulateMenus again; with the old id still in place the two would call each other
        // without end.
        m_oidLastPlayerCharacter = player;
        RevertActionBarStates();
    }
    for (int i = 0; i < kColumns; ++i) {
        // The entries stay in the list's storage: the client overwrites
        // them, so a steady frame allocates nothing.
        m_aPersonalLists[i].m_nCount = 0;
        if (s.GetPersonalActions != nullptr)
            s.GetPersonalActions(i, m_aPersonalLists[i]);
    }
    m_cTargetMenu.PopulateMenus(disabled, m_oidTarget);
    for (int i = 0; i < kBarPersonalColumns; ++i)
        ShowColumn(m_aColumns[i], m_aPersonalLists[i], m_aSelectedActionIds[i], disabled);
    // Runs after the lists are refilled, since the description is read from their entries.
    UpdateActionDescription();
    // A selection cannot rest on a column that has just become empty, so it is dropped here as
    // soon as the refill shows that.
    CQVGuiMainInterfaceAction* selected = SelectableColumn(g_nIosActionSelected);
    if (selected != nullptr && selected->m_bEmpty)
        ClearControllerSelection();
}

int CQVGuiMainInterface::GetTargetActionCount() const {
    int count = 0;
    for (const auto& list : m_cTargetMenu.m_aLists)
        count += list.m_nCount;
    return count;
}

// ---- Stepping ----

void CQVGuiMainInterface::SelectNextPersonalAction(int column) {
    if (column < 0 || column >= kBarPersonalColumns)
        return;
    // The sound follows a real step; a list with fewer than two entries stays silent.
    if (StepSelection(m_aPersonalLists[column], &m_aSelectedActionIds[column], 1) && m_pManager != nullptr)
        m_pManager->PlayGuiSound(7);
}

void CQVGuiMainInterface::SelectPrevPersonalAction(int column) {
    if (column < 0 || column >= kBarPersonalColumns)
        return;
    if (StepSelection(m_aPersonalLists[column], &m_aSelectedActionIds[column], 0) && m_pManager != nullptr)
        m_pManager->PlayGuiSound(7);
}

// Returns 0 also for an empty list, so a caller that must tell this from the first entry needs the
// count as well. For an unknown id, 0 agrees with the entry FindShownEntry puts on show.
int CQVGuiMainInterface::GetActiveActionIdx(int column) const {
    int count = 0;
    int32_t id = -1;
    const CQelArrayList<CQVGuiInterfaceAction>* list = GetActionsFromActionIndex(column, &count, &id);
    if (list == nullptr)
        return 0;
    const int index = FindEntryIndex(*list, id);
    return index >= 0 ? index : 0;
}

const CQelArrayList<CQVGuiInterfaceAction>* CQVGuiMainInterface::GetActionsFromActionIndex(int column, int* count,
                                                                                           int32_t* selectedId) const {
    const CQelArrayList<CQVGuiInterfaceAction>* list = nullptr;
    int32_t id = -1;
    if (column >= 0 && column < kBarPersonalColumns) {
        list = &m_aPersonalLists[column];
        id = m_aSelectedActionIds[column];
    } else if (column >= kBarPersonalColumns && column < kBarAllColumns) {
        list = &m_cTargetMenu.m_aLists[column - kBarPersonalColumns];
        id = m_cTargetMenu.GetSelectedId(column - kBarPersonalColumns);
    }
    // Both outputs are written even when the result is null: the count is then 0, and the id is
    // still the remembered one if the column number is valid.
    if (count != nullptr)
        *count = list != nullptr ? list->m_nCount : 0;
    if (selectedId != nullptr)
        *selectedId = id;
    return list != nullptr && list->m_nCount > 0 ? list : nullptr;
}

// ---- Performing ----

void CQVGuiMainInterface::DoPersonalAction(int column, int) {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    if (column < 0 || column >= kColumns)
        return;
    // This and the reset below come before the entry is looked up, so they take effect even if the
    // action is then refused.
    if (BarFlag(s.GetShiftActionState))
        ClearAllActions();
    ResetPartyMemberItemUse();
    m_nFocusedColumn = column;
    // Uses the same lookup as ShowColumn, so the entry performed is the one whose icon is on show.
    const CQVGuiInterfaceAction* entry = FindShownEntry(m_aPersonalLists[column], m_aSelectedActionIds[column]);
    if (entry == nullptr || BarPlayerId() == kNoObject || s.HasActionTarget == nullptr ||
        !s.HasActionTarget(entry->m_oidTarget))
        return;
    // An enabled entry without a callback is refused like a disabled one. The message takes the
    // place of the description while its timer runs, and the refusal sound plays whether or not
    // there is a reason.
    if (!entry->IsEnabled() || entry->m_pCallback == nullptr) {
        const int reason = entry->GetReason();
        if (reason >= 1) {
            if (const uint32_t message = RefusalMessage(reason))
                m_nActionMessage = message;
            m_fActionMessageTimer = kBarMessageSeconds;
        }
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(2);
        return;
    }
    // Read once, before RunAction, so the steps before and after the action follow the same branch
    // even if the action changes the mode. Outside combat, earlier queued combat actions are
    // cleared first, so that clear comes ahead of the new action.
    const int combat = BarFlag(s.GetPlayerCombatMode);
    if (combat) {
        if (BarFlag(s.GetAutoPaused) && m_pInGameGui != nullptr)
            m_pInGameGui->SetPaused(1, 10);
    } else {
        if (s.ClearQueuedCombatActions != nullptr)
            s.ClearQueuedCombatActions();
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(6);
    }
    if (s.RunAction != nullptr)
        s.RunAction(*entry);
    m_aColumns[column].Flash();
    if (!combat && s.ServerClearAllActions != nullptr)
        s.ServerClearAllActions(0);
}

void CQVGuiMainInterface::DoTargetAction(int column, int) {
    if (column < 0 || column > 2)
        return;
    // Only the shift state is handled here; looking up and performing the entry is left to the
    // target menu.
    if (BarFlag(g_cQVGuiMainInterfaceServices.GetShiftActionState))
        ClearAllActions();
    m_cTargetMenu.DoTargetAction(column);
}

// ---- Description ----

void CQVGuiMainInterface::UpdateActionDescription() {
    static const CQelString kEmpty;
    float alpha = 1.0f;
    // Text is a pointer so that an unchanged name needs no copy; m_sDescription serves as storage
    // when the text has to be built.
    const CQelString* text = &kEmpty;
    if (m_fActionMessageTimer > 0.0f) {
        const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
        if (s.GetGUIString != nullptr)
            m_sDescription = s.GetGUIString(static_cast<uint32_t>(m_nActionMessage));
        text = &m_sDescription;
        // The message stays opaque for the first half of its five seconds and then fades evenly:
        // with 1.25 seconds left q is 0.25 and the alpha 0.5. It also takes precedence over the
        // text of a column under the mouse.
        const float q = m_fActionMessageTimer / kBarMessageSeconds;
        alpha = q < 0.5f ? q * 2.0f : 1.0f;
    } else if (m_nFocusedColumn >= 0 && m_nFocusedColumn < kBarPersonalColumns &&
               m_aColumns[m_nFocusedColumn].IsMouseOver()) {
        // The focused column is remembered after the mouse has gone, so the branch also asks
        // whether the mouse is over it; otherwise the text would stay up.
        if (const CQVGuiInterfaceAction* entry =
                FindShownEntry(m_aPersonalLists[m_nFocusedColumn], m_aSelectedActionIds[m_nFocusedColumn])) {
            if (entry->m_nCount > 1) {
                m_sDescription.Format("%s (%d)", entry->m_sText.CStr(), entry->m_nCount);
                text = &m_sDescription;
            } else {
                text = &entry->m_sText;
            }
        }
    }
    SetActionDescription(*text);
    m_cActionDescription.m_cText.m_cParams.m_fAlpha = alpha;
}

void CQVGuiMainInterface::SetActionDescription(const CQelString& text) {
    // Called every frame, so the label is given its text only when that differs. This must precede
    // the height query below, which depends on the text.
    if (m_cActionDescription.GetText() != text)
        m_cActionDescription.SetText(text);
    CQVGuiExtent e = m_cActionDescription.GetExtent();
    e.m_nHeight = m_cActionDescription.m_cText.GetIdealHeight();
    // The bottom edge is fixed and the label grows upwards: with the bottom at 400 and a height of
    // 40 the top is 360. The subtraction is done in 64 bits and clamped, so it cannot overflow an
    // int.
    e.m_nTop = HudClampInt(int64_t{m_nDescriptionBottom} - e.m_nHeight);
    m_cActionDescription.SetExtent(e);
    m_cActionDescriptionBackground.SetExtent(e);
    const int shown = text != "" ? 1 : 0;
    m_cActionDescription.SetVisible(shown);
    m_cActionDescriptionBackground.SetVisible(shown);
}

// ---- Remembered selections ----

void CQVGuiMainInterface::RevertActionBarStates() {
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    CQVGuiHudRemembered r;
    // Without remembered data nothing changes, and the menus are not refilled either.
    if (s.GetRemembered == nullptr || !s.GetRemembered(&r))
        return;
    // Values outside the range leave the present selection alone. Implant state 2 selects id 1033,
    // and AI state 9 selects id 1040 in column 4.
    if (r.m_nImplant >= 1 && r.m_nImplant <= 4)
        m_aSelectedActionIds[0] = 1031 + r.m_nImplant;
    if (r.m_nAIState >= 9 && r.m_nAIState <= 13)
        m_aSelectedActionIds[4] = 1031 + r.m_nAIState;
    if (r.m_nLastColumn > 0) {
        // Bit 29 is masked off to get the plain id, so 0x20000005 gives 5. If nothing but that bit
        // was set, the result is 0 and the column keeps its selection.
        const int32_t id = r.m_nLastColumn & ~(int32_t{1} << 29);
        if (id > 0)
            m_aSelectedActionIds[5] = id;
    }
    // Refills at once so that the restored ids show without waiting for the next frame.
    PopulateMenus(0);
}

// ---- Control handlers ----

void CQVGuiMainInterface::ArrowPressed(CQVGuiControl* control, int target, int forward) {
    // The same event can arrive with value 0, which must not step the column a second time.
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    ResetPartyMemberItemUse();
    // Lets OnPersonalActionExit know that the mouse arrows moved a personal column. Controller
    // stepping calls the select methods directly and leaves this mark alone.
    if (!target)
        m_nPersonalColumnScrolled = 1;
    if (BarFlag(s.GetPauseOnActionMenu) && s.AutoPause != nullptr)
        s.AutoPause(7);
    if (s.ShowTutorialWindow != nullptr)
        s.ShowTutorialWindow(5);
    const int column = static_cast<int>(control->GetUserValue());
    if (target) {
        if (forward)
            m_cTargetMenu.SelectNextAction(column - kBarPersonalColumns);
        else
            m_cTargetMenu.SelectPrevAction(column - kBarPersonalColumns);
    } else if (forward) {
        SelectNextPersonalAction(column);
    } else {
        SelectPrevPersonalAction(column);
    }
}

// The up arrow goes to the previous entry and the down arrow to the next, for personal and target
// columns alike.
void CQVGuiMainInterface::OnActionUpArrowPressed(CQVGuiControl* control) {
    ArrowPressed(control, 0, 0);
}

void CQVGuiMainInterface::OnActionDownArrowPressed(CQVGuiControl* control) {
    ArrowPressed(control, 0, 1);
}

void CQVGuiMainInterface::OnTargetUpArrowPressed(CQVGuiControl* control) {
    ArrowPressed(control, 1, 0);
}

void CQVGuiMainInterface::OnTargetDownArrowPressed(CQVGuiControl* control) {
    ArrowPressed(control, 1, 1);
}

// Remembers the column for UpdateActionDescription, which names its entry while the mouse is over
// it.
void CQVGuiMainInterface::OnDefaultActionFocus(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        m_nFocusedColumn = static_cast<int32_t>(control->GetUserValue());
}

void CQVGuiMainInterface::OnTargetActionFocus(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        m_cTargetMenu.m_nFocusedColumn = static_cast<int8_t>(control->GetUserValue() - kBarPersonalColumns);
}

void CQVGuiMainInterface::OnDefaultActionLeft(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const int column = static_cast<int>(control->GetUserValue());
    // Icons of both kinds are wired to this handler, so the column number decides which menu
    // performs the entry.
    if (column > 5)
        DoTargetAction(column - kBarPersonalColumns);
    else
        DoPersonalAction(column);
}

void CQVGuiMainInterface::OnPersonalActionExit(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const int column = static_cast<int>(control->GetUserValue());
    // After arrow scrolling, leaving the frame on an entry marked for revert brings back the
    // remembered selections. Without scrolling, or on an unmarked entry, the selection stays. The
    // mark is cleared on either path, so one scroll counts for one exit.
    if (m_nPersonalColumnScrolled && column >= 0 && column < kBarPersonalColumns) {
        const int index = FindEntryIndex(m_aPersonalLists[column], m_aSelectedActionIds[column]);
        if (index >= 0 && m_aPersonalLists[column][index].m_bRevert) {
            m_nPersonalColumnScrolled = 0;
            RevertActionBarStates();
        }
    }
    m_nPersonalColumnScrolled = 0;
}

// ---- Controller input ----

int CQVGuiMainInterface::HandleInputEvent(int event, int value) {
    // Without a player character the event is reported as not handled.
    if (BarPlayerId() == kNoObject)
        return 0;
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    CQVGuiMainInterfaceAction* selected = SelectableColumn(g_nIosActionSelected);
    switch (event) {
    case CQVGuiControl::kEventAccept: {
        if (value == 0)
            return 1;
        // Saved and restored rather than set to 0, so a nested call leaves the outer value intact.
        const int saved = g_initiatedByController;
        g_initiatedByController = 1;
        // Performing needs a selection that is both highlighted and filled. Otherwise a stale
        // selection is dropped and the press goes to the client as input 239.
        if (selected == nullptr || !selected->m_bHighlighted || selected->m_bEmpty) {
            if (selected != nullptr)
                ClearControllerSelection();
            if (s.HandleClientInput != nullptr)
                s.HandleClientInput(239);
        } else if (g_nIosActionSelected < kBarPersonalColumns) {
            DoPersonalAction(g_nIosActionSelected);
        } else {
            DoTargetAction(g_nIosActionSelected - kBarPersonalColumns);
        }
        g_initiatedByController = saved;
        return 1;
    }
    case CQVGuiControl::kEventBack:
        if (value == 0)
            return 1;
        // Back works in stages: the first press only drops a selection. With none, two or more
        // round actions lose their last one, while one or zero cancels everything and ends the
        // reticle pulse and the message. A negative count does nothing.
        if (selected != nullptr) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(7);
            ClearControllerSelection();
            SetActiveControl(nullptr);
            return 1;
        }
        if (s.GetRoundActionCount != nullptr) {
            const int actions = s.GetRoundActionCount();
            if (actions >= 2) {
                if (s.RemoveLastRoundAction != nullptr)
                    s.RemoveLastRoundAction();
            } else if (actions >= 0) {
                if (s.CancelAllActions != nullptr)
                    s.CancelAllActions();
                m_fReticlePulse = -1.0f;
                m_fActionMessageTimer = -1.0f;
            }
        }
        return 1;
    case 41:
        if (value != 0 && s.ChangeCharacter != nullptr)
            s.ChangeCharacter(1);
        return 1;
    case 42:
        if (value != 0)
            PopupGamepadMenu();
        return 1;
    case CQVGuiControl::kEventLeft:
    case CQVGuiControl::kEventRight: {
        if (value == 0)
            return 1;
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(7);
        if (selected != nullptr)
            selected->DimMainButton();
        // Left adds 8 instead of subtracting 1, which keeps the remainder from going negative:
        // column 0 gives 8, and column 5 gives 13 % 9 = 4.
        const int step = event == CQVGuiControl::kEventLeft ? kBarAllColumns - 1 : 1;
        int column = g_nIosActionSelected;
        // Tries each column at most once, skipping empty ones. With no selection, left starts at
        // column 8 and right at column 0.
        for (int i = 0; i < kBarAllColumns; ++i) {
            if (column < 0 || column >= kBarAllColumns)
                column = event == CQVGuiControl::kEventLeft ? kBarAllColumns - 1 : 0;
            else
                column = (column + step) % kBarAllColumns;
            if (!SelectableColumn(column)->m_bEmpty)
                break;
        }
        g_nIosActionSelected = column;
        CQVGuiMainInterfaceAction* found = SelectableColumn(column);
        // If all nine are empty the walk ends on an empty column, which gets no highlight; accept
        // will not perform it, and the next PopulateMenus clears it.
        if (!found->m_bEmpty) {
            found->HighlightMainButton();
            SetActiveControl(&found->m_cIcon);
        }
        return 1;
    }
    case CQVGuiControl::kEventUp:
    case CQVGuiControl::kEventDown: {
        if (value == 0)
            return 1;
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(7);
        // Down means next, matching the down arrow button. With no column selected the event
        // changes nothing but still counts as handled.
        const int forward = event == CQVGuiControl::kEventDown ? 1 : 0;
        const int column = g_nIosActionSelected;
        if (column >= 0 && column < kBarPersonalColumns) {
            if (forward)
                SelectNextPersonalAction(column);
            else
                SelectPrevPersonalAction(column);
        } else if (column >= kBarPersonalColumns && column < kBarAllColumns) {
            if (forward)
                m_cTargetMenu.SelectNextAction(column - kBarPersonalColumns);
            else
                m_cTargetMenu.SelectPrevAction(column - kBarPersonalColumns);
        }
        return 1;
    }
    default:
        // The icon the controller rests on is the panel's active control,
        // but only the events above reach the columns.
        return 0;
    }
}
