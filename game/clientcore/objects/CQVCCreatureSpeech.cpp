// What the rest of the client asks of a creature besides its movement and
// combat: the line of sight to another object, barks with lip-synced
// speech, alignment changes, the idle fidgets of a creature shown in
// character generation, screen points for the reticle and the action menu,
// the stealth capability test, counting equipped copies of an item, and
// small accessors.
#include <cstdlib>
#include <vector>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CHitInfo.h"
#include "CLIP.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "COzmCamera.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStats.h"
#include "CQVCDoor.h"
#include "CQVCItem.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCWorldObjectServices.h"
#include "CQVPortrait.h"
#include "CQVGui3DSceneView.h"
#include "CQVRules.h"
#include "CQelIni.h"
#include "CTwoDimArrays.h"
#include "WinRuntimeExtras.h"

namespace {

// Each pass can set aside one more object, so this bounds how many see-through objects a sight
// line may cross; the 32nd such hit ends the search as blocked.
constexpr int kMaxSightPasses = 32;
constexpr uint8_t kBody = 255;
constexpr uint8_t kHead = 254;

// An uninstalled ServerExists counts as no server, so callers need no null test of their own.
int CreatureSpeechServerExists() {
    return g_cQVCObjectServices.ServerExists != nullptr && g_cQVCObjectServices.ServerExists();
}

// Puts an object's own body and head on the ignore list, so that a line starting or ending inside
// them does not hit them. A part without a model is skipped.
void AddModels(CQVCObject* object, List<COzmObject*>& ignore) {
    for (uint8_t part : {kBody, kHead}) {
        if (COzmObject* model = object->GetModel(part, 0)) {
            ignore.Add(model);
        }
    }
}

// 1 when what was hit blocks the sight; 0 when the line goes on past it
// (it joins the ignore list then).
int BlocksSight(COzmObject* hit, List<COzmObject*>& ignore) {
    // The external data of a model is read as its owning client object. A hit without an owner has
    // nothing to classify and blocks.
    CQVCObject* owner = hit != nullptr ? static_cast<CQVCObject*>(hit->GetExternalData()) : nullptr;
    if (owner == nullptr) {
        return 1;
    }
    if (CQVCDoor* door = owner->AsQVCDoor()) {
        CQVSObject* server = door->GetServerDoor();
        const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
        // Open state 0 blocks. A door without a server object, or with GetDoorOpenState not
        // installed, counts as open and the line goes on.
        if (server != nullptr && (a.GetDoorOpenState != nullptr ? a.GetDoorOpenState(server) : 1) == 0) {
            return 1;
        }
    } else if (owner->AsQVCPlaceable() == nullptr) {
        // A third answer besides 1 and 0: the owner is neither door nor placeable. CanSee stops
        // there and reports the target as seen.
        return -1;
    }
    ignore.Add(hit);
    return 0;
}

}  // namespace

int g_nDebugOverrideAlignment = -1;

// ---- Sight -------------------------------------------------------------------

int CQVCCreature::CanSee(CQVCObject* target) {
    // Walks the line from this creature to the target, testing it again after each see-through hit
    // with that object ignored. With an open door and a placeable in between, passes 0 and 1 each
    // add one to the list, pass 2 hits nothing and the answer is 1.
    if (target == nullptr) {
        return 0;
    }
    // This hit record outlives the call, so its ignore list is emptied before use and again at the
    // end; leftover models would otherwise be ignored by the next user of it.
    CHitInfo& hit = DefaultHitInfo;
    hit.m_pIgnoreList.Reset();
    AddModels(this, hit.m_pIgnoreList);
    AddModels(target, hit.m_pIgnoreList);
    const Vector start = m_vPosition + Vector(0.0f, 0.0f, 1.5f);
    const Vector end = target->m_vPosition + Vector(0.0f, 0.0f, target->GetCanSeeHeight());
    COzmScene* scene = m_pArea != nullptr ? m_pArea->m_pScene : nullptr;
    int seen = 1;
    for (int pass = 0; pass < kMaxSightPasses; ++pass) {
        hit.ClearOutput();
        Vector point;
        // Reduced to 0 or 1, so a hit here blocks at once with no look at an owner. The scene's
        // own check runs when this one finds nothing, and it alone can yield 2, a hit on an object
        // to be classified.
        int result = SceneHitCheck(scene, start, end, &point, &hit) ? 1 : 0;
        if (result == 0 && scene != nullptr) {
            hit.ClearOutput();
            result = scene->HitCheck(start, end, &point, &hit);
        }
        // 1 is a plain block; 0, no hit at all, means the target is seen. Without a scene the
        // result of SceneHitCheck stands.
        if (result != 2) {
            seen = result != 1 ? 1 : 0;
            break;
        }
        const int blocks = BlocksSight(hit.m_pHitObject.Get(), hit.m_pIgnoreList);
        if (blocks != 0) {
            seen = blocks < 0 ? 1 : 0;
            break;
        }
        // Too many objects on the line: treated as blocked.
        seen = 0;
    }
    hit.m_pIgnoreList.Reset();
    hit.ClearOutput();
    return seen;
}

