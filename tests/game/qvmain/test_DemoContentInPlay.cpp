// The demo's objects by the first room's south wall, in the running
// game: the beacon's use tours the script commands and keeps the user's
// location; the visor lends its properties to its wearer and names them in
// its description; the lesson pad teaches the fourth level, whose level-up
// offers an ability point and a feat to choose. The terminal's hum comes
// from a resource image. The second module holds a mine and, in its corner,
// the way home behind a movie.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameEffect.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVGuiInGameCharacter.h"
#include "CQVGuiLevelUpCharGen.h"
#include "CQVGuiLevelUpPanel.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CQelMoviePlayer.h"
#include "CQelResMan.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "GuiStateDump.h"
#include "NewGameFixture.h"
#include "NotingMoviePlayer.h"

namespace {

using newgame::NewGame;

constexpr uint64_t kNoObject = 0x7F000000;

class DemoContentInPlay : public NewGame {
protected:
    CGuiInGame* Gui() { return m_client->m_pcInternal->m_pInGameGui; }
    // The area's item of that tag, moved into the party's shared items.
    CQVSItem* Take(const char* tag) {
        CGameObject* object = ServerObject(tag);
        CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr;
        if (item == nullptr)
            return nullptr;
        item->RemoveFromArea();
        item->SetPossessor(Player()->m_idSelf, 0, 0, kNoObject);
        CQVSItem* moved = item;
        PartyItems()->AddItem(&moved, 1, 0, 0);
        FramesUntil([&] { return m_client->GetItemByGameObjectID(moved->m_idSelf | 0x80000000u) != nullptr; }, 50);
        return moved;
    }
    static int CountEffects(CQVSCreature* creature, uint16_t type) {
        int count = 0;
        for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i)
            count += creature->m_appliedEffects[i]->m_nType == type ? 1 : 0;
        return count;
    }
};

// The player uses the beacon: its script runs each family of commands
// (the die's roll reaches the player as a message), keeps the player's
// location in a global and hands the player an action that carries a talent.
TEST_F(DemoContentInPlay, TheBeaconsUseRunsItsTourAndKeepsTheUsersLocation) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CGameObject* beacon = ServerObject("beacon01");
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Lit"), 0);
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseObject(beacon->m_idSelf |
                                                                                       0x80000000u),
              1);
    ASSERT_TRUE(FramesUntil([] { return CQVSCreature::GetGlobalNumber("G_Demo_Lit") == 1; }))
        << "the use script ran to its end";
    CQVSCreature* raider = ServerObject("demo_raider")->AsQVSCreature();
    EXPECT_EQ(raider->m_bListening, 1) << "the raider listens";
    EXPECT_EQ(raider->TestListenExpression(CQelString("Beacon lit.")), 1) << "for the beacon's words";
    CScriptLocation kept;
    ASSERT_TRUE(Server()->m_cGlobalVariableTable.GetValueLocation(CQelString("G_Demo_Beacon"), kept));
    const Vector at = Player()->m_vPosition;
    EXPECT_NEAR(kept.m_vPosition.x, at.x, 1.5f) << "the user's location, where it used the beacon";
    EXPECT_NEAR(kept.m_vPosition.y, at.y, 1.5f);
    EXPECT_LT(kept.m_vPosition.y, 3.5f) << "the user walked to the beacon";
    // The die's roll is told in a sentence, never as a bare number.
    std::string told;
    auto toldTheRoll = [&] {
        told.clear();
        bool sentence = false;
        for (uint32_t i = 0; i < Gui()->GetMessageBufferSize(); ++i) {
            const std::string line = Gui()->GetMessageBuffer()[i].m_sText.CStr();
            told += line + "\n";
            sentence = sentence || line.rfind("The beacon's die shows ", 0) == 0;
        }
        return sentence;
    };
    EXPECT_TRUE(FramesUntil(toldTheRoll)) << told;
    for (uint32_t i = 0; i < Gui()->GetMessageBufferSize(); ++i) {
        const std::string line = Gui()->GetMessageBuffer()[i].m_sText.CStr();
        EXPECT_FALSE(!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) << line;
    }
}

