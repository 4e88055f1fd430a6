/*
 * Drives one renderer model for a client object and keeps the look given to it, so that textures,
 * highlights and alpha can be put back later. Animation requests come in as server ids, pass
 * through a table row or a cut-scene pattern to become a name, and then play as a main animation
 * or as an overlay. Highlight slots and alpha share one colour-shift call on the model, so both
 * paths choose the colour the same way. The shadow blob is a second renderer object that hangs on
 * the model's root and may be made before the model exists. Screen queries read the camera and
 * screen size through the callbacks of a global.
 */
#include "CQVCAnimBase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "C2DA.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVGuiObject.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

// Replaceable at run time, so both places that make objects, CreateMainModel and ApplyShadowBlob,
// test it for null before the call.
AnimModelFactory g_pfnNewAnimModel = NewCOzmSceneObject;

const float g_fMaxLean = 5.0f;

namespace {

constexpr float kPi = 3.14159265358979323846f;

bool InRange(uint16_t a, uint16_t low, uint16_t high) {
    return a >= low && a <= high;
}

// Ids that SetAnimationInternal hands to SetOverlayAnimation, so that they are laid over the main
// animation instead of replacing it. An id missing here can still be started as an overlay by
// calling SetOverlayAnimation directly.
bool IsOverlayId(uint16_t a) {
    switch (a) {
        case 10029: case 10030: case 10034: case 10038: case 10039: case 10040: case 10041: case 10042:
        case 10070: case 10071: case 10129: case 10130: case 10136: case 10154: case 10155: case 10302:
        case 10417:
            return true;
        default:
            return false;
    }
}

// Ids that SetAnimationInternal plays with a negative speed, whatever sign the caller passed.
bool IsReversedId(uint16_t a) {
    switch (a) {
        case 10003: case 10081: case 10083: case 10212: case 10238: case 10256: case 10258: case 10271:
            return true;
        default:
            return false;
    }
}

// Overlays that are let finish their cycle when ended.
bool EndsAtCycle(uint16_t a) {
    // Overlay ids 10129, 10130, 10302 and 10417 are absent, so ending them sends kStopNamed. 10145
    // is listed although IsOverlayId lacks it, so it matters only to direct callers of
    // SetOverlayAnimation.
    switch (a) {
        case 10029: case 10030: case 10034: case 10038: case 10039: case 10040: case 10041: case 10042:
        case 10070: case 10071: case 10136: case 10145: case 10154: case 10155:
            return true;
        default:
            return false;
    }
}

// Overlays that loop instead of playing once.
bool LoopingOverlay(uint16_t a) {
    // Each id here is also in IsOverlayId and EndsAtCycle, so a loop started through SetAnimation
    // runs on until it is ended and then completes its cycle.
    switch (a) {
        case 10030: case 10038: case 10039: case 10040: case 10041: case 10042: case 10154: case 10155:
            return true;
        default:
            return false;
    }
}

// The corners of the model's bounding box where the model stands in the
// world.
void WorldBoxCorners(COzmObject* model, Vector (&corners)[8]) {
    Vector low;
    Vector high;
    model->GetBoundingBox(low, high);
    const Vector position = model->GetPosition();
    const Quaternion orientation = model->GetOrientation();
    // The three bits of the index pick low or high for x, y and z. Corner 5 is binary 101: high x,
    // low y, high z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector local((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y, (corner & 4) ? high.z : low.z);
        // The corner is turned about the model's origin first and moved afterwards; the other
        // order would swing the position around the world origin.
        corners[corner] = orientation * local + position;
    }
}

// The camera's z axis; the camera looks along its negative.
Vector CameraBackAxis(COzmCamera* camera) {
    const Quaternion q = camera->GetOrientation();
    // This is the unit z vector rotated by q, written out as the third column of its rotation
    // matrix; it presumes a unit quaternion. The identity gives (0, 0, 1), so that camera looks
    // down negative z.
    return Vector(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x),
                  1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}

}  // namespace

