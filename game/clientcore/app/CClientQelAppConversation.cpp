// Small services the server's conversation runner, the combat
// presentation, the message handlers and the in-game screens call: the
// conversation gate, the voice-over of the current line, barks, floating
// numbers, the card game's start and end, the attack animation choices,
// the weapon flourish, the pending tutorial window and the HUD target.
#include <cstdint>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCItem.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCPlayer.h"
#include "CQVGuiDorvinStart.h"
#include "CQVGuiManager.h"
#include "CQVPlayerControl.h"
#include "CQVSCreature.h"
#include "CQVSDialog.h"
#include "CQVSArea.h"
#include "CQVSObject.h"
#include "CQelSound.h"
#include "CQelStreamingSoundSource.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CWorldTimer.h"

namespace {

// An id that stands for no object. ServerObject and IsKnownClientObject test for it before any
// lookup, and callers below pass it on to mean "nobody".
constexpr uint64_t kNoObject = 0x7F000000;
// Set in the client form of an object id and cleared to get the server form.
constexpr uint64_t kClientBit = 0x80000000u;
constexpr uint32_t kDialogGateMs = 1001;
// Must stay larger than kDialogGateMs, because GetCanSendDialog backdates its stamp by this much
// so that later polls pass the time test at once.
constexpr uint32_t kDialogStampBackMs = 2000;
constexpr int kGuiSoundCardStart = 4;
constexpr int kGuiSoundCardEnd = 5;
constexpr int kStatusCredits = 1;
// Fits in 32 bits, so a sum clamped to it can be cast to int32_t without loss.
constexpr int64_t kMaxCredits = 999999999;
constexpr uint16_t kFlourishOverlay = 10157;
constexpr uint16_t kFlourishStanding = 10158;
constexpr uint32_t kFlourishStandingMs = 1500;
constexpr int32_t kFlourishTimerMs = 1000;
constexpr uint32_t kSlotRightHand = 0x10;
constexpr uint32_t kSlotLeftHand = 0x20;

CServerQelAppInternal* ServerInternal() {
    return CServerQelAppInternal::s_pInternal;
}

// Takes an id in client or server form, since the client bit is masked off before the lookup. Null
// comes back for kNoObject, an absent server, an unknown id or an object of another kind, so each
// caller has to check.
CQVSObject* ServerObject(uint64_t id) {
    CServerQelAppInternal* server = ServerInternal();
    CGameObject* object = server != nullptr && id != kNoObject ? server->GetGameObject(id & ~kClientBit) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

CQVSCreature* ServerPlayerCreature() {
    CServerQelAppInternal* server = ServerInternal();
    return server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
}

}  // namespace

// Accepts a server id and converts it. Success from the array is not enough by itself: the
// returned pointer has to be non-null as well.
int CClientQelAppInternal::IsKnownClientObject(uint64_t id) {
    CGameObject* object = nullptr;
    return m_pGameObjectArray != nullptr && id != kNoObject &&
                   m_pGameObjectArray->GetGameObject(ServerToClientObjectId(id), object) == CGameObjectArray::SUCCESS &&
                   object != nullptr
               ? 1
               : 0;
}

// A gate meant to be asked repeatedly: 0 means ask again later, 1 means the conversation may go
// out. It tests pause, the latch, the elapsed time, the participants and then the stunt models,
// and the first test that fails ends the call. Passing them all sets m_bDialogSent, so later calls
// skip the time and object tests.
int CClientQelAppInternal::GetCanSendDialog(uint64_t owner, uint64_t other, CQVSDialog* dialog) {
    const int keepStealth = m_pInGameGui != nullptr ? m_pInGameGui->m_bKeepStealth : 0;
    // This runs on each call, even one that then answers 0. With m_bKeepStealth set, both
    // participants keep their activity.
    for (uint64_t id : {other, owner}) {
        CQVSObject* object = ServerObject(id);
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (creature != nullptr && !keepStealth)
            creature->SetActivity(1, 0, 1);
    }
    // Tested before the latch, so a pause holds back even a conversation that has already been let
    // through.
    CServerQelApp* server = Server();
    if ((server != nullptr && server->GetPauseState(2)) || (m_nPauseLevels & 1) != 0)
        return 0;
    if (m_bDialogSent)
        return 1;
    // A zero time means that no wait has been started, so it is refused rather than read as a very
    // old stamp.
    if (!m_bCanSendDialog || m_nCanSendDialogTime == 0)
        return 0;
    const uint32_t now = m_pPauseTimer != nullptr ? static_cast<uint32_t>(m_pPauseTimer->GetSnapshotTime() / 1000) : 0;
    // The unsigned difference survives a wrap of the 32-bit clock: a stamp of 0xFFFFFF00 and a now
    // of 0x300 give 0x400, that is 1024 ms, which passes.
    if (static_cast<uint32_t>(now - static_cast<uint32_t>(m_nCanSendDialogTime)) < kDialogGateMs)
        return 0;
    // The wait is served once. At now = 10000 the stamp becomes 8000, so a retry at 10016 measures
    // 2016 ms and goes straight on to the object tests instead of waiting another 1001 ms.
    m_nCanSendDialogTime = static_cast<uint32_t>(now - kDialogStampBackMs);
    // The owner has to exist on the client. The other participant may be kNoObject, but if one is
    // named it has to exist too.
    if (!IsKnownClientObject(owner) || (other != kNoObject && !IsKnownClientObject(other)))
        return 0;
    // Without a dialog there are no models to wait for and the block is skipped. Otherwise one
    // missing stunt model shuts the gate until a later poll, unless GetDialogModel marks it as not
    // dependent.
    if (!m_bDialogModelsSent && dialog != nullptr) {
        for (int i = 0; i < static_cast<int>(dialog->m_lStunts.size()); ++i) {
            int notDependent = 0;
            const uint64_t model = dialog->GetDialogModel(i, notDependent);
            if (!notDependent && !IsKnownClientObject(model))
                return 0;
        }
        CQVSObject* ownerObject = ServerObject(dialog->m_oidOwner);
        if (ownerObject == nullptr)
            return 0;
        dialog->SendDialogModels(ownerObject, LocalPlayerId());
        // The flag is read again after the call: the gate opens in this same poll if it is set by
        // now, otherwise a later poll sends the models again.
        if (!m_bDialogModelsSent)
            return 0;
    }
    m_bDialogSent = 1;
    return 1;
}

// Uses the first entry of the player list. An empty list or a null entry gives 0.
uint32_t CClientQelAppInternal::LocalPlayerId() {
    CQelLinkedListNode* head = m_lPlayers.GetHeadPos();
    CQVCPlayer* player = head != nullptr ? m_lPlayers.GetAtPos(head) : nullptr;
    return player != nullptr ? player->m_nPlayerId : 0;
}

int CClientQelAppInternal::IsSoundPlayingInDialog() {
    CGuiInGame* gui = m_pInGameGui;
    if (gui == nullptr)
        return 0;
    // The first question after the flag was cleared answers 1 without looking at the voice, so a
    // line whose sound has not begun yet is not taken for a finished one. Later questions ask the
    // voice itself.
    if (!gui->m_bDialogSoundStarted) {
        gui->m_bDialogSoundStarted = 1;
        return 1;
    }
    if (!IsKnownClientObject(gui->m_oidDialogSpeaker) || gui->m_pDialogVoice == nullptr)
        return 0;
    return gui->m_pDialogVoice->IsPlaying() ? 1 : 0;
}

// An unknown speaker ends the call before the voice is touched. A known speaker that is not a
// creature has no lip sync to stop, but the voice is still stopped.
void CClientQelAppInternal::StopSoundPlayingInDialog() {
    CGuiInGame* gui = m_pInGameGui;
    if (gui == nullptr || !IsKnownClientObject(gui->m_oidDialogSpeaker))
        return;
    CGameObject* object = GetTypedObject(ServerToClientObjectId(gui->m_oidDialogSpeaker), 5);
    if (CQVCCreature* creature = object != nullptr ? object->AsQVCCreature() : nullptr)
        creature->StopLipSync();
    if (gui->m_pDialogVoice != nullptr)
        gui->m_pDialogVoice->Stop(0);
}

// The id is looked up as given, so it has to be in client form already. Text whose object is not
// found still appears, as a bubble of the in-game screen with no speaker.
void CClientQelAppInternal::BarkString(uint64_t id, const CQelString& text, const CResRef& sound, int flag) {
    CGameObject* object = nullptr;
    CQVCObject* twin = nullptr;
    if (m_pGameObjectArray != nullptr && m_pGameObjectArray->GetGameObject(id, object) == CGameObjectArray::SUCCESS &&
        object != nullptr)
        twin = object->AsQVCObject();
    if (twin != nullptr) {
        twin->BarkString(text, CQelString(sound.GetResRefStr()), flag);
    } else if (m_pInGameGui != nullptr) {
        m_pInGameGui->ShowBarkBubble(kNoObject, text, CQelString(sound.GetResRefStr()), flag);
    }
}

void CClientQelAppInternal::AddFloatyText(uint64_t id, uint8_t kind, int value) {
    if (m_pInGameGui == nullptr || !m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_FLOATING_NUMBERS))
        return;
    // One row for each kind of number. withValue counts when stringRef is not 0; a zero stringRef
    // prints the value regardless.
    struct Row {
        unsigned long stringRef;  // 0: the value alone
        int withValue;
        Vector colour;
        float seconds;
    };
    // The kind is the index, so the order of the rows is part of the contract with the callers.
    // Kind 3 with value 12 shows string 38551, a space and 12, in purple for 3 seconds; kind 2
    // shows string 1373 and drops the value. The colours are copied on the first call that gets
    // here, not at program start.
    static const Row kRows[7] = {
        {0, 1, CGuiInGame::COLOR_RED, 1.5f},         {0, 1, CGuiInGame::COLOR_GREEN, 1.5f},
        {1373, 0, CGuiInGame::COLOR_WHITE, 1.5f},    {38551, 1, CGuiInGame::COLOR_PURPLE, 3.0f},
        {32154, 1, CGuiInGame::COLOR_ORANGE, 3.0f},  {1391, 0, CGuiInGame::COLOR_WHITE, 1.5f},
        {42403, 0, CGuiInGame::COLOR_WHITE, 1.5f},
    };
    if (kind >= 7)
        return;
    const Row& row = kRows[kind];
    CQelString text;
    if (row.stringRef == 0)
        text.Format("%d", value);
    else if (row.withValue)
        text.Format("%s %d", GetGUIString(row.stringRef).CStr(), value);
    else
        text = GetGUIString(row.stringRef);
    m_pInGameGui->AddFloatyText(id, text, row.colour, row.seconds);
}

