// What the participants of a conversation play: the animations of each line
// and reply, the talking and listening fall-backs of speaker and listener,
// the stunt models that add animation sets to their models, and the
// orientation and head-follow locks scripts set.
#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCCreature.h"
#include "CQVCObjectServices.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSObject.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"

namespace {

// Stands for "no object". The lists are filled with it, look-ups answer null for it, and LookAt
// gets it to end a head look.
constexpr uint64_t kAnimNone = 0x7F000000;
// Two uses: the resting animation, and the base of the "DialogAnimations" numbers, so 10038 means
// row 38 of that table.
constexpr uint16_t kAnimNeutral = 10000;

// Ids may come with or without the top bit of their low 32 bits, since it is set here before the
// look-up. A missing service, a failed look-up and the none id all give null, so callers need a
// single test.
CQVCObject* AnimClientObject(uint64_t clientId) {
    if (clientId == kAnimNone)
        return nullptr;
    CGameObjectArray* table = g_cQVCObjectServices.GetGameObjectArray != nullptr
                                  ? g_cQVCObjectServices.GetGameObjectArray()
                                  : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr ||
        table->GetGameObject(clientId | 0x80000000u, object) != CGameObjectArray::SUCCESS ||
        object == nullptr)
        return nullptr;
    return object->AsQVCObject();
}

C2DA* AnimDialogTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
               ? g_pRules->m_p2DArrays->m_pDialogAnimationsTable
               : nullptr;
}

C2DA* AnimAnimationsTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAnimationsTable
                                                                   : nullptr;
}

// 1 when both cells of the row are readable and nonzero.
int AnimBothSet(C2DA* table, int row, int32_t column, int32_t dialogColumn) {
    int value = 0;
    int dialog = 0;
    // The tests run left to right, so a null table or an unreadable cell ends the chain before
    // either value counts.
    return table != nullptr && table->GetINTEntry(row, column, &value) &&
                   table->GetINTEntry(row, dialogColumn, &dialog) && value != 0 && dialog != 0
               ? 1
               : 0;
}

// The "DialogAnimations" row of the number, or -1 for numbers the
// "Animations" table holds.
int AnimDialogRow(uint16_t animation) {
    C2DA* table = AnimDialogTable();
    if (animation < kAnimNeutral || table == nullptr)
        return -1;
    // 10030 gives row 30. A number past the last row gives -1, and the callers then treat it like
    // a number below 10000.
    const int row = animation - kAnimNeutral;
    return row < table->GetNumRows() ? row : -1;
}

void AnimSetInCutscene(CQVCObject* object, int on) {
    if (CQVCAnimBase* base = object->GetAnimationBase())
        base->SetInCutscene(on);
}

// A placeable rests in the state its server object holds, not in neutral. Going back to neutral
// would make it look different from what the server believes. Without a server object neutral is
// all that is left.
uint16_t AnimPlaceableState(CQVCObject* object) {
    CQVSObject* server = object->GetServerObject();
    return server != nullptr ? static_cast<uint16_t>(server->m_nAnimation) : kAnimNeutral;
}

}  // namespace

// ---- Kinds of animation ----

int CGuiInGame::IsFireForgetDialogAnimation(uint16_t animation) {
    // A number with a dialog row is decided by that row alone. Other numbers index the
    // "Animations" table directly, and if that does not say yes the fixed range below still can.
    const int row = AnimDialogRow(animation);
    if (row >= 0)
        return AnimBothSet(AnimDialogTable(), row, CTwoDimArrays::COL2DA_DIALOGANIMATIONS_FIREFORGET,
                           CTwoDimArrays::COL2DA_DIALOGANIMATIONS_DIALOG);
    if (AnimBothSet(AnimAnimationsTable(), animation, CTwoDimArrays::COL2DA_ANIMATIONS_FIREFORGET,
                    CTwoDimArrays::COL2DA_ANIMATIONS_DIALOG))
        return 1;
    // These numbers count without any table flags: 1000 and 1327 do, 1328 does not.
    // AnimStartCreature and AnimStartPlaceable test the same range to start them at once.
    return animation >= 1000 && animation <= 1327 ? 1 : 0;
}

