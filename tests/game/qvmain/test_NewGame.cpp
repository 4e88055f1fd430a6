#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CAppManager.h"
#include "CClientMsgSysAdmin.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CQVSMessage.h"
#include "CQVGuiFloatyText.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"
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
#include "CQVCItem.h"
#include "CQVCMessage.h"
#include "CQVBaseItemArray.h"
#include "COzmObject.h"
#include "COzmRoom.h"
#include "COzmScene.h"
#include "CHitInfo.h"
#include "Gob.h"
#include "Part.h"
#include "PartEmitter.h"
#include "Scene.h"
#include "nodedata.h"
#include "CQVSModule.h"
#include "CQVGuiLoadScreen.h"
#include "CQVGuiMainMenu.h"
#include "CQelStreamingSoundSource.h"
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
#include "CQVSPlayerInventoryGUI.h"
#include "CItemRepository.h"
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
    // texts: the property text of its base item (for an item without
    // properties only the attack modifiers' closing line break), then its
    // description.
    ASSERT_NE(g_cQVSItemServices.GetGUIString, nullptr);
    CGameObject* cell = Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString("demo_cell"), 0));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->AsQVSItem(), nullptr);
    EXPECT_STREQ(cell->AsQVSItem()->GetPropertyDescription().CStr(), "\nA charged power cell.");

    // The locker holds the datapad, whose description is its examine text
    // after the uses of its reading.
    CGameObject* datapad = Server()->GetGameObject(module->FindObjectByTagOrdinal(CQelString("demo_datapad"), 0));
    ASSERT_NE(datapad, nullptr);
    ASSERT_NE(datapad->AsQVSItem(), nullptr);
    EXPECT_EQ(datapad->AsQVSItem()->GetPossessor(), module->FindObjectByTagOrdinal(CQelString("lockertsfinv"), 0));
    EXPECT_STREQ(datapad->AsQVSItem()->GetPropertyDescription().CStr(),
                 "\nUses: Unlimited\n\nA datapad with the demo's notes.");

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
    // The client answers the loaded module with the run command, the
    // running one with its login (the character file character generation
    // wrote), then reports the module and the area loaded.
    ASSERT_TRUE(WaitForReply("SServerStatus.ModuleLoaded demo"));
    ASSERT_TRUE(WaitForReply("SServerStatus.ModuleRunning demo"));
    ASSERT_EQ(Server()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_RUNNING);
    for (int i = 0; i < 80 && (FirstPlayer() == nullptr || FirstPlayer()->m_nLoginState != CQVSPlayer::LOGIN_IN_GAME);
         ++i)
        Frame();
    CQVSPlayer* player = FirstPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetGameObject(), nullptr) << "the character was loaded";
    CQVSCreature* character = player->GetGameObject()->AsQVSCreature();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->m_pStats->m_nStrengthBase, 16) << "the class's recommended score";
    EXPECT_EQ(character->GetMaxHitPoints(1), 12) << "the first level's hit die and Constitution";
    EXPECT_EQ(character->m_nCurrentHitPoints, 12);
    EXPECT_EQ(player->m_bModuleReady, 1);
    EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_IN_GAME);
    CQVSObject* creature = player->GetGameObject();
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

    // The module's start built the in-game GUI's panel set; examining the
    // datapad in the locker shows its description in the examine box, whose
    // layout is the demo data's "confirm_p".
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->m_bInitialized, 1);
    ASSERT_NE(gui->m_pMessageBox, nullptr);
    EXPECT_NE(gui->m_pMessageBox->m_cOkButton.GetExtent().m_nWidth, 0) << "confirm_p was found";
    const uint64_t datapad = module->FindObjectByTagOrdinal(CQelString("demo_datapad"), 0);
    ASSERT_EQ(Server()->m_pQVSMessage->SendServerToPlayerExamineGui_ItemData(player, datapad), 1);
    Frame();
    CQVGuiManager* manager = m_client->GetQVGuiManager();
    CQVGuiPanel* top = manager->GetTopModalPanel();
    ASSERT_NE(top, nullptr);
    auto* examine = dynamic_cast<CQVGuiMessageBox*>(top);
    ASSERT_NE(examine, nullptr);
    EXPECT_STREQ(examine->GetText().CStr(), "A datapad with the demo's notes.");
    EXPECT_STREQ(examine->m_cMessageLabel.GetText().CStr(), "A datapad with the demo's notes.");
    EXPECT_EQ(m_client->GetInputClass(), 2);
    // Accept closes it and gives the game its input back.
    manager->HandleInputEvent(39, 1);
    Frame();
    EXPECT_EQ(manager->GetTopModalPanel(), nullptr);
    EXPECT_FALSE(manager->PanelExists(top));
    EXPECT_EQ(m_client->GetInputClass(), 0);
}

