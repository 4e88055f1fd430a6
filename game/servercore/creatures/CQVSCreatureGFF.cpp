// A creature in GFF: built from a "UTC " template, read back from a saved
// struct, written into one; its items, scripts and the journal of a
// character file.
#include <memory>

#include "C2DA.h"
#include "CFactionManager.h"
#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVInventory.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"
#include "CQVSItem.h"
#include "CQVSJournal.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CQVSPlayer.h"
#include "CSaveGameServices.h"
#include "CQVSAreaServices.h"
#include "CResGFF.h"
#include "QelNames.h"
#include "CResStruct.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CQVVisibilityNode.h"

using namespace CreatureConstants;

// Kept outside the creature, so the last journal loaded sets the order; LoadJournal leaves it
// unchanged when the field is missing.
int32_t g_nJournalSortType = 0;

namespace {

// The position of a label is the index into m_sScripts. ReadScriptsFromGff and SaveCreature both
// go through this table, so swapping two labels would attach the scripts of existing files to the
// wrong events.
const char* const kScriptLabels[CQVSCreature::kNumScripts] = {
    "ScriptHeartbeat", "ScriptOnNotice", "ScriptSpellAt",   "ScriptAttacked", "ScriptDamaged",
    "ScriptDisturbed", "ScriptEndRound", "ScriptDialogue",  "ScriptSpawn",    "ScriptRested",
    "ScriptDeath",     "ScriptUserDefine", "ScriptOnBlocked", "ScriptEndDialogue"};

const uint16_t kResTypeCreatureTemplate = 2027;
const uint32_t kCreatureGFFActionEquipItem = 8;
const uint32_t kCreatureGFFActionUnequipItem = 11;
const uint32_t kCreatureGFFActionPickUpItem = 7;
const uint32_t kCreatureGFFActionDropItem = 9;
const uint32_t kCreatureGFFSlotBody = 0x2;
// This is bit 19, so the loop in SaveItems tries 20 slots, from 0x1 to 0x80000. A slot with a
// higher bit would not be saved until this is raised.
const uint32_t kLastSlotBit = 0x80000;
const uint32_t kCombatRoundStructId = 51930;
const uint16_t kEffectRacialType = 68;
const int32_t kAnimationDead = 10008;
const uint8_t kPlayerAILevel = 4;
const int kHostileFaction = 1;

// Gives null for the invalid id, for an id that resolves to nothing and for an object that is not
// an item, so one null test covers all three.
CQVSItem* CreatureGFFItemOf(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* object =
        server != nullptr && id != CGameObject::INVALID_OBJECT_ID ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSItem() : nullptr;
}

// Counts any kind of object, not just items, because an id is taken no matter what holds it.
int ObjectExists(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && id != CGameObject::INVALID_OBJECT_ID && server->GetGameObject(id) != nullptr;
}

// A new item from the element: from the template the label names, or from
// the element's own fields; null (the item destroyed) when it cannot be read.
CQVSItem* NewItemFromElement(CResGFF* gff, CResStruct* element, uint64_t id, int useItemTemplates,
                             const char* templateLabel) {
    // An id another object holds would be shadowed; the item takes a new one.
    auto* item = new CQVSItem(ObjectExists(id) ? CGameObject::INVALID_OBJECT_ID : id);
    int found = 0;
    int loaded = 0;
    if (useItemTemplates) {
        const CResRef name = gff->ReadFieldCResRef(element, templateLabel, found, CResRef());
        // A missing label counts as a failure even when an empty name might load, because found is
        // tested first.
        loaded = found && item->LoadFromTemplate(name);
        if (loaded) {
            // Read from the element after the template has loaded, so the element has the last
            // word on the flag; a missing field clears it.
            item->SetFlag(CQVSItem::kFlagDropable, gff->ReadFieldBYTE(element, "Dropable", found, 0));
        }
    } else {
        loaded = item->LoadItem(gff, element);
    }
    if (!loaded) {
        delete item;
        return nullptr;
    }
    return item;
}

CQVSModule* CreatureGFFModule() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? server->GetModule() : nullptr;
}

}  // namespace

