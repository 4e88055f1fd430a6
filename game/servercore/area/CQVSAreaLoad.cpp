/*
 * Turns an area's resources into live data and answers which room and what height lie under a
 * point. LoadArea drives the loading: header first, then the room layout, then a match by name
 * between layout rooms and the header's room entries, and last LoadGIT, the path points and the
 * module's tag lookup. The header readers share one open GFF and its top struct, and stored counts
 * pass through ListCount before arrays are sized from them. Rooms, audio arrays, part sounds and
 * path points are heap memory that the area itself must free. GetRoom and ComputeHeight work on
 * the rooms left by LoadRoomInfo, so without a layout they find nothing.
 */
#include <cmath>
#include <cstring>
#include <new>

#include "CLYT.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSAreaServices.h"
#include "CQVSModule.h"
#include "CQVSRoom.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"

namespace {

const uint16_t kResTypeTGA = 3;
const uint16_t kResTypeTPC = 3007;
const uint16_t kResTypePTH = 3003;
// Map points stored as fractions are fractions of an image this size.
const float kMapImageWidth = 588.0f;
const float kMapImageHeight = 294.0f;
// Endings that complete the three numbered dirt labels, so "DirtySize" with the second entry reads
// the field "DirtySizeTwo".
const char* const kDirtSuffix[3] = {"One", "Two", "Three"};

// Raises negative distances to 0 and leaves others alone: -5 becomes 0, 10000 stays 10000.
float NotNegative(float value) {
    return value < 0.0f ? 0.0f : value;
}

// Returns the joined label by value. A caller that takes CStr() straight from the result may use
// it only within the same full expression, as ReadDirt does, because the temporary dies at its
// end.
CQelString Label(const char* stem, const char* suffix) {
    CQelString label;
    label.Format("%s%s", stem, suffix);
    return label;
}

}  // namespace

