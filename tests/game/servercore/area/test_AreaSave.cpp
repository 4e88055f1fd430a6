/*
 * Checks how an area is written out, both as the GIT of a save game and as the message sent to a
 * client. The save tests put objects into an area, write its GIT into a capsule, serve that
 * capsule to the resource manager, and read it back as raw fields or by loading the area again.
 * The message tests compare packed bytes and offsets, so they fix the order and width of the
 * fields. Shared hooks and the server's message are replaced in SetUp and put back in TearDown.
 */
#include <cstring>
#include <map>

#include "AreaWorld.h"
#include "CERFFile.h"
#include "CGameObjectArray.h"
#include "CQVSAreaMap.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSSoundObject.h"
#include "CQVSStore.h"
#include "CQVSTrigger.h"
#include "CQVSWaypoint.h"
#include "CResList.h"
#include "CSaveGameServices.h"
#include "CServerQelAppInternal.h"

namespace areatest {
namespace {

// The hooks below are plain functions and cannot capture, so they compare against these ids. SetUp
// clears both, and a test sets one to the id of a creature it has added.
uint64_t gPlayerCharacter = 0;
uint64_t gPartyMember = 0;

// The bytes written so far (no message was started, so no header).
class RecordingMessage : public CQVSMessage {
public:
    std::vector<uint8_t> Bytes() const { return {m_pWriteBuffer, m_pWriteBuffer + m_nWriteLength}; }
};

// Reads four bytes with the lowest first, so 00 00 80 3F gives 0x3F800000. The cast keeps a top
// byte of 0x80 or more from being shifted into the sign of an int. The caller must make sure that
// four bytes are there.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

class AreaSaveTest : public AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        gPlayerCharacter = gPartyMember = 0;
        g_cSaveGameServices = CSaveGameServices{};
        // The creature calls are shared by all objects, so the whole set is kept for TearDown.
        // Only IsPartyMember is replaced in the copy.
        savedCreatureCalls = CQVSObject::GetCreatureCalls();
        CQVSObject::CreatureCalls creatures = savedCreatureCalls;
        creatures.IsPartyMember = [](CQVSObject* c) { return int(c->m_idSelf == gPartyMember); };
        CQVSObject::SetCreatureCalls(creatures);
        CQVSArea::SaveCalls& calls = CQVSArea::s_cSaveCalls;
        calls = CQVSArea::SaveCalls{};
        calls.IsPlayerCharacter = [](CQVSCreature* c) { return int(c->m_idSelf == gPlayerCharacter); };
        // Reports success without reading the record, so the load test does not depend on a full
        // creature record.
        g_cQVSAreaServices.CreatureLoad = [](CQVSCreature*, CResGFF*, CResStruct*, int) { return 1; };
        ownMessage = Internal()->m_pQVSMessage;
        // The server now writes into the fixture's own message. TearDown must put the former
        // pointer back before that member is destroyed.
        Internal()->m_pQVSMessage = &message;
    }
    void TearDown() override {
        Internal()->m_pQVSMessage = ownMessage;
        // Only tests that asked for a map have a module. It leaves the object array before it is
        // deleted, so that its id does not lead to freed memory.
        if (module != nullptr) {
            Internal()->m_pGameObjectArray->Delete(module->m_idSelf);
            Internal()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
            delete module;
        }
        CQVSObject::SetCreatureCalls(savedCreatureCalls);
        CQVSArea::s_cSaveCalls = CQVSArea::SaveCalls{};
        g_cSaveGameServices = CSaveGameServices{};
        AreaTest::TearDown();
    }

