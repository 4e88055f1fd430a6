#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientMsgSysAdmin.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CQVSDialog.h"
#include "CNetLayer.h"
#include "CQVReentrantServerStats.h"
#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVCArea.h"
#include "CQVCJournal.h"
#include "CQVCModule.h"
#include "CQVRules.h"
#include "CQVSAmbientSound.h"
#include "CTwoDimArrays.h"
#include "CQVCameraServices.h"
#include "CQVCameraOnAStick.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCPlaceable.h"
#include "COzmObject.h"
#include "COzmRoom.h"
#include "Scene.h"
#include "nodedata.h"
#include "CQVSModule.h"
#include "CQVGuiLoadScreen.h"
#include "GuiStateDump.h"
#include "CQVSItem.h"
#include "CQVSItemServices.h"
#include "CServerQelAppServices.h"
#include "CQVSArea.h"
#include "CQVSObject.h"
#include "CQVSEncounter.h"
#include "CQVSObjectActionHandlers.h"
#include "CFactionManager.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSPlayer.h"
#include "CQVCCreatureServices.h"
#include "CSoundSet.h"
#include "CSoundSetList.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CQelBase.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "WorkingFolder.h"

#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

// The client's sound-set list holds the demo's sound set, creatures reach
// it by number, and its battle cries resolve.
TEST_F(NewGame, DemoSoundSetsResolve) {
    CSoundSetList* sets = m_client->GetSoundSetList();
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->GetNumSoundSets(), 1);
    ASSERT_NE(g_cQVCCreatureServices.GetSoundSetResRef, nullptr);
    EXPECT_EQ(g_cQVCCreatureServices.GetSoundSetResRef(0), CResRef("demo_voice"));
    EXPECT_FALSE(g_cQVCCreatureServices.GetSoundSetResRef(1).IsValid());
    CSoundSet set(CResRef("demo_voice"));
    ASSERT_EQ(set.Demand(), 1);
    uint32_t strref = 99;
    EXPECT_EQ(set.GetStrref(10, strref), 1);
    EXPECT_EQ(strref, 0u);
    EXPECT_EQ(set.GetStrref(1, strref), 0);
    set.Release();
}