// Records the whole game in members, because EndDorvinGame reads the deck, the script and the
// object back to start a rematch. A call while a game is running is ignored. No credits move here;
// the wager is settled at the end.
void CClientQelAppInternal::StartDorvinGame(int opponent, const CQelString& endScript, int wager, int flag,
                                            uint64_t object) {
    if (m_bDorvinRunning)
        return;
    m_bDorvinRunning = 1;
    // The player cannot stake more than is owned: a wager of 500 with 200 credits becomes 200. A
    // wager of zero or less is left as it is.
    if (CQVSCreature* player = ServerPlayerCreature(); player != nullptr && wager > 0) {
        const int32_t credits = player->GetGold();
        wager = wager < credits ? wager : credits;
    }
    m_nDorvinResult = 0;
    m_nDorvinWager = wager;
    m_sDorvinEndScript = endScript;
    m_nDorvinDeck = opponent;
    m_nDorvinFlag = flag;
    m_oidDorvinObject = object;
    // The result is kept because EndDorvinGame hands it to PopSoundMode, which must match this
    // push.
    m_bDorvinSoundPushed = PushSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC, 0);
    if (m_pGuiManager != nullptr) {
        CQVGuiDorvinStart* screen = new CQVGuiDorvinStart(m_pGuiManager, wager, opponent, flag, object);
        // The HUD gives way to the game's full screens: the arrow keys and
        // the other navigation keys go to the screens' cards and buttons.
        SetInputClass(2, 1);
        m_pGuiManager->AddPanel(screen, 3, 1);
        m_pGuiManager->PlayGuiSound(kGuiSoundCardStart);
    } else {
        SetInputClass(2, 0);
    }
}

