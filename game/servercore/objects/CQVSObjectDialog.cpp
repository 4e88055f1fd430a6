// Starting, driving, timing, answering and stopping the conversation an
// object owns.
#include "CQVSCreature.h"
#include "CQVSDialog.h"
#include "CQVSDialogServices.h"
#include "CQVSObject.h"
#include "CQVSPlayer.h"
#include "CResGFF.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"

namespace {

// Stands where an entry number would go and means the player's replies. SendDialogEntry never
// postpones it, and UpdateDialog reads it to tell which half of a step was put off.
const uint32_t kReplies = 0xFFFFFFFF;
const int kObjectDialogActivityConversation = 4;
// The one companion conversation whose camera shots the GUI adjusts.
const char* const kCompanionConversation = "davor";

// Gives null when no timer service is set; the delay code below then acts as if no delay were
// running.
CWorldTimer* ObjectDialogTimer(uint64_t id) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    return calls.GetActiveTimer != nullptr ? calls.GetActiveTimer(id) : nullptr;
}

void SetGlobalDialogState(int state) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    if (calls.SetGlobalDialogState != nullptr) {
        calls.SetGlobalDialogState(state);
    }
}

// An object that is not a creature takes part without any change to its actions or activity.
void JoinConversation(CQVSObject* object) {
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        creature->ActionManager(2);
        creature->SetActivity(kObjectDialogActivityConversation, 1, 0);
    }
}

// Counts a conversation step while it runs.
struct StepScope {
    // The count lets a send made from inside a running step see that it is nested; the destructor
    // lowers it again on every return path.
    explicit StepScope(CQVSObject* object) : m_pObject(object) { ++object->m_nDialogStepDepth; }
    ~StepScope() { --m_pObject->m_nDialogStepDepth; }
    CQVSObject* m_pObject;
};

}  // namespace

int g_bCompanionConversation = 0;

// Answers 1 when a conversation is already running or its first entry was sent or put off, and 0
// when none could start or it ended at once. The dialog is loaded first, then both sides are tied
// to it, and only then does the first entry go out, because sending reads the players, the other
// party and the wait flags.
int CQVSObject::StartDialog(uint64_t other, const CQelString& conversation, int privateFlag) {
    const CQVSDialogServices& s = g_cQVSDialogServices;
    if (s.SetDialogSent) {
        s.SetDialogSent(0);
    }
    if (s.SetDialogModelsSent) {
        s.SetDialogModelsSent(0);
    }
    // An ended conversation that still waits for its deletion blocks a new one too; only the
    // global state is lowered for it.
    if (m_pDialog != nullptr) {
        if (m_bDialogDeletePending) {
            SetGlobalDialogState(0);
        }
        return 1;
    }
    // A pending entry or a delay left from an earlier conversation would otherwise hold back or
    // replace the first line of this one.
    m_nDialogDelayStartDay = m_nDialogDelayStartTime = 0;
    m_nDialogDelayEndDay = m_nDialogDelayEndTime = 0;
    m_bDialogPending = 0;
    m_bDialogPaused = 0;
    m_nDialogPendingEntry = 0;
    m_bDialogSoundStopped = 0;
    m_bDialogDeletePending = 0;
    const CResRef name = TextEmpty(conversation) ? GetDialogResref() : CResRef(conversation);
    if (!name.IsValid()) {
        return 0;
    }
    g_bCompanionConversation = name == kCompanionConversation;
    CQVSObject* partner = LookUpServerObject(other);
    if (partner == nullptr) {
        return 0;
    }
    CResGFF gff(CQVSDialog::RESOURCE_TYPE_DLG, "DLG ", name);
    if (!gff.m_bLoaded) {
        return 0;
    }
    m_pDialog = new CQVSDialog();
    if (!m_pDialog->LoadDialog(&gff, 1)) {
        DeleteDialog();
        return 0;
    }
    m_pDialog->m_nPrivate = privateFlag;
    SetGlobalDialogState(1);
    if (s.PrepareFreeLookCamera) {
        s.PrepareFreeLookCamera();
    }
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    const uint64_t characterId = server != nullptr ? server->GetPlayerCreatureId() : INVALID_OBJECT_ID;
    CQVSPlayer* player = server != nullptr ? server->GetClientObjectByObjectId(characterId) : nullptr;
    CQVSObject* character = LookUpServerObject(characterId);
    const uint8_t gender =
        character != nullptr && character->AsQVSCreature() != nullptr ? static_cast<uint8_t>(character->GetGender()) : 0;
    // Without a player the dialog's player list gets no entry here, a case that IsDialogDelay and
    // RemoveObjectFromDialog treat apart.
    if (player != nullptr) {
        m_pDialog->AddPlayer(player->m_nPlayerID, other, gender);
    }
    m_pDialog->m_oidOtherParty = other;
    m_pDialog->m_nGender = gender;
    // The owner id decides what StopDialog does later: the partner only leaves this object's
    // conversation, while the owner ends it.
    partner->m_oidDialogOwner = m_idSelf;
    JoinConversation(partner);
    if (s.SetDialogOwner) {
        s.SetDialogOwner(m_idSelf);
    }
    m_oidDialogOwner = m_idSelf;
    m_nDialogWaitFlags = 0;
    JoinConversation(this);
    m_pDialog->SetDialogOwner(this);
    const int r = SendDialogEntry(m_pDialog != nullptr ? m_pDialog->GetStartEntry(this) : kReplies);
    if (s.HideContainerGui) {
        s.HideContainerGui();
    }
    if (r != 0) {
        if (s.ClearEnemySighted) {
            s.ClearEnemySighted();
        }
        return r;
    }
    if (s.TakeHeldFadeIn != nullptr && s.TakeHeldFadeIn() && s.FadeIn != nullptr) {
        s.FadeIn();
    }
    // Takes back the state raised after loading. When EndAfterStep ended the conversation, the
    // dialog object is still there, marked for deletion.
    SetGlobalDialogState(0);
    return 0;
}

