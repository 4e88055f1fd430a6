// Timed events and script events delivered to a placeable.
#include <algorithm>

#include "CGameEffect.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CQVSSpellScriptData.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CServerAIEventNode.h"
#include "CServerAIMaster.h"

namespace {

// The immunity HandleTrap asks about before a mine goes off; the branch for a set charge does not
// ask.
const int kMineImmunity = 5;

// Reads an integer of the event through the installed hook. Without a hook the answer is 0, which
// the handlers cannot tell from a stored 0.
int32_t PlaceableEventsEventInteger(CScriptEvent* event, int index) {
    const CQVSPlaceable::Calls& calls = CQVSPlaceable::GetCalls();
    return calls.GetEventInteger ? calls.GetEventInteger(event, index) : 0;
}

// Object counterpart of the integer reader; without a hook the answer is the invalid id rather
// than 0.
uint64_t PlaceableEventsEventObject(CScriptEvent* event, int index) {
    const CQVSPlaceable::Calls& calls = CQVSPlaceable::GetCalls();
    return calls.GetEventObject ? calls.GetEventObject(event, index) : CGameObject::INVALID_OBJECT_ID;
}

// Sends the message to creatures only. Null, other object types and an absent hook are passed over
// silently, so callers may hand in the result of a failed lookup.
void SendFeedback(CQVSObject* creature, int type) {
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    if (creature != nullptr && creature->AsQVSCreature() != nullptr && calls.SendFeedbackMessage) {
        calls.SendFeedbackMessage(creature, type, CQVSObject::Feedback());
    }
}

}  // namespace

// A line the placeable heard: the speaker, the listen pattern it matched and
// the strings that pattern matched; the line becomes the server's last
// conversation.
void CQVSPlaceable::HearLine(uint64_t callerId, CScriptEvent* event) {
    m_oidLastSpeaker = callerId;
    m_nListenPatternNumber = PlaceableEventsEventInteger(event, 1);
    m_nDialogInteger = PlaceableEventsEventInteger(event, 2);
    if (s_cCalls.SetServerConversation) {
        // String 0 is the line itself; the matched strings start at index 1.
        const CQelString text = s_cCalls.GetEventString ? s_cCalls.GetEventString(event, 0) : CQelString();
        s_cCalls.SetServerConversation(text, PlaceableEventsEventInteger(event, 3));
    }
    // The strings of the previous line go first, or they would mix with the matches added below.
    ClearMatchedExpressionStrings();
    // An event holds strings 0 to kMaxIndex only.
    const int count = std::min(PlaceableEventsEventInteger(event, 0), CScriptEvent::kMaxIndex + 1);
    // Integer 0 of the event is an upper bound that counts string 0 too: a value of 3 adds strings
    // 1 and 2, while 0 or 1 adds none.
    for (int i = 1; i < count && s_cCalls.GetEventString; ++i) {
        m_lstMatchedStrings.Add(new CQelString(s_cCalls.GetEventString(event, i)));
    }
}

