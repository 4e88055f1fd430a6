/*
 * Runs the client side of a placeable: its model, animations, sounds, light, shadow blob and
 * action menu entries. Its data comes from the object's own fields, from the placeables table row
 * for its appearance, and from the server twin as read through ServerState. AIUpdate drives each
 * frame, and its AnimationUpdate step moves queued fire-and-forget animations onto the model.
 * GetTargetActions fills a menu with entries whose callbacks are mostly the handlers at the end,
 * which send a request or pass the action to the acting creature. Service calls may be null, so
 * they are tested before use and replaced by a neutral result.
 */
#include "CQVCPlaceable.h"

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCArea.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCCreatureServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CGuiInGame.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "Quaternion.h"

using namespace QVCWorldObjects;

namespace {

// Null until the rules and their tables exist, so callers test the result and fall back to their
// own default.
C2DA* PlaceablesTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPlaceablesTable
                                                                     : nullptr;
}

// Menu entries store a base-class method pointer, so a CQVCPlaceable method has to be cast down to
// it. Such a callback may only be called on an object that really is a CQVCPlaceable; the entries
// made here name this object as their target.
template <class Handler>
CQVGuiActionCallback PlaceableCallback(Handler handler) {
    return static_cast<CQVGuiActionCallback>(handler);
}

// A nonzero result makes the calling handler drop its action, so a missing service must answer 0
// or the action could not be carried out.
int PlaceableShowTutorial(uint8_t reason, uint64_t first, uint64_t second, int value) {
    return g_cQVCWorldObjectServices.ShowTutorialWindow != nullptr
               ? g_cQVCWorldObjectServices.ShowTutorialWindow(reason, first, second, value)
               : 0;
}

// The client module's area; null without a module.
CQVCArea* ModuleArea() {
    CQVCModule* module = g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    return module != nullptr ? module->m_pArea : nullptr;
}

}  // namespace

CQVCPlaceable::CQVCPlaceable(uint64_t id) : CQVCObject(OBJECT_TYPE_PLACEABLE, id) {
    m_pAnimBase = new CQVCAnimBasePlaceable();
    m_nCurrentAnimation = 10076;
    // Starts from the present world time, the same day and time pair that AIUpdate stores after
    // each update.
    if (g_cQVCObjectServices.GetWorldTimer != nullptr) {
        if (CWorldTimer* timer = g_cQVCObjectServices.GetWorldTimer()) {
            unsigned day = 0;
            unsigned time = 0;
            timer->GetWorldTime(&day, &time);
            m_nUpdateTimes[0] = day;
            m_nUpdateTimes[1] = time;
        }
    }
}

CQVCPlaceable::~CQVCPlaceable() {
    // The light goes first because it may still be attached to the model that the next call
    // unloads.
    UnloadLight();
    CQVCPlaceable::UnloadModel();
}

// Gives 1 only when there is a server twin, the service is installed and it reports success.
// Callers read the state only after a 1.
int CQVCPlaceable::ServerState(CQVCServerPlaceableState* state) {
    CQVSObject* server = GetServerPlaceable();
    return server != nullptr && g_cQVCWorldObjectServices.GetPlaceableState != nullptr &&
                   g_cQVCWorldObjectServices.GetPlaceableState(server, state)
               ? 1
               : 0;
}

CQVSObject* CQVCPlaceable::GetServerPlaceable() {
    // The server link only ever pairs a placeable twin with a server
    // placeable.
    return GetServerObject();
}

// The hit-check flag reaches only a model that is already loaded, as LoadModel does not set it.
// With no table or no HitCheck entry the value is 0, and hit checks then ignore the model.
void CQVCPlaceable::SetAppearance(int row) {
    m_nAppearance = row;
    C2DA* table = PlaceablesTable();
    int hitCheck = 0;
    if (table == nullptr || !table->GetINTEntry(row, CQelString("HitCheck"), &hitCheck)) {
        hitCheck = 0;
    }
    if (m_pAnimBase != nullptr) {
        if (COzmObject* model = m_pAnimBase->GetModel(255)) {
            model->SetIgnoreHitCheck(hitCheck == 0);
        }
    }
}