int CGuiInGame::IsLoopingDialogAnimation(uint16_t animation) {
    const int row = AnimDialogRow(animation);
    if (row >= 0)
        return AnimBothSet(AnimDialogTable(), row, CTwoDimArrays::COL2DA_DIALOGANIMATIONS_LOOPING,
                           CTwoDimArrays::COL2DA_DIALOGANIMATIONS_DIALOG);
    if (AnimBothSet(AnimAnimationsTable(), animation, CTwoDimArrays::COL2DA_ANIMATIONS_LOOPING,
                    CTwoDimArrays::COL2DA_ANIMATIONS_DIALOG))
        return 1;
    // The looping counterpart of the range above, 400 higher: 1400 to 1727, both ends included.
    return animation >= 1400 && animation <= 1727 ? 1 : 0;
}

// There is no fall-back here: a number without a dialog row is not an overlay.
int CGuiInGame::IsOverlayDialogAnimation(uint16_t animation) {
    const int row = AnimDialogRow(animation);
    return row >= 0 ? AnimBothSet(AnimDialogTable(), row, CTwoDimArrays::COL2DA_DIALOGANIMATIONS_OVERLAY,
                                  CTwoDimArrays::COL2DA_DIALOGANIMATIONS_DIALOG)
                    : 0;
}

// ---- The animation data ----

int CGuiInGame::InitializeDialogAnimationData(uint32_t count) {
    // The current line becomes the previous one, which SetDialogAnimations needs to tell who left
    // and whose animation is unchanged. This happens even for a count of 0, where the return value
    // is 0 but the shift is done.
    m_lPrevAnimationParticipants = std::move(m_lAnimationParticipants);
    m_lPrevAnimations = std::move(m_lAnimations);
    // A moved-from vector has no promised content, so both lists are emptied explicitly.
    m_lAnimationParticipants.clear();
    m_lAnimations.clear();
    if (count == 0)
        return 0;
    // The two lists run in parallel and must keep the same length, as entry i of one belongs to
    // entry i of the other.
    m_lAnimationParticipants.assign(count, kAnimNone);
    m_lAnimations.assign(count, kAnimNeutral);
    return 1;
}

// Copies instead of moving, so the current lists stay. If SetDialogAnimations ran right after
// this, it would find each entry unchanged and start none of them.
void CGuiInGame::StoreLastDialogAnimationData() {
    m_lPrevAnimationParticipants = m_lAnimationParticipants;
    m_lPrevAnimations = m_lAnimations;
}

void CGuiInGame::ClearDialogAnimationData() {
    m_lAnimationParticipants.clear();
    m_lAnimations.clear();
}

void CGuiInGame::ClearLastDialogAnimationData() {
    m_lPrevAnimationParticipants.clear();
    m_lPrevAnimations.clear();
}

void CGuiInGame::SetDialogAnimationData(int count, const uint64_t* participants, const uint16_t* animations) {
    // A negative count is taken as 0, which still shifts the current line into the previous lists.
    const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
    InitializeDialogAnimationData(n);
    for (uint32_t i = 0; i < n; ++i) {
        // A null array leaves the defaults in place: no object for the participants, neutral for
        // the animations.
        if (participants != nullptr)
            m_lAnimationParticipants[i] = participants[i];
        if (animations != nullptr)
            m_lAnimations[i] = animations[i];
    }
}

// The state is read from the server's object, so the client id is converted first. The none id
// passes, an id without a server object fails, and anything that is not a creature passes.
int CGuiInGame::CanPlayDialogAnimations(uint64_t clientId) {
    if (clientId == kAnimNone)
        return 1;
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* object = server != nullptr
                              ? server->GetGameObject(CServerQelAppInternal::ClientToServerObjectId(clientId))
                              : nullptr;
    if (object == nullptr)
        return 0;
    CQVSCreature* creature = object->AsQVSCreature();
    if (creature == nullptr)
        return 1;
    if (creature->IsDebilitated(0) || creature->GetDead())
        return 0;
    // Party members are stopped by their hit points as well as by the dead flag. The cast makes a
    // value such as 0xFFFF read as -1 and so count as 0 or less.
    if (creature->m_bPartyMember && static_cast<int16_t>(creature->GetCurrentHitPoints(0)) <= 0)
        return 0;
    return 1;
}

