// Reading an encounter from its template or an area's object list, and
// writing it back.
#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSAreaServices.h"
#include "CQVSEncounter.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CTwoDimArrays.h"

namespace {

// The order must follow the ScriptSlot enum, because the reader and the writer both index this
// array and m_sScripts with the same number. A slot added to the enum needs its label here at the
// same place.
const char* const kEncounterGFFScriptLabels[CQVSEncounter::NUM_SCRIPTS] = {
    "OnEntered", "OnExit", "OnHeartbeat", "OnExhausted", "OnUserDefined"};
// Struct type given to the elements of the saved "AreaList". The other lists written in this file
// use the element's index as the struct type instead.
const uint32_t kAreaListStructType = 3;

// Bridges two types: scripts are kept as CQelString in m_sScripts but are CResRef fields in the
// GFF. The writer converts the other way with the CResRef constructor.
CQelString EncounterGFFStringOf(const CResRef& ref) {
    CQelString out;
    ref.CopyToString(out);
    return out;
}

// Checks each pointer on the way to the table, then whether the table is loaded, so a caller gets
// either a table it can query or null. Null makes ReadEncounterFromGff take the difficulty from
// the GFF field.
C2DA* DifficultyTable() {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pEncounterDifficultyTable
                      : nullptr;
    return table != nullptr && table->IsLoaded() ? table : nullptr;
}

}  // namespace

// Returns 0 with the encounter untouched when the resource does not load or has no top-level
// struct. The last two parameters are unnamed because nothing here uses them, which is why the
// area hook can pass 0 and nullptr.
int CQVSEncounter::LoadFromTemplate(const CResRef& resref, int, const Vector*) {
    CResGFF gff(RESOURCE_TYPE_UTE, "UTE ", resref);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    // The template's own result is not checked here; the area's loader
    // deletes an encounter whose instance geometry is empty.
    ReadEncounterFromGff(&gff, &top);
    ReadEncounterScriptsFromGff(&gff, &top);
    return 1;
}

// Must run before the area loader first uses these three hooks. The lambdas capture nothing and
// act on the encounter they are handed, so one installation serves all encounters. EncounterLoad
// reads a full encounter from its struct, while EncounterLoadInstance reads just the placement
// fields of an encounter whose other data comes from a template.
void CQVSEncounter::InstallAreaLoaders() {
    g_cQVSAreaServices.EncounterLoadFromTemplate = [](CQVSEncounter* encounter, const CResRef& name) {
        return encounter->LoadFromTemplate(name, 0, nullptr);
    };
    g_cQVSAreaServices.EncounterLoad = [](CQVSEncounter* encounter, CResGFF* gff, CResStruct* s) {
        return encounter->LoadEncounter(gff, s);
    };
    g_cQVSAreaServices.EncounterLoadInstance = [](CQVSEncounter* encounter, CResGFF* gff, CResStruct* s) {
        return encounter->LoadEncounterInstance(gff, s);
    };
}

// Returns 0 when a "Geometry" list is present but empty or unreadable. By then the position has
// already been changed, and the spawn points have not been read.
int CQVSEncounter::LoadEncounterInstance(CResGFF* gff, CResStruct* s) {
    int found = 0;
    // Starts from the current position, so a coordinate the struct lacks keeps its present value.
    Vector position = m_vPosition;
    position.x = gff->ReadFieldFLOAT(s, "XPosition", found, position.x);
    position.y = gff->ReadFieldFLOAT(s, "YPosition", found, position.y);
    position.z = gff->ReadFieldFLOAT(s, "ZPosition", found, position.z);
    // The position has to be set before the geometry is read, since LoadEncounterGeometry adds
    // m_vPosition to every vertex.
    SetPosition(position, 0, 1, 0);
    CResList list;
    // A struct without the list skips the loader through the && and keeps the present polygon.
    if (gff->GetList(&list, s, "Geometry") && !LoadEncounterGeometry(gff, &list)) {
        return 0;
    }
    if (gff->GetList(&list, s, "SpawnPointList")) {
        LoadEncounterSpawnPoints(gff, &list);
    }
    return 1;
}

