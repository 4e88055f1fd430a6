// What a door does with the timed events and script events it receives.
#include "CQVSArea.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CTlkTable.h"
#include "CServerAIMaster.h"

namespace {

// Types not listed here reach the default case of HandleScriptEvent and change nothing;
// EventHandler still disposes of the event.
enum ScriptEventType : uint16_t {
    SCRIPT_EVENT_HEARTBEAT = 0,
    SCRIPT_EVENT_SPELL_CAST_AT = 2,
    SCRIPT_EVENT_DAMAGED = 4,
    SCRIPT_EVENT_CONVERSATION = 7,
    SCRIPT_EVENT_DEATH = 10,
    SCRIPT_EVENT_USER_DEFINED = 11,
    SCRIPT_EVENT_DISARMED = 24,
    SCRIPT_EVENT_TRAP = 26,
    SCRIPT_EVENT_LOCKED = 28,
    SCRIPT_EVENT_UNLOCKED = 29,
    SCRIPT_EVENT_CLICKED = 30,
    SCRIPT_EVENT_FAILED_TO_OPEN = 34
};
// How long StartTransition holds back the second click that completes the move.
const uint32_t kTransitionDelayMs = 500;
const uint32_t kFeedbackLocked = 13;
const uint32_t kFeedbackTrapSetOff = 82;
const uint32_t kDoorEventsActionOpenDoor = 20;
// Compared with a squared distance, which saves a square root: the reach is 4 units. An offset of
// (3, 2, 0) gives 13 and is within it; (4, 1, 0) gives 17 and is not.
const float kTrapReachSquared = 16.0f;

int32_t DoorEventsEventInteger(CScriptEvent* event, int index) {
    const CQVSDoor::Calls& calls = CQVSDoor::GetCalls();
    return calls.GetEventInteger ? calls.GetEventInteger(event, index) : 0;
}

uint64_t DoorEventsEventObject(CScriptEvent* event, int index) {
    const CQVSDoor::Calls& calls = CQVSDoor::GetCalls();
    return calls.GetEventObject ? calls.GetEventObject(event, index) : CGameObject::INVALID_OBJECT_ID;
}

// Null and non-creature receivers are dropped here, so callers can pass the result of FindObject
// without testing it.
void SendFeedback(CQVSObject* creature, int type, uint64_t object0) {
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    if (creature != nullptr && creature->AsQVSCreature() != nullptr && calls.SendFeedbackMessage) {
        CQVSObject::Feedback data;
        if (object0 != CGameObject::INVALID_OBJECT_ID) {
            data.SetObject(0, object0);
        }
        calls.SendFeedbackMessage(creature, type, data);
    }
}

}  // namespace

