/*
 * Builds a creature's visible parts from rows of the appearance, gender and heads tables, and
 * keeps the result in m_cAppearance so that later requests can be compared with what is already
 * shown. The body has to be built before the head: a new body sets m_bHeadRebuild, which makes
 * CreateHead load the head again even if its own fields are unchanged. New B type bodies and new
 * heads also set m_bAlignmentRefresh, so the next SetAppearanceAlignment call puts the alignment
 * textures back on. The Request methods just ask for models ahead of time, and the measuring
 * methods read the body model or fall back to table values.
 */
#include "CQVCCreatureAppearance.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CQelResMan.h"
#include "CTwoDimArrays.h"

namespace {

// Selectors for Table(). It handles the first two by name, and its default case returns the heads
// table for every other value.
enum { kAppearanceTable, kGenderTable, kHeadsTable };

// A texture can be had as "tga" or "tpc".
bool TextureExists(const CResRef& name) {
    // An invalid name or a null resource manager counts as a missing texture, so callers can test
    // a name built from an empty table cell without checking it first.
    return name.IsValid() && g_pQelResMan != nullptr &&
           (g_pQelResMan->Exists(name, 3, nullptr) || g_pQelResMan->Exists(name, 3007, nullptr));
}

// The match is case sensitive, so a lower-case model type letter does not count.
bool Contains(const CQelString& text, char letter) {
    return std::strchr(text.CStr(), letter) != nullptr;
}

// Folds every way a lookup can fail (no service, no table, invalid id, unknown id) into nullptr,
// so callers need a single check.
CQVCObject* FindObject(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || id == CGameObjectArray::INVALIDOBJID ||
        table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

}  // namespace

// The drive values repeat the fallbacks in CreateBodyAppearance, so they are usable before a body
// has been built.
CQVCCreatureAppearance::CQVCCreatureAppearance(CQVCCreature* owner)
    : m_pCreature(owner),
      m_bHeadRebuild(0),
      m_bAlignmentRefresh(0),
      m_fDriveAcceleration(25.0f),
      m_fDriveMaxSpeed(6.0f),
      m_fDriveAnimWalk(2.0f),
      m_fDriveAnimRun(4.0f),
      m_bPausedByCombatAtBuild(0) {}

// Returns nullptr until the rules and their arrays exist, so each caller has to test the result
// before reading a cell.
C2DA* CQVCCreatureAppearance::Table(int which) {
    if (g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr) {
        return nullptr;
    }
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    switch (which) {
        case kAppearanceTable:
            return arrays->m_pAppearanceTable;
        case kGenderTable:
            return arrays->m_pGenderTable;
        default:
            return arrays->m_pHeadsTable;
    }
}

// A missing table, row or column gives an empty string, so callers cannot tell a failed lookup
// from an empty cell.
CQelString CQVCCreatureAppearance::AppearanceCell(uint16_t row, const char* column) {
    CQelString cell;
    C2DA* table = Table(kAppearanceTable);
    if (table == nullptr || !table->GetCQelStringEntry(row, CQelString(column), &cell)) {
        return CQelString();
    }
    return cell;
}

// The order of the tests decides types with several letters: "SB" is simple because S is tested
// first, and "BL" is a B type. An empty or unknown type also ends up as simple.
uint8_t CQVCCreatureAppearance::GetAnimType(const CQelString& modelType) {
    if (Contains(modelType, 'S')) {
        return kSimple;
    }
    if (Contains(modelType, 'B')) {
        return kBType;
    }
    if (Contains(modelType, 'F') || Contains(modelType, 'L')) {
        return kFullBody;
    }
    return kSimple;
}

// Variations count from 1 and are clamped at both ends: 0 and 1 give A, 2 gives 'A' - 1 + 2 = B,
// 13 gives M, and 14 or more gives N. The result is therefore a valid column suffix for any input.
char CQVCCreatureAppearance::GetBodyLetter(uint8_t variation) {
    if (variation <= 1) {
        return 'A';
    }
    if (variation >= 14) {
        return 'N';
    }
    return static_cast<char>('A' - 1 + variation);
}

bool CQVCCreatureAppearance::IsPlayerCreature() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetPlayerCreature != nullptr && m_pCreature != nullptr && s.GetPlayerCreature() == m_pCreature;
}

int CQVCCreatureAppearance::ServerExists() {
    return g_cQVCObjectServices.ServerExists != nullptr && g_cQVCObjectServices.ServerExists();
}