// Gives up before the scripts are read when the main fields fail, which happens for a "Geometry"
// list that is empty or unreadable.
int CQVSEncounter::LoadEncounter(CResGFF* gff, CResStruct* s) {
    if (!ReadEncounterFromGff(gff, s)) {
        return 0;
    }
    ReadEncounterScriptsFromGff(gff, s);
    // ReadCreatureList has already sorted a list it read, so this is then one pass without a swap.
    // It has an effect when the struct holds no "CreatureList" and the entries from before are
    // still in place.
    SortCreatureList();
    return 1;
}

// Bubble sort, largest CR first, repeated until a pass swaps nothing. CRs 1, 3, 2 become 3, 1, 2
// and then 3, 2, 1 within the first pass, and the second pass ends the loop. An empty list or a
// single entry never enters the inner loop.
void CQVSEncounter::SortCreatureList() {
    int swapped = 1;
    while (swapped) {
        swapped = 0;
        for (int i = 0; i + 1 < m_aCreatureList.m_nCount; ++i) {
            // The comparison must stay strict. Entries of equal CR keep their order this way, and
            // with >= two equal neighbours would be swapped on every pass and the loop would not
            // end.
            if (m_aCreatureList[i + 1].m_fCR > m_aCreatureList[i].m_fCR) {
                CEncounterListEntry held = m_aCreatureList[i];
                m_aCreatureList[i] = m_aCreatureList[i + 1];
                m_aCreatureList[i + 1] = held;
                swapped = 1;
            }
        }
    }
}

// Each scalar read passes the member's current value as its default, so a missing field leaves the
// member as it was. This lets the same code read a sparse template and a full saved struct.
// Returns 0 when the geometry fails, before the creatures, spawn points and saved state are read.
int CQVSEncounter::ReadEncounterFromGff(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_bActive = gff->ReadFieldBYTE(s, "Active", found, static_cast<uint8_t>(m_bActive));
    m_bReset = gff->ReadFieldBYTE(s, "Reset", found, static_cast<uint8_t>(m_bReset));
    m_nResetTime = gff->ReadFieldINT(s, "ResetTime", found, m_nResetTime);
    m_nRespawns = gff->ReadFieldINT(s, "Respawns", found, m_nRespawns);
    m_nSpawnOption = gff->ReadFieldINT(s, "SpawnOption", found, m_nSpawnOption);
    m_nMaxCreatures = gff->ReadFieldINT(s, "MaxCreatures", found, m_nMaxCreatures);
    m_nRecCreatures = gff->ReadFieldINT(s, "RecCreatures", found, m_nRecCreatures);
    m_bPlayerOnly = gff->ReadFieldBYTE(s, "PlayerOnly", found, static_cast<uint8_t>(m_bPlayerOnly));
    m_nFactionId = static_cast<int32_t>(gff->ReadFieldDWORD(s, "Faction", found, m_nFactionId));
    m_nDifficultyIndex = gff->ReadFieldINT(s, "DifficultyIndex", found, m_nDifficultyIndex);
    if (C2DA* table = DifficultyTable()) {
        int value = 0;
        // With a table loaded, the difficulty comes from the "VALUE" column in the row
        // m_nDifficultyIndex, and the "Difficulty" field is not consulted. If the lookup fails,
        // m_nDifficulty keeps its earlier value.
        if (table->GetINTEntry(m_nDifficultyIndex, CQelString("VALUE"), &value)) {
            m_nDifficulty = value;
        }
    } else {
        m_nDifficulty = gff->ReadFieldINT(s, "Difficulty", found, m_nDifficulty);
    }
    Vector position = m_vPosition;
    position.x = gff->ReadFieldFLOAT(s, "XPosition", found, position.x);
    position.y = gff->ReadFieldFLOAT(s, "YPosition", found, position.y);
    position.z = gff->ReadFieldFLOAT(s, "ZPosition", found, position.z);
    // Comes before the "Geometry" list further down, whose vertices are stored relative to this
    // position.
    SetPosition(position, 0, 1, 0);
    m_sLocalizedName = gff->ReadFieldCQelLocString(s, "LocalizedName", found, m_sLocalizedName);
    CQelString tag = gff->ReadFieldCQelString(s, "Tag", found, m_sTag);
    // The tag is lowered before it is registered, so lookups by tag have to use the lower-case
    // form. m_idSelf must already hold the object's id at this point.
    m_sTag = tag.LowerCase();
    if (s_cCalls.AddObjectToLookupTable) {
        s_cCalls.AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    CResList list;
    if (gff->GetList(&list, s, "Geometry") && !LoadEncounterGeometry(gff, &list)) {
        return 0;
    }
    ReadCreatureList(gff, s);
    if (gff->GetList(&list, s, "SpawnPointList")) {
        LoadEncounterSpawnPoints(gff, &list);
    }
    ReadSavedState(gff, s);
    return 1;
}

void CQVSEncounter::ReadCreatureList(CResGFF* gff, CResStruct* s) {
    CResList list;
    if (!gff->GetList(&list, s, "CreatureList")) {
        return;
    }
    int found = 0;
    uint32_t count = gff->GetListCount(&list);
    // Emptied after the list is known to exist: a struct without "CreatureList" keeps the present
    // creatures, while an empty list removes them.
    m_aCreatureList.SetSize(0);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            // An element that cannot be read ends the list, and the entries before it are kept and
            // sorted.
            break;
        }
        CEncounterListEntry entry;
        entry.m_cResRef = gff->ReadFieldCResRef(&element, "ResRef", found, CResRef());
        entry.m_fCR = gff->ReadFieldFLOAT(&element, "CR", found, 0.0f);
        entry.m_bSingleSpawn = gff->ReadFieldBYTE(&element, "SingleSpawn", found, 0);
        entry.m_nGuaranteedCount = gff->ReadFieldINT(&element, "GuaranteedCount", found, 0);
        m_aCreatureList.Add(entry);
    }
    SortCreatureList();
}

