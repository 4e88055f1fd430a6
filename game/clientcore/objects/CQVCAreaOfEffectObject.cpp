/*
 * Runs a lasting area effect: models scattered at random over a circle or rectangle, a looping
 * sound and an optional central effect, all described by one table row. LoadEffect reads the row,
 * builds the instances and staggers their first appearance. AIUpdate then drives them frame by
 * frame; an instance goes through phases 1, 2 and 3, tracked in parallel arrays indexed like the
 * wrappers, and is placed anew after phase 3. StopEffect sends the instances to phase 3 and bars
 * new placements; later updates mark the object finished, let it linger and delete it.
 */
#include "CQVCAreaOfEffectObject.h"

#include <cmath>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCAnimBaseVisualEffect.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCVisualEffect.h"
#include "CQVCWorldObjectServices.h"
#include "CQVRules.h"
#include "CQelSoundSource.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"

namespace {

constexpr uint8_t kSoundGroup = 12;
constexpr float kSoundHeight = 1.5f;
// More instances than this in one group are not made: a table cell cannot
// ask for an unbounded number of models.
constexpr int32_t kMaxGroupCount = 256;

C2DA* Persistent() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
               ? g_pRules->m_p2DArrays->m_pPersistentVisualEffectTable
               : nullptr;
}

C2DA* VisualEffects() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
               ? g_pRules->m_p2DArrays->m_pVisualEffectTable
               : nullptr;
}

bool Empty(const CQelString& text) {
    return text.CStr()[0] == '\0';
}

int IntCell(C2DA* table, int row, const char* column) {
    int value = 0;
    // A null table and a failed read both give 0, so callers need no check of their own.
    if (table == nullptr || !table->GetINTEntry(row, CQelString(column), &value)) {
        return 0;
    }
    return value;
}

// The caller picks the fallback because 0 does not suit every column: a radius falls back to 1.0,
// an edge weight to 0.0.
float FloatCell(C2DA* table, int row, const char* column, float missing) {
    float value = 0.0f;
    if (table == nullptr || !table->GetFLOATEntry(row, CQelString(column), &value)) {
        return missing;
    }
    return value;
}

// trunc(value × 100) as an integer; 0 for values no integer holds.
int64_t Hundredths(float value) {
    // Truncation works on the stored float: a cell of 0.35 is held as slightly less and gives 34,
    // not 35. The range test guards the cast, which is undefined for a double that int64_t cannot
    // hold; NaN fails the test too.
    const double scaled = std::trunc(static_cast<double>(value) * 100.0);
    return scaled > -9.0e18 && scaled < 9.0e18 ? static_cast<int64_t>(scaled) : 0;
}

// One draw of R mod trunc(x × scale), over 100. A modulus below 1 (a
// degenerate size) gives 0; the draw is consumed all the same.
float Draw(float x, double scale) {
    const int r = rand_wincompatible();
    const double modulus = std::trunc(static_cast<double>(x) * scale);
    // The negated form also catches NaN, which a plain "modulus < 1.0" would let through to the
    // cast.
    if (!(modulus >= 1.0)) {
        return 0.0f;
    }
    // Casting such a modulus to int would be undefined. A non-negative r is smaller than it
    // anyway, so r is its own remainder.
    if (modulus > 2147483647.0) {
        return static_cast<float>(r) / 100.0f;
    }
    return static_cast<float>(r % static_cast<int>(modulus)) / 100.0f;
}

// For a non-negative draw, U(5.0) uses modulus 500 and gives 0.00 to 4.99 in steps of 0.01.
float U(float x) {
    return Draw(x, 100.0);
}

// Half the span of U: H(5.0) uses modulus 250 and gives 0.00 to 2.49, a distance from the middle
// of a side 5 long.
float H(float x) {
    return Draw(x, 50.0);
}

// An even r negates the value, an odd r keeps it.
float Side(float value, int r) {
    return (r % 2) == 0 ? -value : value;
}

// The other leg of a right triangle with hypotenuse r: 5 and 3 give 4. When a reaches past r the
// result is 0, not the NaN of a negative root.
float RootOfDifference(float r, float a) {
    const float square = r * r - a * a;
    return square > 0.0f ? std::sqrt(square) : 0.0f;
}