// Scripts the struct does not name keep their present value, so a partial struct changes just the
// events it lists. The current name is also handed in as the default.
void CQVSCreature::ReadScriptsFromGff(CResGFF* gff, CResStruct* s) {
    int found = 0;
    for (int i = 0; i < kNumScripts; ++i) {
        const CResRef current(m_sScripts[i].CStr());
        CResRef name = gff->ReadFieldCResRef(s, kScriptLabels[i], found, current);
        if (found) {
            name.CopyToString(m_sScripts[i]);
        }
    }
}

// Equips or stores the items of both lists. With useObjectIds an id that already exists refers to
// a live item, which is reused if this creature possesses it; in all other cases a new item is
// built from the element or from a template. An item that cannot be worn goes to a repository and
// is not lost.
void CQVSCreature::ReadItemsFromGff(CResGFF* gff, CResStruct* s, int useObjectIds, int possessorFlag,
                                    int useItemTemplates) {
    // A size that is already set stays. LoadCreature fills it from the struct beforehand, so the
    // table is mainly of use to templates; if the table or the row is missing, the size remains 0.
    if (m_nCreatureSize == 0) {
        C2DA* appearance = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                               ? g_pRules->m_p2DArrays->m_pAppearanceTable
                               : nullptr;
        int size = 0;
        if (appearance != nullptr &&
            appearance->GetINTEntry(m_pStats->m_nAppearanceType, CQelString("SIZECATEGORY"), &size)) {
            m_nCreatureSize = size;
        }
    }
    CQVPartyTable* party = PartyTable();
    const int partyInventory = party != nullptr && party->GetPartyItems() != nullptr ? 1 : 0;
    // Cleared first, so that the flag speaks for this reading alone and not for an earlier one.
    m_bArmourNotWorn = 0;
    int found = 0;
    CQVSItem::LoadScope scope(gff);
    CResList list;
    CResStruct element;
    if (gff->GetList(&list, s, "Equip_ItemList")) {
        for (uint32_t i = 0; i < gff->GetListCount(&list) && gff->GetListElement(&element, &list, i); ++i) {
            const uint64_t id = useObjectIds
                                    ? gff->ReadFieldDWORD(&element, "ObjectId", found, INVALID_OBJECT_ID)
                                    : INVALID_OBJECT_ID;
            // The slot is not a field but the type number of the list element, which is how
            // SaveItems writes it: an item worn on the body has type 2.
            uint32_t slot = gff->GetElementType(&element);
            if (ObjectExists(id)) {
                CQVSItem* item = CreatureGFFItemOf(id);
                // The id may meanwhile belong to another object or to an item of someone else;
                // taking it over would steal the item, so the entry is skipped.
                if (item == nullptr || item->GetPossessor() != m_idSelf) {
                    continue;
                }
                item->SetPossessor(m_idSelf, 0, possessorFlag, INVALID_OBJECT_ID);
                if (CanEquipItem(item, &slot, 1, 1, 1)) {
                    EquipItem(slot, item, 1, 1, 0);
                } else if (CItemRepository* own = GetItemRepository(1)) {
                    own->AddItem(&item, 1, 0, 1);
                }
                // A live item is finished here in either case. Going on would build a second copy
                // of it from the element.
                continue;
            }
            CQVSItem* item = NewItemFromElement(gff, &element, id, useItemTemplates, "EquippedRes");
            if (item == nullptr) {
                continue;
            }
            item->SetPossessor(m_idSelf, 0, possessorFlag, INVALID_OBJECT_ID);
            if (CanEquipItem(item, &slot, 1, 1, 1)) {
                EquipItem(slot, item, 1, 1, 0);
                continue;
            }
            // The type is read from the element again because CanEquipItem was given the address
            // of slot and may have changed it.
            if (gff->GetElementType(&element) == kCreatureGFFSlotBody) {
                m_bArmourNotWorn = 1;
            }
            CItemRepository* target = GetItemRepository(partyInventory);
            if (target == nullptr) {
                // The new item has no holder yet, so it must be deleted here or it would leak.
                delete item;
                continue;
            }
            target->AddItem(&item, 1, 0, 0);
        }
    }
    if (gff->GetList(&list, s, "ItemList")) {
        for (uint32_t i = 0; i < gff->GetListCount(&list) && gff->GetListElement(&element, &list, i); ++i) {
            const uint64_t id = useObjectIds
                                    ? gff->ReadFieldDWORD(&element, "ObjectId", found, INVALID_OBJECT_ID)
                                    : INVALID_OBJECT_ID;
            CItemRepository* own = GetItemRepository(1);
            if (ObjectExists(id)) {
                CQVSItem* item = CreatureGFFItemOf(id);
                // Unlike in the equipment list, the possessor is not set again; the item already
                // names this creature.
                if (item != nullptr && item->GetPossessor() == m_idSelf && own != nullptr) {
                    own->AddItem(&item, 0, 0, 1);
                }
                continue;
            }
            CQVSItem* item = NewItemFromElement(gff, &element, id, useItemTemplates, "InventoryRes");
            if (item == nullptr) {
                continue;
            }
            if (own == nullptr) {
                delete item;
                continue;
            }
            own->AddItem(&item, 0, 0, 1);
            // AddItem receives the address of the pointer and may clear it, so the possessor is
            // set just when the item is still there.
            if (item != nullptr) {
                item->SetPossessor(m_idSelf, 0, possessorFlag, INVALID_OBJECT_ID);
            }
        }
    }
}

