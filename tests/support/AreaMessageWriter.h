#pragma once
// The body of the area message after its head, as the client area reads it:
// little-endian fields, object ids of 8 bytes in their client form,
// strings as a 32-bit length and the bytes, resource names of 16 bytes and
// localised strings as a BOOL 0 and a string. Counts are written as given,
// so a test can write counts that do not match the entries.
#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

class BodyWriter {
public:
    void Byte(uint8_t v) { m_bytes.push_back(v); }
    void Word(uint16_t v);
    void Dword(uint32_t v);
    void Int(int32_t v) { Dword(static_cast<uint32_t>(v)); }
    void Bool(int v) { Dword(v != 0 ? 1u : 0u); }
    void Float(float v);
    void Vector3(float x, float y, float z);
    void Id(uint64_t id);
    void String(const std::string& text);
    void ResRef(const std::string& name);
    void LocString(const std::string& text);

    std::vector<uint8_t> m_bytes;
};

struct AreaSound {
    uint64_t id;
    float x, y, z;
    std::vector<std::string> sounds;
};

struct AreaAttachedSound {
    std::string room, part, event, sound;
};

struct AreaPin {
    uint64_t id;
    float x, y, z;
    int enabled;
    std::string note;
};

struct AreaNumberedPin {
    int32_t number;
    std::string note;
    float x, y, z;
};

struct AreaPlaceable {
    uint64_t id;
    int32_t row;
    float x, y, z;
    float ox, oy, oz;
};

struct AreaBody {
    uint64_t id = 0x80000005;
    std::string resRef = "area01";
    std::string name = "Docks";
    uint8_t miniGame = 0;
    uint32_t moonAmbient = 0x00102030, moonDiffuse = 0x00405060, moonFogColor = 0x00000000;
    float moonFogNear = 10.0f, moonFogFar = 100.0f;
    uint32_t sunAmbient = 0x00FF8000, sunDiffuse = 0x00FFFFFF, sunFogColor = 0x00336699;
    float sunFogNear = 20.0f, sunFogFar = 200.0f;
    uint8_t sunFogOn = 1;
    uint8_t dayNightCycle = 1, isNight = 0;
    uint32_t dynAmbient = 0x00010203;
    uint8_t shadowOpacity = 60;
    uint8_t timeOfDay = 1;
    uint32_t msIntoState = 0;
    uint8_t hour = 13, day = 2, month = 3;
    uint32_t year = 3951;
    uint8_t dawnHour = 6, duskHour = 18;
    uint8_t chanceLightning = 0, windPower = 1, weatherType = 0;
    int weatherActive = 0;
    uint8_t chanceRain = 0;
    std::vector<std::string> roomAudioNames;
    int64_t roomAudioCount = -2;  // -2: the number of names
    std::vector<AreaAttachedSound> attached;
    int32_t bspWidth = 4, bspHeight = 4;
    std::vector<AreaPin> pins;
    int64_t pinCount = -2;
    std::vector<AreaNumberedPin> numbered;
    std::vector<AreaSound> sounds;
    int64_t soundCount = -2;
    std::vector<AreaPlaceable> lights;
    std::vector<AreaPlaceable> statics;
};

std::vector<uint8_t> WriteAreaBody(const AreaBody& body);

}  // namespace qeltest