// ForceAnimate reads this flag later, so it has to be recorded whenever a new part is built. A
// missing service counts as not paused.
void CQVCCreatureAppearance::RecordCombatPause() {
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    m_bPausedByCombatAtBuild = s.GetPausedByCombat != nullptr ? s.GetPausedByCombat() : 0;
}

// An L in the model type limits wielding even though GetAnimType may class it as full body: "F"
// gives creature type 1 with no limit, while "L" gives type 2 with the limit set. Needs a non-null
// creature.
void CQVCCreatureAppearance::SetWieldAndCreatureType(uint8_t kind, const CQelString& modelType) {
    const bool free = (kind == kFullBody || kind == kBType) && !Contains(modelType, 'L');
    if (CQVCAnimBase* wrapper = m_pCreature->GetAnimationBase()) {
        wrapper->SetWieldLimited(free ? 0 : 1);
    }
    m_pCreature->SetCreatureType(free ? 1 : 2);
}

void CQVCCreatureAppearance::SetPartEnvMap(uint8_t part, const CQelString& envMap) {
    // An empty cell still makes a call, with the flag at 0 and the DEFAULT map, so a map set for
    // an earlier appearance does not stay on the part.
    if (envMap.CStr()[0] != 0) {
        m_pCreature->SetEnvMap(part, 1, 1, CResRef(envMap));
    } else {
        m_pCreature->SetEnvMap(part, 0, 1, CResRef("DEFAULT"));
    }
}

// The player's own creature keeps its textures at full size when the
// texture budget shrinks the others.
void CQVCCreatureAppearance::KeepFullTextures(uint8_t part, int always) {
    // A non-zero always skips the player test, so the setting then applies to any creature.
    if (!always && !IsPlayerCreature()) {
        return;
    }
    if (COzmObject* model = m_pCreature->GetModel(part, 0)) {
        model->SetCanDownSample(0);
    }
}

void CQVCCreatureAppearance::ReplacePartTexture(uint8_t part, const CResRef& texture) {
    if (CQVCAnimBase* wrapper = m_pCreature->GetAnimationBase()) {
        wrapper->ReplaceTexture(part, CResRef(), texture, 1);
    }
}

// ---- Body ------------------------------------------------------------------------

int CQVCCreatureAppearance::CreateBodyAppearance(const CCAppearanceInfo& appearance) {
    const uint16_t row = appearance.m_nAppearanceType;
    C2DA* table = Table(kAppearanceTable);
    struct Drive {
        const char* column;
        float* field;
        float fallback;
    };
    const Drive drives[] = {{"DRIVEACCl", &m_fDriveAcceleration, 25.0f},
                            {"DriveMaxSpeed", &m_fDriveMaxSpeed, 6.0f},
                            {"DriveAnimWalk", &m_fDriveAnimWalk, 2.0f},
                            {"DriveAnimRun_PC", &m_fDriveAnimRun, 4.0f}};
    for (const Drive& drive : drives) {
        float value = 0.0f;
        if (table != nullptr) {
            table->GetFLOATEntry(row, CQelString(drive.column), &value);
        }
        *drive.field = value == 0.0f ? drive.fallback : value;
    }
    if (CQVSObject* server = m_pCreature->GetServerObject();
        server != nullptr && g_cQVCCreatureServices.GetMovementRateFactor != nullptr) {
        // The loop above has just reset the speed from the table, so the factor does not pile up
        // over repeated calls: 6 with a factor of 1.5 gives 9 each time.
        m_fDriveMaxSpeed *= g_cQVCCreatureServices.GetMovementRateFactor(server);
    }
    float value = 0.0f;
    if (table != nullptr && table->GetFLOATEntry(row, CQelString("PERSPACE"), &value)) {
        m_cAppearance.m_fPersonalSpace = value;
    }
    const CQelString modelType = ModelType(row);
    const uint8_t kind = GetAnimType(modelType);
    const int built = kind == kBType ? CreateBTypeBody(kind, appearance) : CreateSimple(kind, appearance);
    value = 0.0f;
    if (table != nullptr) {
        table->GetFLOATEntry(row, CQelString("HEIGHT"), &value);
    }
    // Height and ground tilt are stored after the build because CreateSimple overwrites the whole
    // of m_cAppearance with the requested appearance.
    m_cAppearance.m_fHeight = value;
    int tilt = 0;
    if (table != nullptr) {
        table->GetINTEntry(row, CQelString("GROUNDTILT"), &tilt);
    }
    m_cAppearance.m_nGroundTilt = tilt;
    // This runs for an unchanged body as well, since the builders also return 1 when they have
    // nothing to load.
    if (built) {
        m_pCreature->m_nAppearanceType = row;
        SetWieldAndCreatureType(kind, modelType);
        m_pCreature->UpdateWeaponClass();
    }
    return built;
}