int CQVCPlaceable::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    // UnloadModel without a part deletes the anim base, so a later load has to make a new one.
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBasePlaceable();
    }
    if (!m_pAnimBase->LoadModel(name, part)) {
        return 0;
    }
    COzmObject* model = m_pAnimBase->GetModel(part);
    // Puts this object and its type on the model, so code that holds only the model can get back
    // to the placeable. The pointer is valid only as long as this object lives.
    if (model != nullptr) {
        model->SetExternalData(this);
        model->SetExternalDataType(OBJECT_TYPE_PLACEABLE);
    }
    // A name of four characters or fewer leaves an empty stem.
    char text[CResRef::kLength + 1];
    name.CopyToString(text);
    // Drops the first four characters of the name: "abc_box01" leaves "box01", and the part looked
    // up below is then "box01_head_hit".
    m_sModelStem = name.GetLength() > 4 ? CQelString(text + 4) : CQelString();
    // This height stays when there is no model, the stem is empty or the model lacks the part.
    // Otherwise the part's z replaces it, in the model's local space and not in world coordinates.
    m_fHitHeight = 1.5f;
    Vector local;
    Quaternion orientation;
    if (model != nullptr && m_sModelStem.CStr()[0] != 0 &&
        model->GetPartLocalPosition((m_sModelStem + CQelString("_head_hit")).CStr(), local, orientation)) {
        m_fHitHeight = local.z;
    }
    return 1;
}

void CQVCPlaceable::UnloadModel() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    m_pAnimBase->UnloadModel();
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

// Drops one part but keeps m_pAnimBase, whereas the overload above deletes it and leaves null.
// That is why other methods test the pointer before they use it.
void CQVCPlaceable::UnloadModel(uint8_t part) {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel(part);
    }
}

int CQVCPlaceable::SetAnimation(uint16_t animation, int ignored, int dialog) {
    CQVCServerPlaceableState state;
    // A corpse keeps its present animation, yet the caller is told the call succeeded.
    if (ServerState(&state) && state.m_bIsCorpse) {
        return 1;
    }
    // 306 is the animation GetAnimationSound pairs with the "Destroyed" sound. The light is gone
    // before either of these two starts.
    if (animation == 306 || animation == 10072) {
        UnloadLight();
    }
    return CQVCObject::SetAnimation(animation, ignored, dialog);
}

void CQVCPlaceable::AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData) {
    const float length = GetAnimationLength(animation);
    // A length of 1000 at speed 2 lasts 500. Speed 0 would divide by zero, so the plain length is
    // used, and a negative result becomes 0 because a negative float cannot be converted to an
    // unsigned value.
    const float duration = m_fAnimationSpeed != 0.0f ? length / m_fAnimationSpeed : length;
    InsertFireForgetAnimation(animation, duration > 0.0f ? static_cast<uint32_t>(duration) : 0, m_fAnimationSpeed,
                              data, 0, ownsData);
}

int CQVCPlaceable::IsHostile() {
    CQVCServerPlaceableState state;
    return ServerState(&state) ? state.m_bHostile : 0;
}

float CQVCPlaceable::GetCanSeeHeight() {
    CQVCServerPlaceableState state;
    C2DA* table = PlaceablesTable();
    float height = 1.5f;
    // The row comes from the server's appearance and not from m_nAppearance, so without a server
    // twin the answer is 1.5. The failure path returns the literal, so it does not matter what a
    // failed lookup left in height.
    if (!ServerState(&state) || table == nullptr ||
        !table->GetFLOATEntry(state.m_nAppearance, CQelString("CanSeeHeight"), &height)) {
        return 1.5f;
    }
    return height;
}

int CQVCPlaceable::GetReticlePoint(Vector& point) {
    CQVCServerPlaceableState state;
    COzmObject* model = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    Vector part;
    Quaternion orientation;
    // The position and orientation read here are not used; the call only tests that the model has
    // the part before the corpse is targeted by it.
    if (ServerState(&state) && state.m_bIsCorpse && model != nullptr &&
        model->GetPartPosition("rootdummy", part, orientation)) {
        return GetReticlePointOfPart("rootdummy", point);
    }
    return CQVCObject::GetReticlePoint(point);
}

// --- Per frame -------------------------------------------------------------------

