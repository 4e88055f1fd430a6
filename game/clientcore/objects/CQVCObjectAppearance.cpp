// How a client object looks: fading in and out over client world time, the
// visual-effect list with the priority choice among competing hard-coded
// visuals, shadows and the shadow blob, the model forwarders, the portrait,
// the voice and where the HUD points at the object.
#include <algorithm>
#include <cmath>

#include "COzmCamera.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"
#include "CQVCVisualEffectOnObject.h"
#include "CQelSoundSource.h"
#include "CWorldTimer.h"

namespace {

// FadeObject adds or subtracts dt / 2000 in each call, so dt counts in the unit of this constant:
// a dt of 20 moves alpha by 0.01, and 100 such calls take it from 0 to 1.
constexpr float kFullFadeMs = 2000.0f;

// The hooks in g_cQVCObjectServices may be unset, so this and the two getters below supply a
// fallback. Without a timer FadeObject works with an elapsed time and a step of 0: alpha does not
// creep and a delayed fade-out keeps waiting.
CWorldTimer* ObjectAppearanceWorldTimer() {
    return g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr;
}

CQVCCreature* PlayerCreature() {
    return g_cQVCObjectServices.GetPlayerCreature != nullptr ? g_cQVCObjectServices.GetPlayerCreature() : nullptr;
}

int CreatureShadowMode() {
    return g_cQVCObjectServices.GetCreatureShadowMode != nullptr ? g_cQVCObjectServices.GetCreatureShadowMode() : 0;
}

using Effect = CQVCVisualEffectOnObject;

// A stopped effect stays in the list until UpdateVisualEffectsList drops it, so it has to be kept
// out of the priority choice here.
bool Competes(Effect* e, int hardCodedClass) {
    return !e->m_bStopped && e->GetHardCodedEffectClass() == hardCodedClass;
}

// The priority choice runs for every effect on every list update, so this and ReAttach act only on
// a change of state and leave an effect already in the wanted state alone.
void Detach(Effect* e) {
    if (e->m_bAttached) {
        e->DetachVisualEffect();
    }
}

void ReAttach(Effect* e) {
    if (!e->m_bAttached) {
        e->ReAttachVisualEffect();
    }
}

}  // namespace

// --- Fading ------------------------------------------------------------------

bool CQVCObject::IsPlayerCreature() {
    // The null test on the player matters: AsQVCCreature may give null for an object that is no
    // creature, and two nulls would otherwise compare as equal.
    CQVCCreature* player = PlayerCreature();
    return player != nullptr && player == AsQVCCreature();
}

// Chooses between real shadows and the blob. For a shown object, mode 2 gives real shadows to all,
// mode 1 only to the player's creature, and other modes use the blob. The calls go through the
// virtual methods, so a kind can override them.
void CQVCObject::ShadowSwitch(uint8_t target) {
    // Kept even without a wrapper. It records that the object is to be shown, not that real
    // shadows are on: in mode 0 it is 1 while the blob is used. RemoveShadowBlob reads it later.
    m_bShadowsOn = target == 1 ? 1 : 0;
    if (m_pAnimBase == nullptr) {
        return;
    }
    const int mode = CreatureShadowMode();
    if (target == 1) {
        if (mode == 2 || (mode == 1 && IsPlayerCreature())) {
            TurnOnShadows();
            HideShadowBlob();
        } else {
            TurnOffShadows();
            ShowShadowBlob();
        }
        return;
    }
    TurnOffShadows();
    if (mode == 1 || mode == 2) {
        HideShadowBlob();
    } else {
        ShowShadowBlob();
    }
}

// Jumps to the state with no fade in between. The desired state has to be written before
// GetFinalFadeAlpha is asked, because that method reads it to pick the alpha.
void CQVCObject::SetFadeState(uint8_t state) {
    if (m_bServerDeleted) {
        return;
    }
    m_nFadeState = state;
    ShadowSwitch(state);
    m_nDesiredFadeState = state == 1 ? 1 : 0;
    m_fAlpha = GetFinalFadeAlpha();
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->SetAlpha(m_fAlpha, CQVCAnimBase::kMainModel);
    }
}

