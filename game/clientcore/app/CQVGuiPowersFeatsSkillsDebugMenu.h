#pragma once
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CGuiInGame;
class CQVSCreature;

// A developer panel that grants the player's creature a power, a feat or
// skill ranks, adding the missing prerequisites of a power or a feat first.
// Its list ("LB_OPTIONS") shows the main menu or one of three sub-lists;
// its label ("LBL_BUILD") the build number. Every grant returns to the main
// menu and hides the panel.
class CQVGuiPowersFeatsSkillsDebugMenu : public CQVGuiPanel {
public:
    enum MenuLevel { kMainMenu = 0, kPowers = 1, kSkills = 2, kFeats = 3 };
    // Prerequisite chains come from the rule tables: a chain deeper than
    // this, or one that comes back to itself, ends there.
    static constexpr int kMaxPrerequisiteDepth = 32;
    // A granted skill rank is the creature's level + 3, at most this.
    static constexpr int kMaxSkillRank = 127;

    CQVGuiPowersFeatsSkillsDebugMenu(CQVGuiManager* manager, CGuiInGame* gui);

    // Pressed 40 or 46 goes back; up and down play the list sound; every
    // event then goes to the list.
    int HandleInputEvent(int event, int pressed) override;

    // The lists: "Add Power", "Add Skill", "Add Feat"; the powers a player
    // may use that have a name; every skill; every feat of the rules' list.
    void CreateMainPowersFeatsSkillsMenu();
    void CreatePowersSubMenu();
    void CreateSkillsSubMenu();
    void CreateFeatsSubMenu();
    // A sub-list goes back to the main menu, the main menu hides the panel.
    void Back();

    // Makes the creature know the power, after each prerequisite it lacks
    // (with the prerequisite's own, deepest first), on its last class. A
    // power the table does not hold and a creature without a class get
    // nothing.
    void AddPrerequisiteSpells(uint32_t power, CQVSCreature* creature);
    // Gives the creature the feat, after each of its two prerequisites the
    // creature lacks (with their own, deepest first). A feat the rules do
    // not hold gets nothing.
    void AddPrerequisiteFeats(uint16_t feat, CQVSCreature* creature);
    // Sets the skill's rank to the creature's total level + 3, at most 127.
    static void GrantSkill(uint8_t skill, CQVSCreature* creature);

    int GetMenuLevel() const { return m_nMenuLevel; }
    CQVGuiListBox& GetList() { return m_cList; }
    const CQVGuiLabel& GetBuildLabel() const { return m_cBuild; }

private:
    // Option handlers; each acts only for an activated option.
    static void OnAddPowerPicked(void* target, CQVGuiControl* control);
    static void OnAddSkillPicked(void* target, CQVGuiControl* control);
    static void OnAddFeatPicked(void* target, CQVGuiControl* control);
    static void OnPowerPicked(void* target, CQVGuiControl* control);
    static void OnSkillPicked(void* target, CQVGuiControl* control);
    static void OnFeatPicked(void* target, CQVGuiControl* control);

    // A list option with the text, bound to the handler for events 39 and 45.
    CQVGuiButton* CreateOption(const CQelString& text, CQVGuiCallback handler);
    void BeginList(int level);
    void EndList();
    // The player's creature on the server; null outside a game.
    static CQVSCreature* PlayerCreature();
    // Back to the main menu, and the panel hides.
    void FinishGrant();
    void AddSpell(int32_t power, CQVSCreature* creature, std::vector<int32_t>& visited, int depth);
    void AddFeat(uint16_t feat, CQVSCreature* creature, std::vector<uint16_t>& visited, int depth);

    CQVGuiListBox m_cList;
    // The options of the list being built.
    CQelArrayList<CQVGuiControl*> m_lOptions;
    CQVGuiLabel m_cBuild;
    int32_t m_nMenuLevel = kMainMenu;
    CGuiInGame* m_pGui;
};
