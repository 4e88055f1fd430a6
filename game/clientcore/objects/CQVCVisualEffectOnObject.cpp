// A visual effect on one client object: reading its "visualeffects" row,
// the effect models and the stage machine that runs them, the sounds, the
// camera shake and the rumble.
#include "CQVCVisualEffectOnObject.h"

#include <cstdio>

#include "AnimationTime.h"
#include "C2DA.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVRules.h"
#include "CQelSound.h"
#include "CQelSoundSource.h"
#include "CResRef.h"
#include "CTwoDimArrays.h"

uint16_t CQVCVisualEffectOnObject::m_nMotionBlurVFXCount = 0;

namespace {

constexpr float kVisualEffectOnObjectSoundHeight = 1.5f;
constexpr uint8_t kEffectSoundGroup = 13;

C2DA* VisualEffectTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pVisualEffectTable
                                                                   : nullptr;
}

CQelString RowLabel(uint16_t id) {
    char text[8];
    // The longest text is 65535, five digits and the terminator, so eight characters are enough.
    std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(id));
    return CQelString(text);
}

// The text of a cell of the row labelled row; empty when it cannot be read.
CQelString Text(const CQelString& row, const char* column) {
    C2DA* table = VisualEffectTable();
    CQelString value;
    if (table == nullptr || !table->GetCQelStringEntry(row, CQelString(column), &value)) {
        return CQelString();
    }
    return value;
}

bool VisualEffectOnObjectEmpty(const CQelString& text) {
    return text.CStr()[0] == '\0';
}

// The ground model of a row for a target of that size.
CQelString GroundModel(const CQelString& row, int size) {
    CQelString name;
    // Each larger size falls back to the next smaller model when its cell is empty: size 5 tries
    // H, L and M, size 4 tries L and M, sizes 1 to 3 only M. Size 0 or less gets no ground model.
    if (size > 4) {
        name = Text(row, "Imp_Root_H_Node");
    }
    if (VisualEffectOnObjectEmpty(name) && size > 3) {
        name = Text(row, "Imp_Root_L_Node");
    }
    if (VisualEffectOnObjectEmpty(name) && size > 0) {
        name = Text(row, "Imp_Root_M_Node");
    }
    return name;
}

int HighQualityEffects() {
    return g_cQVCObjectServices.GetHighQualityEffects != nullptr ? g_cQVCObjectServices.GetHighQualityEffects() : 1;
}

// Without the service the level is 2, which LoadVisualEffect does not count as low, so the normal
// models are used.
int ViolenceLevel() {
    return g_cQVCObjectServices.GetGoreLevel != nullptr ? g_cQVCObjectServices.GetGoreLevel() : 2;
}

// The creature's "SIZECATEGORY"; 3 for other objects or an unreadable cell.
int TargetSize(CQVCObject* target) {
    CQVCCreature* creature = target->AsQVCCreature();
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                          : nullptr;
    int size = 3;
    if (creature == nullptr || table == nullptr ||
        !table->GetINTEntry(creature->GetAppearanceType(), CQelString("SIZECATEGORY"), &size)) {
        // Returns the constant and not size, which a failed read may have changed.
        return 3;
    }
    return size;
}

// Node names by use: the source kinds 0 to 5, then the target kinds, then
// the models when shown.
enum NodeUse {
    // These values index kNodeNames, so a new use needs an entry at the same place there.
    kUseSource0 = 0,
    kUseSourceLast = 5,
    kUseTargetImpact = 6,
    kUseTargetGround = 7,
    kUseShownGround = 8,
    kUseShownImpact = 9,
    kUseShownHead = 10
};
// For placeables and doors the text is a suffix to the model's name; for other objects it is the
// whole node name.
struct NodeNames {
    const char* placeable;
    const char* door;
    const char* other;
};
// One entry for each NodeUse value from 0 to 10, in that order; the lookup does not check the
// range.
constexpr NodeNames kNodeNames[] = {
    {"_hand", "impc", "handconjure"}, {"_impact", "impc", "impact"}, {"_head", "impc", "headconjure"},
    {"_ground", "grnd", "lhand"},     {"_ground", "grnd", "rhand"},  {"_ground", "grnd", "root"},
    {"_impact", "impc", "impact"},    {"_ground", "grnd", "root"},   {"_ground", "grnd", "root"},
    {"_impact", "impc", "impact"},    {"_head_hit", "hhit", "talkdummy"}};

