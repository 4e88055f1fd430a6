#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CAvoidCreatureServices.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "OzmSwitches.h"
#include "CQVGuiMainInterface.h"
#include "CHitInfo.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCWorldObjectServices.h"
#include "CQVCameraOnAStick.h"
#include "CQVGuiInterfaceAction.h"
#include "CQVItemProperty.h"
#include "CQVRules.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CItemRepository.h"
#include "CPathfindInformation.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCModule.h"
#include "CQVParty.h"
#include "CQVSArea.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCast.h"
#include "CQVSPlaceable.h"
#include "CSaveGameServices.h"
#include "MIREL_AUTOSAVE_PARAMS.h"
#include "NewGameFixture.h"
#include "ProductionStart.h"
#include "TwoDAWriter.h"
#include "WinMain.h"

namespace {

using newgame::NewGame;

constexpr uint32_t kWaitAction = 30;
constexpr uint64_t kNoObject = 0x7F000000;

// The demo game started the production way; creatures the test adds stand
// in the player's area and go with the test.
class ProductionProviders : public qeltest::ProductionStart {
protected:
    CQVSArea* Area() { return Server()->GetCurrentArea(); }
    CQVSCreature* Add(float x, float y) {
        CQVSCreature* creature = new CQVSCreature();
        creature->AddToArea(Area(), x, y, 0.0f, 0, 1);
        m_added.push_back(creature->m_idSelf);
        return creature;
    }
    void TearDown() override {
        for (uint64_t id : m_added) {
            if (CQVSCreature* creature = Server() != nullptr ? Server()->GetCreatureByGameObjectID(id) : nullptr) {
                creature->RemoveFromArea(0);
                delete creature;
            }
        }
        ProductionStart::TearDown();
    }
    std::vector<uint64_t> m_added;
};

// Clearing a creature's actions also ends its walk: its path search and the
// point it tried to reach are forgotten.
TEST_F(ProductionProviders, ClearingActionsEndsTheCreaturesWalk) {
    CQVSCreature* creature = Add(3.0f, 3.0f);
    ASSERT_NE(creature->m_pcPathfindInformation, nullptr);
    creature->m_oidAttemptedMoveTarget = 42;
    creature->m_pcPathfindInformation->m_oidTarget = 42;
    creature->ClearAllActions(1);
    EXPECT_EQ(creature->m_oidAttemptedMoveTarget, kNoObject);
    EXPECT_EQ(creature->m_pcPathfindInformation->m_oidTarget, kNoObject);
}

// A target's damage-cutting feats write what they cut into the attacker's
// current attack, which the damage breakdown shows.
TEST_F(ProductionProviders, DamageCuttingFeatsReachTheAttackRecord) {
    CQVSCreature* attacker = Add(3.0f, 3.0f);
    CQVSCreature* target = Add(4.0f, 3.0f);
    ASSERT_NE(attacker->m_pcCombatRound, nullptr);
    // The demo rules have no feat table to add feats through.
    target->m_pStats->m_lstFeats = {123, 95};
    EXPECT_EQ(target->DoDamageResistance(attacker, 50, 1, 0, 0, 1), 43);
    const int32_t* terms = attacker->m_pcCombatRound->GetCurrentAttack()->m_cBreakdown.m_nDamage;
    EXPECT_EQ(terms[8], 45) << "after the flat cut";
    EXPECT_EQ(terms[9], 5);
    EXPECT_EQ(terms[10], 1) << "the damage-type byte";
    EXPECT_EQ(terms[11], 43) << "after the second cut";
    EXPECT_EQ(terms[12], 2);
}

// A creature that walks through others ("IgnoreCrePath") blocks no line.
TEST_F(ProductionProviders, CreaturesThatIgnoreOthersBlockNoLine) {
    CQVSCreature* creature = Add(5.0f, 5.0f);
    for (int ignore : {0, 1}) {
        creature->m_bIgnoreCrePath = static_cast<uint8_t>(ignore);
        CQVSArea::SearchState state;
        uint64_t blocker = kNoObject;
        EXPECT_EQ(Area()->NoCreaturesOnLine(Vector(3.0f, 5.0f, 0.0f), Vector(7.0f, 5.0f, 0.0f), &state, 0, &blocker,
                                            0, nullptr),
                  ignore)
            << "ignore " << ignore;
    }
}

// Creatures stepping around each other read the height of the running
// game's area, not the height they were given.
TEST_F(ProductionProviders, AvoidanceReadsTheCurrentAreasHeight) {
    ASSERT_NE(g_pAvoidCreatureServices, nullptr);
    const Vector above(3.0f, 3.0f, 5.0f);
    const float floor = Area()->ComputeHeight(above, 1);
    ASSERT_NE(floor, above.z);
    EXPECT_FLOAT_EQ(g_pAvoidCreatureServices->ComputeHeight(above), floor);
}

// A supernatural area of effect is kept in its creator's list of attached
// zones, which move and go with it.
TEST_F(ProductionProviders, SupernaturalZonesJoinTheirCreator) {
    CQVSCreature* creator = Add(3.0f, 3.0f);
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = 31;
    effect->m_nSubType = 8;
    effect->m_oidCreator = creator->m_idSelf;
    Area()->ApplyEffect(effect, creator->m_vPosition, Vector(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(creator->m_lstAttachedAreaOfEffects.m_nCount, 1);
    CGameObject* zone = Server()->GetGameObject(creator->m_lstAttachedAreaOfEffects[0]);
    ASSERT_NE(zone, nullptr);
    EXPECT_NE(zone->AsQVSAreaOfEffectObject(), nullptr);
}

// The server's table lists a zone made by an effect under its one id: a
// second entry would still name the zone after it is gone.
TEST_F(ProductionProviders, ZonesMadeByEffectsHoldOneIdEach) {
    CGameObjectArray* table = Server()->m_pGameObjectArray;
    auto entries = [&](const CGameObject* zone) {
        int count = 0;
        for (uint32_t id = 0; id < table->m_nNextObjectArrayID[0]; ++id) {
            CGameObject* listed = nullptr;
            count += table->GetGameObject(id, listed) == CGameObjectArray::SUCCESS && listed == zone;
        }
        return count;
    };
    CQVSCreature* creator = Add(3.0f, 3.0f);
    auto zoneEffect = [&] {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = 31;
        effect->m_nSubType = 8;
        effect->m_oidCreator = creator->m_idSelf;
        return effect;
    };
    Area()->ApplyEffect(zoneEffect(), creator->m_vPosition, Vector(1.0f, 0.0f, 0.0f));
    creator->ApplyEffect(zoneEffect(), 0, 0);
    ASSERT_EQ(creator->m_lstAttachedAreaOfEffects.m_nCount, 2) << "one laid in the area, one carried";
    for (int i = 0; i < 2; ++i) {
        CGameObject* zone = Server()->GetGameObject(creator->m_lstAttachedAreaOfEffects[i]);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(entries(zone), 1) << "zone " << i;
    }
}

// A body bag takes what a creature carries.
TEST_F(ProductionProviders, BodyBagsTakeACreaturesItems) {
    CQVSCreature* creature = Add(3.0f, 3.0f);
    CQVSItem* item = new CQVSItem();
    ASSERT_TRUE(creature->AcquireItem(&item, kNoObject, kNoObject, 0));
    ASSERT_NE(item, nullptr);
    const CQVSPlaceable::Calls& calls = CQVSPlaceable::GetCalls();
    ASSERT_NE(calls.CollectCreatureItems, nullptr);
    std::vector<uint64_t> taken;
    ASSERT_EQ(calls.CollectCreatureItems(creature, 0, &taken), 1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], item->m_idSelf);
    item->m_nFlags &= ~CQVSItem::kFlagDropable;
    taken.clear();
    EXPECT_EQ(calls.CollectCreatureItems(creature, 1, &taken), 0) << "only droppable items";
    EXPECT_TRUE(taken.empty());
}

// A dead creature that carries an item but no credits, whose bag row is no
// corpse, still leaves a bag, and the bag holds the item.
TEST_F(ProductionProviders, DeadCreaturesItemsLeaveABodyBag) {
    CQVSCreature* creature = Add(3.0f, 3.0f);
    CQVSItem* item = new CQVSItem();
    ASSERT_TRUE(creature->AcquireItem(&item, kNoObject, kNoObject, 0));
    ASSERT_NE(item, nullptr);
    const uint64_t itemId = item->m_idSelf;
    ASSERT_EQ(creature->GetGold(), 0);
    creature->m_nCurrentHitPoints = -5;
    ASSERT_TRUE(creature->GetDead());
    const uint64_t bagId = CQVSObjectCast::SpawnBodyBag(creature);
    ASSERT_NE(bagId, kNoObject) << "a creature holding an item leaves a bag";
    CQVSPlaceable* bag = Server()->GetPlaceableByGameObjectID(bagId);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->m_bIsBodyBag, 1);
    EXPECT_EQ(bag->m_bIsCorpse, 0);
    ASSERT_EQ(bag->m_lItems.m_nCount, 1);
    EXPECT_EQ(bag->m_lItems[0], itemId);
}

// A locked door's or placeable's menu lists the actor's lock spikes: items
// whose base item is of the spike type and that carry the lock-spike
// property, counted by the larger of charges and stack.
TEST_F(ProductionProviders, SecuritySpikesListTheCarriedLockSpikes) {
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    ASSERT_NE(w.GetSpikeDetails, nullptr);
    // The demo datapad (base item 1) stands in for the spike type here.
    CQVBaseItem* spikeBase = g_pRules->m_pBaseItemArray->GetBaseItem(1);
    ASSERT_NE(spikeBase, nullptr);
    const uint8_t savedType = spikeBase->m_nItemType;
    spikeBase->m_nItemType = 27;
    CQVSCreature* creature = Add(3.0f, 3.0f);
    struct Carried {
        uint32_t baseItem;
        uint16_t property;  // 0: none
        uint32_t stack;
        int32_t charges;
        const char* name;
        int listedCount;  // 0: not listed
    };
    const Carried carried[] = {
        {1, 37, 3, 1, "Stacked spike", 3},
        {1, 37, 1, 5, "Charged spike", 5},
        {1, 53, 1, 1, "Other spike", 0},     // the other spike kind
        {1, 0, 1, 1, "Bare datapad", 0},     // no spike property
        {2, 37, 1, 1, "Medpac", 0},          // not of the spike type
    };
    std::vector<CQVSItem*> items;
    for (const Carried& c : carried) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = c.baseItem;
        item->m_nStackSize = c.stack;
        item->m_nCharges = c.charges;
        item->m_lsLocalizedName.AddString(0, CQelString(c.name));
        if (c.property != 0) {
            CQVItemProperty property;
            property.m_nPropertyName = c.property;
            item->m_lPassiveProperties.push_back(property);
        }
        ASSERT_TRUE(creature->AcquireItem(&item, kNoObject, kNoObject, 0)) << c.name;
        items.push_back(item);
    }
    CQelArrayList<CQVGuiInterfaceAction> list;
    list.Add(CQVGuiInterfaceAction());  // entries already listed stay
    w.GetSpikeDetails(creature, list);
    spikeBase->m_nItemType = savedType;
    // The carried list keeps its own (name) order: entries are found by id.
    int listed = 0;
    for (size_t i = 0; i < std::size(carried); ++i) {
        const uint32_t id = static_cast<uint32_t>((items[i]->m_idSelf & 0x7FFFFFFF) | 0x80000000u) |
                            CQVGuiInterfaceAction::kItemBit;
        const CQVGuiInterfaceAction* entry = nullptr;
        for (int k = 1; k < list.m_nCount; ++k)
            if (list[k].m_nActionId == id)
                entry = &list[k];
        if (carried[i].listedCount == 0) {
            EXPECT_EQ(entry, nullptr) << carried[i].name;
            continue;
        }
        ++listed;
        ASSERT_NE(entry, nullptr) << carried[i].name;
        EXPECT_STREQ(entry->m_sText.CStr(), carried[i].name);
        EXPECT_EQ(entry->m_nCount, carried[i].listedCount) << carried[i].name;
        EXPECT_TRUE(entry->m_cIcon == items[i]->GetIcon()) << carried[i].name;
        EXPECT_EQ(entry->m_pCallback, nullptr) << "the door or placeable sets handler and target";
    }
    EXPECT_EQ(list.m_nCount, 1 + listed);
    EXPECT_EQ(list[0].m_nActionId, CQVGuiInterfaceAction::kNoAction);
    list.SetSize(0);
    w.GetSpikeDetails(nullptr, list);
    EXPECT_EQ(list.m_nCount, 0);
}