// The visor, worn: strength +2 and armour +1 take hold of the wearer; its
// description names both. The lesson pad, used from the inventory, teaches
// the fourth level; after levels two and three, taken through the level-up
// screen, the fourth's shows the ability and feat steps.
TEST_F(DemoContentInPlay, TheVisorsPropertiesAndTheLessonPadsFourthLevel) {
    EnterDemoArea();
    if (HasFatalFailure())
        return;
    CQVSItem* visor = Take("demo_visor");
    ASSERT_NE(visor, nullptr);
    const std::string text = visor->GetPropertiesOnlyDescription().CStr();
    EXPECT_NE(text.find("Ability Bonus"), std::string::npos) << text;
    EXPECT_NE(text.find("+2"), std::string::npos) << text;
    EXPECT_NE(text.find("Armour Bonus"), std::string::npos) << text;
    CQVSCreature* wearer = Player();
    const int strength = wearer->m_pStats->GetSTRStat();
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInventory_Equip(visor->m_idSelf | 0x80000000u,
                                                                                       0x1),
              1);
    ASSERT_TRUE(FramesUntil([&] {
        return CountEffects(wearer, CQVSEffectListHandler::EFFECT_ABILITY_INCREASE) > 0;
    })) << "the strength bonus takes hold";
    EXPECT_EQ(wearer->m_pStats->GetSTRStat(), strength + 2);
    EXPECT_GT(CountEffects(wearer, CQVSEffectListHandler::EFFECT_AC_INCREASE), 0) << "so does the armour bonus";

    for (uint8_t& flags : Gui()->m_aTutorialWindowsShown)
        flags = 0xFF;
    CQVSItem* pad = Take("demo_lesson");
    ASSERT_NE(pad, nullptr);
    const CQVSCreatureStats* stats = Player()->m_pStats;
    ASSERT_EQ(m_client->m_pcInternal->m_pQVCMessage->SendPlayerToServerInput_UseItem(
                  pad->m_idSelf | 0x80000000u, 0, 255, m_client->GetPlayerCreature()->m_idSelf, Player()->m_vPosition),
              1);
    ASSERT_TRUE(FramesUntil([&] { return stats->m_nExperience >= 6000; })) << "the lesson teaches";
    ASSERT_TRUE(FramesUntil([&] { return Gui()->GetLevelUpMode() != 0; }));
    // Levels two and three through the level-up screen, step by step; then
    // the fourth's screen.
    CQVGuiLevelUpPanel* panel = nullptr;
    for (int level = 2; level <= 4; ++level) {
        ASSERT_TRUE(FramesUntil([&] { return Gui()->GetLevelUpMode() != 0; })) << level;
        ASSERT_EQ(Gui()->ShowQVInGameGui(2), 1);
        Frame();
        auto* sheet = static_cast<CQVGuiInGameCharacter*>(Gui()->GetGuiInGameScreenPanel(2));
        ASSERT_NE(sheet, nullptr);
        sheet->HandleInputEvent(39, 1);
        Frame();
        // Feats the level grants are listed over the panel, when there are any.
        if (g_pGuiMan->GetTopModalPanel() == Gui()->m_pSkillInfoBox) {
            Gui()->m_pSkillInfoBox->HandleInputEvent(39, 1);
            Frame();
        }
        panel = nullptr;
        for (int i = 0; i < g_pGuiMan->GetModalCount(); ++i)
            if (auto* found = dynamic_cast<CQVGuiLevelUpPanel*>(g_pGuiMan->GetModalPanel(i)))
                panel = found;
        ASSERT_NE(panel, nullptr) << level << " " << qeltest::GuiStateDump(*g_pGuiMan);
        if (level == 4)
            break;
        EXPECT_FALSE(panel->IsStepShown(CQVGuiLevelUpPanel::kStepFeats)) << level;
        for (int step = 0; step < 5 && panel->GetCurrentStep() != CQVGuiLevelUpPanel::kStepAccept; ++step) {
            switch (panel->GetCurrentStep()) {
                case CQVGuiLevelUpPanel::kStepAbilities:
                    panel->AbilitySelectionCompleted();
                    break;
                case CQVGuiLevelUpPanel::kStepSkills:
                    panel->SkillSelectionCompleted();
                    break;
                case CQVGuiLevelUpPanel::kStepFeats:
                    panel->FeatSelectionCompleted();
                    break;
                default:
                    panel->PowersSelectionCompleted();
                    break;
            }
        }
        panel->GetStepButton(CQVGuiLevelUpPanel::kStepAccept).HandleInputEvent(39, 1);
        Frame();
        ASSERT_TRUE(FramesUntil([&] { return Player()->m_pStats->GetLevel(0) == level; })) << level;
        // The client leaves level-up mode before the next level is offered.
        FramesUntil([&] { return Gui()->GetLevelUpMode() == 0; }, 50);
    }
    EXPECT_TRUE(panel->IsStepShown(CQVGuiLevelUpPanel::kStepAbilities)) << "an ability point";
    EXPECT_TRUE(panel->IsStepShown(CQVGuiLevelUpPanel::kStepFeats)) << "a feat to choose";
}

// The terminal's hum comes from the global resource image, which the game
// added as a source at its start.
TEST_F(DemoContentInPlay, TheTerminalsHumComesFromTheGlobalResourceImage) {
    unsigned kind = 0;
    ASSERT_TRUE(g_pQelResMan->Exists(CResRef("computer_lp_04"), 4, &kind));
    EXPECT_EQ(kind, static_cast<unsigned>(kQelSourceImage));
}

// A player at the second module's entry, in reach of the mine, detects
// it; then steps on the square in the far corner: the party goes home to
// the first module, behind the move's movie.
TEST_F(DemoContentInPlay, TheSecondModulesMineAndTheWayHomeBehindTheMovesMovie) {
    EnterDemoArea("demo2");
    if (HasFatalFailure())
        return;
    CGameObject* found = ServerObject("demo_mine");
    ASSERT_NE(found, nullptr);
    CQVSTrigger* mine = found->AsQVSTrigger();
    ASSERT_NE(mine, nullptr);
    const uint64_t detector = Player()->m_idSelf;
    EXPECT_TRUE(FramesUntil([&] { return mine->m_lTrapDetectedBy.Contains(detector); })) << "the player sees the mine";

    auto* player = new NotingMoviePlayer();
    delete m_client->m_pcInternal->m_pMoviePlayer;
    m_client->m_pcInternal->m_pMoviePlayer = player;
    CQVSCreature* creature = Player();
    ASSERT_EQ(creature->AddMoveToPointAction(0xFFFF, Vector(8.7f, 8.7f, 0.0f), creature->GetAreaId(),
                                             CGameObject::INVALID_OBJECT_ID, 1, 0.0f, 30.0f),
              1);
    ASSERT_TRUE(FramesUntil([&] { return !player->played.empty(); }, 600)) << "the move's movie plays";
    EXPECT_NE(player->played[0].find("demo_move.bik"), std::string::npos) << player->played[0];
    EXPECT_TRUE(FramesUntil([&] {
        CQVSModule* module = Server() != nullptr ? Server()->GetModule() : nullptr;
        return module != nullptr && std::string(module->m_sModuleName.LowerCase().CStr()) == "demo";
    }, 600)) << "the party arrives in the first module";
}

}  // namespace
