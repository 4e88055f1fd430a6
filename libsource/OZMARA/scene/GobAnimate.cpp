// Animation playback of scene objects: starting, queueing, stopping and
// stepping runs, posing the part tree, events, out-of-order runs and the
// look-at animation.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AnimRun.h"
#include "COzmBehavior.h"
#include "COzmScene.h"
#include "Gob.h"
#include "LookAtAnimation.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "NewController.h"
#include "Part.h"
#include "WinRuntimeExtras.h"

// Plays animations on a scene object by keeping a front-first list of runs that PlayAnimation, the
// out-of-order player and the look-at code insert into. Animate walks that list from back to
// front, so a front run poses on top of what the runs behind it left in the parts. For a run,
// StepRun moves time and weight, poses the tree through AnimateHierarchy and then sends the events
// passed by AnimateEvents. An event callback may destroy the object or change the list, so the
// code holds a SafePointer across callbacks and looks runs up again by pointer. The look-at step
// has to come before the run loop, since it may remove a run.
int enablegobanimations = 1;
// Non-zero leaves the camera distance at 0, which also makes DepthLimit give posed objects the
// full depth.
int disablegobdist = 0;
int checkdepth = 1;
int maxdepth = 1000;
// Base distances for a sphere radius of 1.6; DepthLimit scales them with the object's size.
float animdepthdist1 = 12.0f;
int animdepth1 = 12;
float animdepthdist2 = 30.0f;
int animdepth2 = 8;
// Non-zero lets Animate skip the part steps when there were no runs and the model class does not
// demand them.
int testanimationshortcircuit = 1;
int rebuildbboxes = 0;
int rebuildspheres = 1;
int depth = 0;
int realmaxdepth = 0;
float talkalpha = 0.0f;
COzmScene* currentscene = nullptr;

namespace {

// A new run starts just before 0 (or just after its length backwards) so
// that an event at the very start (or end) is passed on its first step.
constexpr float kStartNudge = 0.0000001f;
// Stands for "no bound" when a wrapped span is split at the end or start of the animation.
constexpr float kFarEventTime = 1e9f;
// Supermodel chains are short; this only stops a damaged loop.
constexpr int kMaxSupermodelChain = 64;
// Model classification bits the step reads.
constexpr int kClassOutOfViewNoPose = 0x04;
// Animate tests this mask against zero, so one of these bits is enough to step an object that is
// out of view.
constexpr int kClassAlwaysProceed = 0x41 | 0x08 | 0x10;
constexpr int kClassAnimateAlways = 0x10;

Animation* FindInModel(Model* model, const char* name) {
    for (int i = 0; i < model->m_pAnimations.count; ++i) {
        Animation* animation = model->m_pAnimations[i];
        if (animation != nullptr && _stricmp(animation->m_szName, name) == 0)
            return animation;
    }
    return nullptr;
}

// Compares pointers, not names, because models along one supermodel chain can hold animations of
// the same name.
bool HoldsAnimation(Model* model, Animation* animation) {
    for (int i = 0; i < model->m_pAnimations.count; ++i)
        if (model->m_pAnimations[i] == animation)
            return true;
    return false;
}

int IndexOf(List<AnimRun*>& runs, AnimRun* run) {
    for (int i = 0; i < runs.count; ++i)
        if (runs[i] == run)
            return i;
    return -1;
}

bool NameIs(AnimRun* run, const char* name) {
    return run->m_pAnimation != nullptr && _stricmp(run->m_pAnimation->m_szName, name) == 0;
}

// Multiplies the scales of the models passed on the way up to the one that holds the animation;
// the holder's own scale is left out. With scales 2 and 3 below the holder the result is 6, and an
// animation held by from itself gives 1.
float PositionScale(Model* from, Animation* animation) {
    float scale = 1.0f;
    int links = 0;
    for (Model* model = from; model != nullptr && links < kMaxSupermodelChain;
         model = model->m_pSupermodel, ++links) {
        if (HoldsAnimation(model, animation))
            break;
        scale *= model->m_fAnimationScale;
    }
    return scale;
}

// The trace values are static, so they must be cleared after a traced run or they would still
// describe it while the next run is stepped.
void ClearTrace() {
    AnimRun::m_pTraceRun = nullptr;
    AnimRun::m_AnimFlags = 0;
    AnimRun::m_AnimLength = 0.0f;
}

// The child of node whose node number is wanted, searched cyclically from
// index start.
MdlNode* MatchingChild(MdlNode* node, int wanted, int start) {
    const int n = node->m_pChildren.count;
    if (n == 0)
        return nullptr;
    // The caller passes the part's own child index as start, so trees with the same child order
    // match at the first try. With 3 children and start 4 the order is 1, 2, 0.
    for (int k = 0, i = start % n; k < n; ++k, i = (i + 1 == n ? 0 : i + 1)) {
        MdlNode* child = node->m_pChildren[i];
        if (child != nullptr && child->m_nNodeNumber == wanted)
            return child;
    }
    return nullptr;
}

int DepthLimit(Gob* gob) {
    // Until a run has posed the parts the limit stays at 100, so the first pose is not cut short
    // by distance. Cutscene objects keep that depth too.
    if (checkdepth == 0 || gob == nullptr || gob->m_bInCutscene || !gob->m_bPosed)
        return 100;
    const float r = gob->m_fSphereRadius;
    // Larger objects keep their detail farther out: radius 1.6 gives factor 1 and limits at 12 and
    // 30, radius 3.2 gives 24 and 60. Below 0.5 the factor stays at 0.5 / 1.6 = 0.3125, giving
    // 3.75 and 9.375.
    const float f = r < 0.5f ? 0.3125f : r / 1.6f;
    // The farther limit is tested first, since a distance beyond it also exceeds the nearer one.
    if (gob->m_fCameraDistance > animdepthdist2 * f)
        return animdepth2;
    if (gob->m_fCameraDistance > animdepthdist1 * f)
        return animdepth1;
    return 100;
}

}  // namespace