void CQVCPlaceable::AIUpdate() {
    unsigned day = 0;
    unsigned time = 0;
    const uint32_t elapsed = ReadFrameTime(this, &day, &time);
    // Stops at 0 because the subtraction is unsigned: 30 left with 50 elapsed would otherwise wrap
    // to a huge time.
    m_nFeedbackTime = m_nFeedbackTime > elapsed ? m_nFeedbackTime - elapsed : 0;
    UpdatePopUpBubble();
    AnimationUpdate();
    UpdateVisualEffectsList();
    UpdateFloatyText();
    // On a nonzero result the object must be taken as gone, so the method leaves without touching
    // a member again.
    if (DestroyWhenFadedOut(this)) {
        return;
    }
    // Stored last, so the steps above still see the time of the previous update.
    m_nUpdateTimes[0] = day;
    m_nUpdateTimes[1] = time;
}

// The animation picks the column and the appearance's SoundAppType picks the sound set, so 314 and
// 315 both give the "Used" sound of that set. Other animations, or an appearance without a
// SoundAppType, give an empty name.
CResRef CQVCPlaceable::GetAnimationSound(uint16_t animation) {
    const char* column = nullptr;
    if (animation == 306) {
        column = "Destroyed";
    } else if (animation == 313) {
        column = "Closed";
    } else if (animation == 314 || animation == 315) {
        column = "Used";
    }
    C2DA* table = PlaceablesTable();
    int soundType = 0;
    if (column == nullptr || table == nullptr ||
        !table->GetINTEntry(m_nAppearance, CQelString("SoundAppType"), &soundType)) {
        return CResRef();
    }
    return PlaceableObjectSound(soundType, column);
}

void CQVCPlaceable::AnimationUpdate() {
    if (AnimationFireAndForget(m_nCurrentAnimation)) {
        m_nFireForgetTimeLeft -= static_cast<int32_t>(m_nFrameTime);
        // The time has to fall below 0, so it must stay signed. With 100 left and frames of 40 it
        // goes 60, 20, -20, and the third frame goes back to the looping animation.
        if (m_nFireForgetTimeLeft < 0) {
            SetAnimation(m_nLoopingAnimation, 0, 0);
        }
    }
    uint16_t animation = 0;
    float speed = 1.0f;
    uint32_t duration = 0;
    CQVCCombatAttackData* data = nullptr;
    // The next queued animation starts only while a looping one is current, so it does not cut off
    // a fire-and-forget animation that is still running.
    if (!AnimationLooping(m_nCurrentAnimation) || GetTopFireForgetAnimation(animation, speed, duration, data) != 1) {
        return;
    }
    m_nCurrentAnimation = animation;
    // An earlier animation had moved the model away from the object, so the model returns to the
    // object's position and orientation before the new one starts. The current animation is
    // written again afterwards, so it holds whatever the abort does to it.
    if (m_bOutOfPlaceActive) {
        m_bOutOfPlaceActive = 0;
        if (m_pAnimBase != nullptr) {
            m_pAnimBase->SetPosition(m_vPosition);
            m_pAnimBase->SetOrientation(m_vOrientation);
            m_pAnimBase->SetAlwaysRender(0);
            m_pAnimBase->SetInCutscene(0);
        }
        AbortFireForgetAnimation(0);
        m_nCurrentAnimation = animation;
    }
    // These animations play with the model at the origin and unrotated. The flag records this, so
    // that the block above can undo all four settings when the next queued animation starts.
    if (AnimationPlayOutOfPlace(animation)) {
        m_bOutOfPlaceActive = 1;
        if (m_pAnimBase != nullptr) {
            m_pAnimBase->SetPosition(Vector(0.0f, 0.0f, 0.0f));
            m_pAnimBase->SetOrientation(Quaternion());
            m_pAnimBase->SetAlwaysRender(1);
            m_pAnimBase->SetInCutscene(1);
        }
        m_bOutOfPlacePlayed = 1;
    }
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->SetAnimation(animation, speed, 1, 0.0f);
    }
    m_nFireForgetTimeLeft = static_cast<int32_t>(duration);
    // The entry leaves the queue only after its speed and duration have been taken over; otherwise
    // it would start again once a looping animation is current.
    RemoveTopFireForgetAnimation();
    // Uses the object's own position, which stays right even when the model was just moved to the
    // origin.
    PlaySound3D(GetAnimationSound(animation), m_vPosition, 0.0f, 22);
}