// The title menu's new game: the server is made, the module loads in stages
// while the client follows the stall, and the demo area's objects stand
// under their ids and tags; the client's run command starts the module.
TEST_F(NewGame, DemoModuleLoadsAndRuns) {
    ASSERT_EQ(g_pAppManager->m_pServer, nullptr);
    ASSERT_EQ(m_client->StartNewGame(CQelString("demo")), 1);
    ASSERT_NE(Server(), nullptr);
    int frames = 0;
    while (frames < 50 && Server() != nullptr && Server()->m_nServerMode != CServerQelAppInternal::SERVER_MODE_LOADED) {
        Frame();
        ++frames;
    }
    ASSERT_NE(Server(), nullptr) << "the load failed and the client returned to the main menu";
    ASSERT_EQ(Server()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_LOADED) << frames << " frames";
    Frame();
    EXPECT_EQ(g_pAppManager->m_pServerStats->m_bActive, 0) << "the client ended the stall";
    EXPECT_EQ(m_client->GetAreaNotReadyToDisplay(), 1);

    // The server reaches the client party through hooks the client installs.
    const CServerQelAppServices& services = g_cServerQelAppServices;
    EXPECT_TRUE(services.GetPartySlotCount != nullptr && services.GetPartySlot != nullptr &&
                services.GetFollowSlot != nullptr && services.GetFollowTrail != nullptr &&
                services.RecalculateFollowPoint != nullptr && services.GetFormationAnchor != nullptr &&
                services.GetFollowRange != nullptr);
    // Frame-buffer visuals follow the player's option.
    ASSERT_NE(services.GetFrameBufferEffectsAvailable, nullptr);
    m_client->GetClientOptions()->m_nFrameBuffer = 0;
    EXPECT_EQ(services.GetFrameBufferEffectsAvailable(), 0);

    CQVSModule* module = Server()->GetModule();
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(Server()->GetModuleName().CStr(), "demo");
    for (const char* tag : {"door01", "door02", "chest01", "trig01", "enc01", "wp_start", "wp_east", "snd01"}) {
        const uint64_t id = module->FindObjectByTagOrdinal(CQelString(tag), 0);
        CGameObject* object = Server()->GetGameObject(id);
        ASSERT_NE(object, nullptr) << tag;
        EXPECT_EQ(object->m_idSelf, id) << tag;
        ASSERT_NE(object->AsQVSObject(), nullptr) << tag;
        EXPECT_STREQ(object->AsQVSObject()->m_sTag.CStr(), tag);
    }

    // The examine text of the item lying in the area reads the client's GUI
    // texts; the demo's item has no base item, so it is its description.
    ASSERT_NE(g_cQVSItemServices.GetGUIString, nullptr);
    CGameObject* cell = Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString("demo_cell"), 0));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->AsQVSItem(), nullptr);
    EXPECT_STREQ(cell->AsQVSItem()->GetPropertyDescription().CStr(), "A charged power cell.");

    // The locker holds the datapad, whose description is its examine text.
    CGameObject* datapad = Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString("demo_datapad"), 0));
    ASSERT_NE(datapad, nullptr);
    ASSERT_NE(datapad->AsQVSItem(), nullptr);
    EXPECT_EQ(datapad->AsQVSItem()->GetPossessor(), module->FindObjectByTagOrdinal(CQelString("locker01"), 0));
    EXPECT_STREQ(datapad->AsQVSItem()->GetPropertyDescription().CStr(), "A datapad with the demo's notes.");

    // What the client's status handler sends once the module is loaded.
    std::string run = "sModule.Run";
    ASSERT_EQ(m_client->GetNetLayer()->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER,
                                                           reinterpret_cast<uint8_t*>(run.data()),
                                                           static_cast<uint32_t>(run.size()), 0),
              1);
    Frame();
    EXPECT_EQ(Server()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_RUNNING);
    for (int i = 0; i < 10; ++i)
        Frame();

    // The module's load script ran; its heartbeat comes every six seconds.
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Loaded"), 1);
    for (int i = 0; i < 100 && CQVSCreature::GetGlobalNumber("G_Demo_Beats") == 0; ++i) {
        usleep(100000);
        Frame();
    }
    EXPECT_GE(CQVSCreature::GetGlobalNumber("G_Demo_Beats"), 1);

    // The pause key: the toggle at the end of the client's frame pauses the
    // server, which tells the client; a second press lowers both again.
    for (int on : {1, 0}) {
        m_client->SetPausedByCombat(on, 4, 0);
        EXPECT_EQ(m_client->GetTogglePauseAtEndOfFrame(), 1);
        Frame();
        EXPECT_EQ(Server()->GetPauseState(2), on);
        EXPECT_EQ(m_client->GetPauseState(2), on ? 2 : 0);
        EXPECT_EQ(m_client->GetWorldTimer()->m_bPaused, on);
    }
}