// ---- Speech ------------------------------------------------------------------

int CQVCCreature::BarkString(const CQelString& text, const CQelString& sound, int flag) {
    // The result is dropped on purpose of the flow: the bubble appears and decides the return
    // value even when no lip data could be played.
    LipSync(CResRef(sound));
    return BarkBubble(m_idSelf, text, sound, flag);
}

// Reads the setting once per run and keeps it, so a later change to the ini file has no effect
// until the next start. Without the entry, or with text that is not a number, the delay is 0.
float CQVCCreature::GetLipDelay() {
    static int s_bRead = 0;
    static float s_fDelay = 0.0f;
    if (!s_bRead) {
        // Set before the read, so a failed read is not tried again on each bark.
        s_bRead = 1;
        CQelIni ini;
        CQelString value;
        if (ini.ReadIniEntry(value, CQelString("{kApplicationSupportFolderType}\\qvmirel2.ini"),
                             CQelString("Sound Options"), CQelString("Lip Delay"))) {
            s_fDelay = std::strtof(value.CStr(), nullptr);
        }
    }
    return s_fDelay;
}

// Turns viseme times into keys as fractions of the track, and viseme numbers into values in steps
// of 1/16: viseme 0 gives 0.0625, viseme 15 gives 1.0. The caller provides room for count floats
// in both outputs, which stay untouched when 0 is returned. With length 2, delay 0.1 and times 0,
// 1, 2 the keys are 0.05, 0.55 and 1.0.
int CQVCCreature::MakeVisemeKeys(const float* times, const uint8_t* visemes, int count, float length, float delay,
                                 float* keys, float* values) {
    // Written as a negated comparison so that a length that is not a number is refused too, before
    // it is used as a divisor.
    if (count < 2 || !(length > 0.0f)) {
        return 0;
    }
    const float first = times[0] / length;
    const float last = times[count - 1] / length;
    // The track has to start at exactly 0 and end at its length, give or take 0.00001 for rounding
    // in the division.
    if (first != 0.0f || !(last >= 0.99999f && last <= 1.00001f)) {
        return 0;
    }
    // Every key lies within the track: a time that is not a number or falls
    // outside it would reach the renderer as a key outside its range.
    for (int i = 0; i < count; ++i) {
        if (!(times[i] >= 0.0f && times[i] / length <= 1.00001f)) {
            return 0;
        }
    }
    for (int i = 0; i < count; ++i) {
        keys[i] = (times[i] + delay) / length;
        values[i] = (static_cast<float>(visemes[i]) + 1.0f) * 0.0625f;
    }
    // The delay would move the last key off the end, to 1.05 in the example above, so it is pinned
    // to 1.
    keys[count - 1] = 1.0f;
    return 1;
}

