// The end of a module's entry in the running demo game: a pending autosave
// is written once the area shows, and its end lets the player play (talk,
// pause, hear the area); when the save cannot be made the entry ends all the
// same, and with no party member fit to save nothing happens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVSCreature.h"
#include "CQelFile.h"
#include "CSaveGameFolder.h"
#include "CServerQelAppServices.h"
#include "NewGameFixture.h"

namespace newgame {
namespace {

class ModuleEntry : public NewGame {
protected:
    // The demo area shown, then the player's entry made to wait again, as a
    // module entry leaves it while an autosave is pending.
    void EnterAndHoldTheEntry() {
        EnterDemoArea();
        for (int i = 0; i < 5; ++i) {
            Frame();
        }
        CClientQelAppInternal* client = m_client->m_pcInternal;
        ASSERT_NE(client->m_pInGameGui, nullptr);
        m_unpauseableBefore = client->m_pInGameGui->m_nGlobalUnpauseable;
        client->SetCanSendDialog(0);
        client->m_pInGameGui->SetGlobalUnpauseableState(1);
        Server()->m_bAutoSavePending = 1;
    }
    bool EntryEnded() {
        CClientQelAppInternal* client = m_client->m_pcInternal;
        return client->m_bCanSendDialog == 1 && client->m_pInGameGui->m_nGlobalUnpauseable == m_unpauseableBefore;
    }
    int m_unpauseableBefore = 0;
    static bool AutosaveWritten() {
        CQelFile archive(CQelString("SAVES:000001 - AUTOSAVE\\SAVEGAME"), 2057, "rb");
        return archive.FileOpened() != 0;
    }
};

TEST_F(ModuleEntry, PendingAutosaveIsWrittenAndItsEndLetsThePlayerPlay) {
    EnterAndHoldTheEntry();
    for (int i = 0; i < 80 && !(AutosaveWritten() && EntryEnded()); ++i) {
        usleep(5000);
        Frame();
    }
    EXPECT_TRUE(AutosaveWritten());
    EXPECT_TRUE(EntryEnded());
    EXPECT_EQ(Server()->m_bAutoSavePending, 0);
    EXPECT_EQ(m_client->m_pcInternal->m_pInGameGui->GetGlobalFadeActive(), 1);
}

// A folder of the same name in another letter case keeps the save from
// starting: the player is not left unable to talk or pause.
TEST_F(ModuleEntry, AutosaveThatCannotStartStillEndsTheEntry) {
    std::string saves;
    ASSERT_TRUE(CSaveGameFolder::RealPath(CQelString("SAVES:"), &saves));
    std::filesystem::create_directories(std::filesystem::path(saves) / "000001 - autosave");
    EnterAndHoldTheEntry();
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_FALSE(AutosaveWritten());
    EXPECT_TRUE(EntryEnded());
    EXPECT_EQ(Server()->m_bAutoSavePending, 0);
}

TEST_F(ModuleEntry, NoPartyMemberFitToSaveDropsTheAutosave) {
    EnterAndHoldTheEntry();
    const CServerQelAppServices& services = g_cServerQelAppServices;
    for (int i = 0; i < services.GetPartySlotCount(); ++i) {
        CServerPartySlot slot;
        if (services.GetPartySlot(i, &slot) && slot.m_pServerCreature != nullptr) {
            slot.m_pServerCreature->SetCurrentHitPoints(1);
        }
    }
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_EQ(Server()->m_bAutoSavePending, 0);
    EXPECT_FALSE(AutosaveWritten());
    EXPECT_FALSE(EntryEnded());
}

}  // namespace
}  // namespace newgame