// A placeable with the stem "abc" and use kUseTargetImpact gives "abc_impact", a door model "abc"
// gives "abcimpc", and a creature gives plain "impact". A null object gets the creature's names.
CQelString NodeName(CQVCObject* object, int use) {
    const NodeNames& names = kNodeNames[use];
    if (object != nullptr) {
        if (CQVCPlaceable* placeable = object->AsQVCPlaceable()) {
            return placeable->m_sModelStem + CQelString(names.placeable);
        }
        if (CQVCDoor* door = object->AsQVCDoor()) {
            CQelString model;
            door->m_cModelName.CopyToString(model);
            return model + CQelString(names.door);
        }
    }
    return CQelString(names.other);
}

// "root" when the object's main model lacks the node.
void FallBackToRoot(CQVCObject* object, CQelString& node) {
    // Without an object there is no model to look in, so the name is kept as it is.
    if (object == nullptr) {
        return;
    }
    COzmObject* model = object->GetModel(255, 1);
    if (model == nullptr || model->GetPart(node.CStr()) == nullptr) {
        node = CQelString("root");
    }
}

// The caller owns the model. Null for an empty name is normal: LoadVisualEffect then counts that
// part as finished from the start.
COzmObject* NewEffectModel(const CQelString& name, const char* objectName) {
    if (VisualEffectOnObjectEmpty(name) || g_pfnNewAnimModel == nullptr) {
        return nullptr;
    }
    COzmObject* model = g_pfnNewAnimModel(name.CStr(), objectName);
    if (model != nullptr) {
        model->SetLightPriority(3);
        model->DisableFog();
    }
    return model;
}

// The animation's length in ms; -1 when the model has no such animation.
int64_t AnimationMs(COzmObject* model, const char* name) {
    float time = 0.0f;
    // The negative start value is the test: if GetAnimation leaves it, the model lacks the
    // animation. A length of 1.25 s gives 1250, and a real length of 0 stays distinct from -1.
    float length = -1.0f;
    model->GetAnimation(name, time, length);
    return length < 0.0f ? -1 : static_cast<int64_t>(length * 1000.0f);
}

void PlayOneShot(const CQelString& name, const Vector& position) {
    if (VisualEffectOnObjectEmpty(name) || g_pQelSound == nullptr) {
        return;
    }
    g_pQelSound->Play3DOneShotSound(CResRef(name), position, kVisualEffectOnObjectSoundHeight,
                                    kEffectSoundGroup, 0, 0, 0.0f, 0.0f);
}

// Tells StopVisualEffect whether the duration and the cessation are both lights, in which case the
// light of the duration is carried on.
bool BothLights(uint16_t a, uint16_t b) {
    return a >= 300 && a <= 399 && b >= 300 && b <= 399;
}

}  // namespace

// An effect starts out neither suspended nor shown. As StartVisualEffect works only on a suspended
// effect, it does nothing before LoadVisualEffect has succeeded.
CQVCVisualEffectOnObject::CQVCVisualEffectOnObject()
    : m_idTarget(kNoObject),
      m_idSource(kNoObject),
      m_idOwner(kNoObject),
      m_pModels{nullptr, nullptr, nullptr},
      m_nModelTimes{0, 0, 0},
      m_nModelStages{0, 0, 0},
      m_pHardCodedModel(nullptr),
      m_nLingerTimes{0, 0, 0},
      m_nHardCodedTime(0),
      m_nImpactId(0),
      m_nDurationId(0),
      m_nCessationId(0),
      m_bShown(0),
      m_bModelFinished{0, 0, 0},
      m_bLingering(0),
      m_bSuspended(0),
      m_bStopped(0),
      m_nVisualId(0),
      m_nHardCodedStage(0),
      m_nPhase(0),
      m_bHasDuration(0),
      m_fCurrentAlpha(1.0f),
      m_fBaseAlpha(0.0f),
      m_bLightCastsShadows(0),
      m_nPriority(0),
      m_nHardCodedClass(0),
      m_bOnlyWhenDark(0),
      m_bAttached(0),
      m_fSavedViewAngle(0.0f),
      m_fSavedFollowDistance(0.0f),
      m_pLoopingSound(nullptr),
      m_bRumbleDone(0),
      m_bHardCodedApplied(0),
      m_bOnHeadModel(0),
      m_bOrientationOff(0) {}

// Frees the models and the looping sound without calling RemoveHardCodedVisualEffect itself;
// KillVisualEffect and HideVisualEffect make that call for the current stage.
CQVCVisualEffectOnObject::~CQVCVisualEffectOnObject() {
    UnloadVisualEffect();
    StopLoopingSound();
}

// ---- Look-ups -----------------------------------------------------------------

CQVCObject* CQVCVisualEffectOnObject::Find(uint64_t id) {
    // Objects are kept as ids and looked up at each use, so one that has left the table gives null
    // instead of a dangling pointer. Callers must check each result.
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || id == kNoObject || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        return nullptr;
    }
    return object->AsQVCObject();
}