    // The area's static file holds nothing but an empty top-level struct, so what a test sees in
    // the area was set by the test or read from the GIT.
    CQVSArea* Area(const char* name) {
        WriteData(std::string(name) + ".are", WriteGff("ARE ", [](CResGFF&, CResStruct&) {}));
        return NewArea(name);
    }
    // The object needs its id, from Put, before the area can take it in by that id. The x given
    // here also sets the objects apart in the checks.
    uint64_t Add(CQVSArea* area, CQVSObject* object, float x) {
        uint64_t id = Put(object, x);
        object->SetAreaId(area->m_idSelf);
        EXPECT_EQ(area->AddObjectToArea(id, 0), 1);
        return id;
    }
    // Writes the area's GIT into a capsule and serves the capsule.
    void SaveAndServe(CQVSArea* area, CQelArrayList<uint64_t>* playerIds) {
        CERFFile erf;
        ASSERT_TRUE(erf.Create("AREATEST:capsule"));
        erf.SetVersion("MOD V1.0");
        ASSERT_TRUE(erf.WriteHeader() && erf.WriteStringTable() && erf.SetNumEntries(1));
        ASSERT_EQ(g_cSaveGameServices.SaveGIT(area, &erf, CQelString("tmpgit"), playerIds), 1);
        ASSERT_TRUE(erf.Finish());
        ASSERT_EQ(g_pQelResMan->AddEncapsulatedResourceFile("AREATEST:capsule", 1), 1);
    }
    // Builds the module that owns the area map. It has to be entered in the object array and named
    // as the server's module before saving, because the area reaches the map through the server.
    // TearDown removes it.
    CQVSAreaMap* MapOf10Columns() {
        module = new CQVSModule(CQelString("mod"), 0);
        uint64_t id = CGameObject::INVALID_OBJECT_ID;
        EXPECT_EQ(Internal()->m_pGameObjectArray->AddInternalObject(id, module, 0),
                  CGameObjectArray::SUCCESS);
        module->m_idSelf = id;
        Internal()->m_oidModule = id;
        module->GetAreaMap()->Initialize(1, 10, 0, 0, 0, 0.0f, 0.0f, 50.0f, 50.0f, 100, 100, 1);
        return module->GetAreaMap();
    }
    // The pack's tail: everything after the ambient sound block.
    std::vector<uint8_t> Tail(CQVSArea* area, CQVSPlayer* player) {
        // The player may be null, in which case there are no map pins of his to send.
        std::vector<uint8_t> tail;
        area->PackAreaTail(player, tail);
        return tail;
    }

    RecordingMessage message;
    CQVSMessage* ownMessage = nullptr;
    CQVSModule* module = nullptr;
    CQVSObject::CreatureCalls savedCreatureCalls{};
};

// Writer: what each list holds, the caller's player characters, the map.
TEST_F(AreaSaveTest, ListsSkipPartyAndCorpsesAndHandOverPlayerCharacters) {
    CQVSArea* area = Area("savearea");
    uint64_t kept = Add(area, new CQVSCreature(), 1.0f);
    // The hook compares ids, so this creature becomes the party member as soon as the id is
    // stored. The next line does the same for the player character.
    gPartyMember = Add(area, new CQVSCreature(), 2.0f);
    gPlayerCharacter = Add(area, new CQVSCreature(), 3.0f);
    CQVSPlaceable* corpse = new CQVSPlaceable();
    corpse->m_bIsCorpse = 1;
    Add(area, corpse, 4.0f);
    uint64_t chest = Add(area, new CQVSPlaceable(), 5.0f);
    uint64_t door = Add(area, new CQVSDoor(), 6.0f);
    CQVSAreaMap* areaMap = MapOf10Columns();
    uint32_t words = 0;
    int32_t columns = 0, rows = 0;
    ASSERT_NE(areaMap->GetMapData(words, columns, rows), nullptr);
    CQelArrayList<uint64_t> players;
    SaveAndServe(area, &players);
    ASSERT_EQ(players.m_nCount, 1);
    // The player character is handed to the caller instead of being saved with the area, and so is
    // missing from the Creature List below.
    EXPECT_EQ(players[0], gPlayerCharacter);

    // The GIT is found under the area's own name, although SaveGIT was also given the name tmpgit.
    CResGFF git(2023, "GIT ", CResRef("savearea"));
    ASSERT_TRUE(git.m_bLoaded);
    CResStruct top;
    git.GetTopLevelStruct(&top);
    struct Case {
        const char* label;
        uint32_t structId;
        std::vector<uint64_t> ids;
    };
    // A list must be present even when it is empty, and its elements carry the struct id shown
    // here. The party member, player character and corpse were all added to the area, so their
    // absence shows that they were left out on purpose.
    const Case cases[] = {{"Creature List", 4, {kept}}, {"List", 0, {}},
                          {"Door List", 8, {door}},     {"TriggerList", 1, {}},
                          {"Encounter List", 7, {}},    {"WaypointList", 5, {}},
                          {"SoundList", 6, {}},         {"Placeable List", 9, {chest}},
                          {"StoreList", 11, {}},        {"AreaEffectList", 13, {}}};
    int found = 0;
    for (const Case& c : cases) {
        CResList list;
        ASSERT_TRUE(git.GetList(&list, &top, c.label)) << c.label;
        ASSERT_EQ(git.GetListCount(&list), c.ids.size()) << c.label;
        for (uint32_t i = 0; i < c.ids.size(); ++i) {
            CResStruct element;
            ASSERT_TRUE(git.GetListElement(&element, &list, i));
            EXPECT_EQ(git.GetElementType(&element), c.structId) << c.label;
            // The field is 32 bits wide, so only the low half of the 64-bit id can be compared.
            EXPECT_EQ(git.ReadFieldDWORD(&element, "ObjectId", found, 0), uint32_t(c.ids[i])) << c.label;
        }
    }
    CResStruct map;
    ASSERT_TRUE(git.GetStructFromStruct(&map, &top, "AreaMap"));
    // The size is stored in bytes while GetMapData counts 32-bit words, hence the factor of 4.
    EXPECT_EQ(git.ReadFieldDWORD(&map, "AreaMapDataSize", found, 0), 4 * words);
    EXPECT_EQ(git.ReadFieldINT(&map, "AreaMapResX", found, 0), columns);
    CResStruct properties;
    EXPECT_TRUE(git.GetStructFromStruct(&properties, &top, "AreaProperties"));
    CResList cameras;
    EXPECT_TRUE(git.GetList(&cameras, &top, "CameraList"));
}