// "DEFAULT" names the current area's default map; empty when there is none.
CResRef ResolveEnvMap(const CResRef& texture) {
    if (CQelString(texture.GetResRefStr()).CompareNoCase("DEFAULT") == 0) {
        return texture;
    }
    CQVCModule* module =
        g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    return module != nullptr && module->m_pArea != nullptr ? module->m_pArea->m_cDefaultEnvMap : CResRef();
}

}  // namespace

CQVCAreaOfEffectObject::CQVCAreaOfEffectObject(uint64_t id) : CQVCObject(OBJECT_TYPE_AREAOFEFFECTOBJECT, id) {
    m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    m_vPosition = Vector(0.0f, 0.0f, 0.0f);
    CWorldTimer* timer =
        g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr;
    if (timer != nullptr) {
        // Slot 0 holds the day and slot 1 the time, the same pair AIUpdate stores at its end.
        timer->GetWorldTime(&m_nUpdateTimes[0], &m_nUpdateTimes[1]);
    }
}

CQVCAreaOfEffectObject::~CQVCAreaOfEffectObject() {
    // UnloadModel leaves the duration sound alone, so it has to be stopped and freed here.
    if (m_pDurationSound != nullptr) {
        m_pDurationSound->Stop();
        delete m_pDurationSound;
        m_pDurationSound = nullptr;
    }
    CQVCAreaOfEffectObject::UnloadModel();
}

CQVCAnimBaseVisualEffect* CQVCAreaOfEffectObject::GetInstance(int instance) const {
    if (m_pAnimBase == nullptr || instance < 0 || instance >= m_nInstanceCount) {
        return nullptr;
    }
    // m_pAnimBase points at the first element of an array of the derived wrapper. The cast must
    // come before the addition, or the step would be the size of the base class.
    return static_cast<CQVCAnimBaseVisualEffect*>(m_pAnimBase) + instance;
}

int CQVCAreaOfEffectObject::GetGroup(int instance) const {
    if (instance < 0) {
        return -1;
    }
    // Instances are numbered group after group, and end is the first index past the current group.
    // With counts 2, 3 and 1, instance 4 fails 4 < 2, passes 4 < 5 and belongs to group 1;
    // instance 6 belongs to none and gives -1.
    int32_t end = 0;
    for (int group = 0; group < kGroups; ++group) {
        end += m_aGroupCounts[group];
        if (instance < end) {
            return group;
        }
    }
    return -1;
}

int CQVCAreaOfEffectObject::LoadEffect(int row) {
    C2DA* table = Persistent();
    m_bOrientWithGround = IntCell(table, row, "OrientWithGround");
    const CQelString durationVfx = QVCEffects::TextCell(table, row, "DurationVFX");
    if (!Empty(durationVfx)) {
        const CQelString model = QVCEffects::FirstModelCell(VisualEffects(), durationVfx);
        if (Empty(model)) {
            // A central effect that is named but has no model cell fails the load. If the model
            // cell exists but the model does not load, the object goes on without the effect.
            return 0;
        }
        CQVCVisualEffect* effect = new CQVCVisualEffect(0);
        if (effect->LoadModel(CResRef(model.CStr()), 255, 8)) {
            // The scene is joined later, in the first AIUpdate that finds this flag at 0.
            m_bDurationEffectAttached = 0;
            effect->m_bEndAfterImpact = 0;
            effect->m_bDeleteWhenDone = 0;
            effect->SetAnimation(static_cast<uint16_t>(1));
            m_pDurationEffect = effect;
        } else {
            delete effect;
        }
    }
    // Only the first letter counts. Any letter but R or C leaves the sizes as they were, and
    // SetInstanceRandomPosition then puts the instances at the centre.
    m_cShape = QVCEffects::TextCell(table, row, "SHAPE").CStr()[0];
    if (m_cShape == 'R') {
        m_fWidth = FloatCell(table, row, "WIDTH", 1.0f);
        m_fLength = FloatCell(table, row, "LENGTH", 1.0f);
    } else if (m_cShape == 'C') {
        m_fRadius = FloatCell(table, row, "RADIUS", 1.0f);
    }
    const int highQuality = g_cQVCObjectServices.GetHighQualityEffects != nullptr
                                ? g_cQVCObjectServices.GetHighQualityEffects()
                                : 1;
    CResRef models[kGroups];
    // LoadGroups must come first: it fills the model names and the group counts from which the
    // instance total is summed.
    LoadGroups(row, highQuality, models);
    m_nFrameTime = 0;
    const CQelString oneShot = QVCEffects::TextCell(table, row, "SoundOneShot");
    if (!Empty(oneShot)) {
        m_cOneShotSound = CResRef(oneShot.CStr());
    }
    // Kept as a percentage for a comparison with rand % 100: a cell of 0.25 gives 25, and 1.0
    // gives 100, which always passes.
    m_nOneShotChance =
        static_cast<int32_t>(Hundredths(FloatCell(table, row, "SoundOneShotPercentage", 0.0f)));
    m_nInstanceCount = m_aGroupCounts[0] + m_aGroupCounts[1] + m_aGroupCounts[2];
    if (m_nInstanceCount <= 0) {
        m_nInstanceCount = 0;
        return 1;
    }
    LoadInstances(models);
    // This has to follow LoadInstances, since SetEnvMap does nothing while there are no wrappers.
    if (row == 7) {
        SetEnvMap(1, 1, CResRef("DEFAULT"));
    }
    m_nEffectRow = row;
    return 1;
}

