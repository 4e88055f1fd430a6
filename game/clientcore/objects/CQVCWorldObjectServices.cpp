/*
 * Gives client world objects their shared steps: frame timing, removal after a fade, sounds, table
 * lookups, mine menu entries and the area-transition test. The helpers reach the rest of the
 * program through installed function pointers and check each for null before calling it, so an
 * absent one gives a neutral result. For a transition, GetTransitionView supplies the player's
 * position and facing, TransitionLineClear tests a segment, and OfferAreaTransition leaves the
 * nearer candidate in the in-game GUI, which carries it between calls.
 */
#include "CQVCWorldObjectServices.h"

#include <cstdio>

#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CHitInfo.h"
#include "COzmObject.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "Quaternion.h"

CQVCWorldObjectServices g_cQVCWorldObjectServices;

namespace QVCWorldObjects {

namespace {

CWorldTimer* WorldTimer() {
    return g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr;
}

CGuiInGame* InGameGui() {
    return g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
}

// Mine subtypes of the first active property of a mine item.
bool IsMineSubType(int subType) {
    static const int kSubTypes[] = {3, 4, 5, 6, 7, 8, 14, 15, 16, 19, 20, 21, 22, 25, 26};
    for (int s : kSubTypes) {
        if (s == subType) {
            return true;
        }
    }
    return false;
}

// Left squared to spare the root, so compare it only with other squared distances: offsets of 1, 2
// and 2 give 9, not 3.
float DistanceSquared(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Day and time are preloaded with the last update's stamp, so they hold usable values even without
// a timer. m_nUpdateTimes is only read here; until the caller stores the new stamp there, the next
// call measures from the same old moment.
uint32_t ReadFrameTime(CQVCObject* object, unsigned* day, unsigned* time) {
    *day = object->m_nUpdateTimes[0];
    *time = object->m_nUpdateTimes[1];
    CWorldTimer* timer = WorldTimer();
    if (timer == nullptr) {
        object->m_nFrameTime = 0;
        return 0;
    }
    timer->GetWorldTime(day, time);
    object->m_nFrameTime = static_cast<uint32_t>(
        timer->GetTotalMsDifference(*day, *time, object->m_nUpdateTimes[0], object->m_nUpdateTimes[1]));
    return object->m_nFrameTime;
}

int DeleteFromObjectTable(CQVCObject* object) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* removed = nullptr;
    // Delete looks up by id and hands back what it removed. Comparing that pointer with the object
    // ensures that only the instance the table really held is destroyed; otherwise the result is 0
    // and the object still exists.
    if (table != nullptr && table->Delete(object->m_idSelf, removed) == CGameObjectArray::SUCCESS &&
        removed == object) {
        delete object;
        return 1;
    }
    return 0;
}

int DestroyWhenFadedOut(CQVCObject* object) {
    // FadeObject runs on every call because it advances the fade; removal needs both its nonzero
    // result and a fade state of 0.
    if (!object->FadeObject() || object->m_nFadeState != 0) {
        return 0;
    }
    if (CClientAIMaster* master = g_cQVCObjectServices.GetClientAIMaster != nullptr
                                      ? g_cQVCObjectServices.GetClientAIMaster()
                                      : nullptr) {
        // Must come before the table deletion, since the object may be freed there and the updater
        // would keep a dangling pointer.
        master->RemoveObject(object);
    }
    return DeleteFromObjectTable(object);
}

CQelString GuiString(uint32_t stringRef) {
    return g_cQVCWorldObjectServices.GetGUIString != nullptr ? g_cQVCWorldObjectServices.GetGUIString(stringRef)
                                                             : CQelString();
}

void PlaySound3D(const CResRef& sound, const Vector& position, float heightOffset, uint8_t group) {
    if (g_pQelSound != nullptr && sound.IsValid()) {
        g_pQelSound->Play3DOneShotSound(sound, position, heightOffset, group, 0, 0, 0.0f, 0.0f);
    }
}

CResRef PlaceableObjectSound(int row, const char* column) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pPlaceableSoundsTable
                      : nullptr;
    CQelString cell;
    if (table == nullptr || row < 0 || !table->GetCQelStringEntry(row, CQelString(column), &cell)) {
        return CResRef();
    }
    return CResRef(cell);
}

int ActorCanUseSkill(CQVCCreature* actor, uint8_t skill) {
    return actor != nullptr && actor->m_pStats != nullptr && actor->m_pStats->GetCanUseSkill(skill) ? 1 : 0;
}

CResRef SkillIcon(uint8_t skill) {
    // The count is one past the last valid index, so with 28 skills, 27 is read and 28 gives an
    // empty icon.
    if (g_pRules == nullptr || g_pRules->m_lstSkills == nullptr || skill >= g_pRules->m_nNumSkills) {
        return CResRef();
    }
    return CResRef(g_pRules->m_lstSkills[skill].m_sIcon);
}

int BaseItemType(uint32_t baseItem) {
    CQVBaseItem* item = g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr
                            ? g_pRules->m_pBaseItemArray->GetBaseItem(static_cast<int>(baseItem))
                            : nullptr;
    return item != nullptr ? item->m_nItemType : -1;
}

CQVGuiInterfaceAction& AppendEntry(CQelArrayList<CQVGuiInterfaceAction>& list, const CQelString& text,
                                   uint32_t actionId, CQVGuiActionCallback handler, uint64_t target,
                                   const CResRef& icon) {
    // A default entry is added first and then filled in place, so its flags and count keep the
    // values from Clear: enabled, reason 0, count 1. The returned reference points into the list;
    // finish with it before appending again.
    list.Add(CQVGuiInterfaceAction());
    CQVGuiInterfaceAction& entry = list[list.m_nCount - 1];
    entry.m_sText = text;
    entry.m_nActionId = actionId;
    entry.m_pCallback = handler;
    entry.m_oidTarget = target;
    entry.m_cIcon = icon;
    return entry;
}

void AppendMineEntries(CQVCObject* target, CQVCCreature* actor, uint32_t suffixRef, CQVGuiActionCallback handler,
                       CQelArrayList<CQVGuiInterfaceAction>& list) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    CQVSObject* creature = actor != nullptr ? actor->GetServerObject() : nullptr;
    // The server twin is required because both the restrict mode and the carried items are asked
    // of it. Any nonzero restrict mode suppresses the entries, as does lacking skill 1.
    if (creature == nullptr ||
        (s.GetCreatureAreaRestrictMode != nullptr && s.GetCreatureAreaRestrictMode(creature) != 0) ||
        !ActorCanUseSkill(actor, 1) || s.GetCarriedItems == nullptr) {
        return;
    }
    std::vector<CQVCCarriedItem> items;
    s.GetCarriedItems(creature, items);
    const CQelString suffix = GuiString(suffixRef);
    for (const CQVCCarriedItem& item : items) {
        // An item without an active property has subtype -1, which is not among the accepted
        // subtypes, so it is skipped here too.
        if (item.m_bPlot || BaseItemType(item.m_nBaseItem) != 28 || !IsMineSubType(item.m_nFirstActiveSubType)) {
            continue;
        }
        CQelString text = item.m_sName + CQelString(" (") + suffix + CQelString(")");
        // The stack size appears only in the text: a stack of 5 ends in " (5)", a single item gets
        // no number.
        if (item.m_nStackSize >= 2) {
            char count[24];
            std::snprintf(count, sizeof(count), " (%d)", item.m_nStackSize);
            text = text + CQelString(count);
        }
        // The action id carries the item and the target carries the object acted on. Item id 0x12
        // becomes 0x40000012, so a handler has to strip the item bit to get the id back.
        AppendEntry(list, text, static_cast<uint32_t>(item.m_oidItem) | CQVGuiInterfaceAction::kItemBit, handler,
                    target->m_idSelf, item.m_cIcon);
    }
}