CQVCObject* CQVCVisualEffectOnObject::GetTargetCQVCObject() {
    return Find(m_idTarget);
}

CQVCObject* CQVCVisualEffectOnObject::GetSourceCQVCObject() {
    return Find(m_idSource);
}

CQVCObject* CQVCVisualEffectOnObject::GetOwnerCQVCObject() {
    return Find(m_idOwner);
}

CQelString CQVCVisualEffectOnObject::TargetNodeName(CQVCObject* target, int use) {
    return NodeName(target, use);
}

// Maps the running stage to its id. Stage 0 gives kNoStage, and so does a stage whose id was not
// set, so callers need only one test before they apply or remove something.
uint16_t CQVCVisualEffectOnObject::CurrentStageId() const {
    switch (m_nHardCodedStage) {
        case 1:
            return m_nImpactId;
        case 2:
            return m_nDurationId;
        case 3:
            return m_nCessationId;
        default:
            return kNoStage;
    }
}

// ---- Loading ----------------------------------------------------------------------

int CQVCVisualEffectOnObject::LoadVisualEffect(uint16_t id, int instant, uint64_t target, uint64_t source,
                                               uint64_t owner, uint8_t sourceNodeKind, uint8_t targetNodeKind,
                                               const Vector& point) {
    // The ids are stored before the target is looked up, because the look-up goes through them. On
    // a return of 0 they stay set, but no model has been made and the effect cannot be started.
    // The model pointers are overwritten further down without being freed, so an effect that is
    // loaded again must be unloaded first.
    m_nVisualId = id;
    m_idTarget = target;
    m_idSource = source;
    m_idOwner = owner;
    CQVCObject* object = GetTargetCQVCObject();
    if (object == nullptr) {
        return 0;
    }
    const CQelString row = RowLabel(id);
    const CQelString lowQuality = Text(row, "LowQuality");
    const CQelString lowViolence = Text(row, "LowViolence");
    // The two cells differ in kind: "LowQuality" is a model name used directly, while
    // "LowViolence" is the label of another row.
    const bool useLowQuality = !HighQualityEffects() && !VisualEffectOnObjectEmpty(lowQuality);
    const bool useLowViolence = ViolenceLevel() < 2 && !VisualEffectOnObjectEmpty(lowViolence);

    // Head and impact parts: the low-violence cell names another row whose
    // part is taken instead.
    CQelString head = Text(row, "Imp_HeadCon_Node");
    // Only a part that the row itself has can be replaced. Low violence is applied last and so
    // wins over low quality; if the other row lacks the part, the effect goes without it.
    if (!VisualEffectOnObjectEmpty(head)) {
        if (useLowQuality) {
            head = lowQuality;
        }
        if (useLowViolence) {
            head = Text(lowViolence, "Imp_HeadCon_Node");
        }
    }
    CQelString impact = Text(row, "Imp_Impact_Node");
    if (!VisualEffectOnObjectEmpty(impact)) {
        if (useLowQuality) {
            impact = lowQuality;
        }
        if (useLowViolence) {
            impact = Text(lowViolence, "Imp_Impact_Node");
        }
    }
    const int size = TargetSize(object);
    CQelString ground = GroundModel(row, size);
    if (!VisualEffectOnObjectEmpty(ground)) {
        if (useLowQuality) {
            ground = lowQuality;
        }
        if (useLowViolence) {
            ground = GroundModel(lowViolence, size);
        }
    }

    m_nImpactId = m_nDurationId = m_nCessationId = kNoStage;
    // The hard-coded stages are read only when there is no ground model. The test looks at the
    // name after the replacements above, so a low-violence row without a ground model also leads
    // here.
    if (VisualEffectOnObjectEmpty(ground)) {
        C2DA* table = VisualEffectTable();
        int value = 0;
        if (table != nullptr && table->GetINTEntry(row, CQelString("ProgFX_Impact"), &value)) {
            m_nImpactId = static_cast<uint16_t>(value);
        }
        // An instant effect gets only its impact; the other two stages stay at kNoStage.
        if (!instant && table != nullptr && table->GetINTEntry(row, CQelString("ProgFX_Duration"), &value)) {
            m_nDurationId = static_cast<uint16_t>(value);
        }
        if (!instant && table != nullptr && table->GetINTEntry(row, CQelString("ProgFX_Cessation"), &value)) {
            m_nCessationId = static_cast<uint16_t>(value);
        }
    }
    C2DA* table = VisualEffectTable();
    int orientationOff = 0;
    m_bOrientationOff =
        table != nullptr && table->GetINTEntry(row, CQelString("OrientationOff"), &orientationOff) && orientationOff;

    CQVCObject* sourceObject = GetSourceCQVCObject();
    // Source kinds 0 to 4 pick their own entry and larger ones the last source entry, "root" for a
    // creature. For the target, kinds 0 and 1 mean the impact node and the others the ground node.
    m_sSourceNode = NodeName(sourceObject, sourceNodeKind < kUseSourceLast ? static_cast<int>(sourceNodeKind) : static_cast<int>(kUseSourceLast));
    m_sTargetNode = NodeName(object, targetNodeKind < 2 ? kUseTargetImpact : kUseTargetGround);
    FallBackToRoot(sourceObject, m_sSourceNode);
    FallBackToRoot(object, m_sTargetNode);

    m_vPoint = point;
    m_bHasDuration = instant ? 0 : 1;
    static const char* const kObjectNames[3] = {"fxground", "fximpact", "fxhead"};
    // The order ground, impact, head is that of m_pModels and of the time, stage and finished
    // arrays beside it.
    const CQelString names[3] = {ground, impact, head};
    for (int i = 0; i < 3; ++i) {
        // A part counts as finished until its model exists, since IsDone waits for all three.
        m_bModelFinished[i] = 1;
        m_pModels[i] = NewEffectModel(names[i], kObjectNames[i]);
        if (m_pModels[i] != nullptr) {
            m_bModelFinished[i] = 0;
        }
    }
    if (m_nImpactId != kNoStage) {
        // The hard-coded model is normally not loaded yet, so effect 1201 gets the flat 1000 ms
        // here; StartVisualEffect asks again once the model is there.
        m_nHardCodedTime = GetHardCodedImpactLength(m_nImpactId);
    } else if (m_nDurationId == kNoStage && m_nCessationId != kNoStage) {
        m_nHardCodedTime = 1000;
    } else {
        m_nHardCodedTime = 0;
    }
    // Suspended is the state StartVisualEffect waits for; loading alone plays nothing.
    m_bSuspended = 1;
    m_bRumbleDone = 0;
    return 1;
}