std::string CQVCAnimBase::LowerName(const CResRef& name) {
    CQelString text;
    name.CopyToString(text);
    std::string out = text.CStr();
    for (char& c : out) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char above 127 can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

CQVCAnimBase::CQVCAnimBase()
    : m_nRememberedColours{},
      m_nColourCount(0),
      m_nColourStart(0),
      m_bColoursUsed(0),
      m_bEnvMapOn(0),
      m_bHiliteActive{},
      m_nHiliteExtra{},
      m_pModel(nullptr),
      m_pShadowBlob(nullptr),
      m_fAlpha(1.0f),
      m_nKind(0),
      m_nWeaponWieldClass(0),
      m_nCreatureType(0),
      m_nWeaponType(0),
      m_nSpecialWalkAnimation(0),
      m_bRunLooksAwful(0),
      m_bGlowbladeWielded(0),
      m_bUnarmedFeat(0),
      m_nCreatureValue(0),
      m_nDestroyedModelChoice(1),
      m_bShadowBlobAttached(0),
      m_fLean(0.0f),
      m_nPoweredWeapons(0) {
    for (Vector& colour : m_vHiliteColours) {
        colour = Vector(0.0f, 0.0f, 0.0f);
    }
}

CQVCAnimBase::~CQVCAnimBase() {
    // Not through the virtual slots: a subclass has already gone.
    CQVCAnimBase::RemoveShadowBlob();
    // The blob goes first because it may still be attached to the model's root. The qualified
    // calls run this class's versions, so a subclass with resources of its own must free them in
    // its own destructor.
    CQVCAnimBase::UnloadModel();
}

// --- Model and scene ---------------------------------------------------------

int CQVCAnimBase::CreateMainModel(const CResRef& name, const char* objectName) {
    COzmObject* model = g_pfnNewAnimModel != nullptr ? g_pfnNewAnimModel(LowerName(name).c_str(), objectName) : nullptr;
    if (model == nullptr) {
        return 0;
    }
    m_pModel = model;
    m_cRememberedTexture = name;
    m_bColoursUsed = 0;
    return 1;
}

int CQVCAnimBase::LoadModel(const CResRef& name, unsigned char part) {
    if (part != kMainModel || !CreateMainModel(name, "body")) {
        return 0;
    }
    // A blob applied before the model is glued on now.
    ShowShadowBlob(0);
    return 1;
}

void CQVCAnimBase::UnloadModel() {
    if (m_pModel == nullptr) {
        return;
    }
    // The model leaves its scene before it is deleted, so the scene is not left with a pointer to
    // a freed object. The call is virtual, which lets a subclass take its own parts out as well.
    AttachToScene(nullptr);
    delete m_pModel;
    m_pModel = nullptr;
}

void CQVCAnimBase::UnloadModel(unsigned char part) {
    if (part == kMainModel) {
        UnloadModel();
    }
}

void CQVCAnimBase::AttachToScene(COzmScene* scene) {
    if (m_pModel != nullptr) {
        m_pModel->AttachToScene(scene);
    }
}

COzmObject* CQVCAnimBase::GetModel(unsigned char part) {
    return part == kMainModel ? m_pModel : nullptr;
}

int CQVCAnimBase::SetPosition(const Vector& position) {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->SetPosition(position);
    return 1;
}

int CQVCAnimBase::SetOrientation(const Quaternion& orientation) {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->SetOrientation(orientation);
    return 1;
}

// Only the heading of the facing counts; its z is ignored and the model is set level. A facing
// with zero x and y has no heading and gives yaw 0.
int CQVCAnimBase::SetOrientation(const Vector& facing) {
    const float yaw = facing.x == 0.0f && facing.y == 0.0f ? 0.0f : Yaw(facing);
    return SetOrientation(YawPitchRoll(yaw, 0.0f, 0.0f));
}

Quaternion CQVCAnimBase::GetOrientation() {
    return m_pModel != nullptr ? m_pModel->GetOrientation() : Quaternion();
}

void CQVCAnimBase::SetAlwaysRender(int on) {
    if (m_pModel == nullptr) {
        return;
    }
    if (on) {
        m_pModel->EnableAlwaysRender();
    } else {
        m_pModel->DisableAlwaysRender();
    }
}

void CQVCAnimBase::SetInCutscene(int on) {
    if (m_pModel == nullptr) {
        return;
    }
    if (on) {
        m_pModel->EnableInCutscene();
    } else {
        m_pModel->DisableInCutscene();
    }
}

void CQVCAnimBase::TurnOnShadows() {
    if (m_pModel != nullptr) {
        m_pModel->TurnOnShadows();
    }
}

void CQVCAnimBase::TurnOffShadows() {
    if (m_pModel != nullptr) {
        m_pModel->TurnOffShadows();
    }
}

void CQVCAnimBase::EnableDistortion() {
    if (m_pModel != nullptr) {
        m_pModel->EnableDistortion();
    }
}

void CQVCAnimBase::DisableDistortion() {
    if (m_pModel != nullptr) {
        m_pModel->DisableDistortion();
    }
}

int CQVCAnimBase::EnableBumpedOutShell(const CResRef& texture, float thickness) {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->EnableRenderBumpedOut(LowerName(texture).c_str(), thickness);
    return 1;
}

int CQVCAnimBase::DisableBumpedOutShell() {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->DisableRenderBumpedOut();
    return 1;
}

int CQVCAnimBase::SetMotionBlur(int on) {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->SetMotionBlurred(on != 0);
    return 1;
}

int CQVCAnimBase::SetMaxMotionBlurLength(float) {
    return m_pModel != nullptr ? 1 : 0;
}

int CQVCAnimBase::AddAnimationFlagInternal(COzmObject* model, int flag) {
    if (model == nullptr) {
        return 0;
    }
    model->AddAnimationFlag(flag);
    return 1;
}

int CQVCAnimBase::RemoveAnimationFlagInternal(COzmObject* model, int flag) {
    if (model == nullptr) {
        return 0;
    }
    model->RemoveAnimationFlag(flag);
    return 1;
}

int CQVCAnimBase::AddAnimationFlag(int flag) {
    return AddAnimationFlagInternal(m_pModel, flag);
}

int CQVCAnimBase::RemoveAnimationFlag(int flag) {
    return RemoveAnimationFlagInternal(m_pModel, flag);
}

// The plain wrapper carries no items, so wielding reports 0 and the item calls after it do
// nothing. They are virtual slots for kind wrappers that do carry them.
int CQVCAnimBase::Wield(uint64_t, const CQelString&, unsigned char, float) {
    return 0;
}

void CQVCAnimBase::HideWieldedItems(const CResRef&, const CResRef&) {}

void CQVCAnimBase::ShowWieldedItems() {}

void CQVCAnimBase::HideHeadItem() {}

void CQVCAnimBase::ShowHeadItem() {}

void CQVCAnimBase::SetWieldLimited(int) {}

void CQVCAnimBase::UpdateSound(int) {}

void CQVCAnimBase::SetHeadItem(uint64_t) {}

// --- Textures ----------------------------------------------------------------

int CQVCAnimBase::ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember) {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->ReplaceTexture(LowerName(oldName).c_str(), LowerName(newName).c_str());
    if (remember) {
        m_cRememberedTexture = newName;
        // The new texture was given without colours, so the flag is cleared; otherwise a restore
        // would replay the colours kept for an earlier texture.
        m_bColoursUsed = 0;
    }
    return 1;
}

