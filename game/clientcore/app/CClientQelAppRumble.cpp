// Controller rumble: patterns started by index, played as instances and
// mixed each frame into the game pad's two motors; patterns chosen by
// rule-table rows and cut off by distance.
#include <cstdio>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVRules.h"
#include "CQelInput.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"

namespace {

// Game pad 0, and the duration handed to the input layer with every
// setting (the next frame sets the motors again long before it ends).
constexpr int kRumblePad = 0;
constexpr unsigned kRumbleDurationMs = 600000;
// Used when a row has no readable cut-off; in the units of world positions.
constexpr float kDefaultCutOff = 10.0f;

// The values are remembered even when there is no input layer, so m_aRumbleMotors shows the last
// mix asked for.
void SetMotors(CClientQelAppInternal& app, float first, float second) {
    app.m_aRumbleMotors[0] = first;
    app.m_aRumbleMotors[1] = second;
    if (g_pQelInput != nullptr)
        g_pQelInput->SetRumble(kRumblePad, first, second, kRumbleDurationMs);
}

}  // namespace

// If the table cannot be loaded, the patterns already held stay, and their count is returned.
int CClientQelAppInternal::LoadRumblePatterns() {
    C2DA table{CResRef("rumble")};
    if (!table.Load2DArray())
        return m_aRumblePatterns.m_nCount;
    return CQVRumblePattern::ReadTable(table, m_aRumblePatterns);
}

// Answers 1 when an instance was started, and 0 for a bad index or a looping pattern that is
// already running. Patterns that do not loop may overlap themselves, one instance per call.
int CClientQelAppInternal::PlayRumblePattern(int index) {
    if (index < 0 || index >= m_aRumblePatterns.m_nCount)
        return 0;
    if (m_aRumblePatterns[index].m_bLooping) {
        for (int i = 0; i < m_aRumbleInstances.m_nCount; ++i) {
            if (m_aRumbleInstances[i].m_nPattern == index)
                return 0;
        }
    }
    CQVRumbleInstance instance;
    instance.m_nPattern = index;
    instance.m_fTime = 0.0f;
    // Makes the first update sample the pattern at time 0 instead of skipping ahead by a frame.
    // With frames of 0.05 the samples fall at 0, 0.05 and 0.10.
    instance.m_bJustStarted = 1;
    m_aRumbleInstances.Add(instance);
    return 1;
}

// Removes the first matching instance only; a pattern started three times needs three calls. The
// motors keep their setting until the next UpdateRumble.
int CClientQelAppInternal::StopRumblePattern(int index) {
    for (int i = 0; i < m_aRumbleInstances.m_nCount; ++i) {
        if (m_aRumbleInstances[i].m_nPattern == index) {
            m_aRumbleInstances.DelIndex(i);
            return 1;
        }
    }
    return 0;
}