// The last common step of loading: it must follow the statistics and the items, because it reads
// the faction, race and hit points and walks the equipped and carried items. It also registers the
// tag, joins the faction and applies the racial effect, so a loaded creature should go through it
// once.
void CQVSCreature::PostProcess() {
    CQVSCreatureStats* stats = m_pStats;
    // The creature looks as its statistics say (a disguise, too, is
    // written there): without this every creature took the appearance
    // table's first row, whatever its file named.
    m_nAppearance = stats->m_nAppearanceType;
    if (stats->m_bIsPC) {
        CServerQelAppInternal* server = Server();
        if (server != nullptr && server->m_pServerAIMaster != nullptr) {
            server->m_pServerAIMaster->SetAILevel(this, kPlayerAILevel);
        }
        // Everything a PC wears or carries becomes dropable, which overrides the flag that
        // NewItemFromElement took from the element.
        for (int i = 0; i < CQVInventory::kNumSlots; ++i) {
            if (CQVSItem* item = CreatureGFFItemOf(m_pInventory->m_oidItems[i])) {
                item->SetFlag(CQVSItem::kFlagDropable, 1);
            }
        }
        CItemRepository* own = GetItemRepository(1);
        for (int i = 0; own != nullptr && i < own->GetItemCount(); ++i) {
            if (CQVSItem* item = own->ItemListGetItem(i)) {
                item->SetFlag(CQVSItem::kFlagDropable, 1);
            }
        }
    }
    if (CQVSModule* module = CreatureGFFModule()) {
        module->AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    CFactionManager* manager = CFactionManager::Current();
    if (stats->m_bIsPC) {
        if (manager != nullptr && manager->m_pPlayer != nullptr) {
            manager->m_pPlayer->AddMember(m_idSelf, 0);
        }
        // A PC belongs to faction 0 whatever its file says. GetCreatureReputation uses the same
        // number for party members.
        stats->m_nFactionId = 0;
    } else {
        const int wanted = stats->m_nFactionId;
        CQVSFaction* faction = manager != nullptr ? manager->GetFaction(wanted) : nullptr;
        // Example: a file names faction 12 and the manager has none with that number, so the
        // creature joins faction 1 and stores 1. The stored id changes even if there is no manager
        // to join it with.
        int id = wanted;
        if (faction == nullptr) {
            // The diagnostic goes nowhere; the creature turns hostile.
            id = kHostileFaction;
            faction = manager != nullptr ? manager->GetFaction(kHostileFaction) : nullptr;
        }
        if (faction != nullptr) {
            faction->AddMember(m_idSelf, 0);
        }
        stats->m_nFactionId = id;
    }
    UpdatePersonalSpace();
    auto* racial = new CGameEffect(0);
    racial->m_nType = kEffectRacialType;
    racial->SetDurationType(CGameEffect::DURATION_TYPE_INNATE);
    racial->SetCreator(m_idSelf);
    // Integer 0 of the effect carries the race, so the effect must be applied after the statistics
    // have been read.
    racial->SetInteger(0, stats->m_nRace);
    // Raised for this one call and lowered straight after it; left at 1 it would also govern
    // effects applied later.
    m_bSkipOnLoadMarker = 1;
    ApplyEffect(racial, 0, 0);
    m_bSkipOnLoadMarker = 0;
    // The cast reads the hit points as a signed 16-bit number, so a stored 65535 counts as -1 and
    // the creature as down.
    if (static_cast<int16_t>(m_nCurrentHitPoints) < 1) {
        SetAnimation(kAnimationDead);
        m_bCommandable = 0;
        // A creature that is not a PC loses its AI state at 0 hit points. A PC keeps it from 0
        // down to -9 and loses it at -10.
        if (!stats->m_bIsPC || static_cast<int16_t>(m_nCurrentHitPoints) < -9) {
            m_nAIStateMask = 0;
        }
    }
    // Comes after loading on purpose: a PC is raiseable even if its struct had IsRaiseable as 0.
    if (stats->m_bIsPC) {
        m_bRaiseable = 1;
    }
    UpdateAppearanceDependantInfo(0);
}

// States 3 and 4 turn into 14 while one of the three animations is playing. The animation is
// looked at just at this moment; a later change of animation does not revise the state.
void CQVSCreature::SetAmbientAnimationState(uint8_t state) {
    if ((state == 3 || state == 4) && (m_nAnimation == 10117 || m_nAnimation == 10139 || m_nAnimation == 10400)) {
        state = 14;
    }
    m_nAmbientAnimState = state;
}

// Returns 1 on success and 0 when neither the named template nor the fallback opens or the
// statistics cannot be read. Items come after the statistics, since the size lookup needs the
// appearance type, and PostProcess comes last.
int CQVSCreature::LoadFromTemplate(const CResRef& name, int useItemTemplates) {
    std::unique_ptr<CResGFF> file = OpenCreatureTemplate(name);
    if (file == nullptr) {
        // The text "Creature template '%s' doesn't exist." is shown nowhere.
        file = OpenCreatureTemplate(CResRef(kFallbackCreatureTemplate));
    }
    CResStruct top;
    if (file == nullptr || !file->GetTopLevelStruct(&top)) {
        return 0;
    }
    CResGFF& gff = *file;
    // The result is an error code: 0 means the statistics were read, anything else ends the load.
    if (m_pStats->ReadStatsFromGff(&gff, &top, nullptr) != 0) {
        return 0;
    }
    ReadScriptsFromGff(&gff, &top);
    // Ids in a template mean nothing in the running game, so useObjectIds is 0 and each item gets
    // a new object.
    ReadItemsFromGff(&gff, &top, 0, 1, useItemTemplates);
    m_pStats->ReadSpellsFromGff(&gff, &top);
    int found = 0;
    m_bIsDisguised = gff.ReadFieldBYTE(&top, "PM_IsDisguised", found, 0);
    // The appearance is read for a disguised creature only; otherwise m_nDisguiseAppearance keeps
    // its old value and must not be relied on.
    if (m_bIsDisguised) {
        m_nDisguiseAppearance = gff.ReadFieldWORD(&top, "PM_Appearance", found, 0);
    }
    ReadStealthMode(&gff, &top);
    LoadObjectState(&gff, &top);
    const Vector position(gff.ReadFieldFLOAT(&top, "XPosition", found, 0.0f),
                          gff.ReadFieldFLOAT(&top, "YPosition", found, 0.0f),
                          gff.ReadFieldFLOAT(&top, "ZPosition", found, 0.0f));
    const Vector orientation(gff.ReadFieldFLOAT(&top, "XOrientation", found, 0.0f),
                             gff.ReadFieldFLOAT(&top, "YOrientation", found, 0.0f),
                             gff.ReadFieldFLOAT(&top, "ZOrientation", found, 0.0f));
    m_nJoiningXP = gff.ReadFieldINT(&top, "JoiningXP", found, 0);
    SetPosition(position, 0, 0, 0);
    // Missing fields read as 0, and a vector of three zeros has no direction, so the creature then
    // keeps the orientation it had.
    if (orientation.x != 0.0f || orientation.y != 0.0f || orientation.z != 0.0f) {
        SetOrientation(orientation);
    }
    PostProcess();
    return 1;
}

// Returns a file that is loaded and has a top-level struct, or null. The name is tested before any
// resource is opened, so an empty or malformed name also leads LoadFromTemplate to its fallback.
std::unique_ptr<CResGFF> CQVSCreature::OpenCreatureTemplate(const CResRef& name) {
    CQelString text;
    name.CopyToString(text);
    if (!QelIsResourceName(text)) {
        return nullptr;
    }
    std::unique_ptr<CResGFF> gff(new CResGFF(kResTypeCreatureTemplate, "UTC ", name));
    CResStruct top;
    if (!gff->m_bLoaded || !gff->GetTopLevelStruct(&top)) {
        return nullptr;
    }
    return gff;
}

// A missing field reads as 0 and switches stealth off. Mode and activity are set together so that
// they agree.
void CQVSCreature::ReadStealthMode(CResGFF* gff, CResStruct* s) {
    int found = 0;
    const uint8_t stealth = gff->ReadFieldBYTE(s, "StealthMode", found, 0);
    SetStealthMode(stealth, 0);
    SetActivity(kActivityStealth, stealth != 0, 0);
}

// Restores a creature from a struct; fromSave tells a saved game from other sources and affects
// the spawn script and the possessor flag. It returns 0 for null arguments or unreadable
// statistics. In the latter case the desired area has already been changed, so the creature should
// not be used.
int CQVSCreature::LoadCreature(CResGFF* gff, CResStruct* s, int fromSave) {
    if (gff == nullptr || s == nullptr) {
        return 0;
    }
    int found = 0;
    m_oidDesiredArea = gff->ReadFieldDWORD(s, "AreaId", found, 0);
    if (m_pStats->ReadStatsFromGff(gff, s, nullptr) != 0) {
        return 0;
    }
    gff->ReadFieldBYTE(s, "DetectMode", found, 0);
    // Detect mode is switched on for each creature loaded this way, whatever the field holds, and
    // the activity is set to match.
    SetDetectMode(1);
    SetActivity(kActivityDetect, 1, 0);
    ReadStealthMode(gff, s);
    // Must come before ReadItemsFromGff, which looks the size up in the appearance table just when
    // it is 0. A struct without the field gives 3, so no lookup follows.
    m_nCreatureSize = gff->ReadFieldINT(s, "CreatureSize", found, 3);
    m_bDestroyable = gff->ReadFieldBYTE(s, "IsDestroyable", found, 1);
    m_bRaiseable = gff->ReadFieldBYTE(s, "IsRaiseable", found, 1);
    m_bDeadSelectable = gff->ReadFieldBYTE(s, "DeadSelectable", found, 1);
    m_nBonusPsiPoints = gff->ReadFieldINT(s, "BonusPsiPoints", found, kLoadedBonusPsiPoints);
    m_nAssignedPup = gff->ReadFieldINT(s, "AssignedPup", found, -1);
    m_bPlayerCreated = gff->ReadFieldINT(s, "PlayerCreated", found, 0);
    SetAmbientAnimationState(gff->ReadFieldBYTE(s, "AmbientAnimState", found, 0));
    SetAnimation(gff->ReadFieldINT(s, "Animation", found, kAnimationReady));
    const uint8_t fired = gff->ReadFieldBYTE(s, "CreatnScrptFird", found, 0);
    // A stored value wins. If it is missing from a saved game, the script counts as fired, so the
    // creature does not spawn a second time; from any other source the flag stays as it was.
    if (found) {
        m_bSpawnScriptFired = fired;
    } else if (fromSave) {
        m_bSpawnScriptFired = 1;
    }
    ReadScriptsFromGff(gff, s);
    // Object ids are honoured here, so items that already live in the game are reused. The
    // possessor flag is 0 for a saved game and 1 otherwise.
    ReadItemsFromGff(gff, s, 1, fromSave ? 0 : 1, 0);
    m_pStats->ReadSpellsFromGff(gff, s);
    m_bIsDisguised = gff->ReadFieldBYTE(s, "PM_IsDisguised", found, 0);
    if (m_bIsDisguised) {
        m_nDisguiseAppearance = gff->ReadFieldWORD(s, "PM_Appearance", found, 0);
    }
    m_bListening = gff->ReadFieldBYTE(s, "Listening", found, 0);
    LoadListenData(gff, s);
    m_bForceAlwaysUpdate = gff->ReadFieldBYTE(s, "ForceAlwaysUpdate", found, 0);
    // Runs after the items are in place, because a PC's items are marked there, and before the
    // follow and object state are read.
    PostProcess();
    LoadFollowInfo(gff, s);
    LoadObjectState(gff, s);
    return 1;
}

// Writes the two lists in the form ReadItemsFromGff expects. Both lists are added even when they
// stay empty.
void CQVSCreature::SaveItems(CResGFF* gff, CResStruct* s) {
    CResList list;
    CResStruct element;
    gff->AddList(&list, s, "Equip_ItemList");
    // Doubling the slot visits one bit at a time: 1, 2, 4 and so on up to 0x80000. The bit becomes
    // the element's type number, and that is the only place where the slot is stored.
    for (uint32_t slot = 1; slot != 0 && slot <= kLastSlotBit; slot <<= 1) {
        CQVSItem* item = CreatureGFFItemOf(m_pInventory->GetItemInSlot(slot));
        if (item == nullptr) {
            continue;
        }
        gff->AddListElement(&element, &list, slot);
        gff->WriteFieldDWORD(&element, static_cast<uint32_t>(item->m_idSelf), "ObjectId");
        item->SaveItem(gff, &element);
    }
    gff->AddList(&list, s, "ItemList");
    CItemRepository* own = GetItemRepository(1);
    for (int i = 0; own != nullptr && i < own->GetItemCount(); ++i) {
        CQVSItem* item = own->ItemListGetItem(i);
        if (item == nullptr) {
            continue;
        }
        gff->AddListElement(&element, &list, 0);
        // Ids are written with 32 bits, and the reader takes them back as a DWORD, so only ids
        // below 2^32 survive the trip.
        gff->WriteFieldDWORD(&element, static_cast<uint32_t>(item->m_idSelf), "ObjectId");
        item->SaveItem(gff, &element);
    }
}

// Writes one element per visible-list node, with the object's id cut to 32 bits and one byte of
// flags. Null nodes are passed over, so the list can be shorter than m_nCount.
void CQVSCreature::SavePerceptionList(CResGFF* gff, CResStruct* s) {
    CResList list;
    CResStruct element;
    gff->AddList(&list, s, "PerceptionList");
    for (int i = 0; i < m_lstVisibleList.m_nCount; ++i) {
        const CQVVisibilityNode* node = m_lstVisibleList.m_pData[i];
        if (node == nullptr) {
            continue;
        }
        // Seen, heard, the sanctuary result and the invisible mark keep the
        // bits the reader takes them from.
        const uint8_t data = node->m_nFlags & (CQVVisibilityNode::kSeen | CQVVisibilityNode::kHeard |
                                               CQVVisibilityNode::kSanctuaryMask | CQVVisibilityNode::kInvisible);
        gff->AddListElement(&element, &list, 0);
        gff->WriteFieldDWORD(&element, static_cast<uint32_t>(node->m_nObjectId), "ObjectId");
        gff->WriteFieldBYTE(&element, data, "PerceptionData");
    }
}

// Returns 0 for null arguments alone; the results of the single writes are not examined. Field
// names and widths must match those in LoadCreature, since a field that is not found there
// silently takes its default.
int CQVSCreature::SaveCreature(CResGFF* gff, CResStruct* s) {
    if (gff == nullptr || s == nullptr) {
        return 0;
    }
    // The party membership is left alone: the struct holds the fields of a
    // creature outside the party, its live follow state and AI level stay.
    m_pStats->SaveStats(gff, s);
    gff->WriteFieldBYTE(s, m_nDetectMode, "DetectMode");
    gff->WriteFieldBYTE(s, m_nStealthMode, "StealthMode");
    gff->WriteFieldINT(s, m_nCreatureSize, "CreatureSize");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bDestroyable), "IsDestroyable");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bRaiseable), "IsRaiseable");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bDeadSelectable), "DeadSelectable");
    for (int i = 0; i < kNumScripts; ++i) {
        gff->WriteFieldCResRef(s, CResRef(m_sScripts[i].CStr()), kScriptLabels[i]);
    }
    SaveItems(gff, s);
    SavePerceptionList(gff, s);
    CResStruct round;
    // The struct is added in any case and stays empty when no round has started, so its presence
    // does not mean that the creature was fighting.
    gff->AddStructToStruct(&round, s, "CombatRoundData", kCombatRoundStructId);
    if (m_pcCombatRound != nullptr && m_pcCombatRound->m_bRoundStarted) {
        m_pcCombatRound->SaveCombatRound(gff, &round);
    }
    // The present area is written, but LoadCreature reads the field into m_oidDesiredArea: a
    // loaded creature knows where it belongs and has yet to be placed there.
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidArea), "AreaId");
    gff->WriteFieldBYTE(s, m_nAmbientAnimState, "AmbientAnimState");
    gff->WriteFieldINT(s, m_nAnimation, "Animation");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bSpawnScriptFired), "CreatnScrptFird");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bIsDisguised), "PM_IsDisguised");
    // For a flag of 0 the field is left out, and both loaders then do not look for it.
    if (m_bIsDisguised == 1) {
        gff->WriteFieldWORD(s, m_nDisguiseAppearance, "PM_Appearance");
    }
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bListening), "Listening");
    SaveListenData(gff, s);
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bForceAlwaysUpdate), "ForceAlwaysUpdate");
    // LoadFromTemplate reads these six fields back itself; LoadCreature does not set a position or
    // an orientation from them.
    gff->WriteFieldFLOAT(s, m_vPosition.x, "XPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "YPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "ZPosition");
    gff->WriteFieldFLOAT(s, m_vOrientation.x, "XOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.y, "YOrientation");
    gff->WriteFieldFLOAT(s, m_vOrientation.z, "ZOrientation");
    gff->WriteFieldINT(s, m_nJoiningXP, "JoiningXP");
    gff->WriteFieldINT(s, m_nBonusPsiPoints, "BonusPsiPoints");
    gff->WriteFieldINT(s, m_nAssignedPup, "AssignedPup");
    gff->WriteFieldINT(s, m_bPlayerCreated, "PlayerCreated");
    SaveFollowInfo(gff, s);
    SaveObjectState(gff, s);
    return 1;
}