namespace {

// An object that left the participants goes back to rest.
void AnimReleaseLeaver(CGuiInGame* gui, uint64_t id, CQVCObject* object) {
    if (object->AsQVCCreature() != nullptr) {
        // A creature that cannot play is left entirely as it is, cut-scene flag included, so a
        // dead body is not put into the neutral pose.
        if (!gui->CanPlayDialogAnimations(id))
            return;
        object->m_bOutOfPlacePlayed = 0;
        if (object->GetCurrentAnimation() != kAnimNeutral)
            object->SetAnimation(kAnimNeutral, 0, 1);
        AnimSetInCutscene(object, 0);
    } else if (object->m_nObjectType == CGameObject::OBJECT_TYPE_PLACEABLE &&
               object->GetServerObject() != nullptr) {
        // The server object tested above is what supplies the resting state here.
        object->m_bOutOfPlacePlayed = 0;
        object->SetAnimation(AnimPlaceableState(object), 0, 0);
        AnimSetInCutscene(object, 0);
    }
}

// A speaker or listener of the line before that no longer takes part.
void AnimReleaseTalker(CGuiInGame* gui, uint64_t id) {
    // Differs from AnimReleaseLeaver in that it takes an id, leaves the out-of-place flag alone,
    // and lets doors keep their animation while still taking them out of cut-scene mode.
    CQVCObject* object = AnimClientObject(id);
    if (object == nullptr)
        return;
    if (object->AsQVCCreature() != nullptr) {
        if (!gui->CanPlayDialogAnimations(id))
            return;
        if (object->GetCurrentAnimation() != kAnimNeutral)
            object->SetAnimation(kAnimNeutral, 0, 1);
    } else if (object->GetCurrentAnimation() != kAnimNeutral &&
               object->m_nObjectType != CGameObject::OBJECT_TYPE_DOOR) {
        object->SetAnimation(kAnimNeutral, 0, 1);
    }
    AnimSetInCutscene(object, 0);
}

void AnimStartCreature(CGuiInGame* gui, CQVCObject* object, uint16_t a) {
    CQVCCreature* creature = object->AsQVCCreature();
    // The looping and fire-and-forget tests are independent, so a number flagged as both in its
    // table goes through both blocks.
    if (gui->IsLoopingDialogAnimation(a)) {
        object->m_bOutOfPlacePlayed = 0;
        AnimSetInCutscene(object, 1);
        creature->LookAt(kAnimNone, 0.0f);
        // Whatever runs is first brought back to neutral, then the new loop starts. For an overlay
        // a pending fire-and-forget animation is aborted too.
        if (object->GetCurrentAnimation() != kAnimNeutral) {
            if (gui->IsOverlayDialogAnimation(a))
                object->AbortFireForgetAnimation(0);
            object->SetAnimation(kAnimNeutral, 0, 1);
        }
        object->SetAnimation(a, 0, 0);
    }
    if (gui->IsFireForgetDialogAnimation(a)) {
        object->m_bOutOfPlacePlayed = 0;
        AnimSetInCutscene(object, 1);
        creature->LookAt(kAnimNone, 0.0f);
        if (object->GetCurrentAnimation() != kAnimNeutral)
            object->SetAnimation(kAnimNeutral, 0, 1);
        // The numbers of this range replace anything pending and are started at once. Others are
        // merely added to what is there.
        if (a >= 1000 && a <= 1327) {
            object->AbortFireForgetAnimation(0);
            object->RemoveAllFireForgetAnimations();
            object->AddFireForgetAnimation(a, nullptr, 0);
            creature->AnimateFireAndForget();
        } else {
            object->AddFireForgetAnimation(a, nullptr, 0);
        }
    }
}

// Follows AnimStartCreature, but a placeable has no head look to end and no overlay case, and the
// step to neutral passes 0 as its last argument instead of 1.
void AnimStartPlaceable(CGuiInGame* gui, CQVCObject* object, uint16_t a) {
    if (gui->IsLoopingDialogAnimation(a)) {
        object->m_bOutOfPlacePlayed = 0;
        AnimSetInCutscene(object, 1);
        if (object->GetCurrentAnimation() != kAnimNeutral)
            object->SetAnimation(kAnimNeutral, 0, 0);
        object->SetAnimation(a, 0, 0);
    }
    if (gui->IsFireForgetDialogAnimation(a)) {
        object->m_bOutOfPlacePlayed = 0;
        AnimSetInCutscene(object, 1);
        if (object->GetCurrentAnimation() != kAnimNeutral)
            object->SetAnimation(kAnimNeutral, 0, 0);
        if (a >= 1000 && a <= 1327) {
            object->AbortFireForgetAnimation(0);
            object->RemoveAllFireForgetAnimations();
        }
        object->AddFireForgetAnimation(a, nullptr, 0);
    }
}

// A speaker or listener without an animation of its own talks or listens.
void AnimTalkOrListen(CGuiInGame* gui, uint64_t id, uint16_t plain, uint16_t injured) {
    CQVCObject* object = AnimClientObject(id);
    CQVCCreature* creature = object != nullptr ? object->AsQVCCreature() : nullptr;
    // Placeables and doors without an animation of their own are left alone, as are creatures that
    // cannot play.
    if (creature == nullptr || !gui->CanPlayDialogAnimations(id))
        return;
    AnimSetInCutscene(object, 1);
    if (object->GetCurrentAnimation() != kAnimNeutral) {
        object->AbortFireForgetAnimation(0);
        object->SetAnimation(kAnimNeutral, 0, 1);
    }
    // The injured variant is chosen when the line starts. A creature hurt later in the same line
    // keeps the plain one.
    object->SetAnimation(creature->IsInjured() ? injured : plain, 0, 0);
}

}  // namespace