// Restores the running state that SaveEncounter writes. A template without these fields leaves the
// members at their current values.
void CQVSEncounter::ReadSavedState(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_nNumberSpawned = gff->ReadFieldINT(s, "NumberSpawned", found, m_nNumberSpawned);
    m_nHeartbeatDay = gff->ReadFieldDWORD(s, "HeartbeatDay", found, m_nHeartbeatDay);
    m_nHeartbeatTime = gff->ReadFieldDWORD(s, "HeartbeatTime", found, m_nHeartbeatTime);
    m_nLastSpawnDay = gff->ReadFieldDWORD(s, "LastSpawnDay", found, m_nLastSpawnDay);
    m_nLastSpawnTime = gff->ReadFieldDWORD(s, "LastSpawnTime", found, m_nLastSpawnTime);
    m_oidLastEntered = gff->ReadFieldDWORD(s, "LastEntered", found, static_cast<uint32_t>(m_oidLastEntered));
    m_oidLastLeft = gff->ReadFieldDWORD(s, "LastLeft", found, static_cast<uint32_t>(m_oidLastLeft));
    m_bStarted = gff->ReadFieldBYTE(s, "Started", found, static_cast<uint8_t>(m_bStarted));
    m_bExhausted = gff->ReadFieldBYTE(s, "Exhausted", found, static_cast<uint8_t>(m_bExhausted));
    m_nCurrentSpawns = gff->ReadFieldINT(s, "CurrentSpawns", found, m_nCurrentSpawns);
    m_nCustomScriptId = gff->ReadFieldINT(s, "CustomScriptId", found, m_nCustomScriptId);
    m_nAreaListMaxSize = gff->ReadFieldINT(s, "AreaListMaxSize", found, m_nAreaListMaxSize);
    m_fSpawnPoolActive = gff->ReadFieldFLOAT(s, "SpawnPoolActive", found, m_fSpawnPoolActive);
    m_fAreaPoints = gff->ReadFieldFLOAT(s, "AreaPoints", found, m_fAreaPoints);
    CResList list;
    if (gff->GetList(&list, s, "AreaList")) {
        uint32_t count = gff->GetListCount(&list);
        m_aActivateAreaList.SetSize(0);
        // The list grows to hold every saved id, so a saved list longer than
        // its stated capacity loses nothing.
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff->GetListElement(&element, &list, i)) {
                break;
            }
            m_aActivateAreaList.Add(gff->ReadFieldDWORD(&element, "AreaObject", found, 0));
        }
        // Keeps the capacity at least as large as the list. A stated size of 4 with 6 ids read
        // becomes 6, while a stated size of 10 stays 10.
        if (m_nAreaListMaxSize < m_aActivateAreaList.m_nCount) {
            m_nAreaListMaxSize = m_aActivateAreaList.m_nCount;
        }
    }
    if (gff->GetList(&list, s, "SpawnList")) {
        // The list owns its entries as raw pointers, so the old ones are cleared through
        // ClearSpawnList rather than by setting the size to 0, which is enough for the plain ids
        // above.
        ClearSpawnList();
        uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff->GetListElement(&element, &list, i)) {
                break;
            }
            CEncounterSpawnEntry* entry = new CEncounterSpawnEntry();
            entry->m_cResRef = gff->ReadFieldCResRef(&element, "SpawnResRef", found, CResRef());
            entry->m_fCR = gff->ReadFieldFLOAT(&element, "SpawnCR", found, 0.0f);
            // Ownership passes to m_aSpawnList. Adding in file order keeps the next creature to
            // spawn at the head, as it was when saved.
            m_aSpawnList.Add(entry);
        }
    }
}

