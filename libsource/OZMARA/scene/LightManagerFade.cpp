// The light manager's GL lights: the scene-wide sets with their fades, the
// per-object lights, the head light, and the shadow lights.
#include <algorithm>

#include "COzmInternal.h"
#include "COzmObjectLightContainer.h"
#include "Camera.h"
#include "Gob.h"
#include "LightManager.h"
#include "LightManagerInternal.h"
#include "OzmGL.h"
#include "OzmGLScene.h"
#include "OzmGlobals.h"
#include "OzmScene.h"

#include <GL/gl.h>

// Turns the ranked lights into GL lights, where a light's place in the list that was sent decides
// its GL slot. ControlLightsFade drives the scene-wide sets, with one weight per light and mode,
// while EnableHighestPriorityLightsFade keeps separate weights in each object's container. Both
// write the same three slots, so the scene-wide path empties the record of the last per-object
// send to force the next one through. DeltaT paces the fades, and cm_bLightManagerUpdated is
// raised when the set of lights changes. Ranking must be done first, since the sorted and shadow
// lists are only read here as input.
float lightfadespeed = 3.0f;
// Multiplied by DeltaT: a step of 0.1 seconds moves the weight by 0.3.
float lightshadowfadespeed = 3.0f;
// DeltaT is divided by this one, so a larger value makes the fade slower, the reverse of the two
// rates above.
float shadowfadespeed = 0.3f;
Vector headlightambient(0.2f, 0.2f, 0.2f);
Vector headlightdiffuse(0.8f, 0.8f, 0.8f);

namespace {

// GL_LIGHT1 + count up to GL_LIGHT3 off.
void DisableLightsFrom(int count) {
    // The bound is the three slots in use, not m_nMaxLights; a count of 3 or more switches nothing
    // off.
    for (int i = count; i < 3; ++i)
        OzmGlDisable(GL_LIGHT1 + i);
}

void SendLight(int index, PartLight* light, float scale) {
    OzmGlEnable(GL_LIGHT1 + index);
    SetLightGL(index, light->m_vWorldPosition, light->m_vColor * scale, light->m_fRadius, light->m_bAmbientOnly);
}

// Returns a reference so that callers change the weight in place. Each mode has its own field, so
// a light can be fading in one set and steady in the other.
float& Fade(PartLight* light, int mode) {
    return mode == 0 ? light->m_fWeight : light->m_fDynamicWeight;
}

float Raise(float value, float step) {
    return std::min(1.0f, value + step);
}

// The clamp lands on exactly 0, which the tests against 0.0f further down rely on.
float Lower(float value, float step) {
    return std::max(0.0f, value - step);
}

bool HeadLightOn() {
    // The undetermined state after a device start counts as on.
    return COzmInternal::m_nHeadLightEnabled != 0;
}

// Closes the gap by shifting and not by swapping in the last entry, since the order of the list is
// the order of the GL slots.
void RemoveAt(List<PartLight*>& list, int index) {
    for (int j = index; j + 1 < list.count; ++j)
        list[j] = list[j + 1];
    --list.count;
}

}  // namespace