void CQVCAreaOfEffectObject::LoadGroups(int row, int highQuality, CResRef* models) {
    static const char* const kModel[kGroups] = {"MODEL01", "MODEL02", "MODEL03"};
    static const char* const kModelMin[kGroups] = {"MODELMIN01", "MODELMIN02", "MODELMIN03"};
    static const char* const kCount[kGroups] = {"NUMACT01", "NUMACT02", "NUMACT03"};
    static const char* const kDuration[kGroups] = {"DURATION01", "DURATION02", "DURATION03"};
    static const char* const kEdge[kGroups] = {"EDGEWGHT01", "EDGEWGHT02", "EDGEWGHT03"};
    C2DA* table = Persistent();
    for (int group = 0; group < kGroups; ++group) {
        // Low quality tries the MODELMIN column first and falls back to the MODEL column when that
        // cell is empty; high quality goes straight to MODEL.
        CQelString model = highQuality ? CQelString() : QVCEffects::TextCell(table, row, kModelMin[group]);
        if (Empty(model)) {
            model = QVCEffects::TextCell(table, row, kModel[group]);
        }
        models[group] = CResRef(model.CStr());
        const int32_t count = IntCell(table, row, kCount[group]);
        m_aGroupCounts[group] = count < 0 ? 0 : (count > kMaxGroupCount ? kMaxGroupCount : count);
        m_aGroupDurations[group] = IntCell(table, row, kDuration[group]);
        // Kept to its low byte as stored, then capped: 3.0 gives 44.
        const uint8_t weight =
            static_cast<uint8_t>(Hundredths(FloatCell(table, row, kEdge[group], 0.0f)) & 0xFF);
        // Negative cells wrap as well: -0.5 gives -50, whose low byte is 206, and is capped at
        // 100.
        m_aEdgeWeights[group] = weight > 100 ? 100 : weight;
    }
}

void CQVCAreaOfEffectObject::LoadInstances(const CResRef* models) {
    const int count = m_nInstanceCount;
    // The trailing parentheses zero the arrays, and the zeros have a meaning: no timer running,
    // not yet started, no phase. An instance whose model fails to load keeps move timer 0 and is
    // therefore never placed.
    m_pDurationTimers = new uint32_t[count]();
    m_pMoveTimers = new uint32_t[count]();
    m_pPhaseTimeLeft = new uint32_t[count]();
    m_pStarted = new int32_t[count]();
    m_pCurrentPhase = new uint16_t[count]();
    m_pAnimBase = new CQVCAnimBaseVisualEffect[count];
    int32_t groupStart = 0;
    int group = 0;
    for (int i = 0; i < count; ++i) {
        // A loop rather than a single step, so that empty groups are passed over: with counts 0, 2
        // and 1, instance 0 lands in group 1. The numbering must agree with GetGroup.
        while (group < kGroups - 1 && i >= groupStart + m_aGroupCounts[group]) {
            groupStart += m_aGroupCounts[group];
            ++group;
        }
        CQVCAnimBaseVisualEffect* wrapper = GetInstance(i);
        if (!wrapper->LoadModel(models[group], 255)) {
            continue;
        }
        // The start is staggered by place within the group: 1, 300, 600 for the first group, 300,
        // 700, 1100 for the second and 700, 1050, 1400 for the third. The very first gets 1
        // because 0 means that no move is pending.
        const uint32_t place = static_cast<uint32_t>(i - groupStart);
        if (group == 0) {
            m_pMoveTimers[i] = place == 0 ? 1 : 300 * place;
        } else if (group == 1) {
            m_pMoveTimers[i] = 300 + 400 * place;
        } else {
            m_pMoveTimers[i] = 700 + 350 * place;
        }
        wrapper->Hilite(Vector(1.0f, 1.0f, 1.0f), 3, 0);
    }
}