int GetTransitionView(TransitionView* view) {
    CQVCCreature* player =
        g_cQVCObjectServices.GetPlayerCreature != nullptr ? g_cQVCObjectServices.GetPlayerCreature() : nullptr;
    COzmObject* camera = g_cQVCAnimScreen.GetCamera != nullptr ? g_cQVCAnimScreen.GetCamera() : nullptr;
    if (player == nullptr || camera == nullptr || InGameGui() == nullptr) {
        return 0;
    }
    const Quaternion q = camera->GetOrientation();
    // This is the camera's rotation applied to the Y axis, with height dropped. The identity
    // rotation gives (0, 1, 0); a quarter turn about Z, with w and z about 0.707, gives (-1, 0,
    // 0).
    Vector facing(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 0.0f);
    facing.Normalize();
    view->m_pPlayer = player;
    view->m_vPlayer = player->m_vPosition;
    view->m_vFacing = facing;
    view->m_fSightHeight = player->m_vPosition.z + 1.0f;
    if (player->m_pAnimBase != nullptr) {
        if (COzmObject* head = player->m_pAnimBase->GetModel(254)) {
            view->m_fSightHeight = head->GetPosition().z;
        }
    }
    return 1;
}

int TransitionLineClear(CQVCObject* object, const Vector& start, const Vector& end, float height) {
    CQVCArea* area = object->m_pArea;
    if (area == nullptr) {
        return 1;
    }
    CHitInfo hit(0, static_cast<int>(0xBFFFFFFFu), 0);
    hit.m_nStaticOnly = 1;
    Vector point;
    if (SceneHitCheck(area->m_pScene, start, end, &point, &hit)) {
        return 0;
    }
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    // The same height is passed as the low and high bound, so the walk test covers one level
    // rather than a band.
    if (s.NoNonWalkPolys != nullptr && !s.NoNonWalkPolys(area, start, end, height, height)) {
        return 0;
    }
    return 1;
}

int OfferAreaTransition(CQVCObject* object, const Vector& shown, const Vector& player, float distanceSquared) {
    CGuiInGame* gui = InGameGui();
    if (gui == nullptr) {
        return 0;
    }
    // Ties keep the earlier offer. With one already 3 units away, a new one at 4 loses because 9
    // <= 16, while one at 2 replaces it because 9 > 4.
    if (gui->GetAreaTransition() != CGameObjectArray::INVALIDOBJID &&
        DistanceSquared(player, gui->GetAreaTranstionPosition()) <= distanceSquared) {
        return 0;
    }
    gui->SetAreaTransition(object->m_idSelf, shown);
    return 1;
}

}  // namespace QVCWorldObjects