// The way a case ends decides what happens to eventData. A case that breaks leaves it to
// DeleteEventData at the bottom, and one that returns skips that call because the data went to
// another routine, is not a pointer at all, or the door may be deleted. A new case must pick the
// right one, or the data leaks or is freed twice.
void CQVSDoor::EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                            uint32_t time) {
    switch (eventType) {
        case CServerAIMaster::EVENT_TIMED_EVENT:
            if (CQVSObjectActionHandlers::GetCalls().RunScriptSituation) {
                CQVSObjectActionHandlers::GetCalls().RunScriptSituation(eventData, m_idSelf);
                return;
            }
            // With no runner installed nobody takes the data, so it falls through to be deleted.
            break;
        case CServerAIMaster::EVENT_APPLY_EFFECT:
            ApplyEffect(static_cast<CGameEffect*>(eventData), 0, 0);
            return;
        case CServerAIMaster::EVENT_REMOVE_EFFECT:
            RemoveEffectOfEvent(eventData);
            break;
        case CServerAIMaster::EVENT_OPEN_OBJECT:
            OpenDoor(callerId);
            break;
        case CServerAIMaster::EVENT_CLOSE_OBJECT:
            m_oidLastCloser = callerId;
            // Only the target state changes now. The closed script below therefore runs before
            // MoveToNextOpenState has settled the door, and the linked door follows without
            // running a script.
            SetOpenState(DOOR_STATE_CLOSED, 1);
            if (CQVSObject* linked = GetLinkedObject()) {
                if (CQVSDoor* door = linked->AsQVSDoor()) {
                    door->SetOpenState(DOOR_STATE_CLOSED, 1);
                }
            }
            RunDoorScript(SCRIPT_ON_CLOSED);
            break;
        case CServerAIMaster::EVENT_PLAY_ANIMATION:
            if (eventData != nullptr && !GetDead()) {
                // The animation number is packed into the pointer itself, so it must never be
                // freed, and number 0 cannot be told from no data.
                SetAnimation(static_cast<int32_t>(reinterpret_cast<intptr_t>(eventData)));
            }
            return;
        case CServerAIMaster::EVENT_DESTROY_OBJECT:
            HandleDestroy();
            // The door may be gone now.
            return;
        case CServerAIMaster::EVENT_ON_MELEE_ATTACKED:
            HandleMeleeAttack(callerId, static_cast<const CQVSCombatAttackData*>(eventData));
            break;
        case CServerAIMaster::EVENT_SIGNAL_EVENT:
            if (eventData != nullptr) {
                HandleScriptEvent(callerId, static_cast<CScriptEvent*>(eventData), day, time);
            }
            break;
        default:
            break;
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

// Has two outcomes: a linked door survives as a destroyed one, any other is deleted. The caller
// must not touch the door afterwards.
void CQVSDoor::HandleDestroy() {
    if (!m_bDestroyable) {
        return;
    }
    if (GetIsLinked()) {
        // A transition stays in place, shown destroyed, and no longer blocks.
        CQVSArea* area = GetArea();
        // Only the static box is withdrawn; the door stays in the area's object list, so it can
        // still be clicked for its transition.
        if (area != nullptr && m_bStaticBoundingBox && s_cCalls.AreaRemoveStaticBoundingBox) {
            s_cCalls.AreaRemoveStaticBoundingBox(area, m_idSelf);
        }
        m_bStaticBoundingBox = 0;
        // With fromPlay 0 the target and the settled state change together, without waiting for an
        // animation.
        SetOpenState(DOOR_STATE_DESTROYED, 0);
        return;
    }
    RemoveFromArea();
    delete this;
}

// Records the attacker and the attack first, so that the script can read them, then lets the
// attacker react to the hit and runs the script. An armed trap is answered last.
void CQVSDoor::HandleMeleeAttack(uint64_t attackerId, const CQVSCombatAttackData* attack) {
    CQVSObject* attacker = FindObject(attackerId);
    if (attack != nullptr) {
        m_nLastAttackType = attack->m_nAttackType;
        m_nLastAttackMode = attack->m_nAttackMode;
    }
    m_oidLastAttacker = attackerId;
    SetLastHostileActor(attackerId, 1);
    if (attack != nullptr && attacker != nullptr && attacker->AsQVSCreature() != nullptr) {
        attacker->AsQVSCreature()->StruckObject(this, attack);
    }
    RunDoorScript(SCRIPT_ON_MELEE_ATTACKED);
    // The flag is read after the script has run, so a script that disarms the door also stops the
    // trap here.
    if (m_bTrapFlag == 1 && attacker != nullptr && attacker->AsQVSCreature() != nullptr) {
        Vector d = attacker->m_vPosition - m_vPosition;
        if (d.x * d.x + d.y * d.y + d.z * d.z <= kTrapReachSquared) {
            // The trap goes through the event queue even with no delay, so HandleTrap runs as a
            // separate event and not inside this one.
            PostEvent(0, attackerId, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT,
                      MakeScriptEvent(SCRIPT_EVENT_TRAP, attackerId, nullptr, 0));
        }
    }
}

// Records who or what caused the event before running the matching script, since a script has only
// the door's fields to ask. A new case should keep that order.
void CQVSDoor::HandleScriptEvent(uint64_t callerId, CScriptEvent* event, uint32_t day, uint32_t time) {
    switch (event->m_nType) {
        case SCRIPT_EVENT_HEARTBEAT:
            // Re-arms the timer AIUpdate reads, so a beat sent as an event pushes the regular one
            // back by a full interval.
            m_nLastHeartbeatDay = day;
            m_nLastHeartbeatTime = time;
            RunDoorScript(SCRIPT_ON_HEARTBEAT);
            break;
        case SCRIPT_EVENT_SPELL_CAST_AT:
            HandleSpellCastAt(event);
            break;
        case SCRIPT_EVENT_CONVERSATION:
            HandleConversation(callerId, event);
            break;
        case SCRIPT_EVENT_DAMAGED:
            m_oidLastDamager = callerId;
            SetLastHostileActor(callerId, 1);
            RunDoorScript(SCRIPT_ON_DAMAGED);
            break;
        case SCRIPT_EVENT_DEATH:
            m_oidLastKiller = callerId;
            RunDoorScript(SCRIPT_ON_DEATH);
            break;
        case SCRIPT_EVENT_USER_DEFINED:
            m_nUserDefinedEventNumber = DoorEventsEventInteger(event, 0);
            RunDoorScript(SCRIPT_ON_USER_DEFINED);
            break;
        case SCRIPT_EVENT_DISARMED:
            if (m_bTrapFlag) {
                // Cleared before the script, which then sees an untrapped door. A second disarm
                // event finds the flag at 0 and does not run the script again.
                m_bTrapFlag = 0;
                m_oidLastDisarmer = callerId;
                RunDoorScript(SCRIPT_ON_DISARM);
            }
            // The list of those who detected the trap is emptied even when no trap was set.
            m_lTrapDetectedBy.m_nCount = 0;
            break;
        case SCRIPT_EVENT_TRAP:
            HandleTrap(callerId, event);
            break;
        case SCRIPT_EVENT_LOCKED:
            m_oidLastLocker = callerId;
            RunDoorScript(SCRIPT_ON_LOCK);
            break;
        case SCRIPT_EVENT_UNLOCKED:
            m_oidLastUnlocker = callerId;
            RunDoorScript(SCRIPT_ON_UNLOCK);
            break;
        case SCRIPT_EVENT_CLICKED:
            HandleClick(event);
            break;
        case SCRIPT_EVENT_FAILED_TO_OPEN:
            HandleFailToOpen(callerId, event);
            break;
        default:
            break;
    }
}

void CQVSDoor::HandleSpellCastAt(CScriptEvent* event) {
    // Objects and integers are indexed apart: object 0 is the caster, while integers 0 and 1 are
    // the spell and its harmful flag.
    m_oidLastSpellCaster = DoorEventsEventObject(event, 0);
    m_nLastSpellCastAt = DoorEventsEventInteger(event, 0);
    m_bLastSpellHarmful = DoorEventsEventInteger(event, 1);
    AnswerSpellCastAt(m_oidLastSpellCaster, m_bLastSpellHarmful, s_cCalls.OnHostileCast);
    RunDoorScript(SCRIPT_ON_SPELL_CAST_AT);
}

// Unpacks the event: integer 0 is the string count, 1 the listen pattern, 2 the dialog integer and
// 3 the ignore-start-range flag. String 0 is the spoken text and the later ones are the matched
// expressions.
void CQVSDoor::HandleConversation(uint64_t callerId, CScriptEvent* event) {
    m_oidLastSpeaker = callerId;
    m_nListenPatternNumber = DoorEventsEventInteger(event, 1);
    CQelString text = s_cCalls.GetEventString ? s_cCalls.GetEventString(event, 0) : CQelString();
    m_nDialogInteger = DoorEventsEventInteger(event, 2);
    if (s_cCalls.SetServerConversation) {
        s_cCalls.SetServerConversation(text, DoorEventsEventInteger(event, 3));
    }
    // The matches of the previous line go first, or the new ones would be added behind them.
    ClearMatchedExpressionStrings();
    int count = DoorEventsEventInteger(event, 0);
    // The count includes the spoken text, so a count of 3 adds strings 1 and 2, and a count of 0
    // or 1 adds none.
    for (int i = 1; i < count && s_cCalls.GetEventString; ++i) {
        m_lstMatchedStrings.Add(new CQelString(s_cCalls.GetEventString(event, i)));
    }
    if (m_sScripts[SCRIPT_ON_DIALOG] == "default") {
        // Replaces the slot's name for good, so later conversations use this script without
        // passing the test again.
        m_sScripts[SCRIPT_ON_DIALOG] = "k_hen_dialogue01";
    }
    RunDoorScript(SCRIPT_ON_DIALOG);
}

void CQVSDoor::HandleFailToOpen(uint64_t callerId, CScriptEvent* event) {
    m_oidLastUser = callerId;
    RunDoorScript(SCRIPT_ON_FAIL_TO_OPEN);
    // Tested after the script, so a script that unlocks the door also silences the locked message.
    // A nonzero integer 0 silences it too.
    if (!m_bLocked || DoorEventsEventInteger(event, 0) != 0) {
        return;
    }
    // Looks through the door's own queued actions for one that opens this very door; if one is
    // waiting, the locked message is held back.
    CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos();
    while (pos != nullptr) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetNext(pos);
        // The unsigned cast widens the stored value without a sign, so an id such as 0x80000005
        // still matches the 64-bit m_idSelf.
        if (node != nullptr && node->m_nActionId == kDoorEventsActionOpenDoor &&
            static_cast<uint32_t>(node->GetInteger(0)) == m_idSelf) {
            return;
        }
    }
    SendFeedback(FindObject(callerId), kFeedbackLocked, m_idSelf);
}

// Drops the detection list and the owned trigger but leaves m_bTrapFlag alone, so callers decide
// whether the door stays trapped. The pointer is nulled after the delete, which lets the
// destructor call this again after HandleTrap.
void CQVSDoor::ClearTrap() {
    m_lTrapDetectedBy.m_nCount = 0;
    if (m_pTrapTrigger != nullptr) {
        m_pTrapTrigger->SetFadeOutTime(1);
        m_pTrapTrigger->RemoveFromArea();
        delete m_pTrapTrigger;
        m_pTrapTrigger = nullptr;
    }
}

void CQVSDoor::LeaveTrapList() {
    CQVSArea* area = GetArea();
    if (area != nullptr && s_cCalls.AreaRemoveTrapObject) {
        s_cCalls.AreaRemoveTrapObject(area, m_idSelf);
    }
}

// Fills tokens 1 to 6 with the verdict, the total, "20", the skill rank, the bonus and the lock
// DC, then fetches the line. The tokens are shared by the whole string table, so they are set
// right before the fetch. Here roll is the full total from HandleTrap.
void CQVSDoor::ReportCharge(int success, int roll, int rank, int bonus) {
    if (g_pTlkTable == nullptr || !s_cCalls.AppendToMsgBuffer) {
        return;
    }
    const uint32_t kChargeSucceeded = 128534;
    const uint32_t kChargeFailed = 128533;
    const uint32_t kChargeLine = 128535;
    g_pTlkTable->SetCustomToken(1, g_pTlkTable->GetSimpleString(success ? kChargeSucceeded : kChargeFailed));
    CQelString number;
    number.Format("%d", roll);
    g_pTlkTable->SetCustomToken(2, number);
    g_pTlkTable->SetCustomToken(3, CQelString("20"));
    number.Format("%d", rank);
    g_pTlkTable->SetCustomToken(4, number);
    number.Format("%d", bonus);
    g_pTlkTable->SetCustomToken(5, number);
    number.Format("%d", GetOpenLockDC());
    g_pTlkTable->SetCustomToken(6, number);
    s_cCalls.AppendToMsgBuffer(g_pTlkTable->GetSimpleString(kChargeLine));
}

// Takes one of three paths by the event's integers. A nonzero integer 4 is the delayed opening
// after a successful charge. A nonzero 2 with 1 at zero is a charge used on the lock, with 3 as
// its bonus. Anything else is the trap being set off, where a nonzero 0 skips the test for
// friends.
void CQVSDoor::HandleTrap(uint64_t callerId, CScriptEvent* event) {
    if (DoorEventsEventInteger(event, 4) != 0) {
        m_bLocked = 0;
        // The door is its own opener here, so the offset in OpenDoor is zero, the product is not
        // above 0 and the door swings to OPEN2.
        OpenDoor(m_idSelf);
        return;
    }
    CQVSObject* caller = FindObject(callerId);
    if (DoorEventsEventInteger(event, 2) != 0 && DoorEventsEventInteger(event, 1) == 0) {
        if (!m_bTrapFlag) {
            return;
        }
        const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
        int rank = caller != nullptr && calls.GetSkillRank ? calls.GetSkillRank(caller, 1) : 0;
        // No die is thrown: the roll counts as 20. Rank 7 with a bonus of 5 gives 20 + 3 + 5 = 28,
        // as the halving drops the remainder, and that beats any lock DC up to 28.
        int roll = 20 + rank / 2 + DoorEventsEventInteger(event, 3);
        int success = roll >= GetOpenLockDC();
        if (success) {
            // Only integer 4 is set, which brings the event back to the first branch of this
            // method one second later. The unlock script is posted without delay, so it falls due
            // before m_bLocked is cleared.
            int32_t four[5] = {0, 0, 0, 0, 1};
            PostEvent(1000, callerId, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT,
                      MakeScriptEvent(SCRIPT_EVENT_TRAP, INVALID_OBJECT_ID, four, 5));
            PostEvent(0, callerId, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT,
                      MakeScriptEvent(SCRIPT_EVENT_UNLOCKED, INVALID_OBJECT_ID, nullptr, 0));
        }
        ReportCharge(success, roll, rank, DoorEventsEventInteger(event, 3));
        m_oidLastUser = callerId;
        // The charge is spent whether it succeeded or failed, so a failed try cannot be repeated
        // on the same trap.
        m_bTrapFlag = 0;
        LeaveTrapList();
        ClearTrap();
        return;
    }
    // An immune creature leaves the trap untouched, still armed for the next one.
    if (caller != nullptr && caller->AsQVSCreature() != nullptr && s_cCalls.IsImmuneToMines &&
        s_cCalls.IsImmuneToMines(caller)) {
        return;
    }
    if (!m_bTrapFlag) {
        return;
    }
    if (DoorEventsEventInteger(event, 0) == 0) {
        int reputation = CQVSObjectActionHandlers::GetReputation(this, callerId, 0);
        const CreatureCalls& creature = GetCreatureCalls();
        int faction = caller != nullptr && creature.GetFactionId ? creature.GetFactionId(caller) : -1;
        // Friends do not set the trap off: a reputation of 90 or more spares the caller, and so
        // does sharing the door's faction whatever the reputation. An unknown caller gets faction
        // -1.
        if (reputation > 89 || faction == m_nFactionId) {
            return;
        }
    }
    SendFeedback(caller, kFeedbackTrapSetOff, INVALID_OBJECT_ID);
    m_oidLastUser = callerId;
    RunDoorScript(SCRIPT_ON_TRAP_TRIGGERED);
    // The script has already run with the flag still set. A trap that is not one-shot stays armed
    // and on the area's trap list, though ClearTrap still drops its trigger and detection list.
    if (m_bTrapOneShot) {
        m_bTrapFlag = 0;
        LeaveTrapList();
    }
    ClearTrap();
}

// An unlinked door just runs its click script. A linked one never does: it moves the party to
// another module in two passes, the first starting the transition and the second, posted by
// StartTransition, completing it.
void CQVSDoor::HandleClick(CScriptEvent* event) {
    uint64_t clickerId = DoorEventsEventObject(event, 0);
    m_oidLastUser = clickerId;
    CQVSObject* clicker = FindObject(clickerId);
    CQVSObject* creature = clicker != nullptr && clicker->AsQVSCreature() != nullptr ? clicker : nullptr;
    if (!GetIsLinked()) {
        if (creature != nullptr && m_nLoadScreenID != 0 && s_cCalls.SetAreaTransitionBMP &&
            s_cCalls.IsPlayerCharacter && s_cCalls.IsPlayerCharacter(creature)) {
            s_cCalls.SetAreaTransitionBMP(creature, m_nLoadScreenID, CQelString());
        }
        RunDoorScript(SCRIPT_ON_CLICK);
        return;
    }
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return;
    }
    const ServerCalls& server = GetServerCalls();
    // A clicker that is no creature, or a dialog in progress, cancels any pending transition. This
    // also stops the delayed second click if a dialog began in the meantime.
    if (creature == nullptr || (server.GetGlobalDialogState && server.GetGlobalDialogState() != 0)) {
        if (s_cCalls.SetTransitionPending) {
            s_cCalls.SetTransitionPending(area, 0, 0);
        }
        return;
    }
    if (m_sLinkedToModule == "") {
        return;
    }
    uint32_t pendingId = 0;
    int pending = s_cCalls.GetTransitionPending && s_cCalls.GetTransitionPending(area, &pendingId);
    if (!pending) {
        StartTransition(area, creature);
    } else if (pendingId == static_cast<uint32_t>(DoorEventsEventInteger(event, 0))) {
        FinishTransition(area, creature);
    }
}