// Loads a one-piece body named by the RACE column. The requested appearance is stored only after a
// successful load, so after a failure the old row remains and the same request is tried again.
int CQVCCreatureAppearance::CreateSimple(uint8_t kind, const CCAppearanceInfo& appearance) {
    const uint16_t row = appearance.m_nAppearanceType;
    const CQelString model = AppearanceCell(row, "RACE");
    const CQelString envMap = AppearanceCell(row, "ENVMAP");
    // The row alone decides whether the body is current; a change in any other field does not
    // reload a body on this path.
    if (row == m_cAppearance.m_nAppearanceType) {
        return 1;
    }
    // Held items are taken out of the scene and off their parent while the old body still exists.
    for (uint8_t part : {kRightItem, kLeftItem}) {
        if (COzmObject* item = m_pCreature->GetModel(part, 0)) {
            item->AttachToScene(nullptr);
            item->AttachToObject(nullptr, "", 0);
        }
    }
    m_pCreature->UnloadMonkVisuals();
    // Remembers whether a callback was set, so that it is put back on the new body only if the old
    // one had it. After a failed load it stays cleared.
    const int hadCallback = m_pCreature->ClearQuededAnimationCallback();
    m_pCreature->UnloadModel(kBody);
    m_pCreature->UpdateMonkVisuals();
    if (!m_pCreature->LoadModel(CResRef(model), kBody, kind)) {
        return 0;
    }
    if (hadCallback) {
        m_pCreature->SetQuededAnimationCallback();
    }
    SetPartEnvMap(kBody, envMap);
    KeepFullTextures(kBody, 0);
    // Copies every field, head fields included, unlike CreateBTypeBody, which copies only the five
    // that describe the body.
    m_cAppearance = appearance;
    m_bHeadRebuild = 1;
    SetWieldAndCreatureType(kind, ModelType(row));
    if (kind != kBType) {
        const CResRef raceTexture(AppearanceCell(row, "RaceTex"));
        if (TextureExists(raceTexture)) {
            ReplacePartTexture(kBody, raceTexture);
        }
    }
    m_pCreature->UpdateWeaponClass();
    m_pCreature->SwitchWeaponEvent("AppearanceForceUpdate");
    RecordCombatPause();
    return 1;
}

// Either output may be null: RequestBodyAppearance wants just the model and SetAppearanceAlignment
// just the texture. The texture is left empty if the row names none, which callers detect with
// IsValid().
void CQVCCreatureAppearance::GetBTypeModelAndTextureResRef(const CCAppearanceInfo& appearance, CResRef* model,
                                                           CResRef* texture) {
    const uint16_t row = appearance.m_nAppearanceType;
    char modelColumn[8] = "ModelA";
    char textureColumn[8] = "TEXA";
    // Without armour the body variation is ignored and column A is used. With armour, variation 3
    // reads ModelC and TEXC. The 8-byte buffers hold the longest name, six letters plus the
    // terminator.
    if (appearance.m_bArmourWorn != 0) {
        const char letter = GetBodyLetter(appearance.m_nBodyVariation);
        std::snprintf(modelColumn, sizeof(modelColumn), "Model%c", letter);
        std::snprintf(textureColumn, sizeof(textureColumn), "TEX%c", letter);
    }
    if (model != nullptr) {
        *model = CResRef(AppearanceCell(row, modelColumn));
    }
    if (texture == nullptr) {
        return;
    }
    *texture = CResRef();
    C2DA* table = Table(kAppearanceTable);
    CQelString cell;
    if (table == nullptr || !table->GetCQelStringEntry(row, CQelString(textureColumn), &cell) ||
        cell.CStr()[0] == 0) {
        return;
    }
    // Variation 0 is treated as 1. A cell of "Body" with variation 4 gives "Body04"; if that
    // texture does not exist the name becomes "Body01", which is not itself checked here.
    const unsigned variation = appearance.m_nTextureVariation == 0 ? 1 : appearance.m_nTextureVariation;
    char name[40];
    std::snprintf(name, sizeof(name), "%s%02u", cell.CStr(), variation);
    *texture = CResRef(name);
    if (!TextureExists(*texture)) {
        std::snprintf(name, sizeof(name), "%s01", cell.CStr());
        *texture = CResRef(name);
    }
}