namespace {
// Marks the dialog instead of deleting it: a nested SendDialogReplies can get here while the
// dialog's own SendDialogEntry is still on the stack, and a delete would free the object under it.
void EndAfterStep(CQVSObject* object) {
    if (object->m_pDialog != nullptr) {
        object->m_pDialog->RunEndConversationScript(object, 0);
    }
    object->m_nDialogDelayEndDay = object->m_nDialogDelayEndTime = 0;
    object->m_bDialogPending = 0;
    object->m_bDialogDeletePending = 1;
}
}  // namespace

// Answers 1 when the entry was sent or kept for later, and 0 when there is no conversation or it
// ended in this step.
int CQVSObject::SendDialogEntry(uint32_t entry) {
    if (m_pDialog == nullptr) {
        return 0;
    }
    // The entry is only stored here; UpdateDialog sends it once the pause, the running step and
    // the delay are over.
    if (entry != kReplies && (m_bDialogPaused || m_nDialogStepDepth > 0 || IsDialogDelay())) {
        m_bDialogPending = 1;
        m_nDialogPendingEntry = entry;
        return 1;
    }
    StepScope scope(this);
    CQVSDialog* dialog = m_pDialog;
    dialog->m_bSkipLine = 0;
    uint32_t result = 0;
    const int sent = dialog->SendDialogEntry(this, kReplies, entry, result);
    // The step may have deleted or replaced the conversation. The old pointer is then only
    // compared, not followed, and the end script is not run for it.
    if (m_pDialog != dialog) {
        return 0;
    }
    // Result 10 keeps the same entry pending, so a later UpdateDialog tries it again from the
    // start.
    if (result == 10) {
        m_bDialogPending = 1;
        m_nDialogPendingEntry = entry;
        return 1;
    }
    if (sent != 0) {
        return 1;
    }
    EndAfterStep(this);
    return 0;
}

int CQVSObject::SendDialogReplies() {
    if (m_pDialog == nullptr) {
        return 0;
    }
    // The limit is one higher than for entries: replies sent from inside an entry's step find a
    // depth of 1 and go out at once, while a depth of 2 puts them off.
    if (m_bDialogPaused || m_nDialogStepDepth > 1 || IsDialogDelay()) {
        m_bDialogPending = 1;
        m_nDialogPendingEntry = kReplies;
        return 1;
    }
    StepScope scope(this);
    CQVSDialog* dialog = m_pDialog;
    dialog->m_bSkipLine = 0;
    if (!dialog->SendDialogReplies(this, kReplies) && m_pDialog == dialog) {
        EndAfterStep(this);
    }
    return 1;
}