// --- Light and shadow -------------------------------------------------------------

int CQVCPlaceable::LoadLight() {
    C2DA* table = PlaceablesTable();
    CQelString colour;
    // LightColor serves here only as a test for whether this appearance has a light at all. Having
    // none counts as success, while 0 is kept for a model or light that could not be had.
    if (table == nullptr || !table->GetCQelStringEntry(m_nAppearance, CQelString("LightColor"), &colour) ||
        colour.CStr()[0] == 0) {
        return 1;
    }
    CQVCArea* area = ModuleArea();
    // The area may already hold a light for this id; taking it over avoids making a second one.
    // Such a light skips the offset step below, which is only for newly made lights.
    if (area != nullptr && m_pLight == nullptr) {
        m_pLight = area->GetPlaceableObjectLight(m_idSelf);
    }
    COzmObject* model = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    if (model == nullptr) {
        return 0;
    }
    if (m_pLight == nullptr) {
        m_pLight = g_pfnNewAnimModel != nullptr ? g_pfnNewAnimModel("fx_placeable01", "placeablelight") : nullptr;
        if (m_pLight == nullptr) {
            return 0;
        }
        Vector position;
        Quaternion orientation;
        m_pLight->GetPartLocalPosition("root", position, orientation);
        // The offsets are added to the light's own root position: a root z of 0.5 with no
        // LightOffsetZ entry ends at 3.5. Each default is set again after a failed lookup, so a
        // value left behind by that lookup cannot leak in.
        float x = 0.0f;
        float y = 0.0f;
        float z = 3.0f;
        if (!table->GetFLOATEntry(m_nAppearance, CQelString("LightOffsetX"), &x)) {
            x = 0.0f;
        }
        if (!table->GetFLOATEntry(m_nAppearance, CQelString("LightOffsetY"), &y)) {
            y = 0.0f;
        }
        if (!table->GetFLOATEntry(m_nAppearance, CQelString("LightOffsetZ"), &z)) {
            z = 3.0f;
        }
        m_pLight->SetPartLocalPosition("root", Vector(position.x + x, position.y + y, position.z + z), orientation);
    }
    m_pLight->AttachToObject(model, "root", 0);
    // From here on the light belongs to this object, which deletes it in UnloadLight, so the area
    // must drop its entry for the id.
    if (area != nullptr) {
        area->RemovePlaceableObjectLight(m_idSelf, 0);
    }
    return 1;
}

void CQVCPlaceable::UnloadLight() {
    // Done even when m_pLight is null, because the area may hold a light for this id that
    // LoadLight has not taken over.
    if (CQVCArea* area = ModuleArea()) {
        area->RemovePlaceableObjectLight(m_idSelf, 0);
    }
    if (m_pLight == nullptr) {
        return;
    }
    // The light is detached from the model and the scene before it is deleted, so neither is left
    // with a pointer to freed memory. Clearing the member lets a repeated call stop early and
    // LoadLight make a new light.
    m_pLight->AttachToObject(nullptr, nullptr, 0);
    m_pLight->AttachToScene(nullptr);
    delete m_pLight;
    m_pLight = nullptr;
}

// ShadowSize 0 gives the _S blob, 2 the _L blob, and any other value, 1 or 7 alike, the _M blob.
// An empty name means the appearance has no blob, which ApplyShadowBlob counts as success.
CQelString CQVCPlaceable::GetShadowBlobName() {
    C2DA* table = PlaceablesTable();
    int size = 0;
    if (table == nullptr || !table->GetINTEntry(m_nAppearance, CQelString("ShadowSize"), &size)) {
        return CQelString();
    }
    return CQelString(size == 2 ? "Fx_Shadow_L" : (size == 0 ? "Fx_Shadow_S" : "Fx_Shadow_M"));
}