// Replaces the body of a creature whose head is a separate model. An existing head is kept across
// the change and hung on the new body, and CreateHead is told to rebuild it.
int CQVCCreatureAppearance::CreateBTypeBody(uint8_t kind, const CCAppearanceInfo& appearance) {
    const CQelString envMap = AppearanceCell(appearance.m_nAppearanceType, "ENVMAP");
    CResRef model;
    CResRef texture;
    GetBTypeModelAndTextureResRef(appearance, &model, &texture);
    CCAppearanceInfo& current = m_cAppearance;
    // All five fields that pick the model or texture must match before the body is left alone.
    // Gender is compared too, although the name lookup above does not use it.
    if (appearance.m_nAppearanceType == current.m_nAppearanceType &&
        appearance.m_bArmourWorn == current.m_bArmourWorn &&
        appearance.m_nBodyVariation == current.m_nBodyVariation &&
        appearance.m_nTextureVariation == current.m_nTextureVariation && appearance.m_nGender == current.m_nGender) {
        return 1;
    }
    current.m_nAppearanceType = appearance.m_nAppearanceType;
    current.m_bArmourWorn = appearance.m_bArmourWorn;
    current.m_nBodyVariation = appearance.m_nBodyVariation;
    current.m_nTextureVariation = appearance.m_nTextureVariation;
    current.m_nGender = appearance.m_nGender;
    // The head's behavior is cleared before the body under it is unloaded.
    if (COzmObject* head = m_pCreature->GetModel(kHead, 0)) {
        head->SetBehavior(nullptr);
    }
    const int hadCallback = m_pCreature->ClearQuededAnimationCallback();
    m_pCreature->UnloadModel(kBody);
    if (!m_pCreature->LoadModel(model, kBody, kind)) {
        return 0;
    }
    if (COzmObject* body = m_pCreature->GetModel(kBody, 0)) {
        // The fresh model is placed where the creature stands.
        body->SetPosition(m_pCreature->m_vPosition);
    }
    if (hadCallback) {
        m_pCreature->SetQuededAnimationCallback();
    }
    SetPartEnvMap(kBody, envMap);
    // With no server in this process every creature keeps full-size body textures; otherwise just
    // the player's own does.
    KeepFullTextures(kBody, !ServerExists());
    if (texture.IsValid()) {
        ReplacePartTexture(kBody, texture);
    }
    // The appearance type and gender were already copied above, so CreateHead's comparison would
    // see no difference in them. This flag is what makes it reload the head.
    m_bHeadRebuild = 1;
    m_pCreature->SwitchWeaponEvent("AppearanceForceUpdate");
    if (COzmObject* head = m_pCreature->GetModel(kHead, 0)) {
        head->AttachToObject(m_pCreature->GetModel(kBody, 0), "HeadHook", 0);
    }
    // The new body wears its normal texture, so an unchanged alignment must still be applied
    // again.
    m_bAlignmentRefresh = 1;
    RecordCombatPause();
    return 1;
}

// ---- Head ----------------------------------------------------------------------------

int CQVCCreatureAppearance::HeadRow(const CCAppearanceInfo& appearance, int markRebuild) {
    if (appearance.m_nDuplicatingHead != 0xFF) {
        if (markRebuild) {
            m_bHeadRebuild = 1;
        }
        return appearance.m_nDuplicatingHead;
    }
    C2DA* table = Table(kAppearanceTable);
    int row = -1;
    const char* column = appearance.m_bUseBackupHead ? "BACKUPHEAD" : "NORMALHEAD";
    if (table == nullptr || !table->GetINTEntry(appearance.m_nAppearanceType, CQelString(column), &row)) {
        return -1;
    }
    return row;
}

// Only B type bodies take a separate head. For the others any head left from an earlier body is
// unloaded, and the number is still recorded.
int CQVCCreatureAppearance::CreateHeadAppearance(const CCAppearanceInfo& appearance) {
    const uint8_t kind = GetAnimType(ModelType(appearance.m_nAppearanceType));
    if (kind == kBType) {
        return CreateHead(kind, appearance);
    }
    m_pCreature->UnloadModel(kHead);
    m_cAppearance.m_nHead = appearance.m_nHead;
    return 1;
}

