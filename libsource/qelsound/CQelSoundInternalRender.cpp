// The per-frame update and the occlusion pass.
#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CQelSoundInternal.h"
#include "CQelSoundSourceInternal.h"
#include "CQelStreamingSoundSourceInternal.h"

namespace {

// Milliseconds from start to now on the wrapping low-resolution timer.
uint32_t Elapsed(uint32_t now, uint32_t start) {
    // If now is below start the timer has wrapped: the unsigned difference is taken modulo 2^32
    // and then reduced by one. With start 0xFFFFFFFE and now 5 that is 7 - 1 = 6.
    return now >= start ? now - start : now - start - 1;
}

// Length must not be 0; RenderFades tests it before calling. Start 1000, length 500 and now 1250
// give 0.5, and a late frame is held at 1.0.
float FadeFraction(uint32_t now, uint32_t start, uint32_t length) {
    float m = static_cast<float>(now - start) / static_cast<float>(length);
    return m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
}

// Occlusion of a playing 3D source or stream: a recent result near its
// position is reused, else it is measured from the listener now.
template <class Source>
void UpdateOcclusion(CQelSoundInternal& engine, Source* s, uint32_t now) {
    // On a hit the call fills the three occlusion fields of the source itself. On a miss they are
    // written below, with the listener position and time stored beside the factor they belong to.
    // DoObstructionWork follows in both cases, so the voice gets the factor either way.
    if (!engine.GetClosestRecentSound(s->m_vPosition, engine.m_vListenerPosition, now,
                                      &s->m_vOcclusionListener, &s->m_nOcclusionTime,
                                      &s->m_fOcclusionFactor)) {
        s->m_fOcclusionFactor = engine.GetObstructionFactor(s->m_vPosition, engine.m_vListenerPosition);
        s->m_vOcclusionListener = engine.m_vListenerPosition;
        s->m_nOcclusionTime = now;
    }
    s->DoObstructionWork();
}

}  // namespace

void CQelSoundInternal::Render() {
    if (!m_bInitialized) {
        return;
    }
    uint32_t now = NowMs();
    uint32_t dt = now - m_nLastRenderTime;
    m_nLastRenderTime = now;
    m_nCurrentEnvironment = m_nDesiredEnvironment;
    // The ramp goes first because RenderStreamFades and RenderPlayingSources compare the current
    // scale with the ramp start to decide whether volumes need setting this frame.
    RenderAmbientRamp(dt);
    RenderStreams(now);
    RenderFades(now);
    RenderDelayedOneShots();
    // Stream fades are measured from their start time, not counted in frames, so a fade that
    // passes while muted has caught up at the first unmuted frame.
    if (!m_bMuted) {
        RenderStreamFades();
    }
    RenderPlayingSources();
    for (CQelLinkedListNode* pos = m_lNonPlayingLooping.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lNonPlayingLooping, pos);
        // The first argument forbids interrupting, so a waiting loop never pushes out a playing
        // sound. If it still finds no range, room or voice, it stays on this list, because
        // EndWithoutVoice adds a source only when it is on none.
        source->Play(1, 0);
        // Play clears the mark on entry, so a mark seen here comes from this very call, for
        // example when the data could not be loaded.
        if (source->m_bDeleteMark && source->m_bEngineOwned) {
            delete source;
        }
    }
    // The audio API hears the listener every frame.
    Vector position = m_vListenerPosition;
    Vector forward = m_vListenerForward;
    Vector up = m_vListenerUp;
    // This zeroes the members, which is why they were copied out first: the setters must get the
    // real values, not the zeros.
    m_vListenerPosition = m_vListenerForward = m_vListenerUp = Vector();
    SetListenerPosition(position);
    SetListenerOrientation(forward, up);
    // This runs after RenderPlayingSources, which may just have moved sounds to the finished list.
    RenderFinishedOneShots();
    OcclusionRender(dt);
}

