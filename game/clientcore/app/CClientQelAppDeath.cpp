// The controlled character: switching the party's leader on request, to
// the next member still standing when the leader falls, and to a future
// leader chosen earlier; and the client side of the party's defeat: the
// death camera, the death message and the slow fade to black.
#include <cmath>
#include <utility>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCameraDeath.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVPlayerControl.h"
#include "CQVSCreature.h"
#include "CQVSCreaturePartyFollowInfo.h"
#include "CQVSPlayer.h"
#include "CQelBase.h"
#include "CQelTimers.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"

namespace {

constexpr uint64_t kDeathNoObject = 0x7F000000;
constexpr uint32_t kActionFollowLeader = 61;
constexpr float kDeathFadeDelay = 12.0f;
constexpr float kDeathFadeDuration = 1.0f;
constexpr float kHurryFadeDuration = 0.5f;
const char kSoloScript[] = "k_sup_solo";

CServerQelAppInternal* DeathServerInternal() {
    return CServerQelAppInternal::s_pInternal;
}

// The heading of a facing in degrees, as the follow trail keeps it.
float HeadingDegrees(const Vector& facing) {
    // The height is ignored and the result runs from -180 to 180: a facing of (0, 1) gives 90 and
    // (-1, 0) gives 180.
    return std::atan2(facing.y, facing.x) * 180.0f / 3.14159265f;
}

// The timer counts microseconds, hence the division. Without timers the answer is 0.
uint64_t NowMs() {
    return g_pQelBase != nullptr && g_pQelBase->m_pcTimers != nullptr
               ? g_pQelBase->m_pcTimers->GetHighResolutionTimer() / 1000u
               : 0;
}

}  // namespace

// A party member counts as down at 0 hit points even if GetDead does not say so; any other
// creature has to be dead. A creature without a server twin is not down.
int CClientQelAppInternal::IsCreatureDown(CQVCCreature* creature) {
    CQVSCreature* twin = creature != nullptr ? creature->GetServerCreature() : nullptr;
    if (twin == nullptr)
        return 0;
    return twin->GetDead() || (twin->m_bPartyMember && twin->GetCurrentHitPoints(0) <= 0) ? 1 : 0;
}

// Slot 0 is the leader. Null covers a missing party, an unknown id and an object that is not a
// creature.
CQVCCreature* CClientQelAppInternal::PartyCreature(int slot) {
    CGameObject* object = m_pParty != nullptr ? GetTypedObject(m_pParty->GetCharacter(slot), 5) : nullptr;
    return object != nullptr ? object->AsQVCCreature() : nullptr;
}

int CClientQelAppInternal::SelectSoundEntry(int random) {
    static const int kEntries[3] = {7, 8, 9};
    // The second modulo keeps negative input in range: -4 % 3 is -1, plus 3 is 2, which picks
    // entry 9. Without it the index would be negative.
    return kEntries[(random % 3 + 3) % 3];
}

void CClientQelAppInternal::PlayCharacterSelectSound(CQVCCreature* creature) {
    const int random = rand_wincompatible();
    if (creature != nullptr)
        creature->PlaySoundSetSound(SelectSoundEntry(random), 1);
}

// Hands the slot to the party and compares the leader before and after. If the party kept its
// leader, nothing else is touched, so no camera move or sound follows a refused change.
void CClientQelAppInternal::ChangeCharacter(int slot, int playSound) {
    if (m_pParty == nullptr)
        return;
    const uint64_t before = m_pParty->GetCharacter(0);
    m_pParty->SetLeader(slot);
    const uint64_t leaderId = m_pParty->GetCharacter(0);
    if (leaderId == before)
        return;
    CQVCCreature* leader = PartyCreature(0);
    // Restarts the follow data at the new leader's place and heading, so members do not trail the
    // old leader's path.
    if (leader != nullptr)
        m_pParty->ResetAllFollowData(leader->m_vPosition, HeadingDegrees(leader->m_vOrientation), 1);
    // The new leader may have been following until now. Both the follow target and the queued
    // follow action have to go, or the character would go on following while leading.
    if (CQVSCreature* twin = leader != nullptr ? leader->GetServerCreature() : nullptr) {
        if (twin->m_pPartyFollowInfo != nullptr)
            twin->m_pPartyFollowInfo->m_oidFollowObject = kDeathNoObject;
        twin->RemoveAction(kActionFollowLeader);
        // A fallen leader gives no selection sound, whatever the caller asked for.
        if (IsCreatureDown(leader))
            playSound = 0;
    }
    if (m_pModule != nullptr)
        m_pModule->SetCameraFollow(leaderId, 1);
    if (playSound)
        PlayCharacterSelectSound(leader);
    if (m_pPlayerControl != nullptr)
        m_pPlayerControl->ResetDriveAcceleration();
    m_bCharacterChangeInProgress = 1;
}