int CQVCAnimBase::ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName, int remember) {
    return part == kMainModel ? ReplaceTexture(oldName, newName, remember) : 0;
}

int CQVCAnimBase::ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count,
                                 unsigned short* colours, int remember, unsigned start) {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->ReplaceTexture(LowerName(oldName).c_str(), LowerName(newName).c_str(), count, colours, start);
    if (remember) {
        // The copy keeps the caller's indices, so a replay with the same
        // start reads what was copied; only the part that fits is kept.
        const unsigned first = std::min<unsigned>(start, kRememberedColours);
        // With start 3 and count 9, first is 3 and kept is 7, which fills entries 3 to 9. With
        // start 12, first is 10 and kept is 0, so nothing is stored. Both values stay at or below
        // 10 and fit the byte fields.
        const unsigned kept = colours != nullptr ? std::min<unsigned>(count, kRememberedColours - first) : 0;
        // Entries outside the copied span are zeroed so that colours of an earlier, longer set do
        // not linger beside the new ones.
        std::fill(std::begin(m_nRememberedColours), std::end(m_nRememberedColours), 0);
        std::copy(colours + first, colours + first + kept, m_nRememberedColours + first);
        m_nColourCount = static_cast<uint8_t>(kept);
        m_nColourStart = static_cast<uint8_t>(first);
        m_cRememberedTexture = newName;
        m_bColoursUsed = 1;
    }
    return 1;
}

int CQVCAnimBase::ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName,
                                 unsigned count, unsigned short* colours, int remember, unsigned start) {
    return part == kMainModel ? ReplaceTexture(oldName, newName, count, colours, remember, start) : 0;
}

