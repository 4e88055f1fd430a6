// The in-game GUI's state beside its panels: the three histories, the
// status summary's events, the global fade, the pause indicator, the
// controller-loss pause, the tutorial windows and the death display.
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVDemoScreen.h"
#include "CQVCObject.h"
#include "CQVGuiControllerLossBox.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVGuiFade.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiInGameGalaxyMap.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiInGameMessages.h"
#include "CQVGuiInGamePause.h"
#include "CQVGuiManager.h"
#include "CQVGuiStatusSummary.h"
#include "CQVGuiStore.h"
#include "CQVGuiTutorialBox.h"
#include "CQelInput.h"
#include "CServerQelApp.h"
#include "CStatusSummary.h"

namespace {

// A host that has not installed the query counts as running no mini game.
int GuiMiniGameRuns() {
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    return host.GetMiniGamePlayingType != nullptr && host.GetMiniGamePlayingType() != 0 ? 1 : 0;
}

// Hands out the next free slot and counts it. When the buffer is full, every line moves down one,
// the oldest is lost and the last slot is reused, so the count ends at kLogLines again. That
// reused slot still holds a copy of the previous newest line, so the caller must overwrite every
// field.
template <class Line>
Line* NextHistorySlot(Line* buffer, uint32_t& count) {
    if (count >= CGuiInGame::kLogLines) {
        for (uint32_t i = 1; i < CGuiInGame::kLogLines; ++i)
            buffer[i - 1] = buffer[i];
        count = CGuiInGame::kLogLines - 1;
    }
    return &buffer[count++];
}

}  // namespace

// ---- Histories ----

void CGuiInGame::AppendLine(CGuiInGameMessage* buffer, uint32_t& count, const CQelString& text, uint32_t type,
                            uint8_t colour) {
    // Tested before a slot is taken, so an empty text cannot push the oldest line out of a full
    // history.
    if (text.CStr()[0] == '\0')
        return;
    CGuiInGameMessage* line = NextHistorySlot(buffer, count);
    line->m_sText = text;
    line->m_nType = type;
    line->m_nColour = colour;
}

// Only slots in use are reset, which releases their texts. The counts bound these loops, so they
// are set to zero last.
void CGuiInGame::ClearHistories() {
    for (uint32_t i = 0; i < m_nFeedbackCount; ++i)
        m_pFeedbackBuffer[i] = CGuiInGameMessage();
    for (uint32_t i = 0; i < m_nCombatCount; ++i)
        m_pCombatBuffer[i] = CGuiInGameMessage();
    for (uint32_t i = 0; i < m_nDialogCount; ++i)
        m_pDialogBuffer[i] = CGuiInGameDialogMessage();
    m_nFeedbackCount = 0;
    m_nCombatCount = 0;
    m_nDialogCount = 0;
}

void CGuiInGame::AppendToMsgBuffer(const CQelString& text, uint32_t type, uint8_t colour) {
    AppendLine(m_pFeedbackBuffer, m_nFeedbackCount, text, type, colour);
}

void CGuiInGame::AppendToCombatBuffer(const CQelString& text, uint32_t type, uint8_t colour) {
    AppendLine(m_pCombatBuffer, m_nCombatCount, text, type, colour);
}

void CGuiInGame::AppendToDialogBuffer(const CQelString& text, const CQelString& speakerName) {
    if (text.CStr()[0] == '\0')
        return;
    CGuiInGameDialogMessage* line = NextHistorySlot(m_pDialogBuffer, m_nDialogCount);
    line->m_sText = text;
    line->m_sSpeaker = speakerName;
}

// Resolves the id to a name and passes on to the overload above. If the object is gone, or is not
// a CQVCObject, the line is dropped rather than logged without a speaker.
void CGuiInGame::AppendToDialogBuffer(const CQelString& text, uint64_t speakerId) {
    CGameObjectArray* objects = m_pApp != nullptr ? m_pApp->m_pGameObjectArray : nullptr;
    CGameObject* object = nullptr;
    if (objects == nullptr || objects->GetGameObject(speakerId, object) != CGameObjectArray::SUCCESS || object == nullptr)
        return;
    CQVCObject* speaker = object->AsQVCObject();
    if (speaker != nullptr)
        AppendToDialogBuffer(text, speaker->GetName());
}

// ---- Status summary ----

