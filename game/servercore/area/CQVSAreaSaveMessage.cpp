// The client-area message body. Encodings, all little-endian: BYTE 8 bits,
// WORD 16, INT, DWORD, FLOAT and BOOL 32; an object id as its low 32 bits; a
// string as a DWORD length and its bytes; a resource name as 16 bytes padded
// with zeros; a localised string as DWORD string reference, DWORD count, then
// per entry DWORD (language × 2 + gender) and the string.
#include <cstring>

#include "CGameObjectArray.h"
#include "CQVSAmbientSound.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSSoundObject.h"
#include "CQVSWaypoint.h"
#include "CServerQelAppInternal.h"

namespace {

// Each writer below only adds at the end of the buffer, so the order of the calls is the order on
// the wire.
typedef std::vector<uint8_t> Bytes;

void PutByte(Bytes& out, uint8_t v) {
    out.push_back(v);
}
// The low byte goes first: 0x1234 is sent as 34 12.
void PutWord(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Shifting rather than copying memory keeps the byte order the same whatever the host's own order
// is.
void PutDword(Bytes& out, uint32_t v) {
    for (int b = 0; b < 4; ++b) {
        out.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
}
void PutInt(Bytes& out, int32_t v) {
    PutDword(out, static_cast<uint32_t>(v));
}
// Reduces a nonzero value to exactly 1, so a flag held as 4 is still sent as 1. It takes four
// bytes, unlike the flags written with PutByte.
void PutBool(Bytes& out, int v) {
    PutDword(out, v != 0 ? 1u : 0u);
}
void PutFloat(Bytes& out, float f) {
    uint32_t v;
    // The bit pattern is copied, not the value converted; 1.0f goes out as 00 00 80 3F. Reading
    // the float through an integer pointer instead would break the aliasing rules.
    std::memcpy(&v, &f, 4);
    PutDword(out, v);
}
// An object id in the client's form, as the message codec writes it.
void PutId(Bytes& out, uint64_t id) {
    // The invalid id goes out unchanged, so it still equals the constant; an ordinary id gets the
    // list type bits set. Both halves are sent, eight bytes with the low half first.
    const uint64_t wire = id == CGameObjectArray::INVALIDOBJID ? id : id | CGameObjectArray::LISTTYPE_MASK;
    PutDword(out, static_cast<uint32_t>(wire));
    PutDword(out, static_cast<uint32_t>(wire >> 32));
}
void PutString(Bytes& out, const CQelString& s) {
    const char* text = s.CStr();
    // The length counts the bytes up to the first zero byte, and the terminator is not sent: "abc"
    // takes 4 + 3 = 7 bytes.
    uint32_t length = static_cast<uint32_t>(std::strlen(text));
    PutDword(out, length);
    out.insert(out.end(), text, text + length);
}
void PutResRef(Bytes& out, const CResRef& name) {
    const char* raw = name.GetResRef();
    // A name of the full 16 characters may have no terminator, so the search stops at 16. "abc" is
    // followed by 13 zeros, which keeps the field at a fixed width.
    size_t n = strnlen(raw, 16);
    out.insert(out.end(), raw, raw + n);
    out.insert(out.end(), 16 - n, 0);
}
void PutVector(Bytes& out, const Vector& v) {
    PutFloat(out, v.x);
    PutFloat(out, v.y);
    PutFloat(out, v.z);
}

CServerQelAppInternal* AreaSaveMessageServer() {
    return CServerQelAppInternal::s_pInternal;
}

// A localised string in the client's form: the text for the player's
// language when the string holds one, else its talk-table reference.
void PutLocString(Bytes& out, const CQelLocString& s, int language) {
    // The leading BOOL tells the reader which layout follows: 0 for a string, 1 for a zero byte
    // and a string reference. A text with neither own wording nor a reference is sent as an empty
    // string, so the field is still there to be read.
    CServerQelAppInternal* server = AreaSaveMessageServer();
    CQelString own;
    if (CQVSMessage::SelectOwnText(s, language, server != nullptr ? server->GetModuleLanguage() : 0, 0, &own)) {
        PutBool(out, 0);
        PutString(out, own);
    } else if (s.m_dwStrRef == CQVSMessage::kNoStringRef) {
        PutBool(out, 0);
        PutString(out, CQelString());
    } else {
        PutBool(out, 1);
        PutByte(out, 0);
        PutDword(out, s.m_dwStrRef);
    }
}

// Without a server or a player the language falls back to 0, so packing can go on.
int PlayerLanguage(CQVSPlayer* player) {
    CServerQelAppInternal* server = AreaSaveMessageServer();
    return server != nullptr && player != nullptr ? server->GetPlayerLanguage(player->m_nPlayerID) : 0;
}

CGameObject* AreaSaveMessageFind(uint64_t id) {
    CServerQelAppInternal* server = AreaSaveMessageServer();
    CGameObject* object = nullptr;
    // The object pointer counts only when the lookup reports success; any other outcome becomes
    // null, which callers take as a sign to skip the id.
    if (server == nullptr || server->m_pGameObjectArray == nullptr ||
        server->m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS) {
        return nullptr;
    }
    return object;
}

CQVSModule* Module() {
    CServerQelAppInternal* server = AreaSaveMessageServer();
    return server != nullptr ? server->GetModule() : nullptr;
}

CQelString PinName(const char* format, int i) {
    CQelString name;
    name.Format(format, i);
    return name;
}

// The map pins of this area held by the creature, pins 0 up to and
// including the stored total.
void PutMapPins(Bytes& out, CQVSObject* creature, uint64_t areaId) {
    // The number is kept with each pin because skipped pins leave gaps, so the position in the
    // list does not give it.
    struct Pin {
        int32_t number;
        CQelString text;
        Vector position;
    };
    std::vector<Pin> pins;
    CQVSScriptVarTable* locals = creature != nullptr ? &creature->m_ScriptVars : nullptr;
    // Without a creature the total is -1, so the loop body, which uses locals unchecked, is not
    // entered and a count of 0 is sent. A total of 2 visits pins 0, 1 and 2.
    const int32_t total = locals != nullptr ? locals->GetInt(CQelString("VQ_TOTAL_MAP_PINS")) : -1;
    // 64-bit so that a total of INT32_MAX still ends.
    for (int64_t i = 0; i <= total; ++i) {
        const int n = static_cast<int>(i);
        CQelString text = locals->GetString(PinName("VQ_MAP_PIN_NTRY_%i", n));
        // Pins with empty text or belonging to another area are left out before anything is
        // written.
        if (text.CStr()[0] == '\0' || locals->GetObjectA(PinName("VQ_MAP_PIN_AREA_%i", n)) != areaId) {
            continue;
        }
        const Vector position(locals->GetFloat(PinName("VQ_MAP_PIN_XPOS_%i", n)),
                              locals->GetFloat(PinName("VQ_MAP_PIN_YPOS_%i", n)),
                              locals->GetFloat(PinName("VQ_MAP_PIN_ZPOS_%i", n)));
        pins.push_back(Pin{n, text, position});
    }
    // The count is that of the pins that passed the filter, not the stored total, so it matches
    // the entries that follow.
    PutInt(out, static_cast<int32_t>(pins.size()));
    for (const Pin& pin : pins) {
        PutInt(out, pin.number);
        PutString(out, pin.text);
        PutVector(out, pin.position);
    }
}

}  // namespace

// Returns 0 with nothing written when there is no server or message, else 1. The order head,
// ambient sound, tail is the order the client reads.
int CQVSArea::PackAreaIntoMessage(float entryX, float entryY, float entryZ, CQVSPlayer* player) {
    CServerQelAppInternal* server = AreaSaveMessageServer();
    CQVSMessage* message = server != nullptr ? server->m_pQVSMessage : nullptr;
    if (message == nullptr) {
        return 0;
    }
    Bytes head;
    PackAreaHead(entryX, entryY, entryZ, head, PlayerLanguage(player));
    // The ambient sound writes straight into the message, so the head has to be handed over before
    // it and the tail after it. One shared buffer would put the sound in the wrong place.
    message->WriteVOIDPtr(head.data(), static_cast<uint32_t>(head.size()));
    if (m_pAmbientSound != nullptr) {
        m_pAmbientSound->PackIntoMessage(message);
    }
    Bytes tail;
    PackAreaTail(player, tail);
    message->WriteVOIDPtr(tail.data(), static_cast<uint32_t>(tail.size()));
    return 1;
}

// Items 1 to 29: identity, entry point, flags and lighting.
void CQVSArea::PackAreaHead(float entryX, float entryY, float entryZ, std::vector<uint8_t>& out, int language) {
    // Nothing in the stream names a field, so order and width are the whole contract with the
    // reader. Adding, dropping or widening one item shifts everything behind it.
    PutId(out, m_idSelf);
    PutResRef(out, m_cResRef);
    PutLocString(out, m_lsName, language);
    // The entry point loses its fraction towards zero: 12.7 is sent as 12 and -3.9 as -3.
    PutInt(out, static_cast<int32_t>(entryX));
    PutInt(out, static_cast<int32_t>(entryY));
    PutInt(out, static_cast<int32_t>(entryZ));
    PutDword(out, m_nFlags);
    PutInt(out, m_nCameraStyle);
    PutResRef(out, m_cDefaultEnvMap);
    PutByte(out, m_bMiniGame != 0);
    PutDword(out, m_nMoonAmbientColor);
    PutDword(out, m_nMoonDiffuseColor);
    // The widths are mixed on purpose of the layout: the fog switches take one byte, the shadow
    // switches below a four-byte BOOL.
    PutByte(out, m_bMoonFogOn);
    PutDword(out, m_nMoonFogColor);
    PutFloat(out, m_fMoonFogNear);
    PutFloat(out, m_fMoonFogFar);
    PutBool(out, m_bMoonShadows);
    PutDword(out, m_nSunAmbientColor);
    PutDword(out, m_nSunDiffuseColor);
    PutByte(out, m_bSunFogOn);
    PutDword(out, m_nSunFogColor);
    PutFloat(out, m_fSunFogNear);
    PutFloat(out, m_fSunFogFar);
    PutBool(out, m_bSunShadows);
    PutByte(out, m_bDayNightCycle);
    PutByte(out, m_bIsNight);
    PutDword(out, m_nDynAmbientColor);
    PutByte(out, m_bNoRest);
    PutByte(out, m_nShadowOpacity);
}

// Items 31 to 64: calendar, grass, weather, rooms, map, pins, sounds and
// placeables.
void CQVSArea::PackAreaTail(CQVSPlayer* player, std::vector<uint8_t>& out) {
    CQVSModule* module = Module();
    // The zeros stand when there is no module, so the calendar fields keep their place in the
    // stream.
    uint32_t year = 0, month = 0, day = 0, hour = 0, transition = 0;
    uint8_t dayState = 0;
    if (module != nullptr) {
        module->GetTime(&year, &month, &day, &hour, &dayState, &transition);
    }
    PutByte(out, dayState);
    PutDword(out, transition);
    // Hour, day and month are cut to one byte each, while the year keeps 32 bits.
    PutByte(out, static_cast<uint8_t>(hour));
    PutByte(out, static_cast<uint8_t>(day));
    PutByte(out, static_cast<uint8_t>(month));
    PutDword(out, year);
    PutByte(out, module != nullptr ? module->m_nDawnHour : 0);
    PutByte(out, module != nullptr ? module->m_nDuskHour : 0);
    PutResRef(out, m_cGrassTexture);
    PutFloat(out, m_fGrassDensity);
    PutFloat(out, m_fGrassQuadSize);
    PutDword(out, m_nGrassDiffuse);
    PutDword(out, m_nGrassAmbient);
    PutDword(out, m_nGrassEmissive);
    // No count is sent ahead of these values, so the reader has to know the array's length.
    for (float probability : m_fGrassProb) {
        PutFloat(out, probability);
    }
    PutByte(out, m_nChanceLightning);
    PutByte(out, m_nWindPower);
    // An override of 255 means none is set. Any other value replaces the weather kind, and the
    // weather is then reported as started whatever m_bWeatherStarted holds.
    int overridden = m_nWeatherOverride != 255;
    PutByte(out, overridden ? m_nWeatherOverride : m_nWeatherKind);
    PutBool(out, overridden ? 1 : m_bWeatherStarted);
    PutByte(out, m_nChanceRain);
    PutFloat(out, m_fAlphaTest);
    PutInt(out, m_nAreRoomCount);
    // The three arrays run in parallel and must each hold m_nAreRoomCount entries.
    for (int i = 0; i < m_nAreRoomCount; ++i) {
        PutString(out, m_pAreRoomNames[i]);
        PutInt(out, m_pAreRoomEnvAudio[i]);
        PutFloat(out, m_pAreRoomAmbientScale[i]);
    }
    PutInt(out, m_aPartSoundRoom.m_nCount);
    // Only the room list's count is consulted, so the other four lists must be at least as long.
    for (int i = 0; i < m_aPartSoundRoom.m_nCount; ++i) {
        PutString(out, *m_aPartSoundRoom[i]);
        PutBool(out, m_aPartSoundLooping[i]);
        PutString(out, *m_aPartSoundModelPart[i]);
        PutString(out, *m_aPartSoundOmenEvent[i]);
        PutResRef(out, *m_aPartSoundSound[i]);
    }
    CQVSAreaMap* areaMap = ModuleAreaMap();
    PutDword(out, areaMap != nullptr ? areaMap->m_nNorthAxis : 0);
    PutInt(out, m_nGridWidth);
    PutInt(out, m_nGridHeight);
    // Map notes are collected first so that the count matches the notes sent.
    std::vector<CQVSWaypoint*> notes;
    // One pass sorts the objects into these lists, so each count is known before its entries are
    // written, and the entries keep the order of m_aGameObjects.
    std::vector<CQVSSoundObject*> sounds;
    std::vector<CQVSPlaceable*> lit;
    std::vector<CQVSPlaceable*> statics;
    for (int i = 0; i < m_aGameObjects.m_nCount; ++i) {
        CGameObject* object = AreaSaveMessageFind(m_aGameObjects[i]);
        if (object == nullptr) {
            continue;
        }
        if (CQVSWaypoint* waypoint = object->AsQVSWaypoint()) {
            if (waypoint->m_bHasMapNote) {
                notes.push_back(waypoint);
            }
        } else if (CQVSSoundObject* sound = object->AsQVSSoundObject()) {
            sounds.push_back(sound);
        } else if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
            // Two separate tests, not a choice: a static placeable with its light on goes into
            // both lists and is sent twice.
            if (placeable->GetLightIsOn()) {
                lit.push_back(placeable);
            }
            if (placeable->m_bStatic) {
                statics.push_back(placeable);
            }
        }
    }
    PutInt(out, static_cast<int32_t>(notes.size()));
    for (CQVSWaypoint* note : notes) {
        PutId(out, note->m_idSelf);
        PutVector(out, note->m_vPosition);
        // A disabled note is still sent, with its flag at 0.
        PutBool(out, note->m_bMapNoteEnabled);
        PutLocString(out, note->m_sMapNote, PlayerLanguage(player));
    }
    PutMapPins(out, player != nullptr ? player->GetGameObject() : nullptr, m_idSelf);
    // The counts of sounds, lit placeables and statics are WORDs, whereas notes and pins use INT
    // counts.
    PutWord(out, static_cast<uint16_t>(sounds.size()));
    for (CQVSSoundObject* sound : sounds) {
        sound->PackIntoMessage(out);
    }
    PutWord(out, static_cast<uint16_t>(lit.size()));
    for (CQVSPlaceable* placeable : lit) {
        PutId(out, placeable->m_idSelf);
        PutInt(out, static_cast<int32_t>(placeable->m_nAppearance));
        PutVector(out, placeable->m_vPosition);
    }
    PutWord(out, static_cast<uint16_t>(statics.size()));
    // An entry here is a lit placeable's 24 bytes (id 8, appearance 4, position 12) plus 12 for
    // the orientation, 36 in all.
    for (CQVSPlaceable* placeable : statics) {
        PutId(out, placeable->m_idSelf);
        PutInt(out, static_cast<int32_t>(placeable->m_nAppearance));
        PutVector(out, placeable->m_vPosition);
        PutVector(out, placeable->m_vOrientation);
    }
}