int CQVCAnimBase::ReplayColours(COzmObject*) {
    // Remember is passed as 0 because the source is the remembered array itself: with 1,
    // ReplaceTexture would zero that array before copying from it and the colours would be lost.
    return ReplaceTexture(kMainModel, CResRef(), m_cRememberedTexture, m_nColourCount, m_nRememberedColours, 0,
                          m_nColourStart);
}

int CQVCAnimBase::RestoreTexture() {
    if (m_pModel == nullptr) {
        return 0;
    }
    if (m_bColoursUsed) {
        ReplayColours(m_pModel);
    }
    return 1;
}

// Remembered colours are applied again through ReplaceTexture; without them the renderer object's
// own restore is used.
int CQVCAnimBase::RestoreTexture(unsigned char part) {
    if (part != kMainModel || m_pModel == nullptr) {
        return 0;
    }
    if (m_bColoursUsed) {
        ReplayColours(m_pModel);
    } else {
        m_pModel->RestoreTexture();
    }
    return 1;
}

// A change made with remember 0 is temporary: the model shows it, but RestoreEnvMap still goes
// back to the last remembered state, which may be no map at all. Switching off sends an empty
// name.
int CQVCAnimBase::SetEnvMap(int on, int remember, const CResRef& texture) {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->SetEnvironmentMap(on ? LowerName(texture).c_str() : "");
    if (remember) {
        m_cRememberedEnvMap = texture;
        m_bEnvMapOn = on;
    }
    return 1;
}

int CQVCAnimBase::SetEnvMap(unsigned char part, int on, int remember, const CResRef& texture) {
    return part == kMainModel ? SetEnvMap(on, remember, texture) : 0;
}

int CQVCAnimBase::RestoreEnvMap() {
    if (m_pModel == nullptr) {
        return 0;
    }
    m_pModel->SetEnvironmentMap(m_bEnvMapOn ? LowerName(m_cRememberedEnvMap).c_str() : "");
    return 1;
}

// --- Animation by server id ---------------------------------------------------

int CQVCAnimBase::Play(COzmObject* model, const CQelString& name, float speed, int flags, float start) {
    return model != nullptr ? model->PlayAnimation(name.CStr(), speed, flags, start) : 0;
}

int CQVCAnimBase::StopAll(COzmObject* model) {
    return Play(model, CQelString(), 1.0f, 0, 0.0f);
}

int CQVCAnimBase::SetAnimation(uint16_t animation, float speed, int flags, float start) {
    return SetAnimationInternal(m_pModel, animation, speed, flags, start);
}

int CQVCAnimBase::SetAnimationOnSubObject(unsigned char part, uint16_t animation, float speed, int flags,
                                          float start) {
    return part == kMainModel ? SetAnimationInternal(m_pModel, animation, speed, flags, start) : 0;
}

int CQVCAnimBase::SetAnimationOnSubObjectInternal(COzmObject* model, unsigned char part, uint16_t animation,
                                                  float speed, int flags, float start) {
    return part == kMainModel ? SetAnimationInternal(model, animation, speed, flags, start) : 0;
}

// The entry points for the main model and for a part both end here, so a subclass can change how
// ids are played by overriding this one method. The answer 1 means that a model was there, not
// that the renderer found the animation.
int CQVCAnimBase::SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags, float start) {
    const CQelString name = GetAnimationName(animation);
    if (model == nullptr) {
        return 0;
    }
    // A speed of 0 stands for normal speed, so this method cannot be used to freeze an animation.
    if (speed == 0.0f) {
        speed = 1.0f;
    }
    if (IsOverlayId(animation)) {
        // An overlay takes its speed, flags and start from SetOverlayAnimation; the values passed
        // in here are not used for it.
        SetOverlayAnimation(model, animation, 1);
        return 1;
    }
    if (IsReversedId(animation)) {
        // Taking the absolute value first keeps the result negative for either sign: 1.5 and -1.5
        // both become -1.5. A plain negation would make an already negative speed run forwards.
        speed = -std::fabs(speed);
    }
    model->PlayAnimation(name.CStr(), speed, flags, start);
    return 1;
}

int CQVCAnimBase::SetOverlayAnimation(uint16_t animation, int overlay) {
    return m_pModel != nullptr ? SetOverlayAnimation(m_pModel, animation, overlay) : 0;
}

