// The abilities and party selection screens in the running game on the
// demo data: the abilities screen lists the player's skills (ten rows of
// the demo's twelve), and the party selection takes the companion the demo
// module makes available into the party, spawning it beside the player.
#include <gtest/gtest.h>

#include <string>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiInGameAbilities.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiPartySelection.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreatureStats.h"
#include "CQVSCreature.h"
#include "CServerQelAppInternal.h"
#include "NewGameFixture.h"

namespace {

using newgame::NewGame;

class PartyAbilitiesInPlay : public NewGame {
protected:
    CGuiInGame* Gui() { return m_client->GetInGameGui(); }
    // The player has seen every tutorial window already: none comes up over
    // the screens.
    void TutorialsSeen() {
        for (uint8_t& flags : Gui()->m_aTutorialWindowsShown)
            flags = 0xFF;
    }
};

TEST_F(PartyAbilitiesInPlay, AbilitiesScreenListsThePlayersSkills) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frame();
    ASSERT_NE(g_pRules, nullptr);
    ASSERT_EQ(g_pRules->m_nNumSkills, 12) << "the demo's skill table";
    TutorialsSeen();
    ASSERT_EQ(Gui()->ShowQVInGameGui(3), 1);
    Frame();
    auto* abilities = static_cast<CQVGuiInGameAbilities*>(Gui()->GetGuiInGameScreenPanel(3));
    ASSERT_NE(abilities, nullptr);
    EXPECT_EQ(g_pGuiMan->PanelExists(abilities), 1);
    EXPECT_STREQ(abilities->m_cAbilityList.GetTag().CStr(), "LB_ABILITY");
    EXPECT_STREQ(abilities->m_cDescriptionList.GetTag().CStr(), "LB_DESC");
    EXPECT_STREQ(abilities->m_cFeatDescription.GetTag().CStr(), "LB_DESC_FEATS");
    EXPECT_EQ(abilities->m_pCharacter, m_client->GetPlayerCreature());
    // Twelve skills, ten rows: the last two have no row.
    EXPECT_EQ(abilities->m_lstSkills.m_nCount, 12);
    ASSERT_EQ(abilities->m_cAbilityList.GetNumControls(), CQVGuiInGameAbilities::kSkillRows);
    EXPECT_EQ(abilities->m_cAbilityList.GetSelectedIndex(), 0);
    // Skill 0's row is focused: its base rank and total (the key ability's
    // modifier on an untrained skill).
    const CQVSCreatureStats* stats = m_client->GetPlayerCreature()->GetServerCreature()->m_pStats;
    EXPECT_EQ(abilities->m_cRankValue.GetText(), CQelString("0"));
    CQelString total;
    total.Format("%d", stats->GetSkillRank(0, nullptr, 0));
    EXPECT_EQ(abilities->m_cTotalValue.GetText(), total);
    EXPECT_TRUE(abilities->m_cRankValue.IsVisible());
    // The class-0 player uses no powers: event 41 goes to the feats.
    EXPECT_FALSE(abilities->m_cPowersButton.IsVisible());
    abilities->HandleInputEvent(41, 1);
    EXPECT_EQ(Gui()->m_nAbilitiesView, CQVGuiInGameAbilities::kViewFeats);
    EXPECT_FALSE(abilities->m_cRankValue.IsVisible());
    abilities->HandleInputEvent(41, 1);
    EXPECT_EQ(Gui()->m_nAbilitiesView, CQVGuiInGameAbilities::kViewSkills);
    // Back closes the screen set.
    abilities->HandleInputEvent(40, 1);
    Frame();
    EXPECT_EQ(g_pGuiMan->PanelExists(abilities), 0);
}

TEST_F(PartyAbilitiesInPlay, PartySelectionSpawnsTheDemoCompanionBesideThePlayer) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    Frame();
    CQVPartyTable& table = Server()->m_cPartyTable;
    ASSERT_EQ(table.GetIsNPCAvailable(0), 1) << "the module's load script makes the companion available";
    ASSERT_EQ(table.GetIsMember(0), 0);
    CQVSCreature* player = m_client->GetPlayerCreature()->GetServerCreature();
    ASSERT_NE(player, nullptr);
    TutorialsSeen();

    // A script opens the screen: selection is allowed whatever the area.
    Gui()->ShowPartySelection(CQelString("demo_party_x"), 1, -1, -1, 1);
    Frame();
    auto* selection = static_cast<CQVGuiPartySelection*>(Gui()->GetGuiInGameScreenPanel(4));
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(g_pGuiMan->PanelExists(selection), 1);
    for (int i = 0; i < CQVGuiPartySelection::kSlots; ++i) {
        const std::string tag = "BTN_NPC" + std::to_string(i);
        EXPECT_STREQ(selection->m_aSlots[i].m_cButton.GetTag().CStr(), tag.c_str());
    }
    EXPECT_STREQ(selection->m_cAccept.GetTag().CStr(), "BTN_ACCEPT");
    EXPECT_EQ(selection->m_bSelectionAllowed, 1);
    // The companion's creature was made to show it; the focus is on it.
    EXPECT_EQ(selection->m_pFocused, &selection->m_aSlots[0]);
    EXPECT_NE(table.GetNPCObject(0), CQVPartyTable::kNoObject);
    EXPECT_EQ(selection->m_cNpcName.GetText(), CQelString("Mira"));
    EXPECT_TRUE(selection->m_aSlots[1].m_cNA.IsVisible());

    selection->m_aSlots[0].m_cButton.HandleInputEvent(39, 1);
    EXPECT_EQ(selection->m_nSelectedCount, 1);
    selection->HandleInputEvent(41, 1);
    // Opened by a script, done asks first; OK finishes.
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    ASSERT_EQ(g_pGuiMan->PanelExists(box), 1);
    box->m_cOkButton.HandleInputEvent(39, 1);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(table.GetIsMember(0), 1);
    CQVSCreature* companion = Server()->GetCreatureByGameObjectID(table.GetNPCObject(0));
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->GetArea(), player->GetArea());
    const Vector d = companion->m_vPosition - player->m_vPosition;
    EXPECT_LT(d.x * d.x + d.y * d.y, 10.0f * 10.0f) << "spawned beside the player";
    CQVParty* party = m_client->m_pcInternal->m_pParty;
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->GetNumMembers(), 2);
    EXPECT_EQ(g_pGuiMan->PanelExists(selection), 0);
}

}  // namespace