int CQVSObject::ReplyDialog(uint32_t playerId, uint32_t reply, int leave, uint32_t entry, int skipDelay) {
    if (m_pDialog == nullptr) {
        return 0;
    }
    CQVSDialog* dialog = m_pDialog;
    if (!dialog->HandleReply(playerId, this, reply, leave, entry, skipDelay) && m_pDialog == dialog) {
        EndAfterStep(this);
    }
    return 1;
}

// Only the owner drives the conversation; for a partner, whose owner id names another object, this
// answers 0.
int CQVSObject::UpdateDialog() {
    if (m_oidDialogOwner != m_idSelf || m_pDialog == nullptr) {
        return 0;
    }
    const CQVSDialogServices& s = g_cQVSDialogServices;
    if (s.UpdateDialogLipSync) {
        s.UpdateDialogLipSync();
    }
    m_pDialog->ClearAllPlayerHostileActions();
    if (m_bDialogPaused) {
        return 1;
    }
    if (m_bDialogPending && !IsDialogDelay()) {
        // After a skipped line the stopped sound may still be reported as playing. The next step
        // waits for it to fall silent, unless an animated cut is running.
        const int animatedCut = s.GetAnimatedCut != nullptr && s.GetAnimatedCut();
        if (!animatedCut && m_bDialogSoundStopped && s.IsSoundPlayingInDialog != nullptr &&
            s.IsSoundPlayingInDialog()) {
            return 1;
        }
        // Cleared before the send, since the send may put the step off again and set the mark
        // anew; clearing it afterwards would lose that step.
        m_bDialogPending = 0;
        m_bDialogSoundStopped = 0;
        if (m_nDialogPendingEntry == kReplies) {
            SendDialogReplies();
        } else {
            SendDialogEntry(m_nDialogPendingEntry);
        }
    } else if (m_pDialog->m_bEndPending &&
               !(s.IsSoundPlayingInDialog != nullptr && s.IsSoundPlayingInDialog())) {
        // The conversation was asked to end, and its last sound has finished playing.
        StopDialog();
    }
    return 1;
}

void CQVSObject::SetDialogDelay(float seconds) {
    uint32_t day = 0;
    uint32_t time = 0;
    WorldTime(m_idSelf, &day, &time);
    m_nDialogDelayStartDay = day;
    m_nDialogDelayStartTime = time;
    // A delay read from a conversation file can be any 32-bit number of
    // seconds: the milliseconds are capped, and whole days carried.
    const double wanted = 1000.0 * static_cast<double>(seconds);
    // Written as a negated test so that a NaN, which fails every comparison, gives 0 just as
    // negative numbers do. 2.5 seconds give 2500; anything from 4294967295 up is capped, because
    // converting a larger double would be undefined.
    const uint32_t ms = !(wanted > 0.0) ? 0u : wanted >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(wanted);
    SetDialogDelayEnd(day, time, ms);
}

void CQVSObject::SetDialogDelayEnd(uint32_t day, uint32_t time, uint32_t ms) {
    CWorldTimer* timer = ObjectDialogTimer(m_idSelf);
    unsigned endDay = day;
    unsigned endTime = time;
    // With a day of 1000000 ms, a delay of 2500000 ms is added as 2 days and 500000 ms. Without a
    // timer, or with a day length of 0, which could not be divided by, the end equals the start
    // and there is no delay.
    if (timer != nullptr && timer->m_nDayLengthMs != 0) {
        timer->AddWorldTimes(day, time, ms / timer->m_nDayLengthMs, ms % timer->m_nDayLengthMs, &endDay, &endTime);
    }
    m_nDialogDelayEndDay = endDay;
    m_nDialogDelayEndTime = endTime;
}