// Only records the request and switches the shadows at once; m_nFadeState and the alpha stay as
// they are until FadeObject moves them frame by frame.
void CQVCObject::SetDesiredFadeState(uint8_t state, int timed, uint32_t hold, uint32_t delay) {
    if (m_bServerDeleted) {
        return;
    }
    m_nDesiredFadeState = state;
    m_bFadeTimed = timed;
    m_nFadeHold = hold;
    m_nFadeDelay = delay;
    // Only a timed request stamps the start, and FadeObject measures both the delay and the hold
    // from that stamp.
    if (timed) {
        if (CWorldTimer* timer = ObjectAppearanceWorldTimer()) {
            unsigned day = 0;
            unsigned time = 0;
            timer->GetWorldTime(&day, &time);
            m_nFadeStartDay = day;
            m_nFadeStartTime = time;
        }
    }
    ShadowSwitch(state);
}

// Gives the alpha a fade heads for. The order of the tests decides: a creature in the player's
// visible list is fully opaque whatever state is desired, then a hidden object gets 0, and only
// then does an alpha effect count. A creature is not hidden by its desired state while there is no
// player creature.
float CQVCObject::GetFinalFadeAlpha() {
    CQVCCreature* self = AsQVCCreature();
    CQVCCreature* player = PlayerCreature();
    if (self != nullptr && player != nullptr && player->IsInVisibleList(m_idSelf)) {
        return 1.0f;
    }
    if (m_nDesiredFadeState != 1 && (self == nullptr || player != nullptr)) {
        return 0.0f;
    }
    const float alpha = GetVisualEffectAlpha();
    return alpha == -1.0f ? 1.0f : alpha;
}

// The lowest priority number wins among the attached, running alpha effects, and 255 takes an
// effect out of the choice. Walking from the newest with a strict comparison lets the newest win a
// tie, as in ActivateHardCodedVisualWithHighestPriority: of two effects with priority 3, the one
// added last supplies the alpha.
float CQVCObject::GetVisualEffectAlpha() {
    Effect* winner = nullptr;
    for (auto it = m_lstVisualEffects.rbegin(); it != m_lstVisualEffects.rend(); ++it) {
        Effect* e = *it;
        if (!Competes(e, Effect::kClassAlpha) || !e->m_bAttached || e->m_nPriority == 255) {
            continue;
        }
        if (winner == nullptr || e->m_nPriority < winner->m_nPriority) {
            winner = e;
        }
    }
    return winner != nullptr ? winner->GetAlpha() : -1.0f;
}

// Goes straight to the model and leaves m_fAlpha alone. FadeObject does not write alpha while the
// object is at its desired state, so a value set here lasts until a fade or SetFadeState writes
// again.
int CQVCObject::SetAlpha(float alpha, uint8_t part) {
    return m_pAnimBase != nullptr ? m_pAnimBase->SetAlpha(alpha, part) : 0;
}