TEST_F(AreaSaveTest, SavedObjectsLoadBackWithTheirIdsAndPlaces) {
    // Creature and store records belong to their own kinds; these write the place only.
    g_cSaveGameServices.SaveCreature = [](CQVSCreature* c, CResGFF* gff, CResStruct* s) {
        return gff->WriteFieldFLOAT(s, c->m_vPosition.x, "XPosition");
    };
    CQVSArea::s_cSaveCalls.SaveStore = [](CQVSStore* store, CResGFF* gff, CResStruct* s) {
        return gff->WriteFieldFLOAT(s, store->m_vPosition.x, "XPosition");
    };
    CQVSArea* area = Area("roundtrip");
    // These values differ from one another, so fields mixed up on the way through the file would
    // show.
    area->m_nWeatherKind = 1;
    area->m_bWeatherStarted = 1;
    area->m_nStealthXPMax = 40;
    struct Saved {
        uint64_t id;
        float x;
        uint8_t type;
    };
    std::vector<Saved> saved;
    CQVSObject* objects[] = {new CQVSCreature(), new CQVSDoor(),        new CQVSTrigger(),
                             new CQVSWaypoint(), new CQVSSoundObject(), new CQVSPlaceable(),
                             new CQVSStore()};
    // The seven objects stand at x = 1.0, 2.5 and so on up to 10.0. No two share a place, so a
    // swapped pair cannot go unnoticed.
    float x = 1.0f;
    for (CQVSObject* object : objects) {
        saved.push_back({Add(area, object, x), x, object->m_nObjectType});
        x += 1.5f;
    }
    SaveAndServe(area, nullptr);
    // The old objects and the area must be gone before loading, because the loaded objects take
    // the same ids again. Clearing areas keeps the fixture from deleting this area a second time.
    area->ClearObjects();
    areas.clear();
    delete area;

    CQVSArea* loaded = Area("roundtrip");
    ASSERT_EQ(loaded->LoadArea(1), 1);
    EXPECT_EQ(loaded->m_nWeatherKind, 1);
    EXPECT_EQ(loaded->m_bWeatherStarted, 1);
    EXPECT_EQ(loaded->m_nStealthXPMax, 40u);
    std::vector<uint64_t> order = Order(loaded);
    ASSERT_EQ(order.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        // Ids are compared position by position, so the order within the area has to survive as
        // well as the set of objects.
        EXPECT_EQ(order[i], saved[i].id) << i;
        CQVSObject* object = server->GetGameObject(order[i])->AsQVSObject();
        ASSERT_NE(object, nullptr);
        EXPECT_FLOAT_EQ(object->m_vPosition.x, saved[i].x) << i;
        EXPECT_EQ(object->m_nObjectType, saved[i].type) << i;
    }
}