// An autosave keeps the module's load music and the movies of the move.
TEST_F(ProductionProviders, AutosaveParametersComeFromTheClient) {
    ASSERT_NE(g_cSaveGameServices.FillAutosaveParams, nullptr);
    m_client->m_pcInternal->m_lModuleChangeMovies.Add(CQelString("demo_movie"));
    MIREL_AUTOSAVE_PARAMS params;
    g_cSaveGameServices.FillAutosaveParams(CQelString("demo"), &params);
    EXPECT_STREQ(params.m_sLoadMusic.CStr(), "mus_demo_day");
    EXPECT_STREQ(params.m_sMovies[0].CStr(), "demo_movie");
    EXPECT_STREQ(params.m_sMovies[1].CStr(), "");
}

// Without a frame to draw a save has no picture and still succeeds; a
// picture path outside a save folder is refused.
TEST_F(ProductionProviders, SaveScreenshotsGoIntoTheSaveFolderOnly) {
    ASSERT_NE(g_cSaveGameServices.WriteScreenshot, nullptr);
    qeltest::TempDir save;
    EXPECT_EQ(g_cSaveGameServices.WriteScreenshot(save.Join("Screen")), 1);
    EXPECT_EQ(std::fopen(save.Join("Screen.tga").c_str(), "rb"), nullptr) << "no frame, no picture";
    for (const char* bad : {"Screen", "relative/Screen", "/tmp/../Screen"}) {
        EXPECT_EQ(g_pAppManager->DoSaveGameScreenShot(CQelString(bad)), 0) << bad;
    }
}

