/*
 * Serialises an AreaBody into the flat byte vector of an area message. WriteAreaBody drives one
 * BodyWriter from the first field to the last, and every write appends to m_bytes; the wider
 * writes break down into Byte calls, except that String inserts its text directly. No field
 * carries a tag, so the order of the calls alone fixes where a value lands: adding, dropping or
 * resizing one field shifts everything after it.
 */
#include "AreaMessageWriter.h"

#include <cstring>

namespace qeltest {

void BodyWriter::Word(uint16_t v) {
    Byte(static_cast<uint8_t>(v));
    Byte(static_cast<uint8_t>(v >> 8));
}

void BodyWriter::Dword(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void BodyWriter::Float(float v) {
    // The bit pattern is copied with memcpy because reading a float through an integer pointer
    // would break the aliasing rules. 1.0f becomes 0x3F800000 and goes out as 00 00 80 3F.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Dword(bits);
}

void BodyWriter::Vector3(float x, float y, float z) {
    Float(x);
    Float(y);
    Float(z);
}

void BodyWriter::Id(uint64_t id) {
    // The low half goes first, which keeps all eight bytes little-endian: 0x80000005 is written as
    // 05 00 00 80 00 00 00 00.
    Dword(static_cast<uint32_t>(id));
    Dword(static_cast<uint32_t>(id >> 32));
}

void BodyWriter::String(const std::string& text) {
    Dword(static_cast<uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void BodyWriter::ResRef(const std::string& name) {
    // The field is 16 bytes whatever the name. "envmap" gives six letters and ten zeros, a longer
    // name is cut, and a name of exactly 16 characters has no terminating zero.
    for (size_t i = 0; i < 16; ++i) {
        Byte(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
    }
}

void BodyWriter::LocString(const std::string& text) {
    Bool(0);
    String(text);
}

std::vector<uint8_t> WriteAreaBody(const AreaBody& b) {
    BodyWriter w;
    w.Id(b.id);
    w.ResRef(b.resRef);
    w.LocString(b.name);
    w.Int(1);
    w.Int(2);
    w.Int(3);
    w.Dword(0);  // flags
    w.Int(0);    // camera style
    w.ResRef("envmap");
    w.Byte(b.miniGame);
    w.Dword(b.moonAmbient);
    w.Dword(b.moonDiffuse);
    w.Byte(0);
    w.Dword(b.moonFogColor);
    w.Float(b.moonFogNear);
    w.Float(b.moonFogFar);
    w.Bool(0);
    w.Dword(b.sunAmbient);
    w.Dword(b.sunDiffuse);
    w.Byte(b.sunFogOn);
    w.Dword(b.sunFogColor);
    w.Float(b.sunFogNear);
    w.Float(b.sunFogFar);
    w.Bool(1);
    w.Byte(b.dayNightCycle);
    w.Byte(b.isNight);
    w.Dword(b.dynAmbient);
    w.Byte(0);
    w.Byte(b.shadowOpacity);
    // Ambient block: three flags, delay, five rows, two volumes.
    for (int i = 0; i < 3; ++i) {
        w.Bool(1);
    }
    // The delay gets 0 and the five rows 1 to 5, so no two of the six fields hold the same value.
    for (int i = 0; i < 6; ++i) {
        w.Int(i);
    }
    w.Byte(80);
    w.Byte(40);
    w.Byte(b.timeOfDay);
    w.Dword(b.msIntoState);
    w.Byte(b.hour);
    w.Byte(b.day);
    w.Byte(b.month);
    w.Dword(b.year);
    w.Byte(b.dawnHour);
    w.Byte(b.duskHour);
    w.ResRef("grass01");
    w.Float(0.5f);
    w.Float(1.5f);
    w.Dword(0x00FFFFFF);
    w.Dword(0x00808080);
    w.Dword(0);
    for (int i = 0; i < 4; ++i) {
        w.Float(0.25f);
    }
    w.Byte(b.chanceLightning);
    w.Byte(b.windPower);
    w.Byte(b.weatherType);
    w.Bool(b.weatherActive);
    w.Byte(b.chanceRain);
    w.Float(0.2f);
    // Only -2 selects the real size; any other value, 0 and -1 included, is written as it stands
    // while the loop still writes every name. With two names and a count of 5, the field says 5
    // and two entries follow.
    w.Int(static_cast<int32_t>(b.roomAudioCount == -2 ? int64_t(b.roomAudioNames.size()) : b.roomAudioCount));
    for (size_t i = 0; i < b.roomAudioNames.size(); ++i) {
        w.String(b.roomAudioNames[i]);
        w.Int(static_cast<int32_t>(10 + i));
        w.Float(0.5f);
    }
    w.Int(static_cast<int32_t>(b.attached.size()));
    for (const AreaAttachedSound& a : b.attached) {
        w.String(a.room);
        w.Bool(1);
        w.String(a.part);
        w.String(a.event);
        w.ResRef(a.sound);
    }
    w.Dword(0);
    w.Int(b.bspWidth);
    w.Int(b.bspHeight);
    w.Int(static_cast<int32_t>(b.pinCount == -2 ? int64_t(b.pins.size()) : b.pinCount));
    for (const AreaPin& p : b.pins) {
        w.Id(p.id);
        w.Vector3(p.x, p.y, p.z);
        w.Bool(p.enabled);
        w.LocString(p.note);
    }
    w.Int(static_cast<int32_t>(b.numbered.size()));
    for (const AreaNumberedPin& p : b.numbered) {
        w.Int(p.number);
        w.String(p.note);
        w.Vector3(p.x, p.y, p.z);
    }
    // This count is 16 bits wide, unlike the two overridable counts above, so a soundCount of -1
    // goes out as 0xFFFF.
    w.Word(static_cast<uint16_t>(b.soundCount == -2 ? int64_t(b.sounds.size()) : b.soundCount));
    // Each sound takes 86 bytes plus 16 per resource name. Just the id, the position and the names
    // come from the entry; the rest are constants.
    for (const AreaSound& s : b.sounds) {
        w.Id(s.id);
        w.Bool(1);
        w.Bool(1);
        w.Bool(1);
        w.Byte(100);
        w.Byte(0);
        w.Byte(0);
        w.Float(0.0f);
        w.Float(0.0f);
        w.Dword(0xFFFFFF);
        w.Byte(0);
        w.Dword(1000);
        w.Dword(0);
        w.Float(1.0f);
        w.Float(30.0f);
        w.Bool(1);
        w.Bool(0);
        w.Bool(0);
        w.Float(0.0f);
        w.Float(0.0f);
        w.Vector3(s.x, s.y, s.z);
        w.Word(static_cast<uint16_t>(s.sounds.size()));
        for (const std::string& name : s.sounds) {
            w.ResRef(name);
        }
    }
    w.Word(static_cast<uint16_t>(b.lights.size()));
    // Lights and statics share one struct, but a light leaves out ox, oy and oz: 24 bytes an entry
    // against 36 for a static.
    for (const AreaPlaceable& p : b.lights) {
        w.Id(p.id);
        w.Int(p.row);
        w.Vector3(p.x, p.y, p.z);
    }
    w.Word(static_cast<uint16_t>(b.statics.size()));
    for (const AreaPlaceable& p : b.statics) {
        w.Id(p.id);
        w.Int(p.row);
        w.Vector3(p.x, p.y, p.z);
        w.Vector3(p.ox, p.oy, p.oz);
    }
    return w.m_bytes;
}

}  // namespace qeltest