// Loads the lip data, converts it with MakeVisemeKeys and hands it to the animation base. Each
// failure returns before the animation base is touched, so a track already playing goes on.
int CQVCCreature::LipSync(const CResRef& name) {
    const float delay = GetLipDelay();
    if (m_pAnimBase == nullptr) {
        return 0;
    }
    CLIP lip;
    if (!lip.LoadLip(name)) {
        return 0;
    }
    const int count = static_cast<int>(lip.GetNumVisemes());
    const float length = lip.GetAnimLength();
    // A count of zero or less gives empty vectors; MakeVisemeKeys then refuses the count before it
    // reads times[0].
    std::vector<float> times(count > 0 ? static_cast<size_t>(count) : 0);
    std::vector<uint8_t> visemes(times.size());
    for (int i = 0; i < count; ++i) {
        times[static_cast<size_t>(i)] = lip.GetTimeIndex(i);
        visemes[static_cast<size_t>(i)] = lip.GetVisemeIndex(i);
    }
    // Times and visemes have been copied out by now, so the clip is no longer needed for the
    // conversion.
    lip.UnloadLip();
    std::vector<float> keys(times.size());
    std::vector<float> values(times.size());
    if (!MakeVisemeKeys(times.data(), visemes.data(), count, length, delay, keys.data(), values.data())) {
        return 0;
    }
    // The old track is cleared first, with the same empty call StopLipSync makes, and then the new
    // one is set.
    m_pAnimBase->SetAnimationVisemes(nullptr, nullptr, 0, 0.0f);
    return m_pAnimBase->SetAnimationVisemes(keys.data(), values.data(), count, length);
}

void CQVCCreature::StopLipSync() {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->SetAnimationVisemes(nullptr, nullptr, 0, 0.0f);
    }
}

// ---- Alignment ---------------------------------------------------------------

void CQVCCreature::SetBaseCNPCAlignment(int16_t value) {
    // Clamps to -1 through 100: -5 becomes -1 and 250 becomes 100.
    m_nBaseCNPCAlignment = value < -1 ? -1 : (value > 100 ? 100 : value);
}

// ---- Character generation ----------------------------------------------------

void CQVCCreature::CGPauseCycle(float seconds, int start) {
    // Called once with start set to begin a pause loop, then repeatedly with the elapsed seconds;
    // when the idle time reaches the threshold a random fidget plays, followed by a pause.
    // Creatures of a type other than 1 are left alone.
    if (m_pAnimBase == nullptr || m_nCreatureType != 1) {
        return;
    }
    COzmObject* models[2] = {m_pAnimBase->GetModel(kBody), m_pAnimBase->GetModel(kHead)};
    if (start) {
        const char* pause = rand_wincompatible() % 2 == 0 ? "pause1" : "pause2";
        // 10000 to 30000 milliseconds in steps of 100, as the remainder runs from 0 to 200.
        m_nIdleThreshold = 10000 + 100 * static_cast<uint32_t>(rand_wincompatible() % 201);
        // One phase from 0 to 0.99 is drawn for both models, so body and head start at the same
        // share of their animation. A length that is not positive makes the start offset 0.
        const float phase = static_cast<float>(rand_wincompatible() % 100) * 0.01f;
        for (COzmObject* model : models) {
            if (model != nullptr) {
                float time = 0.0f;
                float length = 0.0f;
                model->GetAnimation(pause, time, length);
                model->PlayAnimation(pause, 1.0f, 2, phase * (length > 0.0f ? length : 0.0f));
            }
        }
        return;
    }
    // Whole milliseconds are added and the fraction is dropped: a step of 0.0167 seconds counts as
    // 16.
    m_nIdleTime += static_cast<uint32_t>(seconds * 1000.0f);
    if (m_nIdleTime < m_nIdleThreshold) {
        return;
    }
    static const char* const kFidgets[] = {"greeting", "hturnl", "hturnr", "pausebrd", "pausesh", "pause3"};
    const char* pause = rand_wincompatible() % 2 == 1 ? "pause2" : "pause1";
    // Drawn before the loop, like the pause, so that body and head play the same pair.
    const char* fidget = kFidgets[rand_wincompatible() % 6];
    for (COzmObject* model : models) {
        if (model != nullptr) {
            model->AddAnimationFlag(1);
            model->PlayAnimation(fidget, 1.0f, 0x21, 0.0f);
            model->PlayAnimation(pause, 1.0f, 0x60, 0.0f);
        }
    }
    m_nIdleThreshold = 10000 + 100 * static_cast<uint32_t>(rand_wincompatible() % 201);
    m_nIdleTime = 0;
}