// Fills a journal that is still empty and leaves one with entries alone, so a second load cannot
// overwrite progress made in the game.
void CQVSCreature::LoadJournal(CResGFF* gff, CResStruct* s) {
    CQVSJournal* journal = GetJournal();
    CResList list;
    // The order of the tests matters: the journal and gff must be known to exist before they are
    // used further along in the same condition.
    if (journal == nullptr || journal->m_aEntries.m_nCount != 0 || gff == nullptr ||
        !gff->GetList(&list, s, "JNL_Entries")) {
        return;
    }
    int found = 0;
    g_nJournalSortType = gff->ReadFieldINT(s, "JNL_SortOrder", found, g_nJournalSortType);
    CResStruct element;
    for (uint32_t i = 0; i < gff->GetListCount(&list) && gff->GetListElement(&element, &list, i); ++i) {
        // The plot id is the key for all three calls below, so state, date and time land in the
        // same entry; missing numbers read as 0.
        const CQelString tag = gff->ReadFieldCQelString(&element, "JNL_PlotID", found, CQelString());
        journal->SetState(tag, static_cast<uint32_t>(gff->ReadFieldINT(&element, "JNL_State", found, 0)), 1);
        journal->SetDate(tag, gff->ReadFieldDWORD(&element, "JNL_Date", found, 0), 1);
        journal->SetTime(tag, gff->ReadFieldDWORD(&element, "JNL_Time", found, 0), 1);
    }
}