// A change of the desired ambient scale takes a second, at most a tenth of
// it per frame.
void CQelSoundInternal::RenderAmbientRamp(uint32_t dt) {
    if (m_fCurrentAmbientScale != m_fDesiredAmbientScale) {
        float step = static_cast<float>(dt) / 1000.0f;
        step = step < 0.1f ? step : 0.1f;
        // The step is a share of the whole gap from the ramp start, not of what remains, so the
        // change is linear. From 1.0 towards 0.5 with dt 50, the step is 0.05 and the scale drops
        // by 0.025.
        float next = m_fCurrentAmbientScale + (m_fDesiredAmbientScale - m_fAmbientRampStart) * step;
        bool rising = m_fDesiredAmbientScale > m_fCurrentAmbientScale;
        // Stopping exactly on the target, whichever way the ramp runs, lets the equality test
        // below succeed.
        m_fCurrentAmbientScale = (rising ? next > m_fDesiredAmbientScale : next < m_fDesiredAmbientScale)
                                     ? m_fDesiredAmbientScale
                                     : next;
    }
    // Current equal to ramp start is the sign that no ramp is running.
    if (m_fCurrentAmbientScale == m_fDesiredAmbientScale) {
        m_fAmbientRampStart = m_fCurrentAmbientScale;
    }
    // A new target in mid-ramp starts a fresh ramp from the level reached so far, so the scale
    // does not jump.
    if (m_fDesiredAmbientScale != m_fPrevDesiredAmbientScale) {
        m_fAmbientRampStart = m_fCurrentAmbientScale;
    }
    m_fPrevDesiredAmbientScale = m_fDesiredAmbientScale;
}

void CQelSoundInternal::RenderStreams(uint32_t) {
    // One finished stream per frame leaves the list; paused ones stay.
    if (!g_bSoundPaused) {
        for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
            CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
            if (!stream->IsPlaying() && !stream->m_bLooping && !stream->m_bPaused) {
                RemoveFromStreamingList(stream);
                break;
            }
        }
    }
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
        if (!stream->m_b3D) {
            continue;
        }
        // A looping stream out of range is parked and can return through the last loop; one that
        // does not loop keeps being updated until it ends.
        if (stream->m_bLooping && !stream->GetWithinRangeOfListener()) {
            stream->Stop(1);
            AddToNonPlayingStreamingLoopingList(stream);
        } else {
            stream->Update3DStream();
        }
    }
    // The count is tested again on each turn, since a stream started in the body can use up the
    // last free place.
    for (CQelLinkedListNode* pos = m_lNonPlayingStreamingLooping.GetHeadPos();
         pos != nullptr && m_lStreaming.Count() < GetMaxStreams();) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lNonPlayingStreamingLooping, pos);
        CQelSoundPriorityGroup* group = GetPriorityGroup(stream->m_nPriorityGroup);
        // A parked stream waits for room in its priority group instead of interrupting another
        // sound.
        if (group->m_nPlayingCount < group->m_nMaxPlaying && stream->m_bLooping &&
            stream->GetWithinRangeOfListener()) {
            stream->Update3DStream();
            RemoveFromNonPlayingStreamingLoopingList(stream);
            stream->Play(stream->m_cResRef, stream->m_nResType, 0, 0);
        }
    }
}