int CQVCCreatureAppearance::CreateHead(uint8_t kind, const CCAppearanceInfo& appearance) {
    CCAppearanceInfo& current = m_cAppearance;
    // Head 0 together with this item id means the creature shows no head: the model is removed and
    // that counts as success.
    if (appearance.m_nHead == 0 && appearance.m_oidHeadItem == 0x7F000000) {
        m_pCreature->UnloadMonkVisuals();
        m_pCreature->UnloadModel(kHead);
        m_pCreature->UpdateMonkVisuals();
        current.m_nHead = 0;
        current.m_oidHeadItem = appearance.m_oidHeadItem;
        return 1;
    }
    // This must come before the test of m_bHeadRebuild below, because a duplicating head sets that
    // flag and so is reloaded on every call.
    const int row = HeadRow(appearance, 1);
    C2DA* heads = Table(kHeadsTable);
    CQelString model;
    if (heads == nullptr || row < 0 || !heads->GetCQelStringEntry(row, CQelString("HEAD"), &model) ||
        model.CStr()[0] == 0) {
        return 0;
    }
    CQelString alternative;
    heads->GetCQelStringEntry(row, CQelString("ALTTEXTURE"), &alternative);
    const bool marked = alternative.CStr()[0] != 0;
    // ALTTEXTURE replaces the model name as the texture. The texture is applied further down only
    // if that cell was filled.
    const CResRef texture(marked ? alternative : model);
    const CQelString envMap = AppearanceCell(appearance.m_nAppearanceType, "ENVMAP");
    const bool same = appearance.m_nAppearanceType == current.m_nAppearanceType &&
                      appearance.m_nGender == current.m_nGender && appearance.m_nHead == current.m_nHead &&
                      appearance.m_oidHeadItem == current.m_oidHeadItem &&
                      appearance.m_nDuplicatingHead == current.m_nDuplicatingHead &&
                      appearance.m_bUseBackupHead == current.m_bUseBackupHead;
    // An unchanged head keeps its model but still gets its alternative texture and environment map
    // again.
    if (!m_bHeadRebuild && same) {
        if (marked && TextureExists(texture)) {
            ReplacePartTexture(kHead, texture);
        }
        SetPartEnvMap(kHead, envMap);
        return 1;
    }
    m_pCreature->UnloadMonkVisuals();
    m_pCreature->UnloadModel(kHead);
    m_pCreature->UpdateMonkVisuals();
    current.m_nHead = appearance.m_nHead;
    current.m_nDuplicatingHead = appearance.m_nDuplicatingHead;
    current.m_bUseBackupHead = appearance.m_bUseBackupHead;
    if (!m_pCreature->LoadModel(CResRef(model), kHead, kind)) {
        return 0;
    }
    COzmObject* head = m_pCreature->GetModel(kHead, 0);
    // The old item id is still in m_cAppearance here, which is how the previous item is found; it
    // is overwritten only after this block.
    if (m_bHeadRebuild || appearance.m_oidHeadItem != current.m_oidHeadItem) {
        if (CQVCObject* old = FindObject(current.m_oidHeadItem)) {
            if (COzmObject* oldModel = old->GetModel(kBody, 0)) {
                // The item outlives the head it hung on, so it gets back its normal scale and
                // texture shrinking and leaves the scene.
                oldModel->AttachToObject(nullptr, "", 0);
                oldModel->SetObjectScale(1.0f);
                oldModel->SetCanDownSample(1);
                if (oldModel->GetScene() != nullptr) {
                    oldModel->AttachToScene(nullptr);
                }
            }
        }
        if (CQVCObject* item = FindObject(appearance.m_oidHeadItem)) {
            if (COzmObject* itemModel = item->GetModel(kBody, 0); itemModel != nullptr && head != nullptr) {
                // The item's own body model is hung on the new head, so the head has to be loaded
                // first.
                itemModel->AttachToObject(head, "GoggleHook", 0);
                itemModel->PlayAnimation("default", 1.0f, 0, 0.0f);
            }
        }
        if (CQVCAnimBase* wrapper = m_pCreature->GetAnimationBase()) {
            wrapper->SetHeadItem(appearance.m_oidHeadItem);
        }
    }
    current.m_oidHeadItem = appearance.m_oidHeadItem;
    if (marked && TextureExists(texture)) {
        ReplacePartTexture(kHead, texture);
    }
    KeepFullTextures(kHead, 0);
    SetPartEnvMap(kHead, envMap);
    m_bAlignmentRefresh = 1;
    // Cleared only after the whole head is done. The failure exits above leave a pending rebuild
    // set for the next call.
    m_bHeadRebuild = 0;
    RecordCombatPause();
    return 1;
}