// A conversation handed to the character the player controls: the party
// stops, the screen fades and input stops; then the character takes the
// leader's place facing the partner, the leader the character's, and input
// comes back.
TEST_F(ProductionProviders, HandedOverConversationsSwapTheCharacters) {
    const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
    ASSERT_NE(calls.PrepareHandover, nullptr);
    ASSERT_NE(calls.SwapWithLeader, nullptr);
    CQVSCreature* character = Add(3.0f, 3.0f);
    CQVSCreature* leader = Add(6.0f, 3.0f);
    CQVSCreature* partner = Add(6.0f, 8.0f);
    calls.PrepareHandover(character);
    EXPECT_EQ(m_client->m_pcInternal->m_bInputDisabled, 1);
    EXPECT_EQ(m_client->GetInGameGui()->m_bGlobalFadeActive, 1);
    calls.SwapWithLeader(character, leader, partner);
    EXPECT_FLOAT_EQ(character->m_vPosition.x, 6.0f);
    EXPECT_FLOAT_EQ(leader->m_vPosition.x, 3.0f);
    EXPECT_NEAR(character->m_vOrientation.y, 1.0f, 1e-5f) << "facing the partner";
    EXPECT_EQ(m_client->m_pcInternal->m_bInputDisabled, 0);
}

// A creature a script set to orient on click turns to the party leader who
// talks to it; another keeps its facing.
TEST_F(ProductionProviders, OrientOnClickTurnsTowardTheLeader) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    ASSERT_NE(a.GetOrientOnClick, nullptr);
    ASSERT_NE(a.FaceObject, nullptr);
    CQVSCreature* listener = Add(3.0f, 3.0f);
    CQVSCreature* talker = Add(3.0f, 7.0f);
    listener->m_bCommandable = 1;
    listener->m_bReorienting = 1;
    EXPECT_EQ(a.GetOrientOnClick(listener), 0);
    listener->m_bReorienting = 0;
    EXPECT_EQ(a.GetOrientOnClick(listener), 1);
    listener->m_bCommandable = 0;
    EXPECT_EQ(a.GetOrientOnClick(listener), 0);
    a.FaceObject(listener, talker->m_idSelf | 0x80000000u);
    EXPECT_NEAR(listener->m_vOrientation.y, 1.0f, 1e-5f);
}