void CQVCAreaOfEffectObject::UnloadModel() {
    delete[] m_pDurationTimers;
    delete[] m_pMoveTimers;
    delete[] m_pPhaseTimeLeft;
    delete[] m_pStarted;
    delete[] m_pCurrentPhase;
    m_pDurationTimers = nullptr;
    m_pMoveTimers = nullptr;
    m_pPhaseTimeLeft = nullptr;
    m_pStarted = nullptr;
    m_pCurrentPhase = nullptr;
    if (m_pAnimBase != nullptr) {
        // The array was allocated as the derived wrapper, so it must be deleted through that type;
        // delete[] through the base pointer is undefined.
        CQVCAnimBaseVisualEffect* wrappers = static_cast<CQVCAnimBaseVisualEffect*>(m_pAnimBase);
        for (int i = 0; i < m_nInstanceCount; ++i) {
            wrappers[i].UnloadModel();
        }
        delete[] wrappers;
        m_pAnimBase = nullptr;
    }
    // The count is cleared only after the loop above has used it. With 0 here and null pointers,
    // GetInstance refuses every index, the instance loops do nothing and a second unload is
    // harmless.
    m_nInstanceCount = 0;
    delete m_pDurationEffect;
    m_pDurationEffect = nullptr;
}

void CQVCAreaOfEffectObject::UnloadModel(uint8_t part) {
    if (part == 255) {
        UnloadModel();
    }
}

int CQVCAreaOfEffectObject::SetEnvMap(int on, int remember, const CResRef& texture) {
    if (m_pAnimBase == nullptr) {
        return 0;
    }
    const CResRef map = ResolveEnvMap(texture);
    if (map.GetResRefStr()[0] == '\0' && texture.GetResRefStr()[0] != '\0') {
        return 0;
    }
    for (int i = 0; i < m_nInstanceCount; ++i) {
        GetInstance(i)->SetEnvMap(on, remember, map);
    }
    return 1;
}

int CQVCAreaOfEffectObject::SetEnvMap(uint8_t part, int on, int remember, const CResRef& texture) {
    return part == 255 ? SetEnvMap(on, remember, texture) : 0;
}

// Phases 1 and 3 are timed by the length of their animation, and AIUpdate acts when that time runs
// out: 1 leads to 2, and 3 re-arms the move timer. Phase 2 has no phase time; it ends through the
// duration timer or StopEffect.
void CQVCAreaOfEffectObject::SetAnimation(uint16_t phase, int instance) {
    CQVCAnimBaseVisualEffect* wrapper = GetInstance(instance);
    if (wrapper == nullptr) {
        return;
    }
    m_pCurrentPhase[instance] = phase;
    if (phase == 1 || phase == 3) {
        m_pPhaseTimeLeft[instance] = QVCEffects::PhaseMs(wrapper->GetAnimationLength(phase));
        wrapper->SetAnimation(phase, 1.0f, 1, 0.0f);
    } else {
        m_pPhaseTimeLeft[instance] = 0;
        wrapper->SetAnimation(phase, 1.0f, 0, 0.0f);
    }
}

void CQVCAreaOfEffectObject::SetMoveTimer(uint32_t ms, COzmObject* model) {
    for (int i = 0; i < m_nInstanceCount; ++i) {
        // The instance is found by its model pointer, and only the first match gets the time.
        if (GetInstance(i)->GetModel(255) == model) {
            m_pMoveTimers[i] = ms;
            return;
        }
    }
}

void CQVCAreaOfEffectObject::ResetTimer(int instance) {
    const int group = GetGroup(instance);
    if (group < 0 || instance >= m_nInstanceCount || m_pDurationTimers == nullptr) {
        return;
    }
    const int32_t duration = m_aGroupDurations[group];
    // A group duration of 0 or less leaves the timer at 0, and such an instance then stays in
    // phase 2 until StopEffect.
    m_pDurationTimers[instance] = duration > 0 ? static_cast<uint32_t>(duration) : 0;
}