// Expects the current lists and the speaker and listener ids to be set, with the line before still
// in the "Prev" members. Everything that leaves is released before anything starts, because a
// release sets neutral and would otherwise wipe out a new animation.
void CGuiInGame::SetDialogAnimations() {
    // 1. Last line's party members out of cut-scene mode.
    for (uint64_t& member : m_aCutscenePartyMembers) {
        CQVCObject* object = AnimClientObject(member);
        if (object != nullptr && object->AsQVCCreature() != nullptr)
            AnimSetInCutscene(object, 0);
        // The slot is emptied after use and filled again in step 8, so a member who leaves the
        // party between two lines is still released here.
        member = kAnimNone;
    }
    // 2. Objects leaving.
    bool prevSpeakerFound = false;
    bool prevListenerFound = false;
    for (uint64_t id : m_lPrevAnimationParticipants) {
        CQVCObject* object = AnimClientObject(id);
        if (object == nullptr)
            continue;
        // Being found means the talker had an entry of its own and was dealt with in this loop.
        // Steps 3 and 4 are for talkers who ran on the talk or listen fall-back.
        prevSpeakerFound |= id == m_oidPrevDialogSpeaker;
        prevListenerFound |= id == m_oidPrevDialogListener;
        bool stays = false;
        for (uint64_t current : m_lAnimationParticipants)
            stays |= current == id;
        if (!stays)
            AnimReleaseLeaver(this, id, object);
    }
    // 3. and 4. The previous listener and speaker.
    if (!prevListenerFound)
        AnimReleaseTalker(this, m_oidPrevDialogListener);
    // Someone who speaks two lines in a row without an entry passes through here: 10038 goes back
    // to 10000 now, and step 7 starts 10038 again.
    if (!prevSpeakerFound)
        AnimReleaseTalker(this, m_oidPrevDialogSpeaker);
    // 5. Participants.
    bool speakerFound = false;
    bool listenerFound = false;
    for (size_t i = 0; i < m_lAnimationParticipants.size(); ++i) {
        const uint64_t id = m_lAnimationParticipants[i];
        const uint16_t a = m_lAnimations[i];
        CQVCObject* object = AnimClientObject(id);
        if (object == nullptr)
            continue;
        // Set before the tests that skip an entry, so a speaker whose animation is unchanged, or
        // who cannot play, does not get the talk fall-back on top.
        speakerFound |= id == m_oidDialogSpeaker;
        listenerFound |= id == m_oidDialogListener;
        bool unchanged = false;
        // The same object with the same number as last line is not restarted. A loop runs on
        // without a jump, and a fire-and-forget animation is not repeated.
        for (size_t j = 0; j < m_lPrevAnimationParticipants.size(); ++j)
            unchanged |= m_lPrevAnimationParticipants[j] == id && m_lPrevAnimations[j] == a;
        if (unchanged)
            continue;
        if (object->AsQVCCreature() != nullptr) {
            if (CanPlayDialogAnimations(id))
                AnimStartCreature(this, object, a);
        } else if (object->m_nObjectType == CGameObject::OBJECT_TYPE_PLACEABLE) {
            AnimStartPlaceable(this, object, a);
        }
    }
    // 6. and 7. Listening and talking.
    if (!listenerFound)
        AnimTalkOrListen(this, m_oidDialogListener, 10030, 10155);
    // Talking comes after listening, so if one creature is both and has no entry, it ends up
    // talking.
    if (!speakerFound)
        AnimTalkOrListen(this, m_oidDialogSpeaker, 10038, 10154);
    // 8. The party into cut-scene mode.
    CQVParty* party = m_pApp != nullptr ? m_pApp->m_pParty : nullptr;
    // Comes last, so members whose flag was cleared in steps 1 to 4 are back in cut-scene mode at
    // the end. Without a party, all three slots become empty.
    for (int slot = 0; slot < 3; ++slot) {
        const uint64_t id = party != nullptr ? party->GetCharacter(slot) : kAnimNone;
        CQVCObject* object = AnimClientObject(id);
        if (object == nullptr) {
            m_aCutscenePartyMembers[slot] = kAnimNone;
            continue;
        }
        AnimSetInCutscene(object, 1);
        m_aCutscenePartyMembers[slot] = id;
    }
}