// With camera mode 5, orders the party leader runs bring back its
// indicator; in another mode they leave it off.
TEST_F(NewGame, LeaderOrdersRestoreTheIndicatorInCameraModeFive) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    CQVSObject* player = FirstPlayer()->GetGameObject();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(m_client->m_pcInternal->m_pParty, nullptr);
    ASSERT_EQ(m_client->m_pcInternal->m_pParty->GetCharacter(0), player->m_idSelf | 0x80000000u);
    CClientOptions* options = m_client->GetClientOptions();
    const uint8_t savedMode = options->m_nCameraMode;
    for (int mode : {0, 5}) {
        options->m_nCameraMode = static_cast<uint8_t>(mode);
        g_bShowIndicator = 0;
        const uint32_t types[] = {2, 0};
        float seconds = 1.0f;
        void* values[] = {&seconds, nullptr};
        player->AddAction(kWaitAction, 0xFFFF, types, values, 1);
        player->RunActions(0, 0, 0);
        EXPECT_EQ(g_bShowIndicator, mode == 5 ? 1 : 0) << "camera mode " << mode;
        player->ClearAllActions(1);
    }
    options->m_nCameraMode = savedMode;
    g_bShowIndicator = 1;
}

// The area shown after a load waits while the render window is in the
// background; with an autosave pending it shows without letting the player
// talk yet.
TEST_F(NewGame, AreaShowsWithTheWindowAndStaysQuietForAPendingAutosave) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    Frame();
    CClientQelAppInternal* app = m_client->m_pcInternal;
    ASSERT_EQ(app->m_bAreaNotReady, 0);
    app->m_bAreaNotReady = 1;
    g_bRenderWindowActive = 0;
    EXPECT_EQ(m_client->MainLoop(), 0);
    EXPECT_EQ(app->m_bAreaNotReady, 1) << "a background window keeps the area waiting";
    g_bRenderWindowActive = 1;
    g_pAppManager->m_pServer->SetAutoSavePending(1);
    app->m_bCanSendDialog = 0;
    EXPECT_EQ(m_client->MainLoop(), 0);
    g_pAppManager->m_pServer->SetAutoSavePending(0);
    EXPECT_EQ(app->m_bAreaNotReady, 0) << "the area shows";
    EXPECT_EQ(app->m_bCanSendDialog, 0) << "no conversation before the autosave";
    app->m_bAreaNotReady = 1;
    EXPECT_EQ(m_client->MainLoop(), 0);
    EXPECT_EQ(app->m_bCanSendDialog, 1);
}