// A model type without T has its tail model unloaded and the number recorded; with T nothing
// changes. The result is 1 in both cases.
int CQVCCreatureAppearance::CreateTailAppearance(const CCAppearanceInfo& appearance) {
    if (!Contains(ModelType(appearance.m_nAppearanceType), 'T')) {
        m_cAppearance.m_nTail = appearance.m_nTail;
        m_pCreature->UnloadModel(kTail);
    }
    return 1;
}

// Works like the tail, with W as the deciding letter.
int CQVCCreatureAppearance::CreateWingAppearance(const CCAppearanceInfo& appearance) {
    if (!Contains(ModelType(appearance.m_nAppearanceType), 'W')) {
        m_cAppearance.m_nWings = appearance.m_nWings;
        m_pCreature->UnloadModel(kWings);
    }
    return 1;
}

// ---- Preloads ------------------------------------------------------------------------

int CQVCCreatureAppearance::RequestBodyAppearance(const CCAppearanceInfo& appearance) {
    const uint8_t kind = GetAnimType(ModelType(appearance.m_nAppearanceType));
    if (kind == kBType) {
        CResRef model;
        GetBTypeModelAndTextureResRef(appearance, &model, nullptr);
        m_pCreature->RequestModel(model, CResRef(), kind);
    } else {
        m_pCreature->RequestModel(CResRef(AppearanceCell(appearance.m_nAppearanceType, "RACE")), CResRef(), kind);
    }
    return 1;
}

// Returns the first letter of the GENDER cell for the current appearance, or 0 if the table or the
// cell gives nothing.
char CQVCCreatureAppearance::GetGenderChar() {
    C2DA* table = Table(kGenderTable);
    CQelString cell;
    if (table == nullptr || !table->GetCQelStringEntry(m_cAppearance.m_nGender, CQelString("GENDER"), &cell) ||
        cell.CStr()[0] == 0) {
        return 0;
    }
    return cell.CStr()[0];
}

int CQVCCreatureAppearance::RequestHeadAppearance(const CCAppearanceInfo& appearance) {
    const uint8_t kind = GetAnimType(ModelType(appearance.m_nAppearanceType));
    // Nothing is requested for one-piece bodies, head 0 or any other item id, and that still
    // counts as success.
    if (kind != kBType || appearance.m_oidHeadItem != 0x7F000000 || appearance.m_nHead == 0) {
        return 1;
    }
    C2DA* genders = Table(kGenderTable);
    CQelString gender;
    if (genders != nullptr) {
        genders->GetCQelStringEntry(appearance.m_nGender == 1 ? 1 : 0, CQelString("GENDER"), &gender);
    }
    const char letter = gender.CStr()[0] != 0 ? gender.CStr()[0] : '\0';
    const CQelString race = AppearanceCell(appearance.m_nAppearanceType, "RACE");
    char model[64];
    char texture[64];
    // With gender letter M, race cell "H", phenotype 2 and head 5 the model is "PMH2_HEAD005". The
    // texture name has a fixed 0 in place of the phenotype: "PMH0_HEAD005".
    std::snprintf(model, sizeof(model), "P%c%s%u_HEAD%03u", letter, race.CStr(),
                  static_cast<unsigned>(appearance.m_nPhenotype), static_cast<unsigned>(appearance.m_nHead));
    std::snprintf(texture, sizeof(texture), "P%c%s0_HEAD%03u", letter, race.CStr(),
                  static_cast<unsigned>(appearance.m_nHead));
    m_pCreature->RequestModel(CResRef(model), CResRef(texture), kind);
    return 1;
}

// ---- Alignment textures --------------------------------------------------------------