// Settles the credits, then either chains into a new game or closes down. The end script and the
// closing sound wait for a game that ends without a rematch.
void CClientQelAppInternal::EndDorvinGame(int won, int wager, int rematch, uint64_t) {
    m_nDorvinResult = won;
    m_nDorvinWager = wager;
    SetInputClass(0, 0);
    // Has to be cleared before the rematch below, or StartDorvinGame would return at once.
    m_bDorvinRunning = 0;
    if (CQVSCreature* player = ServerPlayerCreature(); player != nullptr && wager > 0) {
        const int64_t credits = player->GetGold();
        // Worked out in 64 bits so that the sum cannot overflow before the clamp. Losing 500 with
        // 300 credits gives -200, clamped to 0.
        int64_t after = won ? credits + wager : credits - wager;
        after = after < 0 ? 0 : after > kMaxCredits ? kMaxCredits : after;
        // The HUD gets the change that really took place, -300 in that case, and nothing when the
        // clamp left the amount as it was.
        if (after != credits) {
            player->SetGold(static_cast<int32_t>(after));
            if (m_pInGameGui != nullptr)
                m_pInGameGui->UpdateStatus(kStatusCredits, static_cast<int>(after - credits));
        }
    }
    // The game's sound mode lasts until the last game of a rematch ends.
    if (rematch) {
        // StartDorvinGame pushes the sound mode again and overwrites the flag. The first push is
        // therefore set aside, the extra one popped, and the first restored, which leaves one push
        // however many rematches follow.
        const int pushed = m_bDorvinSoundPushed;
        m_bDorvinSoundPushed = 0;
        StartDorvinGame(m_nDorvinDeck, m_sDorvinEndScript, 0, 1, m_oidDorvinObject);
        PopSoundMode(m_bDorvinSoundPushed);
        m_bDorvinSoundPushed = pushed;
        return;
    }
    if (g_pVirtualMachine != nullptr && m_sDorvinEndScript.CStr()[0] != '\0')
        g_pVirtualMachine->RunScript(m_sDorvinEndScript, kNoObject, 0);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->PlayGuiSound(kGuiSoundCardEnd);
    PopSoundMode(m_bDorvinSoundPushed);
    m_bDorvinSoundPushed = 0;
}

