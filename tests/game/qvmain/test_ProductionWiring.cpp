#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQVCommandClientServices.h"
#include "CQVDorvin.h"
#include "CQVGuiDorvinStart.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSEncounter.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQelLocString.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CServerAIMaster.h"
#include "CServerQelAppServices.h"
#include "ProductionStart.h"
#include "TwoDAWriter.h"

namespace {

// The demo game started the production way, with a template for the demo
// encounter's creature in the override folder.
class ProductionWiring : public qeltest::ProductionStart {
protected:
    void AddGameData(const std::string& folder) override {
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateGFFFile(&top, "UTC ", "V3.2"));
        gff.WriteFieldCQelString(&top, CQelString("demo_rat"), "Tag");
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        ASSERT_TRUE(gff.WriteGFFData(bytes, size));
        const std::string path = folder + "/override/demo_rat.utc";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(bytes.data(), 1, size, file);
        std::fclose(file);
        // The card game's opponent decks: row 1 holds only -2 cards.
        const std::string decks = qeltest::WriteTwoDAText(qeltest::NumberedTable(
            {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"},
            {{"+1", "+2", "+3", "+4", "+5", "+6", "-1", "-2", "-3", "-4"},
             {"-2", "-2", "-2", "-2", "-2", "-2", "-2", "-2", "-2", "-2"}}));
        file = std::fopen((folder + "/override/dorvindecks.2da").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(decks.data(), 1, decks.size(), file);
        std::fclose(file);
    }
    CQVSModule* Module() { return Server()->GetModule(); }
    template <class T>
    T* ByTag(const char* tag, T* (CServerQelAppInternal::*get)(uint64_t)) {
        return (Server()->*get)(Module()->FindObjectByTagOrdinal(CQelString(tag), 0));
    }
    // A new creature added to the area the production way at (x, y).
    CQVSCreature* AddCreature(CQVSArea* area, float x, float y) {
        CQVSCreature* creature = new CQVSCreature();
        creature->AddToArea(area, x, y, 0.0f, 0, 1);
        m_creatures.push_back(creature->m_idSelf);
        return creature;
    }
    void TearDown() override {
        for (uint64_t id : m_creatures) {
            if (CQVSCreature* creature =
                    Server() != nullptr ? Server()->GetCreatureByGameObjectID(id) : nullptr) {
                creature->RemoveFromArea(0);
                delete creature;
            }
        }
        ProductionStart::TearDown();
    }
    std::vector<uint64_t> m_creatures;
};

// A creature the encounter spawns knows its encounter, stands in the area,
// and counts against the encounter when it goes.
TEST_F(ProductionWiring, EncounterCreatureRecordsItsEncounter) {
    CQVSEncounter* encounter = ByTag("enc01", &CServerQelAppInternal::GetEncounterByGameObjectID);
    ASSERT_NE(encounter, nullptr);
    CQVSArea* area = encounter->GetArea();
    ASSERT_NE(area, nullptr);
    encounter->BuildSpawnList();
    ASSERT_GT(encounter->m_aSpawnList.m_nCount, 0);
    encounter->SpawnCreatureFromSpawnList();
    ASSERT_EQ(encounter->m_nNumberSpawned, 1);
    CQVSCreature* spawned = nullptr;
    for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
        CQVSCreature* creature = Server()->GetCreatureByGameObjectID(area->m_aGameObjects[i]);
        if (creature != nullptr && creature->m_sTag == CQelString("demo_rat")) {
            spawned = creature;
        }
    }
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->m_oidEncounter, encounter->m_idSelf);
    EXPECT_EQ(spawned->GetArea(), area);
    spawned->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, spawned->m_idSelf, nullptr, 0, 0);
    EXPECT_EQ(encounter->m_nNumberSpawned, 0) << "the encounter counts the creature gone";
}

// A creature added inside a trigger with the sub-area update is in it; a
// zone sweeping over a creature enters it once and leaves it once.
TEST_F(ProductionWiring, CreaturesJoinTriggersAndZones) {
    CQVSTrigger* trigger = ByTag("trig01", &CServerQelAppInternal::GetTriggerByGameObjectID);
    ASSERT_NE(trigger, nullptr);
    CQVSArea* area = trigger->GetArea();
    ASSERT_NE(area, nullptr);
    CQVSCreature* inside = AddCreature(area, 3.0f, 3.0f);
    EXPECT_TRUE(inside->m_lstSubAreas.Contains(trigger->m_idSelf)) << "added inside the trigger";

    CQVSCreature* bystander = AddCreature(area, 20.0f, 20.0f);
    CQVSAreaOfEffectObject* zone = new CQVSAreaOfEffectObject();
    zone->SetShape(CQVSAreaOfEffectObject::SHAPE_CIRCLE, 1.0f, 0.0f);
    zone->AddToArea(area, 20.0f, 20.0f, 0.0f, 0);
    zone->AIUpdate();
    EXPECT_TRUE(bystander->m_lstSubAreas.Contains(zone->m_idSelf));
    // Two steps away across the creature's line: it stays inside for the
    // step that starts over it and leaves on the next.
    for (float y : {22.0f, 24.0f}) {
        const Vector step(20.0f, y, 0.0f);
        zone->UpdateSubAreas(&step);
        zone->SetPosition(step, 1, 1, 0);
    }
    EXPECT_FALSE(bystander->m_lstSubAreas.Contains(zone->m_idSelf)) << "the zone left the creature";
    zone->RemoveFromArea();
    delete zone;
}