// The new-game road as the client walks it: the module is loaded on the
// administrator's command and reported loaded, the administrator runs it,
// the player logs in with the character the client made, reports the module
// loaded and then the area loaded, and stands in the demo area.
TEST_F(NewGame, NewGameRoadFromConnectToTheArea) {
    RecordAdmin();
    ASSERT_EQ(m_client->StartNewGame(CQelString("demo")), 1);
    // The demo's load screen shows until its area does.
    EXPECT_EQ(m_client->GetLoadScreenVisible(), 1);
    EXPECT_STREQ(m_client->m_pcInternal->m_sLoadScreenImage.CStr(), "load_demo");
    EXPECT_STREQ(m_client->m_pcInternal->m_sLoadMusic.CStr(), "mus_demo_day");
    {
        // The load screen panel is up, modal, on the demo's layout: its bar,
        // hint, logo and caption.
        const std::string dump = qeltest::GuiStateDump(*m_client->GetQVGuiManager());
        EXPECT_NE(dump.find("panel loadscreen_p 0 0 "), std::string::npos) << dump;
        EXPECT_NE(dump.find(" modal\n"), std::string::npos) << dump;
        for (const char* tag : {" PB_PROGRESS ", " LBL_HINT ", " LBL_LOGO ", " LBL_LOADING "})
            EXPECT_NE(dump.find(tag), std::string::npos) << tag << "\n" << dump;
        EXPECT_NE(dump.find("/100"), std::string::npos) << "the bar's maximum\n" << dump;
        EXPECT_STREQ(m_client->m_pcInternal->m_pLoadScreen->GetImage().GetResRefStr(), "load_demo");
    }
    ASSERT_TRUE(WaitForReply("SServerStatus.ModuleLoaded demo"));
    ASSERT_EQ(SendToServer("sModule.Run"), 1);
    ASSERT_TRUE(WaitForReply("SServerStatus.ModuleRunning demo"));
    ASSERT_EQ(Server()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_RUNNING);
    ASSERT_EQ(SendToServer(newgame::LoginFrame()), 1);
    Frame();
    CQelLinkedListNode* head = Server()->m_lPlayerList.GetHeadPos();
    ASSERT_NE(head, nullptr);
    CQVSPlayer* player = Server()->m_lPlayerList.GetAtPos(head);
    ASSERT_NE(player->GetGameObject(), nullptr) << "the character was loaded";
    CQVSCreature* character = player->GetGameObject()->AsQVSCreature();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->m_pStats->m_nStrengthBase, 16);
    EXPECT_EQ(character->GetMaxHitPoints(1), 12) << "the first level's hit die and Constitution";
    EXPECT_EQ(character->m_nCurrentHitPoints, 12);
    EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_LOADING);

    ASSERT_EQ(SendToServer(std::string("p\x03\x02", 3)), 1);
    Frame();
    EXPECT_EQ(player->m_bModuleReady, 1);
    CQVSObject* creature = player->GetGameObject();
    EXPECT_EQ(creature->GetArea(), nullptr) << "in transit until the client has the area";
    ASSERT_EQ(SendToServer(std::string("p\x04\x03", 3)), 1);
    Frame();
    EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_IN_GAME);
    ASSERT_NE(creature->GetArea(), nullptr);
    EXPECT_EQ(creature->GetArea(), Server()->GetCurrentArea());
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    // The module message made the client module with its area and the game
    // camera, in the follow camera's mode.
    CQVCModule* clientModule = m_client->GetModule();
    ASSERT_NE(clientModule, nullptr);
    EXPECT_STREQ(clientModule->m_sModuleName.CStr(), "demo");
    EXPECT_NE(clientModule->m_pArea, nullptr);
    ASSERT_NE(clientModule->Camera(), nullptr);
    EXPECT_EQ(OptionsCameraMode(), QV_CAMERA_MODE_FOLLOW);
    EXPECT_NE(g_cQVCameraServices.GetOptions, nullptr);
    // The area's doors and its transition reached the client as twins.
    CQVSModule* module = Server()->GetModule();
    ASSERT_NE(module, nullptr);
    for (const char* tag : {"door01", "door02", "trig01"}) {
        const uint64_t id = module->FindObjectByTagOrdinal(CQelString(tag), 0) | 0x80000000u;
        const bool door = tag[0] == 'd';
        EXPECT_EQ(door ? m_client->GetDoorByGameObjectID(id) != nullptr
                       : m_client->GetTriggerByGameObjectID(id) != nullptr,
                  true)
            << tag;
    }
    // The area's music and ambience: the demo's rows reach the rules, the
    // area's settings the server; the drips are the area's second sound.
    ASSERT_NE(g_pRules, nullptr);
    CQelString cell;
    ASSERT_NE(g_pRules->m_p2DArrays->m_pAmbientMusicTable, nullptr);
    EXPECT_EQ(g_pRules->m_p2DArrays->m_pAmbientMusicTable->GetCQelStringEntry(2, CQelString("Resource"), &cell), 1);
    EXPECT_STREQ(cell.CStr(), "mus_demo_day");
    ASSERT_NE(g_pRules->m_p2DArrays->m_pAmbientSoundTable, nullptr);
    EXPECT_EQ(g_pRules->m_p2DArrays->m_pAmbientSoundTable->GetCQelStringEntry(2, CQelString("Resource"), &cell), 1);
    EXPECT_STREQ(cell.CStr(), "as_demo_night");
    const CQVSAmbientSound* ambient = Server()->GetCurrentArea()->m_pAmbientSound;
    EXPECT_EQ(ambient->m_nMusicDelay, 8000);
    EXPECT_EQ(ambient->m_nAmbientDayVolume, 60);
    EXPECT_NE(module->FindObjectByTagOrdinal(CQelString("snd02"), 0), CGameObjectArray::INVALIDOBJID);
    // The object update of the player's own creature (sent at most five times
    // a second) hands the client control of it.
    for (int i = 0; i < 40 && m_client->GetPlayerCreature() == nullptr; ++i) {
        usleep(25000);
        Frame();
    }
    ASSERT_NE(m_client->GetPlayerCreature(), nullptr);
    EXPECT_EQ(m_client->GetPlayerCreatureId(), creature->m_idSelf | 0x80000000u);
    Frame();
    EXPECT_EQ(m_client->GetLoadScreenVisible(), 0) << "the area shows";
    // The area message reaches the client in the client's encoding: the
    // area's id arrives in the client's form.
    CQVCArea* clientArea = clientModule->m_pArea;
    ASSERT_NE(clientArea, nullptr);
    EXPECT_EQ(clientArea->m_idSelf, Server()->GetCurrentArea()->m_idSelf | 0x80000000u);
    EXPECT_EQ(clientArea->m_aSoundObjects.size(), 2u) << "the area was built to its end";
    // The renderer spawned the demo rooms into the area's scene: their
    // floors, the grass bins of their walkable meshes, and the visibility
    // graph, used from the first room.
    Scene* scene = dynamic_cast<Scene*>(clientArea->m_pScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetNumRooms(), 2);
    EXPECT_TRUE(scene->m_bHasGrass);
    EXPECT_GT(NodeData(scene->FindRoom("demoroom1"))->m_pBins.count, 0);
    ASSERT_EQ(scene->FindRoom("demoroom0")->m_pVisibleRooms.count, 1);
    EXPECT_EQ(scene->FindRoom("demoroom0")->m_pVisibleRooms[0], scene->FindRoom("demoroom1"));
    EXPECT_EQ(scene->m_pCurrentRoom, scene->GetRoom(0));
    EXPECT_EQ(scene->GetIgnoreVisibilityGraph(), 0);
    // The combat camera stands behind the party's player character; the
    // restore goes back to the follow mode.
    CQVCCreature* clientCharacter = g_cQVCameraServices.GetPlayerCharacter != nullptr
                                        ? g_cQVCameraServices.GetPlayerCharacter()
                                        : nullptr;
    ASSERT_NE(clientCharacter, nullptr);
    ASSERT_EQ(clientModule->SetCombatCamera(), 1);
    COzmBehavior* combat = clientModule->CameraBehavior(QV_CAMERA_COMBAT);
    ASSERT_NE(combat, nullptr);
    combat->Control(0.02f);
    const Vector behind = clientModule->m_pCamera->GetPosition() - clientCharacter->m_vPosition;
    EXPECT_GT(behind.z, 0.0f);
    EXPECT_LT(magnitude(behind), 20.0f);
    EXPECT_EQ(OptionsCameraMode(), QV_CAMERA_MODE_COMBAT);
    clientModule->RestoreCamera();
    EXPECT_EQ(OptionsCameraMode(), QV_CAMERA_MODE_FOLLOW);
    // The enter script opened the welcome quest; the journal message brought
    // it into the client's quest journal.
    CQVCJournal* journal = m_client->GetQuestJournal();
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(journal->GetNumActiveEntries(), 1);
    EXPECT_STREQ(journal->GetActiveEntryAt(0)->m_sTag.CStr(), "demo_welcome");
    EXPECT_EQ(journal->GetActiveEntryAt(0)->m_nState, 10);
}