uint32_t CQVCVisualEffectOnObject::GetHardCodedImpactLength(uint16_t id) {
    if (id == kNoStage) {
        return 0;
    }
    // Only 1201 takes its time from a model: an "impact" of 1.5 s gives 1500. Without that
    // animation it gives 0, which ends the stage at the next update.
    if (id == 1201 && m_pHardCodedModel != nullptr) {
        const int64_t ms = AnimationMs(m_pHardCodedModel, "impact");
        return ms < 0 ? 0 : static_cast<uint32_t>(ms);
    }
    return 1000;
}

// ---- Showing and hiding -----------------------------------------------------------

void CQVCVisualEffectOnObject::AttachVFXModelToTargetModel(COzmObject* model, COzmObject* targetModel,
                                                           const CQelString& node) {
    if (model == nullptr) {
        return;
    }
    if (!m_bOrientationOff) {
        model->AttachToObject(targetModel, node.CStr(), 0);
        return;
    }
    // With orientation off the model is attached in mode 3, and its root then gets a fixed
    // rotation in place of the one it had. The position is read first and written back, so only
    // the rotation changes.
    model->AttachToObject(targetModel, node.CStr(), 3);
    Vector position;
    Quaternion orientation;
    model->GetPartPosition("root", position, orientation);
    model->SetPartPosition("root", position, Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
}

int CQVCVisualEffectOnObject::ShowVisualEffect(int force) {
    // A forced call attaches the models again even if they are already shown, for instance after
    // the target has a new model.
    if (!force && m_bShown) {
        return 1;
    }
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return 0;
    }
    COzmObject* main = target->GetModel(255, 1);
    // For a wrapper of kind 3 the head effect goes onto model 254; other targets carry it on the
    // main model.
    const bool headKind = target->m_pAnimBase != nullptr && target->m_pAnimBase->m_nKind == 3;
    COzmObject* headModel = headKind ? target->GetModel(254, 1) : main;
    AttachVFXModelToTargetModel(m_pModels[kGround], main, NodeName(target, kUseShownGround));
    AttachVFXModelToTargetModel(m_pModels[kImpact], main, NodeName(target, kUseShownImpact));
    AttachVFXModelToTargetModel(m_pModels[kHead], headModel, NodeName(target, kUseShownHead));
    if (m_pHardCodedModel != nullptr) {
        m_pHardCodedModel->AttachToObject(main, NodeName(target, kUseShownGround).CStr(), 0);
    }
    m_bShown = 1;
    m_bAttached = 1;
    const uint16_t id = CurrentStageId();
    // Before StartVisualEffect the stage is 0, so only the models are attached and nothing
    // hard-coded is applied.
    if (id != kNoStage) {
        ApplyHardCodedVisualEffect(id);
    }
    return 1;
}

