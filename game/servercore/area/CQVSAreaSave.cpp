/*
 * Writes the changing state of an area into a GIT resource inside a save capsule. SaveGIT sorts
 * the area's objects into one bucket per kind, writes the area's variables and flags, then calls
 * one Save method per list, followed by the properties, map and cameras. The object lists share
 * SaveList, which takes a cast and a small writer for each kind. A failure clears a running ok
 * flag while the remaining sections are still attempted, and the capsule receives the resource
 * only if the flag survived. InstallSaveHooks makes SaveGIT and the area name reachable through
 * g_cSaveGameServices.
 */
#include "CERFFile.h"
#include "CGameObjectArray.h"
#include "CQVSAmbientSound.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSSoundObject.h"
#include "CQVSStore.h"
#include "CQVSTrigger.h"
#include "CQVSWaypoint.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"

// One table shared by all areas. Its entries may be null, and each is checked before it is called.
CQVSArea::SaveCalls CQVSArea::s_cSaveCalls;

namespace {

const uint16_t kAreaSaveResTypeGIT = 2023;

// The object-list sort buckets, in the order their lists are written.
enum Bucket {
    kCreatures,
    kItems,
    kDoors,
    kTriggers,
    kEncounters,
    kWaypoints,
    kSounds,
    kPlaceables,
    kStores,
    kAreaEffects,
    kBucketCount
};

// Returns null when the server, its object array or the id is missing, so callers can treat a
// stale id like an absent object.
CGameObject* AreaSaveFind(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* object = nullptr;
    if (server == nullptr || server->m_pGameObjectArray == nullptr ||
        server->m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS) {
        return nullptr;
    }
    return object;
}

// A plain function that fits the service table's function pointer and forwards to the member; a
// null area reports failure.
int SaveGITHook(CQVSArea* area, CERFFile* capsule, const CQelString& name,
                CQelArrayList<uint64_t>* playerIds) {
    return area != nullptr && area->SaveGIT(capsule, name, playerIds);
}

// The name of the area of the player's creature in the player's language.
CQelString PlayerAreaNameHook(CQVSPlayer* player) {
    CQVSObject* creature = player != nullptr ? player->GetGameObject() : nullptr;
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    CQelString name;
    if (area != nullptr) {
        // Reading player is fine here because a non-null area can only have been reached through
        // it.
        static_cast<const CQelLocString&>(area->m_lsName).GetString(player->m_nLanguage, &name);
    }
    return name;
}

// The bucket of the first cast that succeeds; -1 for none.
int BucketOf(CGameObject* object) {
    // The order of the tests decides the bucket for an object that answers more than one cast.
    if (object->AsQVSCreature())
        return kCreatures;
    if (object->AsQVSItem())
        return kItems;
    if (object->AsQVSDoor())
        return kDoors;
    if (object->AsQVSTrigger())
        return kTriggers;
    if (object->AsQVSEncounter())
        return kEncounters;
    if (object->AsQVSWaypoint())
        return kWaypoints;
    if (object->AsQVSSoundObject())
        return kSounds;
    if (object->AsQVSPlaceable())
        return kPlaceables;
    if (object->AsQVSStore())
        return kStores;
    if (object->AsQVSAreaOfEffectObject())
        return kAreaEffects;
    return -1;
}

// Writes one list: for each id still in the table, an element of structId
// holding "ObjectId", the record written by write, then (withState) the
// object state. write answers 1 when written, 0 on failure and -1 to skip
// the object. 0 when any write failed; the list is written regardless.
template <typename T, typename W>
int SaveList(CResGFF* gff, CResStruct* top, const char* label, uint32_t structId,
             CQelArrayList<uint64_t>& ids, T* (CGameObject::*cast)(), int withState, W write) {
    // The list is created before the ids are looked at, so an empty bucket still leaves an empty
    // list under its label.
    CResList list;
    if (!gff->AddList(&list, top, label)) {
        return 0;
    }
    int ok = 1;
    for (int i = 0; i < ids.m_nCount; ++i) {
        CGameObject* found = AreaSaveFind(ids[i]);
        T* object = found != nullptr ? (found->*cast)() : nullptr;
        // This first call passes null pointers and asks only whether to skip the object. It has to
        // come before AddListElement, or a skipped object would leave an empty element behind.
        // Every writer must therefore cope with a null gff and return a value that is not negative
        // for objects it wants saved.
        if (object == nullptr || write(object, nullptr, nullptr) < 0) {
            continue;
        }
        CResStruct element;
        if (!gff->AddListElement(&element, &list, structId)) {
            ok = 0;
            continue;
        }
        // The field is 32 bits wide, so just the low half of the 64-bit id is stored.
        ok &= gff->WriteFieldDWORD(&element, static_cast<uint32_t>(ids[i]), "ObjectId");
        // The comparison reduces the answer to 0 or 1 before it meets the bitwise and. A bare 2
        // would clear ok, because 1 & 2 is 0.
        ok &= write(object, gff, &element) > 0;
        if (withState) {
            CQVSObject* state = found->AsQVSObject();
            // An object that does not cast to CQVSObject counts as a failed write, not as one
            // without state.
            ok &= state != nullptr && state->SaveObjectState(gff, &element);
        }
    }
    return ok;
}

}  // namespace