// Steps the leadership on until it has landed on a standing member count times. Returns 1 on
// success, also for a count of 0, which changes nothing. The first parameter is not used.
int CClientQelAppInternal::ChangeCharacterToNextLivingPartyMember(int, int playSound, uint8_t count) {
    if (count == 0)
        return 1;
    CServerQelAppInternal* server = DeathServerInternal();
    if (server == nullptr || m_pParty == nullptr)
        return 0;
    // The player list holds server ids, so the client bit is removed before comparing. Without a
    // player who owns the creature, no switch is tried.
    const uint64_t playerServerId = m_oidPlayerCreature & ~uint64_t(0x80000000u);
    bool hasPlayer = false;
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr;
         server->m_lPlayerList.GetNext(pos)) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        hasPlayer = hasPlayer || (player != nullptr && player->m_oidNWSObject == playerServerId);
    }
    if (!hasPlayer)
        return 0;
    const uint64_t before = m_pParty->GetCharacter(0);
    // Limits the failed steps so that a party with nobody standing ends the loop: a count of 1
    // allows 3 failures. Landing on a standing member uses up none.
    int tries = 3 * count;
    int found = 0;
    while (found != count && tries > 0) {
        // The sound is held back here and played once for the final leader, not for each one
        // passed on the way.
        ChangeCharacter(-2, 0);
        if (m_pParty->GetCharacter(0) == kDeathNoObject || IsCreatureDown(PartyCreature(0)))
            --tries;
        else
            ++found;
    }
    // Coming back to the same leader also counts as failure. The leader stays where the last step
    // left it, even when 0 is returned.
    if (found != count || tries <= 0 || m_pParty->GetCharacter(0) == before)
        return 0;
    if (playSound)
        PlayCharacterSelectSound(PartyCreature(0));
    return 1;
}

// Carries out the leader choice stored in m_oidFutureLeader and clears it. Returns 0 if none was
// stored or its creature is gone.
int CClientQelAppInternal::CrownFutureLeader() {
    if (m_oidFutureLeader == kDeathNoObject)
        return 0;
    CServerQelAppInternal* server = DeathServerInternal();
    const uint64_t serverId = m_oidFutureLeader & ~uint64_t(0x80000000u);
    CQVSCreature* future = server != nullptr ? server->GetCreatureByGameObjectID(serverId) : nullptr;
    // The choice is dropped, so a vanished creature is not looked up again on the next call. Past
    // this point the server is known to exist, because the creature was found through it.
    if (future == nullptr) {
        m_oidFutureLeader = kDeathNoObject;
        return 0;
    }
    const uint64_t playerBefore = m_oidPlayerCreature;
    const int index = m_pParty != nullptr ? m_pParty->GetIndex(m_oidFutureLeader) : -1;
    if (index > 0) {
        // Another member takes over through the party's own leader change.
        m_pParty->SetLeader(index);
    } else if (index == 0) {
        // The chosen creature already heads the party, so the first server player is bound to it
        // and it becomes the player creature.
        CQelLinkedListNode* head = server->m_lPlayerList.GetHeadPos();
        if (CQVSPlayer* player = head != nullptr ? server->m_lPlayerList.GetAtPos(head) : nullptr)
            player->SetGameObject(future);
        m_oidPlayerCreature = m_oidFutureLeader;
        m_pParty->AddCharacter(m_oidFutureLeader);
    }
    // The visible lists change owners when control moves to another creature. Pointer, count and
    // capacity have to move together, or a count would describe the other creature's array.
    if (playerBefore != m_oidFutureLeader) {
        CQVSCreature* previous = server->GetCreatureByGameObjectID(playerBefore & ~uint64_t(0x80000000u));
        if (previous != nullptr && previous != future) {
            std::swap(previous->m_lstVisibleList.m_pData, future->m_lstVisibleList.m_pData);
            std::swap(previous->m_lstVisibleList.m_nCount, future->m_lstVisibleList.m_nCount);
            std::swap(previous->m_lstVisibleList.m_nCapacity, future->m_lstVisibleList.m_nCapacity);
            // Each index notes the other's storage now: a later change of
            // that storage leaves its data and count as noted, so neither
            // index may be trusted again.
            previous->DropVisibleIndex();
            future->DropVisibleIndex();
        }
    }
    if (m_pPlayerControl != nullptr)
        m_pPlayerControl->SetPlayer(m_oidFutureLeader);
    // Cleared last, because the steps above still read it.
    m_oidFutureLeader = kDeathNoObject;
    return 1;
}

