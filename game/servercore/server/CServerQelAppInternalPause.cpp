/*
 * Keeps the pause and time-stop states and decides which of three timers an object lives by. While
 * a state is active, the objects on its exclusion list follow a timer that keeps running and the
 * others stay on the frozen world timer. SetPauseState drives the changes: it updates the flag
 * first, then freezes or restarts timers and informs the players. Ending a state moves the listed
 * objects to the timer that now applies before the clocks are brought back in line.
 */
#include "CServerQelAppInternal.h"

#include "CGameObject.h"
#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CWorldTimer.h"

// While this hook is null, ReprocessExclusionListActions passes over its objects without changing
// them.
void (*CServerQelAppInternal::s_pfnResetUpdateTimes)(CGameObject*, uint32_t, uint32_t) = nullptr;

namespace {

// Returns the node instead of a yes or no, so RemoveFromExclusionList can unlink what it found
// without a second search.
CQelLinkedListNode* Find(CQelLinkedList<uint64_t>& list, uint64_t id) {
    for (CQelLinkedListNode* pos = list.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        if (*list.GetAtPos(pos) == id) {
            return pos;
        }
    }
    return nullptr;
}

void Pause(CWorldTimer* timer) {
    if (timer != nullptr) {
        timer->PauseWorldTimer();
    }
}

void Unpause(CWorldTimer* timer) {
    if (timer != nullptr) {
        timer->UnpauseWorldTimer();
    }
}

// Takes a snapshot that counts as no elapsed time in this frame.
void SnapshotWithoutElapsedTime(CWorldTimer* timer) {
    if (timer != nullptr) {
        timer->SetSnapshotTime();
        timer->m_nPrevSnapshotTime = timer->m_nSnapshotTime;
    }
}

void CopyTimer(CWorldTimer* timer, const CWorldTimer* from) {
    if (timer != nullptr) {
        timer->ResetTimer(from);
    }
}

// Null once the server is gone: objects then read world time 0.
CWorldTimer* ActiveTimerOfObject(uint64_t id) {
    CServerQelAppInternal* app = CServerQelAppInternal::s_pInternal;
    return app != nullptr ? app->GetActiveTimer(id) : nullptr;
}

}  // namespace

// Reads the current call table, changes one entry and writes the table back, so calls installed by
// others survive.
void CServerQelAppInternal::InstallActiveTimerCall() {
    CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
    calls.GetActiveTimer = ActiveTimerOfObject;
    CQVSObject::SetServerCalls(calls);
}

// Pause outranks time stop: with both flags set the result is PAUSE_PAUSE, and the pause exclusion
// list is the one in force.
int CServerQelAppInternal::GetActivePauseState() const {
    if (m_nPauseState & PAUSE_PAUSE) {
        return PAUSE_PAUSE;
    }
    return (m_nPauseState & PAUSE_TIME_STOP) ? PAUSE_TIME_STOP : 0;
}

void CServerQelAppInternal::SetPauseState(uint8_t bits, int on) {
    on = on != 0;
    // Asking for the state already in force ends here, so timers are not paused twice and players
    // get no repeated message. The line above reduces on to 0 or 1 for this comparison.
    if (GetPauseState(bits) == on) {
        return;
    }
    if (on) {
        m_nPauseState |= bits;
        Pause(m_pWorldTimer);
        // The time-stop timer freezes when a full pause is set, but runs on during a plain time
        // stop, because the objects excluded from that time stop live by it.
        if (m_nPauseState & PAUSE_PAUSE) {
            Pause(m_pTimestopTimer);
        }
    } else {
        // The flag has to be cleared before the End call: EndTimeStop, EndPause and GetActiveTimer
        // read m_nPauseState to learn what still holds. The tests below compare for equality, so
        // the two states must be switched off one at a time.
        m_nPauseState &= static_cast<uint8_t>(~bits);
        if (bits == PAUSE_TIME_STOP) {
            EndTimeStop();
        } else if (bits == PAUSE_PAUSE) {
            EndPause();
        }
    }
    if (m_pQVSMessage != nullptr) {
        m_pQVSMessage->SendServerToPlayerModule_SetPauseState(bits, on);
    }
}

void CServerQelAppInternal::EndTimeStop() {
    Pause(m_pTimestopTimer);
    Pause(m_pPauseTimer);
    // With the time-stop flag already cleared, GetActiveTimer gives these objects the world timer,
    // or the pause timer if a pause holds and lists them. The timers stand still meanwhile, so the
    // objects get consistent times.
    ReprocessExclusionListActions(PAUSE_TIME_STOP);
    // Both side timers go back to world time, which drops the time they gained while the world
    // stood still. The snapshots below then keep that jump from showing up as elapsed time.
    CopyTimer(m_pTimestopTimer, m_pWorldTimer);
    CopyTimer(m_pPauseTimer, m_pWorldTimer);
    SnapshotWithoutElapsedTime(m_pWorldTimer);
    SnapshotWithoutElapsedTime(m_pTimestopTimer);
    SnapshotWithoutElapsedTime(m_pPauseTimer);
    // While a pause still holds, the world and time-stop timers stay frozen:
    // running them would hand the whole pause to the world when it ends.
    if ((m_nPauseState & PAUSE_PAUSE) == 0) {
        Unpause(m_pWorldTimer);
        Unpause(m_pTimestopTimer);
    }
    Unpause(m_pPauseTimer);
}