void CQVCCreature::AttachToScene(COzmScene* scene) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    // A party member is not attached while a minigame runs. If IsMiniGameRunning is not installed,
    // the creature attaches as usual.
    if (m_bInParty && a.IsMiniGameRunning != nullptr && a.IsMiniGameRunning()) {
        return;
    }
    CQVCObject::AttachToScene(scene);
}

// ---- Character preview -------------------------------------------------------

CQelString CQVCCreature::GetAlignmentSceneAnimation(int alignment) {
    // The two ends have names of their own; 1 to 99 map to align1 to align20 in steps of five. 50
    // gives 50 / 5 + 1 = 11, so align11, and 99 gives align20.
    if (alignment == 100) {
        return CQelString("good");
    }
    if (alignment == 0) {
        return CQelString("evil");
    }
    CQelString name;
    name.Format("align%d", alignment / 5 + 1);
    return name;
}

// Prepares the preview in stages: the creature's own animation if play is set, then the scene
// model's animation, then the camera. Alignment and server object come from the other creature
// when one is given, while the animated models and the head height are this creature's.
void CQVCCreature::Setup3DScene(CQVGui3DSceneView* view, CQVCCreature* alignment, CQVSObject* server, int play) {
    CQVCCreature* source = alignment != nullptr ? alignment : this;
    // An override of 0 or more wins, 0 included; next come the source's statistics, and 50 stands
    // in when it has none.
    const int a = g_nDebugOverrideAlignment >= 0
                      ? g_nDebugOverrideAlignment
                      : (source->m_pStats != nullptr ? static_cast<int>(source->m_pStats->m_nGoodEvil) : 50);
    const CQelString sceneAnimation = GetAlignmentSceneAnimation(a);
    const char* alignmentAnimation = a < 40 ? "evil" : (a < 60 ? "neutral" : "good");

    if (server == nullptr && CreatureSpeechServerExists()) {
        server = source->GetServerObject();
    }
    const CQVCCreatureActionServices& services = g_cQVCCreatureActionServices;
    const CQelString tag = server != nullptr && services.GetTag != nullptr ? services.GetTag(server) : CQelString();
    // CompareNoCase is nonzero on a match here, the reverse of strcmp. Without a server object the
    // tag is empty and matches none of the names.
    auto tagIs = [&](const char* name) { return tag.CompareNoCase(name) != 0; };
    const bool posed = server != nullptr && (tagIs("q5r2") || tagIs("zr52") || tagIs("7mkb"));
    const char* creatureAnimation = posed ? "pause1" : alignmentAnimation;

    if (play && m_pAnimBase != nullptr) {
        for (uint8_t part : {kBody, kHead}) {
            if (COzmObject* model = m_pAnimBase->GetModel(part)) {
                model->PlayAnimation(creatureAnimation, 1.0f, 2, 0.0f);
            }
        }
    }
    // A null view leaves sceneModel null as well, so the return below also guards the later uses
    // of view.
    COzmObject* sceneModel = view != nullptr ? view->GetScene()->GetModel(0) : nullptr;
    if (sceneModel == nullptr) {
        return;
    }
    float time = 0.0f;
    // Starts negative as a marker: if it is still below 0 after the query, the scene model is
    // taken not to have the alignment's animation.
    float length = -1.0f;
    sceneModel->GetAnimation(sceneAnimation.CStr(), time, length);
    if (length >= 0.0f) {
        sceneModel->PlayAnimation(sceneAnimation.CStr(), 1.0f, 2, 0.0f);
    } else {
        // Both arms come to the evil, neutral or good animation; the test keeps pause1, which a
        // posed creature plays itself, from being asked of the scene model.
        sceneModel->PlayAnimation(posed ? alignmentAnimation : creatureAnimation, 1.0f, 2, 0.0f);
    }

    const char* hook = "camerahook";
    if (server != nullptr) {
        if (tagIs("q5r2") || tagIs("7mkb")) {
            hook = "camerahookt";
        } else if (tagIs("zr52")) {
            hook = "camerahookh";
        } else if (tagIs("vennik")) {
            hook = "camerahookz";
        }
    }
    Vector at;
    Quaternion orientation;
    // A scene without the special hook falls back to the common one, so that the camera is not
    // attached to a part the model lacks.
    if (!sceneModel->GetPartPosition(hook, at, orientation)) {
        hook = "camerahook";
    }
    COzmCamera* camera = view->GetCamera();
    if (camera == nullptr) {
        return;
    }
    camera->AttachToObject(sceneModel, hook, 1);
    camera->SetViewAngle(22.726f);
    view->FollowTargetAtHeight(GetHeadHeightOffset());
}