void CQVCCreatureAppearance::SetAppearanceAlignment(int16_t alignment) {
    if (!m_bAlignmentRefresh && alignment == m_cAppearance.m_nAlignment) {
        return;
    }
    m_cAppearance.m_nAlignment = alignment;
    if (m_pCreature == nullptr) {
        return;
    }
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    CQVSObject* server = m_pCreature->GetServerObject();
    if (server != nullptr && s.GetTag != nullptr && m_cAppearance.m_bArmourWorn &&
        strcasecmp(s.GetTag(server).CStr(), "Sentrine") == 0) {
        // Without the row service the value is 0xFFFF, which matches none of the rows wanted
        // below, so the disguise is requested every time.
        const uint16_t row = s.GetAppearanceRow != nullptr ? s.GetAppearanceRow(server) : 0xFFFF;
        // Armour variation 2 is handled by changing the whole appearance row, 669 at alignment 40
        // or less and 454 above, so the texture work is skipped. Other variations ask for row 638
        // and carry on.
        if (m_cAppearance.m_nBodyVariation == 2) {
            const int wanted = alignment <= 40 ? 669 : 454;
            if (row != wanted && s.Disguise != nullptr) {
                s.Disguise(server, wanted);
            }
            return;
        }
        if (row != 638 && s.Disguise != nullptr) {
            s.Disguise(server, 638);
        }
    }
    C2DA* appearanceTable = Table(kAppearanceTable);
    if (m_pCreature->GetModel(kHead, 0) == nullptr || appearanceTable == nullptr) {
        return;
    }
    // Cleared only once there is a head to paint. The exits above leave a pending refresh in
    // place, and CreateHead sets the flag when it loads a head.
    m_bAlignmentRefresh = 0;
    const int row = HeadRow(m_cAppearance, 0);
    C2DA* heads = Table(kHeadsTable);
    // The tests run from the lowest limit up, so the first match is the narrowest band: 10 gives
    // HEADTEXVVVE, 15 gives HEADTEXVVE, 40 gives HEADTEXE and 41 gives no column.
    const char* headColumn = alignment <= 10   ? "HEADTEXVVVE"
                             : alignment <= 20 ? "HEADTEXVVE"
                             : alignment <= 30 ? "HEADTEXVE"
                             : alignment <= 40 ? "HEADTEXE"
                                               : nullptr;
    CQelString headTexture;
    if (headColumn != nullptr && heads != nullptr && row >= 0) {
        heads->GetCQelStringEntry(row, CQelString(headColumn), &headTexture);
    }
    const char* bodyColumn = nullptr;
    if (alignment <= 40) {
        // Without armour the body wears model A, hence the A column. Armour variations not listed
        // below have no evil texture and fall through to the normal one.
        if (!m_cAppearance.m_bArmourWorn) {
            bodyColumn = "TEXAEVIL";
        } else {
            switch (m_cAppearance.m_nBodyVariation) {
                case 2:
                    bodyColumn = "TEXBEVIL";
                    break;
                case 9:
                    bodyColumn = "TEXIEVIL";
                    break;
                case 12:
                    bodyColumn = "TEXLEVIL";
                    break;
                case 14:
                    bodyColumn = "TEXMEVIL";
                    break;
                default:
                    break;
            }
        }
    }
    const CQelString bodyTexture =
        bodyColumn != nullptr ? AppearanceCell(m_cAppearance.m_nAppearanceType, bodyColumn) : CQelString();
    // A named texture that does not exist leaves the head as it is. Only an empty name leads to
    // the alternative texture or, failing that, the model's own.
    if (headTexture.CStr()[0] != 0) {
        if (TextureExists(CResRef(headTexture))) {
            ReplacePartTexture(kHead, CResRef(headTexture));
        }
    } else {
        CQelString alternative;
        if (heads != nullptr && row >= 0) {
            heads->GetCQelStringEntry(row, CQelString("ALTTEXTURE"), &alternative);
        }
        if (alternative.CStr()[0] != 0) {
            ReplacePartTexture(kHead, CResRef(alternative));
        } else {
            m_pCreature->RestoreTexture(kHead);
        }
    }
    if (bodyTexture.CStr()[0] != 0) {
        // Evil body textures use number 01 whatever the texture variation is, so a cell of "BodyE"
        // gives "BodyE01".
        const CResRef texture(bodyTexture + CQelString("01"));
        if (TextureExists(texture)) {
            ReplacePartTexture(kBody, texture);
        }
        return;
    }
    CResRef normal;
    // Recomputes the texture the body was built with, which undoes an evil texture once the
    // alignment has risen above 40.
    GetBTypeModelAndTextureResRef(m_cAppearance, nullptr, &normal);
    if (normal.IsValid()) {
        ReplacePartTexture(kBody, normal);
        KeepFullTextures(kBody, !ServerExists());
    }
}