void SetLightGL(int index, const Vector& position, const Vector& colour, const float& radius,
                const int& ambientOnly) {
    const unsigned light = GL_LIGHT1 + index;
    // Both branches write all three colours, because a slot keeps what the light before it left
    // there.
    if (ambientOnly != 0) {
        OzmGlLightfv(light, GL_AMBIENT, colour.x, colour.y, colour.z, 1.0f);
        OzmGlLightfv(light, GL_DIFFUSE, 0.0f, 0.0f, 0.0f, 1.0f);
        OzmGlLightfv(light, GL_SPECULAR, 0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        OzmGlLightfv(light, GL_AMBIENT, 0.0f, 0.0f, 0.0f, 1.0f);
        OzmGlLightfv(light, GL_DIFFUSE, colour.x, colour.y, colour.z, 1.0f);
        OzmGlLightfv(light, GL_SPECULAR, colour.x, colour.y, colour.z, 1.0f);
    }
    // The fourth value of 1 makes this a point light and not a directional one.
    OzmGlLightfv(light, GL_POSITION, position.x, position.y, position.z, 1.0f);
    // The floor keeps the division finite: radius 3 gives 9 / 18 = 0.5, and radius 0 is taken as
    // 0.1 and gives 450.
    const float r = std::max(radius, 0.1f);
    OzmGlLightf(light, GL_QUADRATIC_ATTENUATION, 9.0f / (2.0f * r * r));
}

void LightManager::EnableHighestPriorityLights(int count) {
    if (m_pSortedLights.count == 0)
        return;
    const int n = std::min(count, m_pSortedLights.count);
    for (int i = 0; i < n; ++i)
        SendLight(i, m_pSortedLights[i], m_pSortedLights[i]->m_fMultiplier);
    DisableLightsFrom(n);
    // The GL lights no longer show what the per-object step sent last.
    m_pLastGobLights.Reset();
    m_pLastGobWeights.Reset();
}

void LightManager::EnableLights() {
    ControlLightsFade(m_pEnabledLights, m_pPreviousSortedLights, m_pSortedLights, 0);
    if (HeadLightOn())
        EnableHeadLight();
    else
        OzmDisableHeadLight();
    m_nDynamicOnly = 0;
}

void LightManager::EnableLightsDynamicOnly() {
    static List<PartLight*> candidates;
    candidates.Reset();
    // Copies in ranked order, since ControlLightsFade reads the index of a candidate as its rank.
    for (int i = 0; i < m_pSortedLights.count; ++i)
        if (m_pSortedLights[i]->m_nDynamicType == 1)
            candidates.Add(m_pSortedLights[i]);
    ControlLightsFade(m_pEnabledDynamicLights, m_pPreviousCandidates, candidates, 1);
    if (HeadLightOn())
        EnableHeadLight();
    else
        OzmDisableHeadLight();
    m_nDynamicOnly = 1;
}

void LightManager::EnableHeadLight() {
    OzmGlLightfv(GL_LIGHT0, GL_AMBIENT, headlightambient.x, headlightambient.y, headlightambient.z, 1.0f);
    OzmGlLightfv(GL_LIGHT0, GL_DIFFUSE, headlightdiffuse.x, headlightdiffuse.y, headlightdiffuse.z, 1.0f);
    // Without a camera the head light keeps the position it was last given.
    if (CurrentCamera != nullptr) {
        const Vector eye = CurrentCamera->GetPosition();
        OzmGlLightfv(GL_LIGHT0, GL_POSITION, eye.x, eye.y, eye.z, 1.0f);
    }
    OzmEnableHeadLight();
}

// Works in a fixed order: fade the lights already on, evict to make room, add the missing ones,
// then sort and send. A candidate is wanted when its index is below the limit, so candidates must
// arrive sorted.
void LightManager::ControlLightsFade(List<PartLight*>& enabled, List<PartLight*>& previous,
                                     List<PartLight*>& candidates, int mode) {
    int limit = m_nMaxLights;
    if (m_pOnlyGob != nullptr) {
        int lead = 0;
        // Only the unbroken run at the front counts: with owners A, A, B, A and A selected, lead
        // is 2.
        while (lead < candidates.count && static_cast<COzmObject*>(candidates[lead]->m_pGob) == m_pOnlyGob)
            ++lead;
        limit = std::min(limit, lead);
    }
    const int before = enabled.count;
    bool changed = false;
    // Wanted lights rise, the others fade out; forgotten lights go at once.
    for (int i = enabled.count - 1; i >= 0; --i) {
        PartLight* light = enabled[i];
        const int at = LightListIndex(candidates, light);
        if (at >= 0 && at < limit) {
            float& f = Fade(light, mode);
            if (f < 1.0f)
                f = Raise(f, DeltaT);
        } else if (at >= 0 || LightListHolds(m_pAllLights, light)) {
            float& f = Fade(light, mode);
            // DeltaT is used without a rate, so a full fade takes one second. From 0.25 with steps
            // of 0.1 the weight goes to 0.15 and 0.05, and the next step removes the light.
            if (f - DeltaT < 0.0f) {
                f = 0.0f;
                // The loop runs backwards, so the entries shifted down by the removal have already
                // been handled.
                RemoveAt(enabled, i);
                changed = true;
            } else {
                f -= DeltaT;
            }
        } else {
            // The light is no longer known to the manager, so its pointer is only compared and its
            // fields are not touched.
            RemoveAt(enabled, i);
            changed = true;
        }
    }
    // Lights that switch on at once make room by evicting unwanted ones.
    int missing = 0;
    for (int i = 0; i < limit && i < candidates.count; ++i)
        if (!IsFading(candidates[i]) && !LightListHolds(enabled, candidates[i]))
            ++missing;
    // Stops when there is room for each missing light or when nothing is left to evict.
    while (limit - enabled.count < missing) {
        int evict = -1;
        for (int j = enabled.count - 1; j >= 0 && evict < 0; --j) {
            const int at = LightListIndex(candidates, enabled[j]);
            if (at < 0 || at > limit)
                evict = j;
        }
        if (evict < 0)
            break;
        RemoveAt(enabled, evict);
        changed = true;
    }
    for (int i = 0; i < limit && i < candidates.count && enabled.count < limit; ++i) {
        PartLight* light = candidates[i];
        float& f = Fade(light, mode);
        if (!LightListHolds(enabled, light)) {
            enabled.Add(light);
            // A fading light starts dark and gets its first step just below; any other starts at
            // full weight, where Raise holds it.
            f = IsFading(light) ? 0.0f : 1.0f;
            changed = true;
        }
        f = Raise(f, DeltaT);
    }
    // New lights were added at the end, so the list is sorted again before its indices become GL
    // slots.
    SortLights(enabled);
    if (changed || enabled.count != before)
        cm_bLightManagerUpdated = 1;
    for (int i = 0; i < enabled.count; ++i)
        SendLight(i, enabled[i], Fade(enabled[i], mode) * enabled[i]->m_fMultiplier);
    DisableLightsFrom(enabled.count);
    // The slots now hold the scene-wide set. Without this, the next per-object call could find its
    // lights unchanged and skip the send.
    m_pLastGobLights.Reset();
    m_pLastGobWeights.Reset();
    CopyList(previous, candidates);
}

// Fades towards the best count lights for one object, with the state kept in its container between
// calls. Without a container the lights are sent at once, unfaded.
void LightManager::EnableHighestPriorityLightsFade(int count, COzmObjectLightContainer* container) {
    if (container == nullptr) {
        EnableHighestPriorityLights(count);
        return;
    }
    const int top = std::max(0, std::min(count, m_pSortedLights.count));
    const float step = DeltaT * lightfadespeed;
    List<PartLight*>& lights = container->m_pLights;
    List<float>& weights = container->m_pWeights;
    // The two lists run in parallel, so missing weights are filled in before the first lookup by
    // index.
    while (weights.count < lights.count)
        weights.Add(0.0f);
    for (int i = lights.count - 1; i >= 0; --i) {
        PartLight* light = lights[i];
        const int at = LightListIndex(m_pSortedLights, light);
        float& w = weights[i];
        if (at >= 0 && at < top) {
            // Lights that do not fade jump straight to full weight, or to 0 and out of the list
            // below.
            w = IsFading(light) ? Raise(w, step) : 1.0f;
            continue;
        }
        w = IsFading(light) ? Lower(w, step) : 0.0f;
        if (w == 0.0f) {
            RemoveAt(lights, i);
            // The weights shift exactly as the lights did, or each later light would take its
            // neighbour's weight.
            for (int j = i; j + 1 < weights.count; ++j)
                weights[j] = weights[j + 1];
            --weights.count;
        }
    }
    // Lights still fading out hold their places, so with a count of 3 and three held, a new light
    // waits until one has gone. It enters at 0 and rises from the next call on.
    for (int i = 0; i < top && lights.count < count; ++i)
        if (!LightListHolds(lights, m_pSortedLights[i])) {
            lights.Add(m_pSortedLights[i]);
            weights.Add(0.0f);
        }

    // The shadow light changes over by fading out the old one first.
    PartLight* shadow = nullptr;
    // Takes the best-ranked shadow caster of the whole sorted list, even one beyond the first
    // count lights.
    for (int i = 0; i < m_pSortedLights.count && shadow == nullptr; ++i)
        if (m_pSortedLights[i]->m_bCastShadows != 0)
            shadow = m_pSortedLights[i];
    const float shadowStep = DeltaT * lightshadowfadespeed;
    float& shadowWeight = container->m_fDistinguishedWeight;
    if (shadow != nullptr) {
        if (container->m_pDistinguishedLight == nullptr || container->m_pDistinguishedLight == shadow) {
            container->m_pDistinguishedLight = shadow;
            shadowWeight = Raise(shadowWeight, shadowStep);
        } else {
            // With a step of 0.3 and an old weight of 0.5 the calls give 0.2, then 0; in that
            // second call the new light takes over and starts at 0.3.
            shadowWeight = Lower(shadowWeight, shadowStep);
            if (shadowWeight == 0.0f) {
                container->m_pDistinguishedLight = shadow;
                shadowWeight = std::min(1.0f, shadowStep);
            }
        }
    } else if (container->m_pDistinguishedLight != nullptr) {
        shadowWeight = Lower(shadowWeight, shadowStep);
        if (shadowWeight == 0.0f)
            container->m_pDistinguishedLight = nullptr;
    }

    // Weights are compared exactly, so during a fade each step is sent, and a settled set costs no
    // GL calls.
    bool same = m_pLastGobLights.count == lights.count && m_pLastGobWeights.count == lights.count;
    for (int i = 0; same && i < lights.count; ++i)
        same = m_pLastGobLights[i] == lights[i] && m_pLastGobWeights[i] == weights[i];
    if (!same) {
        CopyList(m_pLastGobLights, lights);
        CopyList(m_pLastGobWeights, weights);
        cm_bLightManagerUpdated = 1;
        for (int i = 0; i < lights.count; ++i) {
            // This is the field that Fade uses for mode 0, so a per-object send also moves the
            // starting point of the next scene-wide fade.
            lights[i]->m_fWeight = weights[i];
            SendLight(i, lights[i], weights[i]);
        }
        DisableLightsFrom(lights.count);
    }
    // From here on the sorted list matches the GL slots, which DisableThisLight and
    // EnableThisLight depend on. The ranking for this object is overwritten, so the next object
    // needs its own.
    CopyList(m_pSortedLights, lights);
}

int LightManager::DisableThisLight(PartLight* light) {
    // The index found is the GL slot, so the list has to be the one last sent; m_nDynamicOnly
    // tells which that is.
    const int at = LightListIndex(m_nDynamicOnly == 0 ? m_pSortedLights : m_pEnabledDynamicLights, light);
    if (at < 0)
        return 0;
    OzmGlDisable(GL_LIGHT1 + at);
    return 1;
}

int LightManager::EnableThisLight(PartLight* light) {
    const int at = LightListIndex(m_nDynamicOnly == 0 ? m_pSortedLights : m_pEnabledDynamicLights, light);
    if (at < 0)
        return 0;
    // Only switches the slot on again; position and colour are not sent, so the slot must still
    // hold this light.
    OzmGlEnable(GL_LIGHT1 + at);
    return 1;
}

void LightManager::DisableBumpMapLights() {
    for (int i = 0; i < m_pBumpMapLights.count; ++i)
        DisableThisLight(m_pBumpMapLights[i]);
    m_bBumpLightsOff = true;
    cm_bLightManagerUpdated = 1;
}

void LightManager::EnableBumpMapLights() {
    for (int i = 0; i < m_pBumpMapLights.count; ++i)
        EnableThisLight(m_pBumpMapLights[i]);
    cm_bLightManagerUpdated = 1;
    m_bBumpLightsOff = false;
}

// Every mode returns the same member list, which the next call empties, so the result has to be
// used before then.
List<PartLight*>* LightManager::GetShadowLights(int mode) {
    List<PartLight*>& chosen = m_pChosenShadowLights;
    chosen.Reset();
    if (mode == 2) {
        PartLight* best = nullptr;
        // A light without a node counts as 5 and can still be chosen; a priority of 6 or more
        // cannot. On a tie the light added first stays.
        int bestPriority = 6;
        for (int i = 0; i < m_pAllLights.count; ++i) {
            PartLight* light = m_pAllLights[i];
            if (light->m_bCastShadows == 0 || light->m_bAmbientOnly != 0)
                continue;
            // Dynamic lights qualify only with a radius of at least 1000; those of type 0 qualify
            // at any radius.
            if (!(light->m_fRadius >= 1000.0f || light->m_nDynamicType == 0))
                continue;
            MdlNodeLight* node = LightNode(light);
            const int priority = node != nullptr ? node->m_nLightPriority : 5;
            if (priority < bestPriority) {
                best = light;
                bestPriority = priority;
            }
        }
        if (best != nullptr)
            chosen.Add(best);
        m_pMainShadowLight = best;
        return &chosen;
    }
    // Each mode remembers its own choice, so calls in one mode do not restart the fades of the
    // other.
    List<PartLight*>& previous = mode == 1 ? m_pPreviousDynamicShadowLights : m_pPreviousShadowLights;
    for (int i = 0; i < m_pShadowLights.count && chosen.count < m_nMaxShadowLights; ++i) {
        PartLight* light = m_pShadowLights[i];
        if (light->m_fPriorityDistance > 1.0f || (mode == 1 && light->m_nDynamicType == 0))
            continue;
        chosen.Add(light);
        // Mode 1 takes a single light, whatever m_nMaxShadowLights allows.
        if (mode == 1)
            break;
    }
    for (int i = 0; i < chosen.count; ++i)
        if (!LightListHolds(previous, chosen[i]))
            chosen[i]->m_fShadowFade = 0.0f;
    const int kept = std::min(previous.count, m_nMaxShadowLights);
    for (int i = 0; i < kept; ++i) {
        PartLight* light = previous[i];
        if (LightListHolds(chosen, light))
            continue;
        // Lowered by two steps because the last loop raises every chosen light by one. With DeltaT
        // 0.03 and shadowfadespeed 0.3 a step is 0.1, so a fade of 0.5 drops to 0.3 and ends at
        // 0.4.
        light->m_fShadowFade = Lower(light->m_fShadowFade, 2.0f * DeltaT / shadowfadespeed);
        // Lights on their way out go to the front, so the cut below removes the new ones. With a
        // limit of 1 the old shadow finishes fading before the new one appears.
        if (light->m_fShadowFade > 0.0f)
            chosen.Insert(light, 0);
    }
    if (chosen.count > m_nMaxShadowLights)
        chosen.count = std::max(0, m_nMaxShadowLights);
    for (int i = 0; i < chosen.count; ++i)
        chosen[i]->m_fShadowFade = Raise(chosen[i]->m_fShadowFade, DeltaT / shadowfadespeed);
    // Holds the list after the cut, so a new light that was cut counts as new again next time and
    // starts from 0.
    CopyList(previous, chosen);
    return &chosen;
}