// Fills empty slots only, so a hook installed earlier stays in place and a repeated call changes
// nothing.
void CQVSArea::InstallSaveHooks() {
    if (g_cSaveGameServices.SaveGIT == nullptr) {
        g_cSaveGameServices.SaveGIT = SaveGITHook;
    }
    if (g_cSaveGameServices.GetPlayerAreaName == nullptr) {
        g_cSaveGameServices.GetPlayerAreaName = PlayerAreaNameHook;
    }
}

// The name argument is ignored; the resource is stored under m_cResRef. The return value is 1 only
// when every section and the final capsule write succeeded.
int CQVSArea::SaveGIT(CERFFile* capsule, const CQelString&, CQelArrayList<uint64_t>* playerIds) {
    if (capsule == nullptr) {
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "GIT ", "V2.0")) {
        return 0;
    }
    // Sorting comes first because m_aGameObjects mixes all kinds, while each list in the file is
    // written in one go.
    CQelArrayList<uint64_t> buckets[kBucketCount];
    for (int i = 0; i < m_aGameObjects.m_nCount; ++i) {
        CGameObject* object = AreaSaveFind(m_aGameObjects[i]);
        int bucket = object != nullptr ? BucketOf(object) : -1;
        // Ids that no longer resolve, and objects of a kind without a list, are left out of the
        // save without counting as a failure.
        if (bucket < 0) {
            continue;
        }
        CQVSCreature* creature = object->AsQVSCreature();
        // Player characters don't go into the creature list. Their ids are handed back through
        // playerIds, if the caller gave a list. Without the IsPlayerCharacter hook they are saved
        // like other creatures.
        if (creature != nullptr && s_cSaveCalls.IsPlayerCharacter &&
            s_cSaveCalls.IsPlayerCharacter(creature)) {
            if (playerIds != nullptr) {
                playerIds->Add(m_aGameObjects[i]);
            }
            continue;
        }
        buckets[bucket].Add(m_aGameObjects[i]);
    }
    int ok = m_ScriptVars.SaveVarTable(&gff, &top) && m_LocalVars.SaveVarTable(&gff, &top);
    ok &= gff.WriteFieldBYTE(&top, m_nWeatherKind, "CurrentWeather");
    ok &= gff.WriteFieldBYTE(&top, static_cast<uint8_t>(m_bWeatherStarted), "WeatherStarted");
    ok &= gff.WriteFieldBYTE(&top, static_cast<uint8_t>(m_bTransPending), "TransPending");
    ok &= gff.WriteFieldBYTE(&top, m_nTransPendNextID, "TransPendNextID");
    ok &= gff.WriteFieldBYTE(&top, m_nTransPendCurrID, "TransPendCurrID");
    ok &= SaveCreatures(&gff, &top, buckets[kCreatures]);
    ok &= SaveItems(&gff, &top, buckets[kItems]);
    ok &= SaveDoors(&gff, &top, buckets[kDoors]);
    ok &= SaveTriggers(&gff, &top, buckets[kTriggers]);
    ok &= SaveEncounters(&gff, &top, buckets[kEncounters]);
    ok &= SaveWaypoints(&gff, &top, buckets[kWaypoints]);
    ok &= SaveSounds(&gff, &top, buckets[kSounds]);
    ok &= SavePlaceables(&gff, &top, buckets[kPlaceables]);
    ok &= SaveStores(&gff, &top, buckets[kStores]);
    ok &= SaveAreaEffects(&gff, &top, buckets[kAreaEffects]);
    ok &= SaveProperties(&gff, &top);
    ok &= SaveMaps(&gff, &top);
    ok &= SavePlaceableCameras(&gff, &top);
    // The short-circuit keeps an incomplete GIT out of the capsule: one failed field above means
    // WriteResource is not called.
    return ok && capsule->WriteResource(m_cResRef.GetResRefStr(), kAreaSaveResTypeGIT, &gff, 1, nullptr);
}