// Works on the previous lists, so the running line must have been stored there first, by
// StoreLastDialogAnimationData or by InitializeDialogAnimationData.
void CGuiInGame::ResetDialogAnimations() {
    for (uint64_t id : m_lPrevAnimationParticipants)
        if (CQVCObject* object = AnimClientObject(id))
            AnimReleaseLeaver(this, id, object);
}

void CGuiInGame::ResetTalkAnimations() {
    AnimReleaseTalker(this, m_oidPrevDialogSpeaker);
    AnimReleaseTalker(this, m_oidPrevDialogListener);
}

// One creature whose current animation fails the AnimationDialog test makes the answer 0.
// Placeables and vanished objects are passed over, so an empty list answers 1.
int CGuiInGame::IsAnimationPlayingInDialog() {
    for (uint64_t id : m_lAnimationParticipants) {
        CQVCObject* object = AnimClientObject(id);
        if (object != nullptr && object->AsQVCCreature() != nullptr &&
            !object->AnimationDialog(object->GetCurrentAnimation()))
            return 0;
    }
    return 1;
}

// ---- Stunt models ----

int CGuiInGame::InitializeStuntModelData(uint32_t count) {
    // A count of 0 leaves earlier entries in the lists, and HandleDialogModels then loads from
    // those.
    if (count == 0)
        return 0;
    m_lStuntParticipants.assign(count, kAnimNone);
    m_lStuntModels.assign(count, CResRef());
    return 1;
}

void CGuiInGame::SetStuntModelData(uint32_t index, uint64_t clientId, const CResRef& model) {
    if (index >= m_lStuntParticipants.size())
        return;
    m_lStuntParticipants[index] = clientId;
    m_lStuntModels[index] = model;
}

int CGuiInGame::HandleDialogModels(uint32_t count, const uint64_t* clientIds, const CResRef* stuntModels,
                                   const CResRef& cameraModel, const CResRef& ambientTrack) {
    if (InitializeStuntModelData(count))
        for (uint32_t i = 0; i < count; ++i)
            SetStuntModelData(i, clientIds != nullptr ? clientIds[i] : kAnimNone,
                              stuntModels != nullptr ? stuntModels[i] : CResRef());
    // The stunt models come first because they alone can fail. On failure neither the camera model
    // nor the ambient track is touched.
    if (!LoadStuntModelsForDialog())
        return 0;
    LoadCameraModelForDialog(cameraModel);
    LoadAmbientTrackForDialog(ambientTrack);
    return 1;
}

int CGuiInGame::LoadStuntModelsForDialog() {
    for (size_t i = 0; i < m_lStuntParticipants.size(); ++i) {
        CQVCObject* object = AnimClientObject(m_lStuntParticipants[i]);
        // A vanished participant or an empty model name is no failure, just nothing to load.
        if (object == nullptr || !m_lStuntModels[i].IsValid())
            continue;
        // Part 255 is the main model and must exist, or the whole load fails. Part 254 is the
        // head, which may be absent. Both get the same animation set so that they can play
        // together.
        COzmObject* main = object->GetModel(255, 0);
        if (main == nullptr)
            return 0;
        main->LoadAddInAnimations(m_lStuntModels[i].GetResRefStr());
        if (COzmObject* head = object->GetModel(254, 0))
            head->LoadAddInAnimations(m_lStuntModels[i].GetResRefStr());
    }
    return 1;
}