// The HUD's state as a test reads it: one line per listed control with its
// tag, extent and visibility, and the bars' values.
std::string DumpHud(CQVGuiMainInterface& hud) {
    std::string out;
    for (int i = 0; i < hud.GetControlCount(); ++i) {
        CQVGuiControl* c = hud.GetControl(i);
        if (c == nullptr)
            continue;
        const CQVGuiExtent& e = c->GetExtent();
        out += std::string(c->GetTag().CStr()) + " " + std::to_string(e.m_nLeft) + " " + std::to_string(e.m_nTop) +
               " " + std::to_string(e.m_nWidth) + " " + std::to_string(e.m_nHeight) +
               (c->IsVisible() ? " shown" : " hidden");
        if (CQVGuiProgressBar* bar = c->AsProgressBar())
            out += " bar " + std::to_string(bar->GetCurValue()) + "/" + std::to_string(bar->GetMaxValue());
        out += "\n";
    }
    return out;
}

// In play the HUD is up: built on the demo layout, listed with the GUI
// manager, the leader's portrait with its bars, the screen buttons shown;
// combat messages, notices and floating texts reach it through the in-game
// GUI.
TEST_F(NewGame, DemoShowsTheHud) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    for (int i = 0; i < 5; ++i)
        Frame();
    CGuiInGame* gui = m_client->GetInGameGui();
    ASSERT_NE(gui, nullptr);
    auto* hud = dynamic_cast<CQVGuiMainInterface*>(gui->GetMainInterface());
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(g_pGuiMan, nullptr);
    EXPECT_EQ(g_pGuiMan->PanelExists(hud), 1);
    EXPECT_EQ(hud->GetUnfoundTagCount(), 0);
    const std::string dump = DumpHud(*hud);
    EXPECT_NE(dump.find("LBL_CHAR1 14 496 60 80 shown"), std::string::npos) << dump;
    EXPECT_NE(dump.find("PB_VIT1 5 496 6 80 shown bar 12/12"), std::string::npos) << dump;
    EXPECT_NE(dump.find("LBL_CHAR2 92 496 60 80 hidden"), std::string::npos) << dump;
    EXPECT_NE(dump.find("BTN_INV 526 6 34 30 shown"), std::string::npos) << dump;
    EXPECT_NE(dump.find("TB_PAUSE 760 280 32 32 shown"), std::string::npos) << dump;
    EXPECT_EQ(hud->m_oidLastPlayerCharacter, m_client->GetPlayerCreatureId());

    gui->SetCombatMessage(12345);
    EXPECT_EQ(hud->m_nCombatMessageId, 12345u);
    gui->ShowFlashingStatus(7);
    EXPECT_TRUE(hud->m_aNotices[7].IsVisible());
    gui->AddFloatyText(m_client->GetPlayerCreatureId(), CQelString("+5"), CGuiInGame::COLOR_GREEN, 2.0f);
    ASSERT_EQ(hud->GetFloatyTextCount(), 1);
    EXPECT_GT(hud->GetFloatyText(0)->GetExtent().m_nWidth, 0) << "placed over the player";
    hud->m_aScreenButtons[1].HandleInputEvent(39, 1);
    EXPECT_EQ(gui->m_nLastScreenAsked, 1);
}

