/*
 * Checks how the server turns ids into objects: typed lookups, the area cache, players and
 * administrators by player id, client ids and factions. The last test works on a standalone object
 * table and covers how ids are given out, how colliding ids live together and who owns an object
 * after it is entered or removed. Throughout, 0x7F000000 serves as the id that names no object;
 * the table refuses to store anything under it.
 */
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSDoor.h"
#include "CQVSPlayer.h"
#include "CQVSSysAdmin.h"
#include "ServerFixture.h"

namespace servertest {
namespace {

// Answers every cast with a marker, so a lookup gives non-null exactly when
// it lets the type byte through.
class AnyKind : public CGameObject {
public:
    explicit AnyKind(uint8_t type) : CGameObject(type) {}
    // The cast keeps the object's address, so a lookup result can be compared with the object
    // itself. The object is not really a T, so the pointer may only be compared and never used to
    // reach members.
    template <typename T>
    T* Marker() {
        return reinterpret_cast<T*>(this);
    }
    CQVSArea* AsQVSArea() override { return Marker<CQVSArea>(); }
    CQVSCreature* AsQVSCreature() override { return Marker<CQVSCreature>(); }
    CQVSItem* AsQVSItem() override { return Marker<CQVSItem>(); }
    CQVSTrigger* AsQVSTrigger() override { return Marker<CQVSTrigger>(); }
    CQVSPlaceable* AsQVSPlaceable() override { return Marker<CQVSPlaceable>(); }
    CQVSDoor* AsQVSDoor() override { return Marker<CQVSDoor>(); }
    CQVSAreaOfEffectObject* AsQVSAreaOfEffectObject() override { return Marker<CQVSAreaOfEffectObject>(); }
    CQVSWaypoint* AsQVSWaypoint() override { return Marker<CQVSWaypoint>(); }
    CQVSEncounter* AsQVSEncounter() override { return Marker<CQVSEncounter>(); }
    CQVSStore* AsQVSStore() override { return Marker<CQVSStore>(); }
    CQVSSoundObject* AsQVSSoundObject() override { return Marker<CQVSSoundObject>(); }
};

class LookupTest : public ServerTest {
protected:
    // Server objects and areas enter the table themselves; other game
    // objects are entered here.
    uint64_t Add(CGameObject* object) {
        // An object that the table already returns for its own id has been entered by its
        // constructor, and adding it again would be a second entry under another id.
        if (Internal()->GetGameObject(object->m_idSelf) == object) {
            return object->m_idSelf;
        }
        uint64_t id = 0;
        // The fatal ASSERT form contains a plain return and would not compile in a function that
        // returns a value, hence EXPECT.
        EXPECT_EQ(Internal()->m_pGameObjectArray->AddInternalObject(id, object, 0),
                  CGameObjectArray::SUCCESS);
        return id;
    }
};

TEST_F(LookupTest, ATypedLookupGivesNullForAnyOtherType) {
    struct Lookup {
        uint8_t type;
        // The lookups return different pointer types. Wrapping each in a lambda that returns void*
        // gives them one signature, so a single table and loop can cover them all.
        void* (*find)(CServerQelApp* s, uint64_t id);
    };
    const Lookup lookups[] = {
        {4, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetAreaByGameObjectID(id); }},
        {5, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetCreatureByGameObjectID(id); }},
        {6, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetItemByGameObjectID(id); }},
        {7, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetTriggerByGameObjectID(id); }},
        {9, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetPlaceableByGameObjectID(id); }},
        {10, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetDoorByGameObjectID(id); }},
        {11, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetAreaOfEffectByGameObjectID(id); }},
        {12, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetWaypointByGameObjectID(id); }},
        {13, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetEncounterByGameObjectID(id); }},
        {14, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetStoreByGameObjectID(id); }},
        {16, [](CServerQelApp* s, uint64_t id) -> void* { return s->GetSoundObjectByGameObjectID(id); }},
    };
    // Runs past the listed types on both sides and through the gaps at 8 and 15, for which every
    // lookup must give null. Type 10, for example, is found by the door lookup and by none of the
    // other ten.
    for (uint8_t type = 0; type <= 17; ++type) {
        AnyKind* object = new AnyKind(type);
        uint64_t id = Add(object);
        for (const Lookup& lookup : lookups) {
            SCOPED_TRACE("object type " + std::to_string(type) + ", lookup for " +
                         std::to_string(lookup.type));
            EXPECT_EQ(lookup.find(server, id), lookup.type == type ? static_cast<void*>(object) : nullptr);
        }
        // The untyped lookup finds the object whatever its type, so a null above comes from the
        // type check and not from a missing entry.
        EXPECT_EQ(server->GetGameObject(id), object);
    }
    EXPECT_EQ(server->GetDoorByGameObjectID(0x7F000000), nullptr);
}