int CQVCAnimBase::SetOverlayAnimation(COzmObject* model, uint16_t animation, int overlay) {
    if (model == nullptr) {
        return 0;
    }
    // Starting 10030 gives 8, which loops, while starting 10029 gives 8 with kPlayOnce, which is
    // 9. Ending 10030 gives 0x400, so it finishes its cycle; ending 10129 gives 0x80 with
    // kPlayOnce, which is 0x81.
    int flags = overlay ? kPlayOverlay : (EndsAtCycle(animation) ? kFinishCycle : kStopNamed);
    float speed = 1.0f;
    // Id 373 plays once and backwards as an overlay. It needs its own branch because IsReversedId
    // is consulted only in SetAnimationInternal.
    if (animation == 373) {
        flags |= kPlayOnce;
        speed = -1.0f;
    } else if (!LoopingOverlay(animation)) {
        flags |= kPlayOnce;
    }
    const CQelString name = GetAnimationName(animation);
    // GetAnimationName may answer with the row of id 10000 when an id has no name of its own, so a
    // resolved name need not belong to the id asked for. An id that ends up as pause1 is refused
    // before it reaches the renderer.
    if (name == "pause1") {
        return 0;
    }
    return model->PlayAnimation(name.CStr(), speed, flags, 0.0f);
}

// Tells whether the model hands back an animation of that name, running or not;
// GetOverlayAnimationPlaying is the one that looks at the elapsed time.
int CQVCAnimBase::GetOverlayAnimation(uint16_t animation) {
    if (m_pModel == nullptr) {
        return 0;
    }
    float time = 0.0f;
    float length = 0.0f;
    return m_pModel->GetAnimation(GetAnimationName(animation).CStr(), time, length) != nullptr ? 1 : 0;
}

int CQVCAnimBase::GetOverlayAnimationPlaying(uint16_t animation) {
    if (m_pModel == nullptr) {
        return 0;
    }
    float time = 0.0f;
    float length = 0.0f;
    m_pModel->GetAnimation(GetAnimationName(animation).CStr(), time, length);
    // An animation still at time 0 counts as not playing, because 0 is also the value the variable
    // starts with.
    return time > 0.0f ? 1 : 0;
}

float CQVCAnimBase::GetAnimationTime(uint16_t animation) {
    if (m_pModel == nullptr) {
        return 0.0f;
    }
    float time = 0.0f;
    float length = 0.0f;
    m_pModel->GetAnimation(GetAnimationName(animation).CStr(), time, length);
    // The renderer's time is scaled by 1000 to milliseconds, so 0.5 becomes 500. Zero and negative
    // times both answer 0.
    return time > 0.0f ? time * 1000.0f : 0.0f;
}

float CQVCAnimBase::GetAnimationLength(uint16_t animation) {
    if (m_pModel == nullptr) {
        return 0.0f;
    }
    float time = 0.0f;
    float length = 0.0f;
    m_pModel->GetAnimation(GetAnimationName(animation).CStr(), time, length);
    return length > 0.0f ? length * 1000.0f : 0.0f;
}

int CQVCAnimBase::AnimationExists(uint16_t animation) {
    if (m_pModel == nullptr) {
        return 0;
    }
    float time = 0.0f;
    // The length starts at -1 so that one the call does not fill in reads as absent, while an
    // animation of length 0 still counts as existing.
    float length = -1.0f;
    m_pModel->GetAnimation(GetAnimationName(animation).CStr(), time, length);
    return length >= 0.0f ? 1 : 0;
}

int CQVCAnimBase::SetAnimationVisemes(float* keys, float* values, int count, float rate) {
    if (m_pModel == nullptr) {
        return 0;
    }
    // Both arrays are needed to start the talk animation; a null for either one stops it, which is
    // how a caller ends speech.
    if (keys != nullptr && values != nullptr) {
        m_pModel->PlayOutOfOrderAnimation("talk", keys, values, count, rate);
    } else {
        m_pModel->StopOutOfOrderAnimation("talk");
    }
    return 1;
}

CQelString CQVCAnimBase::AnimationRowName(int row) {
    // Each link on the way to the table may be null, for instance before the rules are loaded. The
    // name is then empty and GetAnimationName goes on to its next source.
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAnimationsTable
                                                                           : nullptr;
    CQelString name;
    if (table != nullptr) {
        table->GetCQelStringEntry(row, CTwoDimArrays::COL2DA_ANIMATIONS_NAME, &name);
    }
    return name;
}