Animation* FindAnimation(Model* model, const char* name) {
    if (name == nullptr)
        return nullptr;
    int links = 0;
    // The "default" fallback is tried only in the model that ends the chain. A chain that loops
    // has no such model, so the link limit ends the search with null.
    for (Model* at = model; at != nullptr && links < kMaxSupermodelChain; at = at->m_pSupermodel, ++links) {
        if (Animation* found = FindInModel(at, name))
            return found;
        if (at->m_pSupermodel == nullptr)
            return FindInModel(at, "default");
    }
    return nullptr;
}

void AnimateHierarchy(Part* part, MdlNode* node, float t1, float t2, float w, bool started) {
    if (part == nullptr || node == nullptr)
        return;
    // The counter is global and must be lowered again on the way out, because the depth limits
    // below compare against it. The root counts as 1.
    ++depth;
    realmaxdepth = std::max(realmaxdepth, depth);
    Gob* gob = part->m_pGob;
    // Parts above the animation root are walked but not posed; from the root down started is
    // handed on to the children.
    if (!started && gob != nullptr && gob->m_pModel != nullptr && part->m_pNode != nullptr &&
        part->m_pNode == gob->m_pModel->m_pAnimationRoot)
        started = true;
    // A part placed by code keeps its transform, but the walk still goes on into its children.
    if (started && part->m_bPlacedByCode == 0)
        node->ControlDispatch(part, t1, t2, w);
    const int limit = DepthLimit(gob);
    // With a limit of 8 a part at depth 8 is still posed and its children are not; they keep their
    // last local pose.
    if (depth < maxdepth && depth < limit) {
        for (int i = 0; i < part->m_pChildren.count; ++i) {
            Part* child = part->m_pChildren[i];
            // A child with a negative node number is left out together with its subtree.
            if (child == nullptr || child->m_nNodeNumber < 0)
                continue;
            if (MdlNode* match = MatchingChild(node, child->m_nNodeNumber, i))
                AnimateHierarchy(child, match, t1, t2, w, started);
        }
    }
    --depth;
}