int CQVSEncounter::ReadEncounterScriptsFromGff(CResGFF* gff, CResStruct* s) {
    int found = 0;
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        // The present script name is turned into a CResRef to serve as the default, so a label
        // missing from the struct keeps the script already set.
        m_sScripts[i] = EncounterGFFStringOf(
            gff->ReadFieldCResRef(s, kEncounterGFFScriptLabels[i], found, CResRef(m_sScripts[i])));
    }
    return 1;
}

// Replaces the polygon, its indices and its bounding box together, or changes nothing and returns
// 0 when the list is empty or an element cannot be read. m_vPosition must be final before the
// call.
int CQVSEncounter::LoadEncounterGeometry(CResGFF* gff, CResList* list) {
    uint32_t count = gff->GetListCount(list);
    if (count == 0) {
        return 0;
    }
    // Collected in a local list first, so a failure halfway through leaves the old polygon whole.
    CQelArrayList<Vector> vertices;
    int found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, list, i)) {
            return 0;
        }
        Vector v(gff->ReadFieldFLOAT(&element, "X", found, 0.0f),
                 gff->ReadFieldFLOAT(&element, "Y", found, 0.0f),
                 gff->ReadFieldFLOAT(&element, "Z", found, 0.0f));
        // Turns the stored offset into world space. With the encounter at (10, 20, 0), a stored
        // vertex (2, -3, 0) becomes (12, 17, 0).
        vertices.Add(v + m_vPosition);
    }
    m_aVertices = vertices;
    m_aIndices.SetSize(0);
    // The box starts at the first vertex, which exists because an empty list has already returned.
    // Starting from 0 would wrongly stretch the box to the world origin. Vertices with x of 12, 8
    // and 15 give a range of 8 to 15.
    m_fMinX = m_fMaxX = m_aVertices[0].x;
    m_fMinY = m_fMaxY = m_aVertices[0].y;
    for (int i = 0; i < m_aVertices.m_nCount; ++i) {
        // The indices simply count up, naming the vertices in the order they were read.
        m_aIndices.Add(i);
        const Vector& v = m_aVertices[i];
        m_fMinX = v.x < m_fMinX ? v.x : m_fMinX;
        m_fMaxX = v.x > m_fMaxX ? v.x : m_fMaxX;
        m_fMinY = v.y < m_fMinY ? v.y : m_fMinY;
        m_fMaxY = v.y > m_fMaxY ? v.y : m_fMaxY;
    }
    return 1;
}