CQelString CQVCAnimBase::CutSceneAnimationName(uint16_t animation) {
    struct Range {
        uint16_t first;
        const char* suffix;
    };
    // Each range covers 128 ids and numbers them from 1: 1000 gives cut001, 1127 gives cut128,
    // 1427 gives cut028l and 1650 gives cut051wl. Ids in the gaps, such as 1128 to 1199, match
    // nothing.
    static constexpr Range kRanges[] = {{1000, ""}, {1200, "w"}, {1400, "l"}, {1600, "wl"}};
    for (const Range& range : kRanges) {
        if (InRange(animation, range.first, static_cast<uint16_t>(range.first + 127))) {
            // The longest name, cut128wl, takes 8 characters and the terminator, so 16 bytes are
            // enough. A longer suffix or wider range has to be checked against this size.
            char text[16];
            std::snprintf(text, sizeof(text), "cut%03d%s", animation - range.first + 1, range.suffix);
            return CQelString(text);
        }
    }
    return CQelString();
}

// The sources are tried in order: the table row of the mapped id, the cut-scene pattern, then the
// row of id 10000. A table name therefore wins over the pattern. Only id 10098 skips the last
// step, so it can stay empty where others fall back. The mapping is virtual, so the same id may
// give another name in a subclass.
CQelString CQVCAnimBase::GetAnimationName(uint16_t animation) {
    CQelString name = AnimationRowName(ServerToClientAnimation(animation));
    if (name.CStr()[0] == '\0') {
        name = CutSceneAnimationName(animation);
    }
    if (name.CStr()[0] == '\0' && animation != 10098) {
        name = AnimationRowName(ServerToClientAnimation(10000));
    }
    return name;
}

// --- Highlight and alpha -------------------------------------------------------

int CQVCAnimBase::Hilite(const Vector& colour, unsigned char slot, int extra) {
    if (slot >= kHiliteSlots || m_pModel == nullptr) {
        return 0;
    }
    m_vHiliteColours[slot] = colour;
    m_bHiliteActive[slot] = 1;
    m_nHiliteExtra[slot] = extra;
    RefreshHilite();
    return 1;
}

int CQVCAnimBase::UnHilite(unsigned char slot) {
    if (slot >= kHiliteSlots || m_pModel == nullptr) {
        return 0;
    }
    m_bHiliteActive[slot] = 0;
    RefreshHilite();
    return 1;
}

void CQVCAnimBase::RefreshHilite() {
    if (m_pModel == nullptr) {
        return;
    }
    // The lowest active slot wins and colours are not mixed. With slots 1 and 3 active the model
    // shows slot 1, and after UnHilite(1) it shows slot 3.
    for (int slot = 0; slot < kHiliteSlots; ++slot) {
        if (m_bHiliteActive[slot]) {
            m_pModel->SetIllumination(m_vHiliteColours[slot], 1);
            m_pModel->SetColorShifting(m_vHiliteColours[slot], m_fAlpha, 1);
            return;
        }
    }
    // With no slot active the illumination goes to black, which adds nothing, and the shift colour
    // to white. The stored alpha is sent along, so ending a highlight does not undo a fade.
    m_pModel->SetIllumination(Vector(0.0f, 0.0f, 0.0f), 1);
    m_pModel->SetColorShifting(Vector(1.0f, 1.0f, 1.0f), m_fAlpha, 1);
}

int CQVCAnimBase::SetAlpha(float alpha, unsigned char part) {
    if (part != kMainModel || m_pModel == nullptr) {
        return 0;
    }
    // Kept so that RefreshHilite sends the same alpha when a highlight changes later.
    m_fAlpha = alpha;
    Vector colour(1.0f, 1.0f, 1.0f);
    // The slot order must match RefreshHilite, since both set the colour shift; a different choice
    // would change the highlight's colour whenever the alpha changes.
    for (int slot = 0; slot < kHiliteSlots; ++slot) {
        if (m_bHiliteActive[slot]) {
            colour = m_vHiliteColours[slot];
            break;
        }
    }
    m_pModel->SetColorShifting(colour, alpha, 1);
    return 1;
}

// --- Shadow blob ---------------------------------------------------------------

