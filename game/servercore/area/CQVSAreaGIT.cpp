/*
 * Fills a game area from its GIT resource, a GFF file that lists the objects placed there. LoadGIT
 * opens the resource and passes its top-level struct to one loader per object list, then to the
 * loaders for properties, map and cameras. The object loaders follow one path: construct the
 * object with an id, enter it in the server's object table, load its data from a template or the
 * list element, then put it in the area. An object that can't be registered or loaded is dropped
 * and the list goes on. For a saved game, the area's variables and weather are read too.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSPlaceable.h"
#include "CQVSItem.h"
#include "CQVSStore.h"
#include "CQVSTrigger.h"
#include "CQVSWaypoint.h"
#include "CQVSSoundObject.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSAmbientSound.h"
#include "CQVSAreaMap.h"
#include "CQVSModule.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"

namespace {

const uint16_t kResTypeGIT = 2023;
// Marks an object that has no id of its own yet. ReadObjectId returns it for a missing field, and
// Register answers it by letting the table hand out an id.
const uint64_t kNewId = 0x7F000000;

// Runs fn on every element of the list whose struct id is structId.
template <typename F>
void ForEachElement(CResGFF* gff, CResStruct* top, const char* label, uint32_t structId, F fn) {
    CResList list;
    // A missing list counts as an empty one, so fn is simply not called and the loader using it
    // still returns 1.
    if (!gff->GetList(&list, top, label)) {
        return;
    }
    uint32_t count = CQVSArea::ListCount(gff, &list);
    for (uint32_t i = 0; i < count; ++i) {
        // The element lives for one pass of the loop, so fn must not keep the pointer it gets.
        // Elements with another struct id are skipped silently.
        CResStruct element;
        if (gff->GetListElement(&element, &list, i) && gff->GetElementType(&element) == structId) {
            fn(&element);
        }
    }
}

// Null while no server exists. Register then fails, so the loaders drop what they have built.
CGameObjectArray* Table() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? server->m_pGameObjectArray : nullptr;
}

// Enters a new object into the server's table unless it is there already;
// 0 when its id belongs to another object.
int Register(CQVSObject* object) {
    CGameObjectArray* table = Table();
    if (table == nullptr) {
        return 0;
    }
    CGameObject* entry = nullptr;
    // An id that is already taken is a success only if the entry is this very object, so
    // registering the same object twice does no harm.
    if (object->m_idSelf != kNewId &&
        table->GetGameObject(object->m_idSelf, entry) == CGameObjectArray::SUCCESS) {
        return entry == object;
    }
    // The table picks the id and writes it back through the variable. The object takes it over
    // only on success, so a failed call leaves it with kNewId.
    if (object->m_idSelf == kNewId) {
        uint64_t id = kNewId;
        if (table->AddInternalObject(id, object, 0) != CGameObjectArray::SUCCESS) {
            return 0;
        }
        object->m_idSelf = id;
        return 1;
    }
    // An id that came from the file is kept: the object is entered under exactly that number.
    return table->AddObjectAtPos(object->m_idSelf, object) == CGameObjectArray::SUCCESS;
}

// Undoes a failed load. The table is told first, while the object and its id still exist, and then
// the memory is freed, so the pointer must not be used after this call. It also runs when Register
// itself has failed.
void DropObject(CQVSObject* object) {
    CGameObjectArray* table = Table();
    if (table != nullptr) {
        table->DeleteObject(object->m_idSelf, object);
    }
    delete object;
}

uint64_t ReadObjectId(CResGFF* gff, CResStruct* s) {
    int found = 0;
    // The field holds 32 bits and kNewId fits into them, so the cast loses nothing and the result
    // still compares equal to kNewId in Register.
    return gff->ReadFieldDWORD(s, "ObjectId", found, static_cast<uint32_t>(kNewId));
}

// A component whose field is missing reads as 0, and the caller isn't told. The labels are
// parameters because the lists name their coordinates differently.
Vector ReadVector(CResGFF* gff, CResStruct* s, const char* x, const char* y, const char* z) {
    int found = 0;
    return Vector(gff->ReadFieldFLOAT(s, x, found, 0.0f), gff->ReadFieldFLOAT(s, y, found, 0.0f),
                  gff->ReadFieldFLOAT(s, z, found, 0.0f));
}

Vector ReadPosition(CResGFF* gff, CResStruct* s) {
    return ReadVector(gff, s, "XPosition", "YPosition", "ZPosition");
}

// A facing read from the struct, unit length, or (0, 1, 0) when too short.
Vector ReadFacing(CResGFF* gff, CResStruct* s, const char* x, const char* y, const char* z,
                  float minSquared) {
    Vector v = ReadVector(gff, s, x, y, z);
    float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    // The limit applies to the squared length: 1e-5 means a length of about 0.0032. Below it,
    // dividing would blow up noise or divide by zero. For example, (3, 4, 0) gives 25, length 5
    // and the result (0.6, 0.8, 0).
    if (squared > minSquared) {
        float length = std::sqrt(squared);
        return Vector(v.x / length, v.y / length, v.z / length);
    }
    return Vector(0.0f, 1.0f, 0.0f);
}

// The template name, 0 when the field is missing.
int ReadTemplate(CResGFF* gff, CResStruct* s, const char* label, CResRef* name) {
    int found = 0;
    *name = gff->ReadFieldCResRef(s, label, found, CResRef());
    return found;
}

// A door's or placeable's bearing; the object faces along it about the
// vertical axis.
float ReadBearing(CQVSObject* object, CResGFF* gff, CResStruct* s) {
    int found = 0;
    float bearing = gff->ReadFieldFLOAT(s, "Bearing", found, 0.0f);
    // The bearing is in radians, counted from the x axis: 0 faces (1, 0, 0) and half of pi faces
    // (0, 1, 0). The vector has unit length by construction, and a missing field gives bearing 0.
    object->SetOrientation(Vector(std::cos(bearing), std::sin(bearing), 0.0f));
    return bearing;
}

}  // namespace

// The object must be registered first, since the area takes it by its id and not by pointer. Area
// id and position are set before it is added, so they already hold when an enter event fires.
void CQVSArea::PlaceObject(CQVSObject* object, const Vector& position, int fireEnterEvent) {
    object->SetAreaId(m_idSelf);
    object->SetPosition(position, 0, 0, 0);
    AddObjectToArea(object->m_idSelf, fireEnterEvent);
}

// Returns 0 only when the resource is missing or can't be opened. The results of the single
// loaders are not looked at, so an area with a missing list, map or camera set still counts as
// loaded.
int CQVSArea::LoadGIT(int savedGame) {
    if (g_pQelResMan == nullptr || !m_cResRef.IsValid() ||
        !g_pQelResMan->Exists(m_cResRef, kResTypeGIT, nullptr)) {
        return 0;
    }
    CResGFF gff(kResTypeGIT, "GIT ", m_cResRef);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    int found = 0;
    // Only a saved game carries these values. For a fresh area the variables and the weather stay
    // as they were before the call.
    if (savedGame) {
        m_ScriptVars.LoadVarTable(&gff, &top);
        m_LocalVars.LoadVarTable(&gff, &top);
        m_nWeatherKind = gff.ReadFieldBYTE(&top, "CurrentWeather", found, 0);
        m_bWeatherStarted = gff.ReadFieldBYTE(&top, "WeatherStarted", found, 0);
        // This flag wins over the saved weather, so the check has to come after the two reads
        // above it.
        if (m_nFlags & 1) {
            m_nWeatherKind = 255;
            m_bWeatherStarted = 0;
        }
    }
    // A missing field means 0: the objects are then read in full from their list elements and not
    // from templates.
    int useTemplates = gff.ReadFieldBYTE(&top, "UseTemplates", found, 0);
    LoadItems(&gff, &top, savedGame, useTemplates);
    LoadCreatures(&gff, &top, savedGame, useTemplates);
    LoadDoors(&gff, &top, savedGame, useTemplates);
    LoadTriggers(&gff, &top, savedGame, useTemplates);
    LoadEncounters(&gff, &top, savedGame, useTemplates);
    LoadWaypoints(&gff, &top, savedGame);
    LoadSounds(&gff, &top, savedGame, useTemplates);
    LoadPlaceables(&gff, &top, savedGame, useTemplates);
    LoadStores(&gff, &top, savedGame, useTemplates);
    LoadAreaEffects(&gff, &top, savedGame);
    LoadProperties(&gff, &top);
    LoadMaps(&gff, &top);
    LoadPlaceableCameras(&gff, &top);
    return 1;
}

int CQVSArea::LoadCreatures(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates) {
    const CQVSAreaServices& services = g_cQVSAreaServices;
    ForEachElement(gff, top, "Creature List", 4, [&](CResStruct* element) {
        // With templates, an "ObjectId" in the element is ignored and the creature always gets a
        // fresh id. The other loaders read the field in both cases.
        CQVSCreature* creature = new CQVSCreature(useTemplates ? kNewId : ReadObjectId(gff, element));
        int loaded = Register(creature);
        if (loaded && useTemplates) {
            CResRef name;
            // Creatures are loaded only through the services. If the needed one isn't set, the
            // creature counts as not loaded and is dropped.
            loaded = ReadTemplate(gff, element, "TemplateResRef", &name) &&
                     services.CreatureLoadFromTemplate && services.CreatureLoadFromTemplate(creature, name);
        } else if (loaded) {
            loaded = services.CreatureLoad && services.CreatureLoad(creature, gff, element, savedGame);
        }
        if (!loaded) {
            DropObject(creature);
            // This leaves only the lambda, so the loop goes on with the next element. The same
            // holds for the early returns in the other loaders.
            return;
        }
        Vector position = ReadPosition(gff, element);
        Vector safe;
        // The search is made with the creature's own id, so it has to be registered by now. If no
        // safe spot is found, the position from the file is used unchanged.
        if (ComputeSafeLocation(position, 20.0f, creature->m_idSelf, 1, &safe)) {
            position = safe;
        }
        PlaceObject(creature, position, !savedGame);
        // The vector is passed on as read, without the scaling or the fallback of ReadFacing, so
        // missing fields give (0, 0, 0).
        creature->SetOrientation(ReadVector(gff, element, "XOrientation", "YOrientation", "ZOrientation"));
    });
    return 1;
}

int CQVSArea::LoadDoors(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates) {
    ForEachElement(gff, top, "Door List", 8, [&](CResStruct* element) {
        CQVSDoor* door = new CQVSDoor(ReadObjectId(gff, element));
        // The order matters: a door that can't be registered is never loaded. The choice between
        // template and full data is left to LoadDoorExternal, which gets the flag.
        if (!Register(door) || !door->LoadDoorExternal(gff, element, useTemplates)) {
            DropObject(door);
            return;
        }
        door->m_fBearing = ReadBearing(door, gff, element);
        if (savedGame) {
            door->LoadObjectState(gff, element);
        }
        Vector position = ReadVector(gff, element, "X", "Y", "Z");
        door->AddToArea(this, position.x, position.y, position.z, !savedGame);
        // The area keeps a list of trapped objects by id, shared by doors, triggers and
        // placeables. AddUnique keeps an id from being listed twice.
        if (door->m_bTrapFlag) {
            m_aTrapObjects.AddUnique(door->m_idSelf);
        }
    });
    return 1;
}

// The instance fields a templated trigger takes from the object list.
static void LoadTriggerInstance(CQVSTrigger* trigger, CResGFF* gff, CResStruct* s) {
    int found = 0;
    trigger->m_sLinkedToModule.Format(
        "%s", gff->ReadFieldCResRef(s, "LinkedToModule", found, CResRef()).GetResRefStr());
    // The current text serves as default, so the template's destination survives when the element
    // has none. The flags below default to 0 instead and overwrite what the template set.
    trigger->m_sTransitionDestination =
        gff->ReadFieldCQelLocString(s, "TransitionDestination", found, trigger->m_sTransitionDestination);
    trigger->m_sLinkedTo = gff->ReadFieldCQelString(s, "LinkedTo", found);
    trigger->m_nLinkedToFlags = gff->ReadFieldBYTE(s, "LinkedToFlags", found, 0);
    trigger->SetPosition(ReadPosition(gff, s), 1, 1, 0);
    CResList geometry;
    // Without a "Geometry" list the trigger keeps the shape it had after its template was loaded.
    if (gff->GetList(&geometry, s, "Geometry")) {
        trigger->LoadTriggerGeometry(gff, &geometry);
    }
}

int CQVSArea::LoadTriggers(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates) {
    ForEachElement(gff, top, "TriggerList", 1, [&](CResStruct* element) {
        CQVSTrigger* trigger = new CQVSTrigger(ReadObjectId(gff, element));
        int loaded = Register(trigger);
        CResRef name;
        if (loaded && useTemplates) {
            loaded = ReadTemplate(gff, element, "TemplateResRef", &name) && trigger->LoadFromTemplate(name);
            // Instance fields go on top of the template, so they must be read after it. Without
            // templates, LoadTrigger gets the element itself and this step is left out.
            if (loaded) {
                LoadTriggerInstance(trigger, gff, element);
            }
        } else if (loaded) {
            loaded = trigger->LoadTrigger(gff, element);
        }
        if (!loaded) {
            DropObject(trigger);
            return;
        }
        if (savedGame) {
            trigger->LoadObjectState(gff, element);
        }
        Vector position = ReadPosition(gff, element);
        trigger->AddToArea(this, position.x, position.y, position.z, !savedGame);
        if (trigger->m_bTrap) {
            m_aTrapObjects.AddUnique(trigger->m_idSelf);
        }
    });
    return 1;
}

int CQVSArea::LoadEncounters(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates) {
    ForEachElement(gff, top, "Encounter List", 7, [&](CResStruct* element) {
        CQVSEncounter* encounter = new CQVSEncounter(ReadObjectId(gff, element));
        int loaded = Register(encounter);
        CResRef name;
        const CQVSAreaServices& services = g_cQVSAreaServices;
        // The chain stops at the first failure: name, template, then instance data. Each step uses
        // the service if one is set and otherwise the encounter's own method, so unlike creatures,
        // encounters load without services too.
        if (loaded && useTemplates) {
            loaded = ReadTemplate(gff, element, "TemplateResRef", &name) &&
                     (services.EncounterLoadFromTemplate ? services.EncounterLoadFromTemplate(encounter, name)
                                                         : encounter->LoadFromTemplate(name, 0, nullptr)) &&
                     (services.EncounterLoadInstance ? services.EncounterLoadInstance(encounter, gff, element)
                                                     : encounter->LoadEncounterInstance(gff, element));
        } else if (loaded) {
            loaded = services.EncounterLoad ? services.EncounterLoad(encounter, gff, element)
                                            : encounter->LoadEncounter(gff, element);
        }
        if (!loaded) {
            DropObject(encounter);
            return;
        }
        if (savedGame) {
            encounter->LoadObjectState(gff, element);
        }
        // The position comes from the encounter and not from the element, so the loading above
        // must have set it.
        Vector position = encounter->m_vPosition;
        encounter->AddToArea(this, position.x, position.y, position.z, !savedGame);
    });
    return 1;
}

int CQVSArea::LoadWaypoints(CResGFF* gff, CResStruct* top, int savedGame) {
    ForEachElement(gff, top, "WaypointList", 5, [&](CResStruct* element) {
        CQVSWaypoint* waypoint = new CQVSWaypoint(ReadObjectId(gff, element));
        if (!Register(waypoint) || !waypoint->LoadWaypoint(gff, element)) {
            DropObject(waypoint);
            return;
        }
        if (savedGame) {
            waypoint->LoadObjectState(gff, element);
        }
        Vector position = ReadPosition(gff, element);
        waypoint->AddToArea(this, position.x, position.y, position.z, !savedGame);
        // The waypoint is added at the height given in the file and then moved to the height the
        // area computes for that spot. With a file height of 5 and a computed 3.2, it ends at 3.2,
        // while x and y stay.
        position.z = ComputeHeight(position, 1);
        waypoint->SetPosition(position, 1, 1, 0);
    });
    return 1;
}

int CQVSArea::LoadSounds(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates) {
    ForEachElement(gff, top, "SoundList", 6, [&](CResStruct* element) {
        CQVSSoundObject* sound = new CQVSSoundObject(ReadObjectId(gff, element));
        int loaded = Register(sound);
        CResRef name;
        if (loaded && useTemplates) {
            loaded = ReadTemplate(gff, element, "TemplateResRef", &name) && sound->LoadFromTemplate(name);
            if (loaded) {
                int found = 0;
                sound->m_nGeneratedType = gff->ReadFieldDWORD(element, "GeneratedType", found, 0);
                // AddToArea takes no position for sounds, so it has to be set here. On the other
                // branch that is left to Load, which gets the whole element.
                sound->SetPosition(ReadPosition(gff, element), 1, 1, 0);
            }
        } else if (loaded) {
            loaded = sound->Load(gff, element);
        }
        if (!loaded) {
            DropObject(sound);
            return;
        }
        sound->AddToArea(this, !savedGame);
    });
    return 1;
}

int CQVSArea::LoadPlaceables(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates) {
    ForEachElement(gff, top, "Placeable List", 9, [&](CResStruct* element) {
        CQVSPlaceable* placeable = new CQVSPlaceable(ReadObjectId(gff, element));
        // A placeable of the area's file is no run-time placeable, even when
        // it asks for a fresh id: its "Static" flag holds.
        placeable->m_bCreatedAtRunTime = 0;
        int loaded = Register(placeable);
        CResRef name;
        if (loaded && useTemplates) {
            loaded =
                ReadTemplate(gff, element, "TemplateResRef", &name) && placeable->LoadFromTemplate(name, 1);
            if (loaded) {
                int found = 0;
                // The colour belongs to the single placeable, so it is read after the template and
                // replaces its values. A missing field sets 0 and doesn't keep the template's
                // value.
                placeable->m_bUseTweakColor = gff->ReadFieldBYTE(element, "UseTweakColor", found, 0);
                placeable->m_nTweakColor = gff->ReadFieldDWORD(element, "TweakColor", found, 0);
            }
        } else if (loaded) {
            loaded = placeable->LoadPlaceable(gff, element, 0);
        }
        if (!loaded) {
            DropObject(placeable);
            return;
        }
        // The field and the orientation are both set from the same number, so that they agree.
        // This comes before the saved state is loaded.
        placeable->m_fBearing = ReadBearing(placeable, gff, element);
        if (savedGame) {
            placeable->LoadObjectState(gff, element);
        }
        placeable->AddToArea(this, ReadVector(gff, element, "X", "Y", "Z"), savedGame);
        if (placeable->m_bTrapFlag) {
            m_aTrapObjects.AddUnique(placeable->m_idSelf);
        }
    });
    return 1;
}

int CQVSArea::LoadItems(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates) {
    // Stays alive until the method returns, so it spans the loading of every item in the list.
    CQVSItem::LoadScope scope(gff);
    ForEachElement(gff, top, "List", 0, [&](CResStruct* element) {
        CQVSItem* item = new CQVSItem(ReadObjectId(gff, element));
        int loaded = Register(item);
        if (loaded && useTemplates) {
            CResRef name;
            loaded = ReadTemplate(gff, element, "TemplateResRef", &name) && item->LoadFromTemplate(name);
        } else if (loaded) {
            loaded = item->LoadItem(gff, element);
        }
        if (!loaded) {
            DropObject(item);
            return;
        }
        // Facing and saved state are set before PlaceObject, so the item is complete when an enter
        // event fires.
        item->SetOrientation(ReadFacing(gff, element, "XOrientation", "YOrientation", "ZOrientation", 1e-5f));
        if (savedGame) {
            item->LoadObjectState(gff, element);
        }
        PlaceObject(item, ReadPosition(gff, element), !savedGame);
    });
    return 1;
}

int CQVSArea::LoadStores(CResGFF* gff, CResStruct* top, int savedGame, int useTemplates) {
    ForEachElement(gff, top, "StoreList", 11, [&](CResStruct* element) {
        CQVSStore* store = new CQVSStore(ReadObjectId(gff, element));
        int loaded = Register(store);
        CResRef name;
        if (loaded && useTemplates) {
            // Stores name their template in "ResRef", while the other lists use "TemplateResRef".
            loaded = ReadTemplate(gff, element, "ResRef", &name) && store->LoadFromTemplate(name, 1);
        } else if (loaded) {
            loaded = store->LoadStore(gff, element, 0);
        }
        if (!loaded) {
            DropObject(store);
            return;
        }
        store->SetOrientation(
            ReadFacing(gff, element, "XOrientation", "YOrientation", "ZOrientation", 1e-5f));
        if (savedGame) {
            store->LoadObjectState(gff, element);
        }
        PlaceObject(store, ReadPosition(gff, element), !savedGame);
    });
    return 1;
}

// Effects have no template form and are always read from the element. Their field names put the
// axis last, and the facing limit of 1e-4 stands for a length of 0.01.
int CQVSArea::LoadAreaEffects(CResGFF* gff, CResStruct* top, int savedGame) {
    ForEachElement(gff, top, "AreaEffectList", 13, [&](CResStruct* element) {
        CQVSAreaOfEffectObject* effect = new CQVSAreaOfEffectObject(ReadObjectId(gff, element));
        if (!Register(effect) || !effect->LoadEffect(gff, element)) {
            DropObject(effect);
            return;
        }
        effect->SetOrientation(
            ReadFacing(gff, element, "OrientationX", "OrientationY", "OrientationZ", 1e-4f));
        if (savedGame) {
            effect->LoadObjectState(gff, element);
        }
        Vector position = ReadVector(gff, element, "PositionX", "PositionY", "PositionZ");
        effect->AddToArea(this, position.x, position.y, position.z, !savedGame);
    });
    return 1;
}

// Each value read here has the area's present one as its default, so a missing field changes
// nothing. The result is 0 if the struct is missing or the area has no ambient sound, and
// otherwise what the ambient sound's Load returns; in the second case the other properties have
// been set all the same.
int CQVSArea::LoadProperties(CResGFF* gff, CResStruct* top) {
    CResStruct properties;
    if (!gff->GetStructFromStruct(&properties, top, "AreaProperties")) {
        return 0;
    }
    int found = 0;
    m_bUnescapable =
        gff->ReadFieldBYTE(&properties, "Unescapable", found, static_cast<uint8_t>(m_bUnescapable));
    SetPlayerRestrictMode(
        gff->ReadFieldBYTE(&properties, "RestrictMode", found, static_cast<uint8_t>(m_nRestrictMode)));
    ReadStealth(gff, &properties);
    m_bTransPending =
        gff->ReadFieldBYTE(&properties, "TransPending", found, static_cast<uint8_t>(m_bTransPending));
    m_nTransPendNextID = gff->ReadFieldBYTE(&properties, "TransPendNextID", found, m_nTransPendNextID);
    m_nTransPendCurrID = gff->ReadFieldBYTE(&properties, "TransPendCurrID", found, m_nTransPendCurrID);
    m_nSunFogColor = gff->ReadFieldDWORD(&properties, "SunFogColor", found, m_nSunFogColor);
    return m_pAmbientSound != nullptr ? m_pAmbientSound->Load(gff, &properties) : 0;
}

// "AreaMapData" is handed on only as far as the field really reaches: the
// buffer is read twice over different fillings, and the bytes the field did
// not cover are the first ones that differ.
int CQVSArea::LoadMaps(CResGFF* gff, CResStruct* top) {
    CResStruct map;
    if (!gff->GetStructFromStruct(&map, top, "AreaMap")) {
        return 0;
    }
    int found = 0;
    int32_t resolutionX = gff->ReadFieldINT(&map, "AreaMapResX", found, 0);
    int32_t resolutionY = gff->ReadFieldINT(&map, "AreaMapResY", found, 0);
    uint32_t size = gff->ReadFieldDWORD(&map, "AreaMapDataSize", found, 0);
    // The size is a number from the file, and two buffers are allocated from it. A field can't
    // hold more than the whole resource does, so the cap keeps a wrong number from asking for a
    // huge amount of memory.
    if (size > gff->GetSize()) {
        size = gff->GetSize();
    }
    std::vector<uint8_t> zeros(size, 0x00);
    std::vector<uint8_t> ones(size, 0xFF);
    if (gff->ReadFieldVOID(&map, zeros.data(), size, "AreaMapData", found) == nullptr || !found) {
        return 0;
    }
    gff->ReadFieldVOID(&map, ones.data(), size, "AreaMapData", found);
    uint32_t length = 0;
    // Bytes the field covers are the same in both buffers; the rest are still 0x00 in one and 0xFF
    // in the other. With a size of 12 and a field of 10 bytes, the loop stops at 10.
    while (length < size && zeros[length] == ones[length]) {
        ++length;
    }
    // Only whole words are passed on. A length of 10 gives 2 words, and the last 2 bytes are
    // dropped.
    uint32_t wordCount = length / 4;
    std::vector<uint32_t> words(wordCount);
    // An empty vector may return a null pointer, which memcpy must not be given even for 0 bytes.
    if (wordCount > 0) {
        std::memcpy(words.data(), zeros.data(), wordCount * 4);
    }
    auto load = g_cQVSAreaServices.LoadSavedAreaMapData != nullptr ? g_cQVSAreaServices.LoadSavedAreaMapData
                                                                    : LoadModuleAreaMapData;
    // The words live in a local vector that is freed on return, so the receiver has to copy what
    // it wants to keep. A word count of 0 is passed on as well.
    load(words.data(), wordCount, resolutionX, resolutionY);
    return 1;
}

int CQVSArea::LoadPlaceableCameras(CResGFF* gff, CResStruct* top) {
    CResList list;
    if (!gff->GetList(&list, top, "CameraList")) {
        return 0;
    }
    uint32_t count = gff->GetListCount(&list);
    // A list that is too long is refused as a whole, before any camera is set up, and not cut to
    // the limit.
    if (count > static_cast<uint32_t>(kMaxPlaceableCameras)) {
        return 0;
    }
    const CQVSAreaServices& services = g_cQVSAreaServices;
    if (services.InitializePlaceableCameras) {
        services.InitializePlaceableCameras(static_cast<int>(count));
    }
    int found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct camera;
        // Slots follow the position in the list, so a skipped element leaves a gap: if the second
        // of three can't be read, slots 0 and 2 are set and slot 1 is not.
        if (!gff->GetListElement(&camera, &list, i) || !services.SetPlaceableCamera) {
            continue;
        }
        // Missing fields don't stop a camera from being set. It then gets the id -1, a field of
        // view of 55 and zero for pitch, height and range.
        services.SetPlaceableCamera(static_cast<int>(i), gff->ReadFieldINT(&camera, "CameraID", found, -1),
                                    gff->ReadFieldVector(&camera, "Position", found, Vector()),
                                    gff->ReadFieldQuaternion(&camera, "Orientation", found, Quaternion()),
                                    gff->ReadFieldFLOAT(&camera, "Pitch", found, 0.0f),
                                    gff->ReadFieldFLOAT(&camera, "Height", found, 0.0f),
                                    gff->ReadFieldFLOAT(&camera, "FieldOfView", found, 55.0f),
                                    gff->ReadFieldFLOAT(&camera, "MicRange", found, 0.0f));
    }
    return 1;
}

// The receiver LoadMaps uses when no service is set; it has the same parameters, so either can be
// called through one pointer. If the server, its module or the module's map is missing, the data
// is dropped silently, and LoadMaps still returns 1.
void CQVSArea::LoadModuleAreaMapData(const uint32_t* words, uint32_t wordCount, int32_t resolutionX,
                                     int32_t resolutionY) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    if (CQVSAreaMap* areaMap = module != nullptr ? module->GetAreaMap() : nullptr) {
        areaMap->LoadSavedAreaMapData(words, wordCount, resolutionX, resolutionY);
    }
}