// Dispatches one event and settles who owns its data. A case that breaks reaches the shared free
// at the end; a case that returns has passed the data on, has freed it already or carries nothing
// to free. A new case has to choose between the two, or the data leaks or is freed twice.
void CQVSPlaceable::EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t day,
                                 uint32_t time) {
    switch (eventType) {
        case CServerAIMaster::EVENT_TIMED_EVENT:
            // With the hook present the situation data goes to it and is not freed here; without
            // it the break leads to the shared free.
            if (s_cCalls.RunScriptSituation) {
                s_cCalls.RunScriptSituation(eventData, m_idSelf);
                return;
            }
            break;
        case CServerAIMaster::EVENT_APPLY_EFFECT:
            if (eventData != nullptr) {
                ApplyEffect(static_cast<CGameEffect*>(eventData), 0, 0);
            }
            // The effect was handed to ApplyEffect, so this returns past the shared free.
            return;
        case CServerAIMaster::EVENT_REMOVE_EFFECT:
            // The event carries a record of the effect's id; the record is
            // freed below.
            if (eventData != nullptr) {
                RemoveEffectById(static_cast<CGameEffect*>(eventData)->m_nID);
            }
            break;
        case CServerAIMaster::EVENT_REMOVE_FROM_AREA:
            RemoveFromArea();
            break;
        case CServerAIMaster::EVENT_OPEN_OBJECT:
            // The number is packed into the data pointer itself, which must not be dereferenced.
            OpenInventory(CServerAIEventNode::DataToNumber(eventData), 0);
            break;
        case CServerAIMaster::EVENT_PLAY_ANIMATION:
            // A dead placeable keeps its pose, so a late animation event cannot make it look alive
            // again.
            if (!GetDead()) {
                SetAnimation(static_cast<int32_t>(CServerAIEventNode::DataToNumber(eventData)));
            }
            return;
        case CServerAIMaster::EVENT_ON_MELEE_ATTACKED: {
            const CQVSCombatAttackData* attack = static_cast<const CQVSCombatAttackData*>(eventData);
            // The lookup can fail when the attacker no longer exists. Its id is still recorded and
            // the script still runs; only the steps that need the object are skipped.
            CQVSObject* attacker = LookUpServerObject(callerId);
            if (attack != nullptr) {
                m_nLastAttackType = attack->m_nAttackType;
                m_nLastAttackMode = attack->m_nAttackMode;
            }
            m_oidLastAttacker = callerId;
            SetLastHostileActor(callerId, 0);
            if (attack != nullptr && attacker != nullptr && attacker->AsQVSCreature() != nullptr) {
                attacker->AsQVSCreature()->StruckObject(this, attack);
            }
            RunPlaceableScript(SCRIPT_ON_MELEE_ATTACKED);
            // The flag is tested after the attack script, so a script that clears it keeps the
            // trap quiet. The distance is compared squared, which makes the limit 4 units: an
            // offset of (2, 3, 1) gives 14 and springs the trap, (4, 1, 0) gives 17 and does not.
            if (m_bTrapFlag == 1 && attacker != nullptr) {
                Vector d = attacker->m_vPosition - m_vPosition;
                if (d.x * d.x + d.y * d.y + d.z * d.z <= 16.0f) {
                    // Posted as an event rather than called directly; on delivery type 26 reaches
                    // HandleTrap with the attacker as caller. If no event could be made, the null
                    // data is ignored by the EVENT_SIGNAL_EVENT case.
                    PostEvent(0, callerId, CServerAIMaster::EVENT_SIGNAL_EVENT,
                              s_cCalls.MakeScriptEvent ? s_cCalls.MakeScriptEvent(26, callerId, nullptr, 0)
                                                       : nullptr);
                }
            }
            break;
        }
        case CServerAIMaster::EVENT_SPELL_IMPACT:
            if (eventData != nullptr) {
                HandleSpellImpact(callerId, static_cast<CQVSSpellScriptData*>(eventData));
            }
            break;
        case CServerAIMaster::EVENT_ACQUIRE_ITEM:
            // For this event the caller id names the item, not the one who gave it.
            AcquireItem(callerId, INVALID_OBJECT_ID, 1);
            break;
        case CServerAIMaster::EVENT_DESTROY_OBJECT:
            // The data is freed before Destroy because Destroy deletes this object. The return
            // then keeps the shared free from running a second time on the same data.
            CServerAIMaster::DeleteEventData(eventType, eventData);
            Destroy();
            return;
        case CServerAIMaster::EVENT_SIGNAL_EVENT:
            if (eventData != nullptr) {
                // The handlers only borrow the script event; it is freed below once they return.
                HandleScriptEvent(callerId, static_cast<CScriptEvent*>(eventData), day, time);
            }
            break;
        default:
            break;
    }
    // Data that no case kept is freed here, whatever the event did with it.
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

// Ends the placeable's life, so it must have been allocated with new and no caller may touch it
// afterwards. The order matters: players are closed out and the body bag is spawned while the
// object is still whole and in its area, then it leaves the area, and the delete comes last.
void CQVSPlaceable::Destroy() {
    ClosePlaceableForAllPlayers();
    if (s_cCalls.SpawnBodyBag) {
        s_cCalls.SpawnBodyBag(this);
    }
    RemoveFromArea();
    delete this;
}

// Handles a script event by its numeric type. The cases store the caller and the event's values in
// members before running the matching script, because the event itself is not passed to
// RunPlaceableScript. Types without a case are ignored.
void CQVSPlaceable::HandleScriptEvent(uint64_t callerId, CScriptEvent* event, uint32_t day, uint32_t time) {
    switch (event->m_nType) {
        case 0:
            m_nLastHeartbeatDay = day;
            m_nLastHeartbeatTime = time;
            RunPlaceableScript(SCRIPT_ON_HEARTBEAT);
            break;
        case 2:
            HandleSpellCastAt(event);
            break;
        case 4:
            m_oidLastDamager = callerId;
            SetLastHostileActor(callerId, 0);
            RunPlaceableScript(SCRIPT_ON_DAMAGED);
            break;
        case 7: {
            HearLine(callerId, event);
            // The slot is taken by reference, so a substituted script name stays in m_sScripts for
            // later lines and is also what SavePlaceable writes.
            CQelString& dialog = m_sScripts[SCRIPT_ON_DIALOG];
            if (dialog == "" || dialog == "default") {
                dialog = "k_hen_dialogue01";
            }
            RunPlaceableScript(SCRIPT_ON_DIALOG);
            break;
        }
        case 10:
            // The dead pose and the killer are set before the death script, which therefore runs
            // on a placeable that is already dead.
            SetAnimation(ANIMATION_DEAD);
            m_oidLastKiller = callerId;
            RunPlaceableScript(SCRIPT_ON_DEATH);
            break;
        case 11:
            m_nUserDefinedEvent = PlaceableEventsEventInteger(event, 0);
            RunPlaceableScript(SCRIPT_ON_USER_DEFINED);
            break;
        case 22:
            m_oidLastOpener = callerId;
            RunPlaceableScript(SCRIPT_ON_OPEN);
            break;
        case 23:
            m_oidLastCloser = callerId;
            RunPlaceableScript(SCRIPT_ON_CLOSED);
            break;
        case 24:
            // Clearing the flag before the script makes a second disarm event run nothing. The
            // list of those who detected the trap is emptied whether or not a trap was set.
            if (m_bTrapFlag) {
                m_bTrapFlag = 0;
                m_oidLastDisarmer = callerId;
                RunPlaceableScript(SCRIPT_ON_DISARM);
            }
            m_lTrapDetectedBy.SetSize(0);
            break;
        case 25:
            // A placeable that is not useable ignores the event entirely and keeps its previous
            // last user.
            if (m_bUseable) {
                m_oidLastUser = callerId;
                RunPlaceableScript(SCRIPT_ON_USED);
            }
            break;
        case 26:
            HandleTrap(callerId, event);
            break;
        case 27:
            // Integer 0 is the kind of disturbance and object 0 the item concerned; integers and
            // objects are indexed separately.
            m_oidLastDisturber = callerId;
            m_nLastDisturbType = PlaceableEventsEventInteger(event, 0);
            m_oidLastDisturbedItem = PlaceableEventsEventObject(event, 0);
            RunPlaceableScript(SCRIPT_ON_INV_DISTURBED);
            break;
        case 28:
            m_oidLastLocker = callerId;
            RunPlaceableScript(SCRIPT_ON_LOCK);
            break;
        case 29:
            m_oidLastUnlocker = callerId;
            RunPlaceableScript(SCRIPT_ON_UNLOCK);
            break;
        case 34:
            m_oidLastTrapUser = callerId;
            RunPlaceableScript(SCRIPT_ON_FAIL_TO_OPEN);
            break;
        default:
            break;
    }
}

// Object 0 is the caster, integer 0 the spell and integer 1 whether it is harmful. The hostile
// answer comes before the script, so the script sees its results.
void CQVSPlaceable::HandleSpellCastAt(CScriptEvent* event) {
    m_oidLastSpellCaster = PlaceableEventsEventObject(event, 0);
    m_nLastSpellCastAt = PlaceableEventsEventInteger(event, 0);
    m_bLastSpellHarmful = PlaceableEventsEventInteger(event, 1);
    AnswerSpellCastAt(m_oidLastSpellCaster, m_bLastSpellHarmful, s_cCalls.OnHostileCast);
    RunPlaceableScript(SCRIPT_ON_SPELL_CAST_AT);
}

// The impact of a power the placeable cast: only its own record counts. A
// target standing in the placeable's area gives the impact its place.
void CQVSPlaceable::HandleSpellImpact(uint64_t callerId, const CQVSSpellScriptData* data) {
    if (data->m_oidCaster != callerId) {
        return;
    }
    m_nLastSpellId = data->m_nSpellId;
    m_oidLastSpellTarget = data->m_oidTarget;
    m_vLastSpellTarget = data->m_vTargetPosition;
    CQVSObject* target = LookUpServerObject(data->m_oidTarget);
    // The object type is checked before the area is asked for. When the target is gone or stands
    // in another area, the position from the record stays in use.
    if (target != nullptr && target->m_nObjectType > OBJECT_TYPE_AREA && target->GetAreaId() == m_oidArea) {
        m_vLastSpellTarget = target->m_vPosition;
    }
    // The spell id is in force only while the script runs and is reset right after it, so that
    // later effects do not pick up this spell's id.
    SetEffectSpellId(static_cast<uint32_t>(data->m_nSpellId));
    if (s_cCalls.RunScript) {
        s_cCalls.RunScript(data->m_sScript, m_idSelf);
    }
    SetEffectSpellId(0xFFFFFFFF);
}

// Removes and deletes the trigger this placeable owns for its trap. The pointer is cleared at the
// end, so a second call does nothing.
void CQVSPlaceable::DropTrapTrigger() {
    if (m_pTrapTrigger == nullptr) {
        return;
    }
    // Trap types 3 to 5 are lowered by 2 units first, for example from a height of 1.5 to -0.5;
    // other types vanish where they are.
    if (m_pTrapTrigger->m_nTrapType >= 3 && m_pTrapTrigger->m_nTrapType <= 5) {
        Vector lowered = m_pTrapTrigger->m_vPosition;
        lowered.z -= 2.0f;
        m_pTrapTrigger->SetPosition(lowered, 0, 1, 0);
    }
    m_pTrapTrigger->SetFadeOutTime(1);
    m_pTrapTrigger->RemoveFromArea();
    delete m_pTrapTrigger;
    m_pTrapTrigger = nullptr;
}

// Works in two branches. Integer 2 nonzero with integer 1 zero means a charge set on the
// placeable, which may also break the lock; anything else is a mine, which spares immune and
// friendly callers. Both need m_bTrapFlag to be set before anything goes off.
void CQVSPlaceable::HandleTrap(uint64_t callerId, CScriptEvent* event) {
    CQVSObject* caller = LookUpServerObject(callerId);
    CQVSArea* area = GetArea();
    if (PlaceableEventsEventInteger(event, 2) != 0 && PlaceableEventsEventInteger(event, 1) == 0) {
        // A charge set on the placeable goes off.
        if (!m_bTrapFlag) {
            return;
        }
        int rank = caller != nullptr && s_cCalls.GetDemolitionsRank ? s_cCalls.GetDemolitionsRank(caller) : 0;
        // The lock gives way when the sum reaches the DC. The division drops the remainder: rank
        // 45 adds 2, so with integer 3 at 10 the sum is 32, which opens a DC of 32 but not 33. A
        // missing caller counts as rank 0.
        if (20 + rank / 20 + PlaceableEventsEventInteger(event, 3) >= GetOpenLockDC()) {
            m_bLocked = 0;
            // The lock is already open here; the posted event 29 later records the unlocker and
            // runs the unlock script through HandleScriptEvent.
            PostEvent(
                0, callerId, CServerAIMaster::EVENT_SIGNAL_EVENT,
                s_cCalls.MakeScriptEvent ? s_cCalls.MakeScriptEvent(29, callerId, nullptr, 0) : nullptr);
        }
        SendFeedback(caller, CQVSTrigger::FEEDBACK_MINE_TRIGGERED);
        m_oidLastTrapUser = callerId;
        // A charge is used up whether or not the lock opened, regardless of m_bTrapOneShot, and
        // runs no trap script.
        m_bTrapFlag = 0;
        if (area != nullptr && s_cCalls.AreaRemoveTrapObject) {
            s_cCalls.AreaRemoveTrapObject(area, m_idSelf);
        }
        m_lTrapDetectedBy.SetSize(0);
        DropTrapTrigger();
        return;
    }
    if (caller != nullptr && s_cCalls.GetEffectImmunity &&
        s_cCalls.GetEffectImmunity(caller, kMineImmunity)) {
        return;
    }
    // A nonzero integer 0 skips this test, so the mine then goes off for friends as well.
    // Otherwise a reputation of 90 or more, or the same faction, spares the caller; 89 from
    // another faction does not. Without the hooks the values 50 and -1 stand in.
    if (PlaceableEventsEventInteger(event, 0) == 0 && caller != nullptr) {
        int reputation = s_cCalls.GetReputation ? s_cCalls.GetReputation(this, callerId) : 50;
        const CreatureCalls& calls = GetCreatureCalls();
        int faction = calls.GetFactionId ? calls.GetFactionId(caller) : -1;
        if (reputation > 89 || faction == m_nFactionId) {
            return;
        }
    }
    if (!m_bTrapFlag) {
        return;
    }
    SendFeedback(caller, CQVSTrigger::FEEDBACK_MINE_TRIGGERED);
    m_oidLastTrapUser = callerId;
    // The script runs while the trap is still set and its trigger still exists; a one-shot trap is
    // taken down only afterwards.
    RunPlaceableScript(SCRIPT_ON_TRAP_TRIGGERED);
    if (m_bTrapOneShot) {
        m_bTrapFlag = 0;
        if (area != nullptr && s_cCalls.AreaRemoveTrapObject) {
            s_cCalls.AreaRemoveTrapObject(area, m_idSelf);
        }
        DropTrapTrigger();
    }
    // A trap that is not one-shot stays armed, but the record of who had detected it is lost.
    m_lTrapDetectedBy.SetSize(0);
}