void CQVCAreaOfEffectObject::StartSounds() {
    C2DA* table = Persistent();
    const CQelString impact = QVCEffects::TextCell(table, m_nEffectRow, "SoundImpact");
    const CQelString duration = QVCEffects::TextCell(table, m_nEffectRow, "SoundDuration");
    QVCWorldObjects::PlaySound3D(CResRef(impact.CStr()), m_vPosition, kSoundHeight, kSoundGroup);
    // Frees the sound of an earlier call, so that calling this again does not leak one.
    delete m_pDurationSound;
    m_pDurationSound = new CQelSoundSource(CResRef(duration.CStr()));
    m_pDurationSound->Set3D(1);
    m_pDurationSound->SetPriorityGroup(kSoundGroup);
    m_pDurationSound->SetLooping(1);
    m_pDurationSound->SetPosition(m_vPosition, kSoundHeight);
    m_pDurationSound->Play();
    m_bSoundsStarted = 1;
}

void CQVCAreaOfEffectObject::AIUpdate() {
    unsigned day = 0;
    unsigned time = 0;
    const uint32_t frame = QVCWorldObjects::ReadFrameTime(this, &day, &time);
    if (m_oidLinkedTo != INVALID_OBJECT_ID) {
        CGameObjectArray* table = g_cQVCObjectServices.GetGameObjectArray != nullptr
                                      ? g_cQVCObjectServices.GetGameObjectArray()
                                      : nullptr;
        CGameObject* found = nullptr;
        CQVCObject* followed =
            table != nullptr && table->GetGameObject(m_oidLinkedTo, found) == CGameObjectArray::SUCCESS &&
                    found != nullptr
                ? found->AsQVCObject()
                : nullptr;
        if (followed != nullptr) {
            // Moving through SetPosition carries the placed models and the central effect along
            // with the followed object.
            SetPosition(followed->m_vPosition);
        }
    }
    if (!m_bSoundsStarted) {
        StartSounds();
    }
    for (int i = 0; i < m_nInstanceCount && m_pPhaseTimeLeft != nullptr; ++i) {
        if (m_pPhaseTimeLeft[i] == 0) {
            continue;
        }
        if (m_pPhaseTimeLeft[i] > frame) {
            m_pPhaseTimeLeft[i] -= frame;
            continue;
        }
        m_pPhaseTimeLeft[i] = 0;
        if (m_pCurrentPhase[i] == 3) {
            // 1 is the shortest pending move. UpdateInstancePosition, called further down, can
            // place the instance again in this same update, unless the effect is stopping.
            SetMoveTimer(1, GetInstance(i)->GetModel(255));
        } else if (m_pCurrentPhase[i] == 1) {
            SetAnimation(2, i);
        }
    }
    // m_bFinished is set inside UpdateInstancePosition, so the linger time starts to count in the
    // update after that one.
    if (m_bFinished) {
        if (m_nLingerTimeLeft <= frame) {
            m_nLingerTimeLeft = 0;
            AttachToScene(nullptr);
            if (!QVCWorldObjects::DeleteFromObjectTable(this)) {
                delete this;
            }
            // The object may already be deleted here, so no member may be touched past this point.
            return;
        }
        m_nLingerTimeLeft -= frame;
    } else {
        UpdateInstancePosition();
    }
    if (m_pDurationEffect != nullptr) {
        if (!m_bDurationEffectAttached) {
            m_pDurationEffect->AttachToScene(m_pScene);
            m_bDurationEffectAttached = 1;
        }
        m_pDurationEffect->AIUpdate();
    }
    if (m_pDurationSound != nullptr) {
        m_pDurationSound->SetPosition(m_vPosition, kSoundHeight);
    }
    m_nUpdateTimes[0] = day;
    m_nUpdateTimes[1] = time;
}