void CGuiInGame::UnloadStuntModelsForDialog() {
    for (uint64_t id : m_lStuntParticipants) {
        CQVCObject* object = AnimClientObject(id);
        if (object == nullptr)
            continue;
        // Both models are fetched once and go through two passes: first the added sets are taken
        // off, then the rest animation is started.
        COzmObject* models[2] = {object->GetModel(255, 0), object->GetModel(254, 0)};
        for (COzmObject* model : models)
            if (model != nullptr) {
                // The call without a name comes before the removal, so that the model is not left
                // playing an animation out of the set being taken away.
                model->PlayAnimation(nullptr, 1.0f, 0, 0.0f);
                model->RemoveAddInAnimations();
            }
        const bool creature = object->AsQVCCreature() != nullptr;
        const bool placeable = object->m_nObjectType == CGameObject::OBJECT_TYPE_PLACEABLE;
        // A placeable returns to its server state, as in AnimReleaseLeaver, and everything else to
        // neutral.
        const uint16_t rest = placeable ? AnimPlaceableState(object) : kAnimNeutral;
        CQelString name;
        // The name stays empty for other kinds of object and for those without an animation base.
        if ((creature || placeable) && object->GetAnimationBase() != nullptr)
            name = object->GetAnimationBase()->GetAnimationName(rest);
        for (COzmObject* model : models)
            if (model != nullptr)
                model->PlayAnimation(name.CStr(), 1.0f, 2, 0.0f);
        // Brings the object's own animation number in line with what its models were just told to
        // play.
        if (creature || placeable)
            object->SetAnimation(rest, 0, 0);
    }
    // With the lists empty, a second call does nothing.
    m_lStuntParticipants.clear();
    m_lStuntModels.clear();
}

// ---- Locks ----

int CGuiInGame::GetCanOrientInDialog(uint64_t clientId) const {
    // The none id can never turn. Other ids can unless a script has locked them, so an empty lock
    // list lets everyone turn.
    if (clientId == kAnimNone)
        return 0;
    for (uint64_t id : m_lstOrientationLocks)
        if (id == clientId)
            return 0;
    return 1;
}

int CGuiInGame::GetCanHeadFollowInDialog(uint64_t clientId) const {
    if (clientId == kAnimNone)
        return 0;
    for (uint64_t id : m_lstHeadFollowLocks)
        if (id == clientId)
            return 0;
    return 1;
}

// Keeps each id in the list at most once: locking an id that is already there changes nothing.
// Values other than 1 unlock.
void CGuiInGame::SetDialogLock(std::vector<uint64_t>& locks, uint64_t id, int lock) {
    for (auto at = locks.begin(); at != locks.end(); ++at) {
        if (*at == id) {
            // Erasing invalidates the iterator, so the function must return right after it.
            if (lock != 1)
                locks.erase(at);
            return;
        }
    }
    // A new lock needs an existing object, while unlocking above works even when the object is
    // gone.
    if (lock == 1 && AnimClientObject(id) != nullptr)
        locks.insert(locks.begin(), id);
}

void CGuiInGame::SetLockHeadFollowInDialog(uint64_t clientId, int lock) {
    SetDialogLock(m_lstHeadFollowLocks, clientId, lock);
    // The lock alone would merely stop later looks, so the current one is ended here too.
    // Unlocking does not bring it back; the next turn in UpdateShotCamera can.
    if (lock == 1)
        if (CQVCObject* object = AnimClientObject(clientId))
            if (CQVCCreature* creature = object->AsQVCCreature())
                creature->LookAt(kAnimNone, 0.0f);
}

// Frees the two creatures from facing a fixed object. The script locks in m_lstOrientationLocks
// are separate and stay.
void CGuiInGame::UnlockDialogParticipantOrientations() {
    for (uint64_t id : {m_oidDialogSpeaker, m_oidDialogListener})
        if (CQVCObject* object = AnimClientObject(id))
            if (CQVCCreature* creature = object->AsQVCCreature())
                creature->SetLockOrientationToObject(kAnimNone, 0);
}