void AnimateEvents(Gob* gob, Animation* animation, float from, float to, bool backwards) {
    if (gob == nullptr || animation == nullptr || animation->m_pEvents.count == 0)
        return;
    // The events belong to the animation, which may go away with the object, so the loops stop at
    // once when a callback destroys it.
    SafePointer<COzmObject> alive(gob);
    List<AnimationEvent>& events = animation->m_pEvents;
    // Sends the events in the span; false once the object is gone.
    auto send = [&](int i) {
        // The stored name may fill its array without a terminator, hence the extra byte and the
        // length given to the format.
        char name[sizeof(AnimationEvent::m_szName) + 1];
        std::snprintf(name, sizeof(name), "%.*s", static_cast<int>(sizeof(AnimationEvent::m_szName)),
                      events[i].m_szName);
        gob->DoEvent(name, nullptr);
        return alive.Get() != nullptr;
    };
    // The span excludes lo and includes hi, so an event exactly on a step's end time is sent by
    // that step and not again by the next one.
    auto forward = [&](float lo, float hi) {
        for (int i = 0; i < events.count; ++i)
            if (events[i].m_fTime > lo && events[i].m_fTime <= hi && !send(i))
                return false;
        return true;
    };
    // Mirror of forward: hi is excluded, lo included, and later events go first. The index is
    // checked again because a callback may shorten the list.
    auto backward = [&](float hi, float lo) {
        for (int i = events.count - 1; i >= 0; --i)
            if (i < events.count && events[i].m_fTime >= lo && events[i].m_fTime < hi && !send(i))
                return false;
        return true;
    };
    if (!backwards) {
        // A forward run whose time went down has looped, so the span is split. From 1.9 to 0.1
        // sends the events after 1.9 and then those up to 0.1.
        if (to < from) {
            if (forward(from, kFarEventTime))
                forward(-kFarEventTime, to);
        } else {
            forward(from, to);
        }
    } else if (to > from) {
        if (backward(from, -kFarEventTime))
            backward(kFarEventTime, to);
    } else {
        backward(from, to);
    }
}

void Gob::SendRunEvent(const char* prefix, AnimRun* run) {
    char event[80];
    // The name is copied before the callback runs, so the event text stays valid if the run is
    // deleted meanwhile. Text beyond 79 characters is cut.
    std::snprintf(event, sizeof(event), "%s%s", prefix,
                  run->m_pAnimation != nullptr ? run->m_pAnimation->m_szName : "");
    DoEvent(event, nullptr);
}

void Gob::TakeRun(AnimRun* run) {
    m_pRuns.Remove(run);
}

void Gob::DeleteRun(AnimRun* run) {
    TakeRun(run);
    // A look-at that plays this run is deleted with it, so that m_pLookAt is not left pointing at
    // a deleted run.
    if (m_pLookAt != nullptr && m_pLookAt->m_pRun == run) {
        delete m_pLookAt;
        m_pLookAt = nullptr;
    }
    delete run;
}

bool Gob::RemoveRunsBehind(int index, bool withEvents) {
    if (index < 0 || index >= m_pRuns.count)
        return true;
    AnimRun* keep = m_pRuns[index];
    SafePointer<COzmObject> alive(this);
    for (;;) {
        // The kept run is searched again in each round because a "done" callback may insert or
        // remove runs. If it has gone itself, the removal ends there.
        const int at = IndexOf(m_pRuns, keep);
        if (at < 0 || at + 1 >= m_pRuns.count)
            return true;
        AnimRun* victim = m_pRuns[at + 1];
        // Taken out before the event, so a callback that clears the list cannot delete the same
        // run a second time.
        TakeRun(victim);
        if (withEvents) {
            SendRunEvent("done", victim);
            // The destroyed object no longer had this run in its list, so it is deleted here
            // without touching members.
            if (alive.Get() == nullptr) {
                delete victim;
                return false;
            }
        }
        DeleteRun(victim);
    }
}