void CQVCAreaOfEffectObject::UpdateInstancePosition() {
    const uint32_t frame = m_nFrameTime;
    for (int i = 0; i < m_nInstanceCount && m_pAnimBase != nullptr; ++i) {
        // The duration runs only in phase 2. With 1000 left and frames of 40, 24 updates leave 40,
        // and the 25th starts phase 3.
        if (m_pDurationTimers[i] != 0 && m_pCurrentPhase[i] == 2) {
            if (m_pDurationTimers[i] > frame) {
                m_pDurationTimers[i] -= frame;
            } else {
                SetAnimation(3, i);
                m_pDurationTimers[i] = 0;
            }
        }
        if (m_pDurationTimers[i] != 0 || m_bStopping || m_pMoveTimers[i] == 0) {
            continue;
        }
        if (m_pMoveTimers[i] > frame) {
            m_pMoveTimers[i] -= frame;
            continue;
        }
        // When no ground is found the move timer keeps its value, so a later update tries again
        // with a new random point.
        if (!SetInstanceRandomPosition(i)) {
            continue;
        }
        CQVCAnimBaseVisualEffect* wrapper = GetInstance(i);
        // The model joins the scene only once it has a position, and only the first time round.
        if (!m_pStarted[i]) {
            wrapper->AttachToScene(m_pScene);
            m_pStarted[i] = 1;
        }
        SetAnimation(1, i);
        ResetTimer(i);
        // Without this the instance would be placed again in the next update. The end of phase 3
        // sets the timer again.
        m_pMoveTimers[i] = 0;
        if (m_cOneShotSound.GetResRefStr()[0] != '\0' && rand_wincompatible() % 100 < m_nOneShotChance) {
            if (COzmObject* model = wrapper->GetModel(255)) {
                QVCWorldObjects::PlaySound3D(m_cOneShotSound, model->GetPosition(), kSoundHeight,
                                             kSoundGroup);
            }
        }
    }
    const bool effectDone = m_pDurationEffect == nullptr || m_pDurationEffect->m_bDormant;
    // Stopping zeroes every duration timer, so every instance counts as
    // done from then on; an object with a duration effect alone finishes
    // too.
    if (m_bStopping && effectDone) {
        m_bFinished = 1;
    }
}

int CQVCAreaOfEffectObject::SetInstanceRandomPosition(int instance) {
    const int group = GetGroup(instance);
    if (GetInstance(instance) == nullptr || group < 0) {
        return 0;
    }
    // The weight is the number of remainders out of 100 that choose the rim: 0 chooses it for no
    // non-negative draw, 100 for every one.
    const bool rim = rand_wincompatible() % 100 < m_aEdgeWeights[group];
    float x = 0.0f;
    float y = 0.0f;
    if (m_cShape == 'C' && rim) {
        // The draws stand in separate statements because C++ does not fix the order in which
        // function arguments are evaluated. For radius 5, a size draw of 3.00 gives a second leg
        // of 4; with b odd, c even and a odd the point is (3, -4), exactly 5 from the centre.
        const int a = rand_wincompatible();
        const int b = rand_wincompatible();
        const float first = Side(U(m_fRadius), b);
        const int c = rand_wincompatible();
        const float second = Side(RootOfDifference(m_fRadius, first), c);
        x = a % 2 != 0 ? first : second;
        y = a % 2 != 0 ? second : first;
    } else if (m_cShape == 'R' && rim) {
        const int a = rand_wincompatible();
        const int b = rand_wincompatible();
        // An odd a picks a side parallel to the width. For width 4 and length 10, a draw of 1.5
        // with b even and c odd gives (-1.5, 5).
        const bool alongWidth = a % 2 != 0;
        const float first = Side(H(alongWidth ? m_fWidth : m_fLength), b);
        const int c = rand_wincompatible();
        const float second = Side((alongWidth ? m_fLength : m_fWidth) * 0.5f, c);
        x = alongWidth ? first : second;
        y = alongWidth ? second : first;
    } else if (m_cShape == 'C') {
        const int a = rand_wincompatible();
        const int b = rand_wincompatible();
        const float q = U(m_fRadius);
        // Radius 5 and q 3.5 with b odd give first 3, so the chord is 4. An r of 2.5 with c even
        // gives second -2, and an even a swaps them into (-2, 3).
        const float first = b % 2 != 0 ? q - 0.5f : 0.5f - q;
        const float chord = RootOfDifference(m_fRadius, first);
        const int c = rand_wincompatible();
        const float r = U(chord);
        const float second = c % 2 != 0 ? r - 0.5f : 0.5f - r;
        x = a % 2 != 0 ? first : second;
        y = a % 2 != 0 ? second : first;
    } else if (m_cShape == 'R') {
        // The sides are independent, so no draw for swapping the axes is needed. Width 4 and
        // length 10 with q 1.25, b odd, r 3 and c even give (0.75, -2.5).
        const int b = rand_wincompatible();
        const float q = H(m_fWidth);
        x = b % 2 != 0 ? q - 0.5f : 0.5f - q;
        const int c = rand_wincompatible();
        const float r = H(m_fLength);
        y = c % 2 != 0 ? r - 0.5f : 0.5f - r;
    }
    return PlaceOnGround(instance, Vector(x, y, 0.0f));
}