// Every drawn twin of the demo area stands in the area's scene with its
// model: the doors, the static chest, which only the area message brings,
// the locker, whose record follows the lying power cell's in the object
// update, and the torch, whose emitter throws its sparks.
TEST_F(NewGame, DemoAreaTwinsShowTheirModelsInTheScene) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    CQVCArea* area = m_client->GetModule()->m_pArea;
    ASSERT_NE(area, nullptr);
    for (const char* tag : {"door01", "door02", "chest01", "lockertsfinv", "torch01"}) {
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
    // The torch's emitter runs in the scene: its sparks rise.
    CGameObject* torch = ServerObject("torch01");
    CQVCObject* torchTwin = m_client->GetPlaceableByGameObjectID(torch->m_idSelf | 0x80000000u);
    Gob* gob = dynamic_cast<Gob*>(torchTwin->GetModel(255, 1));
    ASSERT_NE(gob, nullptr);
    Part* part = FindPart(gob->m_pRootPart, "demo_torch_sparks");
    PartEmitter* sparks = part != nullptr ? part->AsPartEmitter() : nullptr;
    ASSERT_NE(sparks, nullptr);
    for (int i = 0; i < 40 && sparks->m_pParticles.count == 0; ++i) {
        usleep(25000);
        Frame();
    }
    EXPECT_GT(sparks->m_pParticles.count, 0);
}

// The demo rooms' hit geometry is a real room's: a line from inside a room
// stops at the floor and at each of its walls, passes over the walls' tops
// and through the opening between the rooms, so that the follow camera and
// the other line tests meet the walls.
TEST_F(NewGame, DemoRoomsStopLinesAtTheirFloorsAndWalls) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    COzmScene* scene = m_client->GetModule()->m_pArea->m_pScene;
    ASSERT_NE(scene, nullptr);
    struct Line {
        const char* what;
        Vector from, to;
        bool hits;
        Vector at;
    };
    const Line lines[] = {
        {"the first room's closed end", {5, 5, 1.5f}, {-3, 5, 1.5f}, true, {0, 5, 1.5f}},
        {"the first room's side at y = 0", {5, 5, 1.5f}, {5, -3, 1.5f}, true, {5, 0, 1.5f}},
        {"the first room's side at y = 10", {5, 5, 1.5f}, {5, 13, 1.5f}, true, {5, 10, 1.5f}},
        {"the second room's closed end", {15, 5, 1.5f}, {23, 5, 1.5f}, true, {20, 5, 1.5f}},
        {"the second room's side at y = 10", {15, 5, 4}, {15, 13, 4}, true, {15, 10, 4}},
        {"the floor", {5, 5, 3}, {5, 5, -1}, true, {5, 5, 0}},
        {"over the walls", {5, 5, 7}, {-3, 5, 7}, false, {}},
        {"through the opening", {5, 5, 1.5f}, {15, 5, 1.5f}, false, {}},
    };
    for (const Line& line : lines) {
        CHitInfo info(1, CHitInfo::kDefaultSurfaceMask, 0);
        Vector at;
        const int result = scene->HitCheck(line.from, line.to, &at, &info);
        EXPECT_EQ(result != 0, line.hits) << line.what;
        if (line.hits && result != 0) {
            EXPECT_LT(magnitude(at - line.at), 0.01f) << line.what << ": " << at.x << " " << at.y << " " << at.z;
        }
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

// The names of the demo creature's animations the model plays now.
std::string PlayingAnimations(COzmObject* model) {
    std::string playing;
    for (const char* name : {"pause1", "ready", "walk", "run", "attack", "die", "dead"}) {
        float time = 0.0f, length = 0.0f;
        if (model != nullptr && model->GetAnimation(name, time, length) != nullptr) {
            playing += std::string(playing.empty() ? "" : " ") + name;
        }
    }
    return playing;
}

// The animations the creatures' models play, by creature.
using PlayedAnimations = std::vector<std::pair<CQVCCreature*, std::set<std::string>*>>;

void NotePlayedAnimations(const PlayedAnimations& watched) {
    for (const auto& [creature, played] : watched) {
        std::istringstream names(PlayingAnimations(creature->GetModel(255, 1)));
        for (std::string name; names >> name;) {
            played->insert(name);
        }
    }
}

// The demo's creatures play their model's animations through the
// "Animations" rows: they stand, the guard walks where the server sends it,
// the player attacks the raider, and the raider plays its death when the
// fight has killed it.
TEST_F(NewGame, DemoCreaturesAnimateAsTheyWalkAttackAndDie) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_NE(g_pRules->m_p2DArrays->m_pAnimationsTable, nullptr);
    CQVSCreature* raider = ServerObject("demo_raider")->AsQVSCreature();
    CQVSCreature* guard = ServerObject("demo_guard")->AsQVSCreature();
    ASSERT_TRUE(raider != nullptr && guard != nullptr);
    CQVCCreature* raiderTwin = nullptr;
    CQVCCreature* guardTwin = nullptr;
    for (int i = 0; i < 40 && (raiderTwin == nullptr || guardTwin == nullptr || !raiderTwin->IsHostile()); ++i) {
        usleep(25000);
        Frame();
        raiderTwin = m_client->GetCreatureByGameObjectID(raider->m_idSelf | 0x80000000u);
        guardTwin = m_client->GetCreatureByGameObjectID(guard->m_idSelf | 0x80000000u);
    }
    ASSERT_TRUE(raiderTwin != nullptr && guardTwin != nullptr);
    CQVCCreature* player = m_client->GetPlayerCreature();
    for (CQVCCreature* creature : {player, raiderTwin, guardTwin}) {
        EXPECT_EQ(PlayingAnimations(creature->GetModel(255, 1)), "pause1") << "every creature stands first";
    }

    // The guard walks 2 m aside.
    std::set<std::string> guardPlayed;
    const Vector start = guard->m_vPosition;
    ASSERT_EQ(guard->AddMoveToPointAction(0xFFFF, start + Vector(0.0f, 2.0f, 0.0f), guard->GetArea()->m_idSelf,
                                          CGameObject::INVALID_OBJECT_ID, 0, 0.0f, 10.0f),
              1);
    for (int i = 0; i < 400 && magnitude(guard->m_vPosition - start) < 1.5f; ++i) {
        usleep(25000);
        Frame();
        NotePlayedAnimations({{guardTwin, &guardPlayed}});
    }
    EXPECT_TRUE(guardPlayed.count("walk") || guardPlayed.count("run")) << "the guard moved its legs";

    // The player fights the raider, worn down to the hit points of one
    // blow, to its death.
    std::set<std::string> playerPlayed, raiderPlayed;
    raider->m_nCurrentHitPoints = 1;
    raiderTwin->ActionMenuAttack(0, player);
    // Long enough for a run of missed rounds (the dice of a shuffled run).
    for (int i = 0; i < 2400 && raiderPlayed.count("dead") == 0; ++i) {
        usleep(25000);
        Frame();
        NotePlayedAnimations({{player, &playerPlayed}, {raiderTwin, &raiderPlayed}});
    }
    EXPECT_EQ(playerPlayed.count("attack"), 1u) << "the player struck";
    EXPECT_EQ(raider->GetDead(), 1) << "the fight killed the raider";
    EXPECT_EQ(raiderPlayed.count("die"), 1u) << "the raider fell";
    EXPECT_EQ(raiderPlayed.count("dead"), 1u) << "and lies dead";
}