// Every drawn twin of the demo area stands in the area's scene with its
// model: the doors, the static chest, which only the area message brings,
// and the locker, whose record follows the lying power cell's in the
// object update.
TEST_F(NewGame, DemoAreaTwinsShowTheirModelsInTheScene) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    CQVCArea* area = m_client->GetModule()->m_pArea;
    ASSERT_NE(area, nullptr);
    for (const char* tag : {"door01", "door02", "chest01", "locker01"}) {
        CGameObject* server = ServerObject(tag);
        ASSERT_NE(server, nullptr) << tag;
        const uint64_t id = server->m_idSelf | 0x80000000u;
        CQVCObject* twin = tag[0] == 'd' ? static_cast<CQVCObject*>(m_client->GetDoorByGameObjectID(id))
                                         : static_cast<CQVCObject*>(m_client->GetPlaceableByGameObjectID(id));
        ASSERT_NE(twin, nullptr) << tag;
        COzmObject* model = twin->GetModel(255, 1);
        ASSERT_NE(model, nullptr) << tag;
        EXPECT_EQ(model->GetScene(), area->m_pScene) << tag;
        const Vector at = server->AsQVSObject()->m_vPosition;
        EXPECT_LT(magnitude(model->GetPosition() - at), 0.01f) << tag;
    }
}