int CQVCObject::FadeObject() {
    CWorldTimer* timer = ObjectAppearanceWorldTimer();
    unsigned day = 0;
    unsigned time = 0;
    if (timer != nullptr) {
        timer->GetWorldTime(&day, &time);
    }
    const uint64_t sinceStart =
        timer != nullptr ? timer->GetTotalMsDifference(day, time, m_nFadeStartDay, m_nFadeStartTime) : 0;
    if (m_nFadeState == m_nDesiredFadeState) {
        // The sum is made in 64 bits so that a large hold plus delay cannot wrap. A timed fade-out
        // restamps the start when it ends: with a hold of 3000 and a delay of 1000 this answers 1
        // from 4000 ms after the object was hidden. A fade-in is not restamped and counts from the
        // request.
        return m_bFadeTimed && sinceStart >= static_cast<uint64_t>(m_nFadeHold) + m_nFadeDelay ? 1 : 0;
    }
    const float dt = timer != nullptr ? static_cast<float>(timer->GetSnapshotTimeDifference()) / 1000.0f : 0.0f;
    const float target = GetFinalFadeAlpha();
    CQVCCreature* creature = AsQVCCreature();
    if (m_nDesiredFadeState == 0) {
        // Only fading out waits for the delay; a fade-in starts on the next call.
        if (m_nFadeDelay != 0 && sinceStart < m_nFadeDelay) {
            return 0;
        }
        if (creature != nullptr && creature->m_bInParty) {
            creature->SetInParty(0);
        }
        // The end is noticed one call after alpha reaches the target. From 0.005 with a dt of 20
        // the step gives -0.005, the clamp below makes it 0 and the state stays 3; the next call
        // finds 0 <= 0 and sets state 0.
        if (m_fAlpha <= target) {
            m_fAlpha = target;
            m_nFadeState = 0;
            // A timed fade-out that has ended starts the clock again for the hold and takes the
            // model out of the scene; an untimed one leaves the model attached.
            if (m_bFadeTimed) {
                m_nFadeStartDay = day;
                m_nFadeStartTime = time;
                if (m_pAnimBase != nullptr) {
                    m_pAnimBase->AttachToScene(nullptr);
                }
            }
            if (creature != nullptr && creature->m_bInParty) {
                creature->SetInParty(0);
            }
        } else {
            m_fAlpha -= dt / kFullFadeMs;
            m_nFadeState = 3;
        }
    } else if (m_fAlpha >= target) {
        m_fAlpha = target;
        m_nFadeState = 1;
    } else {
        m_fAlpha += dt / kFullFadeMs;
        m_nFadeState = 2;
    }
    m_fAlpha = std::clamp(m_fAlpha, 0.0f, 1.0f);
    SetAlpha(m_fAlpha, CQVCAnimBase::kMainModel);
    return 0;
}

// --- Area ----------------------------------------------------------------------

void CQVCObject::SetArea(CQVCArea* area) {
    // Moves the object's id from the old area's list to the new one's; the search before the push
    // keeps it there once. The entry is found by m_idSelf, and SetId does not touch the list, so
    // an id changed while in an area would leave the old one behind.
    if (area != m_pArea) {
        if (m_pArea != nullptr) {
            std::vector<uint64_t>& ids = m_pArea->m_aAreaObjects;
            ids.erase(std::remove(ids.begin(), ids.end(), m_idSelf), ids.end());
        }
        if (area != nullptr) {
            std::vector<uint64_t>& ids = area->m_aAreaObjects;
            if (std::find(ids.begin(), ids.end(), m_idSelf) == ids.end()) {
                ids.push_back(m_idSelf);
            }
        }
        // Runs while m_pArea still names the old area, so an override must use the area it is
        // passed.
        SetObjectVisibilityOnSetArea(area);
    }
    m_pArea = area;
}

// Only items, doors and placeables other than invisible body bags get their visibility here; the
// fade state of other types is left alone.
void CQVCObject::SetObjectVisibilityOnSetArea(CQVCArea* area) {
    bool showable = m_nObjectType == OBJECT_TYPE_ITEM || m_nObjectType == OBJECT_TYPE_DOOR;
    if (m_nObjectType == OBJECT_TYPE_PLACEABLE) {
        CQVSObject* server = GetServerObject();
        showable = server == nullptr || g_cQVCObjectServices.IsInvisibleBodyBag == nullptr ||
                   !g_cQVCObjectServices.IsInvisibleBodyBag(server);
    }
    if (!showable) {
        return;
    }
    // A position of exactly (0, 0, 0) counts as not placed yet, and such an object is hidden.
    const bool placed = m_vPosition.x != 0.0f || m_vPosition.y != 0.0f || m_vPosition.z != 0.0f;
    const uint8_t state = placed && area != nullptr && area->GetObjectsAtPositionVisible(m_vPosition) ? 1 : 0;
    // The first call shows or hides without a fade. The second clears the timed flag, hold and
    // delay left by an earlier request, which would otherwise still steer FadeObject.
    SetFadeState(state);
    SetDesiredFadeState(state, 0, 0, 0);
}