void CQVCVisualEffectOnObject::DetachModel(COzmObject* model) {
    if (model != nullptr) {
        // The model is taken off its object and then out of the scene. It stays allocated, so it
        // can be attached again.
        model->AttachToObject(nullptr, nullptr, 0);
        model->AttachToScene(nullptr);
    }
}

// Undoes ShowVisualEffect but stops no timer: while the effect is hidden, Update still counts its
// stages and only skips the per-frame work of the hard-coded one.
void CQVCVisualEffectOnObject::HideVisualEffect() {
    if (!m_bShown) {
        return;
    }
    for (COzmObject* model : m_pModels) {
        DetachModel(model);
    }
    DetachModel(m_pHardCodedModel);
    const uint16_t id = CurrentStageId();
    if (id != kNoStage) {
        RemoveHardCodedVisualEffect(id);
    }
    m_bShown = 0;
    m_bAttached = 0;
}

// Takes the models off the target but leaves m_bShown set and does not remove the hard-coded
// stage, unlike HideVisualEffect. ReAttachVisualEffect is the way back.
void CQVCVisualEffectOnObject::DetachVisualEffect() {
    m_bAttached = 0;
    for (COzmObject* model : m_pModels) {
        DetachModel(model);
    }
    if (m_pHardCodedModel == nullptr) {
        return;
    }
    if (m_nHardCodedClass == kClassLight) {
        CQVCObject* target = GetTargetCQVCObject();
        CQVCCreature* player =
            g_cQVCObjectServices.GetPlayerCreature != nullptr ? g_cQVCObjectServices.GetPlayerCreature() : nullptr;
        // Only a light on the player's own creature, in an area, has the area's shadowing lights
        // updated.
        if (target != nullptr && player != nullptr && target->AsQVCCreature() == player && target->m_pArea != nullptr &&
            g_cQVCObjectServices.UpdateShadowingLights != nullptr) {
            g_cQVCObjectServices.UpdateShadowingLights(target->m_pArea);
        }
    }
    DetachModel(m_pHardCodedModel);
}

void CQVCVisualEffectOnObject::ReAttachVisualEffect() {
    CQVCObject* target = GetTargetCQVCObject();
    if (target == nullptr) {
        return;
    }
    COzmObject* main = target->GetModel(255, 1);
    COzmObject* targetModel = m_bOnHeadModel ? target->GetModel(254, 1) : main;
    // Without a model to attach to, the effect stays marked as detached, so a later call can try
    // again.
    if (targetModel == nullptr) {
        return;
    }
    m_bAttached = 1;
    const bool headKind = target->m_pAnimBase != nullptr && target->m_pAnimBase->m_nKind == 3;
    AttachVFXModelToTargetModel(m_pModels[kGround], main, NodeName(target, kUseShownGround));
    AttachVFXModelToTargetModel(m_pModels[kImpact], main, NodeName(target, kUseShownImpact));
    AttachVFXModelToTargetModel(m_pModels[kHead], headKind ? target->GetModel(254, 1) : main,
                                NodeName(target, kUseShownHead));
    const uint16_t id = CurrentStageId();
    if (m_pHardCodedModel != nullptr) {
        // The stage id decides how the hard-coded model goes back: 600 to 699 as a beam, 300 to
        // 399 as a light, 1200 to 1299 by applying the spell visual again. With another id, such
        // as 450, it goes onto the target node chosen at loading.
        if (id >= 600 && id <= 699) {
            AttachBeam();
        } else if (id >= 300 && id <= 399) {
            AttachLight();
        } else if (id >= 1200 && id <= 1299) {
            ApplySpellVisual(id);
        } else {
            m_pHardCodedModel->AttachToObject(targetModel, m_sTargetNode.CStr(), 0);
        }
    }
    // Runs also without a hard-coded model, since a stage may have changed the target itself; the
    // id can be kNoStage here.
    ReapplyObjectState(id);
}

// ---- Starting and stopping --------------------------------------------------------

int CQVCVisualEffectOnObject::ReadShake(int& type, float& delay, float& duration) {
    C2DA* table = VisualEffectTable();
    const CQelString row = RowLabel(m_nVisualId);
    // The outputs are set before the first return, so StartVisualEffect can ignore the result:
    // without a table it sees type 0 and leaves the camera alone.
    type = 0;
    delay = 0.0f;
    duration = 0.0f;
    if (table == nullptr) {
        return 0;
    }
    if (!table->GetINTEntry(row, CQelString("ShakeType"), &type)) {
        type = 0;
    }
    if (!table->GetFLOATEntry(row, CQelString("ShakeDuration"), &duration)) {
        duration = 0.0f;
    }
    if (!table->GetFLOATEntry(row, CQelString("ShakeDelay"), &delay)) {
        delay = 0.0f;
    }
    return 1;
}

