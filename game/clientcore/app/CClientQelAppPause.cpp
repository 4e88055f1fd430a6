// The client's pause model: the pause levels that mirror the server's, the
// four timers, the exclusion list of objects that keep moving, and the
// player's pause raised and lowered through one toggle at the end of the
// frame.
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQelInput.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CWorldTimer.h"

namespace {

constexpr uint64_t kPauseNoObject = 0x7F000000;
constexpr uint8_t kReasonKilled = 9;
constexpr uint8_t kReasonContainer = 3;
constexpr uint8_t kReasonHelp = 13;
constexpr float kRepeatedReasonGuard = 2.0f;
constexpr float kEnemyAutoPauseDelay = 5.0f;
constexpr float kPendingAutoPauseCountdown = 1.0f;

void Snapshot(CWorldTimer* timer) {
    timer->SetSnapshotTime();
}

// The next time difference starts from here.
void ForgetDifference(CWorldTimer* timer) {
    // With both snapshot times equal the difference is 0, so a pause that has just ended is not
    // counted as elapsed time.
    timer->m_nPrevSnapshotTime = timer->m_nSnapshotTime;
}

// Pauses the timer and makes its time difference 0.
void Freeze(CWorldTimer* timer) {
    timer->PauseWorldTimer();
    timer->SetSnapshotTime();
    // The second snapshot is taken with the clock standing, so it equals the first. One alone
    // would leave the time since the previous snapshot as a difference.
    timer->SetSnapshotTime();
}

void SetSoundMode(int mode) {
    if (g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(mode, 0);
}

}  // namespace

void CClientQelAppInternal::SetSceneAnimations(int on) {
    if (m_pModule == nullptr || m_pModule->m_pArea == nullptr || m_pModule->m_pArea->m_pScene == nullptr)
        return;
    if (on)
        m_pModule->m_pArea->m_pScene->EnableAnimations();
    else
        m_pModule->m_pArea->m_pScene->DisableAnimations();
}

// While a pause holds, the world timer stands still, and objects off the exclusion list stand
// still with it. Listed objects get a timer that still runs: the level-one timer at level one, the
// pause timer at level two. With no pause, listed or not, the world timer serves them.
CWorldTimer* CClientQelAppInternal::GetActiveTimer(uint64_t id) {
    if (id == kPauseNoObject)
        return m_pWorldTimer;
    switch (GetActivePauseState()) {
        case 2:
            return IsOnExclusionList(id) ? m_pPauseTimer : m_pWorldTimer;
        case 1:
            return IsOnExclusionList(id) ? m_pLevelOneTimer : m_pWorldTimer;
        default:
            return m_pWorldTimer;
    }
}

// Raises or lowers one pause level, a bit of value 1 or 2, and replaces the exclusion list. It
// takes ownership of list and frees it on each path, so the caller must not use it afterwards. A
// null list leaves the exclusion list empty.
void CClientQelAppInternal::SetPauseState(uint8_t level, int on, CQelLinkedList<uint64_t>* list) {
    auto release = [](CQelLinkedList<uint64_t>* ids) {
        if (ids == nullptr)
            return;
        while (ids->GetHeadPos() != nullptr)
            delete ids->RemoveHead();
        delete ids;
    };
    // For level two the masked value is 0 or 2, so asking to set it again
    // is carried out again.
    if ((m_nPauseLevels & level) == on || m_pWorldTimer == nullptr) {
        release(list);
        return;
    }
    CWorldTimer* timers[4] = {m_pPauseTimer, m_pAnimationTimer, m_pLevelOneTimer, m_pWorldTimer};
    if (on) {
        m_nPauseLevels |= level;
        Freeze(m_pWorldTimer);
        // At level two the listed objects run on the pause timer, so the level-one timer freezes
        // as well.
        if (m_nPauseLevels & 2)
            Freeze(m_pLevelOneTimer);
        SetSceneAnimations(0);
    } else {
        m_nPauseLevels &= static_cast<uint8_t>(~level);
        if (level == 1) {
            // The timers stand still while they are reset from the world timer, and they run on
            // only after the snapshots are taken, so none gains time on the others.
            for (CWorldTimer* timer : {m_pLevelOneTimer, m_pPauseTimer, m_pAnimationTimer})
                timer->PauseWorldTimer();
            m_pLevelOneTimer->ResetTimer(m_pWorldTimer);
            m_pPauseTimer->ResetTimer(m_pWorldTimer);
            for (CWorldTimer* timer : timers)
                Snapshot(timer);
            FollowRecordedTime(1);
            for (CWorldTimer* timer : timers)
                ForgetDifference(timer);
            for (CWorldTimer* timer : timers)
                timer->UnpauseWorldTimer();
            SetSceneAnimations(1);
        } else if (level == 2) {
            m_pPauseTimer->PauseWorldTimer();
            m_pAnimationTimer->PauseWorldTimer();
            // The level-one timer was frozen when level two was raised; the other two go back to
            // it, not to the world timer, which a level-one pause may still hold.
            m_pPauseTimer->ResetTimer(m_pLevelOneTimer);
            m_pAnimationTimer->ResetTimer(m_pLevelOneTimer);
            for (CWorldTimer* timer : {m_pPauseTimer, m_pAnimationTimer, m_pLevelOneTimer}) {
                Snapshot(timer);
                ForgetDifference(timer);
            }
            // Going from levels 3 to 1, the world timer and the scene's animations stay stopped.
            // Going from 2 to 0, both start again here.
            if ((m_nPauseLevels & 1) == 0) {
                Snapshot(m_pWorldTimer);
                FollowRecordedTime(1);
                ForgetDifference(m_pWorldTimer);
                m_pWorldTimer->UnpauseWorldTimer();
                SetSceneAnimations(1);
            }
            for (CWorldTimer* timer : {m_pLevelOneTimer, m_pPauseTimer, m_pAnimationTimer})
                timer->UnpauseWorldTimer();
        }
    }
    // Comes after the level change, because the timers chosen for the objects below depend on the
    // new pause state.
    ClearPauseExclusionList();
    if (list != nullptr) {
        for (CQelLinkedListNode* pos = list->GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            // The ids are copied into new entries, so freeing list afterwards does not touch them.
            if (uint64_t* id = list->GetAtPos(pos))
                AddToPauseExclusionList(*id);
        }
        release(list);
    }
}

int CClientQelAppInternal::IsOnExclusionList(uint64_t id) {
    for (CQelLinkedListNode* pos = m_lPauseExclusionList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        uint64_t* listed = m_lPauseExclusionList.GetAtPos(pos);
        if (listed != nullptr && *listed == id)
            return 1;
    }
    return 0;
}

namespace {

// The object's update times move to its timer's world time, so that it
// does not catch up on time it spent paused.
void ResetUpdateTimes(CGameObject* object, CWorldTimer* timer) {
    if (timer == nullptr)
        return;
    unsigned day = 0;
    unsigned time = 0;
    timer->GetWorldTime(&day, &time);
    object->ResetUpdateTimes(day, time);
}

COzmObject* MainModel(CGameObject* object) {
    CQVCObject* twin = object->AsQVCObject();
    return twin != nullptr ? twin->GetModel(255, 1) : nullptr;
}

}  // namespace

// An id with no object on the client is not listed, so IsOnExclusionList answers 0 for it.
void CClientQelAppInternal::AddToPauseExclusionList(uint64_t id) {
    CGameObject* object = nullptr;
    if (m_pGameObjectArray == nullptr ||
        m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr)
        return;
    // Raising a pause disables the scene's animations; this keeps the listed object's model
    // moving.
    if (COzmObject* model = MainModel(object))
        model->EnableForceAnimations();
    m_lPauseExclusionList.AddTail(new uint64_t(id));
    // The id must already be on the list here: GetActiveTimer looks it up and would otherwise
    // choose the frozen world timer.
    ResetUpdateTimes(object, GetActiveTimer(id));
}

void CClientQelAppInternal::ClearPauseExclusionList() {
    while (m_lPauseExclusionList.GetHeadPos() != nullptr) {
        // Taken off the list before its timer is looked up, so GetActiveTimer now gives the world
        // timer, and the object's update times move back to that clock.
        uint64_t* id = m_lPauseExclusionList.RemoveHead();
        CGameObject* object = nullptr;
        if (m_pGameObjectArray != nullptr &&
            m_pGameObjectArray->GetGameObject(*id, object) == CGameObjectArray::SUCCESS && object != nullptr) {
            ResetUpdateTimes(object, GetActiveTimer(*id));
            if (COzmObject* model = MainModel(object))
                model->DisableForceAnimations();
        }
        delete id;
    }
}

// The server's level-two state is the authority; without a server the answer is 0.
int CClientQelAppInternal::GetPausedByCombat() {
    CServerQelApp* server = Server();
    return server != nullptr ? server->GetPauseState(2) : 0;
}

// Only asks for the change: it records the state and reason and sets a frame flag, and the toggle
// follows at the end of the frame. Sound and rumble, however, change at once.
void CClientQelAppInternal::SetPausedByCombat(int on, uint8_t reason, int force) {
    const int dialog = m_pInGameGui != nullptr ? m_pInGameGui->GetGlobalDialogState() : 0;
    // In dialog state 1 a pause can be lifted but not raised. The help reason, or force at 1, gets
    // through in whatever dialog state.
    if (!(dialog == 0 || (dialog == 1 && on == 0) || reason == kReasonHelp || force == 1))
        return;
    // A frame carries one toggle, so a second request in the same frame is dropped, as is one for
    // the state already in force.
    if (GetTogglePauseAtEndOfFrame() || GetPausedByCombat() == on)
        return;
    m_nFrameFlags |= kFrameTogglePause;
    m_nPauseReason = reason;
    m_nRequestedPauseState = on;
    // A container pause leaves sound and rumble as they are.
    if (reason == kReasonContainer)
        return;
    if (on == 1) {
        if (g_pQelInput != nullptr)
            g_pQelInput->PauseRumble();
        m_nSoundMode = 2;
        SetSoundMode(2);
        m_bSoundPausedByCombat = 1;
    } else {
        if (g_pQelInput != nullptr)
            g_pQelInput->UnpauseRumble();
        m_nSoundMode = 0;
        SetSoundMode(0);
        m_bSoundPausedByCombat = 0;
    }
}

void CClientQelAppInternal::SetAutoPaused(int on, uint8_t reason) {
    if (on == GetAutoPaused())
        return;
    if (on == 1) {
        // The game is already paused, so this pause is not marked as automatic, and a later
        // SetAutoPaused(0) does not lift it.
        if (GetPausedByCombat())
            return;
        // Within the delay the pause is not raised now: its reason is kept and a countdown of 1.0
        // replaces the delay.
        if (m_fEnemyAutoPauseDelay > 0.0f) {
            m_fPendingAutoPauseCountdown = kPendingAutoPauseCountdown;
            m_fEnemyAutoPauseDelay = 0.0f;
            m_nPendingAutoPauseReason = reason;
            return;
        }
        if (m_pInGameGui != nullptr && m_pInGameGui->GetGlobalDialogState() != 0)
            return;
        if (reason == kReasonKilled) {
            // A further pause for this reason is dropped while the guard is above 0; each one let
            // through sets it to 2.0 again.
            if (m_fRepeatedReasonGuard > 0.0f)
                return;
            m_fRepeatedReasonGuard = kRepeatedReasonGuard;
        }
        m_nAutoPaused |= 1;
        SetPausedByCombat(1, reason, 0);
    } else {
        m_nAutoPaused &= static_cast<uint8_t>(~1u);
        if (GetPausedByCombat())
            SetPausedByCombat(0, 0, 0);
    }
}

// Makes the next SetAutoPaused(1) turn into a countdown. If one is already pending, the delay is
// not set again.
void CClientQelAppInternal::DelayNextEnemyAutoPause() {
    if (m_fPendingAutoPauseCountdown <= 0.0f)
        m_fEnemyAutoPauseDelay = kEnemyAutoPauseDelay;
}
