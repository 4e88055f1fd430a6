/*
 * Shows one spoken line at a time in a reusable panel. SetBark expands and measures the text,
 * places the panel and starts the voice; Draw then decides on each frame whether the bubble still
 * shows, and takes it off the screen through MarkGone when it does not. The voice source and the
 * remaining time are the shared state: Pause, Resume and StopBark work on the same two, and the
 * bubble owns the voice source.
 */
#include "CQVGuiBarkBubble.h"

#include <cstdint>
#include <cstring>

#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVGuiManager.h"
#include "CQVGuiMainInterface.h"
#include "CQVParty.h"
#include "CQVSArea.h"
#include "CQVTlkTable.h"
#include "CQelSound.h"
#include "CQelStreamingSoundSource.h"
#include "CResRef.h"
#include "CWorldTimer.h"
#include "QVScreenServices.h"

namespace {

// The client pauses everything for this reason; the bubble then draws
// nothing.
constexpr uint8_t kBarkHiddenPauseReason = 13;
constexpr uint8_t kBarkPriorityGroup = 26;
constexpr uint16_t kBarkVoiceMp3 = 8;
constexpr uint16_t kBarkVoiceWav = 4;
constexpr float kBarkMinVoiceHeight = 0.5f;

CQVCObject* BarkClientObject(uint64_t id) {
    CClientQelAppInternal* client = QVScreenClient();
    CGameObject* object = nullptr;
    if (client == nullptr || client->m_pGameObjectArray == nullptr ||
        client->m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr)
        return nullptr;
    return object->AsQVCObject();
}

// The HUD's minimap is up: the option is on and no mini-game runs.
int BarkMiniMapVisible() {
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && !client->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_MINI_MAP))
        return 0;
    return QVScreenMiniGamePlayingType() != 0 ? 0 : 1;
}

// Layout sizes and script positions come from outside data: sums and
// scalings stay in the int range.
int BarkClamp(double value) {
    // Written as a negated comparison so that NaN also ends here, as INT32_MIN, and never reaches
    // the cast, which is undefined for it.
    if (!(value > -2147483648.0))
        return INT32_MIN;
    return value < 2147483647.0 ? static_cast<int>(value) : INT32_MAX;
}

int BarkInterfaceOffset() {
    CGuiInGame* gui = QVScreenInGameGui();
    return gui != nullptr ? gui->GetInterfaceOffset() : 0;
}

}  // namespace

CQVGuiBarkBubble::CQVGuiBarkBubble(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("barkbubble_p"), 1, 1);
    InitControl(m_cBarkLabel, CQelString("LBL_BARKTEXT"), 1, 1);
    StopLoadFromLayout();
    // Keeps the layout's own rectangle, since every later SetExtent overwrites m_cExtent. SetBark
    // and Draw both start again from this copy.
    m_cBaseExtent = m_cExtent;
}

CQVGuiBarkBubble::~CQVGuiBarkBubble() {
    DeleteVoice();
}

// The source is stopped before it is deleted, and the pointer is cleared because Draw, Pause and
// Resume read null as "no voice left".
void CQVGuiBarkBubble::DeleteVoice() {
    if (m_pVoice == nullptr)
        return;
    m_pVoice->Stop(1);
    delete m_pVoice;
    m_pVoice = nullptr;
}

void CQVGuiBarkBubble::MarkGone() {
    SetFlag(kHoldPastUpdate, 0);
    MarkForRemoval(0);
}

void CQVGuiBarkBubble::SetExtent(const CQVGuiExtent& extent) {
    // The label sits 5 units inside the panel on each side: a 300 by 60 panel gives a 290 by 50
    // label.
    m_cBarkLabel.SetExtent(CQVGuiExtent(5, 5, BarkClamp(extent.m_nWidth - 10.0), BarkClamp(extent.m_nHeight - 10.0)));
    CQVGuiPanel::SetExtent(extent);
}