TEST_F(AreaSaveTest, TheSaveCodeLearnsThePlayersAreaName) {
    CQVSArea* area = Area("named");
    area->m_lsName.AddString(0, CQelString("Docks"));
    CQVSPlayer player(1);
    player.m_nLanguage = 0;
    // With no creature there is no area to name, and the answer is an empty string rather than a
    // failure.
    EXPECT_STREQ(g_cSaveGameServices.GetPlayerAreaName(&player).CStr(), "") << "no creature";
    CQVSCreature* creature = new CQVSCreature();
    Add(area, creature, 1.0f);
    // From here the name can be found by way of the player's creature, which was added to the
    // area. The player's language 0 matches the string stored under 0.
    player.SetGameObject(creature);
    EXPECT_STREQ(g_cSaveGameServices.GetPlayerAreaName(&player).CStr(), "Docks");
}

TEST_F(AreaSaveTest, MessageWithoutAWriterSendsNothing) {
    CQVSArea* area = Area("nomsg");
    // The result 0 tells the caller that nothing was written. With a message in place the same
    // call returns 1 and leaves bytes behind.
    Internal()->m_pQVSMessage = nullptr;
    EXPECT_EQ(area->PackAreaIntoMessage(0, 0, 0, nullptr), 0);
    Internal()->m_pQVSMessage = &message;
    EXPECT_EQ(area->PackAreaIntoMessage(0, 0, 0, nullptr), 1);
    EXPECT_FALSE(message.Bytes().empty());
}

TEST_F(AreaSaveTest, MessageHeadGoldenBytes) {
    CQVSArea* area = Area("gold");
    area->m_lsName.AddString(0, CQelString("Hi"));
    area->m_nFlags = 1;
    area->m_nCameraStyle = 2;
    area->m_cDefaultEnvMap = CResRef("env");
    area->m_bMiniGame = 1;
    area->m_nMoonAmbientColor = 0x11223344;
    area->m_fMoonFogFar = 1.0f;
    area->m_bMoonShadows = 1;
    area->m_nShadowOpacity = 0x77;
    std::vector<uint8_t> head;
    area->PackAreaHead(1.9f, -2.5f, 3.0f, head);
    const uint32_t id = uint32_t(area->m_idSelf);
    // The low 32 bits of the id come first with their top bit set, then four zero bytes. Resource
    // names are padded with zeros to 16 bytes: gold takes 4 + 12, env 3 + 13. The text is a 0 for
    // own text, a length of 2 and the letters. Entry coordinates lose their fraction towards zero,
    // so 1.9 becomes 1 and -2.5 becomes -2, stored as FE FF FF FF.
    std::vector<uint8_t> expected = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t((id >> 24) | 0x80),
                                     0, 0, 0, 0,  // id in the client's form
                                     'g', 'o', 'l', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // name
                                     0, 0, 0, 0, 2, 0, 0, 0, 'H', 'i',  // "Name": own text, not a reference
                                     1,
                                     0,
                                     0,
                                     0,
                                     0xFE,
                                     0xFF,
                                     0xFF,
                                     0xFF,
                                     3,
                                     0,
                                     0,
                                     0,  // entry
                                     1,
                                     0,
                                     0,
                                     0,
                                     2,
                                     0,
                                     0,
                                     0,  // flags, camera
                                     'e',
                                     'n',
                                     'v',
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0,  // env map
                                     1,  // mini-game
                                     0x44,
                                     0x33,
                                     0x22,
                                     0x11};  // moon ambient
    ASSERT_GE(head.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(head.begin(), head.begin() + expected.size()), expected);
    // Moon diffuse, fog on, fog colour, fog near, then fog far 1.0 and shadows as a 32-bit 1.
    size_t far = expected.size() + 4 + 1 + 4 + 4;
    EXPECT_EQ(Get32(head, far), 0x3F800000u);
    EXPECT_EQ(Get32(head, far + 4), 1u);
    EXPECT_EQ(head.back(), 0x77);
    // The expected block is 75 bytes, so fog far stands at 75 + 13 = 88. With its 8 bytes for fog
    // and shadows and the 33 that follow, the head is 129 bytes long. A field added, dropped or
    // widened changes this sum.
    EXPECT_EQ(head.size(), far + 8 + 4 + 4 + 1 + 4 + 4 + 4 + 4 + 1 + 1 + 4 + 1 + 1);
}

// Offsets into the tail of a roomless area.
const size_t kWeather = 68;
const size_t kNotes = 98;