// The count a list really holds: the stored count cut back to the elements
// that lie within the file, so that no array is sized from a hostile count.
uint32_t CQVSArea::ListCount(CResGFF* gff, CResList* list) {
    // The last element is probed first, so an honest list costs one lookup. An empty list returns
    // before count - 1 could wrap around.
    uint32_t count = gff->GetListCount(list);
    CResStruct element;
    if (count == 0 || gff->GetListElement(&element, list, count - 1)) {
        return count;
    }
    // The halving relies on readable elements forming an unbroken run from index 0. With a stored
    // count of 1000 and 10 readable elements, high starts at 999, the first probe at 499 fails and
    // lowers it to 499, and the range closes on 10.
    uint32_t low = 0;  // elements [0, low) are known to lie within the file
    // The last index has just failed, so it can serve as the upper bound; a count of 1 that fails
    // gives low = high = 0 and returns 0 without another probe.
    uint32_t high = count - 1;
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        if (gff->GetListElement(&element, list, mid)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// Returns 0 when the area resource can't be demanded or has no top struct, and 1 otherwise. The
// results of the header and path steps are not looked at, so an area whose path points were
// dropped still counts as loaded.
int CQVSArea::LoadArea(int savedGame) {
    // An area without a name has no header to read.
    if (!m_cResRef.IsValid() || m_pRes == nullptr || m_pRes->Demand() == nullptr) {
        return 0;
    }
    CResStruct top;
    // Demand has succeeded by now, so every exit from here on has to be paired with a Release.
    if (!m_pRes->m_bLoaded || !m_pRes->GetTopLevelStruct(&top)) {
        m_pRes->Release();
        return 0;
    }
    // The header must come before the matching loop, since it fills the room names that the loop
    // compares; LoadRoomInfo supplies the other side, the layout rooms and the index array.
    LoadAreaHeader(m_pRes, &top);
    LoadRoomInfo();
    for (int i = 0; i < m_nRoomCount; ++i) {
        // Maps layout room i to its header entry. If the layout has rooms a, b and the header
        // lists b, a, the result is {1, 0}; a room with no namesake keeps kNoAreRoom.
        m_pLayoutToAreRoom[i] = kNoAreRoom;
        // Indices are stored in one byte and kNoAreRoom marks "no match", so the search stops
        // before an index could equal the marker. Header rooms from that index on can't be
        // matched.
        for (int j = 0; j < m_nAreRoomCount && j < kNoAreRoom; ++j) {
            if (m_pAreRoomNames[j].CompareNoCase(m_pRooms[i].m_cModelName.GetResRefStr())) {
                m_pLayoutToAreRoom[i] = static_cast<uint8_t>(j);
                break;
            }
        }
    }
    LoadGIT(savedGame);
    LoadPathPoints();
    m_pRes->Release();
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (CQVSModule* module = server != nullptr ? server->GetModule() : nullptr) {
        // Has to follow the header, which sets m_sTag. The tag is registered in lower case because
        // it was folded when read.
        module->AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    return 1;
}

// Fills the area's fields from the top struct. The found flag is ignored throughout, so an absent
// field simply yields the default given to the read. Where that default is the member itself, as
// with Unescapable or NoRest, an absent field keeps the present value instead of resetting it.
int CQVSArea::LoadAreaHeader(CResGFF* gff, CResStruct* top) {
    int found = 0;
    delete m_pHeader;
    // The old header object was deleted just above, so pointers to it do not survive another load.
    m_pHeader = new CQVSAreaHeader();
    m_pHeader->m_nId = gff->ReadFieldINT(top, "ID", found, 0);
    m_pHeader->m_nCreatorId = gff->ReadFieldINT(top, "Creator_ID", found, 0);
    m_pHeader->m_nVersion = gff->ReadFieldDWORD(top, "Version", found, 0);
    m_sComments = gff->ReadFieldCQelString(top, "Comments", found);
    CResList list;
    if (gff->GetList(&list, top, "Expansion_List")) {
        uint32_t count = ListCount(gff, &list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            if (!gff->GetListElement(&element, &list, i)) {
                continue;
            }
            VQAreaExpansion_st* entry = new VQAreaExpansion_st();
            entry->m_lsName = gff->ReadFieldCQelLocString(&element, "Expansion_Name", found);
            entry->m_nId = gff->ReadFieldINT(&element, "Expansion_ID", found, 0);
            m_lExpansionList.AddTail(entry);
        }
    }
    const char* scripts[4] = {"OnHeartbeat", "OnUserDefined", "OnEnter", "OnExit"};
    for (int i = 0; i < 4; ++i) {
        gff->ReadFieldCResRef(top, scripts[i], found, CResRef()).CopyToString(m_sScripts[i]);
    }
    m_lsName = gff->ReadFieldCQelLocString(top, "Name", found);
    m_sTag = gff->ReadFieldCQelString(top, "Tag", found).LowerCase();
    m_nFlags = gff->ReadFieldDWORD(top, "Flags", found, 0);
    m_nCameraStyle = gff->ReadFieldINT(top, "CameraStyle", found, 0);
    m_cDefaultEnvMap = gff->ReadFieldCResRef(top, "DefaultEnvMap", found, CResRef());
    // Either hook may be unset, so both are tested before use. A state of 1 is set back to 0 on
    // load; other states are left as they are.
    if (g_cQVSAreaServices.GetPartyFollowState && g_cQVSAreaServices.GetPartyFollowState() == 1 &&
        g_cQVSAreaServices.SetPartyFollowState) {
        g_cQVSAreaServices.SetPartyFollowState(0);
    }
    m_bUnescapable = gff->ReadFieldBYTE(top, "Unescapable", found, static_cast<uint8_t>(m_bUnescapable));
    m_bDisableTransit = gff->ReadFieldBYTE(top, "DisableTransit", found, 0);
    SetPlayerRestrictMode(
        gff->ReadFieldBYTE(top, "RestrictMode", found, static_cast<uint8_t>(m_nRestrictMode)));
    // The field is read as an int and narrowed to a byte, which keeps the low eight bits: 100
    // stays 100, but 300 would become 44.
    m_nChanceRain = static_cast<uint8_t>(gff->ReadFieldINT(top, "ChanceRain", found, 0));
    m_nChanceSnow = static_cast<uint8_t>(gff->ReadFieldINT(top, "ChanceSnow", found, 0));
    m_nChanceFog = gff->ReadFieldINT(top, "ChanceFog", found, 0);
    m_nChanceLightning = static_cast<uint8_t>(gff->ReadFieldINT(top, "ChanceLightning", found, 0));
    m_nWindPower = static_cast<uint8_t>(gff->ReadFieldINT(top, "WindPower", found, 0));
    // Must stay after the weather reads: bit 0 of the flags overrides whatever chances and wind
    // the file holds with zero.
    if (m_nFlags & 1) {
        m_nChanceRain = m_nChanceSnow = m_nChanceLightning = m_nWindPower = 0;
        m_nChanceFog = 0;
    }
    ReadFog(gff, top);
    m_nDynAmbientColor = gff->ReadFieldDWORD(top, "DynAmbientColor", found, 0);
    m_bNoRest = gff->ReadFieldBYTE(top, "NoRest", found, m_bNoRest);
    m_nShadowOpacity = gff->ReadFieldBYTE(top, "ShadowOpacity", found, m_nShadowOpacity);
    m_nLightingScheme = gff->ReadFieldBYTE(top, "LightingScheme", found, 0);
    m_nModSpotCheck = gff->ReadFieldINT(top, "ModSpotCheck", found, 0);
    m_nModListenCheck = gff->ReadFieldINT(top, "ModListenCheck", found, 0);
    CResStruct miniGame;
    // Records just whether the struct is there; its contents are not read here.
    m_bMiniGame = gff->GetStructFromStruct(&miniGame, top, "MiniGame") ? 1 : 0;
    m_nLoadScreenId = gff->ReadFieldWORD(top, "LoadScreenID", found, 0);
    ReadGrass(gff, top);
    ReadAreRooms(gff, top);
    ReadMap(gff, top);
    ReadStealth(gff, top);
    ReadDirt(gff, top);
    m_bTransPending = gff->ReadFieldBYTE(top, "TransPending", found, static_cast<uint8_t>(m_bTransPending));
    m_nTransPendNextID = gff->ReadFieldBYTE(top, "TransPendNextID", found, m_nTransPendNextID);
    m_nTransPendCurrID = gff->ReadFieldBYTE(top, "TransPendCurrID", found, m_nTransPendCurrID);
    return 1;
}

// Reads the moon and sun values. A fog distance that is absent becomes 10000, while one that is
// present but negative becomes 0.
void CQVSArea::ReadFog(CResGFF* gff, CResStruct* top) {
    int found = 0;
    m_nMoonAmbientColor = gff->ReadFieldDWORD(top, "MoonAmbientColor", found, 0);
    m_nMoonDiffuseColor = gff->ReadFieldDWORD(top, "MoonDiffuseColor", found, 0);
    m_nMoonFogColor = gff->ReadFieldDWORD(top, "MoonFogColor", found, 0);
    m_fMoonFogNear = NotNegative(gff->ReadFieldFLOAT(top, "MoonFogNear", found, 10000.0f));
    m_fMoonFogFar = NotNegative(gff->ReadFieldFLOAT(top, "MoonFogFar", found, 10000.0f));
    m_bMoonFogOn = gff->ReadFieldBYTE(top, "MoonFogOn", found, 0);
    m_bMoonShadows = gff->ReadFieldBYTE(top, "MoonShadows", found, 0);
    m_nSunAmbientColor = gff->ReadFieldDWORD(top, "SunAmbientColor", found, 0);
    m_nSunDiffuseColor = gff->ReadFieldDWORD(top, "SunDiffuseColor", found, 0);
    m_nSunFogColor = gff->ReadFieldDWORD(top, "SunFogColor", found, 0);
    m_fSunFogNear = NotNegative(gff->ReadFieldFLOAT(top, "SunFogNear", found, 10000.0f));
    m_fSunFogFar = NotNegative(gff->ReadFieldFLOAT(top, "SunFogFar", found, 10000.0f));
    m_bSunFogOn = gff->ReadFieldBYTE(top, "SunFogOn", found, 0);
    m_bSunShadows = gff->ReadFieldBYTE(top, "SunShadows", found, 0);
    m_bDayNightCycle = gff->ReadFieldBYTE(top, "DayNightCycle", found, 0);
    m_bIsNight = gff->ReadFieldBYTE(top, "IsNight", found, 0);
}

void CQVSArea::ReadGrass(CResGFF* gff, CResStruct* top) {
    int found = 0;
    m_nGrassDiffuse = gff->ReadFieldDWORD(top, "Grass_Diffuse", found, 0);
    m_nGrassAmbient = gff->ReadFieldDWORD(top, "Grass_Ambient", found, 0);
    m_nGrassEmissive = gff->ReadFieldDWORD(top, "Grass_Emissive", found, 0);
    m_fGrassDensity = gff->ReadFieldFLOAT(top, "Grass_Density", found, 0.0f);
    m_fGrassQuadSize = gff->ReadFieldFLOAT(top, "Grass_QuadSize", found, 0.0f);
    m_cGrassTexture = gff->ReadFieldCResRef(top, "Grass_TexName", found, CResRef());
    // An absent or unusable texture name falls back to "grass", so the member doesn't stay
    // invalid.
    if (!m_cGrassTexture.IsValid()) {
        m_cGrassTexture = CResRef("grass");
    }
    // The array order fixes the meaning of the indices in m_fGrassProb: 0 LL, 1 LR, 2 UL, 3 UR.
    const char* corners[4] = {"Grass_Prob_LL", "Grass_Prob_LR", "Grass_Prob_UL", "Grass_Prob_UR"};
    for (int i = 0; i < 4; ++i) {
        m_fGrassProb[i] = gff->ReadFieldFLOAT(top, corners[i], found, 0.0f);
    }
    m_fAlphaTest = gff->ReadFieldFLOAT(top, "AlphaTest", found, 0.2f);
}

// Fills the per-room arrays, which run parallel and share the index of the "Rooms" list, and
// appends every readable part sound of all rooms to one flat set of lists.
void CQVSArea::ReadAreRooms(CResGFF* gff, CResStruct* top) {
    CResList rooms;
    if (!gff->GetList(&rooms, top, "Rooms")) {
        return;
    }
    int found = 0;
    uint32_t count = ListCount(gff, &rooms);
    // Sizes the arrays from the checked count before the loop writes to them by index. An element
    // skipped below keeps its slot with zeroed values, so later rooms don't shift.
    InitializeRoomAudioParams(static_cast<int>(count));
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct room;
        if (!gff->GetListElement(&room, &rooms, i)) {
            continue;
        }
        m_pAreRoomNames[i] = gff->ReadFieldCQelString(&room, "RoomName", found);
        m_pAreRoomEnvAudio[i] = gff->ReadFieldINT(&room, "EnvAudio", found, 0);
        m_pAreRoomAmbientScale[i] = gff->ReadFieldFLOAT(&room, "AmbientScale", found, 0.0f);
        m_pAreRoomPsiRating[i] = gff->ReadFieldINT(&room, "PsiRating", found, 0);
        m_pAreRoomDisableWeather[i] = gff->ReadFieldBYTE(&room, "DisableWeather", found, 0);
        CResList sounds;
        if (!gff->GetList(&sounds, &room, "PartSounds")) {
            continue;
        }
        uint32_t soundCount = ListCount(gff, &sounds);
        for (uint32_t k = 0; k < soundCount; ++k) {
            CResStruct sound;
            if (!gff->GetListElement(&sound, &sounds, k)) {
                continue;
            }
            // One entry goes into each of the five lists per sound, so index n describes the same
            // sound in all of them; adding to one list alone would break that. The sound refers to
            // its room by a copied name, not by index. The strings and the resource name are heap
            // copies, which FreePartSounds deletes.
            m_aPartSoundRoom.Add(new CQelString(m_pAreRoomNames[i]));
            m_aPartSoundLooping.Add(gff->ReadFieldBYTE(&sound, "Looping", found, 0));
            m_aPartSoundModelPart.Add(new CQelString(gff->ReadFieldCQelString(&sound, "ModelPart", found)));
            m_aPartSoundOmenEvent.Add(new CQelString(gff->ReadFieldCQelString(&sound, "OmenEvent", found)));
            m_aPartSoundSound.Add(new CResRef(gff->ReadFieldCResRef(&sound, "Sound", found, CResRef())));
            ++m_nPartSoundCount;
        }
    }
}

// Sets up the map through InitializeMap exactly once on every path, with present 1 if the texture,
// the "Map" struct and a nonzero resolution are all there, and with present 0 and fixed values
// otherwise.
void CQVSArea::ReadMap(CResGFF* gff, CResStruct* top) {
    CResRef texture(CQelString("lbl_map") + CQelString(m_cResRef.GetResRefStr()));
    int textureExists = g_pQelResMan != nullptr && (g_pQelResMan->Exists(texture, kResTypeTGA, nullptr) ||
                                                    g_pQelResMan->Exists(texture, kResTypeTPC, nullptr));
    CResStruct map;
    int found = 0;
    if (textureExists && gff->GetStructFromStruct(&map, top, "Map")) {
        int32_t resolution = gff->ReadFieldINT(&map, "MapResX", found, 0);
        int32_t northAxis = gff->ReadFieldINT(&map, "NorthAxis", found, 0);
        int32_t zoom = gff->ReadFieldINT(&map, "MapZoom", found, 1);
        const char* mapLabels[4] = {"MapPt1X", "MapPt1Y", "MapPt2X", "MapPt2Y"};
        int32_t points[4];
        // The type of the first coordinate decides for all four: type 8 has them read as floats
        // and scaled, any other type has them read as whole pixels. A file that mixed the two
        // would be misread.
        int fractions = gff->GetFieldType(&map, "MapPt1X", 0) == 8;
        for (int i = 0; i < 4; ++i) {
            if (fractions) {
                // Even positions are x and scale by the width, odd ones are y and scale by the
                // height. Adding 0.5 before floor rounds to the nearest pixel: y = 0.25 gives
                // 73.5, then 74, and x = 0.5 gives 294.
                float scale = (i % 2 == 0) ? kMapImageWidth : kMapImageHeight;
                points[i] = static_cast<int32_t>(
                    std::floor(gff->ReadFieldFLOAT(&map, mapLabels[i], found, 0.0f) * scale + 0.5f));
            } else {
                points[i] = gff->ReadFieldINT(&map, mapLabels[i], found, 0);
            }
        }
        float world[4];
        const char* worldLabels[4] = {"WorldPt1X", "WorldPt1Y", "WorldPt2X", "WorldPt2Y"};
        for (int i = 0; i < 4; ++i) {
            world[i] = gff->ReadFieldFLOAT(&map, worldLabels[i], found, 0.0f);
        }
        // A zero resolution counts as having no map and falls through to the defaults below.
        if (resolution != 0) {
            InitializeMap(1, resolution, northAxis, points, world, zoom);
            return;
        }
    }
    const int32_t none[4] = {0, 0, 0, 0};
    const float nowhere[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    InitializeMap(0, 88, 0, none, nowhere, 1);
}

// Passes the map values to the service hook if one is set, else to the module's own map. The
// points are spread out in the order x1, y1, x2, y2.
void CQVSArea::InitializeMap(int present, int32_t resolution, int32_t northAxis, const int32_t points[4],
                             const float world[4], int32_t zoom) {
    auto initialize = g_cQVSAreaServices.InitializeAreaMap != nullptr ? g_cQVSAreaServices.InitializeAreaMap
                                                                      : InitializeModuleAreaMap;
    initialize(present, resolution, northAxis, points[0], points[1], points[2], points[3], world[0], world[1],
               world[2], world[3], zoom);
}

void CQVSArea::InitializeModuleAreaMap(int present, int32_t resolutionX, int32_t northAxis, int32_t mapPt1X,
                                       int32_t mapPt1Y, int32_t mapPt2X, int32_t mapPt2Y, float worldPt1X,
                                       float worldPt1Y, float worldPt2X, float worldPt2Y, int32_t zoom) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    // Without a server, a module or a map object there is nothing to set up, and the call quietly
    // does nothing.
    if (CQVSAreaMap* areaMap = module != nullptr ? module->GetAreaMap() : nullptr) {
        // The argument order changes here: Initialize takes the first map point, then both world
        // points, then the second map point. Ints and floats convert silently, so a swapped pair
        // would still compile.
        areaMap->Initialize(present, resolutionX, static_cast<uint32_t>(northAxis), mapPt1X, mapPt1Y, worldPt1X,
                            worldPt1Y, worldPt2X, worldPt2Y, mapPt2X, mapPt2Y, zoom);
    }
}

// Reads the maximum first because it serves as both the ceiling and the default for the current
// value.
void CQVSArea::ReadStealth(CResGFF* gff, CResStruct* top) {
    int found = 0;
    m_nStealthXPMax = gff->ReadFieldDWORD(top, "StealthXPMax", found, m_nStealthXPMax);
    if (m_nStealthXPCurrent > m_nStealthXPMax) {
        m_nStealthXPCurrent = m_nStealthXPMax;
    }
    // With a maximum of 100, a stored 250 is cut to 100, a stored 40 stays, and an absent field
    // starts full at 100.
    uint32_t current = gff->ReadFieldDWORD(top, "StealthXPCurrent", found, m_nStealthXPMax);
    m_nStealthXPCurrent = current > m_nStealthXPMax ? m_nStealthXPMax : current;
    m_nStealthXPLoss = gff->ReadFieldDWORD(top, "StealthXPLoss", found, m_nStealthXPLoss);
    m_bStealthXPEnabled =
        gff->ReadFieldBYTE(top, "StealthXPEnabled", found, static_cast<uint8_t>(m_bStealthXPEnabled));
}

void CQVSArea::ReadDirt(CResGFF* gff, CResStruct* top) {
    int found = 0;
    for (int i = 0; i < 3; ++i) {
        m_nDirtyARGB[i] = gff->ReadFieldINT(top, Label("DirtyARGB", kDirtSuffix[i]).CStr(), found, 0);
        m_nDirtySize[i] = gff->ReadFieldINT(top, Label("DirtySize", kDirtSuffix[i]).CStr(), found, 16);
        int32_t formula = gff->ReadFieldINT(top, Label("DirtyFormula", kDirtSuffix[i]).CStr(), found, 1);
        // Swaps 0 and 1 and passes other values through: a stored 1 becomes 0, a stored 0 becomes
        // 1, and 2 stays 2. An absent field reads as 1 and so ends up as 0. Code that writes the
        // value back must swap it again.
        m_nDirtyFormula[i] = formula == 1 ? 0 : (formula == 0 ? 1 : formula);
        m_nDirtyFunc[i] = gff->ReadFieldINT(top, Label("DirtyFunc", kDirtSuffix[i]).CStr(), found, 0);
    }
}

// Drops the header's room arrays together with the layout mapping, whose entries are indices into
// them and would mean nothing afterwards.
void CQVSArea::FreeRoomAudioParams() {
    FreeAreRoomArrays();
    m_nAreRoomCount = 0;
    delete[] m_pLayoutToAreRoom;
    m_pLayoutToAreRoom = nullptr;
}

// Frees the five parallel arrays but leaves m_nAreRoomCount alone, so the caller must set it, as
// both callers here do. Nulling the pointers makes a repeated call harmless.
void CQVSArea::FreeAreRoomArrays() {
    delete[] m_pAreRoomNames;
    delete[] m_pAreRoomEnvAudio;
    delete[] m_pAreRoomAmbientScale;
    delete[] m_pAreRoomPsiRating;
    delete[] m_pAreRoomDisableWeather;
    m_pAreRoomNames = nullptr;
    m_pAreRoomEnvAudio = nullptr;
    m_pAreRoomAmbientScale = nullptr;
    m_pAreRoomPsiRating = nullptr;
    m_pAreRoomDisableWeather = nullptr;
}

// Replaces the arrays with fresh ones for count rooms; zero or a negative count leaves them null
// with a count of 0. The layout mapping is not touched.
void CQVSArea::InitializeRoomAudioParams(int count) {
    FreeAreRoomArrays();
    m_nAreRoomCount = count > 0 ? count : 0;
    if (m_nAreRoomCount == 0) {
        return;
    }
    m_pAreRoomNames = new CQelString[m_nAreRoomCount];
    // The trailing parentheses zero the numbers, which ReadAreRooms relies on for elements it
    // skips.
    m_pAreRoomEnvAudio = new int32_t[m_nAreRoomCount]();
    m_pAreRoomAmbientScale = new float[m_nAreRoomCount]();
    m_pAreRoomPsiRating = new int32_t[m_nAreRoomCount]();
    m_pAreRoomDisableWeather = new uint8_t[m_nAreRoomCount]();
}

// Deletes the heap objects behind the four pointer lists before emptying them; the looping list
// holds plain bytes and is just emptied. All five lists and the count return to zero together,
// which keeps them parallel.
void CQVSArea::FreePartSounds() {
    for (CQelArrayList<CQelString*>* list :
         {&m_aPartSoundRoom, &m_aPartSoundModelPart, &m_aPartSoundOmenEvent}) {
        for (int i = 0; i < list->m_nCount; ++i) {
            delete (*list)[i];
        }
        list->SetSize(0);
    }
    for (int i = 0; i < m_aPartSoundSound.m_nCount; ++i) {
        delete m_aPartSoundSound[i];
    }
    m_aPartSoundSound.SetSize(0);
    m_aPartSoundLooping.SetSize(0);
    m_nPartSoundCount = 0;
}

// Rebuilds the rooms from the layout named after the area. Old rooms are deleted, so pointers
// handed out earlier by GetRoom become invalid. With no loadable layout the area ends up with zero
// rooms and null arrays.
void CQVSArea::LoadRoomInfo() {
    m_nGridWidth = kGridWidth;
    m_nGridHeight = kGridHeight;
    delete[] m_pRooms;
    m_pRooms = nullptr;
    m_nRoomCount = 0;
    CLYT layout;
    if (m_cResRef.IsValid() && layout.LoadLayout(m_cResRef)) {
        int count = layout.GetRoomCount();
        // The count must be covered by both the name and the position list, since LoadRooms
        // indexes each of them up to it. With a count of 5 and only 4 positions, no room at all is
        // loaded.
        if (count < 0 || static_cast<size_t>(count) > layout.m_pRoomNames.size() ||
            static_cast<size_t>(count) > layout.m_pRoomPositions.size()) {
            count = 0;
        }
        // Must be set before LoadRooms, which takes its array size from this member and not from
        // the layout.
        m_nRoomCount = count;
        m_pRooms = LoadRooms(&layout);
        layout.UnloadLayout();
    }
    delete[] m_pLayoutToAreRoom;
    // The mapping has one byte per layout room, so it is reallocated along with them. LoadArea
    // fills in the matches later; until then every room reads as unmatched.
    m_pLayoutToAreRoom = m_nRoomCount > 0 ? new uint8_t[m_nRoomCount] : nullptr;
    for (int i = 0; i < m_nRoomCount; ++i) {
        m_pLayoutToAreRoom[i] = kNoAreRoom;
    }
}

// Returns a new[] array that the caller owns, or null for no rooms. The work is split into passes
// over all rooms because the pairwise steps need both partners to have finished the step before.
CQVSRoom* CQVSArea::LoadRooms(CLYT* layout) {
    if (m_nRoomCount <= 0) {
        return nullptr;
    }
    CQVSRoom* rooms = new CQVSRoom[m_nRoomCount];
    for (int i = 0; i < m_nRoomCount; ++i) {
        rooms[i].SetRoomInfo(layout->GetRoomName(i), layout->GetRoomPosition(i));
        rooms[i].LoadWalkMesh(0);
        rooms[i].TransformToWorld();
    }
    // Starting j at i + 1 handles each pair once and never pairs a room with itself: 4 rooms make
    // 6 calls. All rooms are in world coordinates by now, so two meshes can be compared directly.
    for (int i = 0; i < m_nRoomCount; ++i) {
        for (int j = i + 1; j < m_nRoomCount; ++j) {
            rooms[i].WeldRoom(&rooms[j], 0.01f);
        }
    }
    // Runs once every pair has been welded, so adjacency is worked out on the final joined meshes.
    for (int i = 0; i < m_nRoomCount; ++i) {
        for (int j = i + 1; j < m_nRoomCount; ++j) {
            rooms[i].SetRoomAdjacency(&rooms[j], i, j);
        }
    }
    for (int i = 0; i < m_nRoomCount; ++i) {
        rooms[i].ComputeMeshNormals();
    }
    return rooms;
}

// Clears arrays and counts together, so loops bounded by the counts do nothing after a drop.
void CQVSArea::FreePathPoints() {
    delete[] m_pPathPoints;
    delete[] m_pConnections;
    m_pPathPoints = nullptr;
    m_pConnections = nullptr;
    m_nPathPointCount = 0;
    m_nConnectionCount = 0;
}

// Returns 1 when there is no path resource, which is not an error, and 0 when it can't be read,
// its point list is empty, a field is absent or a check fails. A 0 therefore doesn't mean the
// points are gone: an absent field alone still leaves them loaded.
int CQVSArea::LoadPathPoints() {
    FreePathPoints();
    if (g_pQelResMan == nullptr || !m_cResRef.IsValid() ||
        !g_pQelResMan->Exists(m_cResRef, kResTypePTH, nullptr)) {
        return 1;
    }
    CResGFF gff(kResTypePTH, "PTH ", m_cResRef);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    int allFound = 1;
    int found = 0;
    CResList points;
    if (gff.GetList(&points, &top, "Path_Points")) {
        m_nPathPointCount = ListCount(&gff, &points);
        if (m_nPathPointCount == 0) {
            return 0;
        }
        m_pPathPoints = new CQVSPathPoint[m_nPathPointCount];
        for (uint32_t i = 0; i < m_nPathPointCount; ++i) {
            CResStruct element;
            // A skipped element keeps its slot, because connections name points by index and
            // closing the gap would redirect them.
            if (!gff.GetListElement(&element, &points, i) || gff.GetElementType(&element) != 2) {
                continue;
            }
            CQVSPathPoint& point = m_pPathPoints[i];
            point.m_fX = gff.ReadFieldFLOAT(&element, "X", found, 0.0f);
            // The bitwise and keeps a single miss for good, and counts on found being exactly 0 or
            // 1.
            allFound &= found;
            point.m_fY = gff.ReadFieldFLOAT(&element, "Y", found, 0.0f);
            allFound &= found;
            // The label is matched as spelled in the file, single n included; correcting it would
            // make the lookup miss.
            point.m_nConnections = gff.ReadFieldDWORD(&element, "Conections", found, 0);
            allFound &= found;
            point.m_nFirstConnection = gff.ReadFieldDWORD(&element, "First_Conection", found, 0);
            allFound &= found;
        }
    }
    // Comes after the points, since its checks need their number and their runs. If it drops the
    // points, the counts are zero for the sort that follows.
    allFound &= ReadPathConnections(&gff, &top);
    // The nearest-point search walks the points in ascending x; files need
    // not list them that way.
    SortPathPoints();
    return allFound;
}

// Reads the connections and checks that every point's run of connections
// lies within the array and every destination names a point; when not, the
// path points are dropped (0), so no search reads outside either array.
int CQVSArea::ReadPathConnections(CResGFF* gff, CResStruct* top) {
    int allFound = 1;
    int found = 0;
    CResList connections;
    if (gff->GetList(&connections, top, "Path_Conections")) {
        m_nConnectionCount = ListCount(gff, &connections);
        // Zero-filled, so an element skipped below leads to point 0.
        m_pConnections = m_nConnectionCount > 0 ? new uint32_t[m_nConnectionCount]() : nullptr;
        for (uint32_t i = 0; i < m_nConnectionCount; ++i) {
            CResStruct element;
            if (!gff->GetListElement(&element, &connections, i) || gff->GetElementType(&element) != 3) {
                continue;
            }
            m_pConnections[i] = gff->ReadFieldDWORD(&element, "Destination", found, 0);
            allFound &= found;
        }
    }
    for (uint32_t i = 0; i < m_nPathPointCount; ++i) {
        const CQVSPathPoint& point = m_pPathPoints[i];
        // The sum is taken in 64 bits because in 32 bits a first index of 4294967295 plus 2 would
        // wrap to 1 and pass. With 10 connections, a run of 2 from index 8 just fits, while a run
        // of 3 drops everything.
        if (static_cast<uint64_t>(point.m_nFirstConnection) + point.m_nConnections > m_nConnectionCount) {
            FreePathPoints();
            return 0;
        }
    }
    for (uint32_t i = 0; i < m_nConnectionCount; ++i) {
        // With no points at all, any connection fails this test, so connections are not kept
        // without points.
        if (m_pConnections[i] >= m_nPathPointCount) {
            FreePathPoints();
            return 0;
        }
    }
    return allFound;
}

// Finds a room with walkable surface on the vertical line through p and reports the triangle hit.
// The first hit wins, not the nearest, so where rooms overlap in height the starting hint can
// decide the answer. On a miss it returns null with the triangle at -1 and leaves roomIndex as it
// was. The triangle pointer must not be null, while roomIndex may be.
CQVSRoom* CQVSArea::GetRoom(const Vector& p, int* triangle, int* roomIndex) {
    int hint = roomIndex != nullptr ? *roomIndex : -1;
    // The segment reaches 1000 units above and below, so p need not lie on the floor.
    Vector from(p.x, p.y, p.z + 1000.0f);
    Vector to(p.x, p.y, p.z - 1000.0f);
    *triangle = -1;
    // Pass -1 tries the caller's last room, then the rest follow in order without testing it
    // twice: with 4 rooms and a hint of 2 the order is 2, 0, 1, 3. A hint out of range is skipped.
    for (int pass = -1; pass < m_nRoomCount; ++pass) {
        int i = pass < 0 ? hint : pass;
        if (i < 0 || i >= m_nRoomCount || (pass >= 0 && i == hint)) {
            continue;
        }
        CQVRoomSurfaceMeshHitInfo hit;
        if (m_pRooms[i].CheckAABBWalkable(from, to, hit)) {
            *triangle = hit.m_nTriangle;
            if (roomIndex != nullptr) {
                *roomIndex = i;
            }
            return &m_pRooms[i];
        }
    }
    return nullptr;
}

// Returns 0 when no room lies under the point, which a caller can't tell from a floor at height 0;
// call GetRoom where the difference matters.
float CQVSArea::ComputeHeight(const Vector& p, int flag) {
    int triangle = -1;
    CQVSRoom* room = GetRoom(p, &triangle, nullptr);
    if (room == nullptr) {
        return 0.0f;
    }
    // With flag 1 the triangle already found by GetRoom is handed on; otherwise the room gets just
    // the point.
    return flag == 1 ? room->ComputeHeight(triangle, p) : room->ComputeHeight(p, 0);
}
