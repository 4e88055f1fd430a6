/*
 * Runs a free-standing effect through timed phases. LoadEffect reads the table row, moves the
 * camera and loads the one model; it comes first, because SetPosition and SetAnimation go by the
 * id and the ground flag it stores. SetAnimation starts a phase and sets m_nPhaseTimeLeft, which
 * AIUpdate counts down: a finished impact leads to the duration phase or to the ending, a finished
 * cessation to the ending. After kEndingMs the object deletes itself or goes dormant. The
 * QVCEffects helpers turn missing tables, cells and scenes into empty or zero results, so the
 * callers need few checks of their own.
 */
#include "CQVCVisualEffect.h"

#include <cmath>

#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CHitInfo.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCAnimBaseVisualEffect.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVRules.h"
#include "CQelSound.h"
#include "CQelSoundSource.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "Quaternion.h"

namespace {

constexpr uint8_t kVisualEffectSoundGroup = 13;
constexpr float kVisualEffectSoundHeight = 1.5f;

CGameObjectArray* VisualEffectObjectTable() {
    return g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray()
                                                              : nullptr;
}

// Null while the rules or their tables are not there; the readers in this file take that as a row
// with empty cells.
C2DA* VisualEffectVisualEffects() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
               ? g_pRules->m_p2DArrays->m_pVisualEffectTable
               : nullptr;
}

CQelString RowLabel(int id) {
    return CQelString(id);
}

// These ids are turned towards the player by SetPosition and lose the highlight that LoadModel
// gives.
bool FacesPlayer(int id) {
    return id == 39 || id == 40;
}

}  // namespace

namespace QVCEffects {

COzmScene* CurrentScene() {
    CQVCModule* module =
        g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    return module != nullptr && module->m_pArea != nullptr ? module->m_pArea->m_pScene : nullptr;
}

int GroundHit(COzmScene* scene, const Vector& top, const Vector& bottom, Vector* point, Vector* normal,
              int* surface) {
    if (scene == nullptr) {
        return 0;
    }
    // The surface mask here is only a start value; it is set again below from the client's own
    // mask when that service exists.
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    info.m_nStaticOnly = 1;
    info.m_nSurfaceMask = g_cQVCObjectServices.GetHitCheckMaterialMask != nullptr
                              ? static_cast<int>(g_cQVCObjectServices.GetHitCheckMaterialMask())
                              : CHitInfo::kDefaultSurfaceMask;
    Vector at;
    // On a miss the out parameters are left untouched, so a caller must go by the return value and
    // not by the normal.
    if (!scene->HitCheck(top, bottom, &at, &info)) {
        return 0;
    }
    if (point != nullptr) {
        *point = at;
    }
    if (normal != nullptr) {
        *normal = info.m_vHitNormal;
    }
    if (surface != nullptr) {
        *surface = info.m_nHitSurface;
    }
    return 1;
}

CQelString TextCell(C2DA* table, const CQelString& row, const char* column) {
    CQelString text;
    // A failed read returns a new empty string, so nothing it may have left in text reaches the
    // caller.
    if (table == nullptr || !table->GetCQelStringEntry(row, CQelString(column), &text)) {
        return CQelString();
    }
    return text;
}

CQelString TextCell(C2DA* table, int row, const char* column) {
    CQelString text;
    // A negative row number is turned away before the table is asked.
    if (table == nullptr || row < 0 || !table->GetCQelStringEntry(row, CQelString(column), &text)) {
        return CQelString();
    }
    return text;
}

// The column order is the priority: head, then impact, then the ground models in the order M, S,
// L, H. Only one name is returned because the effect holds a single main model.
CQelString FirstModelCell(C2DA* table, const CQelString& row) {
    for (const char* column : {"Imp_HeadCon_Node", "Imp_Impact_Node", "Imp_Root_M_Node", "Imp_Root_S_Node",
                               "Imp_Root_L_Node", "Imp_Root_H_Node"}) {
        CQelString model = TextCell(table, row, column);
        if (model.CStr()[0] != '\0') {
            return model;
        }
    }
    return CQelString();
}

uint32_t Milliseconds(float ms) {
    // The negated comparison also catches NaN, for which each ordinary comparison is false. So 0.9
    // and NaN give 0, and 1500.7 gives 1500.
    if (!(ms >= 1.0f)) {
        return 0;
    }
    // 4294967040 (0xFFFFFF00) is the largest float below 2^32. Converting a float of 2^32 or more
    // to uint32_t is undefined, so larger values are held at this one.
    return ms >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(ms);
}

// Zero in m_nPhaseTimeLeft means that no timer runs, so a timed phase of length 0 gets 1 ms;
// otherwise AIUpdate would not see it end.
uint32_t PhaseMs(float lengthMs) {
    const uint32_t ms = Milliseconds(lengthMs);
    return ms != 0 ? ms : 1;
}

}  // namespace QVCEffects