// The raider of the first hostile faction is the player's foe on both
// halves; the player attacks it from its twin's action menu, and the
// server's combat rounds take its hit points down.
TEST_F(NewGame, PlayerFightsTheHostileRaider) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    CGameObject* found = ServerObject("demo_raider");
    ASSERT_NE(found, nullptr);
    CQVSCreature* raider = found->AsQVSCreature();
    ASSERT_NE(raider, nullptr);
    CQVSObject* player = FirstPlayer()->GetGameObject();
    EXPECT_LE(CQVSObjectActionHandlers::GetReputation(player, raider->m_idSelf, 0),
              CFactionManager::REPUTATION_HOSTILE);
    CQVCCreature* twin = nullptr;
    for (int i = 0; i < 40 && (twin == nullptr || !twin->IsHostile()); ++i) {
        usleep(25000);
        Frame();
        twin = m_client->GetCreatureByGameObjectID(raider->m_idSelf | 0x80000000u);
    }
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->IsHostile(), 1) << "the client shows the raider as a foe";
    const int before = raider->m_nCurrentHitPoints;
    twin->ActionMenuAttack(0, m_client->GetPlayerCreature());
    for (int i = 0; i < 400 && raider->m_nCurrentHitPoints == before; ++i) {
        usleep(25000);
        Frame();
    }
    EXPECT_LT(raider->m_nCurrentHitPoints, before) << "a combat round hit the raider";
    EXPECT_EQ(player->AsQVSCreature()->m_bCombatState, 1);
}

// Entering the encounter's area sets it off: it spawns its rat; when the
// player has killed the rat, the encounter's count of its living creatures
// falls. The encounter's polygon stands where its instance does; the player
// lands in it the way a jump does, keeping the area's order by x, which the
// encounter's search walks.
TEST_F(NewGame, EncounterSpawnsItsRatAndCountsItsDeath) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    CGameObject* found = ServerObject("enc01");
    ASSERT_NE(found, nullptr);
    CQVSEncounter* encounter = found->AsQVSEncounter();
    ASSERT_NE(encounter, nullptr);
    EXPECT_EQ(encounter->m_nNumberSpawned, 0);
    CQVSCreature* player = FirstPlayer()->GetGameObject()->AsQVSCreature();
    // The player jumps into the middle of the encounter's polygon, telling
    // the sub-areas.
    const Vector middle((encounter->m_fMinX + encounter->m_fMaxX) / 2, (encounter->m_fMinY + encounter->m_fMaxY) / 2,
                        0.0f);
    ASSERT_EQ(encounter->GetInActivateArea(middle), 1);
    player->SetPosition(middle, 1, 0, 0);
    player->UpdateSubareasOnJumpPosition(middle, player->GetArea()->m_idSelf, 1);
    for (int i = 0; i < 400 && encounter->m_nNumberSpawned == 0; ++i) {
        usleep(25000);
        Frame();
    }
    ASSERT_EQ(encounter->m_nNumberSpawned, 1) << "the player's entry spawned the rat";
    CGameObject* spawned = ServerObject("demo_rat");
    ASSERT_NE(spawned, nullptr);
    CQVSCreature* rat = spawned->AsQVSCreature();
    ASSERT_NE(rat, nullptr);
    EXPECT_EQ(rat->m_oidEncounter, encounter->m_idSelf);
    CQVCCreature* twin = nullptr;
    for (int i = 0; i < 40 && twin == nullptr; ++i) {
        usleep(25000);
        Frame();
        twin = m_client->GetCreatureByGameObjectID(rat->m_idSelf | 0x80000000u);
    }
    ASSERT_NE(twin, nullptr);
    twin->ActionMenuAttack(0, m_client->GetPlayerCreature());
    for (int i = 0; i < 800 && encounter->m_nNumberSpawned == 1; ++i) {
        usleep(25000);
        Frame();
    }
    EXPECT_EQ(encounter->m_nNumberSpawned, 0) << "the rat's death reached its encounter";
}