// The server follows the player's autosave option.
TEST_F(ProductionWiring, AutosaveFollowsThePlayersOption) {
    ASSERT_NE(g_cQVSModuleServices.GetAutoSaveOption, nullptr);
    CClientOptions* options = m_client->GetClientOptions();
    for (int on : {1, 0}) {
        options->SetGameplayFlag(CClientOptions::GAMEPLAY_AUTOSAVE, on);
        EXPECT_EQ(g_cQVSModuleServices.GetAutoSaveOption(), on);
    }
}

// A placeable hands a datapad over with the item's own shown flag and
// identified description.
TEST_F(ProductionWiring, DatapadFlagAndDescriptionComeFromTheItem) {
    CQVSItem* pad = new CQVSItem();
    pad->m_lsDescIdentified.AddString(0, CQelString("Meet me at the docks."));
    const CQVSPlaceable::Calls& calls = CQVSPlaceable::GetCalls();
    ASSERT_NE(calls.GetItemLocalBoolean, nullptr);
    ASSERT_NE(calls.SetItemLocalBoolean, nullptr);
    ASSERT_NE(calls.GetItemDescription, nullptr);
    EXPECT_EQ(calls.GetItemLocalBoolean(pad->m_idSelf, 94), 0);
    calls.SetItemLocalBoolean(pad->m_idSelf, 94, 1);
    EXPECT_EQ(calls.GetItemLocalBoolean(pad->m_idSelf, 94), 1);
    EXPECT_EQ(pad->m_LocalVars.GetLocalBoolean(94) != 0, true);
    EXPECT_STREQ(calls.GetItemDescription(pad->m_idSelf).CStr(), "Meet me at the docks.");
    delete pad;
}

// Client and server carry the application manager's id; the client keeps
// the net layer's word that the ids match.
TEST_F(ProductionWiring, ApplicationIdIsTheManagers) {
    EXPECT_EQ(m_client->GetApplicationId(), g_pAppManager->m_nCreationTime);
    EXPECT_EQ(g_pAppManager->m_pServer->GetApplicationId(), g_pAppManager->m_nCreationTime);
    m_client->SetApplicationIdsMatch(1);
    EXPECT_EQ(m_client->m_pcInternal->m_bApplicationIdsMatch, 1);
}

// The client's GUI manager is the one global, with the demo's 19 GUI
// sounds; the server counts its modal panels.
TEST_F(ProductionWiring, GuiManagerWithTheDemoSounds) {
    CQVGuiManager* gui = m_client->GetQVGuiManager();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(g_pGuiMan, gui);
    EXPECT_EQ(gui->GetGuiSoundCount(), 19);
    EXPECT_NE(gui->GetGuiSound(3), nullptr);
    EXPECT_NE(gui->GetToolTipPanel(), nullptr);
    ASSERT_NE(g_cServerQelAppServices.GetModalPanelCount, nullptr);
    const int modal = g_cServerQelAppServices.GetModalPanelCount();
    CQVGuiPanel panel(gui);
    gui->AddPanel(&panel, 1, 0);
    EXPECT_EQ(g_cServerQelAppServices.GetModalPanelCount(), modal + 1);
    gui->RemovePanel(&panel);
    EXPECT_EQ(g_cServerQelAppServices.GetModalPanelCount(), modal);
}

// The script command's start of a card game opens the set-up screen with
// the match's rules engine: the opponent holds four cards of its deck row,
// and an offered wager starts at 1.
TEST_F(ProductionWiring, CardGameStartDealsTheOpponentFromItsDeck) {
    ASSERT_NE(g_cQVCommandClientServices.StartDorvinGame, nullptr);
    CQVGuiManager* gui = m_client->GetQVGuiManager();
    ASSERT_NE(gui, nullptr);
    g_cQVCommandClientServices.StartDorvinGame(1, CQelString(""), 0, 1, 0x7F000123);
    // With help on, the set-up screen's help pages stand above it.
    CQVGuiDorvinStart* screen = nullptr;
    for (int i = 0; i < gui->GetModalCount() && screen == nullptr; ++i)
        screen = dynamic_cast<CQVGuiDorvinStart*>(gui->GetModalPanel(i));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_pDorvin, nullptr);
    EXPECT_EQ(screen->m_pDorvin->m_oidOpponent, 0x7F000123u);
    EXPECT_EQ(screen->m_pDorvin->m_nWager, 0);
    for (const CDorvinCard& card : screen->m_pDorvin->m_aPlayers[1].m_aHand)
        EXPECT_EQ(card.m_nType, 7);
    for (const CDorvinCard& card : screen->m_pDorvin->m_aPlayers[0].m_aHand)
        EXPECT_EQ(card.m_nType, -1);
    m_client->EndDorvinGame(0, 0, 0, 0x7F000123);
    gui->RemovePanel(screen);
    delete screen;
}

// The client's start with a server that cannot start.
class FailingServerStart : public qeltest::ProductionStart {
protected:
    class FailingServer : public CServerQelApp {
    public:
        int Initialize() override {
            CServerQelApp::Initialize();
            return 0;
        }
    };
    bool StartsGame() override { return false; }
    void TearDown() override {
        CAppManager::s_pfnNewServer = m_saved;
        ProductionStart::TearDown();
    }
    CServerQelApp* (*m_saved)() = CAppManager::s_pfnNewServer;
};

// A new game whose server fails to start reports the failure and leaves no
// server behind.
TEST_F(FailingServerStart, NewGameFailsWithItsServer) {
    CAppManager::s_pfnNewServer = [] { return static_cast<CServerQelApp*>(new FailingServer()); };
    EXPECT_EQ(m_client->StartNewGame(CQelString("demo")), 0);
    EXPECT_EQ(g_pAppManager->m_pServer, nullptr);
}

}  // namespace
