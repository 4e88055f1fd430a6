// Roads driven with the developer console: cheats enabled in the settings
// for the test and turned off after it, commands typed into the console.
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "CClientOptions.h"
#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CServerQelAppInternal.h"
#include "Console.h"
#include "RoadDriver.h"

namespace road {

class RoadConsoleDriven : public RoadDriven {
protected:
    void TearDown() override {
        if (g_pQelBase != nullptr && g_pQelBase->m_pcIni != nullptr)
            g_pQelBase->m_pcIni->WriteIniEntry(CQelString("0"), CClientOptions::kSettingsFile, "Game Options",
                                               "EnableCheats");
        g_cConsole.m_bOpen = 0;
        RoadDriven::TearDown();
    }
    void EnableCheats() {
        ASSERT_EQ(g_pQelBase->m_pcIni->WriteIniEntry(CQelString("1"), CClientOptions::kSettingsFile,
                                                     "Game Options", "EnableCheats"),
                  1);
    }
    // A command typed into the console, opened by its key, and entered,
    // which closes the console.
    void Command(const std::string& line) {
        Type("`");
        ASSERT_EQ(g_cConsole.m_bOpen, 1) << line;
        Type(line);
        Tap(SDL_SCANCODE_RETURN);
        EXPECT_EQ(g_cConsole.m_bOpen, 0) << line;
    }
    // The player's creature on the server, null before there is one.
    CQVSCreature* PlayerCreature() {
        CServerQelAppInternal* server = Server();
        CGameObject* object =
            server != nullptr ? server->GetGameObject(server->GetPlayerCreatureId()) : nullptr;
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }
    // A click on one of the HUD's screen buttons, with play on.
    void ClickOnTheHud(const std::string& tag) {
        ASSERT_TRUE(WaitFor("mipc28x6_p")) << Dump();
        ASSERT_NO_FATAL_FAILURE(ClickOn("mipc28x6_p", tag));
        Frames(2);
    }
};

}  // namespace road