// Picks the attack animation for a creature, or 0 if the attacker is not one. An override is
// stored on the creature and returned unchanged. A missing target is allowed and reaches
// InCreatureCombat as null.
int CClientQelAppInternal::GetClientMeleeAnimation(uint64_t attacker, uint64_t target, uint16_t animation,
                                                   int attackType, int override, int overrideAnimation) {
    CGameObject* found = GetTypedObject(ServerToClientObjectId(attacker), 5);
    CQVCCreature* creature = found != nullptr ? found->AsQVCCreature() : nullptr;
    if (creature == nullptr)
        return 0;
    if (override) {
        creature->m_nAttackAnimationOverride = overrideAnimation;
        return overrideAnimation;
    }
    CGameObject* victim = GetTypedObject(ServerToClientObjectId(target), 5);
    CQVCAnimBase* wrapper = creature->GetAnimationBase();
    const int weapon = wrapper != nullptr ? wrapper->m_nWeaponWieldClass : 0;
    const int creatureCombat = creature->InCreatureCombat(victim != nullptr ? victim->AsQVCObject() : nullptr);
    // Comes before UpdateMeleeAttackData and gets the same animation and combat flag; its result
    // is not used here.
    creature->ResolveAttackIndex(animation, creatureCombat, -1);
    return creature->UpdateMeleeAttackData(animation, static_cast<uint16_t>(attackType), creatureCombat, weapon);
}