int Gob::PlayAnimation(const char* name, float speed, int flags, float start) {
    if (name == nullptr || name[0] == '\0' || _stricmp(name, "NULL") == 0) {
        // Stopping everything this way sends no "done" events.
        while (m_pRuns.count > 0)
            DeleteRun(m_pRuns[m_pRuns.count - 1]);
        return 1;
    }
    AnimRun* taken = nullptr;
    if ((flags & AnimRun::kAlwaysNew) == 0) {
        for (int i = m_pRuns.count - 1; i >= 0 && taken == nullptr; --i) {
            if (!NameIs(m_pRuns[i], name))
                continue;
            // A finishing run is only flagged: StepRun fades it out and sends "done" later. Its
            // speed and time stay as they are.
            if ((flags & AnimRun::kFinish) != 0) {
                m_pRuns[i]->m_nFlags |= AnimRun::kFinish | AnimRun::kOnce;
                return 1;
            }
            taken = m_pRuns[i];
        }
    }
    // "current" picks the frontmost run that is neither background nor queued, unless a run really
    // has that name.
    if (taken == nullptr && _stricmp(name, "current") == 0) {
        for (int i = 0; i < m_pRuns.count && taken == nullptr; ++i)
            if ((m_pRuns[i]->m_nFlags & (AnimRun::kBackground | AnimRun::kQueued)) == 0)
                taken = m_pRuns[i];
    }
    // A reused run is taken out first because its new flags may call for another position in the
    // list. It keeps its time and weight, and the start argument does not affect it.
    if (taken != nullptr)
        TakeRun(taken);
    if ((flags & AnimRun::kStop) != 0) {
        if (taken == nullptr)
            return 0;
        SafePointer<COzmObject> alive(this);
        SendRunEvent("done", taken);
        if (alive.Get() != nullptr && m_pLookAt != nullptr && m_pLookAt->m_pRun == taken) {
            delete m_pLookAt;
            m_pLookAt = nullptr;
        }
        delete taken;
        return 1;
    }
    Model* from = nullptr;
    Animation* animation = nullptr;
    // The add-in model's whole chain, including its "default", is tried before the object's own
    // model is asked.
    if (m_pAddInModel != nullptr && (animation = FindAnimation(m_pAddInModel, name)) != nullptr)
        from = m_pAddInModel;
    else if ((animation = FindAnimation(m_pModel, name)) != nullptr)
        from = m_pModel;
    if (taken == nullptr && animation == nullptr)
        return 0;
    AnimRun* run = taken;
    if (run == nullptr) {
        const float length = animation->m_fLength;
        start = std::max(0.0f, start);
        // Brings start into the animation: with length 2, a start of 5 becomes 1 and a start of 4
        // becomes 2. An animation without length starts at 0.
        if (length <= 0.0f) {
            start = 0.0f;
        } else if (start > length) {
            // Stepping down by whole lengths; an exact multiple ends on the length.
            const float rest = std::fmod(start, length);
            start = rest == 0.0f ? length : rest;
        }
        run = new AnimRun;
        run->m_pAnimation = animation;
        // A start of 0 means the natural beginning for the direction, so a backward run given 0
        // begins at its end.
        run->m_fTime = speed == 0.0f ? 0.0f : speed < 0.0f ? length + kStartNudge : -kStartNudge;
        if (start != 0.0f)
            run->m_fTime = start;
        // With a fade-in the weight rises from 0 to 1 over the transition time, blending from the
        // pose the parts have now.
        if ((flags & AnimRun::kNoFadeIn) == 0) {
            run->m_fWeight = 0.0f;
            run->m_fTransitionTime = animation->m_fTransitionTime;
        }
    }
    run->m_fPositionScale = from != nullptr ? PositionScale(from, run->m_pAnimation) : 1.0f;
    // A reused run may already have faded out; without this reset StepRun would remove it at once.
    run->m_bDone = 0;
    run->m_fSpeed = speed;
    run->m_nFlags = flags;
    int at = m_pRuns.count;
    for (int i = 0; i < m_pRuns.count; ++i) {
        const int f = m_pRuns[i]->m_nFlags;
        // Keeps background runs in front of queued ones and those in front of plain ones. In the
        // list background, queued, plain, a new plain run goes to index 2 and a new queued one to
        // index 1. A later queued run thus lies in front of earlier ones and starts after them.
        const bool fits = (flags & AnimRun::kBackground) != 0
                              ? (f & AnimRun::kOutOfOrder) == 0
                              : (f & AnimRun::kBackground) == 0 &&
                                    ((flags & AnimRun::kQueued) != 0 || (f & AnimRun::kQueued) == 0);
        if (fits) {
            at = i;
            break;
        }
    }
    m_pRuns.Insert(run, at);
    // Takes over the time of the run behind so that both move in step. That run stays, and no
    // "start" is sent.
    if ((flags & AnimRun::kSynchronise) != 0 && at + 1 < m_pRuns.count) {
        run->m_fTime = m_pRuns[at + 1]->m_fTime;
        return 1;
    }
    if ((flags & (AnimRun::kQueued | AnimRun::kBackground)) != 0)
        return 1;
    SafePointer<COzmObject> alive(this);
    // A plain run replaces what lies behind it at once; the pose those runs left in the parts is
    // what it fades in from.
    if (!RemoveRunsBehind(at, true))
        return 1;
    // A "done" callback may have removed the new run, so it is looked up before it is used.
    if (IndexOf(m_pRuns, run) >= 0)
        SendRunEvent("start", run);
    (void)alive;
    return 1;
}