void CQVGuiBarkBubble::OnPanelAdded() {
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && client->m_pWorldTimer != nullptr)
        m_nTimeAdded = static_cast<int32_t>(client->m_pWorldTimer->GetSnapshotTime() / 1000);
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiBarkBubble::SetBark(uint64_t speaker, const CQelString& text, const CQelString& voice, int alwaysShow) {
    // Puts the label back to the base width before the text is set, because the height measured
    // below depends on the width at which the text wraps. The previous bark may have left another
    // width.
    SetExtent(m_cBaseExtent);
    CClientQelAppInternal* client = QVScreenClient();
    CQelString expanded = text;
    if (g_pQVTlkTable != nullptr) {
        // The talk table is shared, so its current object is swapped for the player creature
        // during the parse and put back afterwards. The gender is worked out after the swap, so it
        // is the player's.
        CGameObject* saved = g_pQVTlkTable->m_pCurrentObject;
        g_pQVTlkTable->m_pCurrentObject = client != nullptr ? client->GetPlayerCreature() : nullptr;
        g_pQVTlkTable->m_nGender = g_pQVTlkTable->GetObjectGender();
        g_pQVTlkTable->m_nFlags &= ~1u;
        g_pQVTlkTable->ParseStr(expanded);
        g_pQVTlkTable->m_pCurrentObject = saved;
    } else {
        QVScreenParse(expanded);
    }
    m_cBarkLabel.SetText(expanded);

    CQVGuiExtent at = m_cBaseExtent;
    // Text height plus the border on both sides plus the 10 units that SetExtent takes off for the
    // label. A text of 32 with a border of 4 gives 32 + 8 + 10 = 50, and so a label of 40. Draw
    // keeps this height and works out the rest of the rectangle anew.
    at.m_nHeight = BarkClamp(static_cast<double>(m_cBarkLabel.m_cText.GetIdealHeight()) +
                             2.0 * m_cBarkLabel.m_cBorder.m_cParams.m_nDimension + 10);
    if (m_nXOverride != -1)
        at.m_nLeft = m_nXOverride;
    if (m_nYOverride != -1)
        at.m_nTop = m_nYOverride;
    const float sx = m_pManager != nullptr ? static_cast<float>(m_pManager->GetWidth()) / kAuthorWidth : 1.0f;
    const float sy = m_pManager != nullptr ? static_cast<float>(m_pManager->GetHeight()) / kAuthorHeight : 1.0f;
    at.m_nLeft = BarkClamp(static_cast<float>(at.m_nLeft) * sx);
    at.m_nTop = BarkClamp(static_cast<float>(at.m_nTop) * sy);
    SetExtent(at);

    // The bubble is reused, so a removal still pending from the last bark is withdrawn; otherwise
    // it would take the new bark away.
    m_nFlags = static_cast<uint16_t>(m_nFlags & ~(kRemovePending | kDeletePending | kHoldPastUpdate));
    m_oidSpeaker = speaker;
    m_bAlwaysShow = alwaysShow != 0;
    // Display time for a bark without a voice: 50 bytes of text give 1 + 5.5 = 6.5. The length is
    // in bytes of the expanded string, so tokens count with their replaced text.
    m_fTimeLeft = 1.0f + 0.11f * static_cast<float>(std::strlen(expanded.CStr()));

    // The old voice ends here, before the pointer is overwritten; without this it would play on
    // with no owner.
    DeleteVoice();
    m_pVoice = new CQelStreamingSoundSource(1);
    if (speaker != kNoSpeaker) {
        if (CQVCObject* object = BarkClientObject(speaker)) {
            Vector position = object->m_vPosition;
            CQVCArea* area = client != nullptr && client->m_pModule != nullptr ? client->m_pModule->m_pArea : nullptr;
            CQVSArea* serverArea = area != nullptr ? area->GetServerArea() : nullptr;
            if (serverArea != nullptr) {
                const float ground = serverArea->ComputeHeight(position, 0);
                // Lifts the sound to at least half a unit above the ground. With the ground at
                // 10.0 and the speaker at 10.2 the source goes to 10.5; a speaker at 11.0 keeps
                // its height.
                if (position.z - ground < kBarkMinVoiceHeight)
                    position.z = ground + kBarkMinVoiceHeight;
            }
            m_pVoice->Set3D(1);
            m_pVoice->SetReverbEnabled(0);
            m_pVoice->SetPosition(position);
        }
    }
    m_pVoice->SetPriorityGroup(kBarkPriorityGroup);
    m_pVoice->SetVolume(CQelSound::CMAX_VOLUME);
    m_bVoiceStarted = 0;
    if (voice.CStr()[0] != '\0') {
        const CResRef name(voice.CStr());
        // The resource is tried as MP3 first and as WAV when that does not start. The result lets
        // Draw tell a voice that has ended from one that never began.
        m_bVoiceStarted = m_pVoice->Play(name, kBarkVoiceMp3, 1, 0, 0) != 0 ? 1 : 0;
        if (!m_bVoiceStarted)
            m_bVoiceStarted = m_pVoice->Play(name, kBarkVoiceWav, 1, 0, 0) != 0 ? 1 : 0;
    }
}