CQelLinkedList<COzmObject> CQVCVisualEffect::m_lstCachedVFX;

CQVCVisualEffect::CQVCVisualEffect(int registerObject)
    : CQVCObject(OBJECT_TYPE_AREAOFEFFECTOBJECT, INVALID_OBJECT_ID) {
    CWorldTimer* timer =
        g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr;
    if (timer != nullptr) {
        // Starting stamps for the frame time; AIUpdate replaces them at each update.
        timer->GetWorldTime(&m_nUpdateTimes[0], &m_nUpdateTimes[1]);
    }
    if (registerObject == 0) {
        return;
    }
    CGameObjectArray* table = VisualEffectObjectTable();
    uint64_t id = INVALID_OBJECT_ID;
    // The id is set only once the table has accepted the object, and the updater gets it after
    // that. A refused object keeps INVALID_OBJECT_ID, which the destructor takes as not
    // registered.
    if (table != nullptr && table->AddInternalObject(id, this, 0) == CGameObjectArray::SUCCESS) {
        SetId(id);
        if (CClientAIMaster* master = g_cQVCObjectServices.GetClientAIMaster != nullptr
                                          ? g_cQVCObjectServices.GetClientAIMaster()
                                          : nullptr) {
            master->AddObject(this);
        }
    }
}

CQVCVisualEffect::~CQVCVisualEffect() {
    CGameObjectArray* table = VisualEffectObjectTable();
    CGameObject* found = nullptr;
    // The entry is removed only if it still leads to this object, so another object found under
    // the same id keeps its entry.
    if (table != nullptr && m_idSelf != INVALID_OBJECT_ID &&
        table->GetGameObject(m_idSelf, found) == CGameObjectArray::SUCCESS && found == this) {
        table->Delete(m_idSelf);
    }
    StopDurationSound();
    // The qualified call states what holds in a destructor anyway: a virtual call here does not
    // reach a derived class.
    CQVCVisualEffect::UnloadModel();
}

void CQVCVisualEffect::UnloadCachedVFX() {
    while (m_lstCachedVFX.GetHeadPos() != nullptr) {
        COzmObject* model = m_lstCachedVFX.RemoveHead();
        delete model;
    }
}

// The id is stored as the last step, while the ground flag and the camera movement come before the
// model is loaded. A return of 0 can therefore follow a shake that has already begun.
int CQVCVisualEffect::LoadEffect(int id) {
    C2DA* table = VisualEffectVisualEffects();
    const CQelString row = RowLabel(id);
    int orient = 0;
    if (table == nullptr || !table->GetINTEntry(row, CQelString("OrientWithGround"), &orient)) {
        orient = 0;
    }
    m_bOrientWithGround = orient;
    const int highQuality = g_cQVCObjectServices.GetHighQualityEffects != nullptr
                                ? g_cQVCObjectServices.GetHighQualityEffects()
                                : 1;
    // The low-quality name is only a first choice: a row without one falls through to the normal
    // model columns. A missing option service counts as high quality.
    CQelString model = highQuality ? CQelString() : QVCEffects::TextCell(table, row, "LowQuality");
    if (model.CStr()[0] == '\0') {
        model = QVCEffects::FirstModelCell(table, row);
    }
    int shake = 0;
    float duration = 0.0f;
    float delay = 0.0f;
    if (table == nullptr || !table->GetINTEntry(row, CQelString("ShakeType"), &shake)) {
        shake = 0;
    }
    if (table == nullptr || !table->GetFLOATEntry(row, CQelString("ShakeDuration"), &duration)) {
        duration = 0.0f;
    }
    if (table == nullptr || !table->GetFLOATEntry(row, CQelString("ShakeDelay"), &delay)) {
        delay = 0.0f;
    }
    // The table holds seconds: a delay of 0.25 becomes 250 ms.
    const uint32_t delayMs = QVCEffects::Milliseconds(delay * 1000.0f);
    const uint32_t durationMs = QVCEffects::Milliseconds(duration * 1000.0f);
    // Type 2 uses delay and duration, type 1 only the delay; other values leave the camera alone.
    if (shake == 2 && g_cQVCObjectServices.ShakeCamera != nullptr) {
        g_cQVCObjectServices.ShakeCamera(delayMs, durationMs);
    } else if (shake == 1 && g_cQVCObjectServices.BumpCamera != nullptr) {
        g_cQVCObjectServices.BumpCamera(delayMs);
    }
    // An empty name is no failure: such an effect still has its sounds and phases, and
    // SetAnimation gives its timed phases 1 ms.
    if (model.CStr()[0] != '\0' && !LoadModel(CResRef(model.CStr()), 255, 8)) {
        return 0;
    }
    // LoadModel has just set highlight 3, so it can only be taken off after that call. The
    // parameter is tested because m_nEffectId still holds the old value.
    if (FacesPlayer(id)) {
        UnHilite(3);
    }
    m_nEffectId = id;
    return 1;
}