void CGuiInGame::UpdateStatus(uint8_t type, int amount) {
    // The code and the counter are recorded even when there is no summary panel or the event is
    // suppressed.
    m_nLastStatusCode = type;
    ++m_nStatusUpdates;
    if (m_pStatusSummary == nullptr)
        return;
    CStatusSummary& record = m_pStatusSummary->m_cStatus;
    int32_t* values = record.m_nValues;
    // Each suppressed event uses up one count, whatever its type. With a count of 2 the next two
    // calls are dropped and the third is recorded.
    if (values[CQVGuiStatusSummary::SUPPRESSED] > 0) {
        --values[CQVGuiStatusSummary::SUPPRESSED];
        return;
    }
    // Stays 0 for the types whose panel method does its own recording, and for unknown types, so
    // the final OR then changes nothing.
    uint16_t set = 0;
    switch (type) {
        case 0:
            set = CStatusSummary::FLAG_JOURNAL | CStatusSummary::FLAG_DISPLAY_PENDING;
            break;
        case 1:
            m_pStatusSummary->AddCredits(amount);
            break;
        case 2:
        case 3:
            // A zero gain must not raise the display flag, or the summary would open with nothing
            // new to tell.
            if (amount != 0) {
                values[type == 2 ? CQVGuiStatusSummary::XP : CQVGuiStatusSummary::STEALTHXP] += amount;
                set = CStatusSummary::FLAG_DISPLAY_PENDING;
            }
            break;
        case 4:
        case 5:
            // Both types share this path. The cast keeps the low 8 bits as a signed value, so the
            // direction of the shift comes from the amount's sign, not from the type.
            m_pStatusSummary->AddAlignmentShift(static_cast<int8_t>(amount));
            break;
        case 7:
            set = CStatusSummary::FLAG_ITEM_RECEIVED | CStatusSummary::FLAG_DISPLAY_PENDING;
            break;
        case 8:
            set = CStatusSummary::FLAG_ITEM_LOST | CStatusSummary::FLAG_DISPLAY_PENDING;
            break;
        case 9:
        case 10: {
            // A party member index, signed 8-bit, taken modulo 32.
            const int bit = static_cast<int8_t>(amount) & 31;
            int32_t& mask = values[type == 9 ? CQVGuiStatusSummary::INFGAIN : CQVGuiStatusSummary::INFLOST];
            // The shift is done unsigned because bit 31 does not fit a signed 1. Being a mask, it
            // records a member once however often the event comes.
            mask = static_cast<int32_t>(static_cast<uint32_t>(mask) | (1u << bit));
            set = CStatusSummary::FLAG_DISPLAY_PENDING;
            break;
        }
        case 11:
        case 12:
            values[type == 11 ? CQVGuiStatusSummary::MAXFPGAIN : CQVGuiStatusSummary::MAXFPLOST] += amount;
            set = CStatusSummary::FLAG_DISPLAY_PENDING;
            break;
        // The three codes from 100 on ask for a sound alone: they leave the display flag unset, so
        // they do not open the panel by themselves.
        case 100:
            set = CStatusSummary::FLAG_LEVEL_UP_SOUND | CStatusSummary::FLAG_SOUND_PENDING;
            break;
        case 101:
            set = CStatusSummary::FLAG_NEW_QUEST_SOUND | CStatusSummary::FLAG_SOUND_PENDING;
            break;
        case 102:
            set = CStatusSummary::FLAG_COMPLETE_SOUND | CStatusSummary::FLAG_SOUND_PENDING;
            break;
        default:
            break;
    }
    // Flags are added to those already waiting, so several events can be gathered before one
    // summary is shown.
    record.m_nFlags = static_cast<uint16_t>(record.m_nFlags | set);
}

int CGuiInGame::GetPendingStatusSummary() const {
    if (m_pStatusSummary == nullptr)
        return 0;
    const uint16_t pending = CStatusSummary::FLAG_DISPLAY_PENDING | CStatusSummary::FLAG_SOUND_PENDING;
    return (m_pStatusSummary->m_cStatus.m_nFlags & pending) != 0 ? 1 : 0;
}