// A bark with no speaker, or with no leader to measure from, counts as near. A speaker that no
// longer exists does not, even when the bark is always shown. The distance test is strict: offsets
// 3, 4, 0 give 25 and show, while exactly 36 does not.
int CQVGuiBarkBubble::SpeakerNearLeader() const {
    CClientQelAppInternal* client = QVScreenClient();
    const uint64_t leaderId =
        client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetCharacter(0) : kNoSpeaker;
    CQVCObject* leader = leaderId != kNoSpeaker ? BarkClientObject(leaderId) : nullptr;
    if (m_oidSpeaker == kNoSpeaker || leader == nullptr)
        return 1;
    CQVCObject* speaker = BarkClientObject(m_oidSpeaker);
    if (speaker == nullptr)
        return 0;
    if (m_bAlwaysShow)
        return 1;
    const float dx = speaker->m_vPosition.x - leader->m_vPosition.x;
    const float dy = speaker->m_vPosition.y - leader->m_vPosition.y;
    const float dz = speaker->m_vPosition.z - leader->m_vPosition.z;
    return dx * dx + dy * dy + dz * dz < kShowDistanceSquared ? 1 : 0;
}

void CQVGuiBarkBubble::Draw(float frameTime) {
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && client->m_nPauseReason == kBarkHiddenPauseReason)
        return;
    // Rebuilt from the base rectangle on each frame, so the overrides, the minimap option and the
    // combat offset take effect while the bark is up. Only the height comes from the current
    // extent, where SetBark put the measured one.
    CQVGuiExtent at(m_cBaseExtent.m_nLeft, m_cBaseExtent.m_nTop, m_cBaseExtent.m_nWidth, m_cExtent.m_nHeight);
    if (!BarkMiniMapVisible() && m_pManager != nullptr) {
        int marginX = 0, marginY = 0;
        CQVGuiManager::GetSafeMargin(marginX, marginY);
        at.m_nWidth = BarkClamp(static_cast<double>(m_pManager->GetWidth()) - 2.0 * marginX);
    }
    if (m_nXOverride != -1)
        at.m_nLeft = m_nXOverride;
    if (m_nYOverride != -1)
        at.m_nTop = m_nYOverride;
    const int combat = client != nullptr && client->GetCombatMode();
    // In combat the bubble moves down by the low byte of the interface offset. The shift is taken
    // off again at the end of the function, so it holds for the drawing alone.
    const int offset = combat ? (BarkInterfaceOffset() & 0xFF) : 0;
    at.m_nTop = BarkClamp(static_cast<double>(at.m_nTop) + offset);
    SetExtent(at);

    const int near = SpeakerNearLeader();
    // With no voice object this stays 0 and the bubble goes. That is also the case on the frame
    // where the voice ends, since DeleteVoice leaves it unset. A voice that never started, or
    // failed, falls back to the text timer.
    int shows = 0;
    if (m_pVoice != nullptr) {
        if (m_pVoice->IsPlaying()) {
            shows = near;
        } else if (m_bVoiceStarted && !m_pVoice->GetPlayFailed()) {
            // The voice-over has ended.
            DeleteVoice();
        } else {
            shows = near && m_fTimeLeft > 0.0f;
        }
    }
    // A bark of no text (the one that clears the bubble) is no bubble.
    if (shows && m_cBarkLabel.GetText().CStr()[0] == '\0')
        shows = 0;
    if (shows) {
        CQVGuiPanel::Draw(frameTime);
        if (frameTime < kLongFrame)
            m_fTimeLeft -= frameTime;
    } else {
        MarkGone();
    }
    if (offset != 0) {
        at.m_nTop = BarkClamp(static_cast<double>(at.m_nTop) - offset);
        SetExtent(at);
    }
}

void CQVGuiBarkBubble::Pause() {
    if (m_pVoice != nullptr)
        m_pVoice->Pause();
    // With no time and no voice left there is nothing to take off the screen or to bring back
    // later.
    if (m_fTimeLeft <= 0.0f && m_pVoice == nullptr)
        return;
    MarkGone();
}

void CQVGuiBarkBubble::Resume() {
    if (m_pVoice != nullptr)
        m_pVoice->Resume();
    if (m_fTimeLeft <= 0.0f && m_pVoice == nullptr)
        return;
    if (m_cBarkLabel.GetText().CStr()[0] == '\0')
        return;
    // Withdraws the removal that Pause may have asked for, so that it does not undo the AddPanel
    // below. A bubble marked for deletion alone keeps its flags.
    if ((m_nFlags & (kRemovePending | kDeletePending)) != kDeletePending)
        m_nFlags = static_cast<uint16_t>(m_nFlags & ~(kRemovePending | kHoldPastUpdate));
    if (m_pManager != nullptr)
        m_pManager->AddPanel(this, kAddFlags, 1);
}

void CQVGuiBarkBubble::StopBark(int stopVoice) {
    if (stopVoice)
        DeleteVoice();
    // With the time at zero and the voice gone, Resume returns early and cannot bring the ended
    // bark back.
    m_fTimeLeft = 0.0f;
    MarkGone();
}