// ---- Measurements ---------------------------------------------------------------------

float CQVCCreatureAppearance::GetHeight() {
    COzmObject* body = m_pCreature != nullptr ? m_pCreature->GetModel(kBody, 0) : nullptr;
    if (body == nullptr) {
        return 0.0f;
    }
    Vector position;
    Quaternion orientation;
    if (!body->GetPartPosition("HEAD_G", position, orientation)) {
        return m_cAppearance.m_fHeight;
    }
    const float height = position.z - m_pCreature->m_vPosition.z;
    return position.z == 0.0f || height < 0.0f ? m_cAppearance.m_fHeight : height;
}

// Uses the CAMERAHOOK height in the model's own space and falls back to GetHeight() when the body
// has no such node.
float CQVCCreatureAppearance::GetHeadHeightOffset() {
    COzmObject* body = m_pCreature != nullptr ? m_pCreature->GetModel(kBody, 0) : nullptr;
    if (body == nullptr) {
        return 0.0f;
    }
    Vector position;
    Quaternion orientation;
    if (body->GetPartLocalPosition("CAMERAHOOK", position, orientation)) {
        return position.z;
    }
    return GetHeight();
}

COzmObject* CQVCCreatureAppearance::GetCameraFollowPart() {
    // The part's owner is the body itself until models carry parts of their
    // own objects.
    return m_pCreature != nullptr ? m_pCreature->GetModel(kBody, 0) : nullptr;
}

// Returns 1 only if the body is loaded and has a CAMERAHOOK node; the position itself is
// discarded.
int CQVCCreatureAppearance::GetFollowingBody() {
    COzmObject* body = m_pCreature != nullptr ? m_pCreature->GetModel(kBody, 0) : nullptr;
    Vector position;
    Quaternion orientation;
    return body != nullptr && body->GetPartPosition("CAMERAHOOK", position, orientation) ? 1 : 0;
}

float CQVCCreatureAppearance::GetCameraOffset() {
    C2DA* table = Table(kAppearanceTable);
    float value = 0.0f;
    if (table == nullptr || !table->GetFLOATEntry(m_cAppearance.m_nAppearanceType, CQelString("CameraHeightOffset"),
                                                  &value)) {
        return 0.0f;
    }
    return value;
}

float CQVCCreatureAppearance::GetRunLooksAwfulRate() {
    C2DA* table = Table(kAppearanceTable);
    float run = 0.0f;
    if (table != nullptr) {
        table->GetFLOATEntry(m_cAppearance.m_nAppearanceType, CQelString("RUNDIST"), &run);
    }
    // A RUNDIST of 4.0 gives 4.0 * 1000 * 0.37 = 1480. Without a table the result is 0.
    return run * 1000.0f * 0.37f;
}

// Steps the creature's models once if combat was paused when a part was last built. The force
// setting is switched on just for that step and off again straight after.
void CQVCCreatureAppearance::ForceAnimate() {
    if (!m_bPausedByCombatAtBuild || m_pCreature == nullptr) {
        return;
    }
    // Places are fixed: body, head, head item, then the two equipment slots. Entries without a
    // model stay null and are skipped in the last loop.
    COzmObject* models[5] = {m_pCreature->GetModel(kBody, 0), m_pCreature->GetModel(kHead, 0), nullptr, nullptr,
                             nullptr};
    // The head item hangs on the head, so it is looked up only when a head model exists.
    if (models[1] != nullptr) {
        if (CQVCObject* item = FindObject(m_cAppearance.m_oidHeadItem)) {
            models[2] = item->GetModel(kBody, 0);
        }
    }
    int next = 3;
    for (uint32_t slot : {0x10u, 0x20u}) {
        if (CQVCObject* item = FindObject(m_pCreature->GetEquippedItemID(slot))) {
            models[next] = item->GetModel(kBody, 0);
        }
        // Advances even when the slot is empty, so slot 0x10 uses place 3 and slot 0x20 place 4,
        // within the array of five.
        ++next;
    }
    for (COzmObject* model : models) {
        if (model != nullptr) {
            model->EnableForceAnimations();
            model->AnimateExternal(1.0f);
            model->DisableForceAnimations();
        }
    }
}