void CServerQelAppInternal::EndPause() {
    Pause(m_pPauseTimer);
    ReprocessExclusionListActions(PAUSE_PAUSE);
    CopyTimer(m_pPauseTimer, m_pTimestopTimer);
    SnapshotWithoutElapsedTime(m_pPauseTimer);
    SnapshotWithoutElapsedTime(m_pTimestopTimer);
    // If a time stop is still in force, the world timer stays frozen and EndTimeStop releases it
    // later. The time-stop timer runs again either way, since the pause had halted it too.
    if (m_nPauseState != PAUSE_TIME_STOP) {
        SnapshotWithoutElapsedTime(m_pWorldTimer);
        Unpause(m_pWorldTimer);
    }
    Unpause(m_pTimestopTimer);
    Unpause(m_pPauseTimer);
}

void CServerQelAppInternal::TogglePauseState(uint8_t bits) {
    SetPauseState(bits, GetPauseState(bits) ? 0 : 1);
}

void CServerQelAppInternal::AddToExclusionList(uint64_t id, uint8_t bits) {
    CQelLinkedList<uint64_t>* list = (bits & PAUSE_PAUSE)       ? &m_lPauseExclusionList
                                     : (bits & PAUSE_TIME_STOP) ? &m_lTimestopExclusionList
                                                                : nullptr;
    // An id is listed at most once, so one removal is enough to take it off again. The list holds
    // a heap copy of the id, which RemoveFromExclusionList deletes.
    if (list != nullptr && Find(*list, id) == nullptr) {
        list->AddTail(new uint64_t(id));
    }
}

void CServerQelAppInternal::RemoveFromExclusionList(uint64_t id, uint8_t bits) {
    CQelLinkedList<uint64_t>* list = (bits & PAUSE_TIME_STOP) ? &m_lTimestopExclusionList
                                     : (bits & PAUSE_PAUSE)   ? &m_lPauseExclusionList
                                                              : nullptr;
    CQelLinkedListNode* pos = list != nullptr ? Find(*list, id) : nullptr;
    if (pos != nullptr) {
        delete list->Remove(pos);
    }
}

CQelLinkedList<uint64_t>* CServerQelAppInternal::GetActiveExclusionList() {
    switch (GetActivePauseState()) {
        case PAUSE_PAUSE:
            return &m_lPauseExclusionList;
        case PAUSE_TIME_STOP:
            return &m_lTimestopExclusionList;
        default:
            return nullptr;
    }
}

// With no state active there is no list and the answer is 1, meaning that nothing holds the object
// back.
int CServerQelAppInternal::IsOnActiveExclusionList(uint64_t id) {
    CQelLinkedList<uint64_t>* list = GetActiveExclusionList();
    return list == nullptr || Find(*list, id) != nullptr;
}

// The world timer is the answer for unlisted objects, for the invalid id and when nothing is
// paused. During a pause that timer is frozen, which is how unlisted objects come to a halt.
CWorldTimer* CServerQelAppInternal::GetActiveTimer(uint64_t id) {
    CQelLinkedList<uint64_t>* list = GetActiveExclusionList();
    if (id == CGameObject::INVALID_OBJECT_ID || list == nullptr || Find(*list, id) == nullptr) {
        return m_pWorldTimer;
    }
    return list == &m_lPauseExclusionList ? m_pPauseTimer : m_pTimestopTimer;
}

// Hands each listed object the day and time of the timer it follows now, so it has to run after
// the flag change. Ids whose object no longer exists are skipped but stay on the list.
void CServerQelAppInternal::ReprocessExclusionListActions(int kind) {
    CQelLinkedList<uint64_t>& list = kind == PAUSE_PAUSE ? m_lPauseExclusionList : m_lTimestopExclusionList;
    for (CQelLinkedListNode* pos = list.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        uint64_t id = *list.GetAtPos(pos);
        CWorldTimer* timer = GetActiveTimer(id);
        CGameObject* object = GetGameObject(id);
        if (timer == nullptr || object == nullptr || s_pfnResetUpdateTimes == nullptr) {
            continue;
        }
        unsigned day = 0;
        unsigned time = 0;
        timer->GetWorldTime(&day, &time);
        s_pfnResetUpdateTimes(object, day, time);
    }
}
