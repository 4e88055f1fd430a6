// The server half of what the client door, placeable, trigger and item ask
// (CQVCWorldObjectServices): the server twins' flags, the acting creature's
// carried items, security spikes and psi state, and the player's creature.
#include <algorithm>

#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVGuiInterfaceAction.h"
#include "CQVCWorldObjectServices.h"
#include "CQVInventory.h"
#include "CQVItemProperty.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSObject.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "ClientObjectServerLink.h"

namespace {

constexpr int kPsiBodyEffect = 110;
// Marks an id as the client's form of a server id. The constant is unsigned and 64 bits wide, so
// combining it with an id sets bit 31 and leaves the upper half alone.
constexpr uint64_t kClientBit = 0x80000000u;

// Read afresh at each call and not kept, because the link is installed before a server exists;
// callers must expect null.
CServerQelAppInternal* ClientWorldObjectServerLinkServer() {
    return CServerQelAppInternal::s_pInternal;
}

CQVSCreature* ClientWorldObjectServerLinkAsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Null when there is no server, the id is the invalid one, nothing is found under it, or the
// object found is not an item. The invalid id is tested as given, before the conversion to a
// server id.
CQVSItem* ClientWorldObjectServerLinkItemById(uint64_t id) {
    CServerQelAppInternal* server = ClientWorldObjectServerLinkServer();
    if (server == nullptr || id == CQVSObject::INVALID_OBJECT_ID) {
        return nullptr;
    }
    CGameObject* found = server->GetGameObject(CServerQelAppInternal::ClientToServerObjectId(id));
    return found != nullptr ? found->AsQVSItem() : nullptr;
}

// Copies what the client needs into a plain record, so the client holds no pointer to the server
// item. The item must not be null.
void Describe(CQVSItem* item, CQVCCarriedItem* out) {
    // Keeps the low 31 bits and sets bit 31: 0x123 becomes 0x80000123, and an id that already has
    // the bit comes out the same.
    out->m_oidItem = (item->m_idSelf & 0x7FFFFFFF) | kClientBit;
    out->m_bPlot = item->m_bPlotObject;
    out->m_nBaseItem = item->m_nBaseItem;
    // Property 0 may be missing; -1 then stands for no subtype, because 0 could be a real one.
    const CQVItemProperty* first = item->GetActiveProperty(0);
    out->m_nFirstActiveSubType = first != nullptr ? first->m_nSubType : -1;
    CQVItemProperty* spell = nullptr;
    // Both the result and the pointer are tested before the subtype is read; if either fails, the
    // field is -1.
    out->m_nSpellPropertySubType =
        item->GetPropertyByType(&spell, 10, 0) && spell != nullptr ? spell->m_nSubType : -1;
    // The name is taken for language 0 here, while the spike entries below use the client's
    // language.
    item->m_lsLocalizedName.GetString(0, &out->m_sName);
    out->m_cIcon = item->GetIcon();
    out->m_nStackSize = static_cast<int32_t>(item->m_nStackSize);
    out->m_nCharges = item->m_nCharges;
    out->m_bDoorCutter = item->m_bDoorCutting;
}

// Base item "ItemType" of security spikes, and the item property types of
// the two spike kinds (1 for the lock spikes the action menus offer).
constexpr uint8_t kSpikeItemType = 27;
// Kind 1 selects this property; a different kind selects the one below.
constexpr uint16_t kLockSpikeProperty = 37;
constexpr uint16_t kOtherSpikeProperty = 53;

// Appends one entry per carried spike of the kind: the item's name in the
// client's language, its client id with the item bit, its icon and, for
// lock spikes, the larger of its charges and stack size as count.
void AppendSpikeEntries(CQVSCreature* creature, CQelArrayList<CQVGuiInterfaceAction>& list, int kind) {
    // A null creature or a creature without a repository leaves items null, and the loop condition
    // then ends the loop before its first pass, with the list unchanged.
    CItemRepository* items = creature != nullptr ? creature->m_pcItemRepository : nullptr;
    // The language call may not be filled in; language 0 is used then.
    const int language = g_cServerQelAppServices.GetClientLanguage ? g_cServerQelAppServices.GetClientLanguage() : 0;
    for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i) {
        CQVSItem* item = items->ItemListGetItem(i);
        CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
        // A null item gives a null base, so the first test covers both, and the item can be used
        // safely in the tests after it.
        if (base == nullptr || base->m_nItemType != kSpikeItemType ||
            !item->GetPropertyByTypeExists(kind == 1 ? kLockSpikeProperty : kOtherSpikeProperty, 0)) {
            continue;
        }
        // An empty entry is added first and then filled in place; only after the Add does m_nCount
        // - 1 index the new entry.
        list.Add(CQVGuiInterfaceAction());
        CQVGuiInterfaceAction& entry = list[list.m_nCount - 1];
        item->m_lsLocalizedName.GetString(language, &entry.m_sText, 0);
        // The mask leaves 31 bits and the client bit makes 32, so the cast loses nothing: 0x123
        // becomes 0x80000123 before the item bit is added.
        entry.m_nActionId =
            static_cast<uint32_t>((item->m_idSelf & 0x7FFFFFFF) | kClientBit) | CQVGuiInterfaceAction::kItemBit;
        entry.m_cIcon = item->GetIcon();
        if (kind == 1) {
            // The stack size is cast because std::max needs both arguments of one type. Charges 5
            // with a stack of 1 give 5; charges 0 with a stack of 3 give 3. Other kinds keep the
            // entry's default count.
            entry.m_nCount = std::max(item->m_nCharges, static_cast<int32_t>(item->m_nStackSize));
        }
    }
}