// ---- Screen points -----------------------------------------------------------

int CQVCCreature::GetReticlePoint(Vector& point) {
    if (m_pAnimBase == nullptr) {
        return 0;
    }
    COzmObject* body = m_pAnimBase->GetModel(kBody);
    COzmObject* head = m_pAnimBase->GetModel(kHead);
    Vector hook;
    Quaternion orientation;
    // Evaluation stops at the first hit, so hook holds the best choice: the body's head_g, then
    // the head model's, then the body's rootdummy.
    const int found = (body != nullptr && body->GetPartPosition("head_g", hook, orientation)) ||
                      (head != nullptr && head->GetPartPosition("head_g", hook, orientation)) ||
                      (body != nullptr && body->GetPartPosition("rootdummy", hook, orientation));
    // A model without the head or root hook is pointed at in the middle of
    // its box, as other objects without their hook are.
    if (!found) {
        return m_pAnimBase->GetCenterPoint(point);
    }
    COzmCamera* camera = g_cQVCAnimScreen.Camera();
    if (camera == nullptr) {
        return 0;
    }
    int width = 0;
    int height = 0;
    g_cQVCAnimScreen.ScreenSize(&width, &height);
    point = hook;
    return CQVCAnimScreen::Project(camera, hook, width, height, point);
}

int CQVCCreature::GetMenuPoint(Vector& point) {
    COzmCamera* camera = g_cQVCAnimScreen.Camera();
    if (camera == nullptr) {
        return 0;
    }
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    CQVSObject* server = GetServerObject();
    const CQelString tag = server != nullptr && a.GetTag != nullptr ? a.GetTag(server) : CQelString();
    // The height above the creature's position is fixed, so unlike the reticle the menu does not
    // follow the head's animation. CompareNoCase is nonzero on a match, so the two tags get 2.0.
    const float raise = tag.CompareNoCase("vennik") || tag.CompareNoCase("zr52") ? 2.0f : 1.75f;
    int width = 0;
    int height = 0;
    g_cQVCAnimScreen.ScreenSize(&width, &height);
    const Vector at = m_vPosition + Vector(0.0f, 0.0f, raise);
    point = at;
    return CQVCAnimScreen::Project(camera, at, width, height, point);
}

// ---- Capabilities and accessors ----------------------------------------------

int CQVCCreature::GetFreeLookVideoEffect() {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                           : nullptr;
    int value = -1;
    // Table not loaded and entry not found both give -1, so a caller cannot tell them apart from a
    // stored -1.
    if (table == nullptr || !table->GetINTEntry(m_nAppearanceType, CQelString("FreeLookEffect"), &value)) {
        return -1;
    }
    return value;
}

float CQVCCreature::GetGlowBladeThrowRate() {
    CQVSObject* server = GetServerObject();
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    // 37 is the rate used when there is no server object or no call to ask.
    return server != nullptr && a.GetGlowBladeThrowRate != nullptr ? a.GetGlowBladeThrowRate(server) : 37.0f;
}

