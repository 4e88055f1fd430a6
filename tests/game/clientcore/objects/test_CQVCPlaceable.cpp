/*
 * Checks the client's placeable object: its animations, light, hit height, shadow blob and sounds,
 * and the menus and orders a creature gets when it targets one. Facts known to the server come
 * through hooks that hand out file statics, so a test changes the server's view by assigning a
 * static between calls. A placeable sees that state once Link has given it a server twin. The menu
 * tests start from a locked placeable and a downed player, and compare the orders sent byte by
 * byte with messages built for the purpose.
 */
#include <gtest/gtest.h>

#include "CQVCCreatureServices.h"
#include "CQVCPlaceable.h"
#include "WorldObjectWorld.h"

namespace worldobjecttest {
namespace {

// The server placeable's state the tests hand the hook.
CQVCServerPlaceableState s_state;
// These are statics because the hooks capture nothing. They keep their values between tests, so
// the menu fixture sets all four again in SetUp.
uint64_t s_playerCharacter = CGameObjectArray::INVALIDOBJID;
int s_serverMember = 0;
int s_hitPoints = 1;
// -1 means that the creature is not in the client's party.
int s_partyIndex = -1;

// Gives each test a fresh server state and a placeable whose wrapper can be inspected.
class PlaceableTest : public WorldObjectTest {
protected:
    PlaceableTest() {
        s_state = CQVCServerPlaceableState();
        // Copies the state at the time of the call, whichever object is asked about, so every
        // linked placeable shares it.
        g_cQVCWorldObjectServices.GetPlaceableState = [](CQVSObject*, CQVCServerPlaceableState* out) {
            *out = s_state;
            return 1;
        };
    }
    CQVCPlaceable* Placeable(uint64_t serverId = 40, int row = 0) {
        CQVCPlaceable* placeable = new CQVCPlaceable();
        m_pWrapper = Enter(placeable, serverId);
        // Written straight to the field, so SetAppearance does not run and leaves no hit check on
        // record.
        placeable->m_nAppearance = row;
        return placeable;
    }
    // Belongs to the placeable made last; a further call of Placeable() replaces it.
    PartWrapper* m_pWrapper = nullptr;
};

TEST_F(PlaceableTest, CorpseIgnoresAnimationsAndDestructionPutsTheLightOut) {
    CQVCPlaceable* placeable = Placeable();
    Link(placeable);
    m_pWrapper->m_mRows[10076] = twintest::kLoopingRow;
    m_pWrapper->m_mRows[10072] = twintest::kLoopingRow;
    int deleted = 0;
    qeltest::RecordingModel* light = new qeltest::RecordingModel();
    // The model reports its own deletion through this counter, so the test can see it without
    // touching a freed light.
    light->m_pDeleted = &deleted;
    placeable->m_pLight = light;

    s_state.m_bIsCorpse = 1;
    // A corpse answers 1 as if the animation had been taken, yet nothing is played and the light
    // stays.
    EXPECT_EQ(placeable->SetAnimation(10072, 0, 0), 1);
    EXPECT_EQ(placeable->m_pLight, light) << "a corpse keeps everything";
    EXPECT_TRUE(m_pWrapper->m_vPlayed.empty());

    s_state.m_bIsCorpse = 0;
    placeable->SetAnimation(10072, 0, 0);
    // The placeable owns its light: the destruction animation both deletes the model and clears
    // the pointer.
    EXPECT_EQ(placeable->m_pLight, nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(placeable->GetCurrentAnimation(), 10072);
}

TEST_F(PlaceableTest, HitHeightComesFromTheStemsHeadHitPart) {
    struct Case {
        const char* name;
        const char* model;
        const char* part;
        float height;
        const char* stem;
    };
    // The stem is what follows the first four characters, so "plc_chair" gives "chair" and the
    // part looked for is "chair_head_hit". Its z is the hit height, and 1.5 stands where it is not
    // found. A name of four characters or fewer has an empty stem and gets 1.5 even though a part
    // "_head_hit" exists.
    const Case cases[] = {
        {"stem part", "plc_chair", "chair_head_hit", 0.75f, "chair"},
        {"no such part", "plc_chair", "other_head_hit", 1.5f, "chair"},
        {"four characters", "plc_", "_head_hit", 1.5f, ""},
        {"shorter than four", "abc", "_head_hit", 1.5f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVCPlaceable* placeable = new CQVCPlaceable();
        // A wrapper whose load succeeds with the part model.
        struct Loading : PartWrapper {
            // Claims success without loading, which leaves the part model in place for the hit
            // height to be read from.
            int LoadModel(const CResRef&, unsigned char) override { return 1; }
        };
        delete placeable->m_pAnimBase;
        Loading* wrapper = new Loading();
        placeable->m_pAnimBase = wrapper;
        // Where the default is expected the part sits at 9, so a height wrongly read from it could
        // not pass for 1.5.
        wrapper->m_pPartModel->m_mParts[c.part] = Vector(0.0f, 0.0f, c.height == 1.5f ? 9.0f : c.height);
        ASSERT_EQ(placeable->LoadModel(CResRef(c.model), 255, 0), 1);
        EXPECT_FLOAT_EQ(placeable->m_fHitHeight, c.height);
        EXPECT_STREQ(placeable->m_sModelStem.CStr(), c.stem);
        // It never entered the world, so the test frees it.
        delete placeable;
    }
}

TEST_F(PlaceableTest, ShadowBlobSizeAndSounds) {
    CQVCPlaceable* placeable = Placeable();
    const struct {
        int row;
        const char* blob;
    } blobs[] = {{0, "Fx_Shadow_S"}, {1, "Fx_Shadow_L"}, {2, "Fx_Shadow_M"}, {4, "Fx_Shadow_M"}, {3, ""}};
    for (const auto& b : blobs) {
        placeable->m_nAppearance = b.row;
        EXPECT_STREQ(placeable->GetShadowBlobName().CStr(), b.blob) << b.row;
    }
    // In row 0, 314 and 315 share a sound and 312 has none. An empty name is the answer for no
    // sound, as for 306 in rows 1 and 3.
    const struct {
        int row;
        uint16_t animation;
        const char* sound;
    } sounds[] = {{0, 306, "po_dest0"}, {0, 313, "po_close0"}, {0, 314, "po_used0"}, {0, 315, "po_used0"},
                  {0, 312, ""},         {1, 306, ""},          {3, 306, ""}};
    for (const auto& s : sounds) {
        placeable->m_nAppearance = s.row;
        EXPECT_STREQ(placeable->GetAnimationSound(s.animation).GetResRefStr(), s.sound) << s.animation;
    }
}

TEST_F(PlaceableTest, TargetQuestionsReadTheServerTwin) {
    CQVCPlaceable* placeable = Placeable();
    EXPECT_EQ(placeable->IsHostile(), 0);
    EXPECT_FLOAT_EQ(placeable->GetCanSeeHeight(), 1.5f) << "no server twin";
    Link(placeable);
    s_state.m_bHostile = 1;
    s_state.m_nAppearance = 0;
    EXPECT_EQ(placeable->IsHostile(), 1);
    EXPECT_FLOAT_EQ(placeable->GetCanSeeHeight(), 2.5f);
    // The height follows the appearance the server reports. The placeable's own m_nAppearance
    // stays 0 all along, yet the answer drops from 2.5 to 1.5.
    s_state.m_nAppearance = 1;
    EXPECT_FLOAT_EQ(placeable->GetCanSeeHeight(), 1.5f) << "an empty cell";
}

TEST_F(PlaceableTest, AppearanceSwitchesHitChecksByTheRow) {
    CQVCPlaceable* placeable = Placeable();
    for (int row : {0, 1, 3, 99}) {
        placeable->SetAppearance(row);
    }
    // One entry for each call, also when the value does not change: row 0 keeps hit checks on,
    // while 1, 3 and 99 turn them off.
    EXPECT_EQ(m_pWrapper->m_pPartModel->m_vIgnoreHitCheck, (std::vector<bool>{false, true, true, true}));
}

// Sets up an actor with two skills and a locked placeable with an inventory, both linked to the
// server. The statics begin in the one state in which bashing is refused.
class PlaceableMenuTest : public PlaceableTest {
protected:
    void SetUp() override {
        m_pActor = Actor(500);
        // The cast is unchecked and relies on Actor() giving its creatures TestStats.
        static_cast<TestStats*>(m_pActor->m_pStats)->m_aSkills = {{1, 1}, {6, 1}};
        Link(m_pActor);
        m_pPlaceable = Placeable(41);
        m_pPlaceable->m_bLocked = 1;
        Link(m_pPlaceable);
        s_state.m_bHasInventory = 1;
        s_playerCharacter = CGameObjectArray::INVALIDOBJID;
        s_serverMember = 1;
        s_hitPoints = 0;
        s_partyIndex = 1;
        g_cQVCWorldObjectServices.GetPlayerCharacterId = [] { return s_playerCharacter; };
        g_cQVCWorldObjectServices.IsServerPartyMember = [](uint64_t) { return s_serverMember; };
        g_cQVCWorldObjectServices.GetCurrentHitPoints = [](CQVSObject*) { return s_hitPoints; };
        // Copied before the party hook is replaced, so that TearDown can put the whole set of
        // services back.
        m_cSavedCreature = g_cQVCCreatureServices;
        g_cQVCCreatureServices.GetPartyIndex = [](uint64_t) { return s_partyIndex; };
    }
    void TearDown() override { g_cQVCCreatureServices = m_cSavedCreature; }

    CQVCCreature* m_pActor = nullptr;
    CQVCPlaceable* m_pPlaceable = nullptr;
    CQVCCreatureServices m_cSavedCreature;
};

TEST_F(PlaceableMenuTest, BashIsRefusedWithReasonSixWhileTheDownedPlayerIsAnotherPartyMember) {
    // The player's own creature, distinct from m_pActor. It is linked because its hit points are
    // asked of a server object.
    CQVCCreature* own = Actor(501);
    Link(own);
    s_playerCharacter = own->m_idSelf;
    struct Case {
        const char* name;
        int hitPoints;
        int serverMember;
        int partyIndex;
        int partyInteract;
        bool actorIsOwn;
        int enabled;
    };
    // The first case meets all the conditions of the refusal and each later one breaks a single
    // condition, which is enough to enable the action.
    const Case cases[] = {
        {"downed member", 0, 1, 1, 0, false, 0},
        {"standing member", 1, 1, 1, 0, false, 1},
        {"not on the server's party", 0, 0, 1, 0, false, 1},
        {"not on the client's party", 0, 1, -1, 0, false, 1},
        {"party may interact", 0, 1, 1, 1, false, 1},
        {"the actor is the player", 0, 1, 1, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_hitPoints = c.hitPoints;
        s_serverMember = c.serverMember;
        s_partyIndex = c.partyIndex;
        s_state.m_bPartyInteract = c.partyInteract;
        CQelArrayList<CQVGuiInterfaceAction> list;
        m_pPlaceable->GetTargetActions(c.actorIsOwn ? own : m_pActor, 0, list);
        // A refused bash is still listed, but disabled and with its reason.
        ASSERT_EQ(list.m_nCount, 1);
        EXPECT_EQ(list[0].m_nActionId, 1013u);
        EXPECT_EQ(list[0].IsEnabled(), c.enabled);
        EXPECT_EQ(list[0].GetReason(), c.enabled ? 0 : 6);
    }
    // The last case left the refusing state set, yet a plot placeable has no entry at all instead
    // of a disabled one.
    m_pPlaceable->m_bPlot = 1;
    CQelArrayList<CQVGuiInterfaceAction> none;
    m_pPlaceable->GetTargetActions(m_pActor, 0, none);
    EXPECT_EQ(none.m_nCount, 0);
}

TEST_F(PlaceableMenuTest, SecurityUsableItemsAndMines) {
    // Static so that the hook, which captures nothing, can read it.
    static std::vector<CQVCCarriedItem> s_items;
    auto item = [](uint64_t id, int plot, int spell, int subType, int stack, int charges) {
        CQVCCarriedItem record;
        record.m_oidItem = id;
        record.m_bPlot = plot;
        record.m_nSpellPropertySubType = spell;
        record.m_nFirstActiveSubType = subType;
        record.m_nStackSize = stack;
        record.m_nCharges = charges;
        record.m_sName = "Thing";
        return record;
    };
    // Plot items targeting placeables (power 20) are offered; a mine (base
    // item 0) goes to the mine menu with the placeable's suffix.
    s_items = {item(0x80000201, 1, 20, -1, 2, 7), item(0x80000202, 0, 20, -1, 1, 0),
               item(0x80000203, 1, 21, -1, 1, 0), item(0x80000204, 0, -1, 4, 2, 0)};
    s_items[3].m_nBaseItem = 0;
    // Keeps the first three from counting as mines, so they are judged by plot flag and power
    // alone: the second fails for its flag, the third for power 21.
    for (int i = 0; i < 3; ++i) {
        s_items[i].m_nBaseItem = 5;
    }
    g_cQVCWorldObjectServices.GetCarriedItems = [](CQVSObject*, std::vector<CQVCCarriedItem>& out) {
        out.insert(out.end(), s_items.begin(), s_items.end());
    };
    g_cQVCWorldObjectServices.GetGUIString = [](uint32_t ref) {
        return ref == 48180 ? CQelString("placeable") : CQelString("text");
    };
    CQelArrayList<CQVGuiInterfaceAction> security;
    m_pPlaceable->GetTargetActions(m_pActor, 1, security);
    // One entry for the unlock skill, 1011, and one for the single item that qualifies.
    ASSERT_EQ(security.m_nCount, 2);
    EXPECT_EQ(security[0].m_nActionId, 1011u);
    // A menu entry for an item has the item's id with 0x40000000 added: 0x80000201 becomes
    // 0xC0000201.
    EXPECT_EQ(security[1].m_nActionId, 0xC0000201u);
    // The charges, 7, and not the stack size, 2, are shown as the count.
    EXPECT_EQ(security[1].m_nCount, 7);

    CQelArrayList<CQVGuiInterfaceAction> mines;
    m_pPlaceable->GetTargetActions(m_pActor, 2, mines);
    ASSERT_EQ(mines.m_nCount, 1);
    // The text is built from the item's name, the string 48180 in brackets and the stack size of
    // 2.
    EXPECT_STREQ(mines[0].m_sText.CStr(), "Thing (placeable) (2)");

    // Without an inventory there is no security menu.
    s_state.m_bHasInventory = 0;
    CQelArrayList<CQVGuiInterfaceAction> none;
    m_pPlaceable->GetTargetActions(m_pActor, 1, none);
    EXPECT_EQ(none.m_nCount, 0);
}

TEST_F(PlaceableMenuTest, HandlersSendTheirOrdersWithoutDelayingThePause) {
    // Zero is a known start, so the check after the four orders can tell whether one of them set a
    // delay.
    m_world.m_cApp.m_fEnemyAutoPauseDelay = 0.0f;
    const uint64_t id = m_pPlaceable->m_idSelf;
    m_pPlaceable->UsePlaceable(0, m_pActor);
    m_pPlaceable->ActionMenuSecurity(1011, m_pActor);
    m_pPlaceable->MenuActionUseItem(0xC0000201, m_pActor);
    m_pPlaceable->BashPlaceable(1013, m_pActor);
    EXPECT_EQ(m_world.m_cApp.m_fEnemyAutoPauseDelay, 0.0f);
    // The messages are expected in the order of the four calls.
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_UseObject(id); }));
    // Unlocking by skill uses no item, so the placeholder id 0x7F000000 goes out in its place.
    EXPECT_EQ(sent[1], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_UnlockObject(id, 0x7F000000); }));
    EXPECT_EQ(sent[2], Expected([&](CQVCMessage& m) {
                  // The bit that marks the menu entry is removed again, and the placeable is sent
                  // both as the target id and by its position.
                  m.SendPlayerToServerInput_UseItem(0x80000201, 0, 0, id, m_pPlaceable->m_vPosition);
              }));
    EXPECT_EQ(sent[3], Expected([&](CQVCMessage& m) { m.SendPlayerToServerInput_Attack(id, 0); }));
}

}  // namespace
}  // namespace worldobjecttest