// --- Visual effects --------------------------------------------------------------

int CQVCObject::AddVisualEffect(int visual, int instant, uint64_t source, uint64_t owner, int sourceNode,
                                int targetNode, const Vector& position) {
    // This visual is kept single: a second request succeeds without adding anything.
    if (visual == 1020 && HasVisualEffectApplied(1020)) {
        return 1;
    }
    Effect* effect = new Effect();
    if (!effect->LoadVisualEffect(static_cast<uint16_t>(visual), instant, m_idSelf, source, owner,
                                  static_cast<uint8_t>(sourceNode), static_cast<uint8_t>(targetNode), position)) {
        delete effect;
        return 0;
    }
    // The list owns the effect from here on; one that fails to load is freed above and never
    // enters it.
    m_lstVisualEffects.push_back(effect);
    effect->StartVisualEffect();
    effect->ShowVisualEffect(0);
    // The new effect starts out detached, so that the priority choice on the next line decides
    // whether it or a rival of its class is seen.
    effect->DetachVisualEffect();
    ActivateHardCodedVisualWithHighestPriority(effect->GetHardCodedEffectClass(), effect);
    return 1;
}

// Ends the first running effect with this id and hands its class to the next best. The record is
// not freed here: UpdateVisualEffectsList removes it once IsDone says so.
int CQVCObject::DeleteVisualEffect(int visual) {
    for (Effect* e : m_lstVisualEffects) {
        if (e->m_nVisualId == visual && !e->m_bStopped) {
            DetachVisualEffectsMatchingHardCodedClass(e);
            e->StopVisualEffect(1);
            ActivateHardCodedVisualWithHighestPriority(e->GetHardCodedEffectClass(), e);
            return 1;
        }
    }
    return 0;
}

// Detaches at most one effect, the newest running rival of the same class. Effects of priority 0
// are passed over because they do not take part in the contest.
void CQVCObject::DetachVisualEffectsMatchingHardCodedClass(Effect* effect) {
    const int hardCodedClass = effect->GetHardCodedEffectClass();
    if (hardCodedClass == Effect::kClassNeverCompetes) {
        return;
    }
    for (auto it = m_lstVisualEffects.rbegin(); it != m_lstVisualEffects.rend(); ++it) {
        Effect* e = *it;
        if (e != effect && e->m_nPriority != 0 && Competes(e, hardCodedClass)) {
            Detach(e);
            return;
        }
    }
}

// Leaves one effect of the class active, the one with the lowest priority number. Priority 0
// stands outside the contest: such effects are all attached, except those meant only for the dark
// while it is light. With priorities 0, 5, 2 and 2 in list order, the first stays on, the last
// wins and the other two are detached.
void CQVCObject::ActivateHardCodedVisualWithHighestPriority(int hardCodedClass, Effect*) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    const bool dark = m_pArea != nullptr && s.GetIsDark != nullptr && s.GetIsDark(m_pArea);
    Effect* winner = nullptr;
    for (Effect* e : m_lstVisualEffects) {
        if (!Competes(e, hardCodedClass)) {
            continue;
        }
        if (e->m_nPriority == 0) {
            if (e->m_bOnlyWhenDark && !dark) {
                Detach(e);
            } else {
                // With <= a later effect of equal priority replaces the earlier one, so the newest
                // wins a tie.
                ReAttach(e);
            }
        } else if (winner == nullptr || e->m_nPriority <= winner->m_nPriority) {
            winner = e;
        }
    }
    // Does not ask whether an effect is stopped, so stopped ones of the class are detached too.
    // This also runs when there is no winner.
    for (Effect* e : m_lstVisualEffects) {
        if (e != winner && e->m_nPriority != 0 && e->GetHardCodedEffectClass() == hardCodedClass) {
            Detach(e);
        }
    }
    if (winner == nullptr) {
        return;
    }
    // A winning light meant only for the dark is stopped while the area is light, and no
    // lower-ranked light takes its place. When it is dark again, the branch below restarts it if
    // it is suspended.
    if (hardCodedClass == Effect::kClassLight && winner->m_bOnlyWhenDark && !dark) {
        if (winner->m_bAttached && !winner->m_bSuspended) {
            winner->StopVisualEffect(0);
        }
        return;
    }
    if (hardCodedClass == Effect::kClassLight && winner->m_bSuspended) {
        winner->StartVisualEffect();
    }
    ReAttach(winner);
}