void* Gob::GetAnimation(const char* name, float& time, float& length) {
    time = -1.0f;
    length = -1.0f;
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < m_pRuns.count; ++i) {
        AnimRun* run = m_pRuns[i];
        if (NameIs(run, name)) {
            time = run->m_fTime;
            length = run->m_pAnimation->m_fLength;
            return run;
        }
    }
    // Without a playing run the length is still reported, while time stays -1 and the result is
    // null.
    Animation* animation = m_pAddInModel != nullptr ? FindAnimation(m_pAddInModel, name) : nullptr;
    if (animation == nullptr)
        animation = FindAnimation(m_pModel, name);
    if (animation != nullptr)
        length = animation->m_fLength;
    return nullptr;
}

void Gob::AddAnimationFlag(int bits) {
    if (m_pRuns.count > 0)
        m_pRuns[m_pRuns.count - 1]->m_nFlags |= bits;
}

void Gob::RemoveAnimationFlag(int bits) {
    if (m_pRuns.count == 0)
        return;
    AnimRun* last = m_pRuns[m_pRuns.count - 1];
    if (last->m_nFlags == 0 || bits == 0)
        return;
    last->m_nFlags &= ~bits;
}

void Gob::PlayOutOfOrderAnimation(const char* name, float* fractions, float* samples, int count,
                                  float duration) {
    Animation* animation = FindAnimation(m_pModel, name);
    if (animation == nullptr || count < 0 || (count > 0 && (fractions == nullptr || samples == nullptr)))
        return;
    OOAnimRun* run = new OOAnimRun;
    run->m_pAnimation = animation;
    run->m_fDuration = duration;
    run->m_nCount = count;
    // The arrays are copies owned by the run, so the caller keeps its own. The extra element also
    // covers a count of 0.
    run->m_pSamples = new float[static_cast<size_t>(count) + 1];
    run->m_pFractions = new float[static_cast<size_t>(count) + 1];
    for (int i = 0; i < count; ++i) {
        // Samples become times: a sample of 0.5 in an animation of length 2 is stored as 1.
        run->m_pSamples[i] = samples[i] * animation->m_fLength;
        run->m_pFractions[i] = fractions[i];
    }
    run->m_fTime = 0.0f;
    run->m_fWeight = 0.0f;
    run->m_fTransitionTime = animation->m_fTransitionTime;
    // kOutOfOrder is what lets StepRun treat the run as an OOAnimRun, and kOnce makes it end after
    // its duration.
    run->m_nFlags = AnimRun::kOutOfOrder | AnimRun::kBackground | AnimRun::kOnce;
    m_pRuns.Insert(run, 0);
}

void Gob::StopOutOfOrderAnimation(const char* name) {
    for (int i = 0; i < m_pRuns.count; ++i) {
        if ((m_pRuns[i]->m_nFlags & AnimRun::kOutOfOrder) != 0) {
            // The call may change the list, so the loop is left right after it.
            PlayAnimation(name, 1.0f, AnimRun::kFinish, 0.0f);
            return;
        }
    }
}

LookAtAnimation* Gob::BeginLookAtAnimate(COzmObject* target, const char* targetPart, const char* lookingPart,
                                         float maxYaw, float maxPitch, float duration, float maxDistance) {
    Part* aim = target != nullptr ? dynamic_cast<Part*>(target->GetPart(targetPart)) : nullptr;
    Part* looking = FindPart(m_pRootPart, lookingPart);
    if (aim == nullptr || looking == nullptr) {
        EndLookAtAnimate();
        return nullptr;
    }
    if (m_pLookAt != nullptr) {
        AnimRun* old = m_pLookAt->m_pRun;
        delete m_pLookAt;
        m_pLookAt = nullptr;
        TakeRun(old);
        delete old;
    }
    LookAtAnimation* lookAt =
        new LookAtAnimation(this, target, aim, looking, maxYaw, maxPitch, duration, maxDistance);
    lookAt->BuildAnimation();
    AnimRun* run = new AnimRun;
    run->m_pAnimation = lookAt->m_pAnimation;
    // As a background run without kOnce it goes on until ControlLookAt removes it, and it does not
    // displace other runs when its weight is full.
    run->m_nFlags = AnimRun::kBackground;
    run->m_fWeight = 0.0f;
    run->m_fTransitionTime = lookAt->m_fDuration;
    lookAt->m_pRun = run;
    // At the front it is applied last, so the look direction lies on top of the other runs.
    m_pRuns.Insert(run, 0);
    m_pLookAt = lookAt;
    return lookAt;
}

void Gob::EndLookAtAnimate() {
    // The look-at is not deleted here; ControlLookAt dismantles it once it reports that it is no
    // longer active.
    if (m_pLookAt != nullptr)
        m_pLookAt->Deactivate();
}