void CQelSoundInternal::RenderFades(uint32_t now) {
    if (m_nFadeOutLength != 0 && now != m_nFadeStart) {
        float m = FadeFraction(now, m_nFadeStart, m_nFadeOutLength);
        // The sliders keep the user's setting and just the current levels move. A slider at 80
        // with a quarter of the fade gone gives 60.
        m_fDialogCurrent = m_fDialogSlider * (1.0f - m);
        m_fSoundEffectsCurrent = m_fSoundEffectsSlider * (1.0f - m);
        m_fMusicCurrent = m_fMusicSlider * (1.0f - m);
        ApplyNewVolume(1);
        if (m >= 1.0f) {
            m_nFadeStart = 0;
            m_nFadeOutLength = 0;
            // When the fade-out ends, streams that were also fading on their own are stopped with
            // it; the others stay on the list.
            for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
                CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
                if (stream->m_nFadeLength != 0) {
                    RemoveFromStreamingList(stream);
                    stream->Stop(0);
                }
            }
        }
    }
    if (m_nFadeInLength != 0 && now != m_nFadeStart) {
        float m = FadeFraction(now, m_nFadeStart, m_nFadeInLength);
        m_fDialogCurrent = m_fDialogSlider * m;
        m_fSoundEffectsCurrent = m_fSoundEffectsSlider * m;
        m_fMusicCurrent = m_fMusicSlider * m;
        ApplyNewVolume(1);
        if (m >= 1.0f) {
            m_nFadeInLength = 0;
            m_nFadeStart = 0;
        }
    }
}

void CQelSoundInternal::RenderDelayedOneShots() {
    uint32_t now = LowResolutionTimer();
    for (CQelLinkedListNode* pos = m_lDelayedOneShots.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lDelayedOneShots, pos);
        uint32_t elapsed = Elapsed(now, source->m_nDelayStart);
        // A source needs at least one tick to pass, so even a delay of 0 does not start within the
        // tick that set it.
        if (elapsed != 0 && elapsed >= source->m_nDelay) {
            // The source leaves the delay list before Play, which may put it on another list or
            // need it to be on none.
            RemoveFromDelayedOneShotList(source);
            source->Play(0, 0);
            if (source->m_bDeleteMark) {
                delete source;
            }
        }
    }
}

void CQelSoundInternal::RenderStreamFades() {
    uint32_t now = LowResolutionTimer();
    bool ramping = m_fCurrentAmbientScale != m_fAmbientRampStart;
    for (CQelLinkedListNode* pos = m_lStreaming.GetHeadPos(); pos != nullptr;) {
        CQelStreamingSoundSourceInternal* stream = Step(m_lStreaming, pos);
        if (ramping) {
            stream->SetVolume(stream->m_nVolume, 1, m_fCurrentAmbientScale);
        }
        if (stream->m_nFadeLength == 0) {
            continue;
        }
        uint32_t elapsed = Elapsed(now, stream->m_nFadeStart);
        // Handling the end first keeps elapsed below the length, so the subtraction below cannot
        // go under 0.
        if (elapsed >= stream->m_nFadeLength) {
            RemoveFromStreamingList(stream);
            stream->Stop(0);
        } else {
            uint32_t volume = stream->m_nVolume;
            // Multiplying before dividing keeps the integer fraction from becoming 0. Volume 100,
            // 500 ms into a 2000 ms fade, gives 100 - 25 = 75. m_nVolume must stay the unfaded
            // level, as each frame starts from it again.
            uint32_t faded = volume - volume * elapsed / stream->m_nFadeLength;
            stream->SetVolume(static_cast<uint8_t>(faded), 1, 1.0f);
        }
    }
}

void CQelSoundInternal::RenderPlayingSources() {
    bool ramping = m_fCurrentAmbientScale != m_fAmbientRampStart;
    for (CQelLinkedListNode* pos = m_lPlaying.GetHeadPos(); pos != nullptr;) {
        CQelSoundSourceInternal* source = Step(m_lPlaying, pos);
        if (source->IsPlaying()) {
            if (source->GetWithinRangeOfListener()) {
                if (ramping) {
                    source->SetVolume(source->m_nVolume, 1, m_fCurrentAmbientScale);
                }
            } else if (source->m_bEngineOwned) {
                // An engine-owned sound out of range is not cut off: it moves to the finished list
                // and is deleted once it stops playing.
                RemoveFromPlayingList(source);
                AddToFinishedList(source);
            } else {
                // ShutDownSource resets the list state, so it must come before the source is added
                // to the waiting list.
                source->ShutDownSource();
                if (source->m_bLooping) {
                    AddToNonPlayingLoopingList(source);
                }
            }
        } else if (source->m_bPaused) {
            // Paused sounds wait on the list for the resume.
        } else if (source->m_bEngineOwned) {
            RemoveFromPlayingList(source);
            // A source that is also on the finished list is deleted by RenderFinishedOneShots;
            // deleting it here too would free it twice.
            if (source->m_pFinishedPos == nullptr) {
                delete source;
            }
        } else {
            // The game owns this object, so it gives up its voice and data but is not deleted.
            source->ShutDownSource();
        }
    }
}

