/*
 * Builds the small world that the cast, body-bag, waypoint and sound tests run in. SetUp resets
 * the shared globals, creates a module and an area, loads two in-memory tables and points the
 * object, AI and cast hooks at lambdas. Those lambdas capture nothing, so they reach the fixture
 * through the file-level pointers and read their inputs from gBag, gPlayers, gFirstPC and gSpells.
 * What the tested code sends is appended to gRecord as text, and what it schedules is read back
 * through Events. TearDown takes the hooks away again, so a fixture must be finished before the
 * next one is set up.
 */
#include "Objects2World.h"

#include "CQVSSpellScriptData.h"
#include "CServerAIBodyBagInfo.h"
#include "TwoDAWriter.h"

namespace obj2test {

Record gRecord;
BagInputs gBag;
std::vector<CQVSObject*> gPlayers;
uint64_t gFirstPC = CGameObject::INVALID_OBJECT_ID;
std::map<int32_t, CQVSpell*> gSpells;

namespace {

CGameObjectArray* g_table = nullptr;
CWorldTimer* g_timer = nullptr;
CServerAIMaster* g_master = nullptr;
CQVSModule* g_module = nullptr;
C2DA* g_bodyBags = nullptr;
C2DA* g_appearance = nullptr;

// Ids are printed in decimal, so the player 0x10 shows up as "16" in the expected strings.
std::string Id(uint64_t id) {
    return std::to_string(id);
}

void InstallServices() {
    CQVSObjectCastServices s;
    s.GetModule = [] { return g_module; };
    s.SoundTwinFadeAndStop = [](uint64_t, uint32_t ms) {
        gRecord.twin.push_back("fade " + std::to_string(ms));
        return 1;
    };
    // std::to_string promotes the uint8_t to int, so 127 is recorded as "volume 127" and not as a
    // character.
    s.SoundTwinChangeVolume = [](uint64_t, uint8_t v) {
        gRecord.twin.push_back("volume " + std::to_string(v));
        return 1;
    };
    s.SendSoundObjectPlay = [](uint64_t p, uint64_t) { gRecord.sent.push_back("play " + Id(p)); };
    s.SendSoundObjectStop = [](uint64_t p, uint64_t) { gRecord.sent.push_back("stop " + Id(p)); };
    // The integers are printed in the order 2, 4, 3, so the "psi" figure at the end of the text is
    // slot 3 and "hp" is slot 4.
    s.SendCCMessage = [](uint64_t p, int type, const CQVSCastMessageData& d) {
        gRecord.sent.push_back("cc " + Id(p) + " " + std::to_string(type) + " paid " +
                               std::to_string(d.m_nInts[2]) + " hp " + std::to_string(d.m_nInts[4]) +
                               " psi " + std::to_string(d.m_nInts[3]));
    };
    s.SendSafeProjectileSpell = [](uint64_t p, uint64_t, uint64_t, const Vector&, const Vector&,
                                   uint32_t time, uint8_t kind, int32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t, uint32_t weapon) {
        gRecord.sent.push_back("proj " + Id(p) + " " + std::to_string(time) + " " + std::to_string(kind) +
                               " " + std::to_string(weapon));
    };
    s.SendSafeProjectileProjectile = [](uint64_t p, uint64_t, uint64_t, const Vector&, const Vector&,
                                        uint32_t, uint8_t, uint32_t, uint32_t, uint32_t,
                                        uint32_t) { gRecord.sent.push_back("shot " + Id(p)); };
    s.GetSpell = [](int32_t id) -> CQVSpell* {
        auto it = gSpells.find(id);
        return it == gSpells.end() ? nullptr : it->second;
    };
    // Only the first letter is checked: a name starting with 'A' gets the appearance table and any
    // other name gets the body-bag table.
    s.GetTable = [](const char* name) { return name[0] == 'A' ? g_appearance : g_bodyBags; };
    s.GetFirstPCObject = [] { return gFirstPC; };
    // The new bag holds nothing: moving the items is not built here.
    s.GetItemCount = [](CQVSObject* o) { return o->m_idSelf == gBag.dead ? gBag.items : 0; };
    s.GetGold = [](CQVSObject*) { return gBag.gold; };
    s.GetBodyBagRow = [](CQVSObject*) { return gBag.row; };
    s.LoadBodyBag = [](CQVSPlaceable*, uint16_t) { return gBag.loads; };
    s.SetBodyBagFields = [](CQVSPlaceable*, const CQVSBodyBagSetup& setup) { gRecord.bags.push_back(setup); };
    g_cQVSObjectCastServices = s;
}

}  // namespace

void Objects2World::SetUp() {
    // These globals outlive each fixture, so leftovers from an earlier test are dropped before
    // anything is built.
    gRecord = Record{};
    gBag = BagInputs{};
    gPlayers.clear();
    gFirstPC = CGameObject::INVALID_OBJECT_ID;
    gSpells.clear();
    // The hooks read these pointers at the moment they are called, so they are set before the
    // module and the area are constructed.
    g_table = &m_cTable;
    g_timer = &m_cTimer;
    g_master = &m_cMaster;
    // The clock starts at 1000 ms; Events subtracts the same 1000 to turn an event's time into a
    // delay, so the two values must change together.
    m_cTimer.SetWorldTime(10, 1000, 0);
    CServerAIMaster::ServerCalls ai{};
    ai.GetWorldTimer = [](CServerQelAppInternal*) { return g_timer; };
    m_cMaster.SetServerCalls(ai);

    CQVSObject::ServerCalls server = {};
    server.GetObjectArray = [] { return g_table; };
    server.GetActiveTimer = [](uint64_t) { return g_timer; };
    server.GetServerAIMaster = [] { return g_master; };
    // Writes at most max pointers and returns how many were written, not how many players exist.
    server.GetPlayerCreatures = [](CQVSObject** out, int max) {
        int n = 0;
        for (CQVSObject* p : gPlayers) {
            if (n < max) {
                out[n++] = p;
            }
        }
        return n;
    };
    CQVSObject::SetServerCalls(server);

    m_pModule = new CQVSModule(CQelString("mod"), 0, 0x100);
    g_module = m_pModule;
    m_pArea = new CQVSArea(0x200);
    // The area is entered in the table by hand under 0x200, and TearDown takes it out by the same
    // id.
    m_cTable.AddObjectAtPos(0x200, m_pArea);

    qeltest::TwoDATable bags;
    bags.columns = {"Name", "Corpse"};
    bags.rowLabels = {"0", "1", "2"};
    // Row 1 is the only one with Corpse set. Appearance row 0 below names bag row 1, so a lookup
    // that goes through the appearance ends at a corpse.
    bags.cells = {{"100", "0"}, {"101", "1"}, {"102", "0"}};
    m_sBodyBagBytes = qeltest::WriteTwoDAText(bags);
    ASSERT_TRUE(m_cBodyBags.Load2DArrayFromMemory(m_sBodyBagBytes.data(), uint32_t(m_sBodyBagBytes.size())));
    qeltest::TwoDATable looks;
    looks.columns = {"BODY_BAG", "creperspace"};
    looks.rowLabels = {"0"};
    looks.cells = {{"1", "0.6"}};
    m_sAppearanceBytes = qeltest::WriteTwoDAText(looks);
    ASSERT_TRUE(
        m_cAppearance.Load2DArrayFromMemory(m_sAppearanceBytes.data(), uint32_t(m_sAppearanceBytes.size())));
    g_bodyBags = &m_cBodyBags;
    g_appearance = &m_cAppearance;
    InstallServices();
}

void Objects2World::TearDown() {
    // Queued events go first, while the area, module and hooks still exist. The area's id then
    // leaves the table before the area is deleted, so the table never holds a dangling pointer.
    m_cMaster.ClearEventQueue();
    m_cTable.Delete(0x200);
    delete m_pArea;
    delete m_pModule;
    g_module = nullptr;
    // The map owns its spells. A test that deletes one itself must also clear the entry, or it
    // would be deleted twice here.
    for (auto& spell : gSpells) {
        delete spell.second;
    }
    gSpells.clear();
    // Also drops hooks that a single test added, such as GetItemBaseItem, so they can't reach the
    // next test.
    g_cQVSObjectCastServices = CQVSObjectCastServices{};
    CQVSObject::SetServerCalls({});
}

std::vector<Objects2World::Event> Objects2World::Events() {
    std::vector<Event> out;
    uint32_t day = 0;
    uint32_t time = 0;
    uint64_t caller = 0;
    uint64_t target = 0;
    uint32_t kind = 0;
    void* data = nullptr;
    while (m_cMaster.GetPendingEvent(&day, &time, &caller, &target, &kind, &data)) {
        // The day is ignored. An event queued for 2820 ms gets a delay of 1820; the subtraction is
        // unsigned, so a time below 1000 would wrap.
        Event e{kind, time - 1000, target, 0, 0};
        if (kind == CServerAIMaster::EVENT_SPELL_IMPACT) {
            e.psiPaid = static_cast<CQVSSpellScriptData*>(data)->m_nFinalPsiCost;
        } else if (kind == CServerAIMaster::EVENT_SPAWN_BODY_BAG) {
            e.bag = static_cast<CServerAIBodyBagInfo*>(data)->m_oidBodyBag;
        }
        // Taking an event off the queue leaves its data to the caller, so the fields are copied
        // out above before the data is freed.
        CServerAIMaster::DeleteEventData(kind, data);
        out.push_back(e);
    }
    return out;
}

int Objects2World::TagEntries(const char* tag) {
    int n = 0;
    // Ordinals count up from 0 until the module returns the invalid id, so the first failing
    // ordinal equals the number of entries.
    while (m_pModule->FindObjectByTagOrdinal(CQelString(tag), n) != CGameObject::INVALID_OBJECT_ID) {
        ++n;
    }
    return n;
}

// Sets the area pointer and the position directly, without going through AddToArea.
void Objects2World::Place(CQVSObject& object, const Vector& position) {
    object.SetArea(m_pArea);
    object.SetPosition(position, 0, 1, 0);
}

}  // namespace obj2test