// Opens the summary as a modal panel when there is something to display and the option allows it.
// Otherwise the panel's DisplayStatus is run directly, without opening it.
void CGuiInGame::ShowStatusSummary() {
    ++m_nStatusSummariesShown;
    if (m_pStatusSummary == nullptr)
        return;
    // With no app there is no option to read, and the summary counts as enabled.
    const int option = m_pApp == nullptr ||
                       m_pApp->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_STATUS_SUMMARY);
    if ((m_pStatusSummary->m_cStatus.m_nFlags & CStatusSummary::FLAG_DISPLAY_PENDING) != 0 && option &&
        m_pManager != nullptr) {
        // Must be read before the pause below is asked for, or the summary would take its own
        // pause for an earlier one. A pause toggle still waiting for the end of the frame counts
        // as paused.
        const int paused = m_bPlayerPaused || (m_pApp != nullptr && m_pApp->GetTogglePauseAtEndOfFrame());
        m_pStatusSummary->m_nWasPaused = paused ? 1 : 0;
        if (m_pApp != nullptr)
            m_pApp->SetPausedByCombat(1, 6, 0);
        m_pManager->AddPanel(m_pStatusSummary, CQVGuiManager::kAddModal, 1);
        SetInputClass(2);
        return;
    }
    m_lReceivedItemNames.clear();
    m_pStatusSummary->DisplayStatus();
}

// Before the panel exists the record is kept in a separate copy, allocated once and reused, so a
// later call replaces an earlier one.
void CGuiInGame::SetStatusSummary(const CStatusSummary& record) {
    if (m_pStatusSummary != nullptr) {
        m_pStatusSummary->m_cStatus = record;
        return;
    }
    if (m_pPendingStatusSummary == nullptr)
        m_pPendingStatusSummary = new CStatusSummary();
    *m_pPendingStatusSummary = record;
}

void CGuiInGame::GetStatusSummary(CStatusSummary* record) const {
    if (m_pStatusSummary != nullptr && record != nullptr)
        *record = m_pStatusSummary->m_cStatus;
}

// Sets the count that UpdateStatus runs down. It replaces any count still left, 0 ends the
// suppression, and a negative value is ignored.
void CGuiInGame::SuppressStatusSummary(int count) {
    if (m_pStatusSummary != nullptr && count >= 0)
        m_pStatusSummary->m_cStatus.m_nValues[CQVGuiStatusSummary::SUPPRESSED] = count;
}

// ---- Global fade ----

void CGuiInGame::StartGlobalFade(int in, float delay, float duration, const Vector& colour) {
    // A fade held for a script, or an active demo screen, takes precedence: the request is
    // dropped, not queued.
    if (m_bFadeUntilScript || (m_pDemoScreen != nullptr && m_pDemoScreen->m_bActive))
        return;
    m_bGlobalFadeActive = 1;
    m_bGlobalFadeIn = in != 0;
    // Negative times become 0, as does a value that is not a number, since it fails the
    // comparison.
    m_fGlobalFadeDelay = delay > 0.0f ? delay : 0.0f;
    m_fGlobalFadeDuration = duration > 0.0f ? duration : 0.0f;
    m_vGlobalFadeColour = colour;
    // The fade's values are already stored, so GetGlobalFadeOpacity can answer even when there is
    // no panel to draw it.
    if (m_pFade == nullptr || m_pManager == nullptr)
        return;
    if (!PanelShown(m_pFade))
        m_pManager->AddPanel(m_pFade, 0, 1);
    m_pFade->SetVisible(1);
    m_pFade->SetFade(in, m_fGlobalFadeDelay, m_fGlobalFadeDuration, colour);
}

int CGuiInGame::StopGlobalFade() {
    // A fade held for a script can't be stopped here; it stays active and its panel stays up.
    if (m_pFade == nullptr || m_bFadeUntilScript)
        return 0;
    m_bGlobalFadeActive = 0;
    m_pFade->ResetFade();
    return m_pManager != nullptr ? m_pManager->RemovePanel(m_pFade) : 0;
}

// Computes the opacity from the stored times alone, without the panel. With a delay of 1 and a
// duration of 2, at 1.5 seconds the fade is a quarter done: 0.25 when fading out, 0.75 when fading
// in.
float CGuiInGame::GetGlobalFadeOpacity(float secondsSinceStart) const {
    if (!m_bGlobalFadeActive)
        return 0.0f;
    const float into = secondsSinceStart - m_fGlobalFadeDelay;
    // This default also covers a duration of 0: the division is skipped and the fade is complete
    // as soon as the delay has passed.
    float done = 1.0f;
    if (into <= 0.0f) {
        done = 0.0f;
    } else if (into < m_fGlobalFadeDuration) {
        done = into / m_fGlobalFadeDuration;
    }
    return m_bGlobalFadeIn ? 1.0f - done : done;
}