// The records stay in the list; UpdateVisualEffectsList frees them as they finish.
void CQVCObject::StopAllVisualEffects() {
    for (Effect* e : m_lstVisualEffects) {
        e->StopVisualEffect(1);
    }
}

// Ends and frees everything at once. Each record leaves the list before it is killed, so the list
// never holds a pointer to a freed effect.
void CQVCObject::KillAllVisualEffects() {
    while (!m_lstVisualEffects.empty()) {
        Effect* e = m_lstVisualEffects.front();
        m_lstVisualEffects.erase(m_lstVisualEffects.begin());
        e->KillVisualEffect();
        delete e;
    }
}

int CQVCObject::RefreshVisualEffects(int) {
    for (Effect* e : m_lstVisualEffects) {
        if (e->m_bShown && !e->m_bStopped) {
            e->HideVisualEffect();
            e->ShowVisualEffect(0);
        }
    }
    return 1;
}

void CQVCObject::UpdateVisualEffectsList() {
    // Updating may run the priority choice, which reads the whole list; the
    // finished records leave it only after every record had its frame.
    std::vector<Effect*> finished;
    // Nothing called in this loop may add to or erase from m_lstVisualEffects, since that would
    // invalidate the iteration.
    for (Effect* e : m_lstVisualEffects) {
        e->Update(m_nFrameTime);
        ActivateHardCodedVisualWithHighestPriority(e->GetHardCodedEffectClass(), e);
        if (e->IsDone()) {
            // Makes the same hand-over as DeleteVisualEffect, so a rival can take the place of an
            // effect that ended by itself.
            if (!e->m_bHasDuration) {
                DetachVisualEffectsMatchingHardCodedClass(e);
                ActivateHardCodedVisualWithHighestPriority(e->GetHardCodedEffectClass(), e);
            }
            finished.push_back(e);
        }
    }
    for (Effect* e : finished) {
        m_lstVisualEffects.erase(std::find(m_lstVisualEffects.begin(), m_lstVisualEffects.end(), e));
        e->UnloadVisualEffect();
        delete e;
    }
}

// Also counts effects that have stopped but have not yet been removed from the list.
int CQVCObject::HasVisualEffectApplied(int visual) {
    for (Effect* e : m_lstVisualEffects) {
        if (e->m_nVisualId == visual) {
            return 1;
        }
    }
    return 0;
}

void CQVCObject::DetachVisualEffects() {
    for (Effect* e : m_lstVisualEffects) {
        if (e->m_bShown && !e->m_bStopped) {
            e->DetachVisualEffect();
        }
    }
}

// Puts back all shown, running effects without asking which one wins its class; the next
// UpdateVisualEffectsList makes that choice again.
void CQVCObject::ReAttachVisualEffects() {
    for (Effect* e : m_lstVisualEffects) {
        if (e->m_bShown && !e->m_bStopped) {
            e->ReAttachVisualEffect();
        }
    }
}

// --- Shadows -------------------------------------------------------------------------

void CQVCObject::ShowShadowBlob() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->ShowShadowBlob(0);
    }
}

void CQVCObject::HideShadowBlob() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->HideShadowBlob();
    }
}

void CQVCObject::TurnOnShadows() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->TurnOnShadows();
    }
}

void CQVCObject::TurnOffShadows() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->TurnOffShadows();
    }
}

void CQVCObject::RemoveShadowBlob() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    m_pAnimBase->RemoveShadowBlob();
    // With the blob gone, an object that is to be shown gets real shadows instead, whatever the
    // shadow mode.
    if (m_bShadowsOn) {
        m_pAnimBase->TurnOnShadows();
    }
}