// Works like the melee choice, including the override, but needs no target. Without an animation
// base the wield class counts as 0.
int CClientQelAppInternal::GetClientRangedAnimation(uint64_t attacker, int weaponKind, int override,
                                                    int overrideAnimation) {
    CGameObject* found = GetTypedObject(ServerToClientObjectId(attacker), 5);
    CQVCCreature* creature = found != nullptr ? found->AsQVCCreature() : nullptr;
    if (creature == nullptr)
        return 0;
    if (override) {
        creature->m_nAttackAnimationOverride = overrideAnimation;
        return overrideAnimation;
    }
    CQVCAnimBase* wrapper = creature->GetAnimationBase();
    return creature->UpdateRangedAttackData(static_cast<uint16_t>(weaponKind),
                                            wrapper != nullptr ? wrapper->m_nWeaponWieldClass : 0);
}

int CClientQelAppInternal::ShowTutorialWindow(uint8_t reason, uint64_t first, uint64_t second, uint32_t value) {
    // The order matters: SetTutorialReason is called after the screen agrees that the reason will
    // show a window, and a refusal from either leaves the pending window untouched. An accepted
    // request replaces the one before it.
    if (m_pInGameGui == nullptr || !m_pInGameGui->TutorialReasonWillShowWindow(reason) ||
        !m_pInGameGui->SetTutorialReason(reason))
        return 0;
    m_nPendingTutorialWindow = reason;
    m_oidPendingTutorialFirst = first;
    m_oidPendingTutorialSecond = second;
    m_nPendingTutorialValue = value;
    return 1;
}

// The timer set at the end blocks a new flourish while it is above zero.
void CClientQelAppInternal::PlayerFlourishWeapons() {
    CQVCCreature* player = GetPlayerCreature();
    if (player == nullptr || player->m_nFlourishTimer > 0)
        return;
    player->ComputeWeaponOverlays(0, 1);
    CQVCAnimBase* wrapper = player->GetAnimationBase();
    if (CQVSCreature* twin = player->GetServerCreature(); twin != nullptr && !IsCreatureDown(player)) {
        CQVCArea* area = m_pModule != nullptr ? m_pModule->m_pArea : nullptr;
        CQVSArea* serverArea = area != nullptr ? area->GetServerArea() : nullptr;
        const int weapon = wrapper != nullptr ? wrapper->m_nWeaponWieldClass : 0;
        // Leaves before the timer is set, so a refused flourish does not delay the next request.
        if ((serverArea != nullptr && serverArea->m_nRestrictMode != 0) || weapon == 1 || weapon == 8)
            return;
        // An empty hand yields no item and is passed over.
        for (uint32_t slot : {kSlotRightHand, kSlotLeftHand}) {
            CGameObject* object = GetTypedObject(player->GetEquippedItemID(slot), CGameObject::OBJECT_TYPE_ITEM);
            if (CQVCItem* item = object != nullptr ? object->AsQVCItem() : nullptr)
                item->PowerItem(1, 0, 1, 0);
        }
        twin->SetCombatState(1, 2, 0);
    }
    // A moving player gets an overlay, so the flourish plays on top of the movement; one standing
    // still gets an animation of its own. The overlay number needs translating to the client's
    // numbering first.
    if (m_pPlayerControl != nullptr && GetPlayerMovementInput()) {
        if (wrapper != nullptr)
            wrapper->SetOverlayAnimation(static_cast<uint16_t>(wrapper->ServerToClientAnimation(kFlourishOverlay)), 1);
    } else {
        player->InsertFireForgetAnimation(kFlourishStanding, kFlourishStandingMs, 1.0f, nullptr, 0, 0);
    }
    player->m_nFlourishTimer = kFlourishTimerMs;
}

// Null clears the target, as kNoObject is passed in its place.
void CClientQelAppInternal::IndicateObject(CQVCObject* object) {
    if (m_pInGameGui != nullptr)
        m_pInGameGui->SetMainInterfaceTarget(object != nullptr ? object->m_idSelf : kNoObject, 0);
}