TEST_F(AreaSaveTest, AWeatherOverrideIsSentAsStarted) {
    // An override of 255 stands for none, and the area's own kind and started flag are sent. Other
    // values replace the kind and send started as 1, even if the area's weather has not begun.
    // Zero is a real override: {0, 1, 1} sends kind 0, still as started.
    struct Case {
        uint8_t override, kind;
        int started;
        uint8_t sentKind;
        uint32_t sentStarted;
    } cases[] = {{255, 1, 0, 1, 0}, {255, 2, 1, 2, 1}, {2, 1, 0, 2, 1}, {0, 1, 1, 0, 1}};
    CQVSArea* area = Area("weather");
    for (const Case& c : cases) {
        area->m_nWeatherOverride = c.override;
        area->m_nWeatherKind = c.kind;
        area->m_bWeatherStarted = c.started;
        // Packed without a player, since weather belongs to the area.
        std::vector<uint8_t> tail = Tail(area, nullptr);
        EXPECT_EQ(tail[kWeather], c.sentKind) << int(c.override);
        EXPECT_EQ(Get32(tail, kWeather + 1), c.sentStarted) << int(c.override);
    }
}

TEST_F(AreaSaveTest, MapNotesAreCountedAsSentAndPinsRunUpToTheTotal) {
    CQVSArea* area = Area("pins");
    // Waypoints 0 and 2 have a note and 1 has none, so the count sent must be 2, not the 3
    // waypoints in the area.
    for (int i = 0; i < 3; ++i) {
        CQVSWaypoint* waypoint = new CQVSWaypoint();
        waypoint->m_bHasMapNote = i != 1;
        Add(area, waypoint, float(i));
    }
    CQVSCreature* creature = new CQVSCreature();
    Put(creature, 0.0f);
    CQVSPlayer player(1);
    player.SetGameObject(creature);
    const uint64_t here = area->m_idSelf;
    CQVSScriptVarTable& locals = creature->m_ScriptVars;
    // The total of 3 is taken as the last pin number, not as a count, so pins 0 to 3 are looked
    // at. This is why the loop below stores four.
    locals.SetInt(CQelString("VQ_TOTAL_MAP_PINS"), 3, 0);
    const struct {
        const char* text;
        uint64_t area;
    } entries[] = {{"zero", here}, {"", here}, {"away", 12345}, {"last", here}};
    for (int i = 0; i < 4; ++i) {
        locals.SetString(CQelString(("VQ_MAP_PIN_NTRY_" + std::to_string(i)).c_str()), CQelString(entries[i].text));
        locals.SetObject(CQelString(("VQ_MAP_PIN_AREA_" + std::to_string(i)).c_str()), entries[i].area);
    }
    // Only pin 3 has an x, and 2.5 is 0x40200000 as float bits. Pin 0 has none stored and is sent
    // as 0.
    locals.SetFloat(CQelString("VQ_MAP_PIN_XPOS_3"), 2.5f);
    std::vector<uint8_t> tail = Tail(area, &player);
    ASSERT_EQ(Get32(tail, kNotes), 2u);
    size_t at = kNotes + 4;
    for (int note = 0; note < 2; ++note) {
        // With the two words of the empty text, a note takes 24 + 8 = 32 bytes, so the pin count
        // stands at 98 + 4 + 64 = 166.
        at += 8 + 12 + 4;  // id, position, enabled
        EXPECT_EQ(Get32(tail, at), 0u) << "own text, not a reference";
        EXPECT_EQ(Get32(tail, at + 4), 0u) << "an empty text";
        at += 8;
    }
    ASSERT_EQ(Get32(tail, at), 2u) << "pins 0 and 3";
    at += 4;
    struct Pin {
        uint32_t number;
        std::string text;
        uint32_t x;
    } pins[] = {{0, "zero", 0}, {3, "last", 0x40200000}};
    for (const Pin& pin : pins) {
        EXPECT_EQ(Get32(tail, at), pin.number);
        // The text has its own length in front and no padding, so the next offset depends on it.
        // For a text of 4 letters the pin takes 8 + 4 + 12 = 24 bytes.
        uint32_t length = Get32(tail, at + 4);
        EXPECT_EQ(std::string(tail.begin() + at + 8, tail.begin() + at + 8 + length), pin.text);
        at += 8 + length;
        EXPECT_EQ(Get32(tail, at), pin.x);
        at += 12;
    }
    // Two pins of 24 bytes from offset 170 end at 218, and the last six bytes make 224. A stray
    // byte anywhere in the notes or pins would break this sum.
    EXPECT_EQ(tail.size(), at + 2 + 2 + 2) << "no sound objects or placeables";
}

}  // namespace
}  // namespace areatest