// Without a server nothing changes, even with force. Otherwise force skips the two life checks;
// when one of them refuses, the earlier lock target stays.
void CQVCCreature::SetLockOrientationToObject(uint64_t id, int force) {
    if (!CreatureSpeechServerExists()) {
        return;
    }
    if (!force) {
        CQVSObject* server = GetServerObject();
        const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
        const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
        if (server != nullptr && a.GetDead != nullptr && a.GetDead(server)) {
            return;
        }
        // Party members are refused below 1 hit point even if GetDead does not report them dead;
        // other creatures are held to GetDead alone.
        if (server != nullptr && m_bInParty && w.GetCurrentHitPoints != nullptr && w.GetCurrentHitPoints(server) < 1) {
            return;
        }
    }
    m_oidOrientationLockTarget = id;
}

int CQVCCreature::IsStealthCapable() {
    CQVSObject* server = GetServerObject();
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    // These conditions veto everything below, so a restricted area or a failed skill test
    // outweighs powers, feats and items. An uninstalled restriction call does not veto.
    if (server == nullptr || (w.GetCreatureAreaRestrictMode != nullptr && w.GetCreatureAreaRestrictMode(server)) ||
        m_pStats == nullptr || !m_pStats->GetCanUseSkill(2)) {
        return 0;
    }
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    auto knows = [&](uint32_t power) { return a.HasSpell != nullptr ? a.HasSpell(server, power) : 0; };
    if (knows(156) || knows(157)) {
        return 1;
    }
    if (g_cQVCCreatureServices.HasFeat != nullptr && g_cQVCCreatureServices.HasFeat(server, 201)) {
        return 1;
    }
    // The slots are bits 10 and 17 of the equipment mask. An item counts if the client object
    // table finds it and its base item type is 44; one such item is enough.
    for (uint32_t slot : {0x400u, 0x20000u}) {
        CGameObject* found = nullptr;
        CGameObjectArray* table = g_cQVCObjectServices.GetGameObjectArray != nullptr
                                      ? g_cQVCObjectServices.GetGameObjectArray()
                                      : nullptr;
        if (table != nullptr && table->GetGameObject(GetEquippedItemID(slot), found) == CGameObjectArray::SUCCESS &&
            found != nullptr && found->AsQVCItem() != nullptr &&
            QVCWorldObjects::BaseItemType(found->AsQVCItem()->m_nBaseItem) == 44) {
            return 1;
        }
    }
    return knows(158) ? 1 : 0;
}

// Slots are addressed as single bits, 1 << 0 to 1 << 19. Bits 14 to 17 are passed over, which
// leaves 16 slots to compare.
int CQVCCreature::GetMatchingEquippedItemCount(uint64_t item) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    if (a.ItemsMatch == nullptr) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < 20; ++i) {
        if (i >= 14 && i <= 17) {
            continue;
        }
        const uint64_t worn = GetEquippedItemID(1u << i);
        // 0x7F000000 is the id for no object, so empty slots are not handed to ItemsMatch.
        if (worn != 0x7F000000 && a.ItemsMatch(worn, item)) {
            ++count;
        }
    }
    return count;
}

CQelString CQVCCreature::GetName() {
    if (m_pStats == nullptr) {
        return CQelString();
    }
    CQelString name = m_pStats->GetFirstName();
    const CQelString last = m_pStats->GetLastName();
    // The space is added along with a last name, so a creature with just a first name gets no
    // trailing blank.
    if (last.CStr()[0] != '\0') {
        name = name + " " + last;
    }
    return name;
}

CResRef CQVCCreature::GetPortrait(uint8_t size) {
    // The statistics' portrait when character generation chose one, else
    // the one the server's updates gave the object.
    if (m_pStats != nullptr && m_pStats->m_cPortrait.IsValid()) {
        // A temporary portrait wraps the chosen resource so that the size is resolved by
        // CQVPortrait.
        CQVPortrait portrait;
        portrait.m_cResRef = m_pStats->m_cPortrait;
        return portrait.GetPortrait(size);
    }
    return CQVCObject::GetPortrait(size);
}

CResRef CQVCCreature::GetPortrait(int form) {
    return m_pStats != nullptr ? m_pStats->GetPortrait(form) : CResRef();
}

uint16_t CQVCCreature::GetPortraitId() {
    // 0xFFFF is the answer without statistics.
    return m_pStats != nullptr ? m_pStats->m_nPortraitId : 0xFFFF;
}