int CGuiInGame::IsGlobalFading() const {
    return m_pFade != nullptr && !m_pFade->IsFadeDone() ? 1 : 0;
}

int CGuiInGame::IsGlobalFadeObscuring() const {
    // Without a panel there is no alpha to read, so an active fade-out counts as obscuring from
    // its start, delay included.
    if (m_pFade == nullptr)
        return m_bGlobalFadeActive && !m_bGlobalFadeIn;
    return m_pFade->m_fAlpha > 0.001f ? 1 : 0;
}

int CGuiInGame::GetGlobalFadeActive() const {
    // Stricter than the test above: the panel must also be shown, and the alpha threshold is ten
    // times higher.
    return PanelShown(m_pFade) && m_pFade->m_fAlpha >= 0.01f ? 1 : 0;
}

int CGuiInGame::GetFadeOverridePanelVisible() const {
    if (!m_bInitialized || m_pManager == nullptr)
        return 0;
    const CQVGuiPanel* const panels[] = {m_pGalaxyMap, m_pMessages, m_pStore, m_pTopMenu};
    for (const CQVGuiPanel* panel : panels) {
        // Being on the manager's list is not enough; a panel that is shown but has its visible
        // flag off does not count.
        if (PanelShown(panel) && panel->GetFlag(CQVGuiPanel::kVisible))
            return 1;
    }
    return m_pApp != nullptr && m_pApp->m_bDorvinRunning ? 1 : 0;
}

// ---- Pauses ----

void CGuiInGame::SetPaused(int paused, uint8_t reason) {
    // Recorded even before the GUI is initialised, while the indicator and m_bPlayerPaused are
    // left alone until then.
    m_nPausedShown = paused;
    m_nPausedReason = reason;
    if (!m_bInitialized)
        return;
    // Every pause, whatever raised it, shows the indicator naming its
    // reason: a pause without one looks like a game that ignores orders.
    if (paused) {
        if (m_pPausePanel != nullptr)
            m_pPausePanel->SetPauseReason(reason);
        // Stays set even where the indicator can't be shown now, so the wish for a pause is kept
        // apart from what is on screen.
        m_bPauseWanted = 1;
        // The indicator belongs to the play screen and to mini games. In any other state one that
        // is still up is taken down, although the pause itself goes on.
        if (m_nQVGuiStatus == 1 || GuiMiniGameRuns()) {
            if (m_pPausePanel != nullptr && m_pManager != nullptr && !PanelShown(m_pPausePanel) &&
                !g_bInScreenshotMode)
                m_pManager->AddPanel(m_pPausePanel, 0, 1);
        } else if (PanelShown(m_pPausePanel)) {
            m_pPausePanel->MarkForRemoval(0);
        }
    } else {
        if (PanelShown(m_pPausePanel))
            m_pPausePanel->MarkForRemoval(0);
        m_bPauseWanted = 0;
    }
    m_bPlayerPaused = paused;
}

void CGuiInGame::UpdateControllerPauseState() {
    ++m_nControllerPauseChecks;
    // The last condition makes this act once per loss: later checks return until
    // EndControllerPauseState clears the flag. While the game may not be paused, the loss is left
    // for a later check.
    if (g_pQelInput == nullptr || !g_pQelInput->GetMainDeviceLost() || m_nGlobalUnpauseable != 0 ||
        m_bControllerPauseActive)
        return;
    // Saved before input is forced active, since the old value would otherwise be lost to
    // EndControllerPauseState.
    m_nSavedInputActivity = static_cast<uint32_t>(g_pQelInput->GetActive());
    g_pQelInput->SetActive(1);
    EnterControllerPauseState();
    m_bControllerPauseActive = 1;
}

void CGuiInGame::EnterControllerPauseState() {
    if (m_pControllerLossBox != nullptr && m_pManager != nullptr)
        m_pManager->AddPanel(m_pControllerLossBox, CQVGuiManager::kAddModal, 1);
    if (m_pApp != nullptr && CClientQelAppInternal::Server() != nullptr) {
        // An earlier pause is remembered and left as it is, so that getting the controller back
        // does not resume a game that was paused for another reason.
        m_bWasPausedAtControllerLoss = m_pApp->GetPausedByCombat();
        if (!m_bWasPausedAtControllerLoss)
            m_pApp->SetPausedByCombat(1, 0, 1);
    }
}