// Entering the encounter's area sets it off: it spawns its rat; when the
// player has killed the rat, the encounter's count of its living creatures
// falls. The encounter's polygon stands where its instance does; the player
// lands in it the way a jump does, keeping the area's order by x, which the
// encounter's search walks.
// What a fighter is doing: its hit points, place, target and queued actions.
std::string FightState(CQVSCreature* creature) {
    std::ostringstream out;
    out << "hp " << creature->m_nCurrentHitPoints << " at " << creature->m_vPosition.x << "," << creature->m_vPosition.y
        << " dead " << creature->GetDead() << " combat " << creature->m_bCombatState << " target 0x" << std::hex
        << creature->m_oidAttackTarget << std::dec << " current "
        << (creature->m_pCurrentActionNode != nullptr ? static_cast<int>(creature->m_pCurrentActionNode->m_nActionId) : -1)
        << " queued";
    for (CQelLinkedListNode* pos = creature->m_lQueuedActions.GetHeadPos(); pos != nullptr;) {
        CQVSObjectActionNode* node = creature->m_lQueuedActions.GetNext(pos);
        out << " " << node->m_nActionId << "(g" << node->m_nGroupActionId << ")";
    }
    return out.str();
}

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
    // The rat wins a fight now and then (the dice); the player outlasts it
    // here, as the check is of the encounter's count.
    player->m_nBaseHitPoints = 500;
    player->SetCurrentHitPoints(500);
    twin->ActionMenuAttack(0, m_client->GetPlayerCreature());
    for (int i = 0; i < 800 && encounter->m_nNumberSpawned == 1; ++i) {
        usleep(25000);
        Frame();
    }
    EXPECT_EQ(encounter->m_nNumberSpawned, 0) << "the rat's death reached its encounter\n"
                                              << "player: " << FightState(player) << "\nrat: " << FightState(rat);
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
    for (int i = 0; i < 400 && gui->m_lReplyRows.empty(); ++i) {
        usleep(25000);
        Frame();
    }
    ASSERT_NE(guard->m_pDialog, nullptr) << "the conversation started";
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Asked"), 1) << "the condition script ran";
    ASSERT_GT(gui->GetDialogBufferSize(), 0u);
    EXPECT_STREQ(gui->GetDialogBuffer()[gui->GetDialogBufferSize() - 1].m_sText.CStr(),
                 "Halt. The door behind me is mine to open.")
        << "its branch was taken";
    EXPECT_EQ(gui->m_oidPrevDialogSpeaker, guard->m_idSelf | 0x80000000u) << "the guard spoke before the replies";
    ASSERT_EQ(gui->m_lReplyRows.size(), 2u);
    EXPECT_EQ(gui->m_oidDialogOwner, guard->m_idSelf);
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Gate"), 0);
    // The player picks the first reply.
    CGameObject* owner = Server()->GetGameObject(gui->m_oidDialogOwner);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(owner->AsQVSObject()->ReplyDialog(FirstPlayer()->m_nPlayerID, 0, 0, guard->m_pDialog->m_nCurrentEntry, 1),
              1);
    // The guard answers it, and the conversation ends after his line.
    bool answered = false;
    for (int i = 0; i < 400 && guard->m_pDialog != nullptr; ++i) {
        usleep(25000);
        Frame();
        const size_t lines = gui->GetDialogBufferSize();
        answered = answered ||
                   (lines > 0 && std::string(gui->GetDialogBuffer()[lines - 1].m_sText.CStr()) == "There, it is open.");
    }
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Gate"), 1) << "the reply's action script ran";
    EXPECT_TRUE(answered) << "the guard answers the reply";
    EXPECT_EQ(guard->m_pDialog, nullptr) << "the answer leads nowhere: the conversation ended";
    EXPECT_EQ(gui->GetGlobalDialogState(), 0);
}