int CQVCPlaceable::ApplyShadowBlob() {
    if (m_pAnimBase == nullptr) {
        return 0;
    }
    const CQelString blob = GetShadowBlobName();
    if (blob.CStr()[0] == 0) {
        return 1;
    }
    if (m_bShadowsOn) {
        m_pAnimBase->TurnOffShadows();
    }
    const int result = m_pAnimBase->ApplyShadowBlob(blob);
    // The blob is applied even while shadows are off and then hidden at once, so it exists on the
    // model without being seen.
    if (!m_bShadowsOn) {
        m_pAnimBase->HideShadowBlob();
    }
    return result;
}

// --- Menus --------------------------------------------------------------------------

int CQVCPlaceable::BashUnavailable(CQVCCreature* actor) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    const CQVCCreatureServices& c = g_cQVCCreatureServices;
    CQVCServerPlaceableState state;
    if (!ServerState(&state) || state.m_bPartyInteract || s.GetPlayerCharacterId == nullptr) {
        return 0;
    }
    const uint64_t id = s.GetPlayerCharacterId();
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (id == INVALID_OBJECT_ID || table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        return 0;
    }
    CQVCCreature* own = object->AsQVCCreature();
    if (own == nullptr || own == actor) {
        return 0;
    }
    const int clientMember = c.GetPartyIndex != nullptr && c.GetPartyIndex(own->m_idSelf) >= 0;
    const int serverMember = s.IsServerPartyMember != nullptr && s.IsServerPartyMember(own->m_idSelf);
    CQVSObject* server = own->GetServerObject();
    // Unknown hit points count as 1, so a character without a server twin is not taken for a
    // fallen one.
    const int hitPoints =
        server != nullptr && s.GetCurrentHitPoints != nullptr ? s.GetCurrentHitPoints(server) : 1;
    return clientMember && serverMember && hitPoints < 1 ? 1 : 0;
}

// The kind picks one group of entries: 0 for attacking, 1 for the skill and carried items, 2 for
// mines. Other kinds add nothing, and in each group the placeable must be locked.
void CQVCPlaceable::GetTargetActions(CQVCCreature* actor, int kind, CQelArrayList<CQVGuiInterfaceAction>& list) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    CQVCServerPlaceableState state;
    const int withInventory = ServerState(&state) && state.m_bHasInventory;
    if (kind == 1) {
        if (withInventory && m_bLocked && ActorCanUseSkill(actor, 6)) {
            AppendEntry(list, GuiString(329), 1011, PlaceableCallback(&CQVCPlaceable::ActionMenuSecurity),
                        m_idSelf, SkillIcon(6));
            GetUseItems(actor, list);
        }
        return;
    }
    if (kind == 0) {
        // Any nonzero restrict mode of the area rules out bashing; without the service or an area
        // the mode counts as 0.
        const int restrictMode = s.GetAreaRestrictMode != nullptr && m_pArea != nullptr ? s.GetAreaRestrictMode(m_pArea) : 0;
        if (restrictMode != 0 || m_bPlot || !m_bLocked) {
            return;
        }
        CQVGuiInterfaceAction& entry =
            AppendEntry(list, GuiString(368), 1013, PlaceableCallback(&CQVCPlaceable::BashPlaceable),
                        m_idSelf, CResRef("i_attack"));
        // The entry stays in the list but is marked unavailable. The reference points into the
        // list, so it should be used before anything else is appended.
        if (withInventory && BashUnavailable(actor)) {
            entry.SetAvailable(0, 6);
        }
        return;
    }
    if (kind == 2 && m_bLocked) {
        GetPlaceableInterfaceMines(actor, list);
    }
}