// The player talks to the friendly guard from its twin's action menu: the
// player walks up, the guard's conversation starts on its branch behind the
// condition script, the in-game GUI shows the line and the two replies, and
// the player's choice, handed back to the conversation's owner as the GUI
// does, runs the reply's action script and ends the conversation.
TEST_F(NewGame, PlayerTalksToTheGuard) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    CGameObject* found = ServerObject("demo_guard");
    ASSERT_NE(found, nullptr);
    CQVSCreature* guard = found->AsQVSCreature();
    ASSERT_NE(guard, nullptr);
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    CQVCCreature* twin = nullptr;
    for (int i = 0; i < 40 && twin == nullptr; ++i) {
        usleep(25000);
        Frame();
        twin = m_client->GetCreatureByGameObjectID(guard->m_idSelf | 0x80000000u);
    }
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Asked"), 0);
    twin->ActionInitiateDialog(0, m_client->GetPlayerCreature());
    for (int i = 0; i < 400 && gui->m_nLastDialogReplies == 0; ++i) {
        usleep(25000);
        Frame();
    }
    ASSERT_NE(guard->m_pDialog, nullptr) << "the conversation started";
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Asked"), 1) << "the condition script ran";
    EXPECT_STREQ(gui->m_sLastDialogText.CStr(), "Halt. The gate is shut.") << "its branch was taken";
    EXPECT_EQ(gui->m_oidLastDialogSpeaker, guard->m_idSelf | 0x80000000u);
    ASSERT_EQ(gui->m_nLastDialogReplies, 2);
    EXPECT_EQ(gui->m_oidDialogOwner, guard->m_idSelf);
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Gate"), 0);
    // The player picks the first reply.
    CGameObject* owner = Server()->GetGameObject(gui->m_oidDialogOwner);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(owner->AsQVSObject()->ReplyDialog(FirstPlayer()->m_nPlayerID, 0, 0, guard->m_pDialog->m_nCurrentEntry, 1),
              1);
    for (int i = 0; i < 40 && guard->m_pDialog != nullptr; ++i) {
        usleep(25000);
        Frame();
    }
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Gate"), 1) << "the reply's action script ran";
    EXPECT_EQ(guard->m_pDialog, nullptr) << "the reply leads nowhere: the conversation ended";
    EXPECT_EQ(gui->GetGlobalDialogState(), 0);
}

// A second new game in the same client, after the first reached its area,
// walks the same road into the area: the old game goes whole first, so no
// twin of it reads the freed area, and the new area's twins stand in the new
// scene.
TEST_F(NewGame, SecondNewGameAfterTheFirstAreaShows) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    for (int i = 0; i < 20; ++i) {
        Frame();
    }
    CQVCArea* area = m_client->GetModule()->m_pArea;
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->m_idSelf, Server()->GetCurrentArea()->m_idSelf | 0x80000000u);
    CGameObject* raider = ServerObject("demo_raider");
    ASSERT_NE(raider, nullptr);
    CQVCCreature* twin = m_client->GetCreatureByGameObjectID(raider->m_idSelf | 0x80000000u);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->GetModel(255, 1), nullptr);
    EXPECT_EQ(twin->GetModel(255, 1)->GetScene(), area->m_pScene);
}

}  // namespace