void CQVCVisualEffectOnObject::PlayRowSound(const char* column) {
    CQVCObject* target = GetTargetCQVCObject();
    if (target != nullptr) {
        PlayOneShot(Text(RowLabel(m_nVisualId), column), target->m_vPosition);
    }
}

void CQVCVisualEffectOnObject::StopLoopingSound() {
    if (m_pLoopingSound != nullptr) {
        m_pLoopingSound->Stop();
        delete m_pLoopingSound;
        m_pLoopingSound = nullptr;
    }
}

void CQVCVisualEffectOnObject::StartVisualEffect() {
    // A running effect is not suspended and so is not started twice, and one stopped for good
    // stays stopped.
    if (!m_bSuspended || m_bStopped) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        COzmObject* model = m_pModels[i];
        if (model == nullptr) {
            continue;
        }
        m_nModelTimes[i] = 0;
        model->PlayAnimation("impact", 1.0f, 1, 0.0f);
        const int64_t impactMs = AnimationMs(model, "impact");
        // A model with an "impact" animation starts in stage 1, timed by its length. Without one
        // it goes straight to the looping "duration" (stage 2, time 0, which UpdateModels skips),
        // or, for an instant effect, gets 1000 ms in stage 1 so that it still ends.
        if (impactMs >= 0) {
            m_nModelStages[i] = 1;
            m_nModelTimes[i] = static_cast<uint32_t>(impactMs);
        } else if (m_bHasDuration) {
            m_nModelStages[i] = 2;
            model->PlayAnimation("duration", 1.0f, 0, 0.0f);
        } else {
            m_nModelStages[i] = 1;
            m_nModelTimes[i] = 1000;
        }
    }
    m_nHardCodedStage = 0;
    const uint16_t ids[3] = {m_nImpactId, m_nDurationId, m_nCessationId};
    // Starts only the first stage that has an id. With just a duration set, the loop skips index
    // 0, loads index 1 and records stage 2.
    for (int stage = 0; stage < 3; ++stage) {
        if (ids[stage] == kNoStage) {
            continue;
        }
        UnloadHardCodedVisualEffect();
        LoadHardCodedVisualEffect(ids[stage]);
        ApplyHardCodedVisualEffect(ids[stage]);
        m_nHardCodedStage = static_cast<uint8_t>(stage + 1);
        m_nHardCodedClass = GetHardCodedEffectClass(ids[stage]);
        if (stage == 0) {
            // Asked after the load because effect 1201 takes its length from the loaded model. A
            // duration gets no time: UpdateHardCodedStage counts only stages 1 and 3.
            m_nHardCodedTime = GetHardCodedImpactLength(ids[stage]);
        } else if (stage == 2) {
            m_nHardCodedTime = 1000;
        }
        break;
    }
    // Effects with another priority do not move the camera.
    if (m_nPriority == 0) {
        int type = 0;
        float delay = 0.0f;
        float duration = 0.0f;
        ReadShake(type, delay, duration);
        const CQVCObjectServices& s = g_cQVCObjectServices;
        if (type == 2 && s.ShakeCamera != nullptr) {
            s.ShakeCamera(AnimationTime::Milliseconds(delay * 1000.0f), AnimationTime::Milliseconds(duration * 1000.0f));
        } else if (type == 1 && s.BumpCamera != nullptr) {
            s.BumpCamera(AnimationTime::Milliseconds(delay * 1000.0f));
        }
    }
    PlayRowSound("SoundImpact");
    const CQelString looping = Text(RowLabel(m_nVisualId), "SoundDuration");
    if (!VisualEffectOnObjectEmpty(looping)) {
        // Frees the source of an earlier start before its pointer is overwritten.
        StopLoopingSound();
        m_pLoopingSound = new CQelSoundSource(CResRef(looping));
        m_pLoopingSound->Set3D(1);
        m_pLoopingSound->SetPriorityGroup(kEffectSoundGroup);
        m_pLoopingSound->SetLooping(1);
        if (CQVCObject* target = GetTargetCQVCObject()) {
            m_pLoopingSound->SetPosition(target->m_vPosition, 0.0f);
        }
        m_pLoopingSound->Play();
    }
    m_bSuspended = 0;
    // With no model and no hard-coded stage there is nothing to wait for. Marking the effect as
    // stopped makes IsDone true at once, as the three parts already count as finished.
    if (m_pModels[0] == nullptr && m_pModels[1] == nullptr && m_pModels[2] == nullptr && m_nHardCodedStage == 0) {
        m_bStopped = 1;
    }
    // LoadVisualEffect clears the flag, so starting again after a stop that was not final does not
    // rumble a second time.
    if (!m_bRumbleDone) {
        DoVFXRumble();
        m_bRumbleDone = 1;
    }
}