// Answers 1 while the next step must wait. The checks go by rank: a refusal from GetCanSendDialog
// holds even a skipped line, a skip overrides the wait flags and the clock, and the clock comes
// last.
int CQVSObject::IsDialogDelay() {
    const CQVSDialogServices& s = g_cQVSDialogServices;
    if (m_pDialog != nullptr && s.GetCanSendDialog != nullptr) {
        const uint64_t other = m_pDialog->m_lPlayers.empty() ? INVALID_OBJECT_ID : m_pDialog->m_oidOtherParty;
        if (!s.GetCanSendDialog(DialogClientId(m_idSelf), DialogClientId(other), m_pDialog)) {
            return 1;
        }
    }
    // A wait flag counts only when its service is set; a missing service never holds the
    // conversation up.
    int busy = 0;
    if ((m_nDialogWaitFlags & CQVSDialogBase::WAIT_SOUND) && s.IsSoundPlayingInDialog != nullptr &&
        s.IsSoundPlayingInDialog()) {
        busy = 1;
    }
    if ((m_nDialogWaitFlags & CQVSDialogBase::WAIT_ANIMATION) && s.IsAnimationPlayingInDialog != nullptr &&
        s.IsAnimationPlayingInDialog()) {
        busy = 1;
    }
    if ((m_nDialogWaitFlags & CQVSDialogBase::WAIT_CAMERA) && s.IsCameraAnimated != nullptr && s.IsCameraAnimated()) {
        busy = 1;
    }
    if ((m_nDialogWaitFlags & CQVSDialogBase::WAIT_FADE) && s.IsFadingInDialog != nullptr && s.IsFadingInDialog()) {
        busy = 1;
    }
    uint32_t day = 0;
    uint32_t time = 0;
    WorldTime(m_idSelf, &day, &time);
    if (m_pDialog != nullptr && m_pDialog->m_bSkipLine && m_pDialog->m_bSkippable &&
        !m_pDialog->m_bCurrentNodeUnskippable) {
        // The request stays until the next entry goes out: the skipped line
        // waits for nothing more, and the delay ends a millisecond from now;
        // the line keeps the time it started.
        StopSoundPlayingInDialog();
        SetDialogDelayEnd(day, time, 1);
        return 0;
    }
    if (busy) {
        return 1;
    }
    CWorldTimer* timer = ObjectDialogTimer(m_idSelf);
    if (timer == nullptr) {
        return 0;
    }
    // The delay is over as soon as the present time equals its end.
    return timer->CompareWorldTimes(day, time, m_nDialogDelayEndDay, m_nDialogDelayEndTime) < 0 ? 1 : 0;
}

// The mark makes UpdateDialog hold the next step until the sound is really silent.
void CQVSObject::StopSoundPlayingInDialog() {
    m_bDialogSoundStopped = 1;
    if (g_cQVSDialogServices.StopSoundPlayingInDialog) {
        g_cQVSDialogServices.StopSoundPlayingInDialog();
    }
}

// A partner is taken out of its owner's conversation; the owner runs the end script and deletes
// the dialog. The script has to come first because it is run through the dialog.
int CQVSObject::StopDialog() {
    SetLockOrientationToObject(INVALID_OBJECT_ID);
    if (m_oidDialogOwner == INVALID_OBJECT_ID) {
        return 0;
    }
    if (m_oidDialogOwner != m_idSelf) {
        if (CQVSObject* owner = LookUpServerObject(m_oidDialogOwner)) {
            owner->RemoveObjectFromDialog(m_idSelf);
            m_oidDialogOwner = INVALID_OBJECT_ID;
        }
        return 1;
    }
    if (m_pDialog == nullptr) {
        return 0;
    }
    m_pDialog->RunEndConversationScript(this, 0);
    m_nDialogDelayEndDay = m_nDialogDelayEndTime = 0;
    m_bDialogPending = 0;
    m_bDialogPaused = 0;
    DeleteDialog();
    return 1;
}

int CQVSObject::RemoveObjectFromDialog(uint64_t id) {
    if (m_pDialog == nullptr || id == m_idSelf) {
        return 0;
    }
    // With no players, only the invalid id ends the conversation and other ids leave it running.
    // With players, it ends when RemovePlayer answers 0.
    if (m_pDialog->m_lPlayers.empty() ? id == INVALID_OBJECT_ID : !m_pDialog->RemovePlayer(id)) {
        StopDialog();
        return 0;
    }
    return 1;
}