void CQVCObject::SetGroundNormal(const Vector& normal) {
    m_vGroundNormal = normal;
    if (m_pAnimBase != nullptr) {
        // Tilts the blob by the rotation that takes straight up to the normal. On level ground the
        // normal is (0, 0, 1) and the blob is not turned. The normal is kept even when there is no
        // wrapper to tilt.
        m_pAnimBase->SetShadowBlobOrientation(RotationArc(Vector(0.0f, 0.0f, 1.0f), normal));
    }
}

// --- Model forwarders ------------------------------------------------------------------

int CQVCObject::ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember) {
    return m_pAnimBase != nullptr ? m_pAnimBase->ReplaceTexture(oldName, newName, remember) : 0;
}

int CQVCObject::ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count,
                               unsigned short* colours, int remember, unsigned start) {
    return m_pAnimBase != nullptr ? m_pAnimBase->ReplaceTexture(oldName, newName, count, colours, remember, start)
                                  : 0;
}

int CQVCObject::RestoreTexture() {
    return m_pAnimBase != nullptr ? m_pAnimBase->RestoreTexture() : 0;
}

int CQVCObject::RestoreTexture(uint8_t part) {
    return m_pAnimBase != nullptr ? m_pAnimBase->RestoreTexture(part) : 0;
}

namespace {

// The map a "DEFAULT" request names: the current area's default map;
// empty when there is none.
CResRef ObjectAppearanceResolveEnvMap(const CResRef& texture) {
    if (CQelString(texture.GetResRefStr()).CompareNoCase("DEFAULT") == 0) {
        return texture;
    }
    CQVCModule* module = g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    return module != nullptr && module->m_pArea != nullptr ? module->m_pArea->m_cDefaultEnvMap : CResRef();
}

bool IsEmpty(const CResRef& name) {
    return name.GetResRefStr()[0] == '\0';
}

}  // namespace

int CQVCObject::SetEnvMap(int on, int remember, const CResRef& texture) {
    const CResRef map = ObjectAppearanceResolveEnvMap(texture);
    // A named map that resolves to nothing is refused before the wrapper is called, while an empty
    // name is not refused here.
    if (IsEmpty(map) && !IsEmpty(texture)) {
        return 0;
    }
    return m_pAnimBase != nullptr ? m_pAnimBase->SetEnvMap(on, remember, map) : 0;
}

int CQVCObject::SetEnvMap(uint8_t part, int on, int remember, const CResRef& texture) {
    const CResRef map = ObjectAppearanceResolveEnvMap(texture);
    if (IsEmpty(map) && !IsEmpty(texture)) {
        return 0;
    }
    return m_pAnimBase != nullptr ? m_pAnimBase->SetEnvMap(part, on, remember, map) : 0;
}

int CQVCObject::RestoreEnvMap() {
    return m_pAnimBase != nullptr ? m_pAnimBase->RestoreEnvMap() : 0;
}

int CQVCObject::EnableBumpedOutShell(const CResRef& texture, float size) {
    return m_pAnimBase != nullptr ? m_pAnimBase->EnableBumpedOutShell(texture, size) : 0;
}

int CQVCObject::DisableBumpedOutShell() {
    return m_pAnimBase != nullptr ? m_pAnimBase->DisableBumpedOutShell() : 0;
}

void CQVCObject::EnableDistortion() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->EnableDistortion();
    }
}

void CQVCObject::DisableDistortion() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->DisableDistortion();
    }
}

void CQVCObject::SetWind(int on, float strength) {
    COzmObject* model = GetModel(CQVCAnimBase::kMainModel, 0);
    if (model == nullptr) {
        return;
    }
    const CQVCObjectServices& s = g_cQVCObjectServices;
    // Pause state 2 counts as wind off, so a request to turn the wind on in that state switches it
    // off.
    const int paused = s.GetActivePauseState != nullptr && s.GetActivePauseState() == 2;
    if (!on || paused) {
        model->SetWind(false, 0.0f, 0.0f, 0.0f);
    } else {
        model->SetWind(true, strength, 0.0f, 0.0f);
    }
}

// --- Portrait and texts ------------------------------------------------------------------