// Replaces the spawn points and returns 1 even when the list is empty or breaks off early, in
// which case the points read so far stay.
int CQVSEncounter::LoadEncounterSpawnPoints(CResGFF* gff, CResList* list) {
    uint32_t count = gff->GetListCount(list);
    m_aSpawnPoints.SetSize(0);
    int found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, list, i)) {
            break;
        }
        CEncounterSpawnPoint point;
        // Taken as stored, without adding m_vPosition: spawn points are in world space in the file
        // as well, unlike the polygon's vertices.
        point.m_vPosition = Vector(gff->ReadFieldFLOAT(&element, "X", found, 0.0f),
                                   gff->ReadFieldFLOAT(&element, "Y", found, 0.0f),
                                   gff->ReadFieldFLOAT(&element, "Z", found, 0.0f));
        point.m_fOrientation = gff->ReadFieldFLOAT(&element, "Orientation", found, 0.0f);
        m_aSpawnPoints.Add(point);
    }
    return 1;
}

// Mirrors ReadEncounterFromGff and ReadEncounterScriptsFromGff. A label or field type changed here
// must change in the reader too, or the value silently falls back to its default on load.
int CQVSEncounter::SaveEncounter(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bActive), "Active");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bReset), "Reset");
    gff->WriteFieldINT(s, m_nResetTime, "ResetTime");
    gff->WriteFieldINT(s, m_nRespawns, "Respawns");
    gff->WriteFieldINT(s, m_nSpawnOption, "SpawnOption");
    gff->WriteFieldINT(s, m_nMaxCreatures, "MaxCreatures");
    gff->WriteFieldINT(s, m_nRecCreatures, "RecCreatures");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bPlayerOnly), "PlayerOnly");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_nFactionId), "Faction");
    gff->WriteFieldINT(s, m_nDifficultyIndex, "DifficultyIndex");
    // Written beside the index so that a load without the difficulty table still has a value to
    // use.
    gff->WriteFieldINT(s, m_nDifficulty, "Difficulty");
    gff->WriteFieldFLOAT(s, m_vPosition.x, "XPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "YPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "ZPosition");
    gff->WriteFieldCQelLocString(s, m_sLocalizedName, "LocalizedName");
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        gff->WriteFieldCResRef(s, CResRef(m_sScripts[i]), kEncounterGFFScriptLabels[i]);
    }
    // The vertices go out relative to m_vPosition, so the position must not change between writing
    // the position fields and this call.
    WriteLists(gff, s);
    gff->WriteFieldINT(s, m_nNumberSpawned, "NumberSpawned");
    gff->WriteFieldDWORD(s, m_nHeartbeatDay, "HeartbeatDay");
    gff->WriteFieldDWORD(s, m_nHeartbeatTime, "HeartbeatTime");
    gff->WriteFieldDWORD(s, m_nLastSpawnDay, "LastSpawnDay");
    gff->WriteFieldDWORD(s, m_nLastSpawnTime, "LastSpawnTime");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bStarted), "Started");
    gff->WriteFieldBYTE(s, static_cast<uint8_t>(m_bExhausted), "Exhausted");
    gff->WriteFieldINT(s, m_nCurrentSpawns, "CurrentSpawns");
    gff->WriteFieldFLOAT(s, m_fSpawnPoolActive, "SpawnPoolActive");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidLastEntered), "LastEntered");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidLastLeft), "LastLeft");
    gff->WriteFieldINT(s, m_nCustomScriptId, "CustomScriptId");
    gff->WriteFieldINT(s, m_nAreaListMaxSize, "AreaListMaxSize");
    gff->WriteFieldFLOAT(s, m_fAreaPoints, "AreaPoints");
    CResList list;
    CResStruct element;
    // An empty list is left out altogether, and the reader then leaves its own list as it is.
    if (m_aActivateAreaList.m_nCount > 0) {
        gff->WriteFieldINT(s, m_aActivateAreaList.m_nCount, "AreaListSize");
        gff->AddList(&list, s, "AreaList");
        for (int i = 0; i < m_aActivateAreaList.m_nCount; ++i) {
            gff->AddListElement(&element, &list, kAreaListStructType);
            gff->WriteFieldDWORD(&element, static_cast<uint32_t>(m_aActivateAreaList[i]), "AreaObject");
        }
    }
    if (m_aSpawnList.m_nCount > 0) {
        gff->AddList(&list, s, "SpawnList");
        for (int i = 0; i < m_aSpawnList.m_nCount; ++i) {
            gff->AddListElement(&element, &list, static_cast<uint32_t>(i));
            // Saves the contents of the entry, not the pointer. The reader allocates a new entry
            // for each element.
            gff->WriteFieldCResRef(&element, m_aSpawnList[i]->m_cResRef, "SpawnResRef");
            gff->WriteFieldFLOAT(&element, m_aSpawnList[i]->m_fCR, "SpawnCR");
        }
    }
    return 1;
}