int CQVSArea::SaveCreatures(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    // The 0 after the cast turns off the shared object state step, so SaveCreature is the sole
    // source of a creature's record beyond its ObjectId.
    return SaveList(gff, top, "Creature List", 4, ids, &CGameObject::AsQVSCreature, 0,
                    [&](CQVSCreature* creature, CResGFF* g, CResStruct* s) -> int {
                        // Party members and puppets answer -1, which makes SaveList pass them over
                        // on its first call. A missing hook counts as no.
                        if ((calls.IsPartyMember && calls.IsPartyMember(creature)) ||
                            (calls.IsPuppet && calls.IsPuppet(creature))) {
                            return -1;
                        }
                        // Covers both the first call, which has no gff, and a missing SaveCreature
                        // hook. In the second case the element holds just the ObjectId and still
                        // counts as written.
                        if (g == nullptr || g_cSaveGameServices.SaveCreature == nullptr) {
                            return 1;
                        }
                        return g_cSaveGameServices.SaveCreature(creature, g, s) ? 1 : 0;
                    });
}

int CQVSArea::SaveItems(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    // The cast is to CQVSObject because the SaveItem hook takes that type; BucketOf has already
    // made sure that these ids are items.
    return SaveList(gff, top, "List", 0, ids, &CGameObject::AsQVSObject, 1,
                    [](CQVSObject* item, CResGFF* g, CResStruct* s) -> int {
                        if (g == nullptr || s_cSaveCalls.SaveItem == nullptr) {
                            return 1;
                        }
                        return s_cSaveCalls.SaveItem(item, g, s) ? 1 : 0;
                    });
}

int CQVSArea::SaveDoors(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    return SaveList(gff, top, "Door List", 8, ids, &CGameObject::AsQVSDoor, 1,
                    [](CQVSDoor* door, CResGFF* g, CResStruct* s) -> int {
                        // Yields 1 on the first call, then the save result as 0 or 1. It is never
                        // negative, so no door is skipped. The trigger, encounter, waypoint, sound
                        // and area effect writers follow the same pattern.
                        return g == nullptr || door->SaveDoor(g, s);
                    });
}

int CQVSArea::SaveTriggers(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    return SaveList(gff, top, "TriggerList", 1, ids, &CGameObject::AsQVSTrigger, 1,
                    [](CQVSTrigger* trigger, CResGFF* g, CResStruct* s) -> int {
                        return g == nullptr || trigger->SaveTrigger(g, s);
                    });
}

int CQVSArea::SaveEncounters(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    return SaveList(gff, top, "Encounter List", 7, ids, &CGameObject::AsQVSEncounter, 1,
                    [](CQVSEncounter* encounter, CResGFF* g, CResStruct* s) -> int {
                        return g == nullptr || encounter->SaveEncounter(g, s);
                    });
}

int CQVSArea::SaveWaypoints(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    return SaveList(gff, top, "WaypointList", 5, ids, &CGameObject::AsQVSWaypoint, 1,
                    [](CQVSWaypoint* waypoint, CResGFF* g, CResStruct* s) -> int {
                        return g == nullptr || waypoint->SaveWaypoint(g, s);
                    });
}

int CQVSArea::SaveSounds(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    return SaveList(gff, top, "SoundList", 6, ids, &CGameObject::AsQVSSoundObject, 1,
                    [](CQVSSoundObject* sound, CResGFF* g, CResStruct* s) -> int {
                        return g == nullptr || sound->Save(g, s);
                    });
}

int CQVSArea::SavePlaceables(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    return SaveList(gff, top, "Placeable List", 9, ids, &CGameObject::AsQVSPlaceable, 1,
                    [](CQVSPlaceable* placeable, CResGFF* g, CResStruct* s) -> int {
                        // Tested ahead of the null check on g so that SaveList's first call
                        // already learns to skip a corpse.
                        if (placeable->m_bIsCorpse) {
                            return -1;
                        }
                        // The || binds tighter than the conditional, so this reads as (first call
                        // or saved) ? 1 : 0.
                        return g == nullptr || placeable->SavePlaceable(g, s) ? 1 : 0;
                    });
}

int CQVSArea::SaveStores(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    return SaveList(gff, top, "StoreList", 11, ids, &CGameObject::AsQVSStore, 1,
                    [](CQVSStore* store, CResGFF* g, CResStruct* s) -> int {
                        // Without a SaveStore hook the element keeps its ObjectId and object state
                        // and counts as written.
                        if (g == nullptr || s_cSaveCalls.SaveStore == nullptr) {
                            return 1;
                        }
                        return s_cSaveCalls.SaveStore(store, g, s) ? 1 : 0;
                    });
}

int CQVSArea::SaveAreaEffects(CResGFF* gff, CResStruct* top, CQelArrayList<uint64_t>& ids) {
    return SaveList(gff, top, "AreaEffectList", 13, ids, &CGameObject::AsQVSAreaOfEffectObject, 1,
                    [](CQVSAreaOfEffectObject* effect, CResGFF* g, CResStruct* s) -> int {
                        return g == nullptr || effect->SaveEffect(g, s);
                    });
}