// Part and kind are ignored; the model is loaded as part 255. If the load fails the wrapper stays,
// to be used by the next load or freed by UnloadModel.
int CQVCVisualEffect::LoadModel(const CResRef& name, uint8_t, uint8_t) {
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBaseVisualEffect();
    }
    if (!m_pAnimBase->LoadModel(name, 255)) {
        return 0;
    }
    if (COzmObject* model = m_pAnimBase->GetModel(255)) {
        model->SetExternalDataType(OBJECT_TYPE_AREAOFEFFECTOBJECT);
        // The model keeps a pointer back to this object as a CQVCObject, so code that reads it
        // must take it as that type. Nothing is owned through it.
        model->SetExternalData(static_cast<CQVCObject*>(this));
        model->SetLightPriority(3);
    }
    Hilite(Vector(1.0f, 1.0f, 1.0f), 3, 0);
    return 1;
}

void CQVCVisualEffect::UnloadModel() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel();
    }
    delete m_pAnimBase;
    // Clearing the pointer makes a second call harmless and lets LoadModel build a new wrapper.
    m_pAnimBase = nullptr;
}

void CQVCVisualEffect::UnloadModel(uint8_t part) {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel(part);
    }
}

void CQVCVisualEffect::PlayRowSound(const char* column) {
    const CQelString sound = QVCEffects::TextCell(VisualEffectVisualEffects(), RowLabel(m_nEffectId), column);
    QVCWorldObjects::PlaySound3D(CResRef(sound.CStr()), m_vPosition, kVisualEffectSoundHeight,
                                 kVisualEffectSoundGroup);
}

void CQVCVisualEffect::StopDurationSound() {
    if (m_pDurationSound != nullptr) {
        m_pDurationSound->Stop();
        delete m_pDurationSound;
        m_pDurationSound = nullptr;
    }
}

int CQVCVisualEffect::SetAnimation(uint16_t phase) {
    // Clears the timer of the phase before; only impact and cessation set it again below.
    m_nPhaseTimeLeft = 0;
    m_nPhase = phase;
    const float speed = m_nEffectId == 40 ? 0.8f : 1.0f;
    if (phase == 3 || phase == 1) {
        PlayRowSound(phase == 3 ? "SoundCessation" : "SoundImpact");
        if (phase == 3) {
            // Only the cessation ends the looping sound here; an impact leaves a running one
            // alone.
            StopDurationSound();
        }
        // A phase without a model or animation still ends at the next
        // update, so that no effect waits for ever.
        m_nPhaseTimeLeft =
            QVCEffects::PhaseMs(m_pAnimBase != nullptr ? m_pAnimBase->GetAnimationLength(phase) : 0.0f);
        if (m_pAnimBase != nullptr) {
            m_pAnimBase->SetAnimation(phase, speed, 1, 0.0f);
        }
        return 1;
    }
    // A running loop is freed first, because the pointer is overwritten below and the old source
    // would be lost.
    StopDurationSound();
    const CQelString sound =
        QVCEffects::TextCell(VisualEffectVisualEffects(), RowLabel(m_nEffectId), "SoundDuration");
    m_pDurationSound = new CQelSoundSource(CResRef(sound.CStr()));
    m_pDurationSound->Set3D(1);
    m_pDurationSound->SetPriorityGroup(kVisualEffectSoundGroup);
    m_pDurationSound->SetLooping(1);
    m_pDurationSound->SetPosition(m_vPosition, kVisualEffectSoundHeight);
    m_pDurationSound->Play();
    if (m_pAnimBase != nullptr) {
        // No timer is set, so AIUpdate does not leave this phase by itself; it lasts until
        // SetAnimation is called again, with 3 for the cessation.
        m_pAnimBase->SetAnimation(phase, speed, 0, 0.0f);
    }
    return 1;
}