void CQVSDoor::StartTransition(CQVSArea* area, CQVSObject* clicker) {
    int leads = (s_cCalls.IsPlayerCharacter && s_cCalls.IsPlayerCharacter(clicker)) ||
                (s_cCalls.IsPartyLeader && s_cCalls.IsPartyLeader(clicker->m_idSelf));
    if (!leads) {
        return;
    }
    // An unfit party gets the failure script, run with the clicker as caller, and nothing is left
    // pending, so the next click tries afresh.
    if (s_cCalls.IsPartyHealthy && !s_cCalls.IsPartyHealthy()) {
        if (s_cCalls.RunScript) {
            s_cCalls.RunScript(CQelString("k_trg_transfail"), clicker->m_idSelf);
        }
        return;
    }
    int32_t id = static_cast<int32_t>(
        s_cCalls.GetNextTransitionPendingID ? s_cCalls.GetNextTransitionPendingID(area) : 0);
    // Sends the door a second click with the clicker as object 0 and the id as integer 0, the two
    // values HandleClick reads back. The queue delivers it later, so the pending state set below
    // is in place by then.
    PostEvent(kTransitionDelayMs, m_idSelf, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT,
              MakeScriptEvent(SCRIPT_EVENT_CLICKED, clicker->m_idSelf, &id, 1));
    if (s_cCalls.StartGlobalFade) {
        s_cCalls.StartGlobalFade(0, 0.0f, 0.5f, Vector(0.0f, 0.0f, 0.0f));
    }
    if (s_cCalls.SetTransitionPending) {
        s_cCalls.SetTransitionPending(area, 1, static_cast<uint32_t>(id));
    }
    if (s_cCalls.SetPauseState) {
        s_cCalls.SetPauseState(2, 0);
    }
}

void CQVSDoor::FinishTransition(CQVSArea* area, CQVSObject* clicker) {
    const CreatureCalls& creature = GetCreatureCalls();
    int member = creature.IsPartyMember && creature.IsPartyMember(clicker);
    // Tested again because the clicker may have fallen during the delay. A party member at 0 hit
    // points or below is held back even if GetDead says no; others are judged by GetDead alone.
    if (!clicker->GetDead() && !(member && clicker->GetCurrentHitPoints(0) <= 0)) {
        if (s_cCalls.MoveToModule) {
            s_cCalls.MoveToModule(m_sLinkedToModule, m_sLinkedTo);
        }
    } else if (s_cCalls.StopGlobalFade) {
        // No module change follows, so the fade begun by StartTransition has to be lifted here or
        // the screen would stay dark.
        s_cCalls.StopGlobalFade();
    }
    // Cleared on both outcomes; otherwise HandleClick would take later clicks for late ones and
    // never start a new transition.
    if (s_cCalls.SetTransitionPending) {
        s_cCalls.SetTransitionPending(area, 0, 0);
    }
}