// The shown area sets the HUD's map up; each frame looks for a lost game
// controller, except while a module move waits.
TEST_F(NewGame, AreaShowSetsTheMapUpAndFramesWatchTheController) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    Frame();
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    EXPECT_GE(gui->m_nMapInitializations, 1);
    // The set-up reaches the HUD's minimap: its label shows the module's map.
    ASSERT_NE(gui->m_pHud, nullptr);
    CQVGuiLabel& map = gui->m_pHud->m_cMap;
    map.m_cBorder.m_cParams.SetFillImage(CResRef(), 1);
    gui->InitializeMap();
    const std::string image = map.m_cBorder.m_cParams.m_cFill.GetResRefStr();
    EXPECT_EQ(image.rfind("lbl_map", 0), 0u) << image;
    EXPECT_GT(image.size(), 7u) << "the module's name follows";
    const int checks = gui->m_nControllerPauseChecks;
    EXPECT_EQ(m_client->MainLoop(), 0);
    EXPECT_EQ(gui->m_nControllerPauseChecks, checks + 1);
    g_pAppManager->m_pServer->SetMoveToModulePending(1);
    EXPECT_EQ(m_client->MainLoop(), 0);
    g_pAppManager->m_pServer->SetMoveToModulePending(0);
    EXPECT_EQ(gui->m_nControllerPauseChecks, checks + 1) << "no check while a module move waits";
}