// The first area lookup fills the cache, and the repeated one must give the same area with the
// cache in place. Asking for the door, which exists but is no area, must reset both the cached
// pointer and the cached id. If only one were reset, the two would no longer describe the same
// area.
TEST_F(LookupTest, ANonAreaIdClearsTheAreaCache) {
    CQVSArea* area = new CQVSArea();
    uint64_t areaId = Add(area);
    uint64_t doorId = Add(new CQVSDoor(0x7F000000));
    ASSERT_EQ(server->GetAreaByGameObjectID(areaId), area);
    EXPECT_EQ(Internal()->m_pAreaCache, area);
    EXPECT_EQ(server->GetAreaByGameObjectID(areaId), area);
    EXPECT_EQ(server->GetAreaByGameObjectID(doorId), nullptr);
    EXPECT_EQ(Internal()->m_pAreaCache, nullptr);
    EXPECT_EQ(Internal()->m_oidAreaCache, 0x7F000000u);
}

TEST_F(LookupTest, PlayersAndAdministratorsByPlayerId) {
    CQVSPlayer* player = new CQVSPlayer(7);
    player->m_oidNWSObject = 42;
    player->m_nLanguage = 2;
    // Id 7 belongs to both a player and an administrator, so the selector decides which is found;
    // id 8 is an administrator only.
    CQVSSysAdmin* admin7 = new CQVSSysAdmin(7);
    CQVSSysAdmin* admin8 = new CQVSSysAdmin(8);
    Internal()->m_lPlayerList.AddTail(player);
    Internal()->m_lSysAdminList.AddTail(admin7);
    Internal()->m_lSysAdminList.AddTail(admin8);
    struct Case {
        uint32_t id;
        int selector;
        void* expected;
    };
    // Selector 0 tries players first and then administrators: 7 gives the player, 8 gives admin8.
    // Selector 1 looks at players only, so 8 gives null, and selector 2 at administrators only, so
    // 7 gives admin7. Any other selector, such as 3 or -1, gives null even for a known id.
    const Case cases[] = {{7, 0, player}, {8, 0, admin8},  {7, 1, player},   {8, 1, nullptr},
                          {7, 2, admin7}, {7, 3, nullptr}, {7, -1, nullptr}, {9, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " selector " + std::to_string(c.selector));
        EXPECT_EQ(server->GetClientObjectByPlayerId(c.id, c.selector), c.expected);
    }
    EXPECT_EQ(server->GetClientObjectByObjectId(42), player);
    EXPECT_EQ(server->GetClientObjectByObjectId(0x7F000000), nullptr);
    EXPECT_EQ(server->GetPlayerLanguage(7), 2);
    // Id 8 is connected as an administrator but not as a player, so the language falls back to 0.
    EXPECT_EQ(server->GetPlayerLanguage(8), 0);
    EXPECT_EQ(server->GetPlayerCreatureId(), 0x7F000000u) << "player id 0 is not connected";
}

TEST_F(LookupTest, ClientIdsLoseBit31) {
    // Only bit 31 is cleared: 0x80000005 becomes 5, while 5 stays 5. 0x7F000000 does not have that
    // bit, so the id for no object passes through unchanged.
    const uint64_t cases[][2] = {{0x80000005, 5}, {5, 5}, {0xFFFFFFFF, 0x7FFFFFFF}, {0x7F000000, 0x7F000000}};
    for (const auto& c : cases) {
        EXPECT_EQ(server->ClientToServerObjectId(c[0]), c[1]);
    }
}