void CQelSoundInternal::RenderFinishedOneShots() {
    for (CQelLinkedListNode* pos = m_lFinishedOneShots.GetHeadPos(); pos != nullptr;) {
        // Step moves pos on, so the node to remove is kept here.
        CQelLinkedListNode* at = pos;
        CQelSoundSourceInternal* source = Step(m_lFinishedOneShots, pos);
        if (!source->IsPlaying()) {
            m_lFinishedOneShots.Remove(at);
            source->m_pFinishedPos = nullptr;
            delete source;
        }
    }
}

// Next node of the round-robin walk: past a list's end, the other list's
// head (or this list's head again when the other is empty).
CQelLinkedListNode* CQelSoundInternal::OcclusionNext(CQelLinkedListNode* node, int* list) {
    if (node != nullptr && node->m_pNext != nullptr) {
        return node->m_pNext;
    }
    // List 1 is the playing list and 2 the streaming list. The number changes just when the other
    // list has a head, so it matches the list of the node returned.
    CQelLinkedListNode* other = *list == 1 ? m_lStreaming.GetHeadPos() : m_lPlaying.GetHeadPos();
    if (other != nullptr) {
        *list = *list == 1 ? 2 : 1;
        return other;
    }
    return *list == 1 ? m_lPlaying.GetHeadPos() : m_lStreaming.GetHeadPos();
}

int CQelSoundInternal::OcclusionVisit(CQelLinkedListNode* node, int list) {
    uint32_t now = NowMs();
    // The number decides how the node's data is cast, so node and list must belong together.
    if (list == 1) {
        CQelSoundSourceInternal* s = static_cast<CQelSoundSourceInternal*>(node->m_pData);
        if (!s->IsPlaying() || !s->m_b3D || s->m_bEngineOwned) {
            return 0;
        }
        UpdateOcclusion(*this, s, now);
        return 1;
    }
    CQelStreamingSoundSourceInternal* s = static_cast<CQelStreamingSoundSourceInternal*>(node->m_pData);
    if (!s->IsPlaying() || !s->m_b3D) {
        return 0;
    }
    UpdateOcclusion(*this, s, now);
    return 1;
}

void CQelSoundInternal::OcclusionRender(uint32_t) {
    if (m_pOcclusionPos == nullptr) {
        m_pOcclusionPos = m_lPlaying.GetHeadPos();
        m_nOcclusionList = 1;
        if (m_pOcclusionPos == nullptr) {
            m_pOcclusionPos = m_lStreaming.GetHeadPos();
            m_nOcclusionList = 2;
        }
    }
    CQelLinkedListNode* first = m_pOcclusionPos;
    // The budget is tested before a visit, so the last one may overrun it. Times are in
    // milliseconds: a visit of 250 microseconds adds 0.25. The position is kept, and the next
    // frame goes on from there.
    while (m_pOcclusionPos != nullptr && m_fOcclusionSpent < m_fOcclusionBudget) {
        uint64_t start = NowUs();
        OcclusionVisit(m_pOcclusionPos, m_nOcclusionList);
        m_pOcclusionPos = OcclusionNext(m_pOcclusionPos, &m_nOcclusionList);
        m_fOcclusionSpent += static_cast<float>(NowUs() - start) / 1000.0f;
        // Back at the starting node, both lists have been walked, so time left over is not spent
        // on a second round.
        if (m_pOcclusionPos == first) {
            break;
        }
    }
    m_fOcclusionSpent = 0.0f;
}
