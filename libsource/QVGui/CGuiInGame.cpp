/*
 * Holds the parts of the in-game GUI's state that need more than a plain store: capped text logs,
 * the conversation's tag and lock lists, the global fade and the forwarding of developer-menu
 * requests. The message and combat logs share one helper and the two lock lists another, so a
 * change to a helper alters both users. No clock is kept for the fade: its opacity is worked out
 * on request from the stored settings and the elapsed seconds the caller passes.
 */
#include "CGuiInGame.h"

#include <algorithm>

#include "CGuiDeveloperMenus.h"

CGuiInGame::CGuiInGame(CQVGuiManager* manager)
    : m_nGlobalDialogState(0), m_bAnimatedCutscene(0), m_pManager(manager) {}

CGuiInGame::~CGuiInGame() {
    delete m_pDeveloperMenus;
}

void CGuiInGame::SetDeveloperMenus(CGuiDeveloperMenus* menus) {
    // Without this early return, handing over the pointer already held would delete the object and
    // then keep it. Null is accepted: it drops the menus, and later requests do nothing.
    if (menus == m_pDeveloperMenus)
        return;
    delete m_pDeveloperMenus;
    m_pDeveloperMenus = menus;
}

void CGuiInGame::ShowItemCreateMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->ShowItemCreateMenu();
}

void CGuiInGame::HideItemCreateMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->HideItemCreateMenu();
}

void CGuiInGame::ShowSubItemCreateMenu(int baseItem) {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->ShowSubItemCreateMenu(baseItem);
}

void CGuiInGame::HideSubItemCreateMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->HideSubItemCreateMenu();
}

void CGuiInGame::ShowPowersFeatsSkillsDebugMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->ShowPowersFeatsSkillsDebugMenu();
}

void CGuiInGame::HidePowersFeatsSkillsDebugMenu() {
    if (m_pDeveloperMenus != nullptr)
        m_pDeveloperMenus->HidePowersFeatsSkillsDebugMenu();
}

int CGuiInGame::IsFireForgetDialogAnimation(uint16_t) {
    return 0;
}

int CGuiInGame::IsLoopingDialogAnimation(uint16_t) {
    return 0;
}

void CGuiInGame::ShowBarkBubble(uint64_t, const CQelString&, const CQelString&, int) {}

namespace {

void AppendLogLine(std::deque<CGuiLogLine>& log, const CQelString& text, uint32_t type, uint8_t colour) {
    if (text.CStr()[0] == '\0')
        return;
    // Trimming before the push holds the cap: with 64 lines stored, the oldest goes and the new
    // one makes 64 again.
    if (log.size() >= CGuiInGame::kLogLines)
        log.pop_front();
    log.push_back(CGuiLogLine{text, type, colour});
}

}  // namespace

void CGuiInGame::AppendToMsgBuffer(const CQelString& text, uint32_t type, uint8_t colour) {
    AppendLogLine(m_lMsgBuffer, text, type, colour);
}

void CGuiInGame::AppendToCombatBuffer(const CQelString& text, uint32_t type, uint8_t colour) {
    AppendLogLine(m_lCombatBuffer, text, type, colour);
}

void CGuiInGame::AppendToDialogBuffer(const CQelString& text, const CQelString& speaker) {
    if (text.CStr()[0] == '\0')
        return;
    if (m_lDialogBuffer.size() >= kLogLines)
        m_lDialogBuffer.pop_front();
    m_lDialogBuffer.push_back(CGuiInGameDialogMessage{text, speaker});
}

void CGuiInGame::AddToDialogNonDependantList(const CQelString& tag) {
    if (tag.CStr()[0] == '\0' || IsOnDialogNonDependantList(tag)) {
        return;
    }
    m_lstDialogNonDependant.insert(m_lstDialogNonDependant.begin(), tag);
}

int CGuiInGame::IsOnDialogNonDependantList(const CQelString& tag) {
    if (tag.CStr()[0] == '\0') {
        return 0;
    }
    for (const CQelString& stored : m_lstDialogNonDependant) {
        // A non-zero result counts as a match here, unlike the ordering result of strcmp.
        if (stored.CompareNoCase(tag)) {
            return 1;
        }
    }
    return 0;
}

namespace {

// Locks don't nest: an id is stored at most once, so one unlock undoes any number of earlier locks
// and a single erase is enough.
void SetLock(std::vector<uint64_t>& locks, uint64_t id, int lock) {
    auto at = std::find(locks.begin(), locks.end(), id);
    if (lock == 1) {
        if (at == locks.end()) {
            locks.insert(locks.begin(), id);
        }
    } else if (at != locks.end()) {
        locks.erase(at);
    }
}

}  // namespace

void CGuiInGame::SetLockObjectOrientationInDialog(uint64_t clientId, int lock) {
    SetLock(m_lstOrientationLocks, clientId, lock);
}

void CGuiInGame::SetLockHeadFollowInDialog(uint64_t clientId, int lock) {
    SetLock(m_lstHeadFollowLocks, clientId, lock);
}

void CGuiInGame::StartGlobalFade(int in, float delay, float duration, const Vector& colour) {
    // A request made under the lock is dropped, not queued.
    if (m_bFadeUntilScript) {
        return;
    }
    m_bGlobalFadeActive = 1;
    m_bGlobalFadeIn = in != 0;
    m_fGlobalFadeDelay = delay > 0.0f ? delay : 0.0f;
    m_fGlobalFadeDuration = duration > 0.0f ? duration : 0.0f;
    m_vGlobalFadeColour = colour;
}

float CGuiInGame::GetGlobalFadeOpacity(float secondsSinceStart) const {
    if (!m_bGlobalFadeActive) {
        return 0.0f;
    }
    // With delay 1 and duration 4, second 2 gives into 1 and done 0.25, so a fade in is at 0.75
    // and a fade out at 0.25. During the delay a fade in stays at 1. A zero duration skips the
    // division and jumps to the end once the delay has passed.
    const float into = secondsSinceStart - m_fGlobalFadeDelay;
    float done = 1.0f;
    if (into <= 0.0f) {
        done = 0.0f;
    } else if (into < m_fGlobalFadeDuration) {
        done = into / m_fGlobalFadeDuration;
    }
    return m_bGlobalFadeIn ? 1.0f - done : done;
}