TEST_F(LookupTest, FactionOfObject) {
    CQVSDoor* door = new CQVSDoor(0x7F000000);
    door->m_nFactionId = 3;
    uint64_t doorId = Add(door);
    uint64_t waypointId = Add(new CGameObject(CGameObject::OBJECT_TYPE_WAYPOINT));
    struct Case {
        uint64_t id;
        int result;
        int32_t faction;
    };
    // The door has a faction, the waypoint exists but has none, and the last two ids name no
    // object. The three failures look alike to the caller: result 0 and no write.
    const Case cases[] = {{doorId, 1, 3}, {waypointId, 0, -77}, {0x7F000000, 0, -77}, {123456, 0, -77}};
    for (const Case& c : cases) {
        // Set again for every case, so that the 3 written for the door cannot be mistaken for a
        // later result. No faction here is -77, so the value shows that nothing was written.
        int32_t faction = -77;
        EXPECT_EQ(server->GetFactionOfObject(c.id, &faction), c.result);
        EXPECT_EQ(faction, c.faction) << "a failed lookup leaves the output untouched";
    }
}

TEST(GameObjectArray, IdsHashBucketsAndRanges) {
    CGameObjectArray table(1);
    uint64_t a = 0, b = 0, c = 0;
    CGameObject* objects[] = {new CGameObject(9), new CGameObject(9), new CGameObject(9)};
    ASSERT_EQ(table.AddInternalObject(a, objects[0], 0), CGameObjectArray::SUCCESS);
    ASSERT_EQ(table.AddInternalObject(b, objects[1], 0), CGameObjectArray::SUCCESS);
    ASSERT_EQ(table.AddInternalObject(c, objects[2], 1), CGameObjectArray::SUCCESS);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    // With 1 as the last argument the id comes from the top of the lower half of the range, not
    // from the count that gave 0 and 1.
    EXPECT_EQ(c, 0x7FFFFFFFu);
    EXPECT_EQ(objects[2]->m_idSelf, c);
    // Ids sharing a bucket (same low 12 bits, either half).
    const uint64_t shared[] = {4096 + 1, 8192 + 1, 0x80000001, 0x80001001};
    // With id 1 from above, five objects now share one bucket: 4097, 8193, 0x80000001 and
    // 0x80001001 all have 1 in their low 12 bits.
    for (uint64_t id : shared) {
        EXPECT_EQ(table.AddObjectAtPos(id, new CGameObject(9, id)), CGameObjectArray::SUCCESS);
    }
    // Stays outside the table for most of the test and belongs to the test until the last line
    // enters it, after which the table deletes it.
    CGameObject* spare = new CGameObject(9);
    CGameObject* entered = nullptr;
    ASSERT_EQ(table.GetGameObject(8192 + 1, entered), CGameObjectArray::SUCCESS);
    // The same object again makes no second entry (the second Delete below fails).
    EXPECT_EQ(table.AddObjectAtPos(8192 + 1, entered), CGameObjectArray::SUCCESS);
    EXPECT_EQ(table.AddObjectAtPos(0x7F000000, spare), CGameObjectArray::NOT_FOUND);
    // The pointer has to be fetched before Delete, because afterwards the table can no longer find
    // the object and it could not be freed.
    CGameObject* deleted = nullptr;
    ASSERT_EQ(table.GetGameObject(8192 + 1, deleted), CGameObjectArray::SUCCESS);
    EXPECT_EQ(table.Delete(8192 + 1), CGameObjectArray::SUCCESS);
    delete deleted;  // Delete leaves the object to the caller
    EXPECT_EQ(table.Delete(8192 + 1), CGameObjectArray::NOT_FOUND);
    CGameObject* found = nullptr;
    // Removing 8193 must unlink just that entry, so the other four in its bucket are still found
    // under their own ids.
    for (uint64_t id : {uint64_t{1}, uint64_t{4096 + 1}, uint64_t{0x80000001}, uint64_t{0x80001001}}) {
        ASSERT_EQ(table.GetGameObject(id, found), CGameObjectArray::SUCCESS) << id;
        EXPECT_EQ(found->m_idSelf, id);
    }
    // Preset to a non-null pointer, so the null below proves that a failed lookup overwrites its
    // output.
    found = spare;
    EXPECT_EQ(table.GetGameObject(8192 + 1, found), CGameObjectArray::NOT_FOUND);
    EXPECT_EQ(found, nullptr);
    // The table deletes what is left in it.
    EXPECT_EQ(table.AddObjectAtPos(8192 + 1, spare), CGameObjectArray::SUCCESS);
}

}  // namespace
}  // namespace servertest
