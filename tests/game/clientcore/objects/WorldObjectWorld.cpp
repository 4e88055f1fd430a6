/*
 * Sets up and takes down the fixture for tests of doors, placeables, triggers and items. The
 * constructor builds on a running TwinWorld: it routes the client's messages to a recording net
 * layer, clears the server hooks after saving them, and replaces rule tables, base items, powers
 * and skills with small known sets. Tests then add twins through Enter, Actor and Player, tie them
 * to fake server objects with Link, and read the frames sent through Sent. The destructor unlinks
 * the twins and restores the hooks before the members, and with them the world, are destroyed.
 */
#include <gtest/gtest.h>

#include "WorldObjectWorld.h"

#include "C2DA.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCAnimBase.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"
#include "TwoDAWriter.h"

namespace worldobjecttest {

namespace {

// Labels the rows "0", "1" and so on, then writes the text into keep and loads the table from
// there. The caller passes a string that lives as long as the table, and owns the table returned.
C2DA* LoadTable(std::string& keep, std::vector<std::string> columns, std::vector<std::vector<std::string>> rows) {
    qeltest::TwoDATable table;
    table.columns = std::move(columns);
    // The labels are counted before the rows are moved into the table, since rows cannot be relied
    // on afterwards.
    for (size_t i = 0; i < rows.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    table.cells = std::move(rows);
    keep = qeltest::WriteTwoDAText(table);
    C2DA* loaded = new C2DA();
    loaded->Load2DArrayFromMemory(keep.data(), static_cast<uint32_t>(keep.size()));
    return loaded;
}

// The slot is taken by reference so that the rules own the new table in place of the freed one.
void Replace(C2DA*& slot, C2DA* table) {
    delete slot;
    slot = table;
}

// The player and camera the transition tests install.
CQVCCreature* s_pPlayer = nullptr;
// Both are statics because the hooks that return them are lambdas without captures and cannot
// reach the fixture.
COzmObject* s_pCamera = nullptr;

}  // namespace

int PartModel::GetPartPosition(const char* part, Vector& position, Quaternion&) {
    auto found = m_mParts.find(part);
    if (found == m_mParts.end()) {
        return 0;
    }
    position = found->second;
    return 1;
}

int PartModel::GetPartLocalPosition(const char* part, Vector& position, Quaternion& orientation) {
    // No transform is applied: the local position is the same point that GetPartPosition gives.
    return GetPartPosition(part, position, orientation);
}

WorldObjectTest::WorldObjectTest() : m_pMessage(new CQVCMessage()) {
    m_world.m_cApp.m_pQVCMessage = m_pMessage;
    m_pMessage->SetNetLayer(&m_cNet);
    // The whole set of hooks is copied before the first one is cleared, so the destructor can put
    // back what was there.
    m_cSavedWorld = g_cQVCWorldObjectServices;
    // The fake server objects are no server objects: the server half of the
    // hooks starts absent and each test hands in what it needs.
    CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    w.GetDoorKeyRequired = nullptr;
    w.MoveDoorToNextOpenState = nullptr;
    w.GetPlaceableState = nullptr;
    w.GetTrapType = nullptr;
    w.GetCreatureAreaRestrictMode = nullptr;
    w.GetPlayerCanSetMines = nullptr;
    w.GetCarriedItems = nullptr;
    w.GetRightHandItem = nullptr;
    w.GetSpikeDetails = nullptr;
    w.GetPsiState = nullptr;
    w.GetPlayerCharacterId = nullptr;
    w.IsServerPartyMember = nullptr;
    w.GetCurrentHitPoints = nullptr;
    m_world.m_cApp.m_bAreaNotReady = 0;

    CTwoDimArrays* tables = m_world.m_pRules->m_p2DArrays;
    Replace(tables->m_pPlaceableSoundsTable,
            LoadTable(m_sTables[0], {"Opened", "Closed", "Destroyed", "Used"},
                      {{"po_open0", "po_close0", "po_dest0", "po_used0"}, {"po_open1", "po_close1", "****", "****"}}));
    // Door type 0 has every cell missing and type 1 has all three filled, so a test picks either
    // case by row number.
    Replace(tables->m_pDoorTypesTable, LoadTable(m_sTables[1], {"SoundAppType", "Model", "VisibleModel"},
                                                 {{"****", "****", "****"}, {"1", "dor_a", "1"}}));
    Replace(tables->m_pGenericDoorsTable,
            LoadTable(m_sTables[2], {"SoundAppType", "ModelName"}, {{"0", "gen_a"}, {"****", "gen_b"}}));
    // Row 3 has no values at all, and row 2 has only a shadow size.
    Replace(tables->m_pPlaceablesTable,
            LoadTable(m_sTables[3], {"SoundAppType", "LightColor", "ShadowSize", "HitCheck", "CanSeeHeight"},
                      {{"0", "****", "0", "1", "2.5"},
                       {"1", "3", "2", "0", "****"},
                       {"****", "****", "3", "****", "****"},
                       {"****", "****", "****", "****", "****"},
                       {"0", "****", "1", "****", "****"}}));
    Replace(tables->m_pCursorTable, LoadTable(m_sTables[4], {"CursorID"}, {{"5"}, {"****"}}));

    // Base items: 0 a mine, 1 body armour of plate, 2 a powered blade, 3 a
    // powered rifle lying on its side, 4 an item standing up, 5 a plain
    // item.
    CQVBaseItemArray* items = m_world.m_pRules->m_pBaseItemArray;
    delete[] items->m_pBaseItems;
    // The count has to match the array length below; both change together when an item is added.
    items->m_nNumBaseItems = 6;
    items->m_pBaseItems = new CQVBaseItem[6];
    const uint8_t types[6] = {28, 33, 40, 5, 1, 1};
    for (int i = 0; i < 6; ++i) {
        CQVBaseItem& item = items->m_pBaseItems[i];
        item.m_nItemType = types[i];
        item.m_nRotateOnGround = 0;
        item.m_nPoweredItem = 0;
        // Each item gets its own index as its sound type, so item 3 has 3 and no two share one.
        item.m_nInvSoundType = static_cast<uint8_t>(i);
    }
    // The special cases follow the loop because it resets the rotation and power fields of every
    // item.
    items->m_pBaseItems[1].m_sArmorType = "Plate";
    items->m_pBaseItems[2].m_nPoweredItem = 1;
    items->m_pBaseItems[3].m_nPoweredItem = 1;
    items->m_pBaseItems[3].m_nRotateOnGround = 1;
    items->m_pBaseItems[4].m_nRotateOnGround = 2;
    for (CQVBaseItem* item : {&items->m_pBaseItems[2], &items->m_pBaseItems[3]}) {
        item->m_sPoweredSound = "snd_hum";
        item->m_sPowerUpSound = "snd_up";
        item->m_sPowerDownSound = "snd_down";
    }

    // Powers 12, 13 and 47 cost 10; power 20 targets items on placeables.
    CQVSpellArray* spells = m_world.m_pRules->m_pSpellArray;
    delete[] spells->m_pSpells;
    // Ids index the array directly, so 50 entries leave room for the highest one used, 47.
    spells->m_nNumSpells = 50;
    spells->m_pSpells = new CQVSpell[50];
    for (int id : {12, 13, 47}) {
        spells->m_pSpells[id].m_nPsiPoints = 10;
        spells->m_pSpells[id].m_cGoodEvil = 'N';
        // Gives each power its own name number: 912, 913 and 947.
        spells->m_pSpells[id].m_nName = 900 + id;
        spells->m_pSpells[id].m_resrefIcon = CResRef("ip_power");
    }
    spells->m_pSpells[20].m_nItemTargeting = 2;
    spells->m_pSpells[21].m_nItemTargeting = 1;

    delete[] m_world.m_pRules->m_lstSkills;
    // Eight skills make index 6 valid; it is the only one given an icon here.
    m_world.m_pRules->m_nNumSkills = 8;
    m_world.m_pRules->m_lstSkills = new CQVSkill[8];
    m_world.m_pRules->m_lstSkills[6].m_sIcon = "isk_security";
}

WorldObjectTest::~WorldObjectTest() {
    for (CQVCObject* twin : m_vLinked) {
        // The twins are reached through raw pointers, so a test must not destroy a linked twin
        // before the fixture ends.
        twin->DetachFromServerObject();
    }
    g_cQVCWorldObjectServices = m_cSavedWorld;
    // Set only when the test called Player; otherwise the two hooks are left alone.
    if (s_pPlayer != nullptr) {
        g_cQVCObjectServices.GetPlayerCreature = nullptr;
        g_cQVCAnimScreen.GetCamera = nullptr;
        s_pPlayer = nullptr;
        s_pCamera = nullptr;
    }
    // The app outlives this body as part of m_world, so it must let go of the message before the
    // message is deleted.
    m_world.m_cApp.m_pQVCMessage = nullptr;
    delete m_pMessage;
}

PartWrapper* WorldObjectTest::Enter(CQVCObject* twin, uint64_t serverId) {
    delete twin->m_pAnimBase;
    // TwinWorld::Enter deletes the wrapper again, so the pointer has to be null by then or it
    // would be freed twice.
    twin->m_pAnimBase = nullptr;
    m_world.Enter(twin, serverId);
    // Drops the plain RecordingWrapper that TwinWorld::Enter has just handed over. The twin holds
    // the PartWrapper from here on, and the caller only borrows it.
    delete twin->m_pAnimBase;
    PartWrapper* wrapper = new PartWrapper();
    twin->m_pAnimBase = wrapper;
    return wrapper;
}

CQVCCreature* WorldObjectTest::Actor(uint64_t serverId) {
    CQVCCreature* actor = new CQVCCreature();
    Enter(actor, serverId);
    delete actor->m_pStats;
    // The statistics made by the creature are swapped for TestStats, so a test may cast m_pStats
    // to it and fill m_aSkills.
    actor->m_pStats = new TestStats();
    return actor;
}

CQVSObject* WorldObjectTest::Link(CQVCObject* twin) {
    // Each call takes the next of the 16 fakes, which is the limit for one test. The result is an
    // address to compare or pass on; it must not be read through.
    CQVSObject* fake = reinterpret_cast<CQVSObject*>(&m_aFakes[m_nFakes++]);
    twin->AttachmentFromServerObject(fake);
    m_vLinked.push_back(twin);
    return fake;
}

std::vector<Bytes> WorldObjectTest::Sent() {
    std::vector<Bytes> sent = m_cNet.sent;
    // Reading empties the record, so a second call with nothing sent in between returns an empty
    // list.
    m_cNet.sent.clear();
    return sent;
}

CQVCCreature* WorldObjectTest::Player(const Vector& position) {
    CQVCCreature* player = new CQVCCreature();
    // The server id is fixed at 900, so a test needs other ids for its own objects.
    Enter(player, 900);
    player->m_vPosition = position;
    m_pCamera.reset(new COzmObject());
    s_pPlayer = player;
    s_pCamera = m_pCamera.get();
    g_cQVCObjectServices.GetPlayerCreature = [] { return s_pPlayer; };
    g_cQVCAnimScreen.GetCamera = [] { return s_pCamera; };
    return player;
}

}  // namespace worldobjecttest