void CClientQelAppInternal::UpdateRumble(float dt) {
    const int obscured = m_pInGameGui != nullptr &&
                         (m_pInGameGui->IsGlobalFadeObscuring() || m_pInGameGui->IsGlobalFading());
    // Silence here is a pause, not a stop: the instances are neither advanced nor removed and go
    // on where they were. Written as a negated comparison, the test also catches a frame time that
    // is not a number.
    if (!(dt > 0.0f) || m_bAreaNotReady || obscured || GetLoadScreenVisible()) {
        SetMotors(*this, 0.0f, 0.0f);
        return;
    }
    float first = 0.0f, second = 0.0f;
    // Last to first; finished instances are dropped in one pass that keeps
    // the others in start order, so a frame costs one step per instance.
    CQVRumbleInstance* instances = m_aRumbleInstances.m_pData;
    const int count = m_aRumbleInstances.m_nCount;
    int finished = 0;
    for (int i = count - 1; i >= 0; --i) {
        CQVRumbleInstance& instance = instances[i];
        if (instance.m_bJustStarted)
            instance.m_bJustStarted = 0;
        else
            instance.m_fTime += dt;
        float a = 0.0f, b = 0.0f;
        const int pattern = instance.m_nPattern;
        const int running = pattern >= 0 && pattern < m_aRumblePatterns.m_nCount &&
                            m_aRumblePatterns[pattern].GetMagnitudes(instance.m_fTime, a, b);
        if (!running) {
            // The pattern index doubles as the mark for removal: -1 means finished. Deleting is
            // left to the pass below, so the array does not shift under this loop.
            instance.m_nPattern = -1;
            ++finished;
            continue;
        }
        // Each motor takes the strongest request, not the sum: 0.4 and 0.7 give 0.7, so
        // overlapping patterns do not add up.
        first = a > first ? a : first;
        second = b > second ? b : second;
    }
    if (finished != 0) {
        // Moves the survivors forward in place. Patterns 3, -1, 5 become 3, 5 with a count of 2,
        // and the start order that StopRumblePattern searches in is kept.
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            if (instances[i].m_nPattern >= 0)
                instances[kept++] = instances[i];
        }
        m_aRumbleInstances.m_nCount = kept;
    }
    SetMotors(*this, first, second);
}

void CClientQelAppInternal::LookUpAndPerformRumbleWithCutOff(int row, uint8_t table, const Vector& position) {
    CTwoDimArrays* arrays = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    if (arrays == nullptr || (table != 0 && table != 1))
        return;
    C2DA* rows = table == 1 ? arrays->m_pVisualEffectTable : arrays->m_pFootstepSoundsTable;
    if (rows == nullptr)
        return;
    char label[16];
    std::snprintf(label, sizeof(label), "%d", row);
    const CQelString rowLabel(label);
    // Table 1 is looked up by row label and table 0 by row index, which is why the number is also
    // turned into text above.
    int pattern = 0;
    const int read = table == 1 ? rows->GetINTEntry(rowLabel, CQelString("RumblePattern"), &pattern)
                                : rows->GetINTEntry(row, CQelString("RumblePattern"), &pattern);
    CQVCCreature* player = GetPlayerCreature();
    if (!read || player == nullptr)
        return;
    float cutOff = kDefaultCutOff;
    const int readCutOff = table == 1 ? rows->GetFLOATEntry(rowLabel, CQelString("RumbleCutOff"), &cutOff)
                                      : rows->GetFLOATEntry(row, CQelString("RumbleCutOff"), &cutOff);
    if (!readCutOff)
        cutOff = kDefaultCutOff;
    // Distance is measured from the player, but during a conversation from the sound listener,
    // when there is a sound system to ask.
    Vector reference = player->m_vPosition;
    if (m_pInGameGui != nullptr && m_pInGameGui->GetGlobalDialogState() != 0 && g_pQelSound != nullptr)
        g_pQelSound->GetListenerPosition(reference);
    const Vector offset = position - reference;
    // Both sides are squared, which saves the root. With a cut-off of 10, an offset of (6, 8, 0)
    // gives 100 against 100 and still plays. PlayRumblePattern turns away an index that the table
    // got wrong.
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z <= cutOff * cutOff)
        PlayRumblePattern(pattern);
}

// ---- The facade ----

int CClientQelApp::PlayRumblePattern(int pattern) {
    return m_pcInternal->PlayRumblePattern(pattern);
}

int CClientQelApp::StopRumblePattern(int pattern) {
    return m_pcInternal->StopRumblePattern(pattern);
}

void CClientQelApp::UpdateRumble(float dt) {
    m_pcInternal->UpdateRumble(dt);
}

void CClientQelApp::LookUpAndPerformRumbleWithCutOff(int row, int table, const Vector& position) {
    // Tested before the narrowing: 257 would otherwise become 1 and pass for the visual effect
    // table.
    if (table == 0 || table == 1)
        m_pcInternal->LookUpAndPerformRumbleWithCutOff(row, static_cast<uint8_t>(table), position);
}