void CQVCVisualEffectOnObject::StopVisualEffect(int final) {
    // An effect that is not running has nothing to wind down; only the wish to end it for good is
    // kept, which also blocks a later start.
    if (m_bSuspended) {
        m_bStopped = final;
        return;
    }
    m_bSuspended = 1;
    // With final 0 the effect is merely suspended, and StartVisualEffect accepts it again.
    m_bStopped = final;
    bool cessationPlays = false;
    for (int i = 0; i < 3; ++i) {
        COzmObject* model = m_pModels[i];
        if (model == nullptr) {
            continue;
        }
        m_nModelTimes[i] = 0;
        const int64_t ms = AnimationMs(model, "cessation");
        if (ms >= 0 && model->PlayAnimation("cessation", 1.0f, 1, 0.0f)) {
            m_nModelStages[i] = 3;
            m_nModelTimes[i] = static_cast<uint32_t>(ms);
            // Once the first part has played out, Update counts the linger times of all unfinished
            // parts. A part with a longer cessation therefore needs its own length on top of
            // kLingerMs; with a zero here it would count as finished while still playing.
            m_nLingerTimes[i] = m_nModelTimes[i] + kLingerMs;
            cessationPlays = true;
        } else {
            // Without a "cessation" to play, the part counts as finished at once.
            m_bModelFinished[i] = 1;
        }
    }
    if (final && !cessationPlays) {
        m_bLingering = 1;
    }
    // With ids such as 310 and 320 the loaded light simply goes on: it is not removed, unloaded or
    // loaded again, and only the cessation is applied to it.
    const bool carriesLight = BothLights(m_nDurationId, m_nCessationId);
    if (m_nHardCodedStage == 1) {
        RemoveHardCodedVisualEffect(m_nImpactId);
        UnloadHardCodedVisualEffect();
    } else if (m_nHardCodedStage == 2) {
        if (!carriesLight) {
            RemoveHardCodedVisualEffect(m_nDurationId);
            UnloadHardCodedVisualEffect();
        }
        if (m_nCessationId != kNoStage) {
            m_nHardCodedStage = 3;
            m_nHardCodedClass = GetHardCodedEffectClass(m_nCessationId);
            // A hard-coded cessation has a fixed length of one second, which UpdateHardCodedStage
            // counts down before it unloads the model.
            m_nHardCodedTime = 1000;
        } else {
            m_nHardCodedStage = 0;
        }
    }
    if (m_nCessationId != kNoStage) {
        if (!carriesLight) {
            LoadHardCodedVisualEffect(m_nCessationId);
        }
        ApplyHardCodedVisualEffect(m_nCessationId);
    }
    PlayRowSound("SoundCessation");
    StopLoopingSound();
    // Applying the cessation can attach its model. If the effect is detached at the moment, that
    // is undone again.
    if (!m_bAttached) {
        DetachVisualEffect();
    }
}

// Ends the effect at once, without its cessation. The stage id must be read and removed first:
// unloading frees the model, and clearing the stage makes CurrentStageId give kNoStage.
void CQVCVisualEffectOnObject::KillVisualEffect() {
    const uint16_t id = CurrentStageId();
    if (id != kNoStage) {
        RemoveHardCodedVisualEffect(id);
    }
    UnloadVisualEffect();
    m_nHardCodedStage = 0;
    m_nHardCodedClass = 0;
    StopLoopingSound();
}

void CQVCVisualEffectOnObject::UnloadVisualEffect() {
    UnloadHardCodedVisualEffect();
    // The loop variable is a reference to the pointer, so the array itself is cleared and a second
    // unload finds only nulls.
    for (COzmObject*& model : m_pModels) {
        delete model;
        model = nullptr;
    }
}

// ---- Per frame ----------------------------------------------------------------------