CQVSArea* AreaOf(CQVSObject* object) {
    return object != nullptr ? object->GetArea() : nullptr;
}

}  // namespace

// Only stores the calls. Those that need the server look it up each time they run, so they follow
// a server that starts or ends later, and a missing server or object gives a fixed fallback
// answer.
void InstallClientWorldObjectServerLink() {
    CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    // 0 means either that no key is required or that the object is null or not a door.
    s.GetDoorKeyRequired = [](CQVSObject* object) {
        CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr;
        return door != nullptr ? static_cast<int>(door->m_bKeyRequired) : 0;
    };
    s.MoveDoorToNextOpenState = [](CQVSObject* object) {
        if (CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr) {
            door->MoveToNextOpenState();
        }
    };
    // Answers 0 and leaves the output untouched when the object is not a placeable, so the caller
    // must test the result before reading the record.
    s.GetPlaceableState = [](CQVSObject* object, CQVCServerPlaceableState* out) {
        CQVSPlaceable* placeable = object != nullptr ? object->AsQVSPlaceable() : nullptr;
        if (placeable == nullptr) {
            return 0;
        }
        out->m_bIsCorpse = placeable->m_bIsCorpse;
        out->m_bHasInventory = placeable->m_bHasInventory;
        out->m_bHostile = placeable->m_bHostile;
        out->m_nAppearance = static_cast<int32_t>(placeable->m_nAppearance);
        // The server placeable keeps no party-interaction flag.
        out->m_bPartyInteract = 0;
        return 1;
    };
    // Answers -1 for an object that is not a trigger, unlike the door and area calls, whose
    // fallback is 0.
    s.GetTrapType = [](CQVSObject* object) {
        CQVSTrigger* trigger = object != nullptr ? object->AsQVSTrigger() : nullptr;
        return trigger != nullptr ? static_cast<int>(trigger->m_nTrapType) : -1;
    };
    s.GetCreatureAreaRestrictMode = [](CQVSObject* creature) {
        CQVSArea* area = AreaOf(creature);
        return area != nullptr ? static_cast<int>(area->m_nRestrictMode) : 0;
    };
    // Each step passes null on to the next, so a missing server, player creature or area all end
    // at the last line, which then answers 1: setting mines is allowed unless an area says
    // otherwise.
    s.GetPlayerCanSetMines = [] {
        CServerQelAppInternal* server = ClientWorldObjectServerLinkServer();
        CQVSCreature* player = server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId())
                                                 : nullptr;
        CQVSArea* area = AreaOf(player);
        return area != nullptr ? area->GetPlayerCanSetMines() : 1;
    };
    // Appends to the vector without clearing it, so records the caller already has stay in front.
    // Empty places in the repository are skipped.
    s.GetCarriedItems = [](CQVSObject* object, std::vector<CQVCCarriedItem>& out) {
        CQVSCreature* creature = ClientWorldObjectServerLinkAsCreature(object);
        CItemRepository* items = creature != nullptr ? creature->m_pcItemRepository : nullptr;
        for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i) {
            if (CQVSItem* item = items->ItemListGetItem(i)) {
                CQVCCarriedItem record;
                Describe(item, &record);
                out.push_back(record);
            }
        }
    };
    // The inventory gives an id, not a pointer, so the item is looked up through the server. A
    // missing creature, inventory, server or item answers 0 with the output untouched.
    s.GetRightHandItem = [](CQVSObject* object, CQVCCarriedItem* out) {
        CQVSCreature* creature = ClientWorldObjectServerLinkAsCreature(object);
        CQVSItem* item = creature != nullptr && creature->m_pInventory != nullptr
                             ? ClientWorldObjectServerLinkItemById(creature->m_pInventory->GetItemInSlot(16))
                             : nullptr;
        if (item == nullptr) {
            return 0;
        }
        Describe(item, out);
        return 1;
    };
    // Asks for kind 1, the only kind whose entries get a count.
    s.GetSpikeDetails = [](CQVSObject* object, CQelArrayList<CQVGuiInterfaceAction>& list) {
        AppendSpikeEntries(ClientWorldObjectServerLinkAsCreature(object), list, 1);
    };
    // Answers 0 and writes nothing when the object is not a creature. Otherwise it answers 1, but
    // without stats the charisma modifier and the psi points keep the values the caller put there.
    s.GetPsiState = [](CQVSObject* object, CQVCServerPsiState* out) {
        CQVSCreature* creature = ClientWorldObjectServerLinkAsCreature(object);
        if (creature == nullptr) {
            return 0;
        }
        CQVSArea* area = AreaOf(creature);
        out->m_nRoomPsiRating = area != nullptr ? area->GetRoomPsiRating(creature->m_vPosition) : 0;
        out->m_nCurrentForm = creature->m_nCurrentForm;
        if (creature->m_pStats != nullptr) {
            out->m_nCharismaModifier = creature->m_pStats->m_nCharismaModifier;
            // Current and temporary points are reported as one sum: 40 and 10 give 50.
            out->m_nPsiPoints = creature->m_pStats->m_nCurrentPsiPoints + creature->m_pStats->m_nTemporaryPsiPoints;
        }
        // -1 stands for no such effect. The first match in list order decides and ends the search,
        // so later effects of the same type have no influence.
        out->m_nPsiBodyLevel = -1;
        for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
            CGameEffect* effect = creature->m_appliedEffects[i];
            if (effect != nullptr && effect->m_nType == kPsiBodyEffect) {
                out->m_nPsiBodyLevel = effect->GetInteger(0);
                break;
            }
        }
        out->m_nCurrentHitPoints = creature->GetCurrentHitPoints(0);
        return 1;
    };
    s.GetPlayerCharacterId = []() -> uint64_t {
        CServerQelAppInternal* server = ClientWorldObjectServerLinkServer();
        const uint64_t id = server != nullptr ? server->GetPlayerCreatureId() : CQVSObject::INVALID_OBJECT_ID;
        // The invalid id goes back unchanged, so the caller can still compare it with
        // INVALID_OBJECT_ID; a valid one gets the client bit.
        return id != CQVSObject::INVALID_OBJECT_ID ? (id & 0x7FFFFFFF) | kClientBit : id;
    };
    // Takes a client id and converts it before the lookup. An id that leads to no creature answers
    // 0.
    s.IsServerPartyMember = [](uint64_t id) {
        CServerQelAppInternal* server = ClientWorldObjectServerLinkServer();
        CQVSCreature* creature =
            server != nullptr ? server->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(id))
                              : nullptr;
        if (creature == nullptr) {
            return 0;
        }
        const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
        // The registered call, when there is one, decides and its result is passed on as it is;
        // only without it is the creature's own flag used, reduced to 0 or 1.
        return calls.IsPartyMember != nullptr ? calls.IsPartyMember(creature) : creature->m_bPartyMember != 0 ? 1 : 0;
    };
    s.GetCurrentHitPoints = [](CQVSObject* object) {
        // A missing object answers 1 and not 0, so it does not read as an object with no hit
        // points left.
        return object != nullptr ? static_cast<int>(object->GetCurrentHitPoints(0)) : 1;
    };
}