CResRef CQVCObject::SetPortrait(const CResRef& name) {
    m_cPortrait.m_cResRef = name;
    // Asks the virtual GetPortrait, so a kind that overrides it also decides the name returned
    // here.
    return GetPortrait(1);
}

CResRef CQVCObject::GetPortrait(uint8_t variant) {
    return m_cPortrait.GetPortrait(variant);
}

void CQVCObject::SetPortraitId(uint16_t id) {
    // The row is read into a local portrait, so a row that gives none leaves the current portrait
    // as it was.
    CQVPortrait portrait;
    if (portrait.SetPortraitId(id)) {
        SetPortrait(portrait.GetPortrait(0));
    }
    m_nPortraitId = id;
}

void CQVCObject::SetFeedbackInfo(const CQelString& text) {
    m_sFeedbackText = text;
    m_nFeedbackTime = 5000;
}

uint32_t CQVCObject::GetFeedbackInfo(CQelString& text, uint32_t& time) const {
    text = m_sFeedbackText;
    time = m_nFeedbackTime;
    return time;
}

uint32_t CQVCObject::CalculateProjectileTimeToTarget(const Vector& point, int flag) const {
    const Vector d = point - m_vPosition;
    const float distance = std::sqrt(dot(d, d));
    // The distance includes the height difference and the result is cut to whole milliseconds. A
    // point 84 m away takes 84 / 42 * 1000 = 2000 ms without the flag; 74 m with it also takes
    // 2000 ms.
    return static_cast<uint32_t>(distance / (flag ? 37.0f : 42.0f) * 1000.0f);
}

void CQVCObject::NewVocalization(const CResRef& sound, int flag) {
    // A pointer obtained earlier from GetVocalization is dead after this; deleting is harmless
    // when there was no sound yet.
    delete m_pVocalization;
    m_pVocalization = new CQelSoundSource(sound);
    m_nVocalizationFlag = flag;
}

int CQVCObject::GetReticlePoint(Vector& point) {
    return GetReticlePointOfPart("lookathook", point);
}

int CQVCObject::GetReticlePointOfPart(const char* part, Vector& point) {
    if (m_pAnimBase == nullptr) {
        return 0;
    }
    COzmObject* model = m_pAnimBase->GetModel(CQVCAnimBase::kMainModel);
    Vector hook;
    Quaternion orientation;
    // A missing model or part is not a failure: the wrapper's centre point stands in. Without a
    // wrapper, or without a camera further down, the answer is 0 and the caller's point is left
    // unchanged.
    if (model == nullptr || !model->GetPartPosition(part, hook, orientation)) {
        return m_pAnimBase->GetCenterPoint(point);
    }
    COzmCamera* camera = g_cQVCAnimScreen.Camera();
    if (camera == nullptr) {
        return 0;
    }
    point = hook;
    int width = 0;
    int height = 0;
    g_cQVCAnimScreen.ScreenSize(&width, &height);
    return CQVCAnimScreen::Project(camera, hook, width, height, point);
}

float CQVCObject::GetStickyMouseThreshhold() {
    int width = 0;
    int height = 0;
    g_cQVCAnimScreen.ScreenSize(&width, &height);
    // The result is a squared length, to be compared with a squared mouse distance. A 1920 by 1080
    // screen gives 192 * 192 + 108 * 108 = 48528, a radius of about 220 pixels.
    const float x = static_cast<float>(width) / 10.0f;
    const float y = static_cast<float>(height) / 10.0f;
    return x * x + y * y;
}

void CQVCObject::MenuActionUseSecuritySpike(uint32_t itemId, CQVCCreature* user) {
    if (user != nullptr) {
        user->ClearAllActions();
    }
    if (g_cQVCObjectServices.SendUnlockObject != nullptr) {
        // Clears bit 30, the mark a menu entry's action id carries, so that the server gets the
        // plain item id: 0x40000005 is sent as 5.
        g_cQVCObjectServices.SendUnlockObject(m_idSelf, itemId & ~(uint32_t{1} << 30));
    }
}