void Gob::ControlLookAt() {
    if (m_pLookAt == nullptr)
        return;
    if (m_pLookAt->IsActive()) {
        m_pLookAt->Control();
        return;
    }
    AnimRun* run = m_pLookAt->m_pRun;
    // The run leaves the list before its look-at is deleted, so the run loop that follows cannot
    // step it.
    TakeRun(run);
    delete run;
    delete m_pLookAt;
    m_pLookAt = nullptr;
}

bool Gob::StepRun(AnimRun* run, float dt, bool pose) {
    SafePointer<COzmObject> alive(this);
    Animation* animation = run->m_pAnimation;
    const float length = animation->m_fLength;
    OOAnimRun* ooRun = (run->m_nFlags & AnimRun::kOutOfOrder) != 0 ? static_cast<OOAnimRun*>(run) : nullptr;
    run->m_fPreviousTime = run->m_fTime;
    run->m_fTime += run->m_fSpeed * dt;
    if ((run->m_nFlags & AnimRun::kOnce) != 0) {
        // m_bDone was set by an earlier step, which still posed the final frame; this step only
        // removes the run and reports it.
        if (run->m_bDone) {
            TakeRun(run);
            SendRunEvent("done", run);
            if (alive.Get() == nullptr) {
                delete run;
                return false;
            }
            DeleteRun(run);
            return true;
        }
        bool end = false;
        if (run->m_fTime < 0.0f) {
            run->m_fTime = 0.0f;
            end = true;
        } else if (ooRun != nullptr && run->m_fTime > ooRun->m_fDuration) {
            run->m_fTime = ooRun->m_fDuration;
            // The ending flag switches the pose below to a blend with the current pose, and the
            // fade-out is fixed at half a second.
            run->m_fTransitionTime = 0.5f;
            ooRun->m_bEnding = 1;
            end = true;
        } else if (ooRun == nullptr && run->m_fTime > length) {
            run->m_fTime = length;
            end = true;
        }
        if (end || (run->m_nFlags & AnimRun::kFinish) != 0) {
            const int at = IndexOf(m_pRuns, run);
            // The queued run in front starts as this one begins to end, so the two overlap.
            // Clearing its flag keeps "start" from being sent again, and the back-to-front loop
            // can step it in the same pass.
            if (at > 0 && (m_pRuns[at - 1]->m_nFlags & AnimRun::kQueued) != 0) {
                m_pRuns[at - 1]->m_nFlags &= ~AnimRun::kQueued;
                SendRunEvent("start", m_pRuns[at - 1]);
                if (alive.Get() == nullptr)
                    return false;
            }
            // The weight gets dt / transition back further down, so it falls by that much net.
            // With dt 0.1 and transition 0.5, a weight of 1 goes to 0.8, 0.6, 0.4 and is done in
            // the fourth step.
            run->m_fWeight -= run->m_fTransitionTime > 0.0f ? 2.0f * dt / run->m_fTransitionTime : 2.0f;
            if (run->m_fWeight <= 0.0f) {
                run->m_fWeight = 0.0f;
                run->m_bDone = 1;
                // Without a transition the last frame is applied at full weight, since there is no
                // fade.
                if (run->m_fTransitionTime == 0.0f)
                    run->m_fWeight = 1.0f;
            }
        }
    } else {
        if (run->m_fSpeed <= 0.0f && run->m_fTime < 0.0f) {
            if ((run->m_nFlags & AnimRun::kLoopEvents) != 0) {
                SendRunEvent("loop", run);
                if (alive.Get() == nullptr)
                    return false;
            }
            run->m_fTime += length;
            if (run->m_fTime < 0.0f)
                run->m_fTime = 0.0f;
        }
        // Only one length is taken off per step: with length 2, a time of 2.3 becomes 0.3, while
        // 4.5 becomes 2.5 and is held at 2.
        if (run->m_fSpeed >= 0.0f && run->m_fTime > length) {
            if ((run->m_nFlags & AnimRun::kLoopEvents) != 0) {
                SendRunEvent("loop", run);
                if (alive.Get() == nullptr)
                    return false;
            }
            run->m_fTime -= length;
            if (run->m_fTime > length)
                run->m_fTime = length;
        }
    }
    // A callback may have taken the run away meanwhile.
    if (IndexOf(m_pRuns, run) < 0)
        return true;
    if (!run->m_bDone && run->m_fWeight < 1.0f) {
        run->m_fWeight += run->m_fTransitionTime > 0.0f ? dt / run->m_fTransitionTime : 1.0f;
        if (run->m_fWeight >= 1.0f) {
            run->m_fWeight = 1.0f;
            // At full weight the runs behind no longer show, so they are deleted without "done". A
            // background run leaves them playing.
            if ((run->m_nFlags & AnimRun::kBackground) == 0)
                RemoveRunsBehind(IndexOf(m_pRuns, run), false);
        }
    }
    // A global that stays set while this run poses; Animate puts it back to 1 after the loop and
    // on its early exit.
    position_scale_factor = run->m_fPositionScale;
    if ((run->m_nFlags & AnimRun::kTrace) != 0) {
        AnimRun::m_pTraceRun = run;
        AnimRun::m_AnimFlags = run->m_fSpeed < 0.0f ? 1 : 0;
        AnimRun::m_AnimLength = length;
    }
    if (pose && m_pRootPart != nullptr && animation->m_pRootNode != nullptr) {
        MdlNode* root = animation->m_pRootNode;
        if (ooRun != nullptr) {
            const int count = ooRun->m_nCount;
            if (count > 0) {
                const float j = ooRun->m_fDuration > 0.0f ? run->m_fTime / ooRun->m_fDuration : 1.0f;
                int i = 0;
                // Finds the first fraction not below j. With fractions 0, 0.5, 1, duration 4 and
                // time 3, j is 0.75 and i ends at 2.
                while (i < count && !(ooRun->m_pFractions[i] >= j))
                    ++i;
                const float* s = ooRun->m_pSamples;
                if (ooRun->m_bEnding) {
                    // Blends the current pose with the last reached sample by the falling weight,
                    // so the run lets go of the parts gradually.
                    AnimateHierarchy(m_pRootPart, root, -100.0f, s[i < count ? i : count - 1], run->m_fWeight,
                                     false);
                    talkalpha = run->m_fWeight;
                } else if (i > 0 && i < count) {
                    const float* f = ooRun->m_pFractions;
                    // The search leaves the lower fraction below j and the upper one at or above
                    // it, so the divisor is positive. For j 0.75 between 0.5 and 1 alpha is 0.5.
                    const float alpha = (j - f[i - 1]) / (f[i] - f[i - 1]);
                    AnimateHierarchy(m_pRootPart, root, s[i - 1], s[i], alpha, false);
                } else {
                    // Outside the given fractions the nearest end sample is held.
                    const float t = s[i == 0 ? 0 : count - 1];
                    AnimateHierarchy(m_pRootPart, root, t, t, 0.0f, false);
                }
            }
        } else {
            // A first time at or below -100 selects the current pose as the blend source and also
            // carries the previous time.
            AnimateHierarchy(m_pRootPart, root, -100.0f - run->m_fPreviousTime, run->m_fTime, run->m_fWeight,
                             false);
        }
        m_bPosed = true;
    }
    // Events come last and are sent even without posing. The run may be gone afterwards, so it is
    // not read again.
    AnimateEvents(this, animation, run->m_fPreviousTime, run->m_fTime, run->m_fSpeed < 0.0f);
    ClearTrace();
    return alive.Get() != nullptr;
}