// While the tutorial box shows, the camera takes no input and stops turning.
TEST_F(NewGame, TutorialWindowHoldsTheCamera) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    CGuiInGame* gui = m_client->GetInGameGui();
    CQVGuiManager* manager = m_client->m_pcInternal->m_pGuiManager;
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(manager, nullptr);
    CQVCameraOnAStick* follow = m_client->GetModule()->FollowCamera();
    CQVGuiPanel* box = new CQVGuiPanel(manager);
    manager->AddPanel(box, 0, 0);
    gui->m_pTutorialWindow = box;
    const Vector untouched(-1.0f, -1.0f, -1.0f);
    g_HitCheckBoxExpansion = untouched;
    if (follow != nullptr) {
        follow->m_fAcclYawInput = 0.7f;
    }
    EXPECT_EQ(m_client->MainLoop(), 0);
    EXPECT_EQ(g_HitCheckBoxExpansion.x, untouched.x) << "the camera took no input";
    if (follow != nullptr) {
        EXPECT_EQ(follow->m_fAcclYawInput, 0.0f) << "the camera stopped turning";
    }
    gui->m_pTutorialWindow = nullptr;
    manager->RemovePanel(box);
    delete box;
    EXPECT_EQ(m_client->MainLoop(), 0);
    EXPECT_NE(g_HitCheckBoxExpansion.x, untouched.x) << "the camera runs again";
}

// The demo with a head number in its appearance table: the player
// character's head is not cloned on other creatures.
class HeadCloning : public ProductionProviders {
protected:
    void AddGameData(const std::string& folder) override {
        qeltest::TwoDATable table;
        table.columns = {"Label", "MODELTYPE", "RACE", "PERSPACE", "CREPERSPACE", "HITRADIUS", "HEIGHT",
                         "WALKDIST", "RUNDIST", "SIZECATEGORY", "CAMERASPACE", "NORMALHEAD"};
        table.rowLabels = {"0", "1", "2"};
        table.cells = {{"Demo_Player", "S", "demo_beast", "0.5", "0.5", "0.5", "0.6", "1.5", "4.0", "3", "0.3", "7"},
                       {"Demo_Rat", "S", "demo_beast", "0.4", "0.4", "0.4", "0.6", "1.5", "4.0", "2", "0.3", "****"},
                       {"Twin", "S", "demo_beast", "0.4", "0.4", "0.4", "0.6", "1.5", "4.0", "2", "0.3", "7"}};
        FILE* file = std::fopen((folder + "/override/appearance.2da").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string text = qeltest::WriteTwoDAText(table);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
};

TEST_F(HeadCloning, OthersWithThePlayersHeadTakeTheirBackupHead) {
    CQVSCreature* twin = Add(3.0f, 3.0f);
    CQVSCreature* disguised = Add(4.0f, 3.0f);
    CQVSCreature* other = Add(5.0f, 3.0f);
    twin->m_nAppearance = 2;
    disguised->m_nAppearance = 1;
    disguised->m_bIsDisguised = 1;
    disguised->m_nDisguiseAppearance = 2;
    other->m_nAppearance = 1;
    Area()->EnforceNoPCHeadCloning(7);
    EXPECT_EQ(twin->m_pStats->m_bUseBackupHead, 1);
    EXPECT_EQ(disguised->m_pStats->m_bUseBackupHead, 1) << "the head under the disguise counts";
    EXPECT_EQ(other->m_pStats->m_bUseBackupHead, 0);
}

// The GUI is drawn without the Psi Sight look, which the frame puts back
// afterwards; a HUD that is not shown has its menus made again each frame.
struct PsiSightProbe : CQVGuiPanel {
    using CQVGuiPanel::CQVGuiPanel;
    void Draw(float) override { seen = g_PsiSight; }
    int seen = -1;
};

TEST_F(NewGame, TheGuiDrawsWithoutPsiSightAndAHiddenHudIsRepopulated) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    PsiSightProbe probe(manager);
    manager->AddPanel(&probe, 0, 0);
    g_PsiSight = 1;
    Frame();
    EXPECT_EQ(probe.seen, 0) << "drawn without the look";
    EXPECT_EQ(g_PsiSight, 1) << "and the look back after";
    g_PsiSight = 0;
    manager->RemovePanel(&probe);

    ASSERT_NE(gui->m_pHud, nullptr);
    ASSERT_EQ(manager->PanelExists(gui->m_pHud), 1);
    int before = gui->m_nMenuPopulations;
    Frame();
    EXPECT_EQ(gui->m_nMenuPopulations, before) << "a shown HUD is left alone";
    manager->RemovePanel(gui->m_pHud);
    before = gui->m_nMenuPopulations;
    Frame();
    EXPECT_GT(gui->m_nMenuPopulations, before);
    manager->AddPanel(gui->m_pHud, 0, 0);
}

}  // namespace
