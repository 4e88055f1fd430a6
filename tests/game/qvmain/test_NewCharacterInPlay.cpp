// The new-character road on the running client and the demo data, as the
// title menu starts it: the class selection for the first module, a
// candidate picked, the quick path (portrait, name, play) and the new game
// it starts, which loads the demo module under that name and logs the
// player in. Each screen is checked through its state on the demo layouts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiNameChargen.h"
#include "CQVGuiPortraitCharGen.h"
#include "CQVGuiQuickOrCustomPanel.h"
#include "CQVGuiQuickPanel.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CTlkTable.h"
#include "NewGameFixture.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"

namespace {

using newgame::NewGame;

constexpr int kPress = 1;

class NewCharacter : public NewGame {
protected:
    CQVGuiManager* Manager() { return m_client->GetQVGuiManager(); }
    // Added the way the title menu's New Game adds it, after the server.
    CQVGuiClassSelection* OpenClassSelection() {
        EXPECT_EQ(g_cClientShellServices.CreateServer(), 1);
        auto* selection = new CQVGuiClassSelection(Manager(), CQelString("001grl"));
        Manager()->AddPanel(selection, CQVGuiManager::kAddFullScreen, 1);
        return selection;
    }
    static std::string Tlk(uint32_t strRef) { return g_pTlkTable->GetSimpleString(strRef).CStr(); }
    CQVGuiPanel* Top() { return Manager()->GetTopModalPanel(); }
    template <typename T>
    T* TopAs() {
        return dynamic_cast<T*>(Top());
    }
};

// The table of candidates as the screen builds them on the demo data: the
// classes and genders of the six rows, a player portrait each, and the
// three of a gender never share one (the demo lists four of each).
TEST_F(NewCharacter, ClassSelectionBuildsSixCandidatesOnTheDemoLayout) {
    const CQVGuiClassSelection::CharType expected[6] = {{4, 0, 85, 48031}, {5, 0, 85, 48032}, {3, 0, 85, 48033},
                                                        {3, 1, 83, 48033}, {5, 1, 83, 48032}, {4, 1, 83, 48031}};
    for (int round = 0; round < 5; ++round) {
        CQVGuiClassSelection* selection = OpenClassSelection();
        EXPECT_EQ(selection->GetUnfoundTagCount(), 0);
        EXPECT_STREQ(selection->GetModuleName().CStr(), "001grl");
        std::set<uint16_t> portraits[2];
        for (int k = 0; k < 6; ++k) {
            const CQVGuiClassSelection::CharType& row = CQVGuiClassSelection::CHAR_TYPES[k];
            EXPECT_EQ(row.classId, expected[k].classId) << k;
            EXPECT_EQ(row.gender, expected[k].gender) << k;
            EXPECT_EQ(row.soundSet, expected[k].soundSet) << k;
            EXPECT_EQ(row.description, expected[k].description) << k;
            CQVCCreature* candidate = selection->GetCandidate(k);
            ASSERT_NE(candidate, nullptr);
            EXPECT_EQ(candidate->m_pStats->GetClass(0), row.classId) << k;
            EXPECT_EQ(candidate->m_pStats->m_nGender, row.gender) << k;
            EXPECT_EQ(candidate->GetSoundSet(), row.soundSet) << k;
            const uint16_t portrait = candidate->GetPortraitId();
            // Rows 0-3 male, 4-7 female, 8 not for players.
            EXPECT_EQ(portrait / 4, row.gender) << k;
            portraits[row.gender].insert(portrait);
            EXPECT_EQ(std::string(candidate->GetPortrait(0).GetResRefStr()).rfind("po_demo_", 0), 0u) << k;
        }
        EXPECT_EQ(portraits[0].size(), 3u);
        EXPECT_EQ(portraits[1].size(), 3u);
        selection->HandleCancelButton();
        Frame();
    }
}

// Fewer player portraits of a gender than candidates: repeats, or the
// no-portrait id for none; never a draw from an empty list.
TEST_F(NewCharacter, PortraitDrawsRepeatOrAnswerNoneWhenRowsRunShort) {
    const std::vector<std::vector<uint16_t>> lists = {{}, {7}, {2, 5}};
    for (const std::vector<uint16_t>& all : lists) {
        std::vector<uint16_t> left = all;
        std::vector<uint16_t> drawn;
        for (int i = 0; i < 3; ++i)
            drawn.push_back(CQVGuiClassSelection::DrawPortrait(left, all));
        for (uint16_t row : drawn) {
            if (all.empty()) {
                EXPECT_EQ(row, CQVGuiClassSelection::kNoPortrait);
            } else {
                EXPECT_NE(std::find(all.begin(), all.end(), row), all.end());
            }
        }
        if (all.size() == 2) {
            EXPECT_NE(drawn[0], drawn[1]);
        }
    }
}

// Entering button 4 shows the female warden's texts; back destroys the
// server, shows the main menu and takes the screen and its candidates
// away; the input back (40) does the same as the back button.
TEST_F(NewCharacter, EnteringDescribesAndBackDestroysTheServer) {
    CQVGuiClassSelection* selection = OpenClassSelection();
    ASSERT_NE(g_pAppManager->m_pServer, nullptr);
    selection->GetButton(3).HandleInputEvent(CQVGuiControl::kEventEnter, kPress);
    EXPECT_EQ(std::string(selection->GetClassLabel().GetText().CStr()), Tlk(647) + " " + Tlk(353));
    EXPECT_EQ(std::string(selection->GetDescriptionLabel().GetText().CStr()), Tlk(48033));
    // The leave event changes nothing.
    selection->GetButton(0).HandleInputEvent(CQVGuiControl::kEventEnter, 0);
    EXPECT_EQ(std::string(selection->GetDescriptionLabel().GetText().CStr()), Tlk(48033));

    EXPECT_EQ(selection->HandleInputEvent(CQVGuiControl::kEventBack, kPress), 1);
    EXPECT_EQ(g_pAppManager->m_pServer, nullptr);
    EXPECT_TRUE(selection->GetFlag(CQVGuiPanel::kDeletePending));
    EXPECT_NE(m_client->m_pcInternal->m_pMainMenuPanel, nullptr);
    Frame();
    EXPECT_FALSE(Manager()->PanelExists(selection));
}

// The highlighted candidate button rises 10 authored pixels in a quarter
// second (one frame starts the move), growing about its centre with its
// view, and settles back as fast when the highlight leaves.
TEST_F(NewCharacter, HighlightedButtonRisesAndSettlesInAQuarterSecond) {
    CQVGuiClassSelection* selection = OpenClassSelection();
    const float s = static_cast<float>(Manager()->GetHeight()) / 600.0f;
    const int rest = static_cast<int>(167 * s);
    const int raised = static_cast<int>(157 * s);
    CQVGuiButton& button = selection->GetButton(1);
    for (int i = 0; i < 3; ++i)
        selection->Draw(0.05f);
    const CQVGuiExtent settled = button.GetExtent();
    ASSERT_EQ(settled.m_nTop, rest);
    button.SetActive(1);
    selection->Draw(0.05f);
    for (int i = 0; i < 4; ++i) {
        selection->Draw(0.05f);
        EXPECT_GT(button.GetExtent().m_nTop, raised) << i;
    }
    selection->Draw(0.05f);
    const CQVGuiExtent up = button.GetExtent();
    EXPECT_EQ(up.m_nTop, raised);
    EXPECT_EQ(up.m_nLeft, settled.m_nLeft - (rest - raised));
    EXPECT_EQ(up.m_nWidth, settled.m_nWidth + 2 * (rest - raised));
    EXPECT_EQ(up.m_nHeight, settled.m_nHeight + 2 * (rest - raised));
    button.SetActive(0);
    for (int i = 0; i < 6; ++i)
        selection->Draw(0.05f);
    EXPECT_EQ(button.GetExtent().m_nTop, rest);
    EXPECT_EQ(button.GetExtent().m_nWidth, settled.m_nWidth);
}

// Showing the screen empties the game-in-progress folder of its alias;
// with no folder named for the alias nothing goes, least of all the
// working folder (the game data).
TEST_F(NewCharacter, ShowingEmptiesTheGameInProgressOnlyThroughItsAlias) {
    std::ofstream("keep.txt") << "game data";
    std::string folder;
    ASSERT_TRUE(PVX::TranslatePathText(
        g_pQelBase->m_pcAliasList->ResolveFileName(CQelString("GAMEINPROGRESS:"), 0xFFFF).CStr(), folder));
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/old.sav") << "old";
    PVXPathCase::Clear();
    CQVGuiClassSelection* selection = OpenClassSelection();
    EXPECT_FALSE(std::filesystem::exists(folder + "/old.sav"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    selection->HandleCancelButton();
    Frame();

    // An alias list without the alias: the working folder stays whole.
    selection = new CQVGuiClassSelection(Manager(), CQelString("001grl"));
    CQelAliasList* aliases = g_pQelBase->m_pcAliasList;
    CQelAliasList bare;
    g_pQelBase->m_pcAliasList = &bare;
    Manager()->AddPanel(selection, CQVGuiManager::kAddFullScreen, 1);
    g_pQelBase->m_pcAliasList = aliases;
    EXPECT_TRUE(std::filesystem::exists("keep.txt"));
    EXPECT_TRUE(std::filesystem::exists("modules/demo.mod"));
}

// The whole road: pick the female warden, take the quick path, check
// each screen on the way, and play: the demo module loads under the
// title menu's name and the player logs in with the character made.
TEST_F(NewCharacter, QuickPathFromClassSelectionIntoTheDemoModule) {
    RecordAdmin();
    CQVGuiClassSelection* selection = OpenClassSelection();
    selection->GetButton(3).HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    CQVCCreature* candidate = selection->GetPickedCandidate();
    ASSERT_EQ(candidate, selection->GetCandidate(3));
    auto* choice = TopAs<CQVGuiQuickOrCustomPanel>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetUnfoundTagCount(), 0);
    CQVGuiMainCharGen* screen = choice->GetParent();
    ASSERT_NE(screen, nullptr);
    choice->GetQuickButton().HandleInputEvent(CQVGuiControl::kEventEnter, kPress);
    EXPECT_EQ(std::string(choice->GetDescription().GetText().CStr()), Tlk(241));
    EXPECT_EQ(choice->GetDescriptionList().GetNumControls(), 1);

    // The quick path applies the warden's recommended scores in the
    // order Str, Dex, Con, Wis, Int, Cha (16 12 14 10 10 10 in the demo).
    choice->GetQuickButton().HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    auto* quick = TopAs<CQVGuiQuickPanel>();
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->GetUnfoundTagCount(), 0);
    auto& stats = *static_cast<CQVCLevelUpStats*>(candidate->m_pStats);
    const uint8_t scores[6] = {16, 12, 14, 10, 10, 10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(stats.m_nAbilityScore[i], scores[i]) << i;
    const std::vector<uint16_t> feats = stats.m_lstFeats;
    const uint16_t skillPoints = stats.m_nSkillPoints;
    EXPECT_STREQ(screen->GetLabel(CQVGuiMainCharGen::kStrScore).GetText().CStr(), "16");

    // Cancel at step 0 returns at once; a second pass gives the same.
    quick->OnCancelPressed();
    EXPECT_EQ(screen->GetVisiblePanel(), CQVGuiMainCharGen::kQuickOrCustom);
    EXPECT_EQ(stats.m_nAbilityScore[0], 8);
    static_cast<CQVGuiQuickOrCustomPanel*>(screen->GetSubPanel(1))
        ->GetQuickButton()
        .HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    ASSERT_EQ(Top(), quick);
    EXPECT_EQ(stats.m_nAbilityScore[0], 16);
    EXPECT_EQ(stats.m_lstFeats, feats);
    EXPECT_EQ(stats.m_nSkillPoints, skillPoints);
    EXPECT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepPortrait);
    EXPECT_FALSE(quick->GetBackButton().IsEnabled());
    EXPECT_FALSE(quick->GetStepButton(1).IsEnabled());
    // The name step does nothing before the portrait is chosen.
    quick->GetStepButton(1).HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    EXPECT_EQ(Top(), quick);

    // Portrait: page left from the first wraps to the last, right wraps
    // back; cancel restores the opening portrait, even one no player row
    // lists (row 8).
    candidate->m_pStats->SetPortraitId(8);
    candidate->SetPortraitId(8);
    quick->GetStepButton(0).HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    auto* portrait = TopAs<CQVGuiPortraitCharGen>();
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->GetUnfoundTagCount(), 0);
    EXPECT_EQ(portrait->GetPortraits(), (std::vector<uint16_t>{4, 5, 6, 7}));
    EXPECT_EQ(portrait->GetIndex(), 0);
    portrait->HandleInputEvent(CQVGuiControl::kEventLeft, kPress);
    EXPECT_EQ(portrait->GetIndex(), 3);
    EXPECT_EQ(candidate->GetPortraitId(), 7);
    portrait->HandleInputEvent(CQVGuiControl::kEventRight, kPress);
    EXPECT_EQ(portrait->GetIndex(), 0);
    EXPECT_EQ(candidate->GetPortraitId(), 4);
    portrait->HandleInputEvent(CQVGuiControl::kEventBack, kPress);
    EXPECT_EQ(candidate->GetPortraitId(), 8);
    EXPECT_STREQ(candidate->GetPortrait(0).GetResRefStr(), "po_demo_npc");
    EXPECT_EQ(Top(), quick);
    EXPECT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepPortrait);
    Frame();

    // Accepting the second female portrait moves on to the name.
    quick->GetStepButton(0).HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    portrait = TopAs<CQVGuiPortraitCharGen>();
    ASSERT_NE(portrait, nullptr);
    portrait->HandleInputEvent(CQVGuiControl::kEventRight, kPress);
    portrait->HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    EXPECT_EQ(candidate->GetPortraitId(), 5);
    EXPECT_STREQ(candidate->GetPortrait(0).GetResRefStr(), "po_demo_f2");
    EXPECT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepName);
    EXPECT_EQ(Top(), quick);
    Frame();

    // Name: an empty current name draws one (female, at most 15); a name
    // of blanks only is refused with 42360; trailing blanks are trimmed.
    quick->GetStepButton(1).HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    auto* name = TopAs<CQVGuiNameChargen>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetUnfoundTagCount(), 0);
    EXPECT_EQ(name->GetNameFromGenerator(), 1);
    const std::string drawn = name->GetEditBox().GetValue().CStr();
    EXPECT_FALSE(drawn.empty());
    EXPECT_LE(drawn.size(), 15u);
    // The box takes eighteen characters and refuses a nineteenth.
    name->GetEditBox().SetValue(CQelString("abcdefghijklmnopq"));
    name->GetEditBox().HandleKeyPress('r');
    name->GetEditBox().HandleKeyPress('s');
    EXPECT_STREQ(name->GetEditBox().GetValue().CStr(), "abcdefghijklmnopqr");
    name->GetEditBox().SetValue(CQelString("   "));
    name->HandleDoneButton();
    CQVGuiMessageBox* box = m_client->GetInGameGui()->m_pMessageBox;
    ASSERT_EQ(Top(), box);
    EXPECT_EQ(std::string(box->GetText().CStr()), Tlk(CQVGuiNameChargen::kEmptyNameMessage));
    Manager()->RemovePanel(box);
    ASSERT_EQ(Top(), name);
    EXPECT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepName);
    name->GetEditBox().SetValue(CQelString(" Ada  Moss  "));
    name->HandleDoneButton();
    EXPECT_STREQ(candidate->GetName().CStr(), " Ada  Moss");
    EXPECT_STREQ(screen->GetNameString().CStr(), " Ada  Moss");
    EXPECT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepPlay);
    EXPECT_EQ(Top(), quick);
    Frame();

    // Back from play to name keeps the name; cancel at a later step asks
    // first (109863), and declining keeps the step.
    quick->HandleInputEvent(CQVGuiControl::kEventBack, kPress);
    EXPECT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepName);
    quick->OnCancelPressed();
    ASSERT_EQ(Top(), box);
    EXPECT_EQ(std::string(box->GetText().CStr()), Tlk(109863));
    box->m_bAccepted = 0;
    CQVGuiQuickPanel::ConfirmCancel(quick, nullptr);
    Manager()->RemovePanel(box);
    EXPECT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepName);
    EXPECT_EQ(Top(), quick);
    // Reopening the name screen shows the name chosen.
    quick->GetStepButton(1).HandleInputEvent(CQVGuiControl::kEventAccept, kPress);
    name = TopAs<CQVGuiNameChargen>();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->GetEditBox().GetValue().CStr(), " Ada  Moss");
    name->HandleDoneButton();
    ASSERT_EQ(quick->GetState(), CQVGuiQuickPanel::kStepPlay);
    Frame();

    // Play: the new game starts for the demo module under "001grl".
    quick->GetStepButton(2).HandleInputEvent(45, kPress);
    EXPECT_TRUE(selection->GetFlag(CQVGuiPanel::kDeletePending));
    ASSERT_TRUE(WaitForReply("SServerStatus.ModuleRunning 001grl"));
    for (int i = 0; i < 80 && (FirstPlayer() == nullptr || FirstPlayer()->m_nLoginState != CQVSPlayer::LOGIN_IN_GAME ||
                               m_client->GetPlayerCreature() == nullptr);
         ++i) {
        usleep(25000);
        Frame();
    }
    ASSERT_NE(FirstPlayer(), nullptr);
    EXPECT_EQ(FirstPlayer()->m_nLoginState, CQVSPlayer::LOGIN_IN_GAME);
    EXPECT_NE(m_client->GetPlayerCreature(), nullptr);
    EXPECT_FALSE(Manager()->PanelExists(selection));
}

}  // namespace