void CQVSEncounter::WriteLists(CResGFF* gff, CResStruct* s) {
    CResList list;
    CResStruct element;
    // Leaving out an empty polygon matters here, because a "Geometry" list with no elements makes
    // the load return 0, while a missing one is accepted.
    if (m_aVertices.m_nCount > 0) {
        gff->AddList(&list, s, "Geometry");
        for (int i = 0; i < m_aVertices.m_nCount; ++i) {
            gff->AddListElement(&element, &list, static_cast<uint32_t>(i));
            // Undoes the shift made in LoadEncounterGeometry: a world vertex (12, 17, 0) with the
            // encounter at (10, 20, 0) is stored as (2, -3, 0). Writing world coordinates would
            // add the position a second time on load.
            Vector v = m_aVertices[i] - m_vPosition;
            gff->WriteFieldFLOAT(&element, v.x, "X");
            gff->WriteFieldFLOAT(&element, v.y, "Y");
            gff->WriteFieldFLOAT(&element, v.z, "Z");
        }
    }
    if (m_aCreatureList.m_nCount > 0) {
        gff->AddList(&list, s, "CreatureList");
        for (int i = 0; i < m_aCreatureList.m_nCount; ++i) {
            const CEncounterListEntry& entry = m_aCreatureList[i];
            gff->AddListElement(&element, &list, static_cast<uint32_t>(i));
            gff->WriteFieldCResRef(&element, entry.m_cResRef, "ResRef");
            gff->WriteFieldFLOAT(&element, entry.m_fCR, "CR");
            gff->WriteFieldBYTE(&element, static_cast<uint8_t>(entry.m_bSingleSpawn), "SingleSpawn");
            gff->WriteFieldINT(&element, entry.m_nGuaranteedCount, "GuaranteedCount");
        }
    }
    if (m_aSpawnPoints.m_nCount > 0) {
        gff->AddList(&list, s, "SpawnPointList");
        for (int i = 0; i < m_aSpawnPoints.m_nCount; ++i) {
            const CEncounterSpawnPoint& point = m_aSpawnPoints[i];
            gff->AddListElement(&element, &list, static_cast<uint32_t>(i));
            // Written without subtracting m_vPosition, to match LoadEncounterSpawnPoints, which
            // adds nothing.
            gff->WriteFieldFLOAT(&element, point.m_vPosition.x, "X");
            gff->WriteFieldFLOAT(&element, point.m_vPosition.y, "Y");
            gff->WriteFieldFLOAT(&element, point.m_vPosition.z, "Z");
            gff->WriteFieldFLOAT(&element, point.m_fOrientation, "Orientation");
        }
    }
}