// The mode is flipped before the script runs, so a script that reads it finds the new value.
void CClientQelAppInternal::TogglePartyFollow() {
    CServerQelAppInternal* server = DeathServerInternal();
    if (server != nullptr)
        server->m_cPartyTable.SetSoloMode(server->m_cPartyTable.m_bSoloMode ? 0 : 1, 1);
    if (g_pVirtualMachine != nullptr)
        g_pVirtualMachine->RunScript(CQelString(kSoloScript), kDeathNoObject, 1);
}

// Remembers the member for the death camera in RunDeathSequence, converted to client form because
// that lookup expects it. Creatures outside the party leave the earlier entry alone.
void CClientQelAppInternal::SetLastPartyMemberTempKilled(uint64_t serverId) {
    if (serverId == kDeathNoObject)
        return;
    CServerQelAppInternal* server = DeathServerInternal();
    CQVSCreature* creature = server != nullptr ? server->GetCreatureByGameObjectID(serverId) : nullptr;
    if (creature != nullptr && creature->m_bPartyMember)
        m_oidLastPartyMemberTempKilled = ServerToClientObjectId(serverId);
}

void CClientQelAppInternal::RunDeathSequence() {
    m_bGameOver = 1;
    m_bGameOverOneShot = 1;
    // Panels are hidden before the death message goes up, so hiding them cannot take the message
    // down too.
    if (m_pGuiManager != nullptr)
        m_pGuiManager->HideAllPanels();
    if (m_pInGameGui != nullptr)
        m_pInGameGui->DisplayDeathMessage();
    CGameObject* object = GetTypedObject(m_oidLastPartyMemberTempKilled, 5);
    CQVCCreature* fallen = object != nullptr ? object->AsQVCCreature() : nullptr;
    // Without a remembered member the camera keeps its behaviour; the message and the fade go
    // ahead regardless.
    if (m_pModule != nullptr && m_pModule->m_pCamera != nullptr && fallen != nullptr)
        m_pModule->m_pCamera->SetBehavior(new CQVCameraDeath(m_pModule->m_pCamera, fallen->GetCameraFollowPart()));
    if (m_pInGameGui != nullptr)
        m_pInGameGui->StartGlobalFade(0, kDeathFadeDelay, kDeathFadeDuration, Vector(0.0f, 0.0f, 0.0f));
}

// Starts the same fade to black with no delay and half the duration, in place of the long wait
// that RunDeathSequence asks for.
void CClientQelAppInternal::HurryDeathSequence() {
    if (m_pInGameGui != nullptr)
        m_pInGameGui->StartGlobalFade(0, 0.0f, kHurryFadeDuration, Vector(0.0f, 0.0f, 0.0f));
}

// The one-shot flag is raised for a value of 0 too.
void CClientQelAppInternal::SetGameOver(int value) {
    m_bGameOver = value;
    m_bGameOverOneShot = 1;
}

void CClientQelAppInternal::UpdateDeathSequence() {
    m_nDeathClockMs = NowMs();
}

// Looks at hit points alone, unlike IsCreatureDown, which also asks GetDead. A leader who is not
// marked as a party member, or has no server twin, gives 0.
int CClientQelAppInternal::GetControlledCharacterDead() {
    CQVCCreature* leader = PartyCreature(0);
    CQVSCreature* twin = leader != nullptr ? leader->GetServerCreature() : nullptr;
    return twin != nullptr && twin->m_bPartyMember && twin->GetCurrentHitPoints(0) <= 0 ? 1 : 0;
}