// The client's message handler, noting the major, minor and bytes of every
// server frame before handling it.
class RecordingClientMessage : public CQVCMessage {
public:
    int HandleServerToPlayerMessage(uint32_t playerId, uint8_t* frame, uint32_t size) override {
        if (frame != nullptr && size >= 3) {
            frames.push_back({frame[1], frame[2], std::string(reinterpret_cast<const char*>(frame), size)});
        }
        return CQVCMessage::HandleServerToPlayerMessage(playerId, frame, size);
    }
    struct Frame {
        uint8_t major, minor;
        std::string bytes;
    };
    std::vector<Frame> frames;
};

// The player opens the locker and takes what it holds, as the container
// screen's "take all" does, and opens the inventory screen: the datapad
// comes into the player's inventory on both halves, its client twin made
// from its base item; examining it brings the examine screen's item message
// (major 27, minor 2) with its description.
TEST_F(NewGame, PlayerTakesTheDatapadAndExaminesIt) {
    EnterDemoArea();
    if (HasFatalFailure()) {
        return;
    }
    auto* recorder = new RecordingClientMessage();
    recorder->SetNetLayer(m_client->GetNetLayer());
    recorder->SetClientApp(m_client);
    CQVCMessage* original = m_client->m_pcInternal->m_pQVCMessage;
    m_client->m_pcInternal->m_pQVCMessage = recorder;
    struct Restore {
        CClientQelApp* client;
        CQVCMessage* original;
        ~Restore() {
            delete client->m_pcInternal->m_pQVCMessage;
            client->m_pcInternal->m_pQVCMessage = original;
        }
    } restore{m_client, original};

    CGameObject* locker = ServerObject("lockertsfinv");
    CGameObject* datapad = ServerObject("demo_datapad");
    ASSERT_TRUE(locker != nullptr && datapad != nullptr);
    CQVSPlayer* player = FirstPlayer();
    const uint64_t creature = player->GetGameObject()->m_idSelf;
    ASSERT_EQ(recorder->SendPlayerToServerInput_UseObject(locker->m_idSelf | 0x80000000u), 1);
    for (int i = 0; i < 400 && (player->m_pContainerGUI == nullptr ||
                                player->m_pContainerGUI->m_oidContainer != locker->m_idSelf);
         ++i) {
        usleep(25000);
        Frame();
    }
    ASSERT_NE(player->m_pContainerGUI, nullptr);
    ASSERT_EQ(player->m_pContainerGUI->m_oidContainer, locker->m_idSelf) << "the player opened the locker";
    ASSERT_EQ(recorder->SendPlayerToServerGuiContainer_Close(locker->m_idSelf | 0x80000000u, 1), 1);
    // The inventory screen opens: the carried items come with the updates.
    ASSERT_EQ(recorder->SendPlayerToServerGuiInventory_Status(1), 1);
    const uint64_t twinId = datapad->m_idSelf | 0x80000000u;
    for (int i = 0; i < 100 && m_client->GetItemByGameObjectID(twinId) == nullptr; ++i) {
        usleep(25000);
        Frame();
    }
    EXPECT_EQ(datapad->AsQVSItem()->GetPossessor(), creature) << "the player took the datapad";
    CQVCItem* twin = m_client->GetItemByGameObjectID(twinId);
    ASSERT_NE(twin, nullptr) << "the client holds the datapad";
    EXPECT_EQ(twin->m_nBaseItem, 1u);
    EXPECT_NE(g_pRules->m_pBaseItemArray->GetBaseItem(static_cast<int>(twin->m_nBaseItem)), nullptr);

    recorder->CreateWriteMessage(8, 0xFFFFFFFFu, 1);
    recorder->WriteOBJECTIDClient(twinId);
    ASSERT_EQ(recorder->SendPlayerToServerFrame(6, 5), 1);
    const RecordingClientMessage::Frame* examine = nullptr;
    for (int i = 0; i < 20 && examine == nullptr; ++i) {
        Frame();
        for (const RecordingClientMessage::Frame& frame : recorder->frames) {
            if (frame.major == 27 && frame.minor == 2) {
                examine = &frame;
            }
        }
    }
    ASSERT_NE(examine, nullptr) << "the server answered the examine";
    EXPECT_NE(examine->bytes.find("A datapad with the demo's notes."), std::string::npos);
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

// The title menu's New Game leaves its music fading out while the class
// selection and its load screen show: the pick does not wait for the fade,
// the fade goes on under the load screen, and the stream is freed once its
// half second is over.
TEST_F(NewGame, TitleMusicFadesOutWhileTheClassSelectionShows) {
    CClientQelAppInternal* app = m_client->m_pcInternal;
    m_client->DisplayMainMenu(1);
    auto* menu = dynamic_cast<CQVGuiMainMenu*>(app->m_pMainMenuPanel);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 8 && !menu->IsReady(); ++i) {
        Frame();
    }
    ASSERT_EQ(menu->IsReady(), 1);
    CQelStreamingSoundSource* music = app->m_pMenuMusic;
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(music->IsPlaying(), 1) << "the demo's title music plays";
    menu->OnNewGamePicked(nullptr);
    EXPECT_EQ(app->m_pMenuMusic, nullptr);
    EXPECT_EQ(app->m_pFadingMenuMusic, music) << "the pick returned before the fade ended";
    EXPECT_EQ(music->IsPlaying(), 1) << "the load screen's pause leaves the fade running";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 300 && app->m_pFadingMenuMusic != nullptr; ++i) {
        usleep(10000);
        Frame();
    }
    EXPECT_EQ(app->m_pFadingMenuMusic, nullptr);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.3);
}

}  // namespace