void Gob::Animate(float dt) {
    ProcessGob();
    if (m_pScene != nullptr) {
        const int stamp = static_cast<int>(m_pScene->m_nAnimationStamp);
        if (m_bHasAnimated && m_nLastAnimatedFrame == stamp)
            return;
        m_nLastAnimatedFrame = stamp;
    }
    // Before its first step in the scene the object has not moved: its
    // previous position is where it was made, not a place in the scene.
    const bool moving = m_bSteppedInScene;
    m_bSteppedInScene = m_bSteppedInScene || m_pScene != nullptr;
    m_bHasAnimated = true;
    m_bAnimateNextStep = false;
    SafePointer<COzmObject> alive(this);
    if (m_bWind && m_pScene != nullptr) {
        const float b = m_fWindRadius != 0.0f ? m_fWindRadius : 1.2f;
        // Without a set duration the distance moved since the last step is used, at most 1, so
        // this must come before the previous position is overwritten. A move of 0.3 gives 0.3 and
        // one of 5 gives 1.
        const float c = m_fWindDuration != 0.0f
                            ? m_fWindDuration
                            : (moving ? std::min(1.0f, magnitude(m_vPosition - m_vPreviousPosition)) : 0.0f);
        m_pScene->AddPointSourceWind(m_vPosition, b, c, m_fWindStrength);
    }
    m_vPreviousPosition = m_vPosition;
    m_qPreviousOrientation = m_qOrientation;
    if (m_pBehavior != nullptr) {
        m_pBehavior->Control(dt);
        if (alive.Get() == nullptr)
            return;
    }
    const int classBits = m_pModel != nullptr ? m_pModel->m_nClassBits : 0;
    // The behaviour has already run by now, so it gets its step even when dt is 0 or animations
    // are off.
    if (enablegobanimations == 0 || (dt <= 0.0f && (classBits & kClassAnimateAlways) == 0))
        return;
    m_fCameraDistance = 0.0f;
    if (m_pScene != nullptr && disablegobdist == 0) {
        const Vector camera = m_pScene->GetCameraPosition();
        m_fCameraDistance =
            std::max(std::fabs(m_vPosition.x - camera.x), std::fabs(m_vPosition.y - camera.y));
    }
    bool pose = true;
    // While the scene's animation is halted, an object not forced to animate stops here, unless
    // its model class asks to go on; then times and events advance without posing.
    if (m_pScene != nullptr && !m_pScene->IsAnimating() && !IsForceAnimated()) {
        if ((classBits & kClassAnimateAlways) == 0)
            return;
        pose = false;
    }
    if (m_bAnimatesUV)
        ProceduralAnimateHierarchy(m_pRootPart);
    ControlLookAt();
    // A new object gets past this test once even out of view, so its parts receive a first pose.
    const bool proceed = m_pModel == nullptr || m_bInCutscene || m_bNewObject || m_bHasDynamicLights != 0 ||
                         (classBits & kClassAlwaysProceed) != 0 || IsAlwaysRendering() || IsInViewVolume();
    if (!proceed) {
        if ((classBits & kClassOutOfViewNoPose) == 0)
            return;
        pose = false;
    }
    m_bNewObject = false;
    // Taken before the loop, so the parts are still stepped in the pass that removes the last run.
    m_bHasRuns = m_pRuns.count > 0;
    if (m_pRuns.count > 0) {
        AnimRun* last = m_pRuns[m_pRuns.count - 1];
        // The rearmost run has nothing behind it whose end could start it, so it is started here.
        if ((last->m_nFlags & AnimRun::kQueued) != 0) {
            last->m_nFlags &= ~AnimRun::kQueued;
            SendRunEvent("start", last);
            if (alive.Get() == nullptr)
                return;
        }
    }
    for (int i = m_pRuns.count - 1; i >= 0; --i) {
        // A step or its callbacks may have removed several runs, leaving the index past the end.
        if (i >= m_pRuns.count)
            continue;
        AnimRun* run = m_pRuns[i];
        if ((run->m_nFlags & AnimRun::kQueued) != 0)
            continue;
        // The object no longer exists here, so only the global is reset and no member is touched.
        if (!StepRun(run, dt, pose)) {
            position_scale_factor = 1.0f;
            return;
        }
    }
    position_scale_factor = 1.0f;
    if (m_pRootPart == nullptr)
        return;
    const bool stepParts = m_pScene != nullptr ? m_bHasRuns || (classBits & kClassAnimateAlways) != 0
                                               : (classBits & kClassAnimateAlways) != 0;
    if (testanimationshortcircuit != 0 && !stepParts)
        return;
    // The previous value is put back afterwards, so a step nested inside another object's step
    // does not lose the outer scene.
    COzmScene* outer = currentscene;
    if (m_pScene != nullptr)
        currentscene = m_pScene;
    m_pRootPart->Animate(dt);
    currentscene = outer;
    if (alive.Get() != nullptr && rebuildspheres != 0) {
        // A radius of exactly 1 asks GetMinimumSphere to work the sphere out again from the moved
        // parts; DepthLimit uses the result in the next step.
        m_fSphereRadius = 1.0f;
        GetMinimumSphere();
    }
}

void Gob::AnimateExternal(float dt) {
    if (m_pScene == nullptr) {
        Animate(dt);
        return;
    }
    // The object may be destroyed by its own step; the scene is not.
    COzmScene* scene = m_pScene;
    // The new stamp gets the object past the once-per-stamp test, and the second increase keeps
    // this step from counting as the scene's own. From 7 the object steps at 8 and the scene goes
    // on at 9.
    ++scene->m_nAnimationStamp;
    Animate(dt);
    ++scene->m_nAnimationStamp;
}