void CQVCVisualEffectOnObject::UpdateHardCodedStage(uint32_t dt) {
    // Stage 0 has nothing to count and stage 2 lasts until StopVisualEffect, so only impact and
    // cessation are timed.
    if (m_nHardCodedStage != 1 && m_nHardCodedStage != 3) {
        return;
    }
    // With 1000 ms left and a dt of 40, 960 remain. Time left that equals dt already ends the
    // stage.
    if (m_nHardCodedTime > dt) {
        m_nHardCodedTime -= dt;
        if (m_bShown && m_bAttached) {
            if (m_nHardCodedStage == 1 && !m_bStopped) {
                UpdateHardCodedVisualEffect(m_nImpactId, dt);
            } else if (m_nHardCodedStage == 3) {
                UpdateHardCodedVisualEffect(m_nCessationId, dt);
            }
        }
        return;
    }
    m_nHardCodedTime = 0;
    if (m_nHardCodedStage == 3) {
        // Only an attached effect has its cessation removed here; the model is unloaded in both
        // cases.
        if (m_bAttached) {
            RemoveHardCodedVisualEffect(m_nCessationId);
        }
        UnloadHardCodedVisualEffect();
        m_nHardCodedStage = 0;
        return;
    }
    // The impact must be removed under its own id before the duration is loaded, because the two
    // share m_pHardCodedModel.
    RemoveHardCodedVisualEffect(m_nImpactId);
    UnloadHardCodedVisualEffect();
    if (!m_bHasDuration) {
        m_nHardCodedStage = 0;
        // An instant effect has nothing after its impact, so it marks itself as stopped for
        // IsDone.
        m_bStopped = 1;
    } else if (!m_bStopped) {
        m_nHardCodedStage = 2;
        m_nHardCodedClass = GetHardCodedEffectClass(m_nDurationId);
        LoadHardCodedVisualEffect(m_nDurationId);
        ApplyHardCodedVisualEffect(m_nDurationId);
        // Loading and applying the duration can attach a new model, which must not appear while
        // the effect is detached.
        if (!m_bAttached) {
            DetachVisualEffect();
        }
    } else {
        // Stopped for good during its impact: nothing follows, so the
        // effect ends here instead of waiting forever.
        m_nHardCodedStage = 0;
    }
}

void CQVCVisualEffectOnObject::UpdateModels(uint32_t dt) {
    for (int i = 0; i < 3; ++i) {
        // Time 0 means that there is nothing to count: no model, a looping duration, or a part
        // that has run out.
        if (m_nModelTimes[i] == 0) {
            continue;
        }
        if (m_nModelTimes[i] > dt) {
            m_nModelTimes[i] -= dt;
            continue;
        }
        m_nModelTimes[i] = 0;
        // The last animation is over: a cessation, or the impact of an instant effect. The model
        // is kept for another kLingerMs, and the stop flag is set for the whole effect, not just
        // for this part.
        if (m_nModelStages[i] == 3 || (m_nModelStages[i] == 1 && !m_bHasDuration)) {
            m_nLingerTimes[i] = kLingerMs;
            m_bLingering = 1;
            m_bStopped = 1;
        } else if (m_nModelStages[i] == 1) {
            // The impact is over and a duration follows: the time stays 0, so the loop runs until
            // StopVisualEffect.
            m_nModelStages[i] = 2;
            if (m_pModels[i] != nullptr) {
                m_pModels[i]->PlayAnimation("duration", 1.0f, 0, 0.0f);
            }
        }
    }
}

void CQVCVisualEffectOnObject::Update(uint32_t dt) {
    CQVCObject* target = GetTargetCQVCObject();
    // Without its target the effect stands still: no timer moves on until the target can be found
    // again.
    if (target == nullptr) {
        return;
    }
    UpdateHardCodedStage(dt);
    // Comes after the stage update, so a duration that began in this frame already gets its first
    // step.
    if (m_nHardCodedStage == 2 && m_bShown && m_bAttached && !m_bStopped) {
        UpdateHardCodedVisualEffect(m_nDurationId, dt);
    }
    UpdateModels(dt);
    if (m_pLoopingSound != nullptr) {
        m_pLoopingSound->SetPosition(target->m_vPosition, 0.0f);
    }
    // Comes after UpdateModels, so a part that has just run out loses this frame's dt from its
    // linger time at once.
    if (m_bLingering) {
        for (int i = 0; i < 3; ++i) {
            if (m_bModelFinished[i]) {
                continue;
            }
            if (m_nLingerTimes[i] <= dt) {
                m_nLingerTimes[i] = 0;
                m_bModelFinished[i] = 1;
            } else {
                m_nLingerTimes[i] -= dt;
            }
        }
    }
}

// True only when the three parts have finished, the effect is stopped and no hard-coded stage is
// left. The stop flag keeps an effect without models but with a running duration from counting as
// done.
int CQVCVisualEffectOnObject::IsDone() {
    return m_bModelFinished[0] && m_bModelFinished[1] && m_bModelFinished[2] && m_bStopped &&
                   m_nHardCodedStage == 0
               ? 1
               : 0;
}

void CQVCVisualEffectOnObject::DoVFXRumble() {
    CQVCObject* target = GetTargetCQVCObject();
    if (target != nullptr && g_cQVCObjectServices.PerformRumbleWithCutOff != nullptr) {
        g_cQVCObjectServices.PerformRumbleWithCutOff(m_nVisualId, 1, target->m_vPosition);
    }
}