int CQVCAnimBase::ApplyShadowBlob(const CQelString& model) {
    COzmObject* blob = g_pfnNewAnimModel != nullptr ? g_pfnNewAnimModel(model.CStr(), "shadowblob") : nullptr;
    if (blob == nullptr) {
        return 0;
    }
    // One blob per wrapper: a caller that forgot to remove the old one does
    // not leak it.
    RemoveShadowBlob();
    // Stored only after the removal, which deletes whatever this pointer holds and clears the
    // attached flag. Because the new blob was made first, a failed creation leaves the old one in
    // place.
    m_pShadowBlob = blob;
    blob->TurnOffShadows();
    // Without a model the blob is only held; LoadModel attaches it through ShowShadowBlob.
    if (m_pModel != nullptr) {
        blob->AttachToObject(m_pModel, "root", 3);
        m_bShadowBlobAttached = 1;
    }
    return 1;
}

// Unless forced, a blob marked as attached is left alone. Force attaches it again even then.
void CQVCAnimBase::ShowShadowBlob(int force) {
    if (m_pShadowBlob == nullptr || m_pModel == nullptr || (!force && m_bShadowBlobAttached)) {
        return;
    }
    m_pShadowBlob->AttachToObject(m_pModel, "root", 3);
    m_bShadowBlobAttached = 1;
}

// The blob is taken off the model and out of the scene but not deleted, so ShowShadowBlob can
// bring the same object back.
void CQVCAnimBase::HideShadowBlob() {
    if (m_pShadowBlob == nullptr || !m_bShadowBlobAttached) {
        return;
    }
    m_pShadowBlob->AttachToObject(nullptr, nullptr, 0);
    m_pShadowBlob->AttachToScene(nullptr);
    m_bShadowBlobAttached = 0;
}

void CQVCAnimBase::RemoveShadowBlob() {
    if (m_pShadowBlob != nullptr) {
        m_pShadowBlob->AttachToObject(nullptr, nullptr, 0);
        m_pShadowBlob->AttachToScene(nullptr);
        delete m_pShadowBlob;
        m_pShadowBlob = nullptr;
    }
    m_bShadowBlobAttached = 0;
}

void CQVCAnimBase::SetShadowBlobOrientation(const Quaternion& orientation) {
    if (m_pShadowBlob == nullptr) {
        return;
    }
    Vector position;
    Quaternion current;
    // SetPartLocalPosition takes position and orientation together, so the present position is
    // read first and handed back unchanged. If the root part cannot be read, nothing is set.
    if (m_pShadowBlob->GetPartLocalPosition("root", position, current)) {
        m_pShadowBlob->SetPartLocalPosition("root", position, orientation);
    }
}

// --- Lean and tilt --------------------------------------------------------------

void CQVCAnimBase::SetLean(float value) {
    // The input is a fraction of the largest lean: -0.5 gives -2.5 degrees, and 3 is clamped to 1
    // and gives 5. This only stores the angle; Lean puts it on the model.
    m_fLean = std::clamp(value, -1.0f, 1.0f) * g_fMaxLean;
}

void CQVCAnimBase::Lean() {
    if (m_pModel == nullptr) {
        return;
    }
    const Quaternion current = m_pModel->GetOrientation();
    // The roll is replaced, not added to, so calling this every frame does not build up. Yaw and
    // pitch are read back from the model and kept.
    m_pModel->SetOrientation(YawPitchRoll(Yaw(current), Pitch(current), m_fLean));
}

void CQVCAnimBase::SetGroundTilt(const Vector& normal, const Vector& facing) {
    if (m_pModel == nullptr) {
        return;
    }
    // About zaxis x normal; a vertical or zero normal has no axis to turn
    // about and leaves the model level.
    const Vector axis(-normal.y, normal.x, 0.0f);
    Quaternion tilt;
    if (dot(axis, axis) > 1e-12f) {
        const float degrees = 90.0f - Pitch(normal);
        // Pitch answers in degrees and the quaternion takes radians, hence the conversion. The
        // axis is normalized only after the length test, which avoids dividing by zero.
        tilt = Quaternion(normalize(axis), degrees * kPi / 180.0f);
    }
    // The model gets the halfway turn between the new tilt and that of the previous call. The
    // unsmoothed tilt is what is stored, so going from level to a steady 10 degree slope shows 5
    // degrees on the first call and 10 on the second.
    const Quaternion smoothed = slerp(tilt, m_qGroundTilt, 0.5f);
    m_qGroundTilt = tilt;
    const float yaw = facing.x == 0.0f && facing.y == 0.0f ? 0.0f : Yaw(facing);
    // The right-hand factor acts first: the model is turned to its heading while level and then
    // tilted in world axes, so the slope stays put when the facing changes.
    m_pModel->SetOrientation(smoothed * YawPitchRoll(yaw, 0.0f, 0.0f));
}