namespace {

CQVSCreature* CreatureGFFAsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Passes on the error code of ReadStatsFromGff, where 0 means success, the reverse of what
// LoadCreature returns.
int PlayerReadStats(CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
    return creature->m_pStats->ReadStatsFromGff(gff, s, nullptr);
}

// The player's character brings its own items, equipped and carried, into
// the module: none of them is newly acquired, so no feedback tells of them.
void PlayerReadItems(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int keepObjectIds) {
    creature->ReadItemsFromGff(gff, s, keepObjectIds, 0, 0);
}

// Scripts and spells are read in any case. The journal and the object state are read only when the
// struct comes from the player list.
void PlayerReadRest(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int fromPlayerList) {
    creature->ReadScriptsFromGff(gff, s);
    creature->m_pStats->ReadSpellsFromGff(gff, s);
    if (fromPlayerList) {
        creature->LoadJournal(gff, s);
        creature->LoadObjectState(gff, s);
    }
}

// A plain function, because the save services and the player's call table both take the same one.
int SaveCreatureCall(CQVSCreature* creature, CResGFF* gff, CResStruct* s) {
    return creature->SaveCreature(gff, s);
}

}  // namespace

// Fills the tables through which the area, the module, the save game and the player load and save
// creatures. This must run before any of them does so. The action handlers are fetched and set
// again, so those from InstallFeedback stay in place whichever of the two runs first.
void CQVSCreature::InstallPersistence() {
    g_cQVSAreaServices.CreatureLoadFromTemplate = [](CQVSCreature* creature, const CResRef& name) {
        // The 1 makes items come from their own templates, named by EquippedRes and InventoryRes,
        // and not from fields inside the creature's file.
        return creature->LoadFromTemplate(name, 1);
    };
    g_cQVSAreaServices.CreatureLoad = [](CQVSCreature* creature, CResGFF* gff, CResStruct* s, int savedGame) {
        return creature->LoadCreature(gff, s, savedGame);
    };
    // The module's limbo creatures always come from a saved state.
    g_cQVSModuleServices.LoadCreature = [](CQVSCreature* creature, CResGFF* gff, CResStruct* s, int) {
        return creature->LoadCreature(gff, s, 1);
    };
    g_cSaveGameServices.SaveCreature = SaveCreatureCall;
    g_cSaveGameServices.DumpToLog = [](CQVSCreature* creature) { creature->DumpToLog(); };
    g_cSaveGameServices.GetCreatureNames = [](CQVSCreature* creature, CQelLocString* first, CQelLocString* last) {
        *first = creature->GetFirstName();
        *last = creature->GetLastName();
    };

    // A player's character is loaded in separate steps that LoadCreature takes in one go:
    // statistics, items, the rest, then PostProcess. PostProcess has to follow the items, because
    // it marks them as dropable.
    CQVSPlayer::Calls& player = CQVSPlayer::s_cCalls;
    player.SaveCreature = SaveCreatureCall;
    player.ReadStats = PlayerReadStats;
    player.ReadItems = PlayerReadItems;
    player.ReadRest = PlayerReadRest;
    player.PostProcess = [](CQVSCreature* creature) { creature->PostProcess(); };
    player.GetAppearanceType = [](CQVSCreature* creature) {
        return static_cast<int>(creature->m_pStats->m_nAppearanceType);
    };
    player.UpdateCombatInformation = [](CQVSCreature* creature) { creature->m_pStats->UpdateCombatInformation(); };

    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    handlers.RemoveGold = [](CQVSObject* object, int amount) {
        if (CQVSCreature* creature = CreatureGFFAsCreature(object)) {
            creature->RemoveGold(amount, 1);
        }
    };
    handlers.RemoveCard = [](CQVSObject* object, uint64_t itemId) {
        // The creature is tested here, but an id that is not an item reaches RemoveDorvinCard as
        // null.
        CQVSCreature* creature = CreatureGFFAsCreature(object);
        if (creature != nullptr) {
            creature->RemoveDorvinCard(CreatureGFFItemOf(itemId));
        }
    };
    CQVSObjectActionHandlers::SetCalls(handlers);
    g_cQVSObjectCastServices.GetGold = [](CQVSObject* object) {
        CQVSCreature* creature = CreatureGFFAsCreature(object);
        // Gives 0 gold for a null object or one that is not a creature, so callers cannot tell
        // that apart from an empty purse.
        return creature != nullptr ? static_cast<uint32_t>(creature->GetGold()) : 0u;
    };

    // Ties the action numbers 8, 11, 7 and 9 to their handlers. The numbers must equal those used
    // when an action is queued, or a different handler would run.
    SetActionHandler(kCreatureGFFActionEquipItem, AIActionEquipItem);
    SetActionHandler(kCreatureGFFActionUnequipItem, AIActionUnequipItem);
    SetActionHandler(kCreatureGFFActionPickUpItem, AIActionPickUpItem);
    SetActionHandler(kCreatureGFFActionDropItem, AIActionDropItem);
}