void CQVCPlaceable::GetUseItems(CQVCCreature* actor, CQelArrayList<CQVGuiInterfaceAction>& list) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    CQVSObject* creature = actor != nullptr ? actor->GetServerObject() : nullptr;
    if (m_bLocked && creature != nullptr && ActorCanUseSkill(actor, 6) && s.GetSpikeDetails != nullptr) {
        // The service appends entries without being told the target, so the new ones get their
        // callback and target here. With 3 entries before and 5 after, only indexes 3 and 4
        // change.
        const int before = list.m_nCount;
        s.GetSpikeDetails(creature, list);
        for (int i = before; i < list.m_nCount; ++i) {
            list[i].m_pCallback = &CQVCObject::MenuActionUseSecuritySpike;
            list[i].m_oidTarget = m_idSelf;
        }
    }
    if (creature == nullptr || s.GetCarriedItems == nullptr) {
        return;
    }
    std::vector<CQVCCarriedItem> items;
    s.GetCarriedItems(creature, items);
    CQVSpellArray* spells = g_pRules != nullptr ? g_pRules->m_pSpellArray : nullptr;
    for (const CQVCCarriedItem& item : items) {
        // A negative subtype means the item has no spell to look up, and the item is then skipped
        // by the test below.
        CQVSpell* spell = item.m_nSpellPropertySubType >= 0 && spells != nullptr
                              ? spells->GetSpell(item.m_nSpellPropertySubType)
                              : nullptr;
        if (!item.m_bPlot || spell == nullptr || spell->m_nItemTargeting != 2) {
            continue;
        }
        // The item id travels inside the action id, together with a marker bit that
        // MenuActionUseItem strips off again. This works only while ids fit in 32 bits and leave
        // that bit free.
        CQVGuiInterfaceAction& entry = AppendEntry(
            list, item.m_sName, static_cast<uint32_t>(item.m_oidItem) | CQVGuiInterfaceAction::kItemBit,
            PlaceableCallback(&CQVCPlaceable::MenuActionUseItem), m_idSelf, item.m_cIcon);
        // The larger number is shown: 3 charges on a single item give 3, and a stack of 5 without
        // charges gives 5.
        entry.m_nCount = item.m_nCharges > item.m_nStackSize ? item.m_nCharges : item.m_nStackSize;
    }
}

void CQVCPlaceable::GetPlaceableInterfaceMines(CQVCCreature* actor, CQelArrayList<CQVGuiInterfaceAction>& list) {
    if (!m_bNotBlastable) {
        AppendMineEntries(this, actor, 48180, PlaceableCallback(&CQVCPlaceable::MenuActionSetPlaceableMine),
                          list);
    }
}

// --- Handlers -------------------------------------------------------------------------

void CQVCPlaceable::UsePlaceable(uint32_t, CQVCCreature*) {
    CGuiInGame* gui = g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
    const CQVCObjectServices& s = g_cQVCObjectServices;
    // Nothing is sent without a GUI or while it refuses clicks in the world.
    if (gui != nullptr && s.GuiGetCanClick != nullptr && s.GuiGetCanClick(gui) &&
        g_cQVCWorldObjectServices.SendUseObject != nullptr) {
        g_cQVCWorldObjectServices.SendUseObject(m_idSelf);
    }
}

void CQVCPlaceable::ActionMenuSecurity(uint32_t, CQVCCreature*) {
    if (g_cQVCObjectServices.SendUnlockObject != nullptr) {
        // INVALID_OBJECT_ID in place of an item asks to unlock without one.
        g_cQVCObjectServices.SendUnlockObject(m_idSelf, INVALID_OBJECT_ID);
    }
}

void CQVCPlaceable::MenuActionUseItem(uint32_t actionId, CQVCCreature* actor) {
    if (actor != nullptr) {
        actor->PerformUseItem(actionId & ~CQVGuiInterfaceAction::kItemBit, 0, m_idSelf, m_vPosition);
    }
}

void CQVCPlaceable::BashPlaceable(uint32_t, CQVCCreature* actor) {
    // The actor is tested first because its id is passed on. If the tutorial call returns nonzero,
    // no attack is ordered.
    if (actor == nullptr || PlaceableShowTutorial(33, actor->m_idSelf, m_idSelf, 0)) {
        return;
    }
    actor->PerformAttack(m_idSelf);
}

void CQVCPlaceable::MenuActionSetPlaceableMine(uint32_t actionId, CQVCCreature* actor) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    // Only an explicit 0 refuses; a missing service counts as permission.
    if (s.GetPlayerCanSetMines != nullptr && s.GetPlayerCanSetMines() == 0) {
        if (s.ShowMessageBox != nullptr) {
            s.ShowMessageBox(47861);
        }
        return;
    }
    const uint64_t item = actionId & ~CQVGuiInterfaceAction::kItemBit;
    // The tutorial is asked before the actor is tested, so it can appear even without an actor.
    if (PlaceableShowTutorial(2, m_idSelf, item, 0) || actor == nullptr) {
        return;
    }
    actor->PerformUseItem(item, 0, m_idSelf, m_vPosition);
}