int CQVSArea::SaveProperties(CResGFF* gff, CResStruct* top) {
    CResStruct s;
    if (!gff->AddStructToStruct(&s, top, "AreaProperties", 100)) {
        return 0;
    }
    // An area with no ambient sound is a valid case and leaves ok at 1.
    int ok = m_pAmbientSound == nullptr || m_pAmbientSound->Save(gff, &s);
    ok &= gff->WriteFieldBYTE(&s, static_cast<uint8_t>(m_bUnescapable), "Unescapable");
    ok &= gff->WriteFieldBYTE(&s, static_cast<uint8_t>(m_bDisableTransit), "DisableTransit");
    ok &= gff->WriteFieldBYTE(&s, static_cast<uint8_t>(m_nRestrictMode), "RestrictMode");
    ok &= gff->WriteFieldDWORD(&s, m_nStealthXPMax, "StealthXPMax");
    ok &= gff->WriteFieldDWORD(&s, m_nStealthXPCurrent, "StealthXPCurrent");
    ok &= gff->WriteFieldDWORD(&s, m_nStealthXPLoss, "StealthXPLoss");
    ok &= gff->WriteFieldBYTE(&s, static_cast<uint8_t>(m_bStealthXPEnabled), "StealthXPEnabled");
    // The three transition fields are also written at the top level by SaveGIT, from the same
    // members. Keep both places in step when changing them.
    ok &= gff->WriteFieldBYTE(&s, static_cast<uint8_t>(m_bTransPending), "TransPending");
    ok &= gff->WriteFieldBYTE(&s, m_nTransPendNextID, "TransPendNextID");
    ok &= gff->WriteFieldBYTE(&s, m_nTransPendCurrID, "TransPendCurrID");
    ok &= gff->WriteFieldDWORD(&s, m_nSunFogColor, "SunFogColor");
    return ok;
}

// Having no map, or an empty one, is a success: the method returns 1 and adds no AreaMap struct.
int CQVSArea::SaveMaps(CResGFF* gff, CResStruct* top) {
    CQVSAreaMap* areaMap = ModuleAreaMap();
    uint32_t count = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    const uint32_t* words = areaMap != nullptr ? areaMap->GetMapData(count, columns, rows) : nullptr;
    if (words == nullptr || count == 0) {
        return 1;
    }
    CResStruct s;
    if (!gff->AddStructToStruct(&s, top, "AreaMap", 101)) {
        return 0;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(count) * 4);
    for (uint32_t i = 0; i < count; ++i) {
        for (int b = 0; b < 4; ++b) {
            // Emits the lowest byte first whatever the byte order of the host, so 0x11223344
            // becomes 44 33 22 11.
            bytes.push_back(static_cast<uint8_t>(words[i] >> (8 * b)));
        }
    }
    int ok = gff->WriteFieldINT(&s, columns, "AreaMapResX");
    ok &= gff->WriteFieldINT(&s, rows, "AreaMapResY");
    // The size is in bytes, not words: 3 words give 12.
    ok &= gff->WriteFieldDWORD(&s, count * 4, "AreaMapDataSize");
    ok &= gff->WriteFieldVOID(&s, bytes.data(), count * 4, "AreaMapData");
    return ok;
}

// The list is created even if there are no cameras or the hooks are not set, and it then stays
// empty.
int CQVSArea::SavePlaceableCameras(CResGFF* gff, CResStruct* top) {
    CResList list;
    if (!gff->AddList(&list, top, "CameraList")) {
        return 0;
    }
    int count = s_cSaveCalls.GetPlaceableCameraCount ? s_cSaveCalls.GetPlaceableCameraCount() : 0;
    int ok = 1;
    for (int i = 0; i < count && s_cSaveCalls.GetPlaceableCamera; ++i) {
        SavedCamera camera;
        CResStruct s;
        // An index the hook declines is skipped without clearing ok, and before an element is
        // added, so no blank entry appears in the list.
        if (!s_cSaveCalls.GetPlaceableCamera(i, &camera)) {
            continue;
        }
        if (!gff->AddListElement(&s, &list, 14)) {
            ok = 0;
            continue;
        }
        ok &= gff->WriteFieldINT(&s, camera.m_nId, "CameraID");
        ok &= gff->WriteFieldVector(&s, camera.m_vPosition, "Position");
        ok &= gff->WriteFieldQuaternion(&s, camera.m_qOrientation, "Orientation");
        ok &= gff->WriteFieldFLOAT(&s, camera.m_fPitch, "Pitch");
        ok &= gff->WriteFieldFLOAT(&s, camera.m_fHeight, "Height");
        ok &= gff->WriteFieldFLOAT(&s, camera.m_fFieldOfView, "FieldOfView");
        ok &= gff->WriteFieldFLOAT(&s, camera.m_fMicRange, "MicRange");
    }
    return ok;
}