void CGuiInGame::EndControllerPauseState() {
    m_bControllerPauseActive = 0;
    if (g_pQelInput != nullptr) {
        // Events gathered during the pause are thrown away before the old activity returns, so
        // they do not reach the game as orders.
        g_pQelInput->ClearEvents();
        g_pQelInput->SetActive(m_nSavedInputActivity == 1 ? 1 : 0);
    }
    // Lifts only a pause that EnterControllerPauseState raised itself.
    if (m_pApp != nullptr && CClientQelAppInternal::Server() != nullptr && !m_bWasPausedAtControllerLoss)
        m_pApp->SetPausedByCombat(0, 0, 0);
}

// ---- Tutorial windows ----

int CGuiInGame::TutorialReasonWillShowWindow(uint8_t row) const {
    const int option =
        m_pApp == nullptr || m_pApp->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS);
    // One bit per row: row 13 is bit 5 of byte 1. A row already shown, or any dialog state but 0,
    // means no window.
    if (!option || (m_aTutorialWindowsShown[row / 8] & (1u << (row % 8))) != 0 || m_nGlobalDialogState != 0)
        return 0;
    // The answer comes from giving the row to the box, so this query also acts on the box although
    // the method is const.
    return m_pTutorialBox != nullptr && m_pTutorialBox->SetTutorialReason(row) ? 1 : 0;
}

int CGuiInGame::SetTutorialReason(uint8_t row) {
    return m_pTutorialBox != nullptr ? m_pTutorialBox->SetTutorialReason(row) : 0;
}

int CGuiInGame::ShowTutorialWindow(uint8_t row, uint64_t first, uint64_t second, int extra) {
    // Noted before any refusal, so it holds the last row asked for, which need not have been
    // shown.
    m_nTutorialWindowShown = row;
    const int option =
        m_pApp == nullptr || m_pApp->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS);
    if (!option || (m_aTutorialWindowsShown[row / 8] & (1u << (row % 8))) != 0)
        return 0;
    // A row the tutorial table lacks has nothing to show: no empty box.
    if (m_pTutorialBox != nullptr && !m_pTutorialBox->SetTutorialReason(row))
        return 0;
    // Marked only after the box has accepted the row, so a refused row can be asked for again.
    // With no box at all, the row is still marked and the call reports success.
    m_aTutorialWindowsShown[row / 8] = static_cast<uint8_t>(m_aTutorialWindowsShown[row / 8] | (1u << (row % 8)));
    if (m_pTutorialBox != nullptr) {
        m_pTutorialBox->SetTutorialInstigator(first, second, static_cast<uint32_t>(extra));
        // If the box is already up, it takes the new row and instigators in place and is not added
        // a second time.
        if (m_pManager != nullptr && !PanelShown(m_pTutorialBox))
            m_pManager->AddPanel(m_pTutorialBox, CQVGuiManager::kAddModal, 1);
    }
    return 1;
}

// After this every row may show its window once more.
void CGuiInGame::ResetTutorialWindowTracker() {
    for (uint8_t& byte : m_aTutorialWindowsShown)
        byte = 0;
}

// ---- Death display ----

void CGuiInGame::DisplayDeathMessage() {
    ++m_nDeathMessagesShown;
    if (m_pManager == nullptr)
        return;
    // Built on first need, and reused if a death message is asked for again before
    // RemoveDeathMessage has let it go.
    if (m_pDeathDisplay == nullptr)
        m_pDeathDisplay = new CQVGuiDeathDisplay(m_pManager);
    SetInputClass(2);
    m_pManager->AddPanel(m_pDeathDisplay, CQVGuiManager::kAddModal, 1);
}

int CGuiInGame::IsDeathMessageShown() const {
    return PanelShown(m_pDeathDisplay);
}

// The display is given up in any case; the argument only decides whether it is taken off the
// screen at once or left until its deletion.
void CGuiInGame::RemoveDeathMessage(int remove) {
    if (m_pDeathDisplay == nullptr)
        return;
    // Called from the display's own buttons: it goes once their handling
    // is over.
    if (remove && PanelShown(m_pDeathDisplay))
        m_pManager->RemovePanel(m_pDeathDisplay);
    // The manager owns the deferred deletion. Without one there is nobody to hand the panel to, so
    // it is deleted on the spot.
    if (m_pManager != nullptr)
        m_pManager->DeletePanelAtNextUpdate(m_pDeathDisplay);
    else
        delete m_pDeathDisplay;
    // Cleared at once, though the object may live until the next update, so that the next death
    // message builds a new display instead of reusing one about to be deleted.
    m_pDeathDisplay = nullptr;
}