int CQVCAreaOfEffectObject::PlaceOnGround(int instance, const Vector& offset) {
    // Offsets are laid out for an object facing along +Y and are turned here to its real facing.
    const Vector candidate = m_vPosition + RotationArc(Vector(0.0f, 1.0f, 0.0f), m_vOrientation) * offset;
    Vector point;
    Vector normal;
    // The probe runs straight down from 10 above the point to 10 below it. Without a hit the
    // instance is left untouched and the caller learns of it through the 0.
    if (!QVCEffects::GroundHit(QVCEffects::CurrentScene(), candidate + Vector(0.0f, 0.0f, 10.0f),
                               candidate - Vector(0.0f, 0.0f, 10.0f), &point, &normal, nullptr)) {
        return 0;
    }
    CQVCAnimBaseVisualEffect* wrapper = GetInstance(instance);
    wrapper->SetPosition(point);
    if (m_bOrientWithGround) {
        wrapper->SetOrientation(RotationArc(Vector(0.0f, 0.0f, 1.0f), normal));
    }
    return 1;
}

void CQVCAreaOfEffectObject::SetPosition(const Vector& position) {
    COzmScene* scene = QVCEffects::CurrentScene();
    const Vector up(0.0f, 0.0f, 10.0f);
    Vector normal;
    if (m_pDurationEffect != nullptr) {
        m_pDurationEffect->SetPosition(position);
        if (scene != nullptr && m_bOrientWithGround && m_pDurationEffect->m_pAnimBase != nullptr &&
            QVCEffects::GroundHit(scene, position + up, position - up, nullptr, &normal, nullptr)) {
            m_pDurationEffect->m_pAnimBase->SetOrientation(RotationArc(Vector(0.0f, 0.0f, 1.0f), normal));
        }
    }
    // Taken from the old centre, which is why m_vPosition is overwritten last. Instances keep
    // their offsets: a centre going from (10, 10, 0) to (12, 10, 0) takes a model from (13, 9, 0)
    // to (15, 9, 0).
    const Vector move = position - m_vPosition;
    for (int i = 0; i < m_nInstanceCount; ++i) {
        CQVCAnimBaseVisualEffect* wrapper = GetInstance(i);
        COzmObject* model = wrapper != nullptr ? wrapper->GetModel(255) : nullptr;
        if (model == nullptr) {
            continue;
        }
        const Vector moved = model->GetPosition() + move;
        model->SetPosition(moved);
        // Only the tilt is taken from the ground here; the height is not fitted to it again.
        if (scene != nullptr && m_bOrientWithGround &&
            QVCEffects::GroundHit(scene, moved + up, moved - up, nullptr, &normal, nullptr)) {
            wrapper->SetOrientation(RotationArc(Vector(0.0f, 0.0f, 1.0f), normal));
        }
    }
    m_vPosition = position;
}

void CQVCAreaOfEffectObject::StopEffect() {
    const CQelString cessation = QVCEffects::TextCell(Persistent(), m_nEffectRow, "SoundCessation");
    QVCWorldObjects::PlaySound3D(CResRef(cessation.CStr()), m_vPosition, kSoundHeight, kSoundGroup);
    if (m_pDurationSound != nullptr) {
        m_pDurationSound->Stop();
        delete m_pDurationSound;
        m_pDurationSound = nullptr;
    }
    // From here on UpdateInstancePosition places nothing, even though the end of phase 3 still
    // sets the move timers.
    m_bStopping = 1;
    if (m_pDurationEffect != nullptr) {
        m_pDurationEffect->SetAnimation(static_cast<uint16_t>(3));
    }
    for (int i = 0; i < m_nInstanceCount; ++i) {
        SetAnimation(3, i);
        m_pDurationTimers[i] = 0;
    }
    // AIUpdate counts this down only once the object is finished, which also waits for a central
    // effect to become dormant.
    m_nLingerTimeLeft = kLingerMs;
}