// --- Screen points -------------------------------------------------------------

CQVCAnimScreen g_cQVCAnimScreen;

COzmCamera* CQVCAnimScreen::Camera() const {
    COzmObject* camera = GetCamera != nullptr ? GetCamera() : nullptr;
    return dynamic_cast<COzmCamera*>(camera);
}

void CQVCAnimScreen::ScreenSize(int* width, int* height) const {
    *width = 0;
    *height = 0;
    if (GetScreenSize != nullptr) {
        GetScreenSize(width, height);
    }
}

int CQVCAnimScreen::Project(COzmCamera* camera, const Vector& point, int width, int height, Vector& out) {
    // The axis points backwards out of the camera, so a negative product means in front. A point
    // exactly in the camera's plane counts as behind. The screen place is written in both cases,
    // so callers must look at the result before using it.
    const int result = dot(point - camera->GetPosition(), CameraBackAxis(camera)) < 0.0f ? 1 : 2;
    const Vector screen = camera->MapToScreen(point, true);
    out.x = static_cast<float>(width) * screen.x;
    out.y = static_cast<float>(height) * screen.y;
    return result;
}

int CQVCAnimBase::GetBoundingRect(CQVGuiExtent& extent) {
    return GetBoundingRect(m_pModel, extent);
}

int CQVCAnimBase::GetBoundingRect(COzmObject* model, CQVGuiExtent& extent) {
    COzmCamera* camera = g_cQVCAnimScreen.Camera();
    if (camera == nullptr || model == nullptr) {
        return 0;
    }
    Vector corners[8];
    WorldBoxCorners(model, corners);
    const Vector eye = camera->GetPosition();
    const Vector axis = CameraBackAxis(camera);
    float nearClip = 0.0f;
    float farClip = 0.0f;
    camera->GetClipDist(nearClip, farClip);
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector& world = corners[corner];
        // A corner at or behind the near plane has no place on the screen.
        if (nearClip >= -dot(world - eye, axis)) {
            return 0;
        }
        const Vector screen = camera->MapToScreen(world, true);
        if (corner == 0) {
            // The first corner seeds the limits; starting from the zeros above would stretch the
            // rectangle to the screen's origin.
            minX = maxX = screen.x;
            minY = maxY = screen.y;
            continue;
        }
        minX = std::min(minX, screen.x);
        maxX = std::max(maxX, screen.x);
        minY = std::min(minY, screen.y);
        maxY = std::max(maxY, screen.y);
    }
    int width = 0;
    int height = 0;
    g_cQVCAnimScreen.ScreenSize(&width, &height);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // MapToScreen gives fractions of the screen, scaled to pixels here and cut to whole numbers.
    // On an 800 pixel wide screen, minX 0.25 and maxX 0.5 give left 200 and width 200. The third
    // and fourth values are sizes, not the far edges.
    extent = CQVGuiExtent(static_cast<int>(w * minX), static_cast<int>(h * minY), static_cast<int>(w * (maxX - minX)),
                          static_cast<int>(h * (maxY - minY)));
    return 1;
}

int CQVCAnimBase::GetCenterPoint(Vector& out) {
    COzmCamera* camera = g_cQVCAnimScreen.Camera();
    if (camera == nullptr || m_pModel == nullptr) {
        return 0;
    }
    Vector corners[8];
    WorldBoxCorners(m_pModel, corners);
    Vector boxMin;
    Vector boxMax;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector& world = corners[corner];
        if (corner == 0) {
            boxMin = boxMax = world;
            continue;
        }
        boxMin = Vector(std::min(boxMin.x, world.x), std::min(boxMin.y, world.y), std::min(boxMin.z, world.z));
        boxMax = Vector(std::max(boxMax.x, world.x), std::max(boxMax.y, world.y), std::max(boxMax.z, world.z));
    }
    // The midpoint is taken in world space and then projected once. Unlike GetBoundingRect, this
    // does not fail when a corner lies behind the near plane, so it still answers for a model
    // close to the camera.
    const Vector centre = boxMin + (boxMax - boxMin) * 0.5f;
    int width = 0;
    int height = 0;
    g_cQVCAnimScreen.ScreenSize(&width, &height);
    return CQVCAnimScreen::Project(camera, centre, width, height, out);
}