void CQVCVisualEffect::AIUpdate() {
    if (m_bDormant) {
        return;
    }
    unsigned day = 0;
    unsigned time = 0;
    // Read before the stamps are overwritten below.
    const uint32_t frame = QVCWorldObjects::ReadFrameTime(this, &day, &time);
    m_nUpdateTimes[0] = day;
    m_nUpdateTimes[1] = time;
    if (m_pDurationSound != nullptr) {
        m_pDurationSound->SetPosition(m_vPosition, kVisualEffectSoundHeight);
    }
    if (m_nPhaseTimeLeft != 0) {
        // With 30 ms left and a frame of 40 the phase ends now; the 10 ms over are not carried
        // into the next one.
        if (frame >= m_nPhaseTimeLeft) {
            m_nPhaseTimeLeft = 0;
            if (m_nPhase == 3 || (m_nPhase == 1 && m_bEndAfterImpact)) {
                // The ending starts counting in this same update: a frame of 40 ms leaves 2960 of
                // the 3000.
                m_bEnding = 1;
                m_nEndingTimeLeft = kEndingMs;
            } else if (m_nPhase == 1) {
                SetAnimation(2);
            }
        } else {
            m_nPhaseTimeLeft -= frame;
        }
    }
    if (!m_bEnding) {
        return;
    }
    if (frame < m_nEndingTimeLeft) {
        m_nEndingTimeLeft -= frame;
        return;
    }
    m_nEndingTimeLeft = 0;
    if (m_bDeleteWhenDone) {
        // Nothing may touch a member after this line, and the caller must not use the object once
        // AIUpdate returns.
        delete this;
        return;
    }
    // An owned effect stays allocated; the dormant flag makes later updates return at once until
    // its owner deletes it.
    m_bEnding = 0;
    m_bDormant = 1;
}

// Besides moving the effect this works out its orientation anew, so LoadEffect must have set the
// id and the ground flag first.
void CQVCVisualEffect::SetPosition(const Vector& position) {
    if (m_pDurationSound != nullptr) {
        m_pDurationSound->SetPosition(position, kVisualEffectSoundHeight);
    }
    CQVCObject::SetPosition(position);
    Quaternion orientation;
    if (FacesPlayer(m_nEffectId)) {
        CQVCCreature* player = g_cQVCObjectServices.GetPlayerCreature != nullptr
                                   ? g_cQVCObjectServices.GetPlayerCreature()
                                   : nullptr;
        if (player != nullptr) {
            const Vector toPlayer = player->m_vPosition - position;
            // Normalizing a vector of almost no length would give a useless direction, so with the
            // player on the spot the default orientation stays.
            if (dot(toPlayer, toPlayer) > 0.00001f) {
                // Only the yaw of the turn from the y axis to the player is kept, so the effect
                // stays upright when the player stands higher or lower.
                orientation =
                    YawPitchRoll(Yaw(RotationArc(Vector(0.0f, 1.0f, 0.0f), normalize(toPlayer))), 0.0f, 0.0f);
            }
        }
        UnHilite(3);
    }
    COzmScene* scene = QVCEffects::CurrentScene();
    Vector normal;
    // The ray runs from 10 above to 10 below the position. Without a hit the orientation found so
    // far stays.
    if (m_bOrientWithGround && scene != nullptr &&
        QVCEffects::GroundHit(scene, position + Vector(0.0f, 0.0f, 10.0f),
                              position - Vector(0.0f, 0.0f, 10.0f), nullptr, &normal, nullptr)) {
        // The turn from the z axis to the ground normal is multiplied onto the facing, so an
        // effect with both keeps its yaw on a slope.
        orientation = RotationArc(Vector(0.0f, 0.0f, 1.0f), normal) * orientation;
    }
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->SetOrientation(orientation);
    }
}

void CQVCVisualEffect::DoVFXRumble() {
    if (g_cQVCObjectServices.PerformRumbleWithCutOff != nullptr) {
        g_cQVCObjectServices.PerformRumbleWithCutOff(m_nEffectId, 1, m_vPosition);
    }
}
